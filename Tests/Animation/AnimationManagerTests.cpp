/*
 * Drives the manager's per-frame pass with a hand-set clock and checks which components were
 * updated, and in what order. The fixture puts its own event delivery in place; each event is
 * written to a list and then passed to a handler that the test may set, which can disable, destroy
 * or change components in the middle of the pass. Tests start the components, prime them at 0.05
 * s, and then step past the events and compare the list. A state's last update time shows whether
 * the pass reached it.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Animation/AnimationComponentTestSupport.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

// The animation manager: its two lists, their order, and walks that survive
// components leaving them while animation events run.

namespace
{
typedef std::vector<std::string> Names;

// Every delivered event as "owner:state:function", then what the test makes
// the handler do.
struct Deliveries
{
    Names fired;
    std::function<void(AnimationEvent&, AnimationState&, Torvu::Component&)> onFire;
};
// Links the free function Deliver to the running fixture's record. The fixture sets it on
// construction and clears it on destruction; Deliver reads it unchecked, so events may fire only
// in between.
Deliveries* gDeliveries = nullptr;

void Deliver(AnimationEvent& event, AnimationState& state, Torvu::Component& owner)
{
    // Recorded before the handler runs, because the handler may destroy the owner or release the
    // state whose names are read here.
    gDeliveries->fired.push_back(std::string(owner.GetGameObject().GetName()) + ":" + state.GetName() + ":" +
                                 event.functionName);
    if (gDeliveries->onFire)
        gDeliveries->onFire(event, state, owner);
}
class Delivering final : public AnimationEventDelivery
{
public:
    void FireEvent(AnimationEvent& event, AnimationState& state, Torvu::Component& owner) override
    {
        Deliver(event, state, owner);
    }
};

class AnimationManagerTest : public AnimationComponentTest
{
protected:
    AnimationManagerTest()
        : m_Delivery(&m_Deliverer)
    {
        gDeliveries = &m_Deliveries;
    }
    ~AnimationManagerTest() override { gDeliveries = nullptr; }

    // A looping component playing one clip with an event at 0.1 s.
    Animation& MakePlaying(const std::string& name, const char* clipName = "x")
    {
        // The clip lasts 1 s and loops, so when started at 0 its event comes up at 0.1, 1.1 and so
        // on. Passes at 0.05, 0.2 and 1.2 therefore give no event, one and one.
        Animation& animation = MakeAnimation(name, {&MakeClip(clipName, 1.0F, {0.1F})}, false, kWrapModeLoop);
        animation.Play(clipName, Animation::kStopSameLayer);
        return animation;
    }

    // The first update of a state only places its event cursor (at the first
    // event after its time); the events of later updates are delivered.
    void Prime() { FrameAt(0.05); }

    // Runs the per-frame pass at that time and answers the events fired.
    Names FrameAt(double now)
    {
        m_Deliveries.fired.clear();
        m_Time->SetTime(now);
        Manager().Update();
        return m_Deliveries.fired;
    }

    Deliveries m_Deliveries;
    Delivering m_Deliverer;
    // Declared after m_Deliverer, so it is destroyed first and does not outlive the object it
    // points to.
    ScopedService<AnimationEventDelivery> m_Delivery;
};
} // namespace

TEST_F(AnimationManagerTest, UpdatesTheOldestRegistrationFirst)
{
    Animation& a = MakePlaying("A");
    Animation& b = MakePlaying("B");
    Prime();
    EXPECT_EQ((Names{"A:x:e0", "B:x:e0"}), FrameAt(0.2));

    // Leaving and coming back makes A the newest.
    a.RemoveFromManager();
    a.AddToManager();
    EXPECT_EQ((Names{"B:x:e0", "A:x:e0"}), FrameAt(1.2));
    EXPECT_EQ(2, Manager().GetFrameCount());
    EXPECT_TRUE(Manager().IsInFrameList(b));
}

TEST_F(AnimationManagerTest, PhysicsComponentsAdvanceInFixedStepsOnly)
{
    m_Time->SetFixedDeltaTime(0.02F);
    Animation& physics = MakePlaying("P");
    Animation& frame = MakePlaying("F");
    physics.SetAnimatePhysics(true);
    EXPECT_TRUE(Manager().IsInFixedList(physics));
    EXPECT_TRUE(Manager().IsInFrameList(frame));
    AnimationState& physicsState = *physics.GetState("x");
    AnimationState& frameState = *frame.GetState("x");

    m_Time->SetTime(0.1);
    int steps = 0;
    // The same Update call serves both lists: within a fixed step it walks the physics components,
    // and after the loop the frame's. At 0.02 s a step, 0.1 s holds at least five steps.
    while (m_Time->StepFixedTime())
    {
        steps++;
        Manager().Update();
        EXPECT_EQ(m_Time->GetCurTime(), physicsState.GetLastUpdateTime());
        EXPECT_EQ(0.0, frameState.GetLastUpdateTime()) << "not in a fixed step";
    }
    EXPECT_GE(steps, 5);
    const double lastFixed = physicsState.GetLastUpdateTime();

    Manager().Update();
    EXPECT_EQ(0.1, frameState.GetLastUpdateTime());
    EXPECT_EQ(lastFixed, physicsState.GetLastUpdateTime()) << "not in the frame's pass";
}

TEST_F(AnimationManagerTest, WalkSurvivesComponentsLeavingDuringEvents)
{
    struct Case
    {
        const char* name;
        // What A's handler does to A and B.
        std::function<void(Animation& a, Animation& b)> act;
        bool bUpdated;
    };
    // In the first three cases A itself leaves and B must still get its turn; in the last three B
    // leaves before its turn and must be skipped. C comes last and shows that the walk reached the
    // end.
    const Case cases[] = {
        {"A disables itself", [](Animation& a, Animation&) { a.SetEnabled(false); }, true},
        {"A deactivates its game object", [](Animation& a, Animation&) { a.GetGameObject().Deactivate(); }, true},
        {"A destroys its game object", [](Animation& a, Animation&) { DestroyObject(&a.GetGameObject()); }, true},
        {"A disables B", [](Animation&, Animation& b) { b.SetEnabled(false); }, false},
        {"A destroys B", [](Animation&, Animation& b) { DestroyObject(&b.GetGameObject()); }, false},
        {"A culls B", [](Animation&, Animation& b) { b.SetUseVisibilityCulling(); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Time->SetTime(0.0);
        Animation& a = MakePlaying("A");
        Animation& b = MakePlaying("B");
        MakePlaying("C");
        // Taken before the handler runs, since b may be destroyed by then and only the ID can
        // still be asked about.
        const int bID = b.GetInstanceID();
        Prime();
        bool acted = false;
        m_Deliveries.onFire = [&](AnimationEvent&, AnimationState&, Torvu::Component& owner)
        {
            if (&owner == &a && !acted)
            {
                acted = true;
                c.act(a, b);
            }
        };
        const Names expected = c.bUpdated ? Names{"A:x:e0", "B:x:e0", "C:x:e0"} : Names{"A:x:e0", "C:x:e0"};
        EXPECT_EQ(expected, FrameAt(0.2));
        if (Object::IDToPointer(bID) != nullptr)
        {
            EXPECT_EQ(c.bUpdated ? 0.2 : 0.05, b.GetState("x")->GetLastUpdateTime());
        }
        // The handler captures this round's a, b and acted by reference, so it must be gone before
        // they are.
        m_Deliveries.onFire = nullptr;
        DestroyMade();
    }
}

TEST_F(AnimationManagerTest, ComponentThatDisablesItselfStopsUpdatingItsOtherStates)
{
    Animation& a =
        MakeAnimation("A", {&MakeClip("x", 1.0F, {0.1F}), &MakeClip("y", 1.0F, {0.1F})}, false, kWrapModeLoop);
    a.GetState("y")->SetLayer(1);
    a.Play("x", Animation::kStopSameLayer);
    a.Play("y", Animation::kStopSameLayer);
    MakePlaying("B");
    Prime();
    // Sorted by then: y (layer 1) is updated first.
    ASSERT_EQ("y", a.GetAnimationStates()[0]->GetName());
    m_Deliveries.onFire = [&](AnimationEvent&, AnimationState&, Torvu::Component& owner)
    {
        if (&owner == &a)
            a.SetEnabled(false);
    };
    // x on A has an event due as well. Its absence here, and its last update still at the priming
    // time, show that A's own walk stopped while the manager's went on to B.
    EXPECT_EQ((Names{"A:y:e0", "B:x:e0"}), FrameAt(0.2));
    EXPECT_EQ(0.05, a.GetState("x")->GetLastUpdateTime());
    EXPECT_FALSE(Manager().IsInFrameList(a));
}

TEST_F(AnimationManagerTest, HandlerRemovingTheFiringClipKeepsTheStateAliveForTheWalk)
{
    // Two events on y: once y is removed from the component during the first,
    // the released state delivers no more.
    AnimationClip& y = MakeClip("y", 1.0F, {0.1F, 0.15F});
    Animation& a = MakeAnimation("A", {&MakeClip("x", 1.0F, {0.1F}), &y}, false, kWrapModeLoop);
    a.GetState("y")->SetLayer(1);
    a.Play("x", Animation::kStopSameLayer);
    a.Play("y", Animation::kStopSameLayer);
    Prime();
    ASSERT_EQ("y", a.GetAnimationStates()[0]->GetName());
    // The walk still holds this state when the handler returns, so removing the clip must not free
    // it at once. Both of y's events lie between 0.05 and 0.2, yet only the first is delivered.
    m_Deliveries.onFire = [&](AnimationEvent&, AnimationState& state, Torvu::Component&)
    {
        if (state.GetName() == "y")
            a.RemoveClip(y);
    };
    EXPECT_EQ((Names{"A:y:e0", "A:x:e0"}), FrameAt(0.2));
    EXPECT_EQ(nullptr, a.GetState("y"));
    EXPECT_EQ(0.2, a.GetState("x")->GetLastUpdateTime()) << "the walk went on with the next state";
    EXPECT_TRUE(Manager().IsInFrameList(a));
}

TEST_F(AnimationManagerTest, HandlerDeactivatingDuringItsEventReleasesEverythingSafely)
{
    AnimationClip& x = MakeClip("x", 1.0F, {0.1F, 0.15F});
    Animation& a = MakeAnimation("A", {&x, &MakeClip("y")}, false, kWrapModeLoop);
    a.Play("x", Animation::kStopSameLayer);
    // x loops and so does not complete, which leaves y waiting in the queue for the deactivation
    // to drop.
    a.QueueCrossFade("y", 0.0F, Animation::kCompleteOthers, Animation::kStopSameLayer);
    Prime();
    m_Deliveries.onFire = [&](AnimationEvent&, AnimationState&, Torvu::Component&) { a.GetGameObject().Deactivate(); };
    EXPECT_EQ((Names{"A:x:e0"}), FrameAt(0.2));
    EXPECT_TRUE(a.GetAnimationStates().empty());
    EXPECT_TRUE(a.GetQueued().empty());
    EXPECT_FALSE(Manager().IsInFrameList(a));

    m_Deliveries.onFire = nullptr;
    a.GetGameObject().Activate();
    a.Play("x", Animation::kStopSameLayer);
    // Play ran with the clock at 0.2, so this pass only places the new state's event cursor. The
    // pass at 0.5 then crosses both events, 0.1 and 0.15 into the clip.
    FrameAt(0.25);
    EXPECT_EQ((Names{"A:x:e0", "A:x:e1"}), FrameAt(0.5));
}

TEST_F(AnimationManagerTest, DestroyedManagerLeavesNoComponentLinked)
{
    AnimationManager* manager = static_cast<AnimationManager*>(Object::Produce(ClassID(AnimationManager)));
    Animation& a = MakePlaying("A");
    manager->AddAnimation(a, true);
    EXPECT_TRUE(manager->IsInFixedList(a));
    EXPECT_FALSE(Manager().IsInFrameList(a)) << "in one list at a time";
    // The component outlives this manager, so its node must be unlinked here or it would go on
    // pointing into a destroyed list.
    DestroyObject(manager);
    EXPECT_FALSE(a.GetManagerNode().IsInList());
}

TEST_F(AnimationManagerTest, StoresNothingOfItsOwn)
{
    AnimationManager* manager = static_cast<AnimationManager*>(Object::Produce(ClassID(AnimationManager)));
    TypeTree tree;
    // The tree's root bears the base type's name, and the written data is empty: a field stored by
    // the manager would break the second check.
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ("Base", tree.m_FieldName);
    EXPECT_EQ("GlobalGameManager", tree.m_TypeName);
    EXPECT_TRUE(WriteNative(*manager).empty());
    EXPECT_STREQ("AnimationManager", manager->GetName());
    DestroyObject(manager);
}
