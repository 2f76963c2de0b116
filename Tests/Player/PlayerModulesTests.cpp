// A player built from its module list fills every seam its layers leave: a
// table left empty (or with an empty entry) is a subsystem that silently does
// less, which nothing else would show.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/R2TPass.h"
#include "External/facetlang/Library/ScriptPass.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/CallDelayedHook.h"
#include "Runtime/BaseClasses/ManagedWrapperHooks.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/RuntimeModule.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Input/WebViewController.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Shaders/MaterialHooks.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Player/PlayerTestSupport.h"
#include "gtest/gtest.h"

namespace
{
struct Seam
{
    std::string name;
    // Null when nothing is installed; else the number of empty entries.
    bool installed;
    int emptyEntries;
    // Puts back what was installed before the test.
    std::function<void()> restore;
};

// Every seam table is a plain record of function pointers.
template<class Table>
Seam Inspect(const char* name)
{
    typedef void (*Entry)();
    static_assert(sizeof(Table) % sizeof(Entry) == 0, "a seam table holds function pointers only");
    const Table* table = GetInstalledHooks<Table>();
    int empty = 0;
    if (table != nullptr)
    {
        for (size_t offset = 0; offset < sizeof(Table); offset += sizeof(Entry))
        {
            Entry entry;
            std::memcpy(&entry, reinterpret_cast<const char*>(table) + offset, sizeof(Entry));
            empty += entry == nullptr ? 1 : 0;
        }
    }
    return Seam{name, table != nullptr, empty, [table] { InstallHooks(table); }};
}

// A service (Runtime/Utilities/Service.h) has no entries: it is installed or
// the caller gets the null object.
template<class Service>
Seam InspectService(const char* name)
{
    Service* installed = InstallService<Service>(nullptr);
    InstallService(installed);
    return Seam{name, installed != nullptr, 0, [installed] { InstallService(installed); }};
}

#define SEAM(Table) [] { return Inspect<Table>(#Table); }
#define SERVICE(Service) [] { return InspectService<Service>(#Service); }

// The tables and services a lower layer declares for the player's own
// subsystems to fill.
// The shell's (surface, GL functions) and the test seams (clock, URL opener,
// stream decoders) are not the player's to fill; the script runtime installs
// the managed wrappers' table as it starts.
const std::vector<std::function<Seam()>> kPlayerSeams = {
    SERVICE(AnimationEventDelivery),
    SERVICE(BuiltinTexturePublishing),
    SERVICE(CommonMonoClassesListener),
    SERVICE(InternalCallRegistration),
    SERVICE(DataBuildVersion),
    SERVICE(ScriptRenderRegistration),
    SERVICE(ScriptGUIRegistration),
    SERVICE(MeshPhysics),
    SERVICE(MeshRenderers),
    SERVICE(MaterialRendering),
    SERVICE(TextureStageSetup),
    SERVICE(GfxFrameTiming),
    SERVICE(GfxOrientation),
    SERVICE(GfxWindowRect),
    SERVICE(ChannelBindingReport),
    SERVICE(CameraEffects),
    SEAM(PersistentManagerHooks),
    SEAM(CallDelayedHooks),
    SERVICE(LoadTiming),
    SERVICE(FlareOcclusion),
    SERVICE(WebViewPause),
    SERVICE(InputScreen),
    SERVICE(GUIEventQueue),
    SEAM(DontDestroyOnLoadHooks),
    SEAM(AssetBundleUnloadHooks),
    SEAM(LevelLoaderFunctions),
    SERVICE(BuiltinScriptSetup),
    SERVICE(BundleArchives),
    SERVICE(ScreenManagerServices),
    SERVICE(TextureQualityLimits),
    SERVICE(ControllerHitScripting),
    SERVICE(Facetlang::ScriptPassScripts),
    SERVICE(Facetlang::FacetlangShaderLookup),
    SERVICE(Facetlang::RenderToTexturePassTargets),
};

class PlayerModulesTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        for (const auto& inspect : kPlayerSeams)
            m_Before.push_back(inspect());
    }
    void TearDown() override
    {
        for (const Seam& seam : m_Before)
            seam.restore();
        PlayerTest::TearDown();
    }

    std::vector<Seam> m_Before;
};
} // namespace

TEST_F(PlayerModulesTest, StartingFromTheModuleListFillsEverySeam)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartEngine());
    // What the script runtime's start-up adds around the runtime itself.
    RunPlayerPhase(GetPlayerModules(), PlayerPhase::kBeforeScriptRuntime);
    RunPlayerPhase(GetPlayerModules(), PlayerPhase::kScriptRuntimeStarted);
    // The graphics start-up's part (this data has no default shader to make).
    for (const RuntimeModule* module : GetPlayerModules())
    {
        if (module->initializeGraphics != nullptr)
            module->initializeGraphics();
    }

    std::vector<std::string> missing;
    for (const auto& inspect : kPlayerSeams)
    {
        const Seam seam = inspect();
        if (!seam.installed)
            missing.push_back(seam.name + " not installed");
        else if (seam.emptyEntries != 0)
            missing.push_back(seam.name + " with " + std::to_string(seam.emptyEntries) + " empty entries");
    }
    EXPECT_EQ(std::vector<std::string>(), missing);
}

TEST(PlayerModules, EveryPhaseHasItsStepsAndEveryModuleItsPart)
{
    const RuntimeModuleList& modules = GetPlayerModules();
    for (int phase = static_cast<int>(PlayerPhase::kInstallSeams);
         phase <= static_cast<int>(PlayerPhase::kCleanupShaders); phase++)
    {
        int steps = 0;
        for (const RuntimeModule* module : modules)
        {
            for (const PlayerStep& step : module->steps)
            {
                EXPECT_NE(nullptr, step.run) << module->name;
                steps += static_cast<int>(step.phase) == phase ? 1 : 0;
            }
        }
        EXPECT_LT(0, steps) << "no module takes phase " << phase;
    }

    int pausing = 0;
    int graphics = 0;
    std::vector<std::string> names;
    for (const RuntimeModule* module : modules)
    {
        pausing += module->setPause != nullptr ? 1 : 0;
        graphics += module->initializeGraphics != nullptr ? 1 : 0;
        names.push_back(module->name);
        // A module brings something, or it has no place in the list.
        EXPECT_TRUE(module->classes != nullptr || !module->steps.empty()) << module->name;
    }
    EXPECT_EQ(1, pausing) << "audio pauses with the player";
    EXPECT_EQ(1, graphics) << "the shaders start with the graphics";
    // Lower layers first: a phase's steps run in this order.
    const std::vector<std::string> expected = {
        "BaseClasses", "Graphics", "Filters",   "Misc",  "Web",       "Input", "Mono", "Shaders", "Camera",
        "Effects",     "Dynamics", "Animation", "Audio", "Particles", "Text",  "GUI",  "Export"};
    EXPECT_EQ(expected, names);
}

TEST(PlayerModules, StepsOfAPhaseRunInListOrder)
{
    static std::vector<std::string> log;
    log.clear();
    RuntimeModule first;
    first.steps = {{PlayerPhase::kAudio, [] { log.push_back("first audio"); }},
                   {PlayerPhase::kRenderers, [] { log.push_back("first renderers"); }}};
    RuntimeModule second;
    second.steps = {{PlayerPhase::kAudio, [] { log.push_back("second audio"); }}};
    RunPlayerPhase({&first, &second}, PlayerPhase::kAudio);
    RunPlayerPhase({&second, &first}, PlayerPhase::kAudio);
    EXPECT_EQ((std::vector<std::string>{"first audio", "second audio", "second audio", "first audio"}), log);
}
