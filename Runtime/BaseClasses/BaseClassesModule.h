#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What BaseClasses brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetBaseClassesModule();
