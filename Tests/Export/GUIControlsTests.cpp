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
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/GUIScriptTestSupport.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The basic controls of GUI (push and hold buttons, toggles, segment rows,
// selection grids, captions, panels, textures) as a script's OnGUI sees them:
// GUIControlsTests.dll (Tests/Export/Managed/GUIControlsTests.cs) records what
// each control returned, driven here by synthetic events through
// MonoBehaviour::DoGUI, and a small menu is rendered by the GUI manager on a
// headless frame.

namespace gui_controls_tests
{
#ifdef GUI_CONTROLS_TESTS_AOT_MODULE
extern "C" void* GUI_CONTROLS_TESTS_AOT_MODULE;
#endif

namespace
{
typedef std::vector<std::string> Lines;

// GUIControlsScript's scenes.
enum Scene
{
    kButton = 0,
    kTwoButtons = 1,
    kHoldButton = 2,
    kToggle = 3,
    kTab = 4,
    kGrid = 5,
    kCaption = 6,
    kPanel = 7,
    kEmptyGrid = 8,
    kNoColumnsGrid = 9
};

const int kKeyUp = 5;
const int kScrollWheel = 6;
const int kLayout = 8;

ScriptTestAssembly& TestsAssembly()
{
#ifdef GUI_CONTROLS_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_CONTROLS_TESTS_ASSEMBLY, "GUIControlsTests.dll",
                                       GUI_CONTROLS_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_CONTROLS_TESTS_ASSEMBLY, "GUIControlsTests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* Probe()
{
    return TestsAssembly().GetClass("GUIControlsProbe");
}

// Where the scripts record their lines and clear the hot and focused controls.
MonoClass* TestLog()
{
    return TestsAssembly().GetClass("GUITestLog");
}

// One script's OnGUI driven event by event through MonoBehaviour::DoGUI
// (without automatic layout, skin mode 0).
class GUIControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallGUIManagerHooks();
        m_Script = AddScriptAsset(TestsAssembly(), "GUIControlsScript");
        ASSERT_NE(m_Script, nullptr);
        m_Objects.reset(new GUITestObjects);
        // The styles the scripts make measure with a font of one glyph 'a'.
        SetProbeStatic(Probe(), "font", ObjectToMonoObjectImpl(MakeTestGUIFont(nullptr)));
        CallStatic(TestLog(), "ClearHotAndFocus");
        TakeProbeLines(TestLog());
    }

    void TearDown() override
    {
        CallStatic(TestLog(), "ClearHotAndFocus");
        SetProbeStatic(Probe(), "font", nullptr);
        m_Objects.reset();
        UninstallGUIManagerHooks();
        RemoveScriptAsset(m_Script);
    }

    MonoBehaviour* AddControls(Scene scene, int margin = 0)
    {
        MonoBehaviour* behaviour = AddScriptBehaviour(m_Script, "Controls");
        if (behaviour == nullptr)
            return nullptr;
        SetScriptField(*behaviour, "scene", scene);
        SetScriptField(*behaviour, "margin", margin);
        return behaviour;
    }

    // Sends the events and returns the script's lines; `used` gets whether
    // each event was used.
    struct Step
    {
        int type;
        float x;
        float y;
    };

    static Lines Run(MonoBehaviour& behaviour, const std::vector<Step>& steps, std::vector<bool>* used = nullptr)
    {
        for (const Step& step : steps)
        {
            const bool wasUsed = SendGUIEvent(behaviour, step.type, step.x, step.y);
            if (used != nullptr)
                used->push_back(wasUsed);
        }
        return TakeProbeLines(TestLog());
    }

    MonoScript* m_Script = nullptr;
    std::unique_ptr<GUITestObjects> m_Objects;
};

const int kDown = InputEvent::kMouseDown;
const int kUp = InputEvent::kMouseUp;
const int kMove = InputEvent::kMouseMove;
const int kDrag = InputEvent::kMouseDrag;
const int kKeyDown = InputEvent::kKeyDown;
const int kRepaint = InputEvent::kRepaint;

TEST_F(GUIControlsTest, ControlsNeedAPass)
{
    LogCapture log;
    CallStatic(Probe(), "ControlsNeedAPass");
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIControlsTest, ButtonClicksOnceOnAReleaseInside)
{
    LogCapture log;
    MonoBehaviour* button = AddControls(kButton);
    ASSERT_NE(button, nullptr);
    std::vector<bool> used;
    EXPECT_EQ(
        (Lines{"PointerDown: button False hot", "Repaint: button False hot", "PointerUp: button True cold",
               "PointerUp: button False cold", "Repaint: button False cold"}),
        Run(*button, {{kDown, 20, 20}, {kRepaint, 20, 20}, {kUp, 20, 20}, {kUp, 20, 20}, {kRepaint, 20, 20}}, &used));
    EXPECT_EQ((std::vector<bool>{true, false, true, false, false}), used);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIControlsTest, ButtonReleasedOutsideDoesNotClick)
{
    MonoBehaviour* button = AddControls(kButton);
    ASSERT_NE(button, nullptr);
    std::vector<bool> used;
    // The release is still taken: the button was hot.
    EXPECT_EQ((Lines{"PointerDown: button False hot", "PointerUp: button False cold"}),
              Run(*button, {{kDown, 20, 20}, {kUp, 55, 20}}, &used));
    EXPECT_EQ((std::vector<bool>{true, true}), used);

    // Pressed outside, released inside: nothing.
    used.clear();
    EXPECT_EQ((Lines{"PointerDown: button False cold", "PointerUp: button False cold"}),
              Run(*button, {{kDown, 5, 5}, {kUp, 20, 20}}, &used));
    EXPECT_EQ((std::vector<bool>{false, false}), used);

    // The rect holds its left and top edges, not its right and bottom ones.
    EXPECT_EQ((Lines{"PointerDown: button False hot", "PointerUp: button True cold", "PointerDown: button False cold"}),
              Run(*button, {{kDown, 10, 10}, {kUp, 49.9F, 29.9F}, {kDown, 50, 30}}));
}

TEST_F(GUIControlsTest, DraggingOutAndBackKeepsTheButtonHot)
{
    MonoBehaviour* button = AddControls(kButton);
    ASSERT_NE(button, nullptr);
    std::vector<bool> used;
    EXPECT_EQ(
        (Lines{"PointerDown: button False hot", "PointerDrag: button False hot", "Repaint: button False hot",
               "PointerDrag: button False hot", "PointerUp: button True cold", "PointerDrag: button False cold"}),
        Run(*button,
            {{kDown, 20, 20}, {kDrag, 200, 200}, {kRepaint, 200, 200}, {kDrag, 30, 25}, {kUp, 30, 25}, {kDrag, 30, 25}},
            &used));
    EXPECT_EQ((std::vector<bool>{true, true, false, true, true, false}), used);
}

TEST_F(GUIControlsTest, TheFirstOfTwoButtonsTakesThePress)
{
    MonoBehaviour* buttons = AddControls(kTwoButtons);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ((Lines{"PointerDown: first False then Used second False hot",
                     "PointerUp: first True then Used second False cold"}),
              Run(*buttons, {{kDown, 20, 20}, {kUp, 20, 20}}));
}

TEST_F(GUIControlsTest, ToggleFlipsOnAReleaseInside)
{
    MonoBehaviour* toggle = AddControls(kToggle);
    ASSERT_NE(toggle, nullptr);
    std::vector<bool> used;
    // The changed flag lasts until the next pass starts.
    EXPECT_EQ(
        (Lines{"PointerDown: toggle False hot", "PointerUp: toggle True cold changed", "Repaint: toggle True cold",
               "PointerDown: toggle True hot", "PointerUp: toggle False cold changed"}),
        Run(*toggle, {{kDown, 20, 20}, {kUp, 20, 20}, {kRepaint, 20, 20}, {kDown, 20, 20}, {kUp, 20, 20}}, &used));
    EXPECT_EQ((std::vector<bool>{true, true, false, true, true}), used);

    // Released outside: the value stays and nothing changed.
    EXPECT_EQ((Lines{"PointerDown: toggle False hot", "PointerDrag: toggle False hot", "PointerUp: toggle False cold"}),
              Run(*toggle, {{kDown, 20, 20}, {kDrag, 70, 20}, {kUp, 70, 20}}));
}

TEST_F(GUIControlsTest, SegmentRowSelectsTheReleasedCell)
{
    LogCapture log;
    // Three cells 30 wide: x 10..40, 40..70, 70..100.
    MonoBehaviour* tab = AddControls(kTab);
    ASSERT_NE(tab, nullptr);
    std::vector<bool> used;
    EXPECT_EQ((Lines{"PointerDown: tab 0 hot", "PointerUp: tab 1 cold changed", "PointerDown: tab 1 hot",
                     "PointerUp: tab 2 cold changed", "PointerDown: tab 2 cold", "PointerUp: tab 2 cold"}),
              Run(*tab,
                  {// The middle cell.
                   {kDown, 41, 15},
                   {kUp, 69, 15},
                   // Released to the right of the row: the nearest cell.
                   {kDown, 75, 15},
                   {kUp, 300, 25},
                   // Pressed outside: nothing.
                   {kDown, 5, 15},
                   {kUp, 15, 15}},
                  &used));
    EXPECT_EQ((std::vector<bool>{true, true, true, true, false, false}), used);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIControlsTest, SelectionGridByRowsAndColumns)
{
    const struct
    {
        const char* what;
        int margin;
        float x;
        float y;
        int selection;
    } cases[] = {
        // Cells (10, 10, 30, 20), (40, 10, 30, 20) and (10, 30, 30, 20).
        {"first row, second column", 0, 45, 15, 1},
        {"second row", 0, 15, 35, 2},
        {"the empty fourth place, nearer the second cell", 0, 46, 33, 1},
        {"the empty fourth place, nearer the third cell", 0, 42, 38, 2},
        {"a left edge belongs to its cell", 0, 40, 20, 1},
        {"a top edge belongs to its cell", 0, 10, 30, 2},
        // The corner of the first three touches them all.
        {"a tie between cells picks the first", 0, 40, 30, 0},
        // Margins of 4: cells (10, 10, 28, 18), (42, 10, 28, 18) and
        // (10, 32, 28, 18).
        {"in the gap between the columns, nearer the second", 4, 41, 15, 1},
        {"in the gap between the rows, nearer the second row", 4, 15, 31, 2},
        {"in the middle of the gap between the columns", 4, 40, 15, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonoBehaviour* grid = AddControls(kGrid, c.margin);
        ASSERT_NE(grid, nullptr);
        SetScriptField(*grid, "selection", 7);
        std::ostringstream released;
        released << "PointerUp: grid " << c.selection << " cold changed";
        std::vector<bool> used;
        EXPECT_EQ((Lines{"PointerDown: grid 7 hot", released.str()}),
                  Run(*grid, {{kDown, c.x, c.y}, {kUp, c.x, c.y}}, &used));
        EXPECT_EQ((std::vector<bool>{true, true}), used);
    }

    // Released anywhere, the nearest cell is picked, even the one already
    // selected (which still sets the changed flag).
    MonoBehaviour* grid = AddControls(kGrid);
    ASSERT_NE(grid, nullptr);
    SetScriptField(*grid, "selection", 2);
    EXPECT_EQ((Lines{"PointerDown: grid 2 hot", "PointerDrag: grid 2 hot", "PointerUp: grid 2 cold changed"}),
              Run(*grid, {{kDown, 15, 15}, {kDrag, 0, 100}, {kUp, 0, 100}}));

    // A grid with no contents keeps its selection and takes nothing.
    MonoBehaviour* empty = AddControls(kEmptyGrid);
    ASSERT_NE(empty, nullptr);
    SetScriptField(*empty, "selection", 3);
    std::vector<bool> used;
    EXPECT_EQ((Lines{"PointerDown: empty grid 3 cold", "PointerUp: empty grid 3 cold"}),
              Run(*empty, {{kDown, 20, 20}, {kUp, 20, 20}}, &used));
    EXPECT_EQ((std::vector<bool>{false, false}), used);

    // Nor does one with no columns to put its cells in; a null texture paints
    // nothing, without an error.
    LogCapture log;
    MonoBehaviour* noColumns = AddControls(kNoColumnsGrid);
    ASSERT_NE(noColumns, nullptr);
    SetScriptField(*noColumns, "selection", 1);
    EXPECT_EQ((Lines{"PointerDown: no columns 1 cold", "Repaint: no columns 1 cold", "PointerUp: no columns 1 cold"}),
              Run(*noColumns, {{kDown, 20, 20}, {kRepaint, 20, 20}, {kUp, 20, 20}}));
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIControlsTest, HoldButtonIsTrueWhileHeldOverIt)
{
    MonoBehaviour* hold = AddControls(kHoldButton);
    ASSERT_NE(hold, nullptr);
    std::vector<bool> used;
    EXPECT_EQ((Lines{"PointerDown: hold False hot", "Repaint: hold True hot", "Repaint: hold True hot",
                     // Drags are not taken; outside the rect it is still
                     // hot but no longer held.
                     "PointerDrag: hold False hot", "Repaint: hold False hot", "PointerDrag: hold False hot",
                     "Repaint: hold True hot", "PointerUp: hold True cold", "Repaint: hold False cold"}),
              Run(*hold,
                  {{kDown, 20, 20},
                   {kRepaint, 20, 20},
                   {kRepaint, 21, 20},
                   {kDrag, 60, 20},
                   {kRepaint, 60, 20},
                   {kDrag, 20, 20},
                   {kRepaint, 20, 20},
                   {kUp, 20, 20},
                   {kRepaint, 20, 20}},
                  &used));
    EXPECT_EQ((std::vector<bool>{true, false, false, false, false, false, false, true, false}), used);

    // Released outside: false, and no longer hot.
    EXPECT_EQ((Lines{"PointerDown: hold False hot", "PointerUp: hold False cold"}),
              Run(*hold, {{kDown, 20, 20}, {kUp, 60, 20}}));
}

// Which event kinds each control takes: a press inside, a drag and a release
// while it is hot; never a move, a key, the wheel, a layout or a repaint.
TEST_F(GUIControlsTest, EventKindsEachControlTakes)
{
    const struct
    {
        const char* what;
        Scene scene;
        bool down;
        bool drag;
        bool up;
    } controls[] = {
        {"caption", kCaption, false, false, false}, {"panel", kPanel, false, false, false},
        {"button", kButton, true, true, true},      {"hold button", kHoldButton, true, false, true},
        {"toggle", kToggle, true, false, true},     {"segment row", kTab, true, false, true},
        {"grid", kGrid, true, false, true},
    };
    for (const auto& c : controls)
    {
        SCOPED_TRACE(c.what);
        MonoBehaviour* behaviour = AddControls(c.scene);
        ASSERT_NE(behaviour, nullptr);
        std::vector<bool> used;
        Run(*behaviour,
            {{kMove, 20, 20},
             {kKeyDown, 20, 20},
             {kKeyUp, 20, 20},
             {kScrollWheel, 20, 20},
             {kLayout, 20, 20},
             {kRepaint, 20, 20},
             {kDown, 20, 20},
             {kMove, 20, 20},
             {kKeyDown, 20, 20},
             {kRepaint, 20, 20},
             {kDrag, 22, 20},
             {kUp, 22, 20}},
            &used);
        EXPECT_EQ(
            (std::vector<bool>{false, false, false, false, false, false, c.down, false, false, false, c.drag, c.up}),
            used);
        CallStatic(TestLog(), "ClearHotAndFocus");
    }
}

// A small menu of buttons rendered by the GUI manager on a headless frame:
// each button's background shows its state.
class GUIControlsFrameTest : public GUIFrameTest
{
protected:
    void SetUp() override
    {
        GUIFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Script = AddScriptAsset(TestsAssembly(), "GUIControlsMenu");
        ASSERT_NE(m_Script, nullptr);
        CallStatic(MenuClass(), "Forget");
        CallStatic(TestLog(), "ClearHotAndFocus");
        SetProbeStatic(Probe(), "font", ObjectToMonoObjectImpl(MakeTestGUIFont(nullptr)));
    }

    void TearDown() override
    {
        // They are made again for the next device.
        CallStatic(Probe(), "DestroyBlitMaterials");
        CallStatic(MenuClass(), "Forget");
        CallStatic(TestLog(), "ClearHotAndFocus");
        SetProbeStatic(Probe(), "font", nullptr);
        GUIFrameTest::TearDown();
        RemoveScriptAsset(m_Script);
    }

    MonoClass* MenuClass() { return TestsAssembly().GetClass("GUIControlsMenu"); }

    void AddMenu(int page)
    {
        int32_t value = page;
        SetProbeStatic(MenuClass(), "page", &value);
        MonoString* name = MonoStringNew("Menu");
        void* arguments[1] = {name};
        ASSERT_NE(nullptr, CallStatic(MenuClass(), "AddTo", 1, arguments));
    }

    // The middle of menu button i.
    void ExpectButton(int i, const RGB& expected)
    {
        SCOPED_TRACE(i);
        ExpectGuiPixel(24, 10 + 16 * i, expected);
        // Its corners, and the gap below it.
        ExpectGuiPixel(5, 5 + 16 * i, expected);
        ExpectGuiPixel(42, 14 + 16 * i, expected);
        ExpectGuiPixel(24, 17 + 16 * i, kBlack);
    }

    MonoScript* m_Script = nullptr;
};

TEST_F(GUIControlsFrameTest, MenuButtonsShowNormalHoverAndActive)
{
    AddMenu(0);
    LogCapture log;

    // The pointer away from every button: all normal.
    SendAndRepaint(kMove, 60, 60);
    EXPECT_EQ(1, GetProbeStaticInt(MenuClass(), "repaints"));
    EXPECT_EQ(0, GUIClip::GetStackDepth()) << "the pass ended";
    ExpectButton(0, kRed);
    ExpectButton(1, kRed);
    ExpectButton(2, kRed);

    // Over the second: it hovers.
    SendAndRepaint(kMove, 10, 25);
    ExpectButton(0, kRed);
    ExpectButton(1, kGreen);
    ExpectButton(2, kRed);

    // Pressed: active.
    SendAndRepaint(kDown, 10, 25);
    ExpectButton(0, kRed);
    ExpectButton(1, kBlue);
    ExpectButton(2, kRed);
    EXPECT_EQ(-1, GetProbeStaticInt(MenuClass(), "clicked"));

    // Held and dragged over the first: the held one is neither hovered nor
    // active away from the pointer, and the first does not hover while
    // another button holds the pointer.
    SendAndRepaint(kDrag, 10, 8);
    ExpectButton(0, kRed);
    ExpectButton(1, kRed);
    ExpectButton(2, kRed);

    // Back over the second and released there: a click; it hovers again.
    SendAndRepaint(kDrag, 30, 22);
    ExpectButton(1, kBlue);
    SendAndRepaint(kUp, 30, 22);
    EXPECT_EQ(1, GetProbeStaticInt(MenuClass(), "clicked"));
    ExpectButton(0, kRed);
    ExpectButton(1, kGreen);
    ExpectButton(2, kRed);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIControlsFrameTest, PaintTextureFitsCropsAndBlends)
{
    AddMenu(1);
    LogCapture log;
    SendAndRepaint(kMove, 60, 60);
    EXPECT_EQ(0U, log.Count()) << log.Dump();

    // Cropped into a square: the middle half of the columns, red and green.
    ExpectGuiPixel(5, 12, kRed);
    ExpectGuiPixel(11, 5, kRed);
    ExpectGuiPixel(13, 12, kGreen);
    ExpectGuiPixel(19, 19, kGreen);

    // Fitted: all four columns over the middle half of the square's height.
    ExpectGuiPixel(25, 12, kBlue);
    ExpectGuiPixel(29, 12, kRed);
    ExpectGuiPixel(34, 12, kGreen);
    ExpectGuiPixel(38, 12, kWhite);
    ExpectGuiPixel(30, 6, kBlack);
    ExpectGuiPixel(30, 17, kBlack);

    // Half-transparent red, blended over black and drawn opaque.
    ExpectGuiPixel(52, 12, {128, 0, 0});
    ExpectGuiPixel(52, 32, kRed);

    // Stretched over a 4:1 rect.
    ExpectGuiPixel(6, 28, kBlue);
    ExpectGuiPixel(14, 28, kRed);
    ExpectGuiPixel(22, 28, kGreen);
    ExpectGuiPixel(30, 28, kWhite);
    ExpectGuiPixel(30, 34, kBlack);

    // Destroyed materials are made again on the next use.
    CallStatic(Probe(), "DestroyBlitMaterials");
    SendAndRepaint(kMove, 60, 60);
    ExpectGuiPixel(52, 12, {128, 0, 0});
    ExpectGuiPixel(52, 32, kRed);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}
TEST_F(GUIControlsFrameTest, SegmentRowsDrawTheirSkinVariants)
{
    SkinScriptAsset skinScript;
    AddMenu(2);
    LogCapture log;
    SendAndRepaint(kMove, 62, 62);
    EXPECT_EQ(0U, log.Count()) << log.Dump();

    // Cells 14 wide: x 4..18, 18..32, 32..46, 46..60. First, middle, the
    // selected middle one (on), last.
    ExpectGuiPixel(5, 5, kRed);
    ExpectGuiPixel(17, 11, kRed);
    ExpectGuiPixel(18, 8, kGreen);
    ExpectGuiPixel(31, 8, kGreen);
    ExpectGuiPixel(32, 8, kWhite);
    ExpectGuiPixel(45, 8, kWhite);
    ExpectGuiPixel(46, 8, kBlue);
    ExpectGuiPixel(59, 8, kBlue);
    ExpectGuiPixel(61, 8, kBlack);
    ExpectGuiPixel(30, 13, kBlack);

    // Without middle and last variants those segments draw in the style
    // itself.
    const RGB yellow = {255, 255, 0};
    ExpectGuiPixel(10, 24, kRed);
    ExpectGuiPixel(25, 24, yellow);
    ExpectGuiPixel(39, 24, yellow);
    ExpectGuiPixel(53, 24, yellow);

    // The segment under the pointer hovers (the cells are laid out inside the
    // row's own area).
    SendAndRepaint(kMove, 25, 24);
    ExpectGuiPixel(10, 24, kRed);
    ExpectGuiPixel(25, 24, {0, 255, 255});
    ExpectGuiPixel(39, 24, yellow);
    ExpectGuiPixel(32, 8, kWhite);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}
TEST_F(GUIControlsFrameTest, ControlsWithoutAStyleUseTheSkinsSlots)
{
    SkinScriptAsset skinScript;
    AddMenu(3);
    LogCapture log;
    SendAndRepaint(kMove, 62, 62);
    EXPECT_EQ(0U, log.Count()) << log.Dump();

    // Panel, button, toggle, caption, hold button, grid, segment row.
    const RGB expected[] = {kRed, kGreen, kBlue, kWhite, kGreen, kGreen, kGreen};
    for (int i = 0; i < 7; i++)
    {
        SCOPED_TRACE(i);
        ExpectGuiPixel(7 + 8 * i, 7, expected[i]);
        ExpectGuiPixel(11 + 8 * i, 7, kBlack);
    }
}
} // namespace

} // namespace gui_controls_tests
