/*
 * These tests drive Animation components through their public calls and read back states, weights,
 * queues, list membership and the root's x. A typical test makes clips and a component through the
 * fixture, starts playback by state name, moves the clock with UpdateAt and checks the result. The
 * clips move x linearly from 0 to 1 over their length, so x shows how far a clip has played: 0.25
 * means a quarter. States are built only when something asks for them, and some calls drop or
 * replace them, so a state pointer holds only until such a call. UpdateAt updates the component
 * directly, whether or not the manager lists it.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Animation/AnimationComponentTestSupport.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The Animation component: its states, playback control, queues, clips,
// culling and stored form.

namespace
{
// Passed together as first and last frame, these two ask for an open range, that is, the whole
// clip.
const int kMinFrame = std::numeric_limits<int>::min();
const int kMaxFrame = std::numeric_limits<int>::max();

// Returns the names in the order in which the component holds its states, so comparing the result
// checks the order as well as the content.
std::vector<std::string> StateNames(const Animation& animation)
{
    std::vector<std::string> names;
    for (const AnimationState* state : animation.GetAnimationStates())
        names.push_back(state->GetName());
    return names;
}
} // namespace

TEST_F(AnimationComponentTest, PlayBuildsStatesAndCrossFadesInZeroTime)
{
    // The mode given to the last Play call, and whether the state on layer 1 should survive it.
    struct Case
    {
        int mode;
        bool otherLayerKeepsPlaying;
    };
    // Playing run on layer 0 must leave wave on layer 1 alone with kStopSameLayer, but disable it
    // and zero its weight with kStopAll.
    const Case cases[] = {{Animation::kStopSameLayer, true}, {Animation::kStopAll, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Animation& animation = MakeAnimation("a", {&MakeClip("walk"), &MakeClip("run"), &MakeClip("wave")});
        // Attaching clips builds no states when automatic play is off, and a component without
        // states is not registered with the manager.
        EXPECT_TRUE(animation.GetAnimationStates().empty());
        EXPECT_FALSE(Manager().IsInFrameList(animation)) << "nothing to play yet";

        // Asking for one state builds all three and registers the component. The layer has to be
        // set before the Play calls; otherwise playing walk would stop wave, as both would be on
        // layer 0.
        animation.GetState("wave")->SetLayer(1);
        EXPECT_EQ(3u, animation.GetAnimationStates().size());
        EXPECT_TRUE(Manager().IsInFrameList(animation));
        animation.Play("wave", Animation::kStopSameLayer);
        animation.Play("walk", Animation::kStopSameLayer);
        EXPECT_TRUE(animation.Play("run", c.mode));

        AnimationState& run = *animation.GetState("run");
        AnimationState& walk = *animation.GetState("walk");
        AnimationState& wave = *animation.GetState("wave");
        EXPECT_TRUE(run.GetEnabled());
        EXPECT_EQ(1.0F, run.GetWeight());
        // A fade of zero length is finished inside the call: the weight is already 1 and the
        // fading flag is clear, with no update in between.
        EXPECT_EQ(0, run.GetFlags() & AnimationState::kFading);
        EXPECT_FALSE(walk.GetEnabled());
        EXPECT_EQ(0.0F, walk.GetWeight());
        EXPECT_EQ(c.otherLayerKeepsPlaying, wave.GetEnabled());
        EXPECT_EQ(c.otherLayerKeepsPlaying ? 1.0F : 0.0F, wave.GetWeight());
    }
}

TEST_F(AnimationComponentTest, CrossFadeFadesTheOthersOfItsLayerAndStopsThem)
{
    // Looping clips do not stop at their end, so a state that stops in this test was stopped by
    // the fade.
    Animation& animation =
        MakeAnimation("a", {&MakeClip("walk"), &MakeClip("run"), &MakeClip("wave")}, false, kWrapModeLoop);
    animation.GetState("wave")->SetLayer(1);
    animation.Play("wave", Animation::kStopSameLayer);
    animation.Play("walk", Animation::kStopSameLayer);
    AnimationState& run = *animation.GetState("run");
    AnimationState& walk = *animation.GetState("walk");
    AnimationState& wave = *animation.GetState("wave");

    // The fade begins at clock time 0 and takes 0.3 seconds. The new state is enabled at once but
    // starts at weight 0, while walk is only marked to stop when its own fade is over.
    animation.CrossFade("run", 0.3F, Animation::kStopSameLayer);
    EXPECT_TRUE(run.GetEnabled());
    EXPECT_EQ(0.0F, run.GetWeight());
    EXPECT_NE(0, walk.GetFlags() & AnimationState::kStopWhenFaded);

    // Halfway through the fade, 0.15 / 0.3 = 0.5: run has risen from 0 and walk has fallen from 1
    // to the same weight. Wave is on another layer and keeps its full weight.
    UpdateAt(animation, 0.15);
    EXPECT_NEAR(0.5F, run.GetWeight(), 1e-4F);
    EXPECT_NEAR(0.5F, walk.GetWeight(), 1e-4F);
    EXPECT_TRUE(walk.GetEnabled());
    EXPECT_EQ(1.0F, wave.GetWeight());

    // The fade ended at 0.3, so the weights must be held at their targets; carrying the line on to
    // 0.4 would give run 1.33 and walk -0.33.
    UpdateAt(animation, 0.4);
    EXPECT_FALSE(walk.GetEnabled()) << "stopped once faded out";
    EXPECT_EQ(0.0F, walk.GetWeight());
    EXPECT_EQ(1.0F, run.GetWeight());
    EXPECT_TRUE(wave.GetEnabled()) << "another layer";
}

TEST_F(AnimationComponentTest, PlayQueuedStartsAcloneWhenItsLayerIsFreeAndRemovesItAfter)
{
    // With the once mode walk stops by itself after one second, which is what frees the layer for
    // the queued clone.
    Animation& animation = MakeAnimation("a", {&MakeClip("walk"), &MakeClip("run")}, false, kWrapModeOnce);
    animation.Play("walk", Animation::kStopSameLayer);
    // A sample builds the curve tables that the clone shares.
    UpdateAt(animation, 0.0);
    ASSERT_NE(nullptr, animation.GetState("run")->GetCurves());
    // Queueing adds a separate state for the same clip, so run's own state stays as it is. That
    // makes three states: walk, run and the clone.
    AnimationState* clone =
        animation.QueueCrossFade("run", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("run - Queued Clone", clone->GetName());
    EXPECT_NE(0, clone->GetFlags() & AnimationState::kIsClone);
    EXPECT_EQ(animation.GetState("run")->GetClip(), clone->GetClip());
    EXPECT_EQ(animation.GetState("run")->GetCurves(), clone->GetCurves()) << "shares the curve table";
    EXPECT_EQ(3u, animation.GetAnimationStates().size());
    EXPECT_EQ(1u, animation.GetQueued().size());

    // Walk is halfway through its second and still holds layer 0, so the entry stays in the queue.
    UpdateAt(animation, 0.5);
    EXPECT_FALSE(clone->GetEnabled()) << "walk still plays on its layer";
    EXPECT_EQ(1u, animation.GetQueued().size());

    // Walk passes its end and stops: the clone starts in the same update.
    UpdateAt(animation, 1.1);
    EXPECT_FALSE(animation.GetState("walk")->GetEnabled());
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_EQ(1.0F, clone->GetWeight());
    EXPECT_TRUE(animation.GetQueued().empty());

    // The clone started at 1.1 and lasts one second. At 1.5 it has played 0.4 seconds and is still
    // listed; at 2.3 it is past its end near 2.1 and is dropped. The clone pointer is not read
    // after that update, because the state has left the component.
    UpdateAt(animation, 1.5);
    EXPECT_EQ(3u, animation.GetAnimationStates().size());
    UpdateAt(animation, 2.3);
    EXPECT_EQ((std::vector<std::string>{"walk", "run"}), StateNames(animation)) << "the clone went when it stopped";
}

TEST_F(AnimationComponentTest, QueuedEntryOfModeFourWaitsForEveryLayerWithoutHoldingUpOthers)
{
    // In both orders the layer-0 entry starts; the entry of mode 4 waits
    // while the layer-1 state plays, and does not hold up the one behind it.
    for (const bool waitingFirst : {false, true})
    {
        SCOPED_TRACE(waitingFirst);
        // Walk itself is never played here, so layer 0 is free from the start, while wave keeps
        // layer 1 busy for one second.
        Animation& animation = MakeAnimation("a", {&MakeClip("walk"), &MakeClip("wave")}, false, kWrapModeOnce);
        animation.GetState("wave")->SetLayer(1);
        animation.Play("wave", Animation::kStopSameLayer);
        AnimationState* sameLayer = nullptr;
        AnimationState* allLayers = nullptr;
        if (waitingFirst)
            allLayers = animation.QueueCrossFade("walk", 0.0F, Animation::kCompleteOthers, Animation::kStopAll);
        // Both entries are clones of walk, so the checks below tell them apart by pointer and not
        // by name.
        sameLayer = animation.QueueCrossFade("walk", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer);
        if (!waitingFirst)
            allLayers = animation.QueueCrossFade("walk", 0.0F, Animation::kCompleteOthers, Animation::kStopAll);
        ASSERT_TRUE(sameLayer != nullptr && allLayers != nullptr);

        // The first pass plays wave from 0 to 0.5. The clock is not set back, so the second pass
        // starts wave at 0.5 and updates at that same time; in both passes wave is still playing.
        UpdateAt(animation, 0.5);
        EXPECT_TRUE(sameLayer->GetEnabled()) << "layer 0 is free";
        EXPECT_FALSE(allLayers->GetEnabled()) << "waits while anything plays";
        // The entry that started has left the queue, even when it was behind the waiting one. The
        // size is asserted because the next line reads the front element.
        ASSERT_EQ(1u, animation.GetQueued().size());
        EXPECT_EQ(allLayers, animation.GetQueued().front().state);
        // Clears this pass's objects before the next one makes others with the same names.
        DestroyMade();
    }
}

TEST_F(AnimationComponentTest, QueueModePlayNowCrossFadesTheCloneAtOnce)
{
    Animation& animation = MakeAnimation("a", {&MakeClip("walk"), &MakeClip("run")});
    animation.Play("walk", Animation::kStopSameLayer);
    // With kPlayNow the clone never enters the queue. The zero fade time makes it replace walk
    // within the call, so no update is needed before the checks.
    AnimationState* clone = animation.QueueCrossFade("run", 0.0F, Animation::kPlayNow, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, clone);
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_FALSE(animation.GetState("walk")->GetEnabled());
    EXPECT_TRUE(animation.GetQueued().empty());
}

TEST_F(AnimationComponentTest, AddClipAttachesTheClipItselfOrACopy)
{
    // The clip itself is attached only if the requested name is its own, the range is open and no
    // loop frame is added. Changing any one of these gives a separate copy, and the original is
    // left as it was.
    struct Case
    {
        const char* name;
        // Frames count at 60 a second, so 0 to 60 ends at 60 / 60 = 1 second. The table also gives
        // the pair reversed, as 60 to 0, and expects the same end.
        int firstFrame;
        int lastFrame;
        bool addLoopFrame;
        bool attachesItself;
        // In seconds. The two-second clip has its end at frame 120; the loop frame moves the
        // copy's end to 121, and 121 / 60 is about 2.017.
        float end; // of the attached clip's range
    };
    // The clip runs from 0 to 2 seconds at 60 frames a second.
    const Case cases[] = {
        {"walk", kMinFrame, kMaxFrame, false, true, 2.0F},
        {"other", kMinFrame, kMaxFrame, false, false, 2.0F},
        {"walk", 0, 60, false, false, 1.0F},
        {"walk", 60, 0, false, false, 1.0F},
        // An open range with a loop frame: one frame after the clip's end.
        {"walk", kMinFrame, kMaxFrame, true, false, 121.0F / 60.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.firstFrame) + " " + std::to_string(c.lastFrame));
        AnimationClip& clip = MakeClip("walk", 2.0F);
        Animation& animation = MakeAnimation("a", {});
        animation.AddClip(clip, c.name, c.firstFrame, c.lastFrame, c.addLoopFrame);
        ASSERT_EQ(1, animation.GetClipCount());
        AnimationClip* attached = animation.GetClips()[0];
        ASSERT_NE(nullptr, attached);
        // A copy is made inside AddClip, so the fixture does not know it. Adding its ID here lets
        // DestroyMade destroy it; the original was already listed by MakeClip.
        if (!c.attachesItself)
            m_ObjectIDs.push_back(attached->GetInstanceID());
        EXPECT_EQ(c.attachesItself, attached == &clip);
        EXPECT_STREQ(c.name, attached->GetName());
        EXPECT_NEAR(c.end, attached->GetRange().second, 1e-5F);
        EXPECT_FLOAT_EQ(2.0F, clip.GetRange().second) << "the original stays whole";
    }
}

TEST_F(AnimationComponentTest, AddClipReplacesTheEntryAndTheStateOfThatName)
{
    AnimationClip& walk = MakeClip("walk");
    AnimationClip& other = MakeClip("other", 3.0F);
    Animation& animation = MakeAnimation("a", {&walk, &MakeClip("run")});
    // Without states nothing is built.
    animation.AddClip(other, "walk", kMinFrame, kMaxFrame, false);
    // The clip's own name is other, so asking for walk attached a copy, which needs the fixture's
    // cleanup. It took over the existing entry, and the count stays at 2.
    m_ObjectIDs.push_back(animation.GetClips()[0].GetInstanceID());
    EXPECT_EQ(2, animation.GetClipCount());
    EXPECT_TRUE(animation.GetAnimationStates().empty());
    EXPECT_NE(&walk, static_cast<AnimationClip*>(animation.GetClips()[0]));

    // From here on states exist, so the next AddClip has to replace the state as well as the clip
    // entry.
    animation.BuildAnimationStates();
    AnimationClip& again = MakeClip("walk", 4.0F);
    // Without a name the clip goes in under its own, walk, and is attached itself. It takes the
    // old entry's place at index 0 in the clip list, although its state moves to the end of the
    // state list.
    animation.AddClip(again);
    EXPECT_EQ(2, animation.GetClipCount());
    EXPECT_EQ(&again, static_cast<AnimationClip*>(animation.GetClips()[0]));
    EXPECT_EQ((std::vector<std::string>{"run", "walk"}), StateNames(animation)) << "the new state goes last";
    EXPECT_EQ(&again, animation.GetState("walk")->GetClip());
    EXPECT_NE(0, animation.GetDirtyMask() & Animation::kRebindDirtyMask);
}

TEST_F(AnimationComponentTest, RemoveClipByNameAndByClip)
{
    AnimationClip& walk = MakeClip("walk");
    AnimationClip& run = MakeClip("run");
    // Walk is listed twice on purpose, and each entry gets a state of its own: three states plus
    // the two queued clones make the five checked below.
    Animation& animation = MakeAnimation("a", {&walk, &run, &walk});
    animation.Play("walk", Animation::kStopSameLayer);
    AnimationState* walkClone =
        animation.QueueCrossFade("walk", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer);
    animation.QueueCrossFade("run", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, walkClone);
    EXPECT_EQ(5u, animation.GetAnimationStates().size());

    // By name: every entry of that name and the states of exactly that name.
    animation.RemoveClip("walk");
    EXPECT_EQ(1, animation.GetClipCount());
    EXPECT_EQ((std::vector<std::string>{"run", "walk - Queued Clone", "run - Queued Clone"}), StateNames(animation));

    // By clip: the clones of the clip go too, and so do their queue entries.
    animation.RemoveClip(run);
    // Only run's clone was tied to the removed clip, so walk's clone remains both as a state and
    // as the one queue entry.
    EXPECT_EQ(0, animation.GetClipCount());
    EXPECT_EQ((std::vector<std::string>{"walk - Queued Clone"}), StateNames(animation));
    EXPECT_EQ(1u, animation.GetQueued().size());
    EXPECT_EQ(walkClone, animation.GetQueued().front().state);

    // Unknown names change nothing.
    const int dirty = animation.GetDirtyMask();
    animation.RemoveClip("missing");
    EXPECT_EQ(dirty, animation.GetDirtyMask());
}

TEST_F(AnimationComponentTest, JustStoppedOnceStateIsSampledAtItsFinalPose)
{
    Animation& animation = MakeAnimation("a", {&MakeClip("walk")}, false, kWrapModeOnce);
    animation.Play("walk", Animation::kStopSameLayer);
    UpdateAt(animation, 0.5);
    EXPECT_NEAR(0.5F, RootX(animation), 1e-5F);

    // Past the end the state fades out in no time and stops in this update;
    // the pose is that of its end, not of the previous frame.
    UpdateAt(animation, 1.2);
    EXPECT_NEAR(1.0F, RootX(animation), 1e-5F);
    // The state still shaped the pose in the update that stopped it, yet afterwards it reads as
    // stopped. The saved time is held at the clip's end, 1.0, and not at the clock's 1.2.
    AnimationState& walk = *animation.GetState("walk");
    EXPECT_FALSE(walk.GetEnabled());
    EXPECT_EQ(0.0F, walk.GetWeight()) << "its weight is restored";
    EXPECT_FLOAT_EQ(1.0F, walk.GetSavedTime());
    EXPECT_FLOAT_EQ(0.0F, walk.GetWrappedTime()) << "rewound by the stop";
}

TEST_F(AnimationComponentTest, CullingKeepsTheComponentOutUntilARendererIsVisible)
{
    Animation& animation = MakeAnimation("a", {&MakeClip("walk")}, false, kWrapModeLoop);
    animation.Play("walk", Animation::kStopSameLayer);
    EXPECT_TRUE(Manager().IsInFrameList(animation));

    // Turning culling on starts the count of visible renderers at 0, which takes the component off
    // the frame list although walk is playing.
    animation.SetUseVisibilityCulling();
    EXPECT_EQ(0, animation.GetVisibleRendererCount());
    EXPECT_FALSE(Manager().IsInFrameList(animation));

    // The clock is set by hand and the manager does the update, since UpdateAt would call the
    // component directly and bypass the list being tested.
    m_Time->SetTime(0.25);
    Manager().Update();
    EXPECT_EQ(0.0, animation.GetState("walk")->GetLastUpdateTime()) << "culled: not updated";

    // The first visible renderer brings it back and catches the pose up.
    animation.SetVisible(true);
    EXPECT_TRUE(Manager().IsInFrameList(animation));
    EXPECT_EQ(0.25, animation.GetState("walk")->GetLastUpdateTime());
    EXPECT_NEAR(0.25F, RootX(animation), 1e-5F);

    // Calls are counted, not just remembered: the count goes to 2, back to 1 and then to 0, and
    // only the last step takes the component off the list.
    animation.SetVisible(true);
    animation.SetVisible(false);
    EXPECT_TRUE(Manager().IsInFrameList(animation)) << "one renderer is still visible";
    animation.SetVisible(false);
    EXPECT_FALSE(Manager().IsInFrameList(animation));
    // The count must stop at 0. One step lower would be -1, the value that stands for no culling
    // at all.
    animation.SetVisible(false);
    EXPECT_EQ(0, animation.GetVisibleRendererCount()) << "an unpaired call cannot turn culling off";
}

TEST_F(AnimationComponentTest, SetVisibleIsIgnoredWithoutCulling)
{
    // Without culling the count stays at -1, and visibility calls must not move it, or the
    // component would start to be culled.
    Animation& animation = MakeAnimation("a", {&MakeClip("walk")});
    animation.SetVisible(true);
    animation.SetVisible(false);
    EXPECT_EQ(-1, animation.GetVisibleRendererCount());
}

TEST_F(AnimationComponentTest, MissingAndForeignStatesAreReported)
{
    Animation& animation = MakeAnimation("a", {&MakeClip("walk"), &MakeClip("run")});
    Animation& other = MakeAnimation("b", {&MakeClip("jump")});
    animation.Play("walk", Animation::kStopSameLayer);

    LogCapture log;
    // Play by name returns true even when the state is missing, so the return value does not show
    // the failure; only the logged error does.
    EXPECT_TRUE(animation.Play("missing", Animation::kStopSameLayer));
    animation.CrossFade("missing", 0.3F, Animation::kStopSameLayer);
    EXPECT_EQ(nullptr,
              animation.QueueCrossFade("missing", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer));
    const std::string notFound = "The animation state missing could not be played because it couldn't be found!\n"
                                 "Please attach the an animation clip with name missing or call this function only "
                                 "for existing animations.";
    // One error for each of the three calls: Play, CrossFade and QueueCrossFade.
    EXPECT_EQ(3, log.CountExact(notFound, kError)) << log.Dump();
    EXPECT_TRUE(animation.GetState("walk")->GetEnabled()) << "a missing name changes nothing";

    // A state of another component still stops this one's states of its
    // layer, then is reported.
    log.Clear();
    // The order matters here: walk is stopped on this component before the foreign state is
    // rejected, and jump is not started on its own component either.
    animation.CrossFade(*other.GetState("jump"), 0.0F, Animation::kStopSameLayer);
    animation.Blend(*other.GetState("jump"), 1.0F, 0.3F);
    EXPECT_EQ(nullptr, animation.QueueCrossFade(*other.GetState("jump"), 0.0F, Animation::kCompleteOthers,
                                                Animation::kStopSameLayer));
    const std::string notAttached =
        "The animation state jump could not be played because it is not attached to the animation component!\n"
        "You have to provide an animation state that is attached to the same animation component.";
    EXPECT_EQ(3, log.CountExact(notAttached, kError)) << log.Dump();
    ASSERT_FALSE(log.Entries().empty());
    // The error points to the component that was called, not to the one that owns the state.
    EXPECT_EQ(&animation, log.Entries()[0].context);
    EXPECT_FALSE(animation.GetState("walk")->GetEnabled());
    EXPECT_FALSE(other.GetState("jump")->GetEnabled());
}

TEST_F(AnimationComponentTest, DefaultClipThatIsNotAttachedWarns)
{
    Animation& animation = MakeAnimation("a", {&MakeClip("walk")});
    LogCapture log;
    // The default clip can be set without being in the clip list; the mismatch is found only when
    // Play is called without a name, which then returns false.
    animation.SetClip(PPtr<AnimationClip>(&MakeClip("loose")));
    EXPECT_FALSE(animation.Play(Animation::kStopAll));
    EXPECT_EQ(1, log.CountExact("Default clip could not be found in attached animations list.", kWarning))
        << log.Dump();

    log.Clear();
    animation.SetClip(PPtr<AnimationClip>());
    EXPECT_FALSE(animation.Play(Animation::kStopAll));
    EXPECT_EQ(0u, log.Count()) << "a null default clip is silent";
}

TEST_F(AnimationComponentTest, PlayAutomaticallyStartsTheDefaultClipOnActivation)
{
    // MakeAnimation sets the clips and the flag before it attaches the component, so walk, the
    // first clip and thus the default, starts on attaching without a Play call.
    Animation& animation = MakeAnimation("a", {&MakeClip("walk"), &MakeClip("run")}, true);
    EXPECT_TRUE(animation.IsPlaying("walk"));
    EXPECT_FALSE(animation.IsPlaying("run"));

    animation.GetGameObject().Deactivate();
    EXPECT_TRUE(animation.GetAnimationStates().empty()) << "deactivation releases the states";
    EXPECT_FALSE(Manager().IsInFrameList(animation));
    // The states were released, so activation has to build them again and start the default clip
    // afresh.
    animation.GetGameObject().Activate();
    EXPECT_TRUE(animation.IsPlaying("walk"));
    EXPECT_TRUE(Manager().IsInFrameList(animation));
}

TEST_F(AnimationComponentTest, LevelLoadDeactivationKeepsStatesAndRegistration)
{
    // The kind of deactivation, and whether states, queue and manager registration should outlive
    // it.
    struct Case
    {
        Torvu::DeactivateOperation operation;
        bool keeps;
    };
    const Case cases[] = {{Torvu::kDeactivateForLevelLoad, true}, {Torvu::kNormalDeactivate, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        // The case before may leave the clock at 0.5, while the times below count from 0.
        m_Time->SetTime(0.0);
        Animation& animation = MakeAnimation("a", {&MakeClip("walk"), &MakeClip("run")}, false, kWrapModeLoop);
        animation.Play("walk", Animation::kStopSameLayer);
        animation.QueueCrossFade("run", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer);
        UpdateAt(animation, 0.25);
        ASSERT_TRUE(Manager().IsInFrameList(animation));

        animation.GetGameObject().Deactivate(c.operation);
        EXPECT_EQ(c.keeps, Manager().IsInFrameList(animation));
        // The three states are walk, run and the queued clone of run; a normal deactivation drops
        // them together with the queue entry.
        EXPECT_EQ(c.keeps ? 3u : 0u, animation.GetAnimationStates().size());
        EXPECT_EQ(c.keeps ? 1u : 0u, animation.GetQueued().size());

        // A released component (no automatic play) has nothing to update.
        animation.GetGameObject().Activate();
        EXPECT_EQ(c.keeps, Manager().IsInFrameList(animation));
        if (c.keeps)
        {
            EXPECT_TRUE(animation.IsPlaying("walk"));
            // Walk had reached 0.25 before the deactivation and plays on by 0.25, so x is 0.5. A
            // restarted state would lag behind.
            UpdateAt(animation, 0.5);
            EXPECT_NEAR(0.5F, RootX(animation), 1e-5F) << "playback goes on where it was";
        }
        DestroyMade();
    }
}

TEST_F(AnimationComponentTest, SetClipsDropsTheStatesBuiltFromTheOldList)
{
    AnimationClip& walk = MakeClip("walk");
    Animation& animation = MakeAnimation("a", {&walk, &MakeClip("run")});
    animation.Play("walk", Animation::kStopSameLayer);
    animation.QueueCrossFade("run", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer);
    // Sampling once binds the old clips, so the last check can show that the new list does not
    // play through those old bindings.
    UpdateAt(animation, 0.25);
    ASSERT_EQ(3u, animation.GetAnimationStates().size());

    // Walk is in both lists, yet its state is dropped too: the states are not matched against the
    // new list but built again from it.
    animation.SetClips({PPtr<AnimationClip>(&MakeClip("jump", 2.0F)), PPtr<AnimationClip>(&walk)});
    EXPECT_TRUE(animation.GetAnimationStates().empty());
    EXPECT_TRUE(animation.GetQueued().empty()) << "the queued clone went with the states";
    EXPECT_EQ(nullptr, animation.GetState("run"));
    animation.Play("jump", Animation::kStopSameLayer);
    EXPECT_EQ(2u, animation.GetAnimationStates().size());
    // Jump starts at clock time 0.25 and lasts two seconds, so at 1.25 it has played one second
    // and x is 1 / 2 = 0.5.
    UpdateAt(animation, 1.25);
    EXPECT_NEAR(0.5F, RootX(animation), 1e-5F) << "sampled through fresh bindings";
}

TEST_F(AnimationComponentTest, StatesSortByLayerThenByName)
{
    struct Entry
    {
        const char* name;
        int layer;
    };
    // Entered out of order, with a negative layer and two names that differ only in case.
    const Entry entries[] = {{"b", 0}, {"a", 0}, {"d", 2}, {"c", 1}, {"e", -1}, {"C", 1}};
    std::vector<AnimationClip*> clips;
    for (const Entry& e : entries)
        clips.push_back(&MakeClip(e.name));
    Animation& animation = MakeAnimation("a", clips);
    for (const Entry& e : entries)
        animation.GetState(e.name)->SetLayer(e.layer);
    animation.SortAnimationStates();
    // Both keys run downwards: layers 2, 1, 0, -1, and within a layer the greater name first. Case
    // counts, and lower-case letters have the higher character codes, so c comes before C just as
    // b comes before a.
    EXPECT_EQ((std::vector<std::string>{"d", "c", "C", "b", "a", "e"}), StateNames(animation));
    EXPECT_EQ(0, animation.GetDirtyMask() & Animation::kLayersDirtyMask);
    EXPECT_EQ(0u, animation.GetActiveStateMask());
}

TEST_F(AnimationComponentTest, StopRewindAndIsPlayingByName)
{
    Animation& animation = MakeAnimation("a", {&MakeClip("walk"), &MakeClip("wave")}, false, kWrapModeLoop);
    animation.GetState("wave")->SetLayer(1);
    animation.Play("walk", Animation::kStopSameLayer);
    animation.Play("wave", Animation::kStopSameLayer);
    UpdateAt(animation, 0.4);
    EXPECT_TRUE(animation.IsPlayingLayer(1));
    EXPECT_FALSE(animation.IsPlayingLayer(2));

    // Rewinding by name puts only that state back to 0; wave keeps the 0.4 seconds it has played.
    animation.Rewind("walk");
    EXPECT_EQ(0.0F, animation.GetState("walk")->GetTime());
    EXPECT_NEAR(0.4F, animation.GetState("wave")->GetTime(), 1e-5F);
    animation.Stop("wave");
    EXPECT_FALSE(animation.IsPlaying("wave"));
    // Without a name the question is whether any state plays, and walk still does after wave was
    // stopped.
    EXPECT_TRUE(animation.IsPlaying());
    animation.Stop();
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_FALSE(animation.IsPlaying("missing"));
}

TEST_F(AnimationComponentTest, AnimatePhysicsMovesTheComponentBetweenLists)
{
    Animation& animation = MakeAnimation("a", {&MakeClip("walk")});
    // Building the states is enough to register the component; nothing has to be playing.
    animation.BuildAnimationStates();
    EXPECT_TRUE(Manager().IsInFrameList(animation));
    animation.SetAnimatePhysics(true);
    EXPECT_TRUE(Manager().IsInFixedList(animation));
    EXPECT_FALSE(Manager().IsInFrameList(animation));

    // Outside play mode everything is updated per frame.
    gIsWorldPlaying = false;
    // The list is chosen when the component is registered, so changing the world flag needs this
    // call to take effect. TearDown sets the flag back for later tests.
    animation.AddToManager();
    EXPECT_TRUE(Manager().IsInFrameList(animation));
    // Switching the flag off and on again makes the component choose its list anew, and outside
    // play mode it still gets the frame list.
    animation.SetAnimatePhysics(false);
    animation.SetAnimatePhysics(true);
    EXPECT_TRUE(Manager().IsInFrameList(animation));
}

TEST_F(AnimationComponentTest, StoredFormRoundTripsAndReadsTheOldPhysicsName)
{
    AnimationClip& walk = MakeClip("walk");
    AnimationClip& run = MakeClip("run");
    SerializedClassCase c;
    c.name = "Animation";
    c.classID = ClassID(Animation);
    // The clips are captured by reference and must outlive the calls. The same factory makes the
    // object whose field layout and bytes are examined further down.
    c.make = [&]
    {
        Animation* animation = static_cast<Animation*>(Object::Produce(ClassID(Animation)));
        animation->SetClip(PPtr<AnimationClip>(&run));
        animation->SetClips({PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(&run)});
        animation->SetWrapMode(kWrapModePingPong);
        animation->SetPlayAutomatically(false);
        animation->SetAnimatePhysics(true);
        return animation;
    };
    ExpectRoundTrips(c);

    ObjectHandle original(c.make());
    TypeTree tree;
    GenerateTypeTree(*original, tree);
    EXPECT_EQ(2, tree.m_Version);
    // One stored field: its name, its type name, and whether its flags include a bit of
    // kSettingFieldMask.
    struct Field
    {
        const char* name;
        const char* type;
        bool setting;
    };
    const Field fields[] = {{"m_Animation", "PPtr<AnimationClip>", true},
                            {"m_Animations", "vector", true},
                            {"m_WrapMode", "int", true},
                            {"m_PlayAutomatically", "bool", true},
                            {"m_AnimatePhysics", "bool", false}};
    // Skips whatever is stored ahead of the component's own fields. From m_Animation on, the five
    // fields must follow one another in the order of the table; if the first is absent, the search
    // stops at the end and the assertion in the loop reports it.
    TypeTree::const_iterator node = tree.m_Children.begin();
    while (node != tree.m_Children.end() && node->m_FieldName != "m_Animation")
        ++node;
    for (const Field& f : fields)
    {
        ASSERT_NE(tree.m_Children.end(), node) << f.name;
        EXPECT_EQ(f.name, node->m_FieldName);
        EXPECT_EQ(f.type, node->m_TypeName) << f.name;
        EXPECT_EQ(f.setting, (node->m_MetaFlags & kSettingFieldMask) != 0) << f.name;
        ++node;
    }

    // Data stored under the old name of the physics flag.
    const Bytes data = WriteNative(*original);
    // Only the field's name differs in this tree. Order and types stay the same, so the bytes
    // written above still fit it.
    TypeTree old = tree;
    for (TypeTree& child : old.m_Children)
    {
        if (child.m_FieldName == "m_AnimatePhysics")
            child.m_FieldName = "m_PlayFixedFrameRate";
    }
    ObjectHandle copy(Object::Produce(ClassID(Animation)));
    SafeReadObjectFromBuffer(*copy, old, data.data(), static_cast<int>(data.size()));
    EXPECT_TRUE(static_cast<Animation&>(*copy).GetAnimatePhysics());
    // Reading the wrap mode as well shows that the renamed field did not disturb the reading of
    // the others.
    EXPECT_EQ(kWrapModePingPong, static_cast<Animation&>(*copy).GetWrapMode());
}

TEST_F(AnimationComponentTest, SyncLayerKeepsASortedSetOfLayers)
{
    Animation& animation = MakeAnimation("a", {});
    // Layers can be synced without clips or states. The five calls name three different layers, so
    // the repeated 3 and 1 must not be added twice, and the result is in ascending order.
    for (int layer : {3, 1, 3, 2, 1})
        animation.SyncLayer(layer);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), animation.GetSyncedLayers());
}
