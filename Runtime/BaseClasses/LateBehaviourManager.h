#pragma once

#include "Runtime/BaseClasses/BaseBehaviourManager.h"

// Runs the behaviours' LateUpdate once per frame, after the animations and character controllers.
class LateBehaviourManager : public BaseBehaviourManager
{
    REGISTER_DERIVED_CLASS(LateBehaviourManager, BaseBehaviourManager)
public:
    explicit LateBehaviourManager(ObjectCreationMode mode);
    virtual ~LateBehaviourManager();

    // Calls LateUpdate on every registered behaviour.
    virtual void Update() override;
};

LateBehaviourManager* GetLateBehaviourManager();
