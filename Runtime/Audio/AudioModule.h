#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// The audio manager's steps in the player's frame and pause. Each does
// nothing while manager slot 3 is empty. OpenAL itself is
// opened and closed by the audio manager's class start-up and clean-up.
void AudioFixedUpdate();
void AudioUpdate();
// On losing (true) or regaining (false) the active state.
void AudioSetPause(bool pause);

// What this folder brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetAudioModule();
