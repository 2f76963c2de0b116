#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/RegisterAnimationClasses.h"
#include "Runtime/Animation/SkinnedMeshRenderer.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Export/AnimationTestsAssembly.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

// The Animation, AnimationState and SkinnedMeshRenderer scripting API and the
// game object's SampleAnimation, driven from C# in AnimationTests.dll
// (Tests/Export/Managed/AnimationComponentTests.cs): a three-bone rig that
// scripts build from clips they make, script fields and events reached
// through clips, and a skinned quad that follows its bones. Time passes
// between the script's steps through the animation manager, as in the
// player loop.

namespace
{
const char* const kNotFound = "The animation state jump could not be played because it couldn't be found!\nPlease "
                              "attach the an animation clip with name jump or call this function only for existing "
                              "animations.";

const ScriptCase kComponentCases[] = {
    {"PlayBuildsStatesAndCrossFadesAtOnce", {}},
    {"CrossFadeFadesOnlyTheTargetsLayer", {}},
    {"QueuedPlayMakesAClone", {}},
    {"MissingNamesAreLogged", {kNotFound, kNotFound, kNotFound}},
    {"WrappersShareOneState", {}},
    {"EnumerationWalksEveryState", {}},
    {"ClipsAddedAndRemoved", {}},
    {"SettingsRoundTrip", {}},
    {"SampleAnimationPosesTheHierarchy",
     {"gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();"}},
    {"ScriptFieldsFollowTheClip", {}},
};

const ScriptCase kSkinnedCases[] = {
    {"SettingsRoundTrip", {}},
};

// The scripts the tests attach; each needs a script asset for the engine to
// bind clips and messages to it.
const char* const kScriptClasses[] = {"BlinkingLight", "StepListener", "StepRemover"};

// The player's start-up for animations, as far as these tests need it: the
// animation manager in slot 8, the behaviour managers scripts run from, and
// the test scripts' assets; game time starts at 0 for every test.
void SetUpAnimationPlayer()
{
    // Links the animation classes in; they registered themselves before the
    // environment built the class registry.
    RegisterAnimationClasses();
    if (GetAnimationManager() == nullptr)
        SetManagerPtrInContext(ManagerContext::kAnimationManager, Object::Produce(ClassID(AnimationManager)));
    if (GetBehaviourManager() == nullptr)
        SetManagerPtrInContext(ManagerContext::kBehaviourManager, Object::Produce(ClassID(BehaviourManager)));
    if (GetFixedBehaviourManager() == nullptr)
        SetManagerPtrInContext(ManagerContext::kFixedBehaviourManager, Object::Produce(ClassID(FixedBehaviourManager)));
    if (GetLateBehaviourManager() == nullptr)
        SetManagerPtrInContext(ManagerContext::kLateBehaviourManager, Object::Produce(ClassID(LateBehaviourManager)));

    static bool s_ScriptsMade = false;
    if (s_ScriptsMade)
        return;
    s_ScriptsMade = true;
    AddScriptAssets(AnimationTestsAssembly(), kScriptClasses);
}

// One frame's animation update at game time `now`.
void UpdateAnimationsAt(double now)
{
    GetTimeManager()->SetTime(now);
    GetAnimationManager()->Update();
}

// Finalizes the wrappers the case dropped and runs the releases they queued
// for the main thread.
void SettleManagedHeap()
{
    CallStatic(AnimationTestsAssembly().GetClass("ManagedHeap"), "Settle");
    RunQueuedMainThreadCleanups();
}

void Step(const char* name)
{
    CallStatic(AnimationTestsAssembly().GetClass("AnimationComponentSteps"), name);
}

class AnimationComponentScript : public ::testing::TestWithParam<ScriptCase>
{
public:
    static void SetUpTestSuite() { SetUpAnimationPlayer(); }

protected:
    void SetUp() override { GetTimeManager()->SetTime(0.0); }
    void TearDown() override { SettleManagedHeap(); }

    DestroyNewGameObjects m_GameObjects;
};

class AnimationComponentSteps : public AnimationComponentScript
{
};
} // namespace

