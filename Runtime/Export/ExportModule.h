#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// What Export brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetExportModule();
