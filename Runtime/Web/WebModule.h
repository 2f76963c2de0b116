#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Web brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetWebModule();
