#pragma once

#include "Runtime/BaseClasses/Component.h"

// A component that can be switched on and off. While it is enabled and its
// game object is active it is registered with the managers that update it.
// Transitions of that condition, not its state, drive the (queued)
// registration calls, so a behaviour is added and removed exactly once per
// change.
class Behaviour : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(Behaviour, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Behaviour(ObjectCreationMode mode);
    // Withdraws whatever the behaviour still has queued or registered with the
    // behaviour managers, so no entry outlives it.
    virtual ~Behaviour();

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual bool ShouldDisplayEnabled() { return true; }
    // Every concrete behaviour registers with the managers it needs; the
    // defaults use BehaviourManager only.
    virtual void AddToManager();
    virtual void RemoveFromManager();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;

    bool GetEnabled() const { return m_Enabled; }
    bool IsAddedToManager() const { return m_AddedToManager; }

    // Registers or unregisters when (active && enabled) differs from the
    // registered state. The flag changes before the manager calls, so a pass
    // already running skips a behaviour that was just switched off.
    void UpdateEnabledState(bool active);

protected:
    // Serialized fields.
    bool m_Enabled; // "m_Enabled"

private:
    bool m_AddedToManager;
};
