/*
 * Drives AnimationState through a hand-run clock and checks wrapped times, stop times, fades and
 * the exact order of fired events. The fixture installs a recording deliverer as the
 * AnimationEventDelivery service: an update of the state calls it, it notes the event's name in
 * the Delivery behind gDelivery, then runs the test's onFire handler, which may move the state,
 * grow the clip or drop the state itself. Play builds a new clip and state and has to come before
 * Advance, which moves the clock and returns the names fired by that one update. Tests that need
 * the update's return value move m_Now themselves and clear the recorded names by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

// Animation states: wrapping, stop times, fades, and the events fired as time
// passes in each wrap mode.

namespace animation_state_tests
{
namespace
{
// The stop time of a state that has no end of its own, such as a looping one.
const float kInf = std::numeric_limits<float>::infinity();

// Builds a clip whose single curve runs from value 0 at time 0 to value 1 at `length`, so that it
// has an end even without events. Events are named by their place in eventTimes: {0.25, 0.5} gives
// "e0" and "e1". The caller has to destroy the clip.
AnimationClip* NewClip(const std::vector<float>& eventTimes, float length)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    std::vector<Keyframe> keys = {Keyframe(0, 0), Keyframe(length, 1)};
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    clip->SetCurve("", 23, nullptr, "m_Intensity", &curve);
    for (size_t i = 0; i < eventTimes.size(); i++)
    {
        AnimationEvent event;
        event.time = eventTimes[i];
        event.functionName = "e" + std::to_string(i);
        clip->AddEvent(event);
    }
    return clip;
}

// Owns an object made by Object::Produce for the length of a scope.
typedef std::unique_ptr<Object, ObjectDeleter> Handle;

// Lets go of a state with Release instead of delete, because a script may hold a reference too;
// Release deletes the state itself once no such reference is left.
struct StateDeleter
{
    void operator()(AnimationState* state) const { state->Release(); }
};
typedef std::unique_ptr<AnimationState, StateDeleter> StateHandle;

// What the installed delivery saw, and what a test makes the handler do.
struct Delivery
{
    // Names in the order of delivery. Advance empties it before its update; a test that updates
    // the state directly has to do so itself if it compares the whole list.
    std::vector<std::string> fired;
    // Runs after the name has been recorded, so an event counts as fired even if its handler ends
    // the pass. Left empty, nothing more happens.
    std::function<void(AnimationEvent&, AnimationState&)> onFire;
};
// Set while a fixture object lives and null otherwise. RecordEvent uses it unchecked, so events
// may be recorded only inside a fixture test.
Delivery* gDelivery = nullptr;

void RecordEvent(AnimationEvent& event, AnimationState& state, Torvu::Component&)
{
    // The event has to arrive with its sender already filled in, as a handler may look there for
    // the state.
    EXPECT_EQ(&state, event.stateSender);
    // Copied before the handler runs, since a handler may rewrite the event it is given.
    gDelivery->fired.push_back(event.functionName);
    if (gDelivery->onFire)
        gDelivery->onFire(event, state);
}
// Keeps no data: what is seen goes to the global Delivery, where the fixture and its handlers
// reach it.
class Recording final : public AnimationEventDelivery
{
public:
    void FireEvent(AnimationEvent& event, AnimationState& state, Torvu::Component& owner) override
    {
        RecordEvent(event, state, owner);
    }
};

// Holds one clip, one state and the clock that drives them. A test may call Play several times;
// each call replaces all three.
class AnimationStateEvents : public ::testing::Test
{
protected:
    AnimationStateEvents()
        : m_Service(&m_Deliverer)
        , m_Owner(Object::Produce(ClassID(Transform)))
    {
        gDelivery = &m_Delivery;
    }
    // The Delivery is a member and dies with the fixture, so the global pointer must not outlive
    // it.
    ~AnimationStateEvents() override { gDelivery = nullptr; }

    // A state on a clip of length 1 with events at the given times.
    AnimationState& Play(const std::vector<float>& eventTimes, int wrapMode, float speed = 1.0F)
    {
        // The earlier clip goes while the earlier state may still refer to it; the state drops its
        // clip pointer at that moment, and the next line then releases the state.
        m_Clip.reset(NewClip(eventTimes, 1.0F));
        m_State.reset(new AnimationState());
        m_State->Init("s", static_cast<AnimationClip*>(m_Clip.get()), 0.0, wrapMode);
        m_State->SetSpeed(speed);
        // Matches the start time given to Init. Left at the old value, a second Play in one test
        // would begin with a jump as long as the whole previous run.
        m_Now = 0.0;
        return *m_State;
    }

    // Advances by dt seconds and answers the events fired.
    std::vector<std::string> Advance(double dt)
    {
        m_Delivery.fired.clear();
        m_Now += dt;
        // The state gets the absolute time and finds the step from its own last update time.
        // Advance(0.0) is therefore a full pass with no time gone by.
        m_State->UpdateAnimationState(m_Now, Owner());
        return m_Delivery.fired;
    }

    // Updates want a component as the owner; a bare Transform without a game object serves here.
    Torvu::Component& Owner() { return *static_cast<Torvu::Component*>(m_Owner.get()); }
    AnimationClip& Clip() { return *static_cast<AnimationClip*>(m_Clip.get()); }

    // The order of these members matters. They are destroyed from the bottom up: the clip, state
    // and owner go first, then the service scope ends before the deliverer it points at, and the
    // Delivery goes last.
    Delivery m_Delivery;
    Recording m_Deliverer;
    ScopedService<AnimationEventDelivery> m_Service;
    Handle m_Owner;
    StateHandle m_State;
    Handle m_Clip;
    double m_Now = 0.0;
};

typedef std::vector<std::string> Names;

// A state that counts its deletions.
int gDeletedStates = 0;
struct CountedState : public AnimationState
{
    // Reached by the state's own deletion inside Release or ReleaseManaged. Tests set the counter
    // to 0 first, as it is shared by them.
    ~CountedState() override { gDeletedStates++; }
};

// Transforms on game objects of their own, destroyed with the scope.
class Transforms
{
public:
    // Goes backwards, so children made after their fathers are destroyed before them. Looking
    // objects up by ID skips one that is already gone, where a kept pointer would dangle.
    ~Transforms()
    {
        for (auto i = m_GameObjectIDs.rbegin(); i != m_GameObjectIDs.rend(); ++i)
        {
            if (Object* go = Object::IDToPointer(*i))
                DestroyObject(go);
        }
    }
    // A null father makes a root. The ID of the game object is what is remembered; the transform
    // is returned as a plain pointer that must not be used after this helper ends.
    Transform* Make(Transform* father)
    {
        Torvu::GameObject* go = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
        go->Reset();
        m_GameObjectIDs.push_back(go->GetInstanceID());
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        transform->Reset();
        go->AddComponent(transform);
        if (father != nullptr)
            transform->SetParent(father, 0);
        return transform;
    }

private:
    std::vector<int> m_GameObjectIDs;
};
} // namespace

TEST(AnimationState, WrapTimePerMode)
{
    struct Case
    {
        int mode;
        float time;
        float wrapped;
    };
    // Starts at 1 and not at 0, so forgetting to take the start off before wrapping gives a wrong
    // answer. Loop at 3.5: 2.5 past the start, less the length 2, is 0.5, hence 1.5. PingPong at
    // 3.5: 2.5 of a 4 second round trip is 0.5 on the way back, hence 2.5. At 5.5 a new round trip
    // has begun, 0.5 in, hence 1.5. Default leaves 4.0 alone although it is past the end.
    const std::pair<float, float> range(1.0F, 3.0F);
    const Case cases[] = {
        {kWrapModeLoop, 3.5F, 1.5F},         {kWrapModeLoop, 0.5F, 2.5F},     {kWrapModeOnce, 4.0F, 3.0F},
        {kWrapModeClampForever, 0.0F, 1.0F}, {kWrapModePingPong, 3.5F, 2.5F}, {kWrapModePingPong, 5.5F, 1.5F},
        {kWrapModePingPong, 0.5F, 1.5F},     {kWrapModeDefault, 4.0F, 4.0F},  {kWrapModeDefault, 2.0F, 2.0F},
        {kWrapModeLoop, 2.0F, 2.0F},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.wrapped, WrapTime(c.time, range, c.mode)) << c.mode << " " << c.time;
    // A zero-length range: one time, whatever the mode.
    for (int mode : {kWrapModeLoop, kWrapModePingPong, kWrapModeOnce})
        EXPECT_EQ(2.0F, WrapTime(7.0F, std::make_pair(2.0F, 2.0F), mode)) << mode;
}

TEST(AnimationState, InitSetsTheStopTimeByWrapMode)
{
    Handle clip(NewClip({}, 2.0F));
    AnimationClip& c = *static_cast<AnimationClip*>(clip.get());
    // A curve that loops past its last key has no end, so the Default mode, which goes by the
    // clip, gets an infinite stop time in the cases below.
    c.GetFloatCurves()[0].curve.SetPostInfinity(kWrapModeLoop);
    // The curve was edited in place, which the clip cannot notice; it has to be told before a
    // state asks for its times.
    c.ReportModified();
    struct Case
    {
        int mode;
        float stopTime;
    };
    const Case cases[] = {{kWrapModeOnce, 2.0F}, {kWrapModeDefault, kInf}, {kWrapModeLoop, kInf}};
    for (const Case& k : cases)
    {
        StateHandle state(new AnimationState());
        state->Init("run", &c, 5.0, k.mode);
        EXPECT_EQ(k.stopTime, state->GetStopTime()) << k.mode;
        EXPECT_EQ(3, state->GetDirtyMask());
        // Init's time argument becomes the last update time, from which the first update measures
        // its step.
        EXPECT_EQ(5.0, state->GetLastUpdateTime());
        EXPECT_EQ("run", state->GetName());
    }
    // The default mode stops at the playable end: with clamped curves, the last key.
    c.GetFloatCurves()[0].curve.SetPostInfinity(kWrapModeClampForever);
    c.ReportModified();
    // A new state, because a live one keeps its stop time until Init or SetWrapMode runs again.
    StateHandle state(new AnimationState());
    state->Init("run", &c, 0.0, kWrapModeDefault);
    EXPECT_EQ(2.0F, state->GetStopTime());
}

TEST(AnimationState, WeightTargetSpeed)
{
    AnimationState state;
    // The weight starts at 0. A fade of length 0 would mean dividing by zero; it gets the fixed
    // speed 1000 instead, which finishes it practically at once.
    state.SetWeightTarget(1.0F, 0.0F, false);
    EXPECT_EQ(1000.0F, state.GetFadeSpeed());
    state.SetWeightTargetImmediate(0.5F, false);
    // The distance is 0, so 0 / 2 would be a fade that never moves or ends. It takes the fixed
    // speed as well.
    state.SetWeightTarget(0.5F, 2.0F, false);
    EXPECT_EQ(1000.0F, state.GetFadeSpeed()) << "a target equal to the weight";

    AnimationState fading;
    // From 0 to 1 in half a second: 1 / 0.5 = 2 per second.
    fading.SetWeightTarget(1.0F, 0.5F, false);
    EXPECT_FLOAT_EQ(2.0F, fading.GetFadeSpeed());
    // On its own this would be 1 / 4 = 0.25 per second, slower than the 2 already running, so the
    // speed stays while the stop-when-faded flag is still taken over.
    fading.SetWeightTarget(1.0F, 4.0F, true);
    EXPECT_FLOAT_EQ(2.0F, fading.GetFadeSpeed()) << "the faster running fade stays";
    EXPECT_NE(0, fading.GetFlags() & AnimationState::kStopWhenFaded);
    fading.SetWeight(1.0F);
    // From 1 to 0 in 4 seconds is -0.25 per second. The sign gives the direction, and the faster
    // speed of the earlier upward fade does not carry over to a downward one.
    fading.SetWeightTarget(0.0F, 4.0F, false);
    EXPECT_FLOAT_EQ(-0.25F, fading.GetFadeSpeed());
}

TEST(AnimationState, DestroyedClipLeavesAHuskThatIsNeverUsed)
{
    AnimationClip* clip = NewClip({0.5F}, 1.0F);
    StateHandle state(new AnimationState());
    state->Init("s", clip, 0.0, kWrapModeLoop);
    state->SetEnabled(true);
    state->SetWeight(1.0F);
    EXPECT_TRUE(state->ShouldUse());
    EXPECT_NE(0, state->GetFlags() & AnimationState::kHasEvents);
    // Destroying the clip reaches the states on it: they lose the pointer and the events flag.
    // Being enabled with weight 1 is then no longer enough for ShouldUse.
    DestroyObject(clip);
    EXPECT_EQ(nullptr, state->GetClip());
    EXPECT_FALSE(state->ShouldUse());
    EXPECT_EQ(0, state->GetFlags() & AnimationState::kHasEvents);
}

// The first pass after a reset only locates the cursor (firing events exactly
// at the time reached), so each test starts with a short step.
TEST_F(AnimationStateEvents, ClampForeverFiresUpToTheEndOnlyOnce)
{
    AnimationState& state = Play({0.25F, 0.5F, 1.0F}, kWrapModeClampForever);
    EXPECT_EQ(Names{}, Advance(0.1));
    // From 0.1 to 0.6 passes 0.25 and 0.5.
    EXPECT_EQ((Names{"e0", "e1"}), Advance(0.5));
    // The time 1.3 is held at the end, 1.0, and an event lying exactly on the end still counts as
    // reached.
    EXPECT_EQ((Names{"e2"}), Advance(0.7));
    EXPECT_EQ(1.0F, state.GetWrappedTime());
    // Without this mark the time, standing still at 1.0, would meet e2 again on later updates.
    EXPECT_EQ(AnimationState::kEventCursorDone, state.GetLastEventIndex());
    EXPECT_EQ(Names{}, Advance(0.5));
    state.SetTime(0.0F);
    EXPECT_EQ(Names{}, Advance(0.1));
    EXPECT_EQ((Names{"e0"}), Advance(0.2)) << "SetTime reset the cursor";
}

// Without the scripting layer's delivery the events are passed over as
// before: none of them fires later once a delivery is installed.
TEST_F(AnimationStateEvents, WithoutADeliveryEventsArePassedOver)
{
    AnimationState& state = Play({0.25F, 0.5F, 1.0F}, kWrapModeClampForever);
    EXPECT_EQ(Names{}, Advance(0.1));
    {
        // Hides the fixture's deliverer until the brace closes; e2 being recorded afterwards shows
        // that it is back.
        ScopedService<AnimationEventDelivery> none(nullptr);
        EXPECT_EQ(Names{}, Advance(0.5));
        // The cursor names the next event, e2. It moved past e0 and e1 although nobody received
        // them.
        EXPECT_EQ(2, state.GetLastEventIndex());
    }
    EXPECT_EQ((Names{"e2"}), Advance(0.7));
}

// Once fires up to the end, and its automatic fade-out (length 0) stops it in
// the same update, keeping the time it stopped at.
TEST_F(AnimationStateEvents, OnceStopsAtTheEnd)
{
    AnimationState& state = Play({0.25F, 1.0F}, kWrapModeOnce);
    // Enabled and at full weight first, so that the stop checked below has something to switch
    // off.
    state.SetEnabled(true);
    state.SetWeight(1.0F);
    EXPECT_EQ(Names{}, Advance(0.1));
    EXPECT_EQ(1.0F, state.GetStopTime());
    m_Delivery.fired.clear();
    // Done by hand instead of through Advance, to see the update return true for a state that
    // stopped in it. The clock goes to 1.3, past the stop time 1.0.
    m_Now += 1.2;
    EXPECT_TRUE(state.UpdateAnimationState(m_Now, Owner()));
    EXPECT_EQ((Names{"e0", "e1"}), m_Delivery.fired);
    // Stopping puts the running time back to 0, so the time it had reached is read from the saved
    // one.
    EXPECT_EQ(1.0F, state.GetSavedTime());
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0F, state.GetWeight());
}

TEST_F(AnimationStateEvents, FirstPassFiresOnlyEventsAtTheTimeReached)
{
    Play({0.0F, 0.5F}, kWrapModeLoop);
    m_State->SetTime(0.5F);
    // The cursor is located at 0.5, where e1 lies exactly; e0 at 0.0 is behind and is not made up
    // for.
    EXPECT_EQ((Names{"e1"}), Advance(0.0));
    m_State->SetTime(0.4F);
    EXPECT_EQ(Names{}, Advance(0.0));
}

TEST_F(AnimationStateEvents, LoopFiresTheRestThenFromTheStart)
{
    AnimationState& state = Play({0.2F, 0.5F, 0.8F}, kWrapModeLoop);
    EXPECT_EQ(Names{}, Advance(0.1));
    EXPECT_EQ((Names{"e0"}), Advance(0.2));
    // From 0.3 to 1.25: e1 and e2 up to the end, then from the start again to 0.25, past e0.
    EXPECT_EQ((Names{"e1", "e2", "e0"}), Advance(0.95));
    EXPECT_NEAR(0.25F, state.GetWrappedTime(), 1e-5F);
    // From 1.25 to 2.55, or 0.25 to 0.55 one round later: the rest of this round, then e0 and e1
    // of the next.
    EXPECT_EQ((Names{"e1", "e2", "e0", "e1"}), Advance(1.3));
}

TEST_F(AnimationStateEvents, NegativeSpeedFiresDescendingAndWrapsToTheEnd)
{
    AnimationState& state = Play({0.2F, 0.5F, 0.8F}, kWrapModeLoop, -1.0F);
    state.SetTime(0.9F);
    EXPECT_EQ(Names{}, Advance(0.05));
    // Backwards from 0.85 to 0.45, so the later event comes first.
    EXPECT_EQ((Names{"e2", "e1"}), Advance(0.4));
    // 0.45 less 0.6 is -0.15, which wraps to 0.85. On the way down e0 is passed; between 1.0 and
    // 0.85 lies no event, so e2 waits for the next step.
    EXPECT_EQ((Names{"e0"}), Advance(0.6));
    EXPECT_NEAR(0.85F, state.GetWrappedTime(), 1e-5F);
    EXPECT_EQ((Names{"e2"}), Advance(0.1));
}

TEST_F(AnimationStateEvents, PingPongFiresBothWaysAtTheTurns)
{
    Play({0.2F, 0.5F, 0.8F}, kWrapModePingPong);
    EXPECT_EQ(Names{}, Advance(0.1));
    // The unwrapped time runs 0.1, 0.6, 1.4 and 2.3 through this test. A round trip takes 2
    // seconds, so 1.4 is 0.6 on the way down and 2.3 is 0.3 on the way up again.
    EXPECT_EQ((Names{"e0", "e1"}), Advance(0.5));
    EXPECT_EQ((Names{"e2", "e2"}), Advance(0.8)) << "up to the end, then down to 0.6";
    EXPECT_NEAR(0.6F, m_State->GetWrappedTime(), 1e-5F);
    EXPECT_EQ((Names{"e1", "e0", "e0"}), Advance(0.9)) << "down to the start, then up to 0.3";
    EXPECT_NEAR(0.3F, m_State->GetWrappedTime(), 1e-5F);
}

// The handler's time stays in every mode: Default and Once never derive the
// wrapped time from the unwrapped one again, so overwriting it would lose it.
TEST_F(AnimationStateEvents, SetTimeInAHandlerEndsThePass)
{
    for (int mode : {kWrapModeLoop, kWrapModeOnce, kWrapModeDefault})
    {
        AnimationState& state = Play({0.2F, 0.5F, 0.8F}, mode);
        EXPECT_EQ(Names{}, Advance(0.1));
        // The step to 1.1 would pass all three events and the end. The jump back to 0.1 is made
        // from inside the second delivery, with e2 still to come.
        m_Delivery.onFire = [](AnimationEvent& event, AnimationState& s)
        {
            if (event.functionName == "e1")
                s.SetTime(0.1F);
        };
        EXPECT_EQ((Names{"e0", "e1"}), Advance(1.0)) << mode << ": neither e2 nor the wrap are fired";
        EXPECT_FLOAT_EQ(0.1F, state.GetWrappedTime()) << mode << ": the handler's time stays";
        EXPECT_FLOAT_EQ(0.1F, state.GetTime()) << mode;
        m_Delivery.onFire = nullptr;
        EXPECT_EQ(Names{}, Advance(0.05)) << mode << ": located afresh from the new time";
        // From 0.15 to 0.25 passes e0 once more; the jump back made it due again.
        EXPECT_EQ((Names{"e0"}), Advance(0.1)) << mode;
        EXPECT_NEAR(0.25F, state.GetWrappedTime(), 1e-5F) << mode;
    }
}

// A handler that adds events moves the clip's event list while it is being
// delivered; the delivery works on a copy and reads the list afresh.
TEST_F(AnimationStateEvents, AddEventInAHandlerIsSafe)
{
    Play({0.2F, 0.5F, 0.8F}, kWrapModeOnce);
    Advance(0.1);
    AnimationClip* clip = &Clip();
    // 64 additions make a list of three events grow and move its storage. They lie at 0.9, beyond
    // the 0.6 this step reaches, so none of them fires here.
    m_Delivery.onFire = [clip](AnimationEvent& event, AnimationState&)
    {
        for (int i = 0; i < 64; i++)
        {
            AnimationEvent added;
            added.time = 0.9F;
            added.functionName = "added";
            clip->AddEvent(added);
        }
        // Writes to the event as delivered; the clip's own e0 is compared below.
        event.functionName = "changed copy";
    };
    const Names fired = Advance(0.5);
    ASSERT_EQ(2u, fired.size());
    EXPECT_EQ("e0", fired[0]);
    EXPECT_EQ("e1", fired[1]);
    EXPECT_EQ("e0", Clip().GetEvents()[0].functionName) << "the clip's own event is untouched";
    // The 3 original events and 64 from each of the two deliveries.
    EXPECT_EQ(131u, Clip().GetEvents().size());
}

TEST_F(AnimationStateEvents, SpeedSignChangeResetsTheCursor)
{
    AnimationState& state = Play({0.2F}, kWrapModeLoop);
    Advance(0.3);
    // A cursor set by hand, so the lines below can tell a kept one from a reset one.
    state.SetLastEventIndex(1);
    state.SetSpeed(2.0F);
    EXPECT_EQ(1, state.GetLastEventIndex());
    // The cursor points at the next event in the direction of play, so it means nothing once the
    // direction turns; unset, it is located afresh by the next pass.
    state.SetSpeed(-1.0F);
    EXPECT_EQ(AnimationState::kEventCursorUnset, state.GetLastEventIndex());
    state.SetLastEventIndex(0);
    // The speed goes from -1 to a positive one here, yet through this setter the cursor stays.
    state.SetNormalizedSpeed(1.0F);
    EXPECT_EQ(0, state.GetLastEventIndex());
}

TEST_F(AnimationStateEvents, FadeToZeroStopsTheState)
{
    AnimationState& state = Play({}, kWrapModeLoop);
    state.SetEnabled(true);
    state.SetWeightTargetImmediate(1.0F, false);
    // From 1 to 0 in half a second is -2 per second: 0.25 seconds leave 0.5, and the next 0.5
    // seconds more than finish it. A looping state has no stop time, so it is the true flag that
    // lets the fade stop it.
    state.SetWeightTarget(0.0F, 0.5F, true);
    Advance(0.25);
    EXPECT_FLOAT_EQ(0.5F, state.GetWeight());
    EXPECT_TRUE(state.GetEnabled());
    m_Now += 0.5;
    EXPECT_TRUE(state.UpdateAnimationState(m_Now, Owner()));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0F, state.GetWeight());
    EXPECT_EQ(0.0, state.GetTimeDouble());
}

// A Default state is not clamped: it plays on past the clip's end (its curves
// evaluated past their last key) until its automatic fade-out has faded it.
TEST_F(AnimationStateEvents, DefaultRunsPastTheEndUntilItsFadeOutCompletes)
{
    AnimationState& state = Play({}, kWrapModeDefault);
    EXPECT_EQ(1.0F, state.GetStopTime());
    state.SetEnabled(true);
    state.SetWeight(1.0F);
    // The automatic fade begins its own length before the stop time: 1.0 - 0.5 = 0.5.
    state.SetupFadeout(0.5F);
    auto step = [&](double dt)
    {
        m_Now += dt;
        return state.UpdateAnimationState(m_Now, Owner());
    };
    // Four steps reach 0.48, just short of 0.5, so the fade has not begun.
    for (int i = 0; i < 4; i++)
        EXPECT_FALSE(step(0.12)) << i;
    EXPECT_EQ(0, state.GetFlags() & AnimationState::kAutoFadeOutStarted);
    EXPECT_FALSE(step(0.12));
    EXPECT_NE(0, state.GetFlags() & AnimationState::kAutoFadeOutStarted) << "past the stop time less the fade";
    // At 0.60 the fade runs at 1 / 0.5 = 2 per second and takes the whole step: 1 - 2 * 0.12 =
    // 0.76.
    EXPECT_NEAR(0.76F, state.GetWeight(), 1e-4F);
    // A script's weight does not stop the running fade; it goes on from there.
    state.SetWeight(1.2F);
    EXPECT_FALSE(step(0.5));
    EXPECT_NEAR(1.1F, state.GetWrappedTime(), 1e-4F) << "past the end, not clamped";
    // 1.2 less 2 * 0.5. The step after it leaves 0.1, and the last one, worth 0.2, reaches 0 and
    // stops the state at time 1.25.
    EXPECT_NEAR(0.2F, state.GetWeight(), 1e-4F);
    EXPECT_TRUE(state.GetEnabled());
    EXPECT_FALSE(step(0.05));
    EXPECT_NEAR(1.15F, state.GetWrappedTime(), 1e-4F);
    EXPECT_TRUE(step(0.1));
    EXPECT_NEAR(1.25F, state.GetSavedTime(), 1e-4F);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0F, state.GetWeight());
}

TEST(AnimationState, StopMarksOnlyAnEnabledQueuedCloneForRemoval)
{
    struct Case
    {
        bool enabled;
        std::uint8_t flags;
        bool marked;
    };
    // Both conditions are needed: a clone already stopped is not marked, nor is an enabled state
    // that is no clone.
    const Case cases[] = {
        {true, AnimationState::kIsClone, true}, {false, AnimationState::kIsClone, false}, {true, 0, false}};
    for (const Case& c : cases)
    {
        StateHandle state(new AnimationState());
        state->SetFlags(c.flags);
        state->SetEnabled(c.enabled);
        // Gives Stop a running fade, its stop flag and, on the next line, a time other than 0 to
        // clear.
        state->SetWeightTarget(1.0F, 1.0F, true);
        state->SetTime(0.5F);
        state->Stop();
        EXPECT_EQ(c.marked, (state->GetFlags() & AnimationState::kMarkedForRemoval) != 0)
            << c.enabled << " " << int(c.flags);
        EXPECT_FALSE(state->GetEnabled());
        EXPECT_EQ(0, state->GetFlags() & (AnimationState::kFading | AnimationState::kStopWhenFaded));
        EXPECT_EQ(0.0, state->GetTimeDouble());
        EXPECT_EQ(AnimationState::kEventCursorUnset, state->GetLastEventIndex());
    }
}

TEST(AnimationState, MixingTransformsRecursiveOrNot)
{
    Transforms transforms;
    Transform* root = transforms.Make(nullptr);
    Transform* arm = transforms.Make(root);
    Transform* hand = transforms.Make(arm);
    Transform* other = transforms.Make(nullptr);

    AnimationState state;
    EXPECT_TRUE(state.ShouldMixTransform(*other)) << "no mixing transforms: every transform";
    // A value other than the expected 1, so the check shows that the mask is replaced: adding bits
    // would give 3.
    state.SetDirtyMask(2);
    state.AddMixingTransform(*hand, false);
    EXPECT_EQ(1, state.GetDirtyMask());
    EXPECT_TRUE(state.ShouldMixTransform(*hand));
    // A mixing transform does not reach up to its parents, recursive or not.
    EXPECT_FALSE(state.ShouldMixTransform(*arm));

    state.AddMixingTransform(*arm, true);
    // One recursive entry covers arm itself and hand below it, while root above it and the
    // unrelated tree stay out.
    EXPECT_TRUE(state.ShouldMixTransform(*arm));
    EXPECT_TRUE(state.ShouldMixTransform(*hand));
    EXPECT_FALSE(state.ShouldMixTransform(*root));
    EXPECT_FALSE(state.ShouldMixTransform(*other));

    // An entry already present keeps its flag.
    state.AddMixingTransform(*hand, true);
    EXPECT_FALSE(state.GetMixingTransforms().find(PPtr<Transform>(hand))->second);
    EXPECT_EQ(2u, state.GetMixingTransforms().size());
}

TEST(AnimationState, ModifiedClipRefreshesALiveState)
{
    Handle clip(NewClip({}, 1.0F));
    AnimationClip& c = *static_cast<AnimationClip*>(clip.get());
    StateHandle state(new AnimationState());
    state->Init("s", &c, 0.0, kWrapModeOnce);
    EXPECT_EQ(0, state->GetFlags() & AnimationState::kHasEvents);
    // Cleared, so that the mask seen further down can come only from the change to the clip.
    state->SetDirtyMask(0);

    AnimationEvent event;
    event.time = 3.0F;
    // An event at 3.0 lies past the last key at 1.0 and lengthens the clip; the state follows
    // without another Init.
    c.AddEvent(event);
    EXPECT_EQ(3.0F, state->GetRange().second);
    EXPECT_EQ(3.0F, state->GetPlayableRange().second);
    EXPECT_NE(0, state->GetFlags() & AnimationState::kHasEvents);
    EXPECT_EQ(AnimationState::kRebindDirtyMask, state->GetDirtyMask());
    EXPECT_EQ(1.0F, state->GetStopTime()) << "the stop time waits for Init or SetWrapMode";
}

// The owner lets go of a state a script still holds: the state is cleaned up
// but lives on for the script, and dies with the script's reference.
TEST(AnimationState, ReleaseLeavesAHuskWhileAScriptHoldsIt)
{
    Handle clip(NewClip({0.5F}, 1.0F));
    AnimationClip& c = *static_cast<AnimationClip*>(clip.get());
    gDeletedStates = 0;
    AnimationState* state = new CountedState();
    state->Init("walk", &c, 0.0, kWrapModeLoop);
    // Gives Release curves to free; their pointer and count are checked below.
    state->AllocateCurves(3);
    state->SetEnabled(true);
    state->SetWeight(1.0F);
    // Stands for the script's reference. The owner's own reference is the one given up by Release.
    state->RetainManaged();

    state->Release();
    EXPECT_EQ(0, gDeletedStates);
    EXPECT_EQ(nullptr, state->GetClip());
    EXPECT_EQ("", state->GetName());
    EXPECT_EQ(nullptr, state->GetCurves());
    EXPECT_EQ(0, state->GetCurveCount());
    EXPECT_FALSE(state->ShouldUse());
    EXPECT_TRUE(c.GetUserList().empty()) << "out of the clip's list";

    state->ReleaseManaged();
    EXPECT_EQ(1, gDeletedStates);
}

// A handler may release the last reference to the state firing it (a script
// removing the clip, say): the delivery ends there and nothing of the state is
// touched afterwards.
TEST_F(AnimationStateEvents, HandlerReleasingTheLastReferenceEndsTheUpdate)
{
    for (bool scriptHoldsIt : {false, true})
    {
        Play({0.2F, 0.5F}, kWrapModeLoop);
        gDeletedStates = 0;
        // A second state on the clip made by Play, held by a plain pointer because the handler
        // gives up the owner's reference itself.
        AnimationState* state = new CountedState();
        state->Init("s", &Clip(), 0.0, kWrapModeLoop);
        if (scriptHoldsIt)
            state->RetainManaged();
        // The locating step; nothing lies at 0.1, so the handler installed below is not called too
        // early.
        state->UpdateAnimationState(0.1, Owner());
        m_Delivery.fired.clear();
        m_Delivery.onFire = [](AnimationEvent&, AnimationState& s) { s.Release(); };
        // From 0.1 to 0.6 both events are due, but the first one's handler takes the state away.
        // Without a script's reference it is deleted in the middle of its own update.
        EXPECT_FALSE(state->UpdateAnimationState(0.6, Owner()));
        EXPECT_EQ(Names{"e0"}, m_Delivery.fired) << "the released state fires no more";
        if (!scriptHoldsIt)
        {
            // The pointer dangles from here on, so this round ends without another look at the
            // state.
            EXPECT_EQ(1, gDeletedStates);
            continue;
        }
        EXPECT_EQ(0, gDeletedStates);
        EXPECT_EQ(nullptr, state->GetClip());
        m_Delivery.fired.clear();
        // A husk has no clip, so there is nothing to play. The handler is still installed and
        // would release the state a second time if an event fired.
        EXPECT_FALSE(state->UpdateAnimationState(1.5, Owner()));
        EXPECT_EQ(Names{}, m_Delivery.fired);
        state->ReleaseManaged();
        EXPECT_EQ(1, gDeletedStates);
        m_Delivery.onFire = nullptr;
    }
}

// Events a handler adds during delivery: one at or before the delivered
// event's time (in the direction of play) is not fired in this pass, and the
// delivered event does not fire again; one further on fires when reached.
TEST_F(AnimationStateEvents, EventsAddedByAHandlerFireOnceOrNotAtAll)
{
    struct Case
    {
        float speed;
        float offset;
        // Whether the handler adds for "added" events too. With a forward offset each would bring
        // on the next, 0.25, 0.3, 0.35 and so on, so those cases leave it false.
        bool alwaysAdd;
        Names fired;
    };
    // Offset 0.05 puts the new events at 0.25 and 0.55, both before the 0.6 reached. Backward,
    // -0.03 puts one at 0.47, still above the 0.45 reached, while +0.1 puts it at 0.6, already
    // passed.
    const Case cases[] = {
        {1.0F, 0.0F, true, {"e0", "e1"}},
        {1.0F, -0.1F, true, {"e0", "e1"}},
        {1.0F, 0.05F, false, {"e0", "added", "e1", "added"}},
        {-1.0F, 0.0F, true, {"e1"}},
        {-1.0F, 0.1F, true, {"e1"}},
        {-1.0F, -0.03F, false, {"e1", "added"}},
    };
    for (const Case& c : cases)
    {
        AnimationState& state = Play({0.2F, 0.5F}, kWrapModeLoop, c.speed);
        AnimationClip* clip = &Clip();
        m_Delivery.onFire = [clip, &c](AnimationEvent& event, AnimationState&)
        {
            if (!c.alwaysAdd && event.functionName == "added")
                return;
            AnimationEvent added;
            added.time = event.time + c.offset;
            added.functionName = "added";
            clip->AddEvent(added);
        };
        // Forward from 0.1 to 0.6; backward from 0.85 to 0.45.
        if (c.speed < 0.0F)
            state.SetTime(0.9F);
        // Locates the cursor, at 0.05 going forward or at 0.85 going backward, without firing.
        Advance(0.05);
        const Names fired = Advance(c.speed > 0.0F ? 0.55 : 0.4);
        EXPECT_EQ(c.fired, fired) << c.speed << " " << c.offset;
        // The handler holds a pointer to this round's clip, which the next Play destroys.
        m_Delivery.onFire = nullptr;
    }
}

} // namespace animation_state_tests
