#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/GUIScriptTestSupport.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// A script's GUI pass through MonoBehaviour::DoGUI with the engine's own
// managed half (GUIUtility.BeginGUI, EndGUI and EndGUIFromException over the
// clip stack's internal calls): the script (GUIPassScript of GUIPassTests.dll,
// Tests/Export/Managed/GUIPassTests.cs) records what its OnGUI sees, and the
// native side checks what the pass leaves behind.

namespace gui_pass_script_tests
{
#ifdef GUI_PASS_TESTS_AOT_MODULE
extern "C" void* GUI_PASS_TESTS_AOT_MODULE;
#endif

namespace
{
typedef std::vector<std::string> Lines;

// How the script's OnGUI ends (GUIPassScript's constants).
enum Ending
{
    kReturn = 0,
    kAbort = 1,
    kWrappedAbort = 2,
    kScriptError = 3
};

int NativeClipStackDepth()
{
    return GUIClip::GetStackDepth();
}

ScriptTestAssembly& TestsAssembly()
{
    static bool registered = []
    {
        mono_add_internal_call("TorvuTests.GUIPassProbe::NativeClipStackDepth",
                               reinterpret_cast<const void*>(&NativeClipStackDepth));
        return true;
    }();
    (void)registered;
#ifdef GUI_PASS_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_PASS_TESTS_ASSEMBLY, "GUIPassTests.dll", GUI_PASS_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_PASS_TESTS_ASSEMBLY, "GUIPassTests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* Probe()
{
    return TestsAssembly().GetClass("GUIPassProbe");
}

// Where the script records its lines.
MonoClass* TestLog()
{
    return TestsAssembly().GetClass("GUITestLog");
}

class GUIPassScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The GUI manager's table copies the native event into the managed one.
        InstallGUIManagerHooks();
        m_Script = AddScriptAsset(TestsAssembly(), "GUIPassScript");
        ASSERT_NE(m_Script, nullptr);
        m_Objects.reset(new GUITestObjects);
        TakeLines();
    }

    void TearDown() override
    {
        m_Objects.reset();
        UninstallGUIManagerHooks();
        RemoveScriptAsset(m_Script);
    }

    void Configure(MonoBehaviour& behaviour, Ending ending, bool useEvent, bool pushArea)
    {
        SetScriptField(behaviour, "ending", ending);
        SetScriptFlag(behaviour, "useEvent", useEvent);
        SetScriptFlag(behaviour, "pushArea", pushArea);
    }

    // A repaint at (30, 40), with automatic layout, skin mode 2, windows
    // ended.
    bool DoGUI(MonoBehaviour& behaviour)
    {
        InputEvent event;
        event.type = InputEvent::kRepaint;
        event.mousePosition = Vector2f(30.0F, 40.0F);
        return behaviour.DoGUI(event, true, false, true, 2);
    }

    // What OnGUI records of the running pass: the repaint handed over, the
    // root area alone on the clip stack, the skin mode and script of BeginGUI.
    static std::string OnGUILine(const MonoBehaviour& behaviour)
    {
        std::ostringstream line;
        line << "OnGUI event 7 mouse 30 40 clip 1 skin 2 script " << behaviour.GetInstanceID() << " inside True";
        return line.str();
    }

    static Lines TakeLines() { return TakeProbeLines(TestLog()); }

    static std::string AfterPass() { return ManagedText(CallStatic(Probe(), "DescribeAfterPass")); }

    MonoScript* m_Script = nullptr;
    std::unique_ptr<GUITestObjects> m_Objects;
};

TEST_F(GUIPassScriptTest, OnGUIRunsInsideThePass)
{
    LogCapture log;
    MonoBehaviour* behaviour = AddScriptBehaviour(m_Script, "GUI");
    ASSERT_NE(behaviour, nullptr);

    EXPECT_FALSE(DoGUI(*behaviour));
    EXPECT_EQ((Lines{"Start", OnGUILine(*behaviour)}), TakeLines());
    EXPECT_EQ("clip 0 inside False", AfterPass());

    // A script that uses the event stops it from going on.
    Configure(*behaviour, kReturn, true, false);
    EXPECT_TRUE(DoGUI(*behaviour));
    EXPECT_EQ((Lines{OnGUILine(*behaviour)}), TakeLines());
    EXPECT_EQ("clip 0 inside False", AfterPass());
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIPassScriptTest, StartComesBeforeTheFirstEventOnly)
{
    MonoBehaviour* first = AddScriptBehaviour(m_Script, "First");
    MonoBehaviour* second = AddScriptBehaviour(m_Script, "Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    DoGUI(*first);
    DoGUI(*first);
    DoGUI(*second);
    EXPECT_EQ((Lines{"Start", OnGUILine(*first), OnGUILine(*first), "Start", OnGUILine(*second)}), TakeLines());
}

// An abort ends the pass without an error, thrown directly or wrapped, with
// or without areas of the script's own still open.
TEST_F(GUIPassScriptTest, AnAbortedPassEndsQuietly)
{
    const struct
    {
        const char* what;
        Ending ending;
        bool useEvent;
        bool pushArea;
    } cases[] = {
        {"abort", kAbort, false, false},
        {"abort of a used event", kAbort, true, false},
        {"abort with an area open", kAbort, false, true},
        {"wrapped abort of a used event, an area open", kWrappedAbort, true, true},
        {"wrapped abort", kWrappedAbort, false, false},
    };
    MonoBehaviour* behaviour = AddScriptBehaviour(m_Script, "GUI");
    ASSERT_NE(behaviour, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Configure(*behaviour, c.ending, c.useEvent, c.pushArea);
        LogCapture log;
        EXPECT_EQ(c.useEvent, DoGUI(*behaviour));
        const Lines lines = TakeLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(OnGUILine(*behaviour), lines.back());
        EXPECT_EQ("clip 0 inside False", AfterPass());
        EXPECT_EQ(0U, log.Count()) << log.Dump();
    }
}

TEST_F(GUIPassScriptTest, AScriptsOwnExceptionIsLoggedAgainstIt)
{
    MonoBehaviour* behaviour = AddScriptBehaviour(m_Script, "GUI");
    ASSERT_NE(behaviour, nullptr);
    // Even with the event used and an area left open.
    Configure(*behaviour, kScriptError, true, true);
    {
        LogCapture log;
        EXPECT_FALSE(DoGUI(*behaviour));
        ASSERT_EQ(1U, log.Count()) << log.Dump();
        EXPECT_EQ(kScriptException, log.Entries()[0].mode);
        EXPECT_NE(std::string::npos, log.Entries()[0].message.find("InvalidOperationException: gui failure"))
            << log.Dump();
        EXPECT_EQ(behaviour, log.Entries()[0].context);
    }
    EXPECT_EQ((Lines{"Start", OnGUILine(*behaviour)}), TakeLines());

    // The next pass starts from the root again and ends cleanly.
    Configure(*behaviour, kReturn, false, false);
    LogCapture log;
    EXPECT_FALSE(DoGUI(*behaviour));
    EXPECT_EQ((Lines{OnGUILine(*behaviour)}), TakeLines());
    EXPECT_EQ("clip 0 inside False", AfterPass());
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}
} // namespace

} // namespace gui_pass_script_tests
