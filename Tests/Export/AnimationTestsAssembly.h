#pragma once

#include "Tests/Export/ScriptTestSupport.h"

// AnimationTests.dll, loaded once for both of its test files (the curve and
// clip bindings, and the animation components).

#ifdef ANIMATION_TESTS_AOT_MODULE
extern "C" void* ANIMATION_TESTS_AOT_MODULE;
#endif

inline ScriptTestAssembly& AnimationTestsAssembly()
{
#ifdef ANIMATION_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(ANIMATION_TESTS_ASSEMBLY, "AnimationTests.dll", ANIMATION_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(ANIMATION_TESTS_ASSEMBLY, "AnimationTests.dll", nullptr);
#endif
    return assembly;
}
