#pragma once

#include "Runtime/BaseClasses/BaseBehaviourManager.h"

// Runs engine-internal per-frame updates after the skinned meshes.
class UpdateManager : public BaseBehaviourManager
{
    REGISTER_DERIVED_CLASS(UpdateManager, BaseBehaviourManager)
public:
    explicit UpdateManager(ObjectCreationMode mode);
    virtual ~UpdateManager();

    // Calls Update on every registered behaviour.
    virtual void Update() override;
};

UpdateManager* GetUpdateManager();
