/*
 * Turns each name in a table into one gtest case that runs the C# test class inside a fixture
 * holding the GUI manager's hooks and a script asset. The managed code calls back into small
 * native functions, which build a synthetic input event and either hand it to one script or send
 * it through the GUI manager. Those callbacks are bound the first time the test assembly is asked
 * for, so fixture and tests both reach it through one function. A separate test compares the table
 * with the class.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/GUIScriptTestSupport.h"
#include "Tests/Export/ScriptTestSupport.h"

// Control identity, keyboard focus, state objects and the pass of the managed
// GUIUtility, driven from C# in GUIUtilityTests.dll
// (Tests/Export/Managed/GUIUtilityTests.cs): its scripts' OnGUI runs through
// MonoBehaviour::DoGUI with synthetic events, or through the GUI manager's
// dispatch, by the internal calls registered here.

namespace gui_utility_tests
{
#ifdef GUI_UTILITY_TESTS_AOT_MODULE
// The macro holds the symbol of the ahead-of-time compiled assembly. C linkage keeps that symbol
// plain although it is declared inside a namespace.
extern "C" void* GUI_UTILITY_TESTS_AOT_MODULE;
#endif

namespace
{
// Returns 0 both for an object that is not a MonoBehaviour and for a pass where DoGUI returns
// false, so the C# caller cannot tell the two apart.
MonoBoolean RunPass(MonoObject* script, int32_t type, int32_t keyCode, int32_t modifiers)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(ResolveWrapperObject(script));
    if (behaviour == nullptr)
        return 0;
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(30.0F, 40.0F);
    // The key code is narrowed to 16 bits, so a larger value loses its upper part: 65545 would
    // arrive as 9.
    event.keycode = static_cast<int16_t>(keyCode);
    event.modifiers = modifiers;
    // As the GUI manager calls a script with automatic layout, ending the
    // layout and the windows.
    return behaviour->DoGUI(event, true, true, true, 0) ? 1 : 0;
}

void Dispatch(int32_t type, int32_t keyCode, int32_t modifiers)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(30.0F, 40.0F);
    event.keycode = static_cast<int16_t>(keyCode);
    event.modifiers = modifiers;
    // Queueing and sending in one call lets the managed test see the effects as soon as Dispatch
    // returns.
    GetGUIManager().QueueEvent(event);
    GUIManagerSendQueuedEvents();
}

void Repaint()
{
    GUIManagerRepaint();
}

int32_t KeyboardScript()
{
    return GUIManager::GetKeyboardScriptInstanceID();
}

// What a level load's clean-up does for the GUI.
void ReleaseDestroyedScriptStates()
{
    GUIManagerReleaseDestroyedScriptStates();
}

// The internal calls are bound before the assembly object is built, because Mono looks them up by
// name when managed code first needs them. Both statics are initialised once, on the first call,
// whichever test makes it.
ScriptTestAssembly& TestsAssembly()
{
    static bool registered = []
    {
        // The names carry no signature, so the parameter types of these functions must be kept in
        // step with the C# declarations by hand.
        mono_add_internal_call("TorvuTests.GUIPasses::RunPass", reinterpret_cast<const void*>(&RunPass));
        mono_add_internal_call("TorvuTests.GUIPasses::Dispatch", reinterpret_cast<const void*>(&Dispatch));
        mono_add_internal_call("TorvuTests.GUIPasses::Repaint", reinterpret_cast<const void*>(&Repaint));
        mono_add_internal_call("TorvuTests.GUIPasses::KeyboardScript", reinterpret_cast<const void*>(&KeyboardScript));
        mono_add_internal_call("TorvuTests.GUIPasses::ReleaseDestroyedScriptStates",
                               reinterpret_cast<const void*>(&ReleaseDestroyedScriptStates));
        return true;
    }();
    (void)registered;
#ifdef GUI_UTILITY_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_UTILITY_TESTS_ASSEMBLY, "GUIUtilityTests.dll", GUI_UTILITY_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_UTILITY_TESTS_ASSEMBLY, "GUIUtilityTests.dll", nullptr);
#endif
    return assembly;
}

const ScriptCase kScriptCases[] = {
    {"IDsStayTheSameAcrossTheLayoutAndEventPasses", {}},
    {"AControlLeftOutOrAddedShiftsOnlyWhatItMust", {}},
    {"HintsKeepControlKindsApart", {}},
    {"AUsedEventGivesMinusOne", {}},
    {"ControlListsArePerOwner", {}},
    {"FocusTypesBuildTheTabOrderInLayoutPasses", {}},
    {"MovingFocusWithinAList", {}},
    {"TabWalksTheScriptsThroughTheGUIManager", {}},
    {"StateObjectsAreKeptPerControlAndType", {}},
    {"FocusListenersHearEveryChange", {}},
    {"NamedControlsTakeFocus", {}},
    {"RequireGUIPassOnlyPassesInsideAPass", {}},
    {"AnAbortWrappedInAnotherExceptionEndsThePass", {}},
    {"BuiltinSkinsInThePlayer", {}},
    {"PointsAndTheMatrixAboutAPivot", {}},
    {"ADestroyedScriptsStateGoesAtTheLoadsCleanUp", {}},
};

class GUIUtilityScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    void SetUp() override
    {
        // Scripts with OnGUI join the GUI manager, which copies the native
        // event into the managed one.
        InstallGUIManagerHooks();
        m_Script = AddScriptAsset(TestsAssembly(), "IdentityScript");
        ASSERT_NE(m_Script, nullptr);
        m_GameObjects.reset(new DestroyNewGameObjects);
    }

    void TearDown() override
    {
        // The scripts' game objects go first, while the manager hooks and the script asset they
        // were made with are still in place.
        m_GameObjects.reset();
        UninstallGUIManagerHooks();
        RemoveScriptAsset(m_Script);
    }

    MonoScript* m_Script = nullptr;
    std::unique_ptr<DestroyNewGameObjects> m_GameObjects;
};
} // namespace

TEST_P(GUIUtilityScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("GUIUtilityTests"), GetParam(), ClassID(MonoBehaviour));
}

INSTANTIATE_TEST_SUITE_P(GUIUtilityTests, GUIUtilityScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(GUIUtilityScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("GUIUtilityTests"), kScriptCases);
}

} // namespace gui_utility_tests
