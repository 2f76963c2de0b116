#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/GUIScriptTestSupport.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

void ForceIncludeClass_Font();

// Groups, scroll views and GUI windows, driven from C# in
// GUIContainersTests.dll (Tests/Export/Managed/GUIContainersTests.cs): its
// scripts run through MonoBehaviour::DoGUI with synthetic events, or through
// the GUI manager's dispatch, by the internal calls registered here. Windows
// and a group are also rendered on a headless frame.

namespace gui_containers_tests
{
#ifdef GUI_CONTAINERS_TESTS_AOT_MODULE
extern "C" void* GUI_CONTAINERS_TESTS_AOT_MODULE;
#endif

namespace
{
const bool gFontClassLinked = (ForceIncludeClass_Font(), true);

MonoBoolean RunPass(MonoObject* script, int32_t type, float x, float y, float dx, float dy)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(ResolveWrapperObject(script));
    if (behaviour == nullptr)
        return 0;
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(dx, dy);
    return behaviour->DoGUI(event, false, false, false, 0) ? 1 : 0;
}

void Dispatch(int32_t type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    GetGUIManager().QueueEvent(event);
    GUIManagerSendQueuedEvents();
}

void Repaint()
{
    GUIManagerRepaint();
}

int32_t ClipDepth()
{
    return GUIClip::GetStackDepth();
}

ScriptTestAssembly& TestsAssembly()
{
    static bool registered = []
    {
        mono_add_internal_call("TorvuTests.ContainerPasses::RunPass", reinterpret_cast<const void*>(&RunPass));
        mono_add_internal_call("TorvuTests.ContainerPasses::Dispatch", reinterpret_cast<const void*>(&Dispatch));
        mono_add_internal_call("TorvuTests.ContainerPasses::Repaint", reinterpret_cast<const void*>(&Repaint));
        mono_add_internal_call("TorvuTests.ContainerPasses::ClipDepth", reinterpret_cast<const void*>(&ClipDepth));
        return true;
    }();
    (void)registered;
#ifdef GUI_CONTAINERS_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_CONTAINERS_TESTS_ASSEMBLY, "GUIContainersTests.dll",
                                       GUI_CONTAINERS_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_CONTAINERS_TESTS_ASSEMBLY, "GUIContainersTests.dll", nullptr);
#endif
    return assembly;
}

const ScriptCase kScriptCases[] = {
    {"GroupsMoveAndCutTheirContents", {}},
    {"ScrollbarsShowWhereTheViewDoesNotFit", {}},
    {"TheLayoutPassTakesTheScrollbarsIDs", {}},
    {"TheWheelScrollsAtTheNextOpening", {}},
    {"ScrollIntoViewCoversTheUnionOfTheRequests", {}},
    {"ClosingAScrollViewThatIsNotOpenRaises", {}},
    {"WindowsLiveWhileDeclaredInEveryLayoutPass", {}},
    {"DraggingMovesTheWindowThroughItsMatrix", {}},
    {"APressFocusesAndRaisesTheWindowUnderThePointer", {}},
    {"AButtonInAWindowClicks", {}},
    {"TheWindowsPassEndsWhatItBegins", {}},
};

// The C# tests that log through the scripting API, checked here.
const char* const kLoggingCases[] = {"DraggingOrRaisingWithoutAWindowOnlyLogs"};

class GUIContainersScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Scripts with OnGUI join the GUI manager, which copies the native
        // event into the managed one.
        InstallGUIManagerHooks();
        m_Script = AddScriptAsset(TestsAssembly(), "ContainerScript");
        ASSERT_NE(m_Script, nullptr);
        m_GameObjects.reset(new DestroyNewGameObjects);
    }

    void TearDown() override
    {
        m_GameObjects.reset();
        // Scripts leave the manager at its next dispatch.
        GUIManagerSendQueuedEvents();
        UninstallGUIManagerHooks();
        if (MonoManager* manager = GetMonoManagerPtr())
            manager->GetScripts().erase(PPtr<MonoScript>(m_Script));
        DestroyObject(m_Script);
    }

    MonoScript* m_Script = nullptr;
    std::unique_ptr<DestroyNewGameObjects> m_GameObjects;
};

