#pragma once

#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

// Data built before version 2.1a1 may bind abstract script classes; newer data
// may not. The version is the build settings' numeric build version; the
// player installs how to read it (Runtime/Utilities/Service.h). Without the
// player (tools, tests) the data counts as built by version 1.6.0, the build
// settings' default.
class DataBuildVersion
{
public:
    virtual ~DataBuildVersion() = default;
    virtual uint32_t GetNumericVersion();
};

uint32_t GetScriptBuildNumericVersion();

// The packed form of a version text such as "2.1a1": later versions give
// larger numbers (major digits, minor, patch, release letter, build number).
uint32_t PackScriptVersionText(const char* version);

// True for an abstract class when the data's build version is 2.1a1 or later.
bool IsAbstractScriptClassRefused(MonoClass* klass);
