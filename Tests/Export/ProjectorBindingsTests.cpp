/*
 * Runs the managed projector tests one by one as parameterized cases, then checks natively what a
 * script cannot observe: dirty marks and the stored material ID. Both fixtures own a MadeObjects,
 * which cleans up when the fixture is destroyed. The native tests get a projector by calling a
 * managed probe and taking the cached pointer out of the wrapper it returns. They then change the
 * projector through managed code and read the result from the engine object.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Effects/Projector.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The projector's internal calls and managed members, driven from C# in
// ProjectorTests.dll (Tests/Export/Managed/ProjectorTests.cs), which runs
// against the engine assembly as scripts do.

namespace projector_bindings_tests
{
#ifdef PROJECTOR_TESTS_AOT_MODULE
extern "C" void* PROJECTOR_TESTS_AOT_MODULE;
#endif

namespace
{
// The function-local static builds the assembly on first use and shares it among the tests of this
// file. The build's macro decides whether an ahead-of-time module is handed over or null.
ScriptTestAssembly& TestsAssembly()
{
#ifdef PROJECTOR_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(PROJECTOR_TESTS_ASSEMBLY, "ProjectorTests.dll", PROJECTOR_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(PROJECTOR_TESTS_ASSEMBLY, "ProjectorTests.dll", nullptr);
#endif
    return assembly;
}

// What a test made (game objects, projectors, materials and their shaders)
// is destroyed after it; the projectors go first, off their game objects.
struct MadeObjects
{
    // Members are destroyed in reverse order of declaration, so the projectors must stay last in
    // this list to be destroyed before their game objects.
    DestroyNewObjectsOf materials{ClassID(Material)};
    DestroyNewObjectsOf shaders{ClassID(Shader)};
    DestroyNewGameObjects gameObjects;
    DestroyNewObjectsOf projectors{ClassID(Projector)};
};

// Each entry pairs a managed test's name with the log messages that go with it; an empty list
// means none. A test added to the managed class needs a row here, or NamesEveryTestOfTheAssembly
// fails.
const ScriptCase kScriptCases[] = {
    {"NewProjectorHasTheDefaults", {}},
    {"FloatSettingsReadBack", {}},
    {"OrthographicSwitchesBothWays", {}},
    {"IgnoreLayersKeepEveryBit", {}},
    {"MaterialIsSetAndCleared", {}},
    {"DestroyedProjectorRaises", {}},
    {"DestroyedComponentRaisesAndLeavesItsGameObject", {}},
};

class ProjectorScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    std::unique_ptr<MadeObjects> m_Made{new MadeObjects};
};

class ProjectorScriptTest : public ::testing::Test
{
protected:
    // Anything logged during the call fails the test, but as an expectation, so the result still
    // reaches the caller.
    MonoObject* Call(const char* name, int parameterCount = 0, void** arguments = nullptr)
    {
        LogCapture log;
        MonoObject* result = CallStatic(TestsAssembly().GetClass("ProjectorProbes"), name, parameterCount, arguments);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        return result;
    }
    Projector* MakeProjector(MonoObject** wrapper)
    {
        *wrapper = Call("MakeProjector");
        // Null when the probe returned no wrapper, so callers assert on the result before using
        // it.
        return *wrapper != nullptr ? static_cast<Projector*>(GetWrapperCachedPtr(*wrapper)) : nullptr;
    }

    std::unique_ptr<MadeObjects> m_Made{new MadeObjects};
};
} // namespace

TEST_P(ProjectorScript, Passes)
{
    // Projectors and game objects go with the fixture.
    RunScriptCase(TestsAssembly().GetClass("ProjectorTests"), GetParam(), ClassID(Material));
}

INSTANTIATE_TEST_SUITE_P(ProjectorTests, ProjectorScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(ProjectorScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("ProjectorTests"), kScriptCases);
}

// ---------------------------------------------------------------------------
// The engine side of what the scripts above only see from outside.

TEST_F(ProjectorScriptTest, EverySetterButTheMaterialsMarksTheProjectorChanged)
{
    MonoObject* wrapper = nullptr;
    Projector* projector = MakeProjector(&wrapper);
    ASSERT_NE(nullptr, projector);

    float number = 0.5F;
    int layers = 1 << 8;
    MonoBoolean flag = 1;
    struct Case
    {
        const char* property;
        void* value;
    };
    // The values are passed by address, so each pointer must lead to a variable of the property's
    // own type: float, MonoBoolean or int.
    const Case cases[] = {
        {"nearClipPlane", &number},    {"farClipPlane", &number}, {"fieldOfView", &number},  {"aspectRatio", &number},
        {"orthographicSize", &number}, {"orthographic", &flag},   {"ignoreLayers", &layers},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.property);
        // Clearing before each setter ensures that a mark found afterwards comes from that setter
        // and not from creation or the previous case.
        projector->ClearDirtyMarksInternal();
        MonoObject* exception = nullptr;
        SetProperty(wrapper, c.property, c.value, &exception);
        EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
        EXPECT_NE(0, projector->GetDirtyMarks());
    }
    // Spot checks that the values arrived as well as the marks; layer bit 8 reads back as 256.
    EXPECT_EQ(0.5F, projector->GetAspectRatio());
    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_EQ(1u << 8, projector->GetIgnoreLayers());

    // Cleared once more, since the loop's last setter left a mark that would hide whether the
    // material setter adds one.
    projector->ClearDirtyMarksInternal();
    void* arguments[1] = {wrapper};
    MonoObject* material = Call("SetMaterial", 1, arguments);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(GetWrapperInstanceID(material), projector->GetMaterialPPtr().GetInstanceID());
    EXPECT_EQ(0, projector->GetDirtyMarks()) << "the material setter marks nothing";
}

TEST_F(ProjectorScriptTest, MaterialIsStoredByTheInstanceIDOfItsWrapper)
{
    MonoObject* wrapper = nullptr;
    Projector* projector = MakeProjector(&wrapper);
    ASSERT_NE(nullptr, projector);
    void* arguments[1] = {wrapper};
    MonoObject* id = Call("SetDestroyedMaterial", 1, arguments);
    ASSERT_NE(nullptr, id);
    // The probe returns a boxed int holding the destroyed material's ID, which is the only trace
    // of it left to compare with.
    const int destroyedID = *static_cast<int*>(mono_object_unbox(id));
    EXPECT_NE(0, destroyedID);
    EXPECT_EQ(destroyedID, projector->GetMaterialPPtr().GetInstanceID()) << "kept although the material is gone";
    // The stored reference keeps its ID, but looking that ID up finds no object, so the getter
    // gives null.
    EXPECT_EQ(nullptr, projector->GetMaterial());
}

} // namespace projector_bindings_tests
