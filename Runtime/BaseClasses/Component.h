#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/PPtr.h"

class MessageIdentifier;

namespace Torvu
{
class GameObject;

enum DeactivateOperation
{
    // Removing a component, destroying a game object, a script clearing the active flag.
    kNormalDeactivate = 0,
    // Level loading parks the game objects that survive the level change and
    // activates them again once the new level is in.
    kDeactivateForLevelLoad = 1
};

// Supported-message bits a component reports from CalculateSupportedMessages.
enum SupportedMessages
{
    kHasCollisionStay = 1,
    kHasCollisionEnterExit = 2,
    kTransformChangedMessage = 8,
    kHasOnWillRenderObject = 16
};

// An attachable part of a game object. It learns of its game object's
// activation only through Activate/Deactivate (and AwakeFromLoad when it is
// added to an inactive game object).
class Component : public EditorExtension
{
    REGISTER_DERIVED_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The meta flags stored with "m_GameObject" (and with the references a
    // game object keeps to its components).
    enum
    {
        kGameObjectReferenceMetaFlags = 0x10061
    };

    explicit Component(ObjectCreationMode mode);
    // Sends "OnDestroyedComponent" through the notification manager first.
    virtual ~Component();

    virtual int CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int mask) {}
    virtual void Activate() {}
    virtual void Deactivate(DeactivateOperation operation) {}
    virtual void SetGameObject(const GameObject* gameObject);

    // The game object's name when attached, else the class name.
    virtual const char* GetName() const override;
    // Renames the game object; nothing when not attached.
    virtual void SetName(const char* name) override;
    virtual void ClearPropertiesForCloning() override;

    // Null while the component is not attached.
    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    // The game object exists and is active.
    bool IsActive() const;

    // Forwards to the game object; nothing when not attached.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    void SendMessage(const MessageIdentifier& message)
    {
        MessageData data;
        SendMessageAny(message, data);
    }
    template<class T>
    void SendMessage(const MessageIdentifier& message, T value)
    {
        MessageData data;
        data.SetData(value);
        SendMessageAny(message, data);
    }

    // The first component of the game object of class T or derived; null when
    // none or not attached. Defined in GameObject.h.
    template<class T>
    T* QueryComponent() const;

    const ImmediatePtr<GameObject>& GetGameObjectReferenceInternal() const { return m_GameObject; }

protected:
    // Serialized fields.
    ImmediatePtr<GameObject> m_GameObject; // "m_GameObject"
};

} // namespace Torvu
