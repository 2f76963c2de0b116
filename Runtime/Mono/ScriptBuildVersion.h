#pragma once

#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

// Data built before version 2.1a1 may bind abstract script classes; newer data
// may not. The version is the build settings' numeric build version; the
// build settings live above the scripting runtime and install how to read it
// (Runtime/Utilities/Hooks.h). While none is installed the data counts as
// built by version 1.6.0, their default.
typedef uint32_t BuildNumericVersionFunction();
struct BuildNumericVersionHooks
{
    BuildNumericVersionFunction* buildNumericVersion;
};

uint32_t GetScriptBuildNumericVersion();

// The packed form of a version text such as "2.1a1": later versions give
// larger numbers (major digits, minor, patch, release letter, build number).
uint32_t PackScriptVersionText(const char* version);

// True for an abstract class when the data's build version is 2.1a1 or later.
bool IsAbstractScriptClassRefused(MonoClass* klass);
