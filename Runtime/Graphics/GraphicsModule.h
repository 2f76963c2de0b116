#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Graphics brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetGraphicsModule();
