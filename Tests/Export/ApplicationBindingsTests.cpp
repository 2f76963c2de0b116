/*
 * Drives the scripting class Application through Mono and checks what arrives on the native side.
 * A test finds a static method by its signature, invokes it, and compares the returned value, the
 * calls noted in one global record, or the captured log with what it expects. The loader functions
 * also read their answers from that record, so a test sets the state there first and then asks the
 * script member for it. The fixture installs the recording tables and fresh build and player
 * settings before each test, and afterwards puts the earlier managers and keep hook back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

// Application's level, build and player-settings members as scripts call
// them, over a stand-in level loader that records what reaches it.

namespace application_bindings_tests
{
namespace
{
// Carries data both ways: calls and keptObjects are filled by the functions below, while the other
// fields are answers that a test sets before it calls the script member.
struct LoaderRecord
{
    std::vector<std::string> calls;
    int32_t loadedLevel = 0;
    std::string loadedLevelName;
    bool loading = false;
    std::vector<std::string> lateBoundLevels;
    std::vector<int> keptObjects;
};

// The hook tables hold plain function pointers, which carry no state of their own, so the record
// has to be global. SetUp replaces it with a fresh one, so no call or answer passes from one test
// to the next.
LoaderRecord gLoader;

// Turns the request into text so that one vector comparison covers order, argument and flag: index
// 2 with additive set gives "load 2 additive".
void RecordLoadLevel(int32_t index, bool additive)
{
    gLoader.calls.push_back("load " + std::to_string(index) + (additive ? " additive" : " single"));
}

// The quotes keep a load by name apart from a load by index and make an empty name visible, as in
// "load '' single".
void RecordLoadLevelNamed(const std::string& name, bool additive)
{
    gLoader.calls.push_back("load '" + name + "'" + (additive ? " additive" : " single"));
}

int32_t RecordedLoadedLevel()
{
    return gLoader.loadedLevel;
}

std::string RecordedLoadedLevelName()
{
    return gLoader.loadedLevelName;
}

bool RecordedIsLoading()
{
    return gLoader.loading;
}

// Notes the question before answering it, so a test can tell whether the loader was asked at all,
// even when the answer is false. The comparison is exact and respects case.
bool RecordedHasLateBoundLevel(const std::string& name)
{
    gLoader.calls.push_back("late-bound '" + name + "'");
    for (const std::string& level : gLoader.lateBoundLevels)
    {
        if (level == name)
            return true;
    }
    return false;
}

void RecordCollect()
{
    gLoader.calls.push_back("collect");
}

// Keeps the instance ID and not the pointer, so the record stays readable whatever becomes of the
// object.
void RecordKeep(Object& object)
{
    gLoader.keptObjects.push_back(object.GetInstanceID());
}

// The entries are matched by position, so their order must follow the members of
// LevelLoaderFunctions. The object is static, so its address stays valid for as long as it is
// installed.
const LevelLoaderFunctions kRecordingLoader = {
    &RecordLoadLevel,   &RecordLoadLevelNamed,      &RecordedLoadedLevel, &RecordedLoadedLevelName,
    &RecordedIsLoading, &RecordedHasLateBoundLevel, &RecordCollect,
};

const DontDestroyOnLoadHooks kRecordingKeep = {&RecordKeep};

class ApplicationBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLoader = LoaderRecord();
        // InstallHooks returns the table that was in place before, which TearDown needs to put it
        // back.
        m_PreviousKeep = InstallHooks(&kRecordingKeep);
        SetLevelLoaderFunctions(&kRecordingLoader);

        // Both slots must be read before they are overwritten further down, or the earlier
        // managers could not be restored.
        m_PreviousBuildSettings = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        m_PreviousPlayerSettings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
        m_BuildSettings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings)));
        m_BuildSettings->Reset();
        // The position in this list is the level index: Menu is 0, Forest 1 and Cave 2. The tests
        // on counts, ranges and names depend on these three entries.
        m_BuildSettings->SetLevels({"Assets/Menu.scene", "Assets/Levels/Forest.scene", "Assets/Levels/Cave.scene"});
        m_BuildSettings->SetVersion("2.1.2f3");
        m_BuildSettings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_BuildSettings);
        m_PlayerSettings = static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings)));
        m_PlayerSettings->Reset();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_PlayerSettings);
    }

    void TearDown() override
    {
        // The loader is cleared and not restored, unlike the keep hook and the managers, so no
        // loader is installed between tests.
        SetLevelLoaderFunctions(nullptr);
        InstallHooks(m_PreviousKeep);
        // The slots get their old pointers back before the two settings objects are destroyed, so
        // the context never points at a destroyed manager.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_PreviousBuildSettings);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_PreviousPlayerSettings);
        DestroyObject(m_BuildSettings);
        DestroyObject(m_PlayerSettings);
        for (int id : m_Objects)
            DestroyObject(Object::IDToPointer(id));
    }

    // A static member by its full signature, e.g. "LoadLevel(string)": the
    // class has overloads of the same name and count.
    static MonoMethod* Method(const char* signature)
    {
        // For "LoadLevel(int)" this gives "TorvuEngine.Application:LoadLevel(int)". The true
        // passed below tells Mono that the text includes the namespace.
        const std::string full = std::string("TorvuEngine.Application:") + signature;
        MonoMethodDesc* description = mono_method_desc_new(full.c_str(), true);
        MonoMethod* method = mono_method_desc_search_in_class(description, GetEngineClass("Application"));
        // Mono hands the description to the caller, who must free it. The method found does not
        // depend on it and can be returned afterwards.
        mono_method_desc_free(description);
        EXPECT_NE(method, nullptr) << signature;
        return method;
    }

    // Arguments follow Mono's convention: a value type is passed as the address of the value, a
    // reference type as the object pointer itself. A managed exception becomes a test failure that
    // shows its class and message, so callers need not look for one.
    static MonoObject* Call(const char* signature, void** arguments = nullptr)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = Invoke(Method(signature), nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << signature << ": " << ExceptionClassName(exception) << ": "
                                      << ExceptionMessage(exception);
        return result;
    }

    // Reads the boxed value's memory as a T without checking the type, so T must match the managed
    // return type: int32_t for int, float for float, MonoBoolean for bool. A null result fails the
    // test and yields T(), so the remaining checks still run.
    template<class T>
    static T CallFor(const char* signature, void** arguments = nullptr)
    {
        MonoObject* boxed = Call(signature, arguments);
        EXPECT_NE(boxed, nullptr) << signature;
        return boxed != nullptr ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
    }

    // The cast is unchecked, so this is only for members that return a string.
    static std::string CallForString(const char* signature, void** arguments = nullptr)
    {
        return ToUtf8(reinterpret_cast<MonoString*>(Call(signature, arguments)));
    }

    static MonoString* String(const char* text) { return mono_string_new(mono_domain_get(), text); }

    // What SetUp found in place, kept so that TearDown can restore it. Null is an ordinary value
    // here and is put back like any other.
    const DontDestroyOnLoadHooks* m_PreviousKeep = nullptr;
    Object* m_PreviousBuildSettings = nullptr;
    Object* m_PreviousPlayerSettings = nullptr;
    BuildSettings* m_BuildSettings = nullptr;
    PlayerSettings* m_PlayerSettings = nullptr;
    // Instance IDs of objects a test made itself. TearDown looks each one up and destroys it, so a
    // test should add the ID as soon as the object exists.
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(ApplicationBindings, LoadRequestsReachTheLoaderWithTheirFlags)
{
    LogCapture log;
    int index = 2;
    // An int goes in by address, so the array holds &index. Both calls only read it and can share
    // it.
    void* indexArgument[] = {&index};
    Call("LoadLevel(int)", indexArgument);
    Call("LoadLevelAdditive(int)", indexArgument);

    // A string is a reference type, so the object pointer itself is the argument, with no address
    // taken.
    void* nameArgument[] = {String("Forest")};
    Call("LoadLevel(string)", nameArgument);
    bool additive = true;
    void* namedAdditive[] = {String("Cave"), &additive};
    Call("LoadLevelName(string,bool)", namedAdditive);
    bool single = false;
    void* namedSingle[] = {String("Forest"), &single};
    Call("LoadLevelName(string,bool)", namedSingle);
    // A null name is the empty name, which is the loader's to refuse.
    void* nullName[] = {nullptr};
    Call("LoadLevel(string)", nullName);

    // LoadLevel(string) arrives as a single load, while LoadLevelName passes on the flag it is
    // given. Comparing the whole list also proves the order and that no request was lost or
    // doubled.
    const std::vector<std::string> expected = {"load 2 single",        "load 2 additive",      "load 'Forest' single",
                                               "load 'Cave' additive", "load 'Forest' single", "load '' single"};
    EXPECT_EQ(gLoader.calls, expected);
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
}

TEST_F(ApplicationBindings, PreloadingChangesNothingForTheFollowingLoad)
{
    int index = 1;
    void* indexArgument[] = {&index};
    Call("PreloadLevel(int)", indexArgument);
    void* nameArgument[] = {String("Cave")};
    Call("PreloadLevelName(string)", nameArgument);
    // Neither preload call may reach a loader function. The load that follows must then be the
    // only entry, which shows that the preloads left nothing behind for it.
    EXPECT_TRUE(gLoader.calls.empty());
    Call("LoadLevel(int)", indexArgument);
    EXPECT_EQ(gLoader.calls, std::vector<std::string>{"load 1 single"});
}

TEST_F(ApplicationBindings, LoadedLevelAndLoadingStateComeFromTheLoader)
{
    // Each value differs from the record's default, so an answer that did not come from the loader
    // would fail. The loading flag is read in both states for the same reason.
    gLoader.loadedLevel = 2;
    gLoader.loadedLevelName = "Cave";
    gLoader.loading = true;
    EXPECT_EQ(CallFor<int32_t>("get_loadedLevel()"), 2);
    EXPECT_EQ(CallForString("get_loadedLevelName()"), "Cave");
    EXPECT_TRUE(CallFor<MonoBoolean>("get_isLoadingLevel()"));
    gLoader.loading = false;
    EXPECT_FALSE(CallFor<MonoBoolean>("get_isLoadingLevel()"));
}

TEST_F(ApplicationBindings, WithoutALoaderEachMemberSaysSoAndChangesNothing)
{
    // Takes away the loader that SetUp installed. From here the queries must fall back to 0, the
    // empty string and false.
    SetLevelLoaderFunctions(nullptr);
    LogCapture log;
    int index = 1;
    void* indexArgument[] = {&index};
    Call("LoadLevel(int)", indexArgument);
    Call("LoadLevelAdditive(int)", indexArgument);
    bool additive = false;
    void* named[] = {String("Forest"), &additive};
    Call("LoadLevelName(string,bool)", named);
    Call("GarbageCollectUnusedAssets()");
    EXPECT_EQ(CallFor<int32_t>("get_loadedLevel()"), 0);
    EXPECT_EQ(CallForString("get_loadedLevelName()"), "");
    EXPECT_FALSE(CallFor<MonoBoolean>("get_isLoadingLevel()"));
    void* unknown[] = {String("Nowhere")};
    EXPECT_FALSE(CallFor<MonoBoolean>("CanStreamedLevelBeLoadedByName(string)", unknown));

    // Each member was called once above, so each message must appear exactly once. The name in the
    // message is the script-facing one: get_loadedLevel reports as Application.loadedLevel, and
    // CanStreamedLevelBeLoadedByName as Application.CanStreamedLevelBeLoaded.
    for (const char* caller :
         {"Application.LoadLevel", "Application.LoadLevelAdditive", "Application.LoadLevelName",
          "Application.GarbageCollectUnusedAssets", "Application.loadedLevel", "Application.loadedLevelName",
          "Application.isLoadingLevel", "Application.CanStreamedLevelBeLoaded"})
        EXPECT_EQ(log.CountExact(std::string(caller) + ": no level loader is installed.", kError), 1) << caller << "\n"
                                                                                                      << log.Dump();
    EXPECT_TRUE(gLoader.calls.empty());
}

TEST_F(ApplicationBindings, AnIncompleteLoaderIsRefused)
{
    // A copy of the complete table with one entry cleared, so that this entry alone can be the
    // reason for the refusal.
    LevelLoaderFunctions incomplete = kRecordingLoader;
    incomplete.hasLateBoundLevel = nullptr;
    LogCapture log;
    SetLevelLoaderFunctions(&incomplete);
    // The refusal also removes the recording loader that SetUp had installed: the result is no
    // loader, not the previous one.
    EXPECT_EQ(GetInstalledHooks<LevelLoaderFunctions>(), nullptr);
    EXPECT_EQ(
        log.CountExact("SetLevelLoaderFunctions: every level loader function must be set; none is installed.", kError),
        1)
        << log.Dump();
}

TEST_F(ApplicationBindings, LevelsOfTheBuildCanBeStreamedAndOthersCannot)
{
    EXPECT_EQ(CallFor<int32_t>("get_levelCount()"), 3);
    struct Case
    {
        int index;
        bool inBuild;
    };
    // With three levels the valid indices are 0 to 2. The cases take both ends, the first index on
    // either side of them, and far values such as INT32_MIN.
    const Case cases[] = {{-1, false}, {0, true}, {2, true}, {3, false}, {1000, false}, {INT32_MIN, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        int index = c.index;
        void* argument[] = {&index};
        // Progress is all or nothing here: a level of the build counts as fully streamed, and an
        // index outside it as not streamed at all.
        EXPECT_EQ(CallFor<float>("GetStreamProgressForLevel(int)", argument), c.inBuild ? 1.0F : 0.0F);
        EXPECT_EQ(CallFor<MonoBoolean>("CanStreamedLevelBeLoaded(int)", argument) != 0, c.inBuild);
    }
    // The query by name reports 1.0 even for a name that is not in the build, unlike the query by
    // index. Only CanStreamedLevelBeLoadedByName tells whether a name can be loaded.
    void* anyName[] = {String("Nowhere")};
    EXPECT_EQ(CallFor<float>("GetStreamProgressForLevelByName(string)", anyName), 1.0F);
}

TEST_F(ApplicationBindings, NoBuildSettingsMeansNoLevels)
{
    // Empties only the slot. The object made by SetUp is still held in m_BuildSettings, through
    // which TearDown destroys it.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    EXPECT_EQ(CallFor<int32_t>("get_levelCount()"), 0);
    // Index 0 is valid in the build that SetUp made, so its refusal here comes from the missing
    // settings and not from the range.
    int index = 0;
    void* argument[] = {&index};
    EXPECT_EQ(CallFor<float>("GetStreamProgressForLevel(int)", argument), 0.0F);
    EXPECT_FALSE(CallFor<MonoBoolean>("CanStreamedLevelBeLoaded(int)", argument));
    EXPECT_EQ(CallFor<int32_t>("GetBuildTorvuVersion()"), 0);
}

TEST_F(ApplicationBindings, StreamedLevelByNameIsABuildSceneOrALateBoundLevel)
{
    gLoader.lateBoundLevels = {"Bonus"};
    struct Case
    {
        const char* name;
        bool loadable;
        bool asksTheLoader;
    };
    // The build is searched first and the loader is asked only when that fails. "cave" matches
    // Cave.scene because case is ignored, while "Levels/Forest" does not match because the bare
    // scene name counts, not its path. "Bonus" is found only by the loader.
    const Case cases[] = {
        {"Forest", true, false},  {"cave", true, false},          {"Bonus", true, true},
        {"Nowhere", false, true}, {"Levels/Forest", false, true}, {"", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the record so that the count below belongs to this case alone: 0 when the build
        // settles the question, 1 when the loader had to be asked.
        gLoader.calls.clear();
        void* argument[] = {String(c.name)};
        EXPECT_EQ(CallFor<MonoBoolean>("CanStreamedLevelBeLoadedByName(string)", argument) != 0, c.loadable);
        EXPECT_EQ(gLoader.calls.size(), c.asksTheLoader ? 1u : 0u);
    }
}

TEST_F(ApplicationBindings, UnusedAssetCollectionGoesToTheLoader)
{
    Call("GarbageCollectUnusedAssets()");
    EXPECT_EQ(gLoader.calls, std::vector<std::string>{"collect"});
}

TEST_F(ApplicationBindings, DontDestroyOnLoadKeepsTheObjectAndIgnoresNull)
{
    Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->Reset();
    // Noted right after creation, so TearDown destroys the object even when a later check fails.
    m_Objects.push_back(gameObject->GetInstanceID());

    LogCapture log;
    void* nullArgument[] = {nullptr};
    Call("DontDestroyOnLoad(TorvuEngine.Object)", nullArgument);
    EXPECT_TRUE(gLoader.keptObjects.empty());

    // The script side takes the managed wrapper, and the hook must receive the native object
    // behind it, which the equal instance IDs confirm.
    void* argument[] = {ObjectToMonoObjectImpl(gameObject)};
    Call("DontDestroyOnLoad(TorvuEngine.Object)", argument);
    EXPECT_EQ(gLoader.keptObjects, std::vector<int>{gameObject->GetInstanceID()});
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
}

TEST_F(ApplicationBindings, RunInBackgroundIsThePlayerSettingsSwitchAndMarksThemChanged)
{
    // Marks left over from setting up the object would hide whether the setter makes its own, so
    // they are cleared here and again in each pass of the loop.
    m_PlayerSettings->ClearDirtyMarksInternal();
    const bool initial = m_PlayerSettings->GetRunInBackground();
    EXPECT_EQ(CallFor<MonoBoolean>("get_runInBackground()") != 0, initial);

    // Goes to the opposite value and then back, so both true and false are set whatever the
    // initial value is, and each pass but the second's return to the start is a real change.
    for (bool value : {!initial, initial})
    {
        m_PlayerSettings->ClearDirtyMarksInternal();
        void* argument[] = {&value};
        Call("set_runInBackground(bool)", argument);
        EXPECT_EQ(m_PlayerSettings->GetRunInBackground(), value);
        EXPECT_EQ(CallFor<MonoBoolean>("get_runInBackground()") != 0, value);
        EXPECT_NE(m_PlayerSettings->GetDirtyMarks(), 0);
    }
}

TEST_F(ApplicationBindings, WebStringsComeFromThePlayerSettings)
{
    // Both strings start empty after Reset, so the values read further down can only come from the
    // two setters.
    EXPECT_EQ(CallForString("get_srcValue()"), "");
    EXPECT_EQ(CallForString("get_absoluteURL()"), "");
    m_PlayerSettings->SetSrcValue("game.torvu3d");
    m_PlayerSettings->SetAbsoluteURL("http://example.com/play/game.torvu3d");
    EXPECT_EQ(CallForString("get_srcValue()"), "game.torvu3d");
    EXPECT_EQ(CallForString("get_absoluteURL()"), "http://example.com/play/game.torvu3d");
}

TEST_F(ApplicationBindings, VersionsAreTheBuildsAndTheTextsPackedNumbers)
{
    // The build's number is checked against the parsed text and against the settings object, so
    // the binding, the parser and the stored version must agree.
    EXPECT_EQ(CallFor<int32_t>("GetBuildTorvuVersion()"), GetNumericVersion("2.1.2f3"));
    EXPECT_EQ(CallFor<int32_t>("GetBuildTorvuVersion()"), m_BuildSettings->GetNumericVersion());
    // The expected number comes from the native GetNumericVersion and is not written out, so the
    // test holds the binding to the parser and not to one packing. The texts include a two-part
    // version and an empty one.
    for (const char* text : {"2.1.2f3", "1.0.1f3", "3.0b7", ""})
    {
        SCOPED_TRACE(text);
        void* argument[] = {String(text)};
        EXPECT_EQ(CallFor<int32_t>("GetNumericTorvuVersion(string)", argument), GetNumericVersion(text));
    }
    void* nullArgument[] = {nullptr};
    EXPECT_EQ(CallFor<int32_t>("GetNumericTorvuVersion(string)", nullArgument), 0);
    // A later version packs to a larger number.
    void* older[] = {String("1.0.1f3")};
    EXPECT_LT(CallFor<int32_t>("GetNumericTorvuVersion(string)", older), CallFor<int32_t>("GetBuildTorvuVersion()"));
}

TEST_F(ApplicationBindings, NotPlayerIsTheOppositeOfIsPlayer)
{
    EXPECT_TRUE(CallFor<MonoBoolean>("get_isPlayer()"));
    EXPECT_FALSE(CallFor<MonoBoolean>("get_notPlayer()"));
}

TEST_F(ApplicationBindings, ScreenshotIsQueuedForTheEndOfTheFrameAndTheLatestNameWins)
{
    LogCapture log;
    void* first[] = {String("first.png")};
    void* second[] = {String("shots/second.png")};
    Call("CaptureScreenshot(string)", first);
    Call("CaptureScreenshot(string)", second);
    // Only one path is held, so the second request replaces the first and does not line up behind
    // it.
    EXPECT_EQ(GetQueuedScreenshotPath(), "shots/second.png");
    EXPECT_EQ(log.Count(), 0u) << "nothing happens before the frame ends";

    // The frame's end: this device reads nothing back, so the one request
    // fails and is dropped.
    UpdateCaptureScreenshot();
    // One error for two requests shows that the first was replaced and not tried as well. The path
    // must be empty afterwards, or the next frame would try again.
    EXPECT_EQ(log.CountExact("Failed to capture screen shot", kError), 1) << log.Dump();
    EXPECT_EQ(GetQueuedScreenshotPath(), "");

    void* none[] = {nullptr};
    Call("CaptureScreenshot(string)", none);
    UpdateCaptureScreenshot();
    // The one entry is the error from the earlier update, so neither the null request nor the
    // second update logged anything.
    EXPECT_EQ(log.Count(), 1u) << "a null name queues nothing";
}

} // namespace application_bindings_tests
