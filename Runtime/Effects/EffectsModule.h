#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// Installs what the render pipeline asks of this library (CameraEffects: the
// camera's sky box component, the light's flare and halo). Run at the
// engine's start-up after InstallCameraHooks (the module list's order).
void InstallEffectsHooks();

// What this folder brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetEffectsModule();
