/*
 * Pins down how a game object treats its components and the manager's lists. RecordingComponent
 * writes the calls it receives into one shared log, so many tests set up a state, clear that log,
 * perform one operation and compare the whole log with the expected lines. Because the log is
 * shared, clearing it right before the operation is what keeps setup calls out of the comparison.
 * Later tests write slots straight into the component container to imitate damaged data, and use
 * LogCapture and persistent-manager hooks to watch the repair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/BaseClasses/TestClasses.h"
#include "Tests/TestSupport/LogCapture.h"

namespace game_object_tests
{
using Torvu::GameObject;

namespace
{
std::vector<std::string>& Events()
{
    return RecordingComponent::Events();
}

bool InList(Torvu::GameObjectList& list, GameObject* go)
{
    for (Torvu::GameObjectList::iterator i = list.begin(); i != list.end(); ++i)
        if (i->GetData() == go)
            return true;
    return false;
}

// Active objects with a tag are in m_TaggedNodes, active ones without a tag in m_ActiveNodes;
// deactivating takes an object out of its list.
bool InTaggedList(GameObject* go)
{
    return InList(Torvu::GetGameObjectManager().m_TaggedNodes, go);
}
bool InUntaggedList(GameObject* go)
{
    return InList(Torvu::GetGameObjectManager().m_ActiveNodes, go);
}

typedef std::vector<std::string> Lines;
} // namespace

TEST(GameObject, RecordsTheOrderOfAddActivateMessagesRemoveAndDestroy)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("Hero");
    Events().clear();

    RecordingComponent* a = RecordingComponent::Make("A");
    go->AddComponent(a);
    // In a line with two labels the first is the component that was told and the second the one
    // added or removed. A is already attached and active when it hears of its own arrival.
    EXPECT_EQ((Lines{"Attach A", "Activate A", "DidAdd A A"}), Events());

    Events().clear();
    RecordingComponent* b = RecordingComponent::Make("B");
    b->m_SupportedMask = Torvu::kTransformChangedMessage;
    go->AddComponent(b);
    // B brings 8 into the combined mask, so both components are told the new mask, after the
    // DidAdd round. Adding A produced no such line.
    EXPECT_EQ((Lines{"Attach B", "Activate B", "DidAdd A B", "DidAdd B B", "SupportedMessagesDidChange A 8",
                     "SupportedMessagesDidChange B 8"}),
              Events());

    Events().clear();
    go->SendMessage(kTestPing, 5);
    go->SetLayer(4);
    EXPECT_EQ((Lines{"Ping A 5", "Ping B 5", "LayersChanged A", "LayersChanged B"}), Events());

    Events().clear();
    go->RemoveComponent(a);
    // The removed component still hears of its own removal, before it is deactivated and detached.
    // It survives the removal, so the test has to destroy it.
    EXPECT_EQ((Lines{"DidRemove A A", "DidRemove B A", "Deactivate A 0", "Detach A"}), Events());
    EXPECT_EQ(1, go->GetComponentCount());
    DestroyObject(a);

    Events().clear();
    go->Deactivate();
    go->Activate();
    EXPECT_EQ((Lines{"Deactivate B 0", "Activate B"}), Events());

    Events().clear();
    DestroyObject(go);
    EXPECT_EQ((Lines{"Deactivate B 0", "Detach B", "Destroy B"}), Events());
}

TEST(GameObject, NewGameObjectIsActiveUntaggedAndTagsMoveItBetweenLists)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("Tagged");
    EXPECT_TRUE(go->IsActive());
    EXPECT_TRUE(InUntaggedList(go));
    EXPECT_FALSE(InTaggedList(go));
    EXPECT_EQ(nullptr, FindGameObjectWithTag(5));

    go->SetTag(5);
    EXPECT_EQ(go, FindGameObjectWithTag(5));
    EXPECT_TRUE(InTaggedList(go));
    EXPECT_FALSE(InUntaggedList(go));
    EXPECT_EQ(3, go->GetDirtyMarks());

    // A deactivated object cannot be found by tag but keeps the tag: Activate makes it findable
    // under 5 again.
    go->Deactivate();
    EXPECT_EQ(nullptr, FindGameObjectWithTag(5));
    EXPECT_FALSE(InTaggedList(go));

    go->Activate();
    EXPECT_EQ(go, FindGameObjectWithTag(5));

    go->SetTag(0);
    // Tag 0 stands for untagged and is not matched, although go is active and has it.
    EXPECT_EQ(nullptr, FindGameObjectWithTag(0));
    EXPECT_TRUE(InUntaggedList(go));
}

TEST(GameObject, FindGameObjectsWithTagListsMatchesInListOrder)
{
    ObjectScope scope;
    GameObject* first = scope.MakeGameObject("first");
    GameObject* other = scope.MakeGameObject("other");
    GameObject* second = scope.MakeGameObject("second");
    first->SetTag(6);
    other->SetTag(7);
    second->SetTag(6);

    // Starts with an entry that does not match, to show that the search replaces the vector's
    // contents instead of appending to them.
    std::vector<GameObject*> found{other};
    FindGameObjectsWithTag(6, found);
    EXPECT_EQ((std::vector<GameObject*>{first, second}), found);

    // Reactivation appends at the end of the list.
    first->Deactivate();
    first->Activate();
    FindGameObjectsWithTag(6, found);
    // The list now reads other, second, first; with other skipped, second comes before first.
    EXPECT_EQ((std::vector<GameObject*>{second, first}), found);
}

TEST(GameObject, SetLayerRefusesLayersOutsideZeroToThirtyOne)
{
    const char* kMessage = "A game object can only be in one layer. The layer needs to be in the range [0...32]";
    struct Case
    {
        int layer;
        bool accepted;
    };
    const Case cases[] = {{32, false}, {-1, false}, {1000, false}, {31, true}, {0, true}};
    for (const Case& c : cases)
    {
        ObjectScope scope;
        GameObject* go = scope.MakeGameObject("go");
        // 7 is none of the layers tried, so a refused call is visible as an unchanged 7 and an
        // accepted one as a change.
        go->SetLayer(7);
        go->AddComponent(RecordingComponent::Make("R"));
        go->ClearDirtyMarksInternal();
        Events().clear();
        LogCapture log;

        go->SetLayer(c.layer);
        if (c.accepted)
        {
            EXPECT_EQ(c.layer, go->GetLayer());
            EXPECT_EQ(Lines{"LayersChanged R"}, Events());
            EXPECT_EQ(3, go->GetDirtyMarks());
            EXPECT_EQ(0u, log.Count());
        }
        else
        {
            // A refusal must have no side effects: same layer, no message to components, no dirty
            // marks, just one error that has the game object as its context.
            EXPECT_EQ(7, go->GetLayer()) << c.layer;
            EXPECT_TRUE(Events().empty());
            EXPECT_EQ(0, go->GetDirtyMarks());
            ASSERT_EQ(1, log.CountExact(kMessage, kError)) << c.layer;
            EXPECT_EQ(go, log.Entries()[0].context);
        }
    }
}

TEST(GameObject, ComponentAddedToAnInactiveGameObjectIsAwokenNotActivated)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("sleeper");
    go->Deactivate();
    Events().clear();

    RecordingComponent* c = RecordingComponent::Make("C");
    go->AddComponent(c);
    // AwakeFromLoad takes the place of Activate here, while the component is attached and
    // announced as it would be on an active object.
    EXPECT_EQ((Lines{"Attach C", "AwakeFromLoad C 0", "DidAdd C C"}), Events());
    EXPECT_FALSE(c->IsActive());

    // An inactive object leaves the mask for the next reader.
    EXPECT_EQ(0, c->m_CalculateCount);
    // The mask is changed after the add and still counts, because it is calculated by the first
    // GetSupportedMessages. The second read returns the stored 16, which the unchanged count of 1
    // shows.
    c->m_SupportedMask = 16;
    EXPECT_EQ(16, go->GetSupportedMessages());
    EXPECT_EQ(1, c->m_CalculateCount);
    EXPECT_EQ(16, go->GetSupportedMessages());
    EXPECT_EQ(1, c->m_CalculateCount);
}

TEST(GameObject, SupportedMessageChangesAreAnnouncedOnlyWhenTheMaskChanges)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    RecordingComponent* a = RecordingComponent::Make("A");
    a->m_SupportedMask = 1;
    go->AddComponent(a);
    Events().clear();

    // On an active object this recalculates at once. The result is again 1, so nobody is told;
    // below, the mask goes from 1 to 3 and A hears of it.
    go->SetSupportedMessagesDirty();
    EXPECT_TRUE(Events().empty());

    a->m_SupportedMask = 3;
    go->SetSupportedMessagesDirty();
    EXPECT_EQ(Lines{"SupportedMessagesDidChange A 3"}, Events());
    EXPECT_EQ(3, go->GetSupportedMessages());
}

TEST(GameObject, QueriesWalkTheListFrontToBackThroughTheDerivedFromMatrix)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    EXPECT_EQ(nullptr, go->QueryComponentImplementation(ClassID(Component)));

    DerivedRecordingComponent* derived = DerivedRecordingComponent::Make("D");
    RecordingComponent* plain = RecordingComponent::Make("R");
    go->AddComponent(derived);
    go->AddComponent(plain);

    // derived was added first and its class descends from both Component and RecordingComponent,
    // so it is the first match for each of these queries.
    EXPECT_EQ(derived, go->QueryComponentImplementation(ClassID(Component)));
    EXPECT_EQ(derived, go->QueryComponentImplementation(RecordingComponent::GetClassIDStatic()));
    EXPECT_EQ(derived, go->QueryComponent<DerivedRecordingComponent>());
    EXPECT_EQ(nullptr, go->QueryComponentImplementation(ClassID(Transform)));
    // A component's query searches its game object's whole list from the front, so plain gets
    // derived and not itself.
    EXPECT_EQ(derived, plain->QueryComponent<RecordingComponent>());

    EXPECT_EQ(2, go->CountDerivedComponents(ClassID(Component)));
    EXPECT_EQ(2, go->CountDerivedComponents(RecordingComponent::GetClassIDStatic()));
    EXPECT_EQ(1, go->CountDerivedComponents(DerivedRecordingComponent::GetClassIDStatic()));
    EXPECT_EQ(0, go->CountDerivedComponents(ClassID(GameObject)));

    EXPECT_EQ(plain, &go->GetComponentAtIndex(1));
    EXPECT_EQ(DerivedRecordingComponent::GetClassIDStatic(), go->GetComponentClassIDAtIndex(0));
}

TEST(GameObject, DestroyingDeactivatesAndDestroysComponentsLastAddedFirst)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
    for (const char* label : {"A", "B", "C"})
        go->AddComponent(RecordingComponent::Make(label));
    Events().clear();
    DestroyObject(go);
    // Each component is deactivated, detached and destroyed in full before its predecessor's turn
    // comes; the calls are not grouped into one pass per step.
    EXPECT_EQ((Lines{"Deactivate C 0", "Detach C", "Destroy C", "Deactivate B 0", "Detach B", "Destroy B",
                     "Deactivate A 0", "Detach A", "Destroy A"}),
              Events());
}

TEST(GameObject, DestroyingAnInactiveGameObjectDoesNotDeactivateAgain)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
    go->AddComponent(RecordingComponent::Make("A"));
    go->Deactivate();
    Events().clear();
    DestroyObject(go);
    EXPECT_EQ((Lines{"Detach A", "Destroy A"}), Events());
}

TEST(GameObject, PersistentGameObjectLeavesItsComponentsAlone)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
    RecordingComponent* a = RecordingComponent::Make("A");
    RecordingComponent* b = RecordingComponent::Make("B");
    go->AddComponent(a);
    go->AddComponent(b);
    // Persistence is what separates this from the tests above: destroying the game object then
    // neither detaches nor destroys its components, so the test destroys both itself.
    go->SetIsPersistent(true);
    Events().clear();
    int goID = go->GetInstanceID();

    DestroyObject(go);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    EXPECT_EQ(a, Object::IDToPointer(a->GetInstanceID()));
    EXPECT_EQ(b, Object::IDToPointer(b->GetInstanceID()));
    DestroyObject(a);
    DestroyObject(b);
}

TEST(GameObject, ComponentAddedDuringActivateIsActivatedInTheSamePass)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    go->Deactivate();
    RecordingComponent* a = RecordingComponent::Make("A");
    go->AddComponent(a);
    // Installed while the game object is inactive, so it first fires inside the Activate below.
    // The list then grows from one to two components during the walk over it, and the walk has to
    // reach the new one. The count check keeps a further activation from adding another.
    a->m_OnActivate = [](RecordingComponent& self)
    {
        if (self.GetGameObject().GetComponentCount() == 1)
            self.GetGameObject().AddComponent(RecordingComponent::Make("Late"));
    };
    Events().clear();

    go->Activate();
    ASSERT_EQ(2, go->GetComponentCount());
    Lines::iterator activateA = std::find(Events().begin(), Events().end(), "Activate A");
    Lines::iterator activateLate = std::find(Events().begin(), Events().end(), "Activate Late");
    ASSERT_NE(Events().end(), activateA);
    ASSERT_NE(Events().end(), activateLate);
    EXPECT_LT(activateA, activateLate);
    EXPECT_TRUE(go->GetComponentAtIndex(1).IsActive());
}

TEST(GameObject, RemovingAComponentThatIsNotInTheListOnlyAnnouncesIt)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    go->AddComponent(RecordingComponent::Make("A"));
    RecordingComponent* stranger = scope.Add(RecordingComponent::Make("X"));
    Events().clear();

    go->RemoveComponent(stranger);
    // A is still told, but X gets no Deactivate or Detach, having never been attached.
    EXPECT_EQ(Lines{"DidRemove A X"}, Events());
    EXPECT_EQ(1, go->GetComponentCount());
}

TEST(GameObject, HideFlagsPassToEveryComponentAndToComponentsAddedLater)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    RecordingComponent* a = RecordingComponent::Make("A");
    go->AddComponent(a);
    // 0x13 is binary 10011; the flags read back as 3, so bit 0x10 is not kept while the two lowest
    // bits are.
    go->SetHideFlags(0x13);
    EXPECT_EQ(3, go->GetHideFlags());
    EXPECT_EQ(3, a->GetHideFlags());

    RecordingComponent* b = RecordingComponent::Make("B");
    go->AddComponent(b);
    EXPECT_EQ(3, b->GetHideFlags());
}

TEST(GameObject, ClearActiveBitHackLeavesTheListsWithoutTellingComponents)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    go->SetTag(3);
    go->AddComponent(RecordingComponent::Make("A"));
    Events().clear();

    // Clears the bit and unlinks the object but sends nothing to the components. The tag survives,
    // so the Activate below puts the object back into the tagged list.
    Torvu::ClearActiveBitHack(*go);
    EXPECT_FALSE(go->IsActive());
    EXPECT_FALSE(InTaggedList(go));
    EXPECT_TRUE(Events().empty());

    go->Activate();
    EXPECT_EQ(Lines{"Activate A"}, Events());
    EXPECT_TRUE(InTaggedList(go));
}

TEST(GameObject, LoadedGameObjectJoinsItsActiveListWhenAwoken)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("loaded");
    // Reproduces the state after loading: first out of the lists, then the active bit set
    // directly, which links nothing. Joining the list is left to AwakeFromLoad.
    Torvu::ClearActiveBitHack(*go);
    go->SetActiveBitInternal(true); // as the loader sets "m_IsActive"
    EXPECT_FALSE(InUntaggedList(go));
    go->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(InUntaggedList(go));
}

TEST(GameObject, ResetRestoresDefaultLayerAndUntagsWhileCloningPrepEmptiesTheList)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    go->SetLayer(9);
    go->SetTag(6);
    go->Reset();
    EXPECT_EQ(0, go->GetLayer());
    EXPECT_EQ(0u, go->GetTag());
    EXPECT_TRUE(InUntaggedList(go));
    EXPECT_FALSE(go->GetIsStatic());

    // Owned by the scope, since the emptied game object no longer takes it along when destroyed.
    RecordingComponent* a = scope.Add(RecordingComponent::Make("A"));
    go->AddComponent(a);
    go->SetHideFlags(2);
    go->ClearPropertiesForCloning();
    EXPECT_EQ(0, go->GetComponentCount());
    EXPECT_EQ(0, go->GetHideFlags());
}

TEST(Component, NameAndActivityComeFromTheGameObject)
{
    ObjectScope scope;
    RecordingComponent* c = scope.Add(RecordingComponent::Make("C"));
    // Without a game object the component falls back on its class name, ignores SetName, counts as
    // inactive and does not receive the message.
    EXPECT_STREQ("RecordingComponent", c->GetName());
    EXPECT_FALSE(c->IsActive());
    c->SetName("ignored");
    EXPECT_STREQ("RecordingComponent", c->GetName());
    Events().clear();
    c->SendMessage(kTestPing, 1);
    EXPECT_TRUE(Events().empty());

    GameObject* go = scope.MakeGameObject("Owner");
    go->AddComponent(c);
    EXPECT_STREQ("Owner", c->GetName());
    EXPECT_TRUE(c->IsActive());
    c->SetName("Renamed");
    EXPECT_STREQ("Renamed", go->GetName());
    go->Deactivate();
    EXPECT_FALSE(c->IsActive());

    c->SetHideFlags(5);
    c->ClearPropertiesForCloning();
    EXPECT_EQ(0, c->GetHideFlags());
    EXPECT_EQ(nullptr, c->GetGameObjectPtr());
}

namespace
{
// Claims every ID is loadable but loads nothing, as a file entry that fails to read.
struct UnreadableFile
{
    static bool Available(int) { return true; }
    static Object* Read(int instanceID) { return Object::IDToPointer(instanceID); }
};
} // namespace

TEST(GameObject, CheckConsistencyRemovesMissingUnreadableAndForeignComponents)
{
    PersistentManagerHooks hooks = {};
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    GameObject* other = scope.MakeGameObject("other");
    RecordingComponent* mine = RecordingComponent::Make("mine");
    RecordingComponent* foreign = RecordingComponent::Make("foreign");
    go->AddComponent(mine);
    other->AddComponent(foreign);

    GameObject::Container& list = go->GetComponentContainerInternal();
    ImmediatePtr<Torvu::Component> missing;
    missing.SetInstanceID(99990);
    // Both slots bypass AddComponent, so nothing is attached: missing names an ID with no object
    // behind it, and foreign still has other as its game object.
    list.push_back(GameObject::ComponentPair(200, missing));
    list.push_back(GameObject::ComponentPair(200, ImmediatePtr<Torvu::Component>(foreign)));

    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, log.CountExact("Component could not be loaded. Cleaning up!", kError));
    EXPECT_EQ(1, log.CountExact("Failed to load component (RecordingComponent)! Removing it!", kError));
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(go, entry.context);
    ASSERT_EQ(1, go->GetComponentCount());
    EXPECT_EQ(mine, &go->GetComponentAtIndex(0));
    // The foreign component loses its slot here but is not taken from its real owner; it is only
    // marked kHideAndDontSave.
    EXPECT_EQ(kHideAndDontSave, foreign->GetHideFlags());
    EXPECT_EQ(other, foreign->GetGameObjectPtr());

    // An entry that the persistent manager claims but cannot produce.
    hooks.isInstanceIDAvailable = &UnreadableFile::Available;
    hooks.readObject = &UnreadableFile::Read;
    InstallHooks<PersistentManagerHooks>(&hooks);
    ImmediatePtr<Torvu::Component> unreadable;
    unreadable.SetInstanceID(99992);
    // The ID never resolves to an object, so the class name in the error can come only from the
    // slot, here Filter.
    list.push_back(GameObject::ComponentPair(ClassID(Filter), unreadable));
    log.Clear();
    go->CheckConsistency();
    // hooks is a local, so it has to be uninstalled before the test returns.
    InstallHooks<PersistentManagerHooks>(nullptr);
    EXPECT_EQ(1, log.CountExact("Failed to load component (Filter)! Removing it!", kError));
    EXPECT_EQ(1, go->GetComponentCount());
}

namespace
{
// Answers the class of stored objects from a table and counts loads, which
// the check must never make.
struct StoredClassTable
{
    static int ClassOf(int instanceID)
    {
        // 99992 is stored as a game object and 99994 as class 201, DerivedRecordingComponent; -1
        // means that the stored class is unknown.
        return instanceID == 99992 ? ClassID(GameObject) : instanceID == 99994 ? 201 : -1;
    }
    static Object* Read(int)
    {
        s_Reads++;
        return nullptr;
    }
    static int s_Reads;
};
int StoredClassTable::s_Reads = 0;
} // namespace

// A damaged file can make a slot name an object of another class; queries and
// messages would then treat that object as the slot's class.
TEST(GameObject, AwakeFromLoadDropsSlotsWhoseObjectIsNotOfTheSlotsClass)
{
    PersistentManagerHooks hooks = {};
    hooks.storedClassID = &StoredClassTable::ClassOf;
    hooks.readObject = &StoredClassTable::Read;
    ScopedHooks<PersistentManagerHooks> scoped(&hooks);
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    GameObject* other = scope.MakeGameObject("other");
    RecordingComponent* recording = RecordingComponent::Make("recording");
    go->AddComponent(recording);
    // Inactive, so that awaking resolves nothing after the check.
    go->Deactivate();

    struct Slot
    {
        int slotClassID;
        int instanceID;
        bool kept;
    };
    const int derivedStored = 99994; // a DerivedRecordingComponent, not loaded
    const std::vector<Slot> slots = {
        {ClassID(Component), recording->GetInstanceID(), true}, // its own class derives from the slot's
        {201, recording->GetInstanceID(), false},               // a base where the derived class is expected
        {ClassID(GameObject), other->GetInstanceID(), false},   // not a component at all
        {ClassID(Component), 99992, false},                     // stored, not a component
        {200, derivedStored, true},                             // stored, of a derived class
        {201, 99996, true},                                     // unknown: resolves to null as before
    };
    GameObject::Container& list = go->GetComponentContainerInternal();
    // Empties the list so that slot positions match the table, since the error messages quote them
    // as indexes. recording stays alive, just without a slot.
    list.clear();
    for (const Slot& slot : slots)
    {
        ImmediatePtr<Torvu::Component> target;
        target.SetInstanceID(slot.instanceID);
        list.push_back(GameObject::ComponentPair(slot.slotClassID, target));
    }

    StoredClassTable::s_Reads = 0;
    LogCapture log;
    go->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The indexes in the messages are those of the original list: removing slot 1 does not turn
    // slot 2 into 1.
    EXPECT_EQ(1, log.CountExact("Component 1 of the game object 'go' is of class RecordingComponent, not of class "
                                "DerivedRecordingComponent. Removing it!",
                                kError))
        << log.Dump();
    // Slot class and object class agree here, so the message names GameObject twice; the slot goes
    // because a game object is not a component.
    EXPECT_EQ(1,
              log.CountExact(
                  "Component 2 of the game object 'go' is of class GameObject, not of class GameObject. Removing it!",
                  kError))
        << log.Dump();
    EXPECT_EQ(1, log.CountExact(
                     "Component 3 of the game object 'go' is of class GameObject, not of class Component. Removing it!",
                     kError))
        << log.Dump();
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(go, entry.context);
    std::vector<int> kept;
    for (const GameObject::ComponentPair& pair : list)
        kept.push_back(pair.second.GetInstanceID());
    // Slots 0, 4 and 5 remain in their old order. The class of 99996 is unknown, which is no
    // reason to remove its slot.
    EXPECT_EQ(std::vector<int>({recording->GetInstanceID(), derivedStored, 99996}), kept);
    // The class of an object that is not loaded has to come from storedClassID alone; a read would
    // load it in the middle of awaking.
    EXPECT_EQ(0, StoredClassTable::s_Reads);
    // Removes the made-up IDs and gives recording a slot again, so that it is destroyed along with
    // go; the scope was not given it.
    list.clear();
    list.push_back(GameObject::ComponentPair(200, ImmediatePtr<Torvu::Component>(recording)));
}

} // namespace game_object_tests
