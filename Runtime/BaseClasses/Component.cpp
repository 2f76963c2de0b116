#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"

namespace Torvu
{
Component::Component(ObjectCreationMode mode)
    : EditorExtension(mode)
{
}

Component::~Component()
{
    // Whoever bound itself to this component hears of it while it is still whole.
    if (NotificationManager* notifications = GetNotificationManager())
        notifications->SendNotification(kDestroyedComponentNotification, *this);
}

void Component::SetGameObject(const GameObject* gameObject)
{
    m_GameObject = const_cast<GameObject*>(gameObject);
}

GameObject* Component::GetGameObjectPtr() const
{
    return m_GameObject;
}

bool Component::IsActive() const
{
    GameObject* go = m_GameObject;
    return go != nullptr && go->IsActive();
}

const char* Component::GetName() const
{
    GameObject* go = m_GameObject;
    if (go != nullptr)
        return go->GetName();
    return GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    GameObject* go = m_GameObject;
    if (go != nullptr)
        go->SetName(name);
}

void Component::ClearPropertiesForCloning()
{
    SetHideFlagsInternal(0);
    m_GameObject = nullptr;
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    GameObject* go = m_GameObject;
    if (go != nullptr)
        go->SendMessageAny(message, data);
}

// The game-object reference is left out when the transfer asks for it (the
// animation system finds animated fields that way), except by the remapping
// pass: a copy must never keep pointing at the original's game object.
template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer() || (transfer.GetFlags() & kSkipGameObjectReference) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", kGameObjectReferenceMetaFlags);
}

} // namespace Torvu

IMPLEMENT_CLASS_IN_NAMESPACE(Torvu, Component, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Torvu::Component)
