#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// Fills the seams the render pipeline leaves for the effects of this
// library: the camera's sky box component, the light's flare and halo, the
// player loop's steps for them. Run at the engine's start-up after
// InstallCameraHooks (the module list's order), and by tests that draw effects.
void InstallEffectsHooks();

// What this folder brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetEffectsModule();
