/*
 * Checks when and in what order the behaviour managers call their behaviours. Behaviours append to
 * a shared call log, while a scene helper fills the four manager slots, creates behaviours by
 * label and destroys what it made. Most cases are table rows: set up, run a pass, optionally
 * change something, run a second pass and compare the logs. The rule behind them is that a
 * registration is queued and applied when that manager next runs a pass, whereas disabling or
 * destroying a behaviour also keeps it from being called later in the running pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/UpdateManager.h"
#include "Runtime/Utilities/Hooks.h"

namespace behaviour_manager_tests
{
namespace
{
// Outlives each test, so World clears it on construction and RunPass clears it around each pass.
std::vector<std::string> gCalls;
std::vector<int> gPersistentLookups;

Object* RecordPersistentLookup(int instanceID)
{
    // Returning null leaves the object missing, so the pass has nothing to call for that ID. The
    // recorded ID shows that a stale reference was still followed.
    gPersistentLookups.push_back(instanceID);
    return nullptr;
}
} // namespace

// Records every update it receives, and registers with all four managers the
// way a script behaviour that defines Update, FixedUpdate and LateUpdate does.
class RecordingBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS_WITH_ID(RecordingBehaviour, Behaviour, 220)
public:
    explicit RecordingBehaviour(ObjectCreationMode mode)
        : Behaviour(mode)
    {
    }
    virtual ~RecordingBehaviour() {}

    // Update alone can run an action. The other two pass null and are just logged.
    virtual void Update() override { Record("Update", onUpdate); }
    virtual void FixedUpdate() override { Record("FixedUpdate", nullptr); }
    virtual void LateUpdate() override { Record("LateUpdate", nullptr); }

    virtual void AddToManager() override
    {
        // The accessors read the context slots and the result is used without a null check, so all
        // four slots must be filled before a behaviour is activated. BehaviourManager and
        // UpdateManager both call Update, so their log entries look the same.
        GetBehaviourManager()->AddBehaviour(this);
        GetFixedBehaviourManager()->AddBehaviour(this);
        GetLateBehaviourManager()->AddBehaviour(this);
        GetUpdateManager()->AddBehaviour(this);
    }
    virtual void RemoveFromManager() override
    {
        GetBehaviourManager()->RemoveBehaviour(this);
        GetFixedBehaviourManager()->RemoveBehaviour(this);
        GetLateBehaviourManager()->RemoveBehaviour(this);
        GetUpdateManager()->RemoveBehaviour(this);
    }

    std::string label;
    // Optional. Scenarios use it to change the scene in the middle of a pass.
    std::function<void()> onUpdate;

private:
    void Record(const char* operation, const std::function<void()>& action)
    {
        // Logged before the action runs, while the label still exists. Nothing of this object may
        // be touched after the action, which can destroy it.
        gCalls.push_back(label + "." + operation);
        // The action may destroy this behaviour, and with it the stored function.
        std::function<void()> run = action;
        // Calling an empty std::function throws, and this one is empty for FixedUpdate, LateUpdate
        // and behaviours without an action.
        if (run)
            run();
    }
};

IMPLEMENT_CLASS(RecordingBehaviour, nullptr, nullptr)

namespace
{
// The four managers of a scene in their context slots, game objects and
// behaviours created by label, and a persistent manager that records every
// reference the passes could not find among the live objects.
class World
{
public:
    World()
    {
        // Both logs are globals, so entries from an earlier test would otherwise count in this
        // one.
        gCalls.clear();
        gPersistentLookups.clear();
        m_Hooks = PersistentManagerHooks();
        m_Hooks.readObject = &RecordPersistentLookup;
        // The hooks live in a member rather than a local, so the struct exists until the
        // destructor installs null in its place.
        InstallHooks<PersistentManagerHooks>(&m_Hooks);

        behaviourManager = Produce<BehaviourManager>(ClassID(BehaviourManager));
        fixedManager = Produce<FixedBehaviourManager>(ClassID(FixedBehaviourManager));
        lateManager = Produce<LateBehaviourManager>(ClassID(LateBehaviourManager));
        updateManager = Produce<UpdateManager>(ClassID(UpdateManager));
        // Must happen before any behaviour is created, because AddToManager finds its managers
        // through these slots.
        SetManagerPtrInContext(ManagerContext::kBehaviourManager, behaviourManager);
        SetManagerPtrInContext(ManagerContext::kFixedBehaviourManager, fixedManager);
        SetManagerPtrInContext(ManagerContext::kLateBehaviourManager, lateManager);
        SetManagerPtrInContext(ManagerContext::kUpdateManager, updateManager);
    }

    ~World()
    {
        // Game objects go first and take their attached behaviours with them. The loop over the
        // labels then deals with the detached ones. Both loops go through instance IDs, since a
        // pointer to an object that is already gone would dangle.
        for (size_t i = 0; i < m_GameObjects.size(); i++)
            DestroyObject(Object::IDToPointer(m_GameObjects[i]));
        for (std::map<std::string, int>::iterator i = m_Behaviours.begin(); i != m_Behaviours.end(); ++i)
            DestroyObject(Object::IDToPointer(i->second));
        // Managers go after the behaviours, so they still exist while behaviours registered with
        // them are destroyed.
        DestroyObject(behaviourManager);
        DestroyObject(fixedManager);
        DestroyObject(lateManager);
        DestroyObject(updateManager);
        InstallHooks<PersistentManagerHooks>(nullptr);
    }

    Torvu::GameObject* NewGameObject(bool active = true)
    {
        // Reset and AwakeFromLoad finish a produced object before use. The object is active by
        // then, so an inactive one has to be switched off afterwards.
        Torvu::GameObject* go = Produce<Torvu::GameObject>(ClassID(GameObject));
        go->Reset();
        go->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (!active)
            go->Deactivate();
        m_GameObjects.push_back(go->GetInstanceID());
        return go;
    }

    // A behaviour on a game object of its own, as a script would be added.
    RecordingBehaviour& Add(const std::string& label, bool enabled = true, Torvu::GameObject* go = nullptr,
                            int instanceID = 0)
    {
        // With an instanceID of 0, Produce picks the ID itself. Picked IDs are negative and get
        // lower with each object, while a positive ID imitates an object loaded from a file.
        RecordingBehaviour* behaviour = static_cast<RecordingBehaviour*>(Object::Produce(220, instanceID));
        behaviour->label = label;
        behaviour->Reset();
        // Set before the behaviour is attached, so one added with enabled false queues no
        // registration when it joins an active game object.
        behaviour->SetEnabled(enabled);
        (go ? go : NewGameObject())->AddComponent(behaviour);
        // Reusing a label overwrites the ID, after which the earlier behaviour can no longer be
        // found by label.
        m_Behaviours[label] = behaviour->GetInstanceID();
        return *behaviour;
    }

    // A behaviour with no game object, switched on through Activate.
    RecordingBehaviour& AddDetached(const std::string& label)
    {
        RecordingBehaviour* behaviour = static_cast<RecordingBehaviour*>(Object::Produce(220));
        behaviour->label = label;
        // Activate registers the behaviour although it has no game object, which is what makes a
        // direct Destroy possible later.
        behaviour->Activate();
        m_Behaviours[label] = behaviour->GetInstanceID();
        return *behaviour;
    }

    // Null once destroyed.
    RecordingBehaviour* Find(const std::string& label)
    {
        // An unknown label inserts ID 0 into the map, and that resolves to null too. The scenario
        // that creates B during a pass relies on this for its first check.
        return static_cast<RecordingBehaviour*>(Object::IDToPointer(m_Behaviours[label]));
    }
    // Dereferences without a check, so the label must belong to a live behaviour. Use Find where
    // it may be gone.
    RecordingBehaviour& operator[](const std::string& label) { return *Find(label); }

    // Only detached behaviours may be destroyed directly: a game object keeps
    // its component pointers.
    void Destroy(const std::string& label) { DestroyObject(Find(label)); }

    // Created by the constructor and destroyed by the destructor, so a test must not destroy these
    // four itself.
    BehaviourManager* behaviourManager;
    FixedBehaviourManager* fixedManager;
    LateBehaviourManager* lateManager;
    UpdateManager* updateManager;

private:
    template<class T>
    static T* Produce(int classID)
    {
        // The cast is unchecked: T has to be the class that classID stands for.
        return static_cast<T*>(Object::Produce(classID));
    }

    PersistentManagerHooks m_Hooks;
    // Instance IDs rather than pointers, so that objects destroyed during a test can be recognised
    // as gone.
    std::vector<int> m_GameObjects;
    std::map<std::string, int> m_Behaviours;
};

std::vector<std::string> RunPass(BaseBehaviourManager& manager)
{
    // Clearing first drops entries left from earlier, so the result holds the calls of this one
    // pass in order.
    gCalls.clear();
    manager.Update();
    std::vector<std::string> calls = gCalls;
    gCalls.clear();
    return calls;
}

typedef std::vector<std::string> Calls;

// One row of the table. Both call lists are complete and ordered, so an extra, missing or swapped
// call fails the row.
struct PassScenario
{
    const char* name;
    // Creates the behaviours; runs before the first pass.
    std::function<void(World&)> setUp;
    Calls firstPass;
    // Runs between the two passes (may be null).
    std::function<void(World&)> between;
    // Its length is also the number of behaviours expected to be registered after the second pass.
    // A row whose second pass skips a registered behaviour would therefore fail.
    Calls secondPass;
    // Instance-ID lookups the first pass may make for objects that are gone.
    int lookupsInFirstPass;
};

// Behaviours created later have lower instance IDs, so they come first.
const PassScenario kPassScenarios[] = {
    {"EnabledOnActiveGameObjectIsCalledFromTheNextPass",
     [](World& w) { w.Add("A"); },
     {"A.Update"},
     nullptr,
     {"A.Update"},
     0},

    {"LaterCreatedBehaviourComesFirst",
     [](World& w)
     {
         // C is created last, so it has the lowest ID and runs first.
         w.Add("A");
         w.Add("B");
         w.Add("C");
     },
     {"C.Update", "B.Update", "A.Update"},
     nullptr,
     {"C.Update", "B.Update", "A.Update"},
     0},

    {"BehaviourCreatedDuringAPassIsFirstCalledInTheNextPass",
     [](World& w)
     {
         // B is queued while the first pass runs, so that pass calls A alone. In the second pass B
         // is registered and, with its lower ID, runs before A. The null check keeps A from
         // creating another B then.
         w.Add("A").onUpdate = [&w]()
         {
             if (w.Find("B") == nullptr)
                 w.Add("B");
         };
     },
     {"A.Update"},
     nullptr,
     {"B.Update", "A.Update"},
     0},

    {"BehaviourDisabledByAnEarlierOneIsSkippedInTheSamePass",
     [](World& w)
     {
         w.Add("A");
         // B runs first because it was created later, and disables A before the pass gets to it.
         // A's removal is queued and applied by the second pass, where disabling A again changes
         // nothing.
         w.Add("B").onUpdate = [&w]() { w["A"].SetEnabled(false); };
     },
     {"B.Update"},
     nullptr,
     {"B.Update"},
     0},

    {"BehaviourDisabledAfterItRanIsGoneFromTheNextPass",
     [](World& w)
     {
         // B has already been called when A disables it, so it is in the first log and missing
         // from the second.
         w.Add("A").onUpdate = [&w]() { w["B"].SetEnabled(false); };
         w.Add("B");
     },
     {"B.Update", "A.Update"},
     nullptr,
     {"A.Update"},
     0},

    {"BehaviourEnabledDuringAPassWaitsForTheNextPass",
     [](World& w)
     {
         // A would come after B in the same pass, yet it is not called, because its add is still
         // waiting in the queue. The second pass applies the add and calls both.
         w.Add("A", false);
         w.Add("B").onUpdate = [&w]() { w["A"].SetEnabled(true); };
     },
     {"B.Update"},
     nullptr,
     {"B.Update", "A.Update"},
     0},

    {"DisableThenEnableWithinAFrameStaysRegistered",
     [](World& w)
     {
         w.Add("A");
         w.Add("B");
     },
     {"B.Update", "A.Update"},
     [](World& w)
     {
         // Queues a remove and then an add for the same behaviour. Applied in that order, the add
         // has the last word and A keeps its place after B.
         w["A"].SetEnabled(false);
         w["A"].SetEnabled(true);
     },
     {"B.Update", "A.Update"},
     0},

    {"EnableThenDisableWithinAFrameEndsAbsent",
     [](World& w)
     {
         // The reverse of the case before: the add is queued first and the remove last, so A is
         // never called and does not stay in the set.
         w.Add("A", false);
         w["A"].SetEnabled(true);
         w["A"].SetEnabled(false);
     },
     {},
     nullptr,
     {},
     0},

    {"InactiveGameObjectQueuesNothingUntilActivated",
     [](World& w)
     {
         // Enabling A here sets its flag without registering it, because its game object is
         // inactive. Activating the game object between the passes does the registering.
         Torvu::GameObject* go = w.NewGameObject(false);
         w.Add("A", false, go);
         w["A"].SetEnabled(true);
     },
     {},
     [](World& w) { w["A"].GetGameObject().Activate(); },
     {"A.Update"},
     0},

    {"GameObjectDeactivatedDuringAPassSkipsItsBehaviour",
     [](World& w)
     {
         // A stays enabled itself. Losing its active game object is enough to have it skipped and
         // then removed.
         w.Add("A");
         w.Add("B").onUpdate = [&w]() { w["A"].GetGameObject().Deactivate(); };
     },
     {"B.Update"},
     nullptr,
     {"B.Update"},
     0},

    {"DestroyedWhileQueuedForAddLeavesNothing",
     [](World& w)
     {
         // A is destroyed while its add is still pending. Zero lookups shows that the pending
         // entry is dropped, not left to fail when the pass runs.
         w.AddDetached("A");
         w.AddDetached("B");
         w.Destroy("A");
     },
     {"B.Update"},
     nullptr,
     {"B.Update"},
     0},

    {"DestroyedWhileRegisteredLeavesNothing",
     [](World& w)
     {
         // Here the first pass has already applied the adds, so A is destroyed as a member of the
         // set and not as a pending entry.
         w.AddDetached("A");
         w.AddDetached("B");
     },
     {"B.Update", "A.Update"},
     [](World& w) { w.Destroy("A"); },
     {"B.Update"},
     0},

    {"DestroyedDuringAPassIsSkippedAndGoneFromTheNextPass",
     [](World& w)
     {
         w.AddDetached("A");
         w.AddDetached("B").onUpdate = [&w]()
         {
             // The check is needed because B runs this in the second pass too, when A is gone. The
             // single expected lookup comes from the first pass, which still reaches A's reference
             // after B destroyed it.
             if (w.Find("A"))
                 w.Destroy("A");
         };
     },
     {"B.Update"},
     nullptr,
     {"B.Update"},
     1},

    {"BehaviourDestroyingItselfDuringAPass",
     [](World& w)
     {
         w.AddDetached("A");
         // B destroys itself inside its own call. The pass must still go on to A, and it makes no
         // lookup for B, which it has already dealt with.
         w.AddDetached("B").onUpdate = [&w]() { w.Destroy("B"); };
     },
     {"B.Update", "A.Update"},
     nullptr,
     {"A.Update"},
     0},

    {"NegativeInstanceIDsComeBeforePositiveOnes",
     [](World& w)
     {
         // IDs compare as signed numbers. Created gets a negative ID and precedes 2 and 4,
         // although it was made last.
         w.Add("Loaded4", true, nullptr, 4);
         w.Add("Loaded2", true, nullptr, 2);
         w.Add("Created");
     },
     {"Created.Update", "Loaded2.Update", "Loaded4.Update"},
     nullptr,
     {"Created.Update", "Loaded2.Update", "Loaded4.Update"},
     0},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages.
// Without it the parameter would be printed as raw bytes.
void PrintTo(const PassScenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

class BehaviourManagerPass : public ::testing::TestWithParam<PassScenario>
{
};

TEST_P(BehaviourManagerPass, CallsBehavioursInOrderWithQueuedChanges)
{
    const PassScenario& scenario = GetParam();
    // World comes before setUp, as the behaviours need its managers, and its destructor cleans up
    // even when an expectation fails.
    World world;
    scenario.setUp(world);

    EXPECT_EQ(scenario.firstPass, RunPass(*world.behaviourManager));
    // Counts everything since World was built, so a lookup made during setUp would show up here as
    // well.
    EXPECT_EQ(scenario.lookupsInFirstPass, static_cast<int>(gPersistentLookups.size()));

    if (scenario.between)
        scenario.between(world);
    // Cleared after the change between the passes, so the emptiness check below covers the second
    // pass alone.
    gPersistentLookups.clear();
    EXPECT_EQ(scenario.secondPass, RunPass(*world.behaviourManager));
    // Nothing of a destroyed behaviour is left for a later pass to look up.
    EXPECT_TRUE(gPersistentLookups.empty());
    // A removed behaviour that was left in the set without being called would make the set larger
    // than the log.
    EXPECT_EQ(scenario.secondPass.size(), world.behaviourManager->GetBehavioursInternal().size());
}

// The names become part of the test names, so each must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, BehaviourManagerPass, ::testing::ValuesIn(kPassScenarios),
                         [](const ::testing::TestParamInfo<PassScenario>& info)
                         { return std::string(info.param.name); });

} // namespace

TEST(BehaviourManager, EachManagerCallsItsOwnOperation)
{
    World world;
    world.AddDetached("A");

    // One activation queued A with all four managers. Each pass applies its own manager's queue,
    // so the order of these four lines does not matter.
    EXPECT_EQ(Calls({"A.Update"}), RunPass(*world.behaviourManager));
    EXPECT_EQ(Calls({"A.FixedUpdate"}), RunPass(*world.fixedManager));
    EXPECT_EQ(Calls({"A.LateUpdate"}), RunPass(*world.lateManager));
    EXPECT_EQ(Calls({"A.Update"}), RunPass(*world.updateManager));
}

TEST(BehaviourManager, QueuedChangesReachOnlyTheManagerWhosePassRuns)
{
    World world;
    world.AddDetached("A");
    RunPass(*world.behaviourManager);
    // Queues a remove with all four managers. BehaviourManager has already applied its add, while
    // the others still hold the add in front of the remove.
    world["A"].Deactivate(Torvu::kNormalDeactivate);

    // The late manager never ran a pass: its add and remove apply together.
    EXPECT_EQ(Calls(), RunPass(*world.lateManager));
    EXPECT_EQ(0u, world.lateManager->GetBehavioursInternal().size());
    // Still 1, because the remove waits until this manager's own pass, which follows.
    EXPECT_EQ(1u, world.behaviourManager->GetBehavioursInternal().size());
    EXPECT_EQ(Calls(), RunPass(*world.behaviourManager));
    EXPECT_EQ(0u, world.behaviourManager->GetBehavioursInternal().size());
}

TEST(BehaviourManager, RegistrationIsQueuedNotApplied)
{
    World world;
    RecordingBehaviour& a = world.AddDetached("A");

    const BaseBehaviourManager::Behaviours& set = world.behaviourManager->GetBehavioursInternal();
    EXPECT_TRUE(set.empty());
    // An assertion rather than an expectation, because the next lines index the first entry. In a
    // pending entry, first is true for an add and second refers to the behaviour by instance ID.
    ASSERT_EQ(1u, set.get_pending().size());
    EXPECT_TRUE(set.get_pending()[0].first);
    EXPECT_EQ(a.GetInstanceID(), set.get_pending()[0].second.GetInstanceID());
}

TEST(BehaviourManager, DestroyedBehaviourIsDroppedFromManagersOutsideTheContext)
{
    World world;
    // Not placed in a context slot, so RemoveFromManager cannot reach it. The behaviour must
    // disappear from it as a result of the destruction itself, with no pass run in between.
    BehaviourManager* spare = static_cast<BehaviourManager*>(Object::Produce(ClassID(BehaviourManager)));
    RecordingBehaviour& a = world.AddDetached("A");
    spare->AddBehaviour(&a);
    spare->Update();
    ASSERT_EQ(1u, spare->GetBehavioursInternal().size());

    world.Destroy("A");
    EXPECT_EQ(0u, spare->GetBehavioursInternal().size());
    // Nor may a queued remove for the destroyed behaviour be left behind.
    EXPECT_TRUE(spare->GetBehavioursInternal().get_pending().empty());
    // World does not know this manager, so the test destroys it.
    DestroyObject(spare);
}

TEST(BehaviourManager, ManagerGetsItsNameFromItsClass)
{
    World world;
    EXPECT_STREQ("BehaviourManager", world.behaviourManager->GetName());
    EXPECT_STREQ("UpdateManager", world.updateManager->GetName());
}

TEST(BehaviourManager, AccessorsReadTheirContextSlots)
{
    World world;
    EXPECT_EQ(world.behaviourManager, GetBehaviourManager());
    EXPECT_EQ(world.fixedManager, GetFixedBehaviourManager());
    EXPECT_EQ(world.lateManager, GetLateBehaviourManager());
    EXPECT_EQ(world.updateManager, GetUpdateManager());
}

TEST(BehaviourManager, ClassesAreRegisteredWithTheirBases)
{
    struct Expected
    {
        int classID;
        const char* name;
        int baseID;
        bool isAbstract;
    };
    // The four concrete managers share the abstract base 34, and Behaviour is abstract too, so
    // Produce has to return null for rows one and two.
    const Expected expected[] = {
        {8, "Behaviour", 2, true},
        {34, "BaseBehaviourManager", 3, true},
        {7, "BehaviourManager", 34, false},
        {46, "FixedBehaviourManager", 34, false},
        {35, "LateBehaviourManager", 34, false},
        {63, "UpdateManager", 34, false},
    };
    for (const Expected& e : expected)
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(e.classID);
        ASSERT_NE(nullptr, rtti) << e.name;
        EXPECT_EQ(e.name, rtti->className);
        ASSERT_NE(nullptr, rtti->base) << e.name;
        EXPECT_EQ(e.baseID, rtti->base->classID) << e.name;
        EXPECT_EQ(e.isAbstract, rtti->isAbstract) << e.name;
        EXPECT_EQ(e.isAbstract, Object::Produce(e.classID) == nullptr) << e.name;
    }
}

TEST(DelayedSet, AppliesChangesInTheOrderTheyWereQueued)
{
    delayed_set<int> set;
    // Applied in turn, 3 is added and removed again, 1 is added once and -2 joins. The sorted
    // result is -2, 1. Applying removes before adds would leave 3 in the set.
    set.add_delayed(3);
    set.add_delayed(1);
    set.remove_delayed(3);
    set.remove_delayed(7); // absent: no effect
    set.add_delayed(1);    // present: no effect
    set.add_delayed(-2);
    EXPECT_TRUE(set.empty());

    set.apply_delayed();
    EXPECT_EQ(std::vector<int>({-2, 1}), std::vector<int>(set.begin(), set.end()));
    EXPECT_TRUE(set.get_pending().empty());

    // Applying adds before removes would lose 1 here, so the two batches together fix the order
    // from both sides.
    set.remove_delayed(1);
    set.add_delayed(1);
    set.apply_delayed();
    EXPECT_EQ(std::vector<int>({-2, 1}), std::vector<int>(set.begin(), set.end()));
}

} // namespace behaviour_manager_tests
