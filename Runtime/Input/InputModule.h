#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Input brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetInputModule();
