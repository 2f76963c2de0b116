/*
 * Pins down when the engine calls a script behaviour's callbacks, what becomes of its managed
 * instance, and which render and GUI lists it joins. Most tests put a test script on a game
 * object, which sets off the first callbacks at once, then step frames and compare the log. A log
 * line reads "frame:phase text", with frame 0 and phase Setup standing for everything before the
 * first frame. The log keeps growing within a test, so a test clears it before the part it wants
 * to compare. List membership is checked through m_Registrations, which holds both the history of
 * calls and the current members.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Mono/BehaviourTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace mono_behaviour_tests
{
namespace
{
// One string per logged callback, in call order, so that comparing two of these checks the order
// as well as the content.
typedef std::vector<std::string> Lines;

// Makes the data count as built by 2.1a1 while a ScopedService has it in place, which is how the
// abstract class test reaches the newer behaviour.
struct Version21a1 : DataBuildVersion
{
    uint32_t GetNumericVersion() override { return PackScriptVersionText("2.1a1"); }
};

// Adds the loading path to the shared environment: AddScript awakes a behaviour at once, while
// loading needs it attached first and awoken later.
class MonoBehaviourTest : public BehaviourTest
{
public:
    // A behaviour in the game object's list as the file reader leaves it:
    // attached, script bound, not yet awoken.
    MonoBehaviour* AttachLikeLoaded(Torvu::GameObject& gameObject, const char* className)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        // The link has two halves: the behaviour knows its game object, and the object's container
        // lists the behaviour. Pushing into the container directly goes round AddComponent, which
        // would already call Awake.
        behaviour->SetGameObject(&gameObject);
        gameObject.GetComponentContainerInternal().push_back(
            Torvu::GameObject::ComponentPair(ClassID(MonoBehaviour), ImmediatePtr<Torvu::Component>(behaviour)));
        // Binding the script does not call Awake. The caller decides when that happens, through
        // AwakeFromLoad or by activating the game object.
        behaviour->SetScript(PPtr<MonoScript>(GetTestScript(className)));
        return behaviour;
    }

    // Runs frames until the log holds `frames` frames' worth.
    Lines RunFrames(int frames)
    {
        FrameDriver driver(*m_Time);
        driver.RunFrames(frames);
        // This is the whole log, so lines from the set-up come before those of the frames. It is
        // returned as a copy, which a later clear does not touch.
        return BehaviourLog();
    }
};

struct TimingCase
{
    const char* description;
    // Gets the fixture as a parameter, so that the lambdas in the table need no capture to reach
    // its helpers.
    std::function<void(MonoBehaviourTest&)> make;
    Lines expected; // the log after the set-up and two frames
};
} // namespace

// OnValidate tells the paths apart: LifecycleFull logs it when the behaviour is added or
// instantiated, but not when it is loaded from disk.
TEST_F(MonoBehaviourTest, LifecycleTimingByHowTheBehaviourComesToExist)
{
    // The first frame has two fixed steps (at 0 and 0.02 s), the others one.
    const std::vector<TimingCase> cases = {
        {"added with AddComponent",
         [](MonoBehaviourTest& test) { test.AddScript(test.NewGameObject("A"), "LifecycleFull"); },
         {"0:Setup A Awake", "0:Setup A OnEnable", "0:Setup A OnValidate", "1:Start A Start",
          "1:FixedUpdate A FixedUpdate", "1:FixedUpdate A FixedUpdate", "1:Update A Update",
          "1:LateUpdate A LateUpdate", "2:FixedUpdate A FixedUpdate", "2:Update A Update",
          "2:LateUpdate A LateUpdate"}},
        {"loaded, with OnEnable",
         [](MonoBehaviourTest& test)
         { test.AttachLikeLoaded(test.NewGameObject("A"), "LifecycleFull")->AwakeFromLoad(kDidLoadFromDisk); },
         {"0:Setup A Awake", "0:Setup A OnEnable", "1:Start A Start", "1:FixedUpdate A FixedUpdate",
          "1:FixedUpdate A FixedUpdate", "1:Update A Update", "1:LateUpdate A LateUpdate",
          "2:FixedUpdate A FixedUpdate", "2:Update A Update", "2:LateUpdate A LateUpdate"}},
        {"loaded, without OnEnable: Awake waits for the scheduler, before every Start of the load",
         [](MonoBehaviourTest& test)
         {
             // Both are attached before either is awoken, as in a real load. The log then has both
             // Awakes, A before B, ahead of the first Start, while Update runs B before A.
             MonoBehaviour* first = test.AttachLikeLoaded(test.NewGameObject("A"), "AwakeWithoutEnable");
             MonoBehaviour* second = test.AttachLikeLoaded(test.NewGameObject("B"), "AwakeWithoutEnable");
             first->AwakeFromLoad(kDidLoadFromDisk);
             second->AwakeFromLoad(kDidLoadFromDisk);
         },
         // The managers call the newest behaviour (the lowest instance ID) first.
         {"1:Start A Awake", "1:Start B Awake", "1:Start A Start", "1:Start B Start", "1:Update B Update",
          "1:Update A Update", "2:Update B Update", "2:Update A Update"}},
        {"instantiated: activated, then awoken as created",
         [](MonoBehaviourTest& test)
         {
             Torvu::GameObject& gameObject = test.NewGameObject("A");
             // NewGameObject returns an active object, as the first case shows by its immediate
             // OnEnable. The flag has to be cleared for Activate below to have a change to make.
             Torvu::ClearActiveBitHack(gameObject);
             MonoBehaviour* behaviour = test.AttachLikeLoaded(gameObject, "LifecycleFull");
             LogNative("activate");
             gameObject.Activate();
             // Two calls follow the marker, the activation and this one, yet Awake and OnEnable
             // appear just once each in the log.
             behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
         },
         {"0:Setup activate", "0:Setup A Awake", "0:Setup A OnEnable", "0:Setup A OnValidate", "1:Start A Start",
          "1:FixedUpdate A FixedUpdate", "1:FixedUpdate A FixedUpdate", "1:Update A Update",
          "1:LateUpdate A LateUpdate", "2:FixedUpdate A FixedUpdate", "2:Update A Update",
          "2:LateUpdate A LateUpdate"}},
        {"script object created: Awake and OnValidate at once, nothing else ever",
         [](MonoBehaviourTest& test)
         {
             MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
             behaviour->SetScript(PPtr<MonoScript>(GetTestScript("ScriptObjectLifecycle")));
             // This case and the next differ only in their last call: ResetObject leads to Awake
             // and OnValidate, AwakeFromLoad from disk to Awake alone.
             ResetObject(*behaviour);
         },
         {"0:Setup Awake", "0:Setup OnValidate"}},
        {"script object loaded: Awake at once",
         [](MonoBehaviourTest& test)
         {
             MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
             behaviour->SetScript(PPtr<MonoScript>(GetTestScript("ScriptObjectLifecycle")));
             behaviour->AwakeFromLoad(kDidLoadFromDisk);
         },
         {"0:Setup Awake"}},
        {"added to an inactive game object: nothing until it is activated",
         [](MonoBehaviourTest& test)
         {
             Torvu::GameObject& gameObject = test.NewGameObject("A");
             gameObject.Deactivate();
             test.AddScript(gameObject, "LifecycleFull");
             // The marker splits the log: OnValidate stands before it and so comes from adding the
             // script, Awake and OnEnable stand after it and so come from the activation.
             LogNative("activate");
             gameObject.Activate();
         },
         {"0:Setup A OnValidate", "0:Setup activate", "0:Setup A Awake", "0:Setup A OnEnable", "1:Start A Start",
          "1:FixedUpdate A FixedUpdate", "1:FixedUpdate A FixedUpdate", "1:Update A Update",
          "1:LateUpdate A LateUpdate", "2:FixedUpdate A FixedUpdate", "2:Update A Update",
          "2:LateUpdate A LateUpdate"}},
    };

    for (const TimingCase& c : cases)
    {
        SCOPED_TRACE(c.description);
        // The test framework sets the fixture up once per test, not per case, so each case starts
        // over by hand. Otherwise log lines, objects and frame numbers of the case before would
        // carry over. The calls stay paired: the framework's SetUp precedes the first TearDown
        // here, and its TearDown follows the last SetUp.
        TearDown();
        SetUp();
        c.make(*this);
        EXPECT_EQ(c.expected, RunFrames(2));
    }
}

TEST_F(MonoBehaviourTest, UpdateBeforeTheSchedulerRunsStartRightBeforeIt)
{
    FrameDriver driver(*m_Time);
    driver.beforePoint = [this](int frame, const std::string& point)
    {
        // The start and fixed update phases of frame 1 are over by now. Start therefore runs
        // inside the Update phase, right before the first Update, and FixedUpdate first appears in
        // frame 2, with a single step.
        if (frame == 1 && point == "Update")
            AddScript(NewGameObject("A"), "LifecycleFull");
    };
    driver.RunFrames(2);
    const Lines expected = {
        "1:Update A Awake",         "1:Update A OnEnable",       "1:Update A OnValidate",       "1:Update A Start",
        "1:Update A Update",        "1:LateUpdate A LateUpdate", "2:FixedUpdate A FixedUpdate", "2:Update A Update",
        "2:LateUpdate A LateUpdate"};
    EXPECT_EQ(expected, BehaviourLog());
}

TEST_F(MonoBehaviourTest, MainRunsBeforeStart)
{
    AddScript(NewGameObject("A"), "MainAndStart");
    // The second frame adds nothing, which shows that both are called once only.
    EXPECT_EQ((Lines{"1:Start Main", "1:Start Start"}), RunFrames(2));
}

TEST_F(MonoBehaviourTest, StartMayBeACoroutine)
{
    AddScript(NewGameObject("A"), "StartCoroutineEntry");
    // Frame 1 runs the coroutine as far as its first step within Start. It resumes after the
    // Update of frame 2, and frame 3 adds nothing more.
    EXPECT_EQ((Lines{"1:Start Start step 1", "2:AfterUpdate Start step 2"}), RunFrames(3));
}

TEST_F(MonoBehaviourTest, AwakeThatDisablesTheBehaviourSkipsOnEnableAndStart)
{
    Torvu::GameObject& gameObject = NewGameObject("A");
    // An image filter can only register where there is a camera. With one present, a missing
    // registration below is due to the disabling and not to a missing camera.
    AddComponent(gameObject, ClassID(Camera), nullptr, nullptr);
    m_Registrations->calls.clear();
    MonoBehaviour* behaviour = AddScript(gameObject, "DisablesItselfInAwake");
    ASSERT_NE(behaviour, nullptr);

    // OnDisable lies between the two Awake lines: disabling calls it immediately, before Awake
    // returns, even though no OnEnable came first.
    EXPECT_EQ((Lines{"0:Setup Awake", "0:Setup OnDisable", "0:Setup Awake done"}), BehaviourLog());
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager());
    // The history matters here as well as the current members. A registration made and then undone
    // would leave the lists empty but would still show up in these calls.
    for (const std::string& call : m_Registrations->calls)
    {
        EXPECT_NE("addGUIScript", call);
        EXPECT_NE("addImageFilter Camera", call);
    }
    EXPECT_TRUE(m_Registrations->guiScripts.empty());
    // The pending Start was cancelled with the disabling.
    EXPECT_EQ((Lines{"0:Setup Awake", "0:Setup OnDisable", "0:Setup Awake done"}), RunFrames(2));
}

TEST_F(MonoBehaviourTest, DisablingAndEnablingCallOnDisableAndOnEnableButStartOnlyOnce)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("A"), "LifecycleFull");
    FrameDriver driver(*m_Time);
    // Frame 1 uses up the pending Start, so that a second one would be visible in the log cleared
    // below.
    driver.RunFrame();
    BehaviourLog().clear();

    // A change between two frames is logged under the phase After of the frame just run, hence
    // 1:After for the disabling and 2:After for the enabling. Frame 2 lies between them and adds
    // no line.
    behaviour->SetEnabled(false);
    driver.RunFrame();
    behaviour->SetEnabled(true);
    driver.RunFrame();
    const Lines expected = {"1:After A OnDisable", "2:After A OnEnable", "3:FixedUpdate A FixedUpdate",
                            "3:Update A Update", "3:LateUpdate A LateUpdate"};
    EXPECT_EQ(expected, BehaviourLog());
}

TEST_F(MonoBehaviourTest, DisablingBeforeStartCancelsItAndEnablingSchedulesItAgain)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("A"), "MainAndStart");
    // Start is still pending, so this withdraws it and frame 1 stays silent. Enabling after frame
    // 1 queues it again, and it runs in frame 2.
    behaviour->SetEnabled(false);
    FrameDriver driver(*m_Time);
    driver.RunFrame();
    EXPECT_TRUE(BehaviourLog().empty());
    behaviour->SetEnabled(true);
    driver.RunFrames(2);
    EXPECT_EQ((Lines{"2:Start Main", "2:Start Start"}), BehaviourLog());
}

TEST_F(MonoBehaviourTest, DeactivatingTheGameObjectDisablesAndActivatingEnables)
{
    Torvu::GameObject& gameObject = NewGameObject("A");
    AddScript(gameObject, "LifecycleFull");
    BehaviourLog().clear();
    // OnDisable follows at once, still in phase Setup. The later activation brings OnEnable
    // without another Awake, since the behaviour was awoken when it was added.
    gameObject.Deactivate();
    FrameDriver driver(*m_Time);
    driver.RunFrame();
    gameObject.Activate();
    EXPECT_EQ((Lines{"0:Setup A OnDisable", "1:After A OnEnable"}), BehaviourLog());
}

TEST_F(MonoBehaviourTest, ReplacingTheScriptDisablesTheOldOneAndNeverAwakesAgain)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("A"), "LifecycleFull");
    MonoObject* first = behaviour->GetInstance();
    BehaviourLog().clear();

    // The same script again: nothing at all.
    behaviour->SetScript(PPtr<MonoScript>(GetTestScript("LifecycleFull")));
    EXPECT_EQ(first, behaviour->GetInstance());
    EXPECT_TRUE(BehaviourLog().empty());

    behaviour->SetScript(PPtr<MonoScript>(GetTestScript("AwakeWithoutEnable")));
    EXPECT_NE(first, behaviour->GetInstance());
    // The old managed object is cut loose: its wrapper no longer carries an instance ID, while the
    // behaviour holds a new instance of the new class.
    EXPECT_EQ(0, GetWrapperInstanceID(first));
    EXPECT_EQ(GetScriptClass("AwakeWithoutEnable"), behaviour->GetClass());
    // Awake was called for this behaviour already; Start had not been.
    EXPECT_EQ((Lines{"0:Setup A OnDisable", "1:Start A Start", "1:Update A Update"}), RunFrames(1));
}

TEST_F(MonoBehaviourTest, DestroyingTheBehaviourLeavesItsWrapperEqualToNull)
{
    Torvu::GameObject& gameObject = NewGameObject("A");
    MonoBehaviour* behaviour = AddScript(gameObject, "OnlyAwake");
    MonoObject* instance = behaviour->GetInstance();
    ASSERT_NE(instance, nullptr);
    // The link runs both ways: the wrapper stores the native object's ID and pointer, and the
    // native object returns the wrapper as its cached managed object.
    EXPECT_EQ(behaviour->GetInstanceID(), GetWrapperInstanceID(instance));
    EXPECT_EQ(behaviour, GetWrapperCachedPtr(instance));
    EXPECT_EQ(instance, behaviour->GetCachedMonoObject());

    // A pinned handle keeps the managed object alive and at its address after the native side lets
    // go of it, so that it can still be inspected below.
    const uint32_t handle = mono_gchandle_new(instance, 1);
    // The behaviour goes together with its game object, as neither is marked persistent.
    DestroyObject(&gameObject);
    EXPECT_EQ(0, GetWrapperInstanceID(instance));
    EXPECT_EQ(nullptr, GetWrapperCachedPtr(instance));
    EXPECT_TRUE(CompareBaseObjects(instance, nullptr));
    mono_gchandle_free(handle);
}

TEST_F(MonoBehaviourTest, DestroyingTheScriptAssetDropsTheInstances)
{
    MonoScript* script = MakeUnlistedScript("LifecycleFull");
    Torvu::GameObject& gameObject = NewGameObject("A");
    std::string error;
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID(MonoBehaviour), script, &error));
    ASSERT_NE(behaviour, nullptr) << error;
    ASSERT_NE(behaviour->GetInstance(), nullptr);

    DestroyObject(script);
    // The behaviour stays on its game object as a component, but without an instance or methods,
    // so the frames below find nothing to call.
    EXPECT_EQ(nullptr, behaviour->GetInstance());
    EXPECT_EQ(nullptr, behaviour->GetMethod(kUpdateSlot));
    // Cleared after the destruction, so lines logged by the destruction itself play no part in the
    // comparison.
    BehaviourLog().clear();
    EXPECT_TRUE(RunFrames(2).empty());
}

TEST_F(MonoBehaviourTest, ScriptExceptionsAreLoggedAndTheEngineGoesOn)
{
    // Has to exist before the first AddScript, because the constructor's exception is logged
    // during that call.
    LogCapture log;
    MonoBehaviour* throwing = AddScript(NewGameObject("A"), "ConstructorThrows");
    ASSERT_NE(throwing, nullptr);
    // The instance stays bound after its constructor threw.
    EXPECT_NE(nullptr, throwing->GetInstance());
    EXPECT_TRUE(log.Contains("constructor failure"));

    MonoBehaviour* updateThrows = AddScript(NewGameObject("B"), "UpdateThrows");
    // Added after the behaviour whose Update throws. Its LateUpdate in frame 2 shows that the
    // exception stopped neither the other behaviours nor the next frame.
    AddScript(NewGameObject("C"), "LifecycleFull");
    FrameDriver driver(*m_Time);
    driver.RunFrames(2);

    int exceptions = 0;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        // Mode and text together leave out the earlier constructor failure. Update throws once per
        // frame, so two frames give two entries.
        if (entry.mode == kScriptException && entry.message.find("update failure") != std::string::npos)
        {
            exceptions++;
            EXPECT_EQ(updateThrows, entry.context);
        }
    }
    EXPECT_EQ(2, exceptions) << log.Dump();
    const Lines& lines = BehaviourLog();
    // LifecycleFull puts the object's name into its lines, so this nameless Awake belongs to one
    // of the throwing scripts.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0:Setup Awake"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "2:LateUpdate C LateUpdate"), lines.end());
}

TEST_F(MonoBehaviourTest, AbstractScriptClassesGetInstancesOnlyInOlderData)
{
    Torvu::GameObject& gameObject = NewGameObject("A");
    MonoBehaviour* older = AddScript(gameObject, "AbstractBehaviour");
    ASSERT_NE(older, nullptr);
    EXPECT_NE(nullptr, older->GetInstance());

    // Declared before the ScopedService that points to it, so that it outlives the service at the
    // end of the test.
    Version21a1 version;
    ScopedService<DataBuildVersion> newData(&version);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    behaviour->SetScript(PPtr<MonoScript>(GetTestScript("AbstractBehaviour")));
    // The class is still bound although no object of it is made, so code that has a class cannot
    // take an instance for granted.
    EXPECT_EQ(nullptr, behaviour->GetInstance());
    EXPECT_EQ(GetScriptClass("AbstractBehaviour"), behaviour->GetClass());
    // Without an instance it is an inert component.
    EXPECT_TRUE(behaviour->ShouldDisplayEnabled());
    EXPECT_EQ(0, behaviour->CalculateSupportedMessages());
}

TEST_F(MonoBehaviourTest, ShouldDisplayEnabledWhenThereIsSomethingToSwitch)
{
    const struct
    {
        const char* script;
        bool expected;
    } cases[] = {
        {"OnlyAwake", false},  {"OnlyGUI", true},           {"LifecycleFull", true}, {"MainAndStart", true},
        {"PreCullOnly", true}, {"ImageFilterScript", true}, {nullptr, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script ? c.script : "no script");
        // Not attached to a game object, so the answer depends on the script alone. No owner will
        // destroy it either, which is why each case does so itself.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        if (c.script != nullptr)
            behaviour->SetScript(PPtr<MonoScript>(GetTestScript(c.script)));
        EXPECT_EQ(c.expected, behaviour->ShouldDisplayEnabled());
        DestroyObject(behaviour);
    }
}

TEST_F(MonoBehaviourTest, NameIsTheGameObjectsWhileAttached)
{
    Torvu::GameObject& gameObject = NewGameObject("Holder");
    MonoBehaviour* attached = AddScript(gameObject, "OnlyAwake");
    EXPECT_STREQ("Holder", attached->GetName());
    // An attached behaviour passes the new name on to its game object instead of keeping one of
    // its own.
    attached->SetName("Renamed");
    EXPECT_STREQ("Renamed", gameObject.GetName());

    MonoBehaviour* loose = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    EXPECT_STREQ("", loose->GetName());
    loose->SetName("Loose");
    EXPECT_STREQ("Loose", loose->GetName());
    // A loose behaviour stores the name itself, so setting it changes its own data and marks it
    // dirty.
    EXPECT_NE(0, loose->GetDirtyMarks());
}

// ---------------------------------------------------------------------------
// Render pipeline and GUI registrations

TEST_F(MonoBehaviourTest, OnRenderObjectRegistersAtItsQueuesOrTheDefault)
{
    // A script that names its own queues is registered once for each, and the comparison is
    // ordered: 3000 has to come before 1000. Scripts with a render callback but no queues get
    // 2501.
    const struct
    {
        const char* script;
        Lines added;
    } cases[] = {
        {"RenderObjectQueues", {"addCameraRenderable 3000", "addCameraRenderable 1000"}},
        {"RenderObjectDefault", {"addCameraRenderable 2501"}},
        {"PreCullOnly", {"addCameraRenderable 2501"}},
        {"LifecycleFull", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        Torvu::GameObject& gameObject = NewGameObject("A");
        m_Registrations->calls.clear();
        MonoBehaviour* behaviour = AddScript(gameObject, c.script);
        Lines added;
        for (const std::string& call : m_Registrations->calls)
        {
            // Compares the first three characters, so that calls which remove something are passed
            // over.
            if (call.compare(0, 3, "add") == 0)
                added.push_back(call);
        }
        EXPECT_EQ(c.added, added);
        // Membership goes by behaviour, not by queue: the script with two queues gives two add
        // calls but a count of 1.
        EXPECT_EQ(!c.added.empty(), m_Registrations->renderables.count(behaviour) == 1);

        behaviour->SetEnabled(false);
        // One disabling takes the behaviour out of all its queues.
        EXPECT_EQ(0u, m_Registrations->renderables.count(behaviour));
        DestroyObject(&gameObject);
    }
}

TEST_F(MonoBehaviourTest, RenderCallbacksStartTheScriptAndSkipReplacementPasses)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("A"), "RenderObjectDefault");
    // Only its being non-null matters. It points at a local variable and not at a shader, so
    // nothing may read through it.
    Shader* replacement = reinterpret_cast<Shader*>(&behaviour);
    behaviour->RenderRenderable(2000, replacement, "RenderType");
    EXPECT_TRUE(BehaviourLog().empty());
    behaviour->RenderRenderable(2000, nullptr, "");
    EXPECT_EQ((Lines{"0:Setup OnRenderObject 2000"}), BehaviourLog());

    BehaviourLog().clear();
    MonoBehaviour* callbacks = AddScript(NewGameObject("B"), "RenderCallbacks");
    // No frame has run, so Start is still pending and the first render callback has to run it. The
    // two callbacks after it find it done.
    callbacks->PreCull();
    callbacks->PreRender(nullptr, "");
    callbacks->PostRender(nullptr, "");
    EXPECT_EQ((Lines{"0:Setup Start", "0:Setup OnPreCullObject", "0:Setup PreRender", "0:Setup PostRender"}),
              BehaviourLog());
}

TEST_F(MonoBehaviourTest, OnRenderImageJoinsTheCamerasImageFilters)
{
    Torvu::GameObject& withCamera = NewGameObject("A");
    Torvu::Component* camera = AddComponent(withCamera, ClassID(Camera), nullptr, nullptr);
    ASSERT_NE(camera, nullptr);
    m_Registrations->calls.clear();
    MonoBehaviour* filter = AddScript(withCamera, "ImageFilterScript");
    EXPECT_EQ(1u, m_Registrations->imageFilters.count(filter));
    // After the Transform the camera requires, and the camera.
    EXPECT_EQ(2, filter->GetImageFilterSortIndex());

    // A camera and a game object are passed where images belong. With null arguments the callback
    // still runs, and the script sees them as null.
    filter->RenderImageFilter(camera, &withCamera);
    filter->RenderImageFilter(nullptr, nullptr);
    EXPECT_EQ((Lines{"0:Setup OnRenderImage source destination", "0:Setup OnRenderImage null null"}), BehaviourLog());

    filter->SetEnabled(false);
    EXPECT_EQ(0u, m_Registrations->imageFilters.count(filter));
    EXPECT_NE(std::find(m_Registrations->calls.begin(), m_Registrations->calls.end(), "removeImageFilter Camera"),
              m_Registrations->calls.end());

    // Without a camera there is nothing to join.
    MonoBehaviour* alone = AddScript(NewGameObject("B"), "ImageFilterScript");
    EXPECT_EQ(0u, m_Registrations->imageFilters.count(alone));
    MonoBehaviour* detached = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    // Without a game object there is no component list to hold a position, which is reported as
    // -1.
    EXPECT_EQ(-1, detached->GetImageFilterSortIndex());
}

TEST_F(MonoBehaviourTest, OnGUIJoinsTheGUIScripts)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("A"), "OnlyGUI");
    EXPECT_EQ(1u, m_Registrations->guiScripts.count(behaviour));
    // Membership follows the enabled state in both directions, so a second enabling has to
    // register again. A script without OnGUI stays out altogether.
    behaviour->SetEnabled(false);
    EXPECT_EQ(0u, m_Registrations->guiScripts.count(behaviour));
    behaviour->SetEnabled(true);
    EXPECT_EQ(1u, m_Registrations->guiScripts.count(behaviour));
    MonoBehaviour* other = AddScript(NewGameObject("B"), "OnlyAwake");
    EXPECT_EQ(0u, m_Registrations->guiScripts.count(other));
}

TEST_F(MonoBehaviourTest, ABehaviourDeletedWhileRegisteredLeavesNoPointerBehind)
{
    // A game object unloaded with its file does not deactivate its
    // components; each is deleted on its own, still registered.
    Torvu::GameObject& gameObject = NewGameObject("A");
    AddComponent(gameObject, ClassID(Camera), nullptr, nullptr);
    MonoBehaviour* gui = AddScript(gameObject, "OnlyGUI");
    MonoBehaviour* render = AddScript(gameObject, "RenderObjectDefault");
    MonoBehaviour* filter = AddScript(gameObject, "ImageFilterScript");
    // Without these preconditions the empty lists at the end would prove nothing.
    ASSERT_EQ(1u, m_Registrations->guiScripts.count(gui));
    ASSERT_EQ(1u, m_Registrations->renderables.count(render));
    ASSERT_EQ(1u, m_Registrations->imageFilters.count(filter));

    // Collected first, because the component list goes away with the game object. The persistent
    // marks keep the components from being destroyed along with it, as happens in the wrapper
    // test; the loop below would then destroy them a second time.
    std::vector<Object*> components;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        components.push_back(&gameObject.GetComponentAtIndex(i));
        components.back()->SetIsPersistent(true);
    }
    gameObject.SetIsPersistent(true);
    DestroyObject(&gameObject);
    // The game object is gone by now, and the camera is destroyed before the filter that joined
    // it, so a behaviour has to leave its lists without help from either.
    for (Object* component : components)
        DestroyObject(component);

    EXPECT_TRUE(m_Registrations->guiScripts.empty());
    EXPECT_TRUE(m_Registrations->renderables.empty());
    EXPECT_TRUE(m_Registrations->imageFilters.empty());
}

} // namespace mono_behaviour_tests
