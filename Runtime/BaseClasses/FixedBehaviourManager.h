#pragma once

#include "Runtime/BaseClasses/BaseBehaviourManager.h"

// Runs the behaviours' FixedUpdate in every fixed step.
class FixedBehaviourManager : public BaseBehaviourManager
{
    REGISTER_DERIVED_CLASS(FixedBehaviourManager, BaseBehaviourManager)
public:
    explicit FixedBehaviourManager(ObjectCreationMode mode);
    virtual ~FixedBehaviourManager();

    // Calls FixedUpdate on every registered behaviour.
    virtual void Update() override;
};

FixedBehaviourManager* GetFixedBehaviourManager();
