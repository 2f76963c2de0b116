#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// The shader system's part in the engine's graphics start-up and full
// tear-down.

// Starts the shader language and makes the hidden default shader; false
// when the built-in "Default" text gives no parsed shader (nothing could
// draw then).
bool InitializeShaders();

// Deletes the live sheet of every material (the full tear-down, after the
// objects were deleted).
void ClearAllMaterialProperties();

// What this folder brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetShadersModule();
