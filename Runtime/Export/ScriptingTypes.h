#pragma once

#include <cstdint>

#include "Runtime/Export/Reference.h"
#include "Runtime/Mono/MonoTypes.h"

// Types of internal-call signatures.

// A managed bool argument arrives as a 16-bit integer; non-zero is true.
typedef int16_t ScriptingBool;
// A bool result goes back as 32 bits, of which the runtime keeps the low byte.
typedef int32_t ScriptingBoolResult;
