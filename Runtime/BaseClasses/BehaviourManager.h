#pragma once

#include "Runtime/BaseClasses/BaseBehaviourManager.h"

// Runs the behaviours' Update once per frame, after the queued GUI events.
class BehaviourManager : public BaseBehaviourManager
{
    REGISTER_DERIVED_CLASS(BehaviourManager, BaseBehaviourManager)
public:
    explicit BehaviourManager(ObjectCreationMode mode);
    virtual ~BehaviourManager();

    // Calls Update on every registered behaviour.
    virtual void Update() override;
};

BehaviourManager* GetBehaviourManager();
