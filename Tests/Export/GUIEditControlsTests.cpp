/*
 * Runs C# tests one by one as parameterised gtest cases, each under a fixture that gives it the
 * GUI state it needs. Control passes from gtest into the managed test, which calls back into C++
 * for each input event and gets told whether the script used it. Both fixtures share one helper
 * that must add the script and the font before a case runs and take them away afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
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
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/GUIScriptTestSupport.h"
#include "Tests/Export/ScriptTestSupport.h"

void ForceIncludeClass_Font();

// Text fields, sliders and scrollbars of the managed GUI, driven from C# in
// GUIEditControlsTests.dll (Tests/Export/Managed/GUIEditControlsTests.cs):
// its scripts' OnGUI runs through MonoBehaviour::DoGUI with the synthetic
// events the internal call registered here builds.

namespace gui_edit_controls_tests
{
#ifdef GUI_EDIT_CONTROLS_TESTS_AOT_MODULE
// C linkage makes this the plain global symbol the macro names, although it is declared inside a
// namespace.
extern "C" void* GUI_EDIT_CONTROLS_TESTS_AOT_MODULE;
#endif

namespace
{
// Calling the function from an initialiser makes this program refer to the object file that
// defines it, so the linker cannot drop that file from a static library.
const bool gFontClassLinked = (ForceIncludeClass_Font(), true);

// The characters the test font has glyphs for (not '~', which the tests type
// as a character no glyph shows).
const char kFontCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789 *";

// One pass of the script's OnGUI, without automatic layout; true when the
// event ended used.
MonoBoolean Send(MonoObject* script, int32_t type, float x, float y, int32_t character, int32_t keyCode,
                 int32_t modifiers, int32_t clickCount)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(ResolveWrapperObject(script));
    // The cast also gives null for an object of another type, so the C# caller sees the same false
    // as for an event nobody used.
    if (behaviour == nullptr)
        return 0;
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    // Keeps the low 16 bits, one UTF-16 unit: 65601 (0x10041) would arrive as 65, the letter A.
    event.character = static_cast<uint16_t>(character);
    event.keycode = static_cast<int16_t>(keyCode);
    event.modifiers = modifiers;
    event.clickCount = clickCount;
    return SendGUIEvent(*behaviour, event) ? 1 : 0;
}

ScriptTestAssembly& TestsAssembly()
{
    // The initialiser runs once, on the first call, and stands before the assembly's so that the
    // internal call is registered before managed code can ask for it.
    static bool registered = []
    {
        // The cast drops the signature, so the compiler cannot check it: the name and the
        // parameter order must match the C# declaration by hand.
        mono_add_internal_call("TorvuTests.EditPasses::Send", reinterpret_cast<const void*>(&Send));
        return true;
    }();
    (void)registered;
#ifdef GUI_EDIT_CONTROLS_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_EDIT_CONTROLS_TESTS_ASSEMBLY, "GUIEditControlsTests.dll",
                                       GUI_EDIT_CONTROLS_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_EDIT_CONTROLS_TESTS_ASSEMBLY, "GUIEditControlsTests.dll", nullptr);
#endif
    return assembly;
}

// Sliders and scrollbars, which draw no text: plain passes.
const ScriptCase kControlCases[] = {
    {"SliderPressAndDragFollowThePointer", {}},
    {"SliderIgnoresPressesOutsideOrWithAnEmptyRange", {}},
    {"SliderClampsTheValueItIsGiven", {}},
    {"ASliderAsLongAsItsThumbKeepsItsValue", {}},
    {"AScrollBarLargerThanItsRangeStaysAtTheLowEnd", {}},
    {"MissingStylesReturnTheClampedValueAndKeepTheIDs", {}},
    {"ScrollBarTrackPressPagesTowardsThePointer", {}},
    {"HoldingAnArrowStepsOncePerRepaint", {}},
    {"SkinOverloadsUseTheSkinSlots", {}},
    {"ControlsNeedAPass", {}},
};

// Text fields, whose repaints draw text: on a headless frame, with a device
// for the text material.
const ScriptCase kTextFieldCases[] = {
    {"TypingInsertsWhatTheFontCanShow", {}},           {"EveryOverloadEditsWithItsStyleAndLength", {}},
    {"TabsNeverInsertAndLineFeedsOnlyInBlocks", {}},   {"SecretFieldDrawsMasksAndReturnsTheTypedText", {}},
    {"SecretFieldKeepsTheCallersChangedFlag", {}},     {"ClicksSelectRunsAndParagraphsOnlyWhenTheSkinSaysSo", {}},
    {"TheContentOverloadLeavesTheCallersContent", {}}, {"AReleaseOutsideTheGroupEndsTheFieldsPress", {}},
    {"AStyleWithoutAFontTypesWithTheSkinsFont", {}},
};

MonoClass* Fixture()
{
    return TestsAssembly().GetClass("EditFixture");
}

// What both fixtures add: the script, the skin script and the test font.
class EditScriptSetup
{
public:
    void SetUp()
    {
        m_Script = AddScriptAsset(TestsAssembly(), "EditControlsScript");
        // A failure returns from this helper only; gtest then skips the test body but still calls
        // TearDown.
        ASSERT_NE(m_Script, nullptr);
        m_Skins.reset(new SkinScriptAsset);
        // Glyphs drawn as solid white quads.
        Texture2D* glyphs = MakeSolidTexture(8, ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
        MonoObject* font = ObjectToMonoObjectImpl(MakeTestGUIFont(glyphs, kFontCharacters));
        // An object reference is passed as it is, not by address as an int would be. The static
        // field also keeps the managed font reachable for the garbage collector.
        SetProbeStatic(Fixture(), "font", font);
    }

    void TearDown()
    {
        SetProbeStatic(Fixture(), "font", nullptr);
        m_Skins.reset();
        // The entry is removed while the script still exists, since the key is made from it; the
        // list must not keep a destroyed script.
        if (MonoManager* manager = GetMonoManagerPtr())
            manager->GetScripts().erase(PPtr<MonoScript>(m_Script));
        DestroyObject(m_Script);
        m_Script = nullptr;
    }

private:
    MonoScript* m_Script = nullptr;
    std::unique_ptr<SkinScriptAsset> m_Skins;
};

class GUIEditControlsScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    void SetUp() override
    {
        InstallGUIManagerHooks();
        m_Objects.reset(new GUITestObjects);
        m_Setup.SetUp();
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the script and font go while the GUI objects
        // and hooks are still there.
        m_Setup.TearDown();
        m_Objects.reset();
        UninstallGUIManagerHooks();
    }

    std::unique_ptr<GUITestObjects> m_Objects;
    EditScriptSetup m_Setup;
};

// GUIFrameTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GUITextFieldsScript : public GUIFrameTest, public ::testing::WithParamInterface<ScriptCase>
{
protected:
    void SetUp() override
    {
        GUIFrameTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the script and font would be added to a frame that is not ready.
        if (HasFatalFailure())
            return;
        m_Setup.SetUp();
    }

    void TearDown() override
    {
        m_Setup.TearDown();
        GUIFrameTest::TearDown();
    }

    EditScriptSetup m_Setup;
};
} // namespace

TEST_P(GUIEditControlsScript, Controls)
{
    RunScriptCase(TestsAssembly().GetClass("EditTests"), GetParam(), ClassID(MonoBehaviour));
}

INSTANTIATE_TEST_SUITE_P(GUIEditControlsTests, GUIEditControlsScript, ::testing::ValuesIn(kControlCases),
                         ScriptCaseName);

TEST_P(GUITextFieldsScript, Fields)
{
    RunScriptCase(TestsAssembly().GetClass("EditTests"), GetParam(), ClassID(MonoBehaviour));
}

// The prefix may repeat because the suite names differ. Within one suite gtest needs each
// generated case name to be unique.
INSTANTIATE_TEST_SUITE_P(GUIEditControlsTests, GUITextFieldsScript, ::testing::ValuesIn(kTextFieldCases),
                         ScriptCaseName);

// Cases run only from the table rows, so a C# test missing from both tables would go unrun without
// any failure. The two tables are merged first, 10 and 9 names making 19, because neither covers
// the class alone.
TEST(GUIEditControlsScriptList, NamesEveryTestOfTheAssembly)
{
    std::set<std::string> listed;
    for (const ScriptCase& c : kControlCases)
        listed.insert(c.name);
    for (const ScriptCase& c : kTextFieldCases)
        listed.insert(c.name);
    ExpectEveryTestListed(TestsAssembly().GetClass("EditTests"), listed);
}

} // namespace gui_edit_controls_tests
