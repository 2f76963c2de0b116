#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Text brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetTextModule();
