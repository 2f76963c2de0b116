/*
 * Runs the manager's update by handing Behaviour::Update to CommonUpdate, and finds the manager
 * through its context slot, cast without a check of its class.
 */
#include "Runtime/BaseClasses/UpdateManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ManagerContext.h"

UpdateManager::UpdateManager(ObjectCreationMode mode)
    : BaseBehaviourManager(mode)
{
}

UpdateManager::~UpdateManager()
{
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

UpdateManager* GetUpdateManager()
{
    return static_cast<UpdateManager*>(GetManagerFromContext(ManagerContext::kUpdateManager));
}

IMPLEMENT_CLASS(UpdateManager, nullptr, nullptr)
