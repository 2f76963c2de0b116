#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Misc brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetMiscModule();
