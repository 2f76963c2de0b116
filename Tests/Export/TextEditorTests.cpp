#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Graphics/Texture2D.h"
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

// The managed text editor behind the text fields: TextEditorTests.dll
// (Tests/Export/Managed/TextEditorTests.cs) drives editors on styles that
// measure with a test font (every glyph 10 pixels wide, lines 12 apart), so
// that the pixel positions of string indices are known; here the log of
// unknown operations is checked, and an editor's selection is drawn by a
// script's OnGUI on a headless frame.

namespace text_editor_tests
{
#ifdef TEXT_EDITOR_TESTS_AOT_MODULE
extern "C" void* TEXT_EDITOR_TESTS_AOT_MODULE;
#endif

namespace
{
const bool gFontClassLinked = (ForceIncludeClass_Font(), true);

const char kCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:'\"!?-_()[]{}<>/\\|@#$%^&*+=~`";

const int kPointerMove = 2;

ScriptTestAssembly& TestsAssembly()
{
#ifdef TEXT_EDITOR_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(TEXT_EDITOR_TESTS_ASSEMBLY, "TextEditorTests.dll", TEXT_EDITOR_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(TEXT_EDITOR_TESTS_ASSEMBLY, "TextEditorTests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* Probe()
{
    return TestsAssembly().GetClass("TextEditorProbe");
}

const ScriptCase kScriptCases[] = {
    {"KeyTableHasTheDefaultBindings", {}},
    {"BindKeyReplacesAnEqualBinding", {}},
    {"KeysMoveSelectAndEdit", {}},
    {"OperationsWithoutAKey", {}},
    {"OperationsForgetTheColumnAsListed", {}},
    {"VerticalStepsKeepTheColumn", {}},
    {"VisualLinesFollowTheWrappedLayout", {}},
    {"PointerPositionsPlaceTheCursor", {}},
    {"WordAndRunBoundaries", {}},
    {"DoubleClickSelectsARun", {}},
    {"TripleClickSelectsAParagraph", {}},
    {"TheModifierBit32IsIgnoredAndKept", {}},
    {"EditingPrimitives", {}},
    {"FocusSelectsAllOnASingleLine", {}},
};

// The probe's font for the length of a test.
class TextEditorTest
{
protected:
    void SetUpFont()
    {
        m_Fonts.reset(new DestroyNewObjectsOf(ClassID(Font)));
        MonoObject* font = ObjectToMonoObjectImpl(MakeTestGUIFont(nullptr, kCharacters, "Editor Font"));
        SetProbeStatic(Probe(), "font", font);
    }

    void TearDownFont()
    {
        SetProbeStatic(Probe(), "font", nullptr);
        m_Fonts.reset();
    }

    std::unique_ptr<DestroyNewObjectsOf> m_Fonts;
};

class TextEditorScript : public ::testing::TestWithParam<ScriptCase>, protected TextEditorTest
{
protected:
    void SetUp() override
    {
        // Focus changes hand the keyboard to the GUI manager.
        InstallGUIManagerHooks();
        SetUpFont();
    }

    void TearDown() override
    {
        TearDownFont();
        UninstallGUIManagerHooks();
    }
};

class TextEditorLog : public ::testing::Test, protected TextEditorTest
{
protected:
    void SetUp() override { SetUpFont(); }
    void TearDown() override { TearDownFont(); }
};
} // namespace

TEST_P(TextEditorScript, Runs)
{
    RunScriptCase(TestsAssembly().GetClass("TextEditorTests"), GetParam(), ClassID(MonoBehaviour));
}

INSTANTIATE_TEST_SUITE_P(TextEditorTests, TextEditorScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(TextEditorScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("TextEditorTests"), kScriptCases);
}

// A value without an operation is logged as a script log line with its name
// (or number) and changes nothing.
TEST_F(TextEditorLog, UnknownOperationsAreLogged)
{
    LogCapture log;
    CallStatic(Probe(), "RunUnhandledOperations");
    const char* const expected[] = {"8", "9", "24", "25", "38", "44", "-1"};
    ASSERT_EQ(7U, log.Count()) << log.Dump();
    for (size_t i = 0; i < 7; i++)
    {
        EXPECT_EQ(std::string("Unknown text edit operation: ") + expected[i], log.Entries()[i].message) << i;
        EXPECT_EQ(kScriptingLog, log.Entries()[i].mode) << i;
    }
}

namespace
{
// A script's editor drawn by the GUI manager's repaint.
class TextEditorFrameTest : public GUIFrameTest
{
protected:
    void SetUp() override
    {
        GUIFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Skins.reset(new SkinScriptAsset);
        // Clear glyphs: only the selection shows.
        Texture2D* glyphs = MakeSolidTexture(4, ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F));
        MonoObject* font = ObjectToMonoObjectImpl(MakeTestGUIFont(glyphs, kCharacters, "Editor Font"));
        SetProbeStatic(Probe(), "font", font);
        m_Script = AddScriptAsset(TestsAssembly(), "TextEditorDrawScript");
        ASSERT_NE(m_Script, nullptr);
        CallStatic(DrawScript(), "Forget");
        ASSERT_NE(nullptr, AddScriptBehaviour(m_Script, "Editor"));
    }

