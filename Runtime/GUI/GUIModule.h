#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What GUI brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetGUIModule();
