/*
 * Runs the late per-frame pass by handing Behaviour::LateUpdate to the update loop shared through
 * the base class, and fetches the manager from its context slot.
 */
#include "Runtime/BaseClasses/LateBehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ManagerContext.h"

LateBehaviourManager::LateBehaviourManager(ObjectCreationMode mode)
    : BaseBehaviourManager(mode)
{
}

LateBehaviourManager::~LateBehaviourManager()
{
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

LateBehaviourManager* GetLateBehaviourManager()
{
    // Unchecked cast; it relies on the slot being bound to this class by name.
    return static_cast<LateBehaviourManager*>(GetManagerFromContext(ManagerContext::kLateBehaviourManager));
}

IMPLEMENT_CLASS(LateBehaviourManager, nullptr, nullptr)
