#include <gtest/gtest.h>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Effects/LensFlare.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

void ForceIncludeClass_Flare();
void ForceIncludeClass_LensFlare();

// The lens flare class's internal calls and managed members, and the light's
// flare row, driven from C# in LensFlareTests.dll
// (Tests/Export/Managed/LensFlareTests.cs), which runs against the engine
// assembly as scripts do.

namespace lens_flare_bindings_tests
{
#ifdef LENS_FLARE_TESTS_AOT_MODULE
extern "C" void* LENS_FLARE_TESTS_AOT_MODULE;
#endif

namespace
{
// Links the classes in before the environment builds the class registry.
const bool gFlareClassesLinked = (ForceIncludeClass_Flare(), ForceIncludeClass_LensFlare(), true);

ScriptTestAssembly& TestsAssembly()
{
#ifdef LENS_FLARE_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(LENS_FLARE_TESTS_ASSEMBLY, "LensFlareTests.dll", LENS_FLARE_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(LENS_FLARE_TESTS_ASSEMBLY, "LensFlareTests.dll", nullptr);
#endif
    return assembly;
}

const ScriptCase kScriptCases[] = {
    {"ValuesReadBack", {}},
    {"DestroyedLensFlareRaises", {}},
};

// The flare material needs the shader language; the game objects and flares
// a test made are destroyed after it.
class LensFlareScriptFixture
{
public:
    LensFlareScriptFixture()
    {
        Facetlang::InitFacetlang();
        // The first registration makes the flare material. Without a device
        // here its shader reports that it cannot run; that is not the
        // scripts' doing, so it is made before they run.
        LogCapture log;
        FlareManager::Get();
    }

private:
    DestroyNewGameObjects m_GameObjects;
    DestroyNewObjectsOf m_Flares{ClassID(Flare)};
};

class LensFlareScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    LensFlareScriptFixture m_Fixture;
};

class LensFlareScriptTest : public ::testing::Test
{
protected:
    Flare& MakeFlare()
    {
        Flare* flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
        flare->Reset();
        return *flare;
    }

    MonoClass* Probes() { return TestsAssembly().GetClass("LensFlareProbes"); }

    LensFlareScriptFixture m_Fixture;
};
} // namespace

TEST_P(LensFlareScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("LensFlareTests"), GetParam(), ClassID(Flare));
}

INSTANTIATE_TEST_SUITE_P(LensFlareTests, LensFlareScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(LensFlareScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("LensFlareTests"), kScriptCases);
}

TEST_F(LensFlareScriptTest, FlareSetFromScriptsReachesTheManagerEntry)
{
    Flare& flare = MakeFlare();
    MonoObject* wrapper = CallStatic(Probes(), "MakeLensFlare");
    ASSERT_NE(nullptr, wrapper);
    LensFlare* lensFlare = static_cast<LensFlare*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(nullptr, lensFlare);
    ASSERT_NE(0, lensFlare->GetHandle());

    void* arguments[2] = {wrapper, ObjectToMonoObjectImpl(&flare)};
    CallStatic(Probes(), "FlareRoundTrip", 2, arguments);
    EXPECT_EQ(&flare, lensFlare->GetFlare());

    const FlareManager::FlareEntry* entry = nullptr;
    for (const FlareManager::FlareEntry& candidate : FlareManager::Get().GetEntries())
    {
        if (candidate.handle == lensFlare->GetHandle())
            entry = &candidate;
    }
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(flare.GetInstanceID(), entry->flare);

    // The colour setter refreshes the entry at once.
    float rgb[3] = {0.25F, 0.5F, 0.75F};
    void* colour[4] = {wrapper, &rgb[0], &rgb[1], &rgb[2]};
    CallStatic(Probes(), "SetColor", 4, colour);
    EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 1), entry->color);
}

TEST_F(LensFlareScriptTest, ALightsFlareResolvesToTheFlare)
{
    Flare& flare = MakeFlare();
    void* arguments[1] = {ObjectToMonoObjectImpl(&flare)};
    CallStatic(Probes(), "LightFlareRoundTrip", 1, arguments);
}

} // namespace lens_flare_bindings_tests
