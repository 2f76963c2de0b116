/*
 * Tests the manager that delivers notifications about one sender to the observers registered for
 * it. An observer is a plain function plus a user data pointer, bound to a notification and a
 * target object; the pointer is also the key for removal. The fixture puts a fresh manager in its
 * context slot and creates three components as targets. Listeners log their calls to gCalls and
 * may then act on the manager, which covers observers being added or removed while a notification
 * is under way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Tests/TestSupport/LogCapture.h"

namespace notification_manager_tests
{
namespace
{
// Sorts after "OnDestroyedComponent", so it takes notification ID 1.
MessageIdentifier kTestNotice("OnTestNotice", MessageIdentifier::kUseNotificationManager);

// One delivered callback. The sender is kept as an instance ID instead of a pointer, so an entry
// can be compared without touching the object.
struct Call
{
    int sender;
    std::string receiver;
    bool operator==(const Call& other) const { return sender == other.sender && receiver == other.receiver; }
};
// Lets GoogleTest print a readable call when a comparison fails. It must stay in the namespace of
// Call, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Call& call)
{
    return out << call.receiver << "<-" << call.sender;
}

// A global because the callbacks are plain function pointers and cannot capture a list.
std::vector<Call> gCalls;

// A receiver's user data: a name for the log and an optional action.
struct Listener
{
    std::string name;
    // A function pointer accepts only lambdas without captures, so an action gets what it needs
    // from the manager and other fields.
    void (*action)(Listener& self, Object* sender);
    NotificationManager* manager;
    void* other;
};

// Logs the call before running the action, so a listener that removes itself or others still shows
// up as called.
void Record(Object* sender, void* userData)
{
    Listener& listener = *static_cast<Listener*>(userData);
    gCalls.push_back({sender->GetInstanceID(), listener.name});
    if (listener.action)
        listener.action(listener, sender);
}

// What an animation component does: it binds to fields of a component and
// forgets everything (all of its receivers) when one of them is destroyed.
struct Binder
{
    Torvu::Component* bound;
    int notified;
};

// Counts the call, clears the bound pointer only if the sender is the bound component, then
// removes the binder's registrations for all targets. The removal happens inside the delivery, so
// the manager must cope with receivers vanishing while it walks them.
void BinderDidDestroyObject(Object* sender, void* userData)
{
    Binder& binder = *static_cast<Binder*>(userData);
    binder.notified++;
    if (binder.bound == sender)
        binder.bound = nullptr;
    GetNotificationManager()->RemoveObserver(Torvu::kDestroyedComponentNotification, &binder);
}

class NotificationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        m_Manager = static_cast<NotificationManager*>(Object::Produce(ClassID(NotificationManager)));
        // Code that goes through GetNotificationManager, such as BinderDidDestroyObject, finds the
        // fixture's manager only once it is in the slot.
        SetManagerPtrInContext(ManagerContext::kNotificationManager, m_Manager);
        for (int i = 0; i < 3; i++)
            m_Targets.push_back(static_cast<Torvu::Component*>(Object::Produce(ClassID(Component))));
    }

    void TearDown() override
    {
        // Components go first, because destroying one sends a notification and the manager in the
        // slot must still be alive to handle it.
        for (size_t i = 0; i < m_Targets.size(); i++)
            DestroyObject(m_Targets[i]);
        DestroyObject(m_Manager);
    }

    Listener& NewListener(const std::string& name, void (*action)(Listener&, Object*) = nullptr)
    {
        // Each listener has its own heap allocation, so its address stays the same while the
        // vector grows. That address is registered as user data and used as the removal key.
        m_Listeners.emplace_back(new Listener{name, action, m_Manager, nullptr});
        return *m_Listeners.back();
    }

    void Observe(Listener& listener, Object* target, const MessageIdentifier& notification = kTestNotice)
    {
        m_Manager->AddObserver(notification, &Record, &listener, target);
    }

    // Returns only the calls caused by this send: the log is cleared beforehand, copied, and
    // cleared again.
    std::vector<Call> Send(Object& sender, const MessageIdentifier& notification = kTestNotice)
    {
        gCalls.clear();
        m_Manager->SendNotification(notification, sender);
        std::vector<Call> calls = gCalls;
        gCalls.clear();
        return calls;
    }

    int ID(int i) const { return m_Targets[i]->GetInstanceID(); }

    NotificationManager* m_Manager;
    std::vector<Torvu::Component*> m_Targets;
    std::vector<std::unique_ptr<Listener>> m_Listeners;
};

typedef std::vector<Call> Calls;

TEST_F(NotificationManagerTest, IDsAreTheRanksOfTheNotificationNames)
{
    EXPECT_EQ(2, m_Manager->GetNotificationCount());
    // OnDestroyedComponent sorts before OnTestNotice, which gives them IDs 0 and 1.
    EXPECT_EQ(0, Torvu::kDestroyedComponentNotification.messageID);
    EXPECT_EQ(1, kTestNotice.messageID);

    // Identifiers that are not notifications keep the IDs the message system gave them.
    int layerChangedID = Torvu::kLayerChanged.messageID;
    // Creating a manager numbers the notifications again, and this must leave ordinary message IDs
    // alone. The second manager is not put in the slot.
    NotificationManager* second = static_cast<NotificationManager*>(Object::Produce(ClassID(NotificationManager)));
    EXPECT_EQ(layerChangedID, Torvu::kLayerChanged.messageID);
    DestroyObject(second);
}

TEST_F(NotificationManagerTest, EveryReceiverOfTheSenderIsToldInRegistrationOrder)
{
    Listener& a = NewListener("a");
    Listener& b = NewListener("b");
    Listener& c = NewListener("c");
    Observe(a, m_Targets[1]);
    Observe(b, m_Targets[0]);
    Observe(c, m_Targets[1]);
    // Listener b already observes target 0, but for target 1 it is registered last and so is
    // called last.
    Observe(b, m_Targets[1]);

    EXPECT_EQ(Calls({{ID(1), "a"}, {ID(1), "c"}, {ID(1), "b"}}), Send(*m_Targets[1]));
    EXPECT_EQ(Calls({{ID(0), "b"}}), Send(*m_Targets[0]));
    // No receivers: nothing is called.
    EXPECT_EQ(Calls(), Send(*m_Targets[2]));
    // Another notification has receivers of its own.
    EXPECT_EQ(Calls(), Send(*m_Targets[1], Torvu::kDestroyedComponentNotification));
}

TEST_F(NotificationManagerTest, DuplicateRegistrationsAreEachCalled)
{
    Listener& a = NewListener("a");
    Observe(a, m_Targets[0]);
    Observe(a, m_Targets[0]);
    EXPECT_EQ(Calls({{ID(0), "a"}, {ID(0), "a"}}), Send(*m_Targets[0]));

    // A single removal drops both registrations, since removal matches the user data and not one
    // entry.
    EXPECT_TRUE(m_Manager->RemoveObserver(kTestNotice, &a));
    EXPECT_EQ(Calls(), Send(*m_Targets[0]));
}

// The remover runs first and takes out the victim before the delivery reaches it. The victim must
// be skipped, and the listener after it must still be called.
TEST_F(NotificationManagerTest, ReceiverRemovedByAnEarlierCallbackIsNotCalled)
{
    Listener& remover =
        NewListener("remover", [](Listener& self, Object*) { self.manager->RemoveObserver(kTestNotice, self.other); });
    Listener& victim = NewListener("victim");
    Listener& last = NewListener("last");
    remover.other = &victim;
    Observe(remover, m_Targets[0]);
    Observe(victim, m_Targets[0]);
    Observe(last, m_Targets[0]);

    EXPECT_EQ(Calls({{ID(0), "remover"}, {ID(0), "last"}}), Send(*m_Targets[0]));
}

// The running callback removes its own entry. The delivery has to continue with the next receiver,
// and the second send shows that the entry is really gone.
TEST_F(NotificationManagerTest, CallbackRemovingItselfDoesNotStopTheOthers)
{
    Listener& once =
        NewListener("once", [](Listener& self, Object*) { self.manager->RemoveObserver(kTestNotice, &self); });
    Listener& always = NewListener("always");
    Observe(once, m_Targets[0]);
    Observe(always, m_Targets[0]);

    EXPECT_EQ(Calls({{ID(0), "once"}, {ID(0), "always"}}), Send(*m_Targets[0]));
    EXPECT_EQ(Calls({{ID(0), "always"}}), Send(*m_Targets[0]));
}

TEST_F(NotificationManagerTest, ReceiverAddedDuringANotificationWaitsForTheNextOne)
{
    Listener& late = NewListener("late");
    Listener& adder = NewListener("adder",
                                  [](Listener& self, Object* sender)
                                  {
                                      // Makes the action work once: other is set to null after the
                                      // first add, so the second send does not register "late"
                                      // again.
                                      if (self.other == nullptr)
                                          return;
                                      self.manager->AddObserver(kTestNotice, &Record, self.other, sender);
                                      self.other = nullptr;
                                  });
    adder.other = &late;
    Observe(adder, m_Targets[0]);

    EXPECT_EQ(Calls({{ID(0), "adder"}}), Send(*m_Targets[0]));
    EXPECT_EQ(Calls({{ID(0), "adder"}, {ID(0), "late"}}), Send(*m_Targets[0]));
}

TEST_F(NotificationManagerTest, RemoveObserverRemovesEveryTargetOfThatUserData)
{
    Listener& a = NewListener("a");
    Listener& b = NewListener("b");
    Observe(a, m_Targets[0]);
    Observe(a, m_Targets[1]);
    Observe(b, m_Targets[1]);

    Listener unknown{"unknown", nullptr, nullptr, nullptr};
    EXPECT_FALSE(m_Manager->RemoveObserver(kTestNotice, &unknown));
    // The failed removal left the three registrations above in place.
    EXPECT_EQ(3u, m_Manager->GetReceiversInternal(kTestNotice.messageID).size());
    // The same user data under another notification is another registration.
    EXPECT_FALSE(m_Manager->RemoveObserver(Torvu::kDestroyedComponentNotification, &a));

    EXPECT_TRUE(m_Manager->RemoveObserver(kTestNotice, &a));
    EXPECT_EQ(Calls(), Send(*m_Targets[0]));
    EXPECT_EQ(Calls({{ID(1), "b"}}), Send(*m_Targets[1]));
    // A second removal finds nothing and returns false, so the result tells whether anything was
    // removed.
    EXPECT_FALSE(m_Manager->RemoveObserver(kTestNotice, &a));
}

TEST_F(NotificationManagerTest, DestroyedComponentReachesEveryBinder)
{
    Torvu::Component* target = m_Targets.back();
    // Taken out of the fixture's list because the test destroys it; TearDown would otherwise
    // destroy it a second time.
    m_Targets.pop_back();
    Torvu::Component* other = m_Targets[0];

    Binder first{target, 0};
    Binder second{target, 0};
    Binder elsewhere{other, 0};
    m_Manager->AddObserver(Torvu::kDestroyedComponentNotification, &BinderDidDestroyObject, &first, target);
    // The first binder observes two components, so its callback must also drop the registration on
    // the one that survives.
    m_Manager->AddObserver(Torvu::kDestroyedComponentNotification, &BinderDidDestroyObject, &first, other);
    m_Manager->AddObserver(Torvu::kDestroyedComponentNotification, &BinderDidDestroyObject, &second, target);
    m_Manager->AddObserver(Torvu::kDestroyedComponentNotification, &BinderDidDestroyObject, &elsewhere, other);

    DestroyObject(target);

    // Two registrations but one call: only the destroyed component is a sender.
    EXPECT_EQ(1, first.notified);
    EXPECT_EQ(nullptr, first.bound);
    EXPECT_EQ(1, second.notified);
    EXPECT_EQ(nullptr, second.bound);
    EXPECT_EQ(0, elsewhere.notified);
    // Both binders dropped all their receivers; only the untouched one is left.
    ASSERT_EQ(1u, m_Manager->GetReceiversInternal(0).size());
    EXPECT_EQ(&elsewhere, m_Manager->GetReceiversInternal(0).begin()->userData);
    // The binder is a local variable, while TearDown later destroys the component it observes.
    // Without this removal the callback would run with a pointer to a binder that no longer
    // exists.
    EXPECT_TRUE(m_Manager->RemoveObserver(Torvu::kDestroyedComponentNotification, &elsewhere));
}

TEST_F(NotificationManagerTest, IdentifierThatIsNotANotificationIsRefused)
{
    Listener& a = NewListener("a");
    LogCapture log;
    m_Manager->AddObserver(Torvu::kLayerChanged, &Record, &a, m_Targets[0]);
    EXPECT_FALSE(m_Manager->RemoveObserver(Torvu::kLayerChanged, &a));
    EXPECT_EQ(Calls(), Send(*m_Targets[0], Torvu::kLayerChanged));
    // Adding, removing and sending each log one entry, which makes three, and none of them has an
    // effect.
    EXPECT_EQ(3u, log.Count()) << log.Dump();
    EXPECT_EQ(kError, log.Entries()[0].mode);
}

TEST(NotificationManager, IsAConcreteGlobalManagerInSlot12)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(52);
    ASSERT_NE(nullptr, rtti);
    EXPECT_EQ("NotificationManager", rtti->className);
    ASSERT_NE(nullptr, rtti->base);
    EXPECT_EQ(6, rtti->base->classID);
    EXPECT_FALSE(rtti->isAbstract);

    // Producing the class by ID relies on it being concrete, as checked just above.
    NotificationManager* manager = static_cast<NotificationManager*>(Object::Produce(52));
    SetManagerPtrInContext(ManagerContext::kNotificationManager, manager);
    EXPECT_EQ(manager, GetNotificationManager());
    EXPECT_STREQ("NotificationManager", manager->GetName());
    // Destroying the manager also empties its slot, so the accessor returns null and not a stale
    // pointer. This test has no fixture to clean up after it.
    DestroyObject(manager);
    EXPECT_EQ(nullptr, GetNotificationManager());
}
} // namespace

} // namespace notification_manager_tests