    void TearDown() override
    {
        CallStatic(DrawScript(), "Forget");
        CallStatic(TestsAssembly().GetClass("GUITestLog"), "ClearHotAndFocus");
        SetProbeStatic(Probe(), "font", nullptr);
        GUIFrameTest::TearDown();
        if (MonoManager* manager = GetMonoManagerPtr())
            manager->GetScripts().erase(PPtr<MonoScript>(m_Script));
        DestroyObject(m_Script);
        m_Skins.reset();
    }

    MonoClass* DrawScript() { return TestsAssembly().GetClass("TextEditorDrawScript"); }

    void Select(int cursor, int anchor, bool focused)
    {
        int32_t c = cursor;
        int32_t a = anchor;
        MonoBoolean f = focused ? 1 : 0;
        SetProbeStatic(DrawScript(), "cursor", &c);
        SetProbeStatic(DrawScript(), "anchor", &a);
        SetProbeStatic(DrawScript(), "focused", &f);
    }

    // (128, 128, 255): a default skin's selection colour over black.
    static constexpr RGB kSelection = {{128, 128, 255}};

    std::unique_ptr<SkinScriptAsset> m_Skins;
    MonoScript* m_Script = nullptr;
};

constexpr GUIFrameTest::RGB TextEditorFrameTest::kSelection;
} // namespace

// The selection is drawn behind the selected characters while the field has
// the keyboard, from the editor's own cursor and anchor.
TEST_F(TextEditorFrameTest, DrawsTheSelectionWhileFocused)
{
    LogCapture log;
    // Characters 1 to 3 of "abcdef" at (4, 4): x 14 to 44, y 4 to 15.
    Select(4, 1, true);
    SendAndRepaint(kPointerMove, 200, 200);
    EXPECT_EQ(1, GetProbeStaticInt(DrawScript(), "repaints"));
    ExpectGuiPixel(15, 15, kSelection);
    ExpectGuiPixel(43, 15, kSelection);
    ExpectGuiPixel(12, 15, kBlack);
    ExpectGuiPixel(47, 15, kBlack);
    ExpectGuiPixel(30, 17, kBlack);

    // All of it.
    Select(0, 6, true);
    SendAndRepaint(kPointerMove, 200, 200);
    ExpectGuiPixel(5, 15, kSelection);
    ExpectGuiPixel(63, 15, kSelection);
    ExpectGuiPixel(66, 15, kBlack);

    // Without the keyboard nothing is selected.
    Select(0, 6, false);
    SendAndRepaint(kPointerMove, 200, 200);
    ExpectGuiPixel(5, 15, kBlack);
    ExpectGuiPixel(30, 15, kBlack);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

} // namespace text_editor_tests
