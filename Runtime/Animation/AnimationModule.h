#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Animation brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetAnimationModule();
