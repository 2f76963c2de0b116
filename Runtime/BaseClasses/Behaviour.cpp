/*
 * Keeps a component's manager registration in step with its enabled flag and its game object's
 * active state. SetEnabled, AwakeFromLoad, Activate and Deactivate all lead to UpdateEnabledState,
 * which compares the wanted state with m_AddedToManager and calls the virtual AddToManager or
 * RemoveFromManager only when they differ. Destruction bypasses that path and withdraws by
 * instance ID.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"

Behaviour::Behaviour(ObjectCreationMode mode)
    : Torvu::Component(mode)
    , m_Enabled(true)
    , m_AddedToManager(false)
{
}

Behaviour::~Behaviour()
{
    // RemoveFromManager cannot be dispatched to the subclass any more, and the
    // behaviour may have been destroyed without being disabled first (or while
    // its add was still queued), so every behaviour manager forgets it here.
    BaseBehaviourManager::BehaviourWasDestroyed(GetInstanceID());
}

void Behaviour::UpdateEnabledState(bool active)
{
    bool shouldBeAdded = active && m_Enabled;
    // Repeated calls end here: activating a disabled, unregistered behaviour compares false with
    // false and reaches no manager.
    if (shouldBeAdded == m_AddedToManager)
        return;
    m_AddedToManager = shouldBeAdded;
    if (shouldBeAdded)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // Must follow the assignment, because UpdateEnabledState reads m_Enabled.
    UpdateEnabledState(IsActive());
    SetDirty();
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer writes m_Enabled directly, without SetEnabled, so registration catches up with the
    // loaded value here.
    UpdateEnabledState(IsActive());
}

void Behaviour::Activate()
{
    UpdateEnabledState(true);
}

void Behaviour::Deactivate(Torvu::DeactivateOperation operation)
{
    UpdateEnabledState(false);
}

void Behaviour::AddToManager()
{
    if (BehaviourManager* manager = GetBehaviourManager())
        manager->AddBehaviour(this);
}

void Behaviour::RemoveFromManager()
{
    if (BehaviourManager* manager = GetBehaviourManager())
        manager->RemoveBehaviour(this);
}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Align();
}

IMPLEMENT_ABSTRACT_CLASS(Behaviour, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
