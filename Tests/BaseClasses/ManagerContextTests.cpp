/*
 * Checks the shared table of manager slots: which class a slot is bound to, how a manager is
 * stored and read back, and how slots are emptied or refilled from loaded objects. The table is
 * one object reached through GetManagerContext, so tests that rebind slots hold a ContextScope for
 * their whole run. It is declared before the ObjectScope, and C++ destroys locals in reverse
 * order, so the saved slots are written back last. Objects are produced by class ID: 203 is the
 * test level manager and 204 the test global manager.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/BaseClasses/TestClasses.h"

namespace manager_context_tests
{
namespace
{
// Linear search of the class table by exact name. Returns -1 when no entry matches, the same value
// an unbound slot holds, so results can be compared with slot IDs directly.
int TableIDOfName(const char* name)
{
    for (int i = 0; i < kClassIDTableSize; i++)
        if (std::strcmp(kClassIDTable[i].className, name) == 0)
            return kClassIDTable[i].classID;
    return -1;
}

// Saves the whole context and puts it back, so tests may rebind slots freely.
class ContextScope
{
public:
    ContextScope()
        : m_Saved(GetManagerContext())
    {
    }
    ~ContextScope() { GetManagerContext() = m_Saved; }

private:
    // Held by value: a reference would follow the test's own writes and leave nothing to restore.
    ManagerContext m_Saved;
};
} // namespace

TEST(ManagerContext, SlotsBindTheirClassByNameAndTheNetworkSlotStaysUnbound)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(-1, context.m_SlotClassIDs[ManagerContext::kNetworkManager]);
    EXPECT_STREQ("NetworkManager", ManagerContext::GetSlotClassName(ManagerContext::kNetworkManager));
    int bound = 0;
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
    {
        int tableID = TableIDOfName(ManagerContext::GetSlotClassName(slot));
        if (slot == ManagerContext::kNetworkManager)
        {
            // The network slot has a name but no class table entry, so it must leave the loop
            // before the assertion below, which demands one.
            EXPECT_EQ(-1, tableID);
            continue;
        }
        ASSERT_NE(-1, tableID) << ManagerContext::GetSlotClassName(slot);
        // A class not linked into this process is not registered and leaves its slot unbound.
        int expected = Object::ClassIDToRTTI(tableID) ? tableID : -1;
        EXPECT_EQ(expected, context.m_SlotClassIDs[slot]) << ManagerContext::GetSlotClassName(slot);
        bound += expected != -1 ? 1 : 0;
    }
    // If no class were registered, each expected ID above would be -1 and the loop would still
    // pass, so at least one slot has to be bound.
    EXPECT_GT(bound, 0);
}

TEST(ManagerContext, SlotNamesFollowTheFixedOrder)
{
    // The array index is the slot number, so moving an entry means a changed slot order.
    // NetworkManager sits at index 15.
    const char* const names[ManagerContext::kManagerCount] = {
        "PlayerSettings",      "InputManager",          "TagManager",
        "AudioManager",        "ScriptMapper",          "MonoManager",
        "RenderManager",       "TimeManager",           "AnimationManager",
        "DelayedCallManager",  "PhysicsManager",        "BuildSettings",
        "NotificationManager", "QualitySettings",       "ResourceManager",
        "NetworkManager",      "MasterServerInterface", "Scene",
        "BehaviourManager",    "FixedBehaviourManager", "LateBehaviourManager",
        "UpdateManager",       "PipelineManager",       "RenderSettings",
        "HaloManager",         "LightmapSettings",
    };
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
        EXPECT_STREQ(names[slot], ManagerContext::GetSlotClassName(slot)) << slot;
    // Slots 0 to 16 are the global managers; Scene at index 17 is the first slot after them.
    EXPECT_EQ(17, ManagerContext::kGlobalManagerCount);
}

TEST(ManagerContext, AccessorsReturnTheSlotUnchecked)
{
    ContextScope restore;
    ObjectScope scope;
    TestGlobalManager* manager = scope.Add(static_cast<TestGlobalManager*>(Object::Produce(204)));
    // The object is a TestGlobalManager, not a time manager: the slot takes it and hands it back
    // with no check against its bound class.
    SetManagerPtrInContext(ManagerContext::kTimeManager, manager);
    EXPECT_EQ(manager, GetManagerPtrFromContext(ManagerContext::kTimeManager));
    EXPECT_EQ(static_cast<GameManager*>(manager), GetManagerFromContext(ManagerContext::kTimeManager));
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kTimeManager));
}

TEST(ManagerContext, DestroyedManagerClearsEverySlotHoldingIt)
{
    ContextScope restore;
    ObjectScope scope;
    // Not added to the scope, because the test destroys this object itself.
    TestLevelManager* doomed = static_cast<TestLevelManager*>(Object::Produce(203));
    TestLevelManager* survivor = scope.Add(static_cast<TestLevelManager*>(Object::Produce(203)));
    // One object is put in two slots to show that clearing does not stop at the first match, while
    // the survivor's slot has to stay as it is.
    SetManagerPtrInContext(ManagerContext::kPipelineManager, doomed);
    SetManagerPtrInContext(ManagerContext::kHaloManager, doomed);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, survivor);

    DestroyObject(doomed);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kPipelineManager));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kHaloManager));
    EXPECT_EQ(survivor, GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

TEST(GameManager, ManagersAreNamedAfterTheirClass)
{
    ObjectScope scope;
    EXPECT_STREQ("TestLevelManager", scope.Add(Object::Produce(203))->GetName());
    EXPECT_STREQ("TestGlobalManager", scope.Add(Object::Produce(204))->GetName());
}

// Runs the reset with different instance counts. Exactly one instance is stored; none or several
// leave the slot null. A global class with a wrong count is also named in the returned text, while
// a level class with two instances is dropped without a word, as the last row shows.
TEST(ManagerContext, ResetFromLoadedStoresSingleInstancesAndReportsGlobalProblems)
{
    struct Case
    {
        int globalInstances;
        int levelInstances;
        const char* report;
        bool globalStored;
        bool levelStored;
    };
    const Case cases[] = {
        {1, 1, "", true, true},
        {0, 0, " Missing TestGlobalManager", false, false},
        {2, 1, " Too many instances of TestGlobalManager", false, true},
        {1, 2, "", true, false},
    };
    for (const Case& c : cases)
    {
        ContextScope restore;
        ObjectScope scope;
        // Whatever the slots held before is dropped.
        Object* stale = scope.Add(Object::Produce(ClassID(EditorExtension)));
        ManagerContext& context = GetManagerContext();
        for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
        {
            // With the other slots unbound, only the two test classes can be stored or reported.
            context.m_SlotClassIDs[slot] = -1;
            context.m_SlotManagers[slot] = stale;
        }
        // The slot number decides how problems are treated: audio is slot 3, below the global
        // count of 17, and render settings is slot 23, above it.
        const int globalSlot = ManagerContext::kAudioManager;
        const int levelSlot = ManagerContext::kRenderSettings;
        context.m_SlotClassIDs[globalSlot] = 204;
        context.m_SlotClassIDs[levelSlot] = 203;

        for (int i = 0; i < c.globalInstances; i++)
            scope.Add(Object::Produce(204));
        for (int i = 0; i < c.levelInstances; i++)
            scope.Add(Object::Produce(203));

        EXPECT_EQ(c.report, ResetManagerContextFromLoaded()) << c.globalInstances << " " << c.levelInstances;
        for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
        {
            Object* manager = context.m_SlotManagers[slot];
            // A null slot reads as -1 here, so a missing manager fails the comparison instead of
            // being dereferenced.
            if (slot == globalSlot && c.globalStored)
                EXPECT_EQ(204, manager ? manager->GetClassID() : -1);
            else if (slot == levelSlot && c.levelStored)
                EXPECT_EQ(203, manager ? manager->GetClassID() : -1);
            else
                EXPECT_EQ(nullptr, manager) << slot;
        }
        // Empties the slots while the produced objects are still in scope, so no slot refers to
        // them when the scope ends.
        for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
            context.m_SlotManagers[slot] = nullptr;
    }
}

} // namespace manager_context_tests
