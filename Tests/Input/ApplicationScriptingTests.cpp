/*
 * Calls static members of the script classes by name through Mono and checks the outcome against
 * native state: the input manager, prefs store, log, time manager and device settings. Strings go
 * in as managed strings and plain values as addresses of locals; results come back boxed and pass
 * through Unbox or ToUtf8. Several tests carry one exception slot through a run of calls and check
 * it at the end. Much of the native state outlives a test, so tests that change it generally set
 * it back.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Input/DeviceSettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/OpenURL.h"
#include "Runtime/Input/SystemInfo.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/Sha256.h"
#include "Tests/Input/ScriptingTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

// TorvuEngine.Application, PlayerPrefs, Debug, Time, LayerMask, SystemInfo and
// iPhoneSettings through the engine assembly.

namespace
{
// URLs that reached the recording opener, in call order. It lives as long as the process, so a
// test clears it before use.
std::vector<std::string> gOpened;

// Takes the place of the real opener while its hook is installed. Returning true reports success,
// although nothing is launched.
bool RecordOpened(const std::string& url)
{
    gOpened.push_back(url);
    return true;
}

// Wraps the argument in the one-element array CallStatic takes. A value type goes in as the
// address of a local, a string as the managed object itself, and nullptr as a null reference.
MonoObject* Call1(const char* className, const char* method, void* argument, MonoObject** exception)
{
    void* arguments[1] = {argument};
    return CallStatic(className, method, 1, arguments, exception);
}

// As Call1 for two parameters; first and second must follow the parameter order of the script
// method.
MonoObject* Call2(const char* className, const char* method, void* first, void* second, MonoObject** exception)
{
    void* arguments[2] = {first, second};
    return CallStatic(className, method, 2, arguments, exception);
}
} // namespace

// The flag is read from the native manager after each call, which shows that the scripts act on
// that same object. CancelQuit also leaves the flag cleared for tests that follow.
TEST(ApplicationScripting, QuitRequestsGoToTheInputManager)
{
    MonoObject* exception = nullptr;
    CallStatic("Application", "Quit", 0, nullptr, &exception);
    EXPECT_TRUE(GetInputManager()->GetShouldQuit());
    CallStatic("Application", "CancelQuit", 0, nullptr, &exception);
    EXPECT_FALSE(GetInputManager()->GetShouldQuit());
    EXPECT_EQ(nullptr, exception);
}

TEST(ApplicationScripting, FixedFacts)
{
    MonoObject* exception = nullptr;
    EXPECT_EQ("1.0.1f3", ToUtf8(GetStatic("Application", "torvuVersion", &exception)));
    EXPECT_EQ(8, Unbox<int>(GetStatic("Application", "platform", &exception)));
    EXPECT_TRUE(Unbox<bool>(GetStatic("Application", "isPlayer", &exception)));
    EXPECT_TRUE(Unbox<bool>(GetStatic("Application", "isPlaying", &exception)));
    EXPECT_EQ(0, Unbox<int>(GetStatic("Application", "streamedBytes", &exception)));
    EXPECT_EQ(1.0F,
              Unbox<float>(Call1("Application", "GetStreamProgressForLevelByName", NewString("Any"), &exception)));
    const std::string dataPath = ToUtf8(GetStatic("Application", "dataPath", &exception));
    // Must stop the test on a short path: size() - 5 is unsigned and would wrap, and substr would
    // then throw.
    ASSERT_GE(dataPath.size(), 5u);
    EXPECT_EQ("/Data", dataPath.substr(dataPath.size() - 5));
    EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
}

TEST(ApplicationScripting, ExternalCallsAreOnlyLogged)
{
    LogCapture log;
    MonoObject* exception = nullptr;
    Call1("Application", "Internal_ExternalCall", NewString("alert(1)"), &exception);
    // Exactly one warning is expected, made of the fixed prefix and the unchanged argument.
    EXPECT_EQ(1, log.CountExact("External Call: alert(1)", kWarning)) << log.Dump();
}

TEST(ApplicationScripting, OpenURLOnlyHandsOnWebAndMailAddresses)
{
    gOpened.clear();
    // Static, so the table outlives the pointer handed to InstallHooks.
    static const URLOpenerHooks kRecordingOpener = {&RecordOpened};
    InstallHooks(&kRecordingOpener);
    LogCapture log;
    MonoObject* exception = nullptr;
    Call1("Application", "OpenURL", NewString("https://example.com/?a=1&b=2"), &exception);
    // This call and the next two must each log one entry and leave the opener alone, without
    // raising an exception. The second of them has a web scheme and is still refused, so the
    // scheme alone does not decide.
    Call1("Application", "OpenURL", NewString("file:///etc/passwd"), &exception);
    Call1("Application", "OpenURL", NewString("http://example.com/;rm -rf ~"), &exception);
    Call1("Application", "OpenURL", nullptr, &exception);
    // The template argument is spelled out because nullptr gives nothing to deduce the hook type
    // from. This comes before the checks, since a failing ASSERT_EQ returns at once and would
    // leave the recording opener installed.
    InstallHooks<URLOpenerHooks>(nullptr);
    EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
    ASSERT_EQ(1u, gOpened.size());
    EXPECT_EQ("https://example.com/?a=1&b=2", gOpened[0]);
    EXPECT_EQ(3u, log.Count());
}

// Values are written with one type and, after a sync and reload, partly read back as another,
// which pins down the conversions between int, float and string.
TEST(ApplicationScripting, PlayerPrefsThroughScripts)
{
    TempFolder folder;
    // The store folder is process-wide. It points at the temporary folder during the test and is
    // put back in the last line.
    const std::string previous = PlayerPrefs::GetStoreFolder();
    PlayerPrefs::SetStoreFolder(folder.Path());

    MonoObject* exception = nullptr;
    int value = 42;
    Call2("PlayerPrefs", "SetInt", NewString("score"), &value, &exception);
    float volume = 1.75F;
    Call2("PlayerPrefs", "SetFloat", NewString("volume"), &volume, &exception);
    Call2("PlayerPrefs", "SetString", NewString("name"), NewString("Ada"), &exception);
    // A null key is the empty key.
    Call2("PlayerPrefs", "SetString", nullptr, NewString("nameless"), &exception);
    ASSERT_EQ(nullptr, exception) << ExceptionMessage(exception);
    // Sync has to come before Reload, so that the reads below get their values from the store and
    // not from what the setters left in memory.
    EXPECT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::Reload();

    // A stored int is readable as text, so the fallback "none" must not show up.
    EXPECT_EQ("42", ToUtf8(Call2("PlayerPrefs", "GetString", NewString("score"), NewString("none"), &exception)));
    // 1.75 read as an int gives 1: the fraction is cut off, as rounding would give 2.
    EXPECT_EQ(1, Unbox<int>(Call1("PlayerPrefs", "GetInt", NewString("volume"), &exception)));
    EXPECT_EQ(42.0F, Unbox<float>(Call1("PlayerPrefs", "GetFloat", NewString("score"), &exception)));
    // The key exists but "Ada" is not a number, which reads as 0 and raises nothing.
    EXPECT_EQ(0, Unbox<int>(Call1("PlayerPrefs", "GetInt", NewString("name"), &exception)));
    int fallback = 7;
    EXPECT_EQ(7, Unbox<int>(Call2("PlayerPrefs", "GetInt", NewString("missing"), &fallback, &exception)));
    EXPECT_EQ("", ToUtf8(Call1("PlayerPrefs", "GetString", NewString("missing"), &exception)));
    // Finds the value that was written under the null key above.
    EXPECT_EQ("nameless", ToUtf8(Call1("PlayerPrefs", "GetString", NewString(""), &exception)));
    EXPECT_TRUE(Unbox<bool>(Call1("PlayerPrefs", "HasKey", NewString("name"), &exception)));
    Call1("PlayerPrefs", "DeleteKey", NewString("name"), &exception);
    EXPECT_FALSE(Unbox<bool>(Call1("PlayerPrefs", "HasKey", NewString("name"), &exception)));
    CallStatic("PlayerPrefs", "DeleteAll", 0, nullptr, &exception);
    // "score" is the key to ask for here: "name" was already deleted on its own and would prove
    // nothing about DeleteAll.
    EXPECT_FALSE(Unbox<bool>(Call1("PlayerPrefs", "HasKey", NewString("score"), &exception)));
    EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);

    PlayerPrefs::SetStoreFolder(previous);
}

// Entries are compared by position, so the order of the calls matters.
TEST(DebugScripting, LogLevelsAndTheirModes)
{
    LogCapture log;
    MonoObject* exception = nullptr;
    Call1("Debug", "Print", NewString("plain"), &exception);
    Call1("Debug", "PrintLevel1", NewString("careful"), &exception);
    Call1("Debug", "PrintLevel2", NewString("broken"), &exception);
    Call1("Debug", "Print", nullptr, &exception);
    ASSERT_EQ(nullptr, exception) << ExceptionMessage(exception);
    ASSERT_EQ(4u, log.Count()) << log.Dump();
    EXPECT_EQ("plain", log.Entries()[0].message);
    // The three modes share the bit 0x4000 and differ in one other: 0x400 for Print, 0x200 for
    // PrintLevel1 and 0x100 for PrintLevel2.
    EXPECT_EQ(0x4400, log.Entries()[0].mode);
    EXPECT_EQ("careful", log.Entries()[1].message);
    EXPECT_EQ(0x4200, log.Entries()[1].mode);
    EXPECT_EQ("broken", log.Entries()[2].message);
    EXPECT_EQ(0x4100, log.Entries()[2].mode);
    EXPECT_EQ("Null", log.Entries()[3].message);
    EXPECT_EQ(1703, log.Entries()[0].line);
    EXPECT_EQ(nullptr, log.Entries()[0].context);

    // Any level past 1 is an error.
    int level = 7;
    // The level goes in by address and the last argument is a null reference. Level 7 must end up
    // with 0x4100, the mode PrintLevel2 gave.
    void* arguments[3] = {&level, NewString("seven"), nullptr};
    CallStatic("Debug", "Internal_Log", 3, arguments, &exception);
    EXPECT_EQ(1, log.CountExact("seven", 0x4100)) << log.Dump();

    // The warning and error forms ask the object for its text first.
    Call1("Debug", "PrintLevel1", nullptr, &exception);
    // Kept last because it fills the exception slot that the checks above need to be null. Print
    // accepts null and logs "Null", while PrintLevel1 throws.
    EXPECT_EQ("System.NullReferenceException", ExceptionClassName(exception));
}

TEST(TimeScripting, ClocksOfTheTimeManager)
{
    TimeManager& time = *GetTimeManager();
    // 12.5 has an exact float form, so the script's float can be compared for equality with the
    // double set here.
    time.SetTime(12.5);
    MonoObject* exception = nullptr;
    EXPECT_EQ(12.5F, Unbox<float>(GetStatic("Time", "time", &exception)));
    EXPECT_EQ(time.GetDeltaTime(), Unbox<float>(GetStatic("Time", "deltaTime", &exception)));
    EXPECT_EQ(static_cast<float>(time.GetFixedTime()), Unbox<float>(GetStatic("Time", "fixedTime", &exception)));
    EXPECT_EQ(time.GetFrameCount(), Unbox<int>(GetStatic("Time", "frameCount", &exception)));

    // The time manager is shared, so the scale, the fixed step and the capture rate are each
    // changed, read back and then set to 1, 0.02 and 0 for later tests.
    float scale = 0.5F;
    SetStatic("Time", "timeScale", &scale, &exception);
    EXPECT_EQ(0.5F, time.GetTimeScale());
    EXPECT_EQ(0.5F, Unbox<float>(GetStatic("Time", "timeScale", &exception)));
    scale = 1.0F;
    SetStatic("Time", "timeScale", &scale, &exception);

    float step = 0.04F;
    SetStatic("Time", "fixedDeltaTime", &step, &exception);
    EXPECT_EQ(0.04F, Unbox<float>(GetStatic("Time", "fixedDeltaTime", &exception)));
    step = 0.02F;
    SetStatic("Time", "fixedDeltaTime", &step, &exception);

    int rate = 30;
    SetStatic("Time", "captureFramerate", &rate, &exception);
    EXPECT_EQ(30, Unbox<int>(GetStatic("Time", "captureFramerate", &exception)));
    rate = 0;
    SetStatic("Time", "captureFramerate", &rate, &exception);

    // Restarts the level clock, so the time since loading must be about 0 even though the time was
    // set to 12.5.
    time.DidFinishLoadingLevel();
    EXPECT_NEAR(0.0F, Unbox<float>(GetStatic("Time", "timeSinceLevelLoad", &exception)), 1e-6F);
    // Depends on the real clock, so only its sign can be checked.
    EXPECT_GE(Unbox<float>(GetStatic("Time", "realtimeSinceStartup", &exception)), 0.0F);
    EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
}

TEST(LayerMaskScripting, NamesOfLayers)
{
    MonoObject* exception = nullptr;
    int layer = 0;
    EXPECT_EQ("Default", ToUtf8(Call1("LayerMask", "LayerToName", &layer, &exception)));
    // A number with no layer behind it gives an empty name.
    layer = 40;
    EXPECT_EQ("", ToUtf8(Call1("LayerMask", "LayerToName", &layer, &exception)));
    EXPECT_EQ(0, Unbox<int>(Call1("LayerMask", "NameToLayer", NewString("Default"), &exception)));
    // Failure has to be -1, because 0 is the valid index of "Default".
    EXPECT_EQ(-1, Unbox<int>(Call1("LayerMask", "NameToLayer", NewString("No Such Layer"), &exception)));
}

TEST(DeviceScripting, TheUniqueIdentifierIsTheSaltedHash)
{
    TempFolder folder;
    // The file ends in a newline but the expected hash is built without it, so the line end must
    // be dropped before hashing.
    TempFolder::WriteFile(folder / "machine-id", "00112233445566778899aabbccddeeff\n");
    iphone::SetMachineIDPath(folder / "machine-id");
    MonoObject* exception = nullptr;
    const std::string identifier = ToUtf8(GetStatic("iPhoneSettings", "uniqueIdentifier", &exception));
    // The path is process-wide, so it is moved off the temporary file as soon as the identifier
    // has been read.
    iphone::SetMachineIDPath("");
    EXPECT_EQ(Sha256::HexDigest(std::string(kDeviceIdentifierSalt) + "00112233445566778899aabbccddeeff"), identifier);
    EXPECT_EQ(std::string::npos, identifier.find("00112233445566778899aabbccddeeff"));

    EXPECT_EQ("Linux", ToUtf8(GetStatic("iPhoneSettings", "systemName", &exception)));
    EXPECT_EQ(iphone::GetDeviceName(), ToUtf8(GetStatic("iPhoneSettings", "name", &exception)));
    bool off = false;
    SetStatic("iPhoneSettings", "screenCanDarken", &off, &exception);
    // The script property and the native idle timer are one switch, so the change must show on
    // both sides.
    EXPECT_FALSE(iphone::IsIdleTimerEnabled());
    EXPECT_FALSE(Unbox<bool>(GetStatic("iPhoneSettings", "screenCanDarken", &exception)));
    iphone::SetIdleTimerEnabled(true);

    // These values depend on the machine, so they are compared with the native calls instead of
    // constants.
    EXPECT_EQ(systeminfo::GetProcessorCount(), Unbox<int>(GetStatic("SystemInfo", "processorCount", &exception)));
    EXPECT_EQ(systeminfo::GetPhysicalMemoryMB(), Unbox<int>(GetStatic("SystemInfo", "systemMemorySize", &exception)));
    EXPECT_EQ(systeminfo::GetOperatingSystem(), ToUtf8(GetStatic("SystemInfo", "operatingSystem", &exception)));
    EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);
}
