/*
 * Defines a global manager with an empty constructor and destructor, plus an accessor that fetches
 * it from its manager context slot and casts it.
 */
#include "Runtime/Misc/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerContext.h"

MasterServerInterface::MasterServerInterface(ObjectCreationMode mode)
    : GlobalGameManager(mode)
{
}

MasterServerInterface::~MasterServerInterface()
{
}

MasterServerInterface* GetMasterServerInterface()
{
    return static_cast<MasterServerInterface*>(GetManagerFromContext(ManagerContext::kMasterServerInterface));
}

IMPLEMENT_CLASS(MasterServerInterface, nullptr, nullptr)