class GUIContainersScript : public GUIContainersScriptTest, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(GUIContainersScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("GUIContainersTests"), GetParam(), ClassID(MonoBehaviour));
    // Whatever the test left, the next one starts without windows.
    CallStatic(TestsAssembly().GetClass("ContainerFrame"), "Forget");
}

INSTANTIATE_TEST_SUITE_P(GUIContainersTests, GUIContainersScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(GUIContainersScriptList, NamesEveryTestOfTheAssembly)
{
    std::set<std::string> listed(std::begin(kLoggingCases), std::end(kLoggingCases));
    for (const ScriptCase& c : kScriptCases)
        listed.insert(c.name);
    ExpectEveryTestListed(TestsAssembly().GetClass("GUIContainersTests"), listed);
}

// Dragging outside a window function, and raising or lowering a window that
// does not exist, log an error each through the scripting API and do
// nothing else.
TEST_F(GUIContainersScriptTest, DraggingOrRaisingWithoutAWindowOnlyLogs)
{
    LogCapture log;
    CallStatic(TestsAssembly().GetClass("GUIContainersTests"), "DraggingOrRaisingWithoutAWindowOnlyLogs");
    ASSERT_EQ(3U, log.Count()) << log.Dump();
    EXPECT_EQ(1, log.CountExact("MoveWindowByDrag can only be called from inside a window function.", kScriptingError))
        << log.Dump();
    EXPECT_EQ(2, log.CountExact("There is no GUI window with the ID 99", kScriptingError)) << log.Dump();
    EXPECT_EQ("MoveWindowByDrag can only be called from inside a window function.", log.Entries()[0].message);
    CallStatic(TestsAssembly().GetClass("ContainerFrame"), "Forget");
}

// ContainerFrame's pages rendered by the GUI manager.
class GUIContainersFrameTest : public GUIFrameTest
{
protected:
    void SetUp() override
    {
        GUIFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Script = AddScriptAsset(TestsAssembly(), "ContainerFrame");
        ASSERT_NE(m_Script, nullptr);
        CallStatic(FrameClass(), "Forget");
        Texture2D* glyphs = MakeSolidTexture(4, ColorRGBAf(0.0F, 1.0F, 0.0F, 1.0F));
        SetProbeStatic(FrameClass(), "font", ObjectToMonoObjectImpl(MakeTestGUIFont(glyphs, "a")));
    }

    void TearDown() override
    {
        CallStatic(FrameClass(), "Forget");
        SetProbeStatic(FrameClass(), "font", nullptr);
        GUIFrameTest::TearDown();
        if (MonoManager* manager = GetMonoManagerPtr())
            manager->GetScripts().erase(PPtr<MonoScript>(m_Script));
        DestroyObject(m_Script);
    }

    MonoClass* FrameClass() { return TestsAssembly().GetClass("ContainerFrame"); }

    void ShowPage(int page)
    {
        int32_t value = page;
        SetProbeStatic(FrameClass(), "page", &value);
        ASSERT_NE(AddScriptBehaviour(m_Script, "Frame"), nullptr);
    }

    MonoScript* m_Script = nullptr;
};

TEST_F(GUIContainersFrameTest, WindowsPaintFromTheBackToTheFront)
{
    ShowPage(0);
    LogCapture log;
    // The back window's focused state.
    const RGB focusedBack = kWhite;

    // The first declared is in front: it covers the overlap.
    SendAndRepaint(InputEvent::kMouseMove, 63, 63);
    EXPECT_EQ(0, GUIClip::GetStackDepth()) << "the passes ended";
    ExpectGuiPixel(8, 8, kRed);
    ExpectGuiPixel(27, 27, kRed);
    ExpectGuiPixel(45, 45, kBlue);
    ExpectGuiPixel(2, 2, kBlack);
    ExpectGuiPixel(40, 10, kBlack);

    // A press on the back window's own part focuses it and brings it to the
    // front, where it draws in its focused state.
    SendAndRepaint(InputEvent::kMouseDown, 45, 45);
    SendAndRepaint(InputEvent::kMouseUp, 45, 45);
    ExpectGuiPixel(8, 8, kRed);
    ExpectGuiPixel(27, 27, focusedBack);
    ExpectGuiPixel(45, 45, focusedBack);

    // A press outside both clears the focus; the order stays.
    SendAndRepaint(InputEvent::kMouseDown, 60, 4);
    ExpectGuiPixel(27, 27, kBlue);
    ExpectGuiPixel(8, 8, kRed);

    // The front one again.
    SendAndRepaint(InputEvent::kMouseDown, 8, 8);
    ExpectGuiPixel(8, 8, kGreen);
    ExpectGuiPixel(27, 27, kGreen);
    ExpectGuiPixel(45, 45, kBlue);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIContainersFrameTest, AGroupCutsWhatLiesInIt)
{
    ShowPage(1);
    LogCapture log;
    SendAndRepaint(InputEvent::kMouseMove, 63, 63);
    // The panel reaches from (5, 5) to (45, 45); the group shows 10 to 30.
    ExpectGuiPixel(10, 10, kRed);
    ExpectGuiPixel(29, 29, kRed);
    ExpectGuiPixel(20, 20, kRed);
    ExpectGuiPixel(7, 20, kBlack);
    ExpectGuiPixel(20, 7, kBlack);
    ExpectGuiPixel(31, 20, kBlack);
    ExpectGuiPixel(20, 31, kBlack);
    ExpectGuiPixel(40, 40, kBlack);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIContainersFrameTest, ALaidOutWindowWithAFieldASliderAndAScrollView)
{
    ShowPage(2);
    LogCapture log;
    SendAndRepaint(InputEvent::kMouseMove, 0, 0);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
    const RGB yellow = {{255, 255, 0}};

    // The window (2, 2) to (62, 62), kept at its size by the layout: the
    // window's top-level group was placed at the window's rect, which stayed.
    EXPECT_EQ("window 3 group 2 2 60 60 rect 2 2 60 60", ManagedText(CallStatic(FrameClass(), "LaidOutWindow")));
    ExpectGuiPixel(1, 1, kBlack);
    ExpectGuiPixel(3, 3, kBlue);
    ExpectGuiPixel(61, 61, kBlue);
    ExpectGuiPixel(62, 62, kBlack);

    // The field (6, 6) to (46, 18): its glyph, then its background.
    ExpectGuiPixel(9, 10, kGreen);
    ExpectGuiPixel(40, 12, kWhite);
    ExpectGuiPixel(47, 12, kBlue);

    // The slider (6, 22) to (56, 30), its thumb at 5 of 0 to 10.
    ExpectGuiPixel(10, 26, kRed);
    ExpectGuiPixel(31, 26, kGreen);
    ExpectGuiPixel(52, 26, kRed);

    // The scroll view (6, 34) to (56, 56), scrolled down by 10: the first
    // panel at its top, the window between, the second panel cut at its
    // bottom; its vertical scrollbar at the right.
    ExpectGuiPixel(10, 35, yellow);
    ExpectGuiPixel(10, 43, yellow);
    ExpectGuiPixel(10, 48, kBlue);
    ExpectGuiPixel(10, 55, yellow);
    ExpectGuiPixel(10, 58, kBlue);
    ExpectGuiPixel(53, 40, kWhite);
    ExpectGuiPixel(47, 40, kBlue);
}
} // namespace

} // namespace gui_containers_tests
