#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What this folder brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetParticlesModule();
