/*
 * Keeps the global table that gives each manager slot a class ID and a live object.
 * InitializeClasses turns the slot names into class IDs, ResetManagerContextFromLoaded finds the
 * live objects by those IDs, and the accessors then read the slots unchecked. A reset before
 * InitializeClasses leaves every slot null, because the class IDs are still -1.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"

namespace
{
// Indexed by ManagerContext::Slot, so the order must match the enum: entry 7, "TimeManager",
// belongs to kTimeManager.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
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

ManagerContext gContext;
} // namespace

ManagerContext::ManagerContext()
{
    for (int i = 0; i < kManagerCount; i++)
    {
        m_SlotManagers[i] = nullptr;
        m_SlotClassIDs[i] = -1;
    }
}

void ManagerContext::InitializeClasses()
{
    for (int i = 0; i < kManagerCount; i++)
        m_SlotClassIDs[i] = -1;
    for (int i = 0; i < kManagerCount; i++)
        m_SlotClassIDs[i] = Object::StringToClassID(kSlotClassNames[i]);
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    return kSlotClassNames[slot];
}

ManagerContext& GetManagerContext()
{
    return gContext;
}

GameManager* GetManagerFromContext(int slot)
{
    return static_cast<GameManager*>(gContext.m_SlotManagers[slot]);
}

Object* GetManagerPtrFromContext(int slot)
{
    return gContext.m_SlotManagers[slot];
}

void SetManagerPtrInContext(int slot, Object* manager)
{
    gContext.m_SlotManagers[slot] = manager;
}

std::string ResetManagerContextFromLoaded()
{
    std::string problems;
    for (int i = 0; i < ManagerContext::kManagerCount; i++)
    {
        gContext.m_SlotManagers[i] = nullptr;
        int classID = gContext.m_SlotClassIDs[i];
        // A slot without a registered class stays null and is not reported, even a global one.
        if (classID == -1)
            continue;

        std::vector<Object*> found;
        Object::FindObjectsOfType(classID, &found);
        // With two or more matches none is picked and the slot stays null. Slots from
        // kGlobalManagerCount (17) up do so without a report.
        if (found.size() == 1)
            gContext.m_SlotManagers[i] = found[0];
        else if (i < ManagerContext::kGlobalManagerCount)
            problems += (found.empty() ? " Missing " : " Too many instances of ") + Object::ClassIDToString(classID);
    }
    return problems;
}
