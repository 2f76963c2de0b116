/*
 * Runs the managed renderer tests one by one as parameterized cases and checks that the list of
 * cases matches the test class. The assembly is built on first use and shared by both. Unlike a
 * test of native code, nothing is asserted here about the engine objects themselves; the fixture
 * only cleans up after the scripts.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"

// The renderer class's internal calls, driven from C# in RendererTests.dll
// (Tests/Export/Managed/RendererTests.cs), which runs against the engine
// assembly as scripts do.

namespace renderer_bindings_tests
{
#ifdef RENDERER_TESTS_AOT_MODULE
extern "C" void* RENDERER_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef RENDERER_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(RENDERER_TESTS_ASSEMBLY, "RendererTests.dll", RENDERER_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(RENDERER_TESTS_ASSEMBLY, "RendererTests.dll", nullptr);
#endif
    return assembly;
}

// Names must match the managed methods, and the second field lists the log messages a case brings
// about. Only SwitchesReadBack has one, for a lightmap index out of range.
const ScriptCase kScriptCases[] = {
    {"MaterialOfAnEmptySlotIsAnInstanceOfTheDefault", {}},
    {"MaterialOfARendererWithoutSlotsGivesItOne", {}},
    {"MaterialInstantiatesTheSharedOneOnce", {}},
    {"SettersStoreWithoutInstantiating", {}},
    {"MaterialArraysResizeAndInstantiateEverySlot", {}},
    {"SwitchesReadBack", {"Lightmap index must be less than 256"}},
    {"BoundsAreTheWorldBoxOfTheMesh", {}},
    {"DestroyedRendererRaises", {}},
};

// Every test ends without the objects it made.
class RendererScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    // Destruction runs in reverse order of declaration: the game objects go first with their
    // renderers, then the shaders, materials and meshes.
    DestroyNewObjectsOf m_Meshes{ClassID(Mesh)};
    DestroyNewObjectsOf m_Materials{ClassID(Material)};
    DestroyNewObjectsOf m_Shaders{ClassID(Shader)};
    DestroyNewGameObjects m_GameObjects;
};
} // namespace

TEST_P(RendererScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("RendererTests"), GetParam(), ClassID(Texture));
}

INSTANTIATE_TEST_SUITE_P(RendererTests, RendererScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(RendererScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("RendererTests"), kScriptCases);
}

} // namespace renderer_bindings_tests
