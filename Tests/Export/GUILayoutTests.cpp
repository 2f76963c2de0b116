/*
 * Runs the C# layout tests one per case on a screen of fixed size. Control goes both ways:
 * RunScriptCase enters the C# method, which can call back into RunPass to send an event through a
 * behaviour's DoGUI. The fixture supplies what such a pass needs, namely the GUI manager hooks and
 * the LayoutScript asset, and takes it down again after each case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"

// The automatic GUI layout, driven from C# in GUILayoutTests.dll
// (Tests/Export/Managed/GUILayoutTests.cs): nodes and groups measured and
// placed directly, and a script's layout and later passes through
// MonoBehaviour::DoGUI by the internal call registered here.

namespace gui_layout_tests
{
#ifdef GUI_LAYOUT_TESTS_AOT_MODULE
extern "C" void* GUI_LAYOUT_TESTS_AOT_MODULE;
#endif

namespace
{
// Called from C#, whose declaration must match this signature, as Mono does not check it. The
// result is 0 both when the wrapper is not a live MonoBehaviour and when DoGUI returns false.
MonoBoolean RunPass(MonoObject* script, int32_t type)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(ResolveWrapperObject(script));
    if (behaviour == nullptr)
        return 0;
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(5.0F, 5.0F);
    // With automatic layout, ending the layout and the windows, as the GUI
    // manager calls a script.
    return behaviour->DoGUI(event, true, true, true, 0) ? 1 : 0;
}

ScriptTestAssembly& TestsAssembly()
{
    // Statics in a function are initialised in order, so the internal call is registered, once,
    // before the assembly object exists and any of its code can ask for RunPass.
    static bool registered = []
    {
        mono_add_internal_call("TorvuTests.LayoutPasses::RunPass", reinterpret_cast<const void*>(&RunPass));
        return true;
    }();
    (void)registered;
#ifdef GUI_LAYOUT_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_LAYOUT_TESTS_ASSEMBLY, "GUILayoutTests.dll", GUI_LAYOUT_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_LAYOUT_TESTS_ASSEMBLY, "GUILayoutTests.dll", nullptr);
#endif
    return assembly;
}

const ScriptCase kScriptCases[] = {
    {"OptionKindsAndTheirValues", {}},
    {"OptionsShapeANode", {}},
    {"NodesAndGroupsStartFromTheirStyle", {}},
    {"TheDebugTextIndentsChildren", {}},
    {"AnEmptyGroupMeasuresToItsPadding", {}},
    {"ARowSharesItsWidthBetweenMinimaAndMaxima", {}},
    {"PositionsAndSizesRoundHalvesToEven", {}},
    {"NeighbouringMarginsCollapseToTheLarger", {}},
    {"TheGapStyleNeverStretches", {}},
    {"ABlankRowPassesMarginsOutwardAStyledOneKeepsThemInside", {}},
    {"NestedRowsAndColumns", {}},
    {"LeastAndMostLimitSizes", {}},
    {"AGroupWithAMaxWidthDoesNotStretch", {}},
    {"FreeGroupsKeepTheirPlaceAndLimits", {}},
    {"TheTopLevelGroupFitsTheScreen", {}},
    {"AWindowGroupTakesTheWindowsRect", {}},
    {"TheTreeIsCachedPerOwnerForTheNextPasses", {}},
    {"AWindowReadsItsTreeFromTheStartInEveryPass", {}},
    {"PassesThatDifferFromTheLayoutPassRaise", {}},
};

class GUILayoutScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    void SetUp() override
    {
        // A screen of known size for the top-level groups.
        const ScreenManager::Resolution surface = GetScreenManager().GetCurrentResolution();
        // Kept so that TearDown can put the size back; the screen manager is shared with every
        // other test in the process.
        m_SavedSurface[0] = surface.width;
        m_SavedSurface[1] = surface.height;
        GetScreenManager().SetSurfaceSize(240, 320);
        // Scripts with OnGUI join the GUI manager, which copies the native
        // event into the managed one.
        InstallGUIManagerHooks();
        m_Script = AddScriptAsset(TestsAssembly(), "LayoutScript");
        ASSERT_NE(m_Script, nullptr);
        m_GameObjects.reset(new DestroyNewGameObjects);
    }

    void TearDown() override
    {
        // Undoes SetUp backwards: the behaviours go while the hooks and the script they were made
        // from still exist.
        m_GameObjects.reset();
        UninstallGUIManagerHooks();
        // The script leaves the manager's set before it is destroyed, so no entry is left naming a
        // dead object.
        if (MonoManager* manager = GetMonoManagerPtr())
            manager->GetScripts().erase(PPtr<MonoScript>(m_Script));
        DestroyObject(m_Script);
        GetScreenManager().SetSurfaceSize(m_SavedSurface[0], m_SavedSurface[1]);
    }

    MonoScript* m_Script = nullptr;
    // Held by pointer because its lifetime has to start at the end of SetUp and end at the start
    // of TearDown, not with the fixture object.
    std::unique_ptr<DestroyNewGameObjects> m_GameObjects;
    int m_SavedSurface[2] = {0, 0};
};
} // namespace

TEST_P(GUILayoutScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("GUILayoutTests"), GetParam(), ClassID(MonoBehaviour));
}

INSTANTIATE_TEST_SUITE_P(GUILayoutTests, GUILayoutScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

// Needs no fixture, since it compares names and runs none of the cases.
TEST(GUILayoutScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("GUILayoutTests"), kScriptCases);
}

} // namespace gui_layout_tests
