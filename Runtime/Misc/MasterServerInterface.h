#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// Global manager of context slot 16. Networking is inert on this player: the
// manager only exists so that "mainData" resolves the slot.
class MasterServerInterface : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(MasterServerInterface, GlobalGameManager)
public:
    explicit MasterServerInterface(ObjectCreationMode mode);
    virtual ~MasterServerInterface();
};

MasterServerInterface* GetMasterServerInterface();
