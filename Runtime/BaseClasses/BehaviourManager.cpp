/*
 * Passes Behaviour::Update to CommonUpdate as a member pointer; the call stays virtual, so
 * subclass overrides run.
 */
#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ManagerContext.h"

BehaviourManager::BehaviourManager(ObjectCreationMode mode)
    : BaseBehaviourManager(mode)
{
}

BehaviourManager::~BehaviourManager()
{
}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

BehaviourManager* GetBehaviourManager()
{
    // The cast is unchecked: this context slot must hold a BehaviourManager or null.
    return static_cast<BehaviourManager*>(GetManagerFromContext(ManagerContext::kBehaviourManager));
}

IMPLEMENT_CLASS(BehaviourManager, nullptr, nullptr)
