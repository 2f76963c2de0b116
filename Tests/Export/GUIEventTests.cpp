#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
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

// The managed GUI event (kinds as controls see them, key combinations,
// equality and text forms) and the GUI class's global state, driven from C#
// in GUIEventTests.dll (Tests/Export/Managed/GUIEventTests.cs), which runs
// against the engine assembly as scripts do.

namespace gui_event_tests
{
#ifdef GUI_EVENT_TESTS_AOT_MODULE
extern "C" void* GUI_EVENT_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef GUI_EVENT_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_EVENT_TESTS_ASSEMBLY, "GUIEventTests.dll", GUI_EVENT_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_EVENT_TESTS_ASSEMBLY, "GUIEventTests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* Tests()
{
    return TestsAssembly().GetClass("GUIEventTests");
}

MonoClass* Probe()
{
    return TestsAssembly().GetClass("GUIEventProbe");
}

// The message key combinations log for a name they do not know.
const char kUnknownKeyName[] = "Unknown key name in a key combination: ";

struct EventCase
{
    const char* name;
    // The error lines the scripting API's log gets, in order.
    std::vector<std::string> scriptErrors;
    // Whether the test makes skins of its own.
    bool makesSkins = false;
};

void PrintTo(const EventCase& c, std::ostream* os)
{
    *os << c.name;
}

const EventCase kCases[] = {
    {"RecordAccessorsReadAndWriteTheRecord", {}},
    {"ActiveEventKindIsFiltered", {}},
    {"KindForControlWithAHotControl", {}},
    {"KeyCombinationsBuildKeyDownEvents",
     {std::string(kUnknownKeyName) + "$x", std::string(kUnknownKeyName) + "bogus"}},
    {"KeyCombinationWithoutAKeyRaises", {kUnknownKeyName, kUnknownKeyName}},
    {"EqualityAndHashCodes", {}},
    {"TextForms", {}},
    {"ControlHintsDifferPerKind", {}},
    {"ResetPassStateLeavesSkinChangedFlagAndDepth", {}},
    {"SkinAccessorsNeedAPass", {}},
    {"SkinSwitchesInsideAPass", {}},
    {"ALiveSkinIsKeptUntilTheNextPass", {}, true},
    {"TransformMovesTheActiveEvent", {}},
    {"NamedControlsAreFocusedByName", {}},
};

class GUIEventScript : public ::testing::TestWithParam<EventCase>
{
};

TEST_P(GUIEventScript, Passes)
{
    const EventCase& c = GetParam();
    // Skins the test made (script behaviours) and their font go with it.
    GUITestObjects made;
    std::unique_ptr<SkinScriptAsset> skinScript(c.makesSkins ? new SkinScriptAsset : nullptr);
    Font* const defaultFont = GUIStyle::GetDefaultFont();
    if (c.makesSkins)
    {
        // A font of their own, so that making them current does not look up
        // the built-in font.
        void* arguments[1] = {ObjectToMonoObjectImpl(MakeTestGUIFont(nullptr))};
        CallStatic(Probe(), "UseSkinFont", 1, arguments);
    }
    LogCapture log;
    CallStatic(Tests(), c.name);
    std::vector<std::string> errors;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        EXPECT_EQ(kScriptingError, entry.mode) << entry.message;
        errors.push_back(entry.message);
    }
    EXPECT_EQ(c.scriptErrors, errors) << log.Dump();
    if (c.makesSkins)
    {
        void* arguments[1] = {nullptr};
        CallStatic(Probe(), "UseSkinFont", 1, arguments);
        if (defaultFont != nullptr)
            GUIStyle::SetDefaultFont(defaultFont);
    }
}

INSTANTIATE_TEST_SUITE_P(GUIEventTests, GUIEventScript, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST(GUIEventScriptList, NamesEveryTestOfTheAssembly)
{
    std::set<std::string> listed;
    for (const EventCase& c : kCases)
        listed.insert(c.name);
    ExpectEveryTestListed(Tests(), listed);
}

// The managed key ids are the native key table's codes.
TEST(GUIEventKeyCodes, EveryKeyIdIsANativeKey)
{
    MonoObject* text = CallStatic(Probe(), "KeyCodesAndNames");
    ASSERT_NE(nullptr, text);
    std::map<std::string, int> codes;
    std::istringstream lines(ToUtf8(reinterpret_cast<MonoString*>(text)));
    int code = 0;
    std::string name;
    while (lines >> code >> name)
    {
        codes[name] = code;
        if (code != 0)
        {
            EXPECT_NE("", KeyToString(code)) << name << " " << code;
        }
    }
    EXPECT_EQ(0, codes["None"]);
    const struct
    {
        const char* managed;
        const char* native;
    } pairs[] = {
        {"Backspace", "backspace"},
        {"Return", "return"},
        {"Space", "space"},
        {"Digit9", "9"},
        {"A", "a"},
        {"Z", "z"},
        {"Delete", "delete"},
        {"Keypad0", "[0]"},
        {"KeypadPeriod", "[.]"},
        {"KeypadMinus", "[-]"},
        {"KeypadEnter", "enter"},
        {"KeypadEquals", "equals"},
        {"Up", "up"},
        {"Right", "right"},
        {"Left", "left"},
        {"PageDown", "page down"},
        {"F1", "f1"},
        {"F15", "f15"},
        {"LeftCommand", "left cmd"},
        {"Undo", "undo"},
        {"Pointer0", "mouse 0"},
        {"JoystickButton19", "joystick button 19"},
    };
    for (const auto& pair : pairs)
    {
        ASSERT_EQ(1U, codes.count(pair.managed)) << pair.managed;
        EXPECT_EQ(StringToKey(pair.native), codes[pair.managed]) << pair.managed;
    }
}

size_t MallocBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A managed event frees its record's text when it is collected: the text the
// native side duplicated into it is not left behind.
TEST(GUIEventRecord, CollectedEventsFreeTheirText)
{
    const size_t kTextSize = 256 * 1024;
    const int kCount = 64;
    MonoObject* source = mono_object_new(mono_domain_get(), GetEngineClass("Event"));
    ASSERT_NE(nullptr, source);
    mono_runtime_object_init(source);
    const uint32_t handle = mono_gchandle_new(source, true);
    InputEvent& record = *reinterpret_cast<InputEvent*>(reinterpret_cast<char*>(source) + sizeof(MonoObject));
    record.SetText(std::string(kTextSize - 1, 'x').c_str());

    const size_t before = MallocBytesInUse();
    int count = kCount;
    void* arguments[2] = {source, &count};
    CallStatic(Probe(), "MakeCopies", 2, arguments);
    const size_t made = MallocBytesInUse();
    CallStatic(Probe(), "DropCopies");
    const size_t dropped = MallocBytesInUse();
    // The finalisers of anything else the collection found run their
    // main-thread halves now, not during a later test.
    RunQueuedMainThreadCleanups();
    record.SetText(nullptr);
    mono_gchandle_free(handle);

    const size_t copied = kTextSize * kCount;
    if (made < before + copied * 9 / 10)
        GTEST_SKIP() << "the C allocator's statistics do not show the copies (an instrumented allocator)";
    // Conservatively scanned stacks may keep a few copies alive.
    EXPECT_LT(dropped + copied / 2, made)
        << "before " << before << ", with copies " << made << ", after collection " << dropped;
}
} // namespace

} // namespace gui_event_tests
