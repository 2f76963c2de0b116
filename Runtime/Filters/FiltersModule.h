#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Filters brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetFiltersModule();
