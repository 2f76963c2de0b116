/*
 * Checks when a behaviour registers with its manager and when it unregisters. One test class logs
 * its registration calls along with the added flag as it stood at that moment. The fixture gives
 * each test an active game object and an unattached behaviour of that class, and the tests take
 * the log after each step. A second class keeps the default registration, to show what reaches
 * BehaviourManager and what happens when there is none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace behaviour_tests
{
namespace
{
std::vector<std::string> gEvents;
} // namespace

// Records its registration calls instead of queueing them anywhere.
class RegistrationRecorder : public Behaviour
{
    REGISTER_DERIVED_CLASS_WITH_ID(RegistrationRecorder, Behaviour, 221)
public:
    explicit RegistrationRecorder(ObjectCreationMode mode)
        : Behaviour(mode)
    {
    }
    virtual ~RegistrationRecorder() {}

    virtual void AddToManager() override
    {
        // Logging the flag pins down the order inside Behaviour: it is already set when
        // AddToManager runs and already cleared when RemoveFromManager runs.
        gEvents.push_back(IsAddedToManager() ? "add(flag set)" : "add(flag clear)");
    }
    virtual void RemoveFromManager() override
    {
        gEvents.push_back(IsAddedToManager() ? "remove(flag set)" : "remove(flag clear)");
    }
};

// Keeps the default registration with BehaviourManager.
class PlainBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS_WITH_ID(PlainBehaviour, Behaviour, 222)
public:
    explicit PlainBehaviour(ObjectCreationMode mode)
        : Behaviour(mode)
    {
    }
    virtual ~PlainBehaviour() {}
};

IMPLEMENT_CLASS(RegistrationRecorder, nullptr, nullptr)
IMPLEMENT_CLASS(PlainBehaviour, nullptr, nullptr)

namespace
{
class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gEvents.clear();
        m_GameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
        m_GameObject->Reset();
        m_GameObject->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Left unattached and unregistered, so each test decides how it gets active.
        m_Behaviour = static_cast<RegistrationRecorder*>(Object::Produce(221));
    }

    void TearDown() override
    {
        // An attached behaviour goes with its game object.
        bool attached = m_Behaviour->GetGameObjectPtr() != nullptr;
        // Whether the behaviour is attached must be read before this line. Destroying the game
        // object also destroys an attached behaviour, and m_Behaviour then dangles.
        DestroyObject(m_GameObject);
        if (!attached)
            DestroyObject(m_Behaviour);
    }

    std::vector<std::string> TakeEvents()
    {
        // Empties the log, so each expectation covers what happened since the last call.
        std::vector<std::string> events = gEvents;
        gEvents.clear();
        return events;
    }

    Torvu::GameObject* m_GameObject;
    // Belongs to the fixture until it is attached, then to the game object, and to the fixture
    // again after removal.
    RegistrationRecorder* m_Behaviour;
};

typedef std::vector<std::string> Events;

TEST_F(BehaviourTest, NewBehaviourIsEnabledAndNotRegistered)
{
    EXPECT_TRUE(m_Behaviour->GetEnabled());
    EXPECT_FALSE(m_Behaviour->IsAddedToManager());
    EXPECT_TRUE(m_Behaviour->ShouldDisplayEnabled());
}

TEST_F(BehaviourTest, TransitionsNotStatesDriveRegistration)
{
    // Each call: (active argument, expected events, registered afterwards).
    struct Step
    {
        bool active;
        Events events;
        bool registered;
    };
    // Repeating true or false gives no event, because the state does not change. The last step
    // shows that a behaviour can register again after it was removed.
    const Step steps[] = {
        {true, {"add(flag set)"}, true}, {true, {}, true}, {false, {"remove(flag clear)"}, false}, {false, {}, false},
        {true, {"add(flag set)"}, true},
    };
    for (const Step& step : steps)
    {
        m_Behaviour->UpdateEnabledState(step.active);
        EXPECT_EQ(step.events, TakeEvents());
        EXPECT_EQ(step.registered, m_Behaviour->IsAddedToManager());
    }
}

TEST_F(BehaviourTest, ComponentLifecycleRegistersAndUnregisters)
{
    m_GameObject->AddComponent(m_Behaviour);
    EXPECT_EQ(Events({"add(flag set)"}), TakeEvents());

    // Deactivation for a level load unregisters just as disabling does further down.
    m_GameObject->Deactivate(Torvu::kDeactivateForLevelLoad);
    EXPECT_EQ(Events({"remove(flag clear)"}), TakeEvents());

    m_GameObject->Activate();
    EXPECT_EQ(Events({"add(flag set)"}), TakeEvents());

    m_Behaviour->SetEnabled(false);
    EXPECT_EQ(Events({"remove(flag clear)"}), TakeEvents());
    m_Behaviour->SetEnabled(true);
    EXPECT_EQ(Events({"add(flag set)"}), TakeEvents());

    m_GameObject->RemoveComponent(m_Behaviour);
    EXPECT_EQ(Events({"remove(flag clear)"}), TakeEvents());
    // Removal detaches the behaviour but leaves it alive, so TearDown destroys it separately.
    EXPECT_EQ(nullptr, m_Behaviour->GetGameObjectPtr());
}

TEST_F(BehaviourTest, EnablingOnInactiveGameObjectQueuesNothingUntilActivation)
{
    m_Behaviour->SetEnabled(false);
    m_GameObject->Deactivate();
    // Disabled and on an inactive game object, so two conditions for registering are missing.
    m_GameObject->AddComponent(m_Behaviour);
    EXPECT_EQ(Events(), TakeEvents());

    // Drops marks left by the steps above, so the non-zero check below proves that SetEnabled
    // itself marks the behaviour dirty, even while it cannot register.
    m_Behaviour->ClearDirtyMarksInternal();
    m_Behaviour->SetEnabled(true);
    EXPECT_TRUE(m_Behaviour->GetEnabled());
    EXPECT_NE(0, m_Behaviour->GetDirtyMarks());
    EXPECT_EQ(Events(), TakeEvents());

    m_GameObject->Activate();
    EXPECT_EQ(Events({"add(flag set)"}), TakeEvents());
}

TEST_F(BehaviourTest, SetEnabledWithTheSameValueDoesNothing)
{
    m_GameObject->AddComponent(m_Behaviour);
    // Throws away the add event from attaching, which is not what this test is about.
    TakeEvents();
    m_Behaviour->ClearDirtyMarksInternal();

    m_Behaviour->SetEnabled(true);
    EXPECT_EQ(Events(), TakeEvents());
    EXPECT_EQ(0, m_Behaviour->GetDirtyMarks());
}

TEST_F(BehaviourTest, AwakeFromLoadFollowsTheGameObject)
{
    const AwakeFromLoadMode modes[] = {kDefaultAwakeFromLoad, kDidLoadFromDisk};
    for (AwakeFromLoadMode mode : modes)
    {
        // Not attached: not active, so nothing to register.
        m_Behaviour->AwakeFromLoad(mode);
        EXPECT_EQ(Events(), TakeEvents());

        // Sets the link alone. It is AwakeFromLoad that compares the new situation with the
        // registered state and registers or unregisters.
        m_Behaviour->SetGameObject(m_GameObject);
        m_Behaviour->AwakeFromLoad(mode);
        EXPECT_EQ(Events({"add(flag set)"}), TakeEvents());

        // Detaching at the end returns the behaviour to its starting state for the next mode, and
        // lets TearDown destroy it on its own.
        m_Behaviour->SetGameObject(nullptr);
        m_Behaviour->AwakeFromLoad(mode);
        EXPECT_EQ(Events({"remove(flag clear)"}), TakeEvents());
    }
}

TEST(Behaviour, DefaultRegistrationQueuesWithBehaviourManagerOnly)
{
    BehaviourManager* manager = static_cast<BehaviourManager*>(Object::Produce(ClassID(BehaviourManager)));
    SetManagerPtrInContext(ManagerContext::kBehaviourManager, manager);
    PlainBehaviour* behaviour = static_cast<PlainBehaviour*>(Object::Produce(222));

    behaviour->Activate();
    // No pass runs in this test, so the add and the remove both stay pending, in that order.
    behaviour->Deactivate(Torvu::kNormalDeactivate);
    const BaseBehaviourManager::Behaviours::Changes& pending = manager->GetBehavioursInternal().get_pending();
    ASSERT_EQ(2u, pending.size());
    EXPECT_TRUE(pending[0].first);
    EXPECT_FALSE(pending[1].first);
    EXPECT_EQ(behaviour->GetInstanceID(), pending[0].second.GetInstanceID());
    EXPECT_EQ(behaviour->GetInstanceID(), pending[1].second.GetInstanceID());

    // The behaviour goes before the manager it queued with. Destroying the manager also empties
    // its context slot, as the last check shows.
    DestroyObject(behaviour);
    DestroyObject(manager);
    EXPECT_EQ(nullptr, GetBehaviourManager());
}

TEST(Behaviour, RegistrationWithoutASceneManagerIsDropped)
{
    // Relies on earlier tests having destroyed their managers. With one in the slot, the
    // missing-manager path would not be tested.
    ASSERT_EQ(nullptr, GetBehaviourManager());
    PlainBehaviour* behaviour = static_cast<PlainBehaviour*>(Object::Produce(222));
    behaviour->Activate();
    // The flag follows the behaviour's own state, so it is set although no manager took the
    // registration.
    EXPECT_TRUE(behaviour->IsAddedToManager());
    DestroyObject(behaviour);
}
} // namespace

} // namespace behaviour_tests