TEST_P(AnimationComponentScript, Passes)
{
    RunScriptCase(AnimationTestsAssembly().GetClass("AnimationComponentTests"), GetParam(), ClassID(AnimationClip));
}

INSTANTIATE_TEST_SUITE_P(AnimationComponentTests, AnimationComponentScript, ::testing::ValuesIn(kComponentCases),
                         ScriptCaseName);

TEST(AnimationComponentScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(AnimationTestsAssembly().GetClass("AnimationComponentTests"), kComponentCases);
    ExpectEveryTestListed(AnimationTestsAssembly().GetClass("SkinnedMeshTests"), kSkinnedCases);
}

// A clip queued behind a playing Once clip waits while its layer is busy,
// starts in the update that finds the layer free, and leaves the states once
// it has stopped.
TEST_F(AnimationComponentSteps, QueuedCloneStartsWhenTheLayerIsFreeAndLeavesAfter)
{
    DestroyNewObjectsOf clips(ClassID(AnimationClip));
    LogCapture log;
    Step("StartQueue");
    UpdateAnimationsAt(1.0);
    Step("CheckQueueWaiting");
    UpdateAnimationsAt(2.5);
    Step("CheckQueueStarted");
    UpdateAnimationsAt(10.0);
    UpdateAnimationsAt(10.5);
    Step("CheckQueueRemoved");
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// The clip's event reaches the script's method with a lent event that names
// its state, refuses changes and is out of scope after the call.
TEST_F(AnimationComponentSteps, EventReachesTheScriptWithALentEvent)
{
    DestroyNewObjectsOf clips(ClassID(AnimationClip));
    LogCapture log;
    Step("StartEvents");
    UpdateAnimationsAt(0.25);
    UpdateAnimationsAt(0.75);
    Step("CheckEventDelivered");
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// A handler that removes the clip whose event it receives and deactivates its
// game object: the state lives until its events are walked, and the clip's
// later event is not delivered.
TEST_F(AnimationComponentSteps, HandlerRemovingItsClipAndDeactivatingEndsTheEvents)
{
    DestroyNewObjectsOf clips(ClassID(AnimationClip));
    LogCapture log;
    Step("StartRemovingEvents");
    UpdateAnimationsAt(0.25);
    UpdateAnimationsAt(0.75);
    UpdateAnimationsAt(1.0);
    Step("CheckRemovedDuringEvent");
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// ---------------------------------------------------------------------------
// Skinned mesh renderers own a vertex buffer of the device: these run on a
// headless one, and their game objects go before it does.

namespace
{
class SkinnedMeshScriptTest : public HeadlessDeviceTest
{
public:
    static void SetUpTestSuite() { SetUpAnimationPlayer(); }

protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        m_GameObjects.reset(new DestroyNewGameObjects());
        m_Meshes.reset(new DestroyNewObjectsOf(ClassID(Mesh)));
    }

    void TearDown() override
    {
        m_GameObjects.reset();
        m_Meshes.reset();
        HeadlessDeviceTest::TearDown();
    }

    std::unique_ptr<DestroyNewGameObjects> m_GameObjects;
    std::unique_ptr<DestroyNewObjectsOf> m_Meshes;
};

class SkinnedMeshScript : public SkinnedMeshScriptTest, public ::testing::WithParamInterface<ScriptCase>
{
};
} // namespace

TEST_P(SkinnedMeshScript, Passes)
{
    RunScriptCase(AnimationTestsAssembly().GetClass("SkinnedMeshTests"), GetParam(), ClassID(Mesh));
}

INSTANTIATE_TEST_SUITE_P(SkinnedMeshTests, SkinnedMeshScript, ::testing::ValuesIn(kSkinnedCases), ScriptCaseName);

// Bones moved by a script bend the quad: its bounds follow when first read,
// and, updating offscreen, after each frame's skinning.
TEST_F(SkinnedMeshScriptTest, SkinnedQuadFollowsItsBones)
{
    LogCapture log;
    MonoClass* steps = AnimationTestsAssembly().GetClass("SkinnedMeshSteps");
    CallStatic(steps, "StartSkin");
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    CallStatic(steps, "CheckSkinMoved");
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}
