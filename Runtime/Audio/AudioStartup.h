#pragma once

// The audio manager's entries of the player loop. The player's start-up puts
// them into its loop hooks (the hook table lives in the player, above this
// library). Each does nothing while manager slot 3 is empty. OpenAL itself is
// opened and closed by the audio manager's class start-up and clean-up.
void AudioFixedUpdate();
void AudioUpdate();
// On losing (true) or regaining (false) the active state.
void AudioSetPause(bool pause);
