/*
 * Runs managed mesh tests as GoogleTest cases. Each row of a table names a C# method and the log
 * messages that belong to it, and the parameterised test hands the row to the shared script runner
 * together with the MeshTests class. The assembly object is made on first use and serves both the
 * cases and a closing test that holds the table against the class, so a new C# test needs a row
 * here.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Tests/Export/ScriptTestSupport.h"

// The mesh classes' internal calls and managed members, driven from C# in the
// test assembly MeshTests.dll (Tests/Export/Managed/MeshTests.cs), which runs
// against the engine assembly as scripts do.

namespace mesh_bindings_tests
{
#ifdef MESH_TESTS_AOT_MODULE
// The macro expands to the symbol's name; C linkage keeps that name free of the surrounding
// namespace.
extern "C" void* MESH_TESTS_AOT_MODULE;
#endif

namespace
{
// A function-local static, so nothing is constructed before a test body first asks for it.
ScriptTestAssembly& TestsAssembly()
{
#ifdef MESH_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(MESH_TESTS_ASSEMBLY, "MeshTests.dll", MESH_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(MESH_TESTS_ASSEMBLY, "MeshTests.dll", nullptr);
#endif
    return assembly;
}

const ScriptCase kScriptCases[] = {
    {"NewMeshHasNoVerticesAndEmptyChannels", {}},
    {"ChannelsReadBackAsTheyWereSet", {}},
    {"NullArraysRaiseOrEmpty", {}},
    {"WrongSizesAreLoggedAndChangeNothing",
     {"Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
      "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
      "Failed setting triangles. Some indices are referencing out of bounds vertices."}},
    {"SubmeshesAndStrips",
     {"Failed getting triangle strip, triangle indices are not stripified. use Optimize to stripify them."}},
    {"OptimizeMakesAStrip", {}},
    {"FilterMeshIsItsOwnCopy", {}},
    {"CreatePrimitiveOfAnotherNumberIsNull", {}},
    {"DestroyedMeshRaisesNullReference", {}},
};

class MeshScript : public ::testing::TestWithParam<ScriptCase>
{
};
} // namespace

TEST_P(MeshScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("MeshTests"), GetParam(), ClassID(Mesh));
}

INSTANTIATE_TEST_SUITE_P(MeshTests, MeshScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(MeshScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("MeshTests"), kScriptCases);
}

} // namespace mesh_bindings_tests
