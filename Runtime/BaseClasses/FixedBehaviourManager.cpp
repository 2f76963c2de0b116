/*
 * Drives the fixed-step callback by handing Behaviour::FixedUpdate to the inherited CommonUpdate.
 */
#include "Runtime/BaseClasses/FixedBehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ManagerContext.h"

FixedBehaviourManager::FixedBehaviourManager(ObjectCreationMode mode)
    : BaseBehaviourManager(mode)
{
}

FixedBehaviourManager::~FixedBehaviourManager()
{
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

FixedBehaviourManager* GetFixedBehaviourManager()
{
    // The cast is unchecked, so this slot must hold a FixedBehaviourManager or null.
    return static_cast<FixedBehaviourManager*>(GetManagerFromContext(ManagerContext::kFixedBehaviourManager));
}

IMPLEMENT_CLASS(FixedBehaviourManager, nullptr, nullptr)
