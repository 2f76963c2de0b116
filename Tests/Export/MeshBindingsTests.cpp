#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

// The mesh classes' internal calls and managed members, driven from C# in the
// test assembly MeshTests.dll (Tests/Export/Managed/MeshTests.cs), which runs
// against the engine assembly as scripts do.

#ifdef MESH_TESTS_AOT_MODULE
extern "C" void* MESH_TESTS_AOT_MODULE;
#endif

namespace
{
MonoImage* gTestsImage = nullptr;

MonoClass* GetTestsClass(const char* name)
{
    if (gTestsImage == nullptr)
    {
#ifdef MESH_TESTS_AOT_MODULE
        RegisterExtraMonoModule(MESH_TESTS_AOT_MODULE);
#endif
        if (MonoAssembly* assembly = LoadAssemblyWrapper(nullptr, 0, MESH_TESTS_ASSEMBLY))
            gTestsImage = mono_assembly_get_image(assembly);
    }
    EXPECT_NE(gTestsImage, nullptr) << "MeshTests.dll did not load";
    return gTestsImage != nullptr ? mono_class_from_name(gTestsImage, "TorvuTests", name) : nullptr;
}

std::set<int> LiveMeshes()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Mesh), &ids);
    return std::set<int>(ids.begin(), ids.end());
}

// Destroys the meshes a test left, so that every test starts from the same set.
class MeshTest
{
public:
    MeshTest()
        : m_Before(LiveMeshes())
    {
    }
    ~MeshTest()
    {
        for (int id : LiveMeshes())
        {
            if (m_Before.count(id) == 0)
                DestroyObject(Object::IDToPointer(id));
        }
    }

private:
    std::set<int> m_Before;
};

struct ScriptCase
{
    const char* name;
    // The messages the test logs, in order, all in error mode.
    std::vector<const char*> errors;
};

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

void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeshScript : public ::testing::TestWithParam<ScriptCase>
{
};
} // namespace

TEST_P(MeshScript, Passes)
{
    const ScriptCase& c = GetParam();
    MonoClass* tests = GetTestsClass("MeshTests");
    ASSERT_NE(tests, nullptr);
    MonoMethod* method = mono_class_get_method_from_name(tests, c.name, 0);
    ASSERT_NE(method, nullptr) << c.name;

    MeshTest meshes;
    LogCapture log;
    MonoObject* exception = nullptr;
    Invoke(method, nullptr, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << ExceptionClassName(exception) << ": " << ExceptionMessage(exception);

    ASSERT_EQ(log.Count(), c.errors.size()) << log.Dump();
    for (size_t i = 0; i < c.errors.size(); i++)
    {
        EXPECT_EQ(log.Entries()[i].message, c.errors[i]) << "line " << i;
        EXPECT_EQ(log.Entries()[i].mode, kError) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(MeshTests, MeshScript, ::testing::ValuesIn(kScriptCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(MeshScriptList, NamesEveryTestOfTheAssembly)
{
    MonoClass* tests = GetTestsClass("MeshTests");
    ASSERT_NE(tests, nullptr);
    std::set<std::string> listed;
    for (const ScriptCase& c : kScriptCases)
        listed.insert(c.name);
    std::set<std::string> declared;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(tests, &iterator))
    {
        const uint32_t flags = mono_method_get_flags(method, nullptr);
        if ((flags & MONO_METHOD_ATTR_ACCESS_MASK) == MONO_METHOD_ATTR_PUBLIC && (flags & MONO_METHOD_ATTR_STATIC) != 0)
            declared.insert(mono_method_get_name(method));
    }
    EXPECT_EQ(declared, listed) << "a C# test that is not run, or a listed one that is missing";
}
