#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Mono brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetMonoModule();
