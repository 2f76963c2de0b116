/*
 * Runs C# test methods inside the embedded Mono runtime and turns each outcome into a googletest
 * result. A global environment first brings up the object model, core managers and runtime; the
 * fixture's suite setup then adds audio, input, physics and animation, installs recording hooks,
 * binds the native calls and loads the assemblies. From there each row of the case table becomes
 * one parameterised test that invokes a static C# method. While it runs, the C# code calls back
 * into the native functions here to set input, run frames and read what was recorded. The two
 * sides share plain globals, which are reset before each test, so tests must run one at a time. A
 * last test compares the case table with the methods the C# classes declare.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/RegisterAnimationClasses.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/RegisterGUIClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/OpenURL.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Text/RegisterTextClasses.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Audio/RecordingOpenAL.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The game's scripts (GameScripts.dll and GameSupport.dll of the data
// folder) driven by the C# tests of GameScriptTests.dll (Tests/Game/Managed)
// in the embedded runtime, with the engine's internal calls, an audio
// manager over the recording OpenAL table, an animation manager, an input
// manager, and a level loader that records what the scripts ask for.

#ifdef GAME_SCRIPT_TESTS_AOT_MODULE
extern "C" void* GAME_SCRIPT_TESTS_AOT_MODULE;
#endif

namespace
{
// The engine as the player starts it, as far as the game's scripts reach:
// every class of the libraries they use, the runtime with the engine's
// internal calls, the managers of time, delayed calls, rendering, audio,
// animation, behaviours and input.
class GameScriptEnvironment : public ::testing::Environment
{
public:
    // Googletest calls this before any suite's setup, so SetUpTestSuite below can rely on the
    // runtime and the time manager being there. A failed ASSERT leaves the function at once, and
    // googletest then runs no tests at all.
    void SetUp() override
    {
        // The class lists come first, because the Produce calls below make objects of these
        // classes. Audio, animation, input and physics classes are registered later, in
        // SetUpTestSuite.
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterFiltersClasses,
                               &RegisterMiscClasses, &RegisterMonoClasses, &RegisterCameraClasses, &RegisterTextClasses,
                               &RegisterGUIClasses},
                              kObjectModelComplete);
        SetManagerPtrInContext(ManagerContext::kTimeManager, new TimeManager(kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, new DelayedCallManager(kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kRenderManager, Object::Produce(ClassID(RenderManager)));
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        SetManagerPtrInContext(ManagerContext::kScene, Object::Produce(ClassID(Scene)));
        InstallRendererHooks();
        // Shaders parse against the figures of the device the game is for.
        gGraphicsCaps.InitGLES();

#ifdef GAME_SCRIPT_TESTS_AOT_MODULE
        // Mono takes statically linked AOT modules before its runtime is initialised, so this has
        // to stay ahead of StartTestRuntime.
        RegisterExtraMonoModule(GAME_SCRIPT_TESTS_AOT_MODULE);
#endif
        ASSERT_TRUE(StartTestRuntime(TORVU_TEST_DATA_DIR, kWithoutTestAssemblyModules));
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        // The manager goes into the context before it awakes, so that code running during
        // AwakeFromLoad can already look it up there. The audio and physics managers below follow
        // the same order.
        SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Without the engine's assembly no script class could be resolved, so the run stops here
        // rather than in every test.
        ASSERT_NE(manager->GetAssemblyImage(MonoManager::kEngineAssembly), nullptr);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GameScriptEnvironment());

// The image of GameScriptTests.dll. It stays null until the last step of SetUpTestSuite, and
// TestClass copes with that.
MonoImage* gTestsImage = nullptr;

// Finds a class in the TorvuTests namespace. A miss is recorded as a non-fatal failure and null is
// returned, so callers need an ASSERT of their own before they use the result.
MonoClass* TestClass(const char* name)
{
    MonoClass* klass = gTestsImage != nullptr ? mono_class_from_name(gTestsImage, "TorvuTests", name) : nullptr;
    EXPECT_NE(klass, nullptr) << name << " is no class of GameScriptTests.dll";
    return klass;
}

// Copies the managed string into a std::string. Mono allocates the UTF-8 buffer and hands it to
// the caller, so it is copied first and then released with mono_free, not with free or delete.
std::string ToUtf8(MonoString* string)
{
    if (string == nullptr)
        return "(null)";
    char* utf8 = mono_string_to_utf8(string);
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

// The exception's class, message and managed stack.
std::string Describe(MonoObject* exception)
{
    // The text comes from the exception's own ToString, which is managed code and may throw as
    // well. Passing `inner` catches that second exception, and a fixed text is returned instead.
    MonoObject* inner = nullptr;
    MonoString* text = mono_object_to_string(exception, &inner);
    return inner == nullptr ? ToUtf8(text) : "(an exception that cannot be described)";
}

// Gives the ids of the game objects alive now. Ids rather than pointers are kept, so that a
// snapshot can still be compared after some of its objects have been destroyed.
std::set<int> LiveGameObjects()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(GameObject), &ids);
    return std::set<int>(ids.begin(), ids.end());
}

// ---------------------------------------------------------------------------
// The level loader and the keeping across loads, as recordings.

std::string gLoadedLevelName;
// One line per requested load, in the order of the requests: a load by index is written as "#" and
// the number, a load by name as the bare name. Loading index 2 and then "Menu" gives "#2\nMenu\n".
// Both kinds share one string so that their order can be checked.
std::string gLevelRequests;
// Counts the calls that ask to keep an object across loads; which object it was is not recorded.
int gKeptCount = 0;

// Only the index is noted. The flag is ignored and nothing is loaded, so the calling script simply
// carries on in the same scene.
void RecordLoad(int32_t index, bool)
{
    gLevelRequests += "#" + std::to_string(index) + "\n";
}

void RecordNamedLoad(const std::string& name, bool)
{
    gLevelRequests += name + "\n";
}

// Stays 0 whatever was requested, since no request changes the level. The name, in contrast, can
// be chosen by a test through SetLoadedLevelName.
int32_t LoadedLevel()
{
    return 0;
}

std::string LoadedLevelName()
{
    return gLoadedLevelName;
}

// A request is finished as soon as it is written down, so a script that waits for a load to end
// never has to wait.
bool IsLoadingLevel()
{
    return false;
}

// Answers no for every name.
bool HasLateBoundLevel(const std::string&)
{
    return false;
}

// Left empty on purpose: it fills its place in the loader table, and no level is ever unloaded
// here.
void CollectUnusedAssets()
{
}

// The entries are matched by position, so their order must follow the fields of
// LevelLoaderFunctions. The table is passed on by address and therefore lives at namespace scope,
// as do the two hook tables below.
const LevelLoaderFunctions kRecordingLoader = {&RecordLoad,         &RecordNamedLoad, &LoadedLevel,
                                               &LoadedLevelName,    &IsLoadingLevel,  &HasLateBoundLevel,
                                               &CollectUnusedAssets};

// The object is only counted, not marked in any way, so the cleanup at the end of a test removes
// kept objects like any others.
void RecordKept(Object&)
{
    gKeptCount++;
}

const DontDestroyOnLoadHooks kRecordingKeeper = {&RecordKept};

// ---------------------------------------------------------------------------
// The tests' internal calls (TorvuTests.Native).

LogCapture* gLog = nullptr;

// Turns the mode bits of a log entry into the word the C# tests compare. Errors are tested first,
// so an entry with several bits set gets the gravest word: 0x300 reads as "error", 0x200 alone as
// "warning" unless kError shares that bit, and 0 as "log".
const char* KindOf(int mode)
{
    if ((mode & kError) != 0 || (mode & 0x100) != 0)
        return "error";
    if ((mode & 0x200) != 0)
        return "warning";
    return "log";
}

// Hands over the captured reports as lines such as "warning: text" and empties the capture. Taking
// a report is thus how a C# test marks it as expected: whatever is still in the capture afterwards
// fails the test. With no capture active the result is an empty string.
MonoString* TakeLog()
{
    std::string text;
    if (gLog != nullptr)
    {
        for (const LogCapture::Entry& entry : gLog->Entries())
            text += std::string(KindOf(entry.mode)) + ": " + entry.message + "\n";
        gLog->Clear();
    }
    return MonoStringNew(text);
}

void SetLoadedLevelName(MonoString* name)
{
    gLoadedLevelName = MonoStringToCpp(name);
}

// Reads and clears in one call, so each call returns only the requests made since the one before.
// The managed string is made first, while the text still exists.
MonoString* TakeLevelRequests()
{
    MonoString* requests = MonoStringNew(gLevelRequests);
    gLevelRequests.clear();
    return requests;
}

// Returns the count since the last call and starts again from 0.
int TakeKeptCount()
{
    const int kept = gKeptCount;
    gKeptCount = 0;
    return kept;
}

void RegisterGameTag(MonoString* name)
{
    // A tag that is already known is left alone, which lets several tests register the same name.
    const std::string tag = MonoStringToCpp(name);
    if (StringToTag(tag) >= 0)
        return;
    // The counter lives as long as the process and moves on only for new names. Two new tags get
    // kFirstUserTag and kFirstUserTag + 1; asking for the first one again returns early and uses
    // up no number.
    static int next = kFirstUserTag;
    RegisterTag(next++, tag);
}

// Frames of the player loop (without drawing) with the finger and the tilt
// the test set: physics, the fixed and frame updates of the scripts,
// animation and the delayed calls, one fixed step of 1/60 s per frame.
struct ScriptedInput
{
    bool pressed = false;
    Vector2f pointer = Vector2f(0.0F, 0.0F);
};
// Written by SetPointer, applied by RunFrames at the start of each frame, and put back to "up at
// (0, 0)" before each test.
ScriptedInput gInput;

void RunFrames(int count)
{
    InputManager* input = GetInputManager();
    for (int i = 0; i < count; i++)
    {
        input->SetMousePosition(gInput.pointer);
        // The key is sent only when its state differs, so a held finger is one press and not a new
        // one per frame. After SetPointer(1, x, y), RunFrames(3) sends the press in the first
        // frame and nothing in the next two.
        if (input->GetKey(kMouseButtonKeyCode) != gInput.pressed)
            input->SetKeyState(kMouseButtonKeyCode, gInput.pressed);
        PlayerLoop(true);
    }
}

// The finger: down at (x, y) of the screen (pixels, y from the bottom) or up.
void SetPointer(int32_t down, float x, float y)
{
    // Only stored here; the input manager hears of it in the next RunFrames. Any value other than
    // 0 counts as down.
    gInput.pressed = down != 0;
    gInput.pointer = Vector2f(x, y);
}

// The device's tilt, as the accelerometer reports it.
void SetTilt(float x, float y, float z)
{
    // Goes to the input code at once instead of waiting in gInput, and holds until the next call
    // or the next test's setup.
    iphone::OnDidAccelerate(Vector3f(x, y, z), 0.0);
}

// The screen's size in pixels (its width the longer side, as the game holds it).
void SetScreenSize(int32_t width, int32_t height)
{
    // The two sides are swapped on the way: SetScreenSize(480, 320) passes 320 first and 480
    // second.
    GetScreenManager().SetSurfaceSize(height, width);
}

// Reads the width back from the screen manager instead of remembering what SetScreenSize was
// given, so a test sees the value in effect.
int32_t GetScreenWidth()
{
    return GetScreenManager().GetWidth();
}

// The key's new state lasts; the frame in which it changed ends at once.
void SetKeyState(MonoString* name, int32_t down)
{
    InputManager* input = GetInputManager();
    input->SetKeyState(StringToKey(MonoStringToCpp(name)), down != 0);
    input->InputEndFrame();
}

// The pointer at (x, y) pixels from the lower left, the first mouse button
// held or not, at once; the input frame stays open, so a press reads as having
// gone down in it.
void SetPointerNow(float x, float y, int32_t down)
{
    // gInput is bypassed and keeps its old values, so a later RunFrames moves the pointer back to
    // the place SetPointer stored. Use one way or the other within a test.
    InputManager* input = GetInputManager();
    input->SetMousePosition(Vector2f(x, y));
    input->SetKeyState(StringToKey("mouse 0"), down != 0);
}

// Closes the frame that SetPointerNow leaves open. After it a held button still reads as held, but
// no longer as having just gone down.
void EndInputFrame()
{
    GetInputManager()->InputEndFrame();
}

// The game time moves on by `seconds`, which becomes the frame time.
void AdvanceTime(float seconds)
{
    TimeManager* time = GetTimeManager();
    // The step is relative to the current game time. Only the clock is set: no player loop runs,
    // so no update of a script is called from here.
    time->SetTime(time->GetCurTime() + seconds);
}

// One GUI event through the behaviour's OnGUI, as the GUI manager sends it
// (no automatic layout, the game skin): the kind (0 pointer down, 1 up, 3
// drag, 7 repaint), at (x, y) in GUI pixels from the top left. 1 when a
// control used it, 0 when not, -1 when the object is no script behaviour.
int32_t SendGUIEvent(MonoObject* behaviour, int32_t type, float x, float y)
{
    // A dynamic_cast of a null pointer is null again, so a wrapper that resolves to no object and
    // an object of another class both end in -1.
    MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(ResolveWrapperObject(behaviour));
    if (script == nullptr)
        return -1;
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return script->DoGUI(event, false, false, false, 0) ? 1 : 0;
}

// The addresses handed to the desktop's opener, one per line, instead of
// starting a program.
std::string gOpenedURLs;

// Reports success, so the calling script goes on as if the address had been opened.
bool RecordOpenedURL(const std::string& url)
{
    gOpenedURLs += url + "\n";
    return true;
}

const URLOpenerHooks kRecordingOpener = {&RecordOpenedURL};

// Returns the addresses since the last call and forgets them, like TakeLevelRequests.
MonoString* TakeOpenedURLs()
{
    MonoString* opened = MonoStringNew(gOpenedURLs);
    gOpenedURLs.clear();
    return opened;
}

// Script assets for the behaviours of a game assembly (global namespace),
// known to the MonoManager as the player knows the game's scripts.
void AddGameScriptAssets(const char* fileName)
{
    const std::string path = AppendPathName(TORVU_TEST_DATA_DIR, fileName);
    MonoAssembly* assembly = LoadAssemblyWrapper(nullptr, 0, path.c_str());
    // A failed ASSERT returns from this function only; the suite's setup goes on with its next
    // step.
    ASSERT_NE(assembly, nullptr) << path;
    MonoImage* image = mono_assembly_get_image(assembly);
    MonoManager& manager = *GetMonoManagerPtr();
    MonoClass* behaviour = manager.GetCommonClasses().monoBehaviour;
    // Walks the type table of the assembly's metadata, whose rows count from 1. A class token is
    // the table's tag combined with the row, so row 5 becomes 0x02000005.
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 1; row <= rows; row++)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row);
        // Keeps top-level classes of the global namespace that derive from MonoBehaviour. Nested
        // types need a test of their own, because metadata gives them an empty namespace too. A
        // row whose class cannot be loaded yields null and is passed over; that test has to come
        // first, since the others use the class.
        if (klass == nullptr || std::strlen(mono_class_get_namespace(klass)) != 0 ||
            mono_class_get_nesting_type(klass) != nullptr || !mono_class_is_subclass_of(klass, behaviour, 0))
            continue;
        const char* name = mono_class_get_name(klass);
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
        script->SetName(name);
        script->Init("", 0, name, fileName, false);
        // Ties the asset to the class just found; the name and file name set before identify it.
        script->Rebuild(klass, mono_domain_get(), manager);
        manager.GetScripts().insert(PPtr<MonoScript>(script));
    }
}

// The fixture for both kinds of test below. The costly engine setup is done once and shared, while
// SetUp resets the recordings and the input for each test.
class GameScriptTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Googletest calls this for each suite built on the fixture, and there are two: the
        // parameterised one and the one that checks the list. Without the guard the second call
        // would make every manager again.
        static bool s_Started = false;
        if (s_Started)
            return;
        // Set before the work starts, so a setup that failed halfway is not tried a second time.
        s_Started = true;
        // Links these classes in, as the player's class list does.
        RegisterAudioClasses();
        RegisterAnimationClasses();
        RegisterInputClasses();
        gIsWorldPlaying = true;
        // Made ahead of the audio manager and never deleted, so it outlives everything that plays
        // through it.
        static RecordingOpenAL* s_OpenAL = new RecordingOpenAL();
        (void)s_OpenAL;
        Object* audio = Object::Produce(ClassID(AudioManager));
        // No saved settings are read for this manager, so Reset supplies its default values before
        // it awakes.
        audio->Reset();
        SetManagerPtrInContext(ManagerContext::kAudioManager, audio);
        audio->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kAnimationManager, Object::Produce(ClassID(AnimationManager)));
        SetManagerPtrInContext(ManagerContext::kBehaviourManager, Object::Produce(ClassID(BehaviourManager)));
        SetManagerPtrInContext(ManagerContext::kFixedBehaviourManager, Object::Produce(ClassID(FixedBehaviourManager)));
        SetManagerPtrInContext(ManagerContext::kLateBehaviourManager, Object::Produce(ClassID(LateBehaviourManager)));
        Object* input = Object::Produce(ClassID(InputManager));
        input->Reset();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);

        // "Beep": the sound the scripts play (a tenth of a second of silence,
        // 16-bit mono at 22050 Hz).
        AudioClip* beep = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        beep->Reset();
        beep->SetName("Beep");
        // 22050 samples a second for 0.1 s make 2205 samples. SetData takes the size in bytes, at
        // two bytes a sample: 4410.
        const std::vector<int16_t> silence(2205, 0);
        ASSERT_TRUE(
            beep->SetData(AudioClip::kFormatMono16, 22050, static_cast<int>(silence.size() * 2), 0.1F, silence.data()));
        // The clip awakes only after its samples and name are in place.
        beep->AwakeFromLoad(kDefaultAwakeFromLoad);

        SetLevelLoaderFunctions(&kRecordingLoader);
        InstallHooks(&kRecordingKeeper);
        InstallHooks(&kRecordingOpener);
        // The GUI's side of the script behaviours: events reach OnGUI as the
        // player sends them.
        InstallGUIManagerHooks();

        // Mono finds these by the text "Namespace.Class::Method" when the managed method is first
        // called, so they must be registered before any test runs. It does not compare parameter
        // types: a changed C++ signature has to be changed in the C# declaration as well.
        mono_add_internal_call("TorvuTests.Native::TakeLog", reinterpret_cast<const void*>(&TakeLog));
        mono_add_internal_call("TorvuTests.Native::SetLoadedLevelName",
                               reinterpret_cast<const void*>(&SetLoadedLevelName));
        mono_add_internal_call("TorvuTests.Native::TakeLevelRequests",
                               reinterpret_cast<const void*>(&TakeLevelRequests));
        mono_add_internal_call("TorvuTests.Native::TakeKeptCount", reinterpret_cast<const void*>(&TakeKeptCount));
        // The C++ function has a longer name than the managed one because RegisterTag is already
        // the engine function it calls.
        mono_add_internal_call("TorvuTests.Native::RegisterTag", reinterpret_cast<const void*>(&RegisterGameTag));
        mono_add_internal_call("TorvuTests.Native::SetKeyState", reinterpret_cast<const void*>(&SetKeyState));
        mono_add_internal_call("TorvuTests.Native::RunFrames", reinterpret_cast<const void*>(&RunFrames));
        mono_add_internal_call("TorvuTests.Native::SetPointer", reinterpret_cast<const void*>(&SetPointer));
        mono_add_internal_call("TorvuTests.Native::SetTilt", reinterpret_cast<const void*>(&SetTilt));
        mono_add_internal_call("TorvuTests.Native::SetScreenSize", reinterpret_cast<const void*>(&SetScreenSize));
        mono_add_internal_call("TorvuTests.Native::GetScreenWidth", reinterpret_cast<const void*>(&GetScreenWidth));

        // Physics and the player loop's entries for it, animation and audio.
        mono_add_internal_call("TorvuTests.Native::SetPointerNow", reinterpret_cast<const void*>(&SetPointerNow));
        mono_add_internal_call("TorvuTests.Native::EndInputFrame", reinterpret_cast<const void*>(&EndInputFrame));
        mono_add_internal_call("TorvuTests.Native::AdvanceTime", reinterpret_cast<const void*>(&AdvanceTime));
        mono_add_internal_call("TorvuTests.Native::SendGUIEvent", reinterpret_cast<const void*>(&SendGUIEvent));
        mono_add_internal_call("TorvuTests.Native::TakeOpenedURLs", reinterpret_cast<const void*>(&TakeOpenedURLs));

        // Has to precede the Produce call for the physics manager, whose class it registers.
        RegisterDynamicsClasses();
        Object* physics = Object::Produce(ClassID(PhysicsManager));
        physics->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The frame's physics and animation steps alone.
        static RuntimeModule s_Steps;
        // Static, because its address is handed to SetActivePlayerModules and the player loop uses
        // the steps long after this function has returned.
        s_Steps.name = "Physics and animation";
        s_Steps.steps = {
            {PlayerPhase::kFirstFixedStep, &PhysicsResetInterpolatedTransformPosition},
            {PlayerPhase::kPhysicsStep, &PhysicsFixedUpdate},
            {PlayerPhase::kPhysicsDynamic, &PhysicsDynamicUpdate},
            {PlayerPhase::kAnimate, &AnimationManagerUpdate},
        };
        SetActivePlayerModules({&s_Steps});
        TimeManager* time = GetTimeManager();
        // With a capture rate of 60 each frame moves game time by 1/60 s, however long it really
        // takes, and the fixed step is just as long. At time scale 1, RunFrames(60) is one second
        // of game time with one physics step per frame, which makes frame counts in the tests
        // repeatable on any machine.
        time->SetFixedDeltaTime(1.0F / 60.0F);
        time->SetCaptureFramerate(60);

        // The game's assemblies are loaded before the tests' assembly, whose C# code uses their
        // classes.
        AddGameScriptAssets("GameScripts.dll");
        AddGameScriptAssets("GameSupport.dll");
        MonoAssembly* tests = LoadAssemblyWrapper(nullptr, 0, GAME_SCRIPT_TESTS_ASSEMBLY);
        ASSERT_NE(tests, nullptr) << GAME_SCRIPT_TESTS_ASSEMBLY;
        // The last step on purpose: if an ASSERT above ends this function early, the image stays
        // null and each test fails in TestClass with a message.
        gTestsImage = mono_assembly_get_image(tests);
    }

protected:
    void SetUp() override
    {
        // Runs before every test. The screen size, the game time and the registered tags are not
        // put back, so a test that depends on them must set them itself.
        gInput = ScriptedInput();
        // Gravity straight along -z is a device lying flat on its back, so no test starts with a
        // sideways tilt.
        iphone::OnDidAccelerate(Vector3f(0.0F, 0.0F, -1.0F), 0.0);
        // A test that paused the game may have left the scale at 0, and game time would then stand
        // still in the next one.
        GetTimeManager()->SetTimeScale(1.0F);
        gLoadedLevelName.clear();
        gLevelRequests.clear();
        gKeptCount = 0;
        gOpenedURLs.clear();
    }
};

// Names one C# test: a class of the TorvuTests namespace and a static method of it without
// parameters. Both pointers refer to string literals, so nothing has to be freed.
struct GameCase
{
    const char* testClass;
    const char* name;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// GameCase. Without it, failure messages would show the parameter as raw bytes.
void PrintTo(const GameCase& c, std::ostream* os)
{
    *os << c.testClass << "." << c.name;
}

// A C# test runs only if it has a row here. EveryTestIsListed goes by the classes named in this
// table, so a new C# class needs its first row before that check covers its methods. Each pair
// must appear once, because the test names are built from it and googletest demands that they
// differ.
const GameCase kCases[] = {
    {"GameTextTests", "EveryTextHasItsLength"},
    {"GameTextTests", "SharedRolesAreOneText"},
    {"GameTextTests", "TextsComparedByValueAreDistinct"},
    {"TextCacheTests", "TextsAreKeptByAllTheirParts"},
    {"TextCacheTests", "AFullCacheStartsAgain"},

    {"BoardTests", "AJumpNeedsMoreThan25FramesOfCharge"},
    {"BoardTests", "ATrickScoresAfterMoreThan30Steps"},
    {"BoardTests", "TheAirMessageIsMadeOnlyWhenItChanges"},
    {"BoardTests", "AJumpLikeAnEarlierOneMakesNoNewTexts"},
    {"BoardTests", "APlainFirstJumpMakesNoNewTexts"},
    {"BoardTests", "LandingReleasedScoresAndLandingPressedCrashes"},
    {"BoardTests", "EachQuarterOfTheScreenIsATrickZone"},
    {"BoardTests", "MultiplierAndBonusRules"},
    {"BoardTests", "TheLoopTriggerMovesTheBoardBackByTheOffset"},
    {"BoardTests", "TheMarkersAreMeasuredBeforeTheRunStarts"},
    {"BoardTests", "ARespawnedBoardIsAtRest"},
    {"BoardTests", "LeavingOneOfTwoGroundCollidersKeepsTheBoardGrounded"},
    {"BoardTests", "TheSurfaceSetsTheDragAndTheRailIsNoGround"},
    {"BoardTests", "TheTiltSteersBeyondItsDeadBand"},
    {"BoardTests", "TheSpeedIsCappedAndACrashSlidesAt10"},
    {"BoardTests", "TheRiderPlaysTheBoardsState"},

    {"RideTimerTests", "TheTimerStopsAtExactlyZero"},
    {"RideTimerTests", "TheTimerShowsTenthsRoundedDown"},
    {"RideTimerTests", "WithoutASetUpRecordTheTimerCountsFrom40"},
    {"RideTimerTests", "TheFaderStepsPerRepaint"},
    {"RideTimerTests", "AFinishedFadeInSwitchesTheFaderOff"},

    {"RunFlowTests", "RunEndTable"},
    {"RunFlowTests", "StartUpOpensTheMenuAndKeepsTheKeeper"},
    {"RunFlowTests", "ASecondKeeperRemovesItself"},
    {"RunFlowTests", "WithoutAMenuObjectTheStartUpGoesOn"},
    {"RunFlowTests", "TheMenuShowsWheneverNoRunIsGoing"},
    {"RunFlowTests", "IntroFramesCountDownFromEveryLoad"},
    {"RunFlowTests", "PointsAndGatesCountOnlyWhileRunning"},
    {"RunFlowTests", "ResumeStartsTheRun"},
    {"RunFlowTests", "ResultStagesSkipWhatWasNotEarned"},
    {"RunFlowTests", "TheBriefingNamesTheRequirements"},
    {"RunFlowTests", "ALetterGateLevelSpellsItsWord"},
    {"RunFlowTests", "TheRewardSetsTheTextAndTheMultiplierBase"},
    {"RunFlowTests", "MissingPreviewsAreReportedAndTheSetUpCompletes"},
    {"RunFlowTests", "ASceneWithoutTheKeeperOpensTheStartUpScene"},
    {"RunFlowTests", "PreparingALevelStopsTheRunAndShowsTheEquipment"},
    {"RunFlowTests", "TheMenuSceneShowsTheReturnPageAndFadesIn"},
    {"RunFlowTests", "EveryGoldMedalGivesTheSpecialItemsOnce"},
    {"RunFlowTests", "TheTrainingLevelHasItsOwnBriefing"},
    {"RunFlowTests", "StartingALevelSavesAndLoadsIt"},
    {"RunFlowTests", "TheLevelStartedBecomesTheCurrentLevel"},
    {"RunFlowTests", "StartingALevelLetsGoOfTheLevelsBoardAndTimer"},
    {"RunFlowTests", "TheFaderLoadsItsTargetOnceOpaque"},

    {"SaveFileTests", "TheFirstStartWritesTheIndexAndTheDefaults"},
    {"SaveFileTests", "TheFolderIsMadeWhenMissing"},
    {"SaveFileTests", "WrittenSlotsReadBackTheSame"},
    {"SaveFileTests", "CraftedSlotFilesReadAsTheyShould"},
    {"SaveFileTests", "AllGoldIsRecomputedFromTheMedalsRead"},
    {"SaveFileTests", "AnIndexThatNamesNoSlotFallsBackToSlotZero"},
    {"SaveFileTests", "TheIndexNamesTheSlotToRead"},
    {"SaveFileTests", "SwitchingSlotsWritesReadsAndKeepsThemApart"},
    {"SaveFileTests", "ResetAndUnlockAll"},
    {"SaveFileTests", "ASaveCutShortKeepsTheOldSlot"},
    {"SaveFileTests", "TheEndOfTheGameSavesWhatChanged"},
    {"SaveFileTests", "AnUnwritableFolderIsReported"},
    {"SaveFileTests", "TheUsersLocaleChangesNothing"},

    {"ShopTests", "BuyingARiderTextureWearsIt"},
    {"ShopTests", "BuyingABoardRidesIt"},
    {"ShopTests", "PurchasesTheShopRefuses"},
    {"ShopTests", "EquippingNeedsAnItemThePlayerHas"},
    {"ShopTests", "AnAnimationTakesTheSlotOfAnother"},
    {"ShopTests", "AnAnimationInASlotMoves"},
    {"ShopTests", "TheSlotsFollowTheStates"},
    {"ShopTests", "PreviewsPlayTheChosenClips"},
    {"ShopTests", "AMissingPreviewIsReportedAndTheStateStillChanges"},
    {"ShopTests", "ListsCountNegativeIndicesFromTheEnd"},

    {"SupportTests", "TheLimiterSleepsWhatIsLeftOfTheBudget"},
    {"SupportTests", "TheLimitersClockRuns"},
    {"SupportTests", "TheFlyerWaitsThirtyFramesBeforeDriving"},
    {"SupportTests", "TheToggleActsBeforeForward"},
    {"SupportTests", "TheCullerKeepsWhatIsNearAlongZ"},
    {"SupportTests", "TheTextureSetterPutsTheTextureOn"},

    {"RideWorldTests", "TheRideCameraAtItsPoses"},
    {"RideWorldTests", "ThePauseStopsTimeAndSound"},
    {"RideWorldTests", "TheMenuCameraTurnsThenSways"},
    {"RideWorldTests", "ThePreviewRiderSpinsOnTheAnimationPages"},
    {"RideWorldTests", "APickupComesBackAfter200Frames"},
    {"RideWorldTests", "ALetterGateSpellsTheWord"},
    {"RideWorldTests", "AGateIsTakenOnlyByTheBoard"},
    {"RideWorldTests", "OneShotAndFlippingGates"},
    {"RideWorldTests", "AFlipGateSwingsUpToUpright"},
    {"RideWorldTests", "TheReadoutsShowTheirTexts"},
    {"RideWorldTests", "GateTextsShownBeforeMakeNoNewText"},
    {"RideWorldTests", "TheTrickMessageStaysThreeSecondsAndBeeps"},
    {"RideWorldTests", "TheFrameRateReadout"},
    {"RideWorldTests", "ThePauseCornerTakesTheScreensSize"},
    {"RideWorldTests", "ASteadyFrameAllocatesNothing"},

    {"MenuScreensTests", "EveryTransition"},
    {"MenuScreensTests", "EveryPageRepaints"},
    {"MenuScreensTests", "AMistypedPageIsReportedOnce"},
    {"MenuScreensTests", "AKeeperThatIsGoneIsFoundAgain"},
    {"MenuScreensTests", "TheLevelListCoastsAndStopsAtItsEnds"},
    {"MenuScreensTests", "TheLevelListStepsInEveryGUIPass"},
    {"MenuScreensTests", "AStandingPageAllocatesNothing"},
    {"MenuScreensTests", "FingersDragTheList"},
    {"MenuScreensTests", "ListRowsExistStrictlyInsideTheirLimits"},
    {"MenuScreensTests", "AMedalAboveThreeIsGuardedInTheRow"},
    {"MenuScreensTests", "TheSlotRowsAndTheirConfirmation"},
    {"MenuScreensTests", "EveryBrowserWrapsAround"},
    {"MenuScreensTests", "BuyingWithTooFewPointsIsRefused"},
    {"MenuScreensTests", "OnlyWebAddressesAreOpened"},
    {"MenuScreensTests", "TheStartUpTables"},
    {"MenuScreensTests", "ResultSoundsAndThePitchByMedal"},
    {"MenuScreensTests", "TheRewardChimeLastsOnePass"},
};

// Adds the table row as a parameter. It is separate from GameScriptTest so that the plain test at
// the end can use the same setup without a parameter.
class GameScript : public GameScriptTest, public ::testing::WithParamInterface<GameCase>
{
};

// Each C# test runs with the reports captured: it takes and checks the ones
// it expects, and any report left over fails it. The objects it made go.
TEST_P(GameScript, Passes)
{
    const GameCase& c = GetParam();
    MonoClass* tests = TestClass(c.testClass);
    ASSERT_NE(tests, nullptr);
    // The 0 asks for the overload without parameters, which matches the null argument list in the
    // call below.
    MonoMethod* method = mono_class_get_method_from_name(tests, c.name, 0);
    ASSERT_NE(method, nullptr) << c.name;

    const std::set<int> before = LiveGameObjects();
    LogCapture log;
    // Set only around the call, after the ASSERTs that could return early, and cleared right after
    // it. gLog therefore never points to a capture that has gone out of scope.
    gLog = &log;
    MonoObject* exception = nullptr;
    // The first null stands for the missing instance of a static method. An exception that escapes
    // the C# test is stored in `exception` instead of going unhandled.
    mono_runtime_invoke(method, nullptr, nullptr, &exception);
    gLog = nullptr;
    // The streamed text is evaluated only when the check fails, so Describe is never called with
    // null.
    EXPECT_EQ(exception, nullptr) << Describe(exception);
    EXPECT_EQ(0u, log.Count()) << "reports the test did not expect:\n" << log.Dump();
    // The ids are gathered anew into a set of their own, so destroying objects does not disturb
    // the loop. The reports were counted above, so one made during this cleanup does not fail the
    // test.
    for (int id : LiveGameObjects())
    {
        // With ids 1 and 2 alive before and 1, 2 and 7 after, only 7 is destroyed; objects that
        // were there before the test stay.
        if (before.count(id) == 0)
            DestroyObjectMonoImmediate(PPtr<Object>(id), false);
    }
}

// Googletest allows only letters, digits and underscores in these names, hence "_" where PrintTo
// writes a dot. A full name reads Game/GameScript.Passes/ShopTests_BuyingABoardRidesIt.
INSTANTIATE_TEST_SUITE_P(Game, GameScript, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GameCase>& info)
                         { return std::string(info.param.testClass) + "_" + info.param.name; });

// Compares the table with the C# classes in both directions: a public static method without a row
// and a row without such a method both fail.
TEST_F(GameScriptTest, EveryTestIsListed)
{
    std::set<std::string> classes;
    for (const GameCase& c : kCases)
        classes.insert(c.testClass);
    for (const std::string& testClass : classes)
    {
        std::set<std::string> listed;
        for (const GameCase& c : kCases)
        {
            // One side is a std::string, so this compares the characters and not the pointers.
            if (testClass == c.testClass)
                listed.insert(c.name);
        }
        MonoClass* tests = TestClass(testClass.c_str());
        ASSERT_NE(tests, nullptr);
        std::set<std::string> declared;
        // Mono keeps its place in this variable. It must start as null for each class, and the
        // call returns null after the last method.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(tests, &iterator))
        {
            const uint32_t flags = mono_method_get_flags(method, nullptr);
            // The access level is a number within the masked bits, not a flag of its own, so it is
            // masked and compared as a whole. Public is 6, and testing single bits would also let
            // through 5, another level. Static is a separate bit. Instance methods, constructors
            // and private helpers all drop out here.
            if ((flags & MONO_METHOD_ATTR_ACCESS_MASK) == MONO_METHOD_ATTR_PUBLIC &&
                (flags & MONO_METHOD_ATTR_STATIC) != 0)
                declared.insert(mono_method_get_name(method));
        }
        // An EXPECT and not an ASSERT, so one run reports the differences of every class.
        EXPECT_EQ(declared, listed) << testClass << ": a C# test that is not run, or a listed one that is missing";
    }
}
} // namespace
