#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Torvu
{
// The game object's own messages.
extern MessageIdentifier kLayerChanged;                   // "OnLayersChanged"
extern MessageIdentifier kDestroyedComponentNotification; // "OnDestroyedComponent" (a notification)
extern MessageIdentifier kDidAddComponent;                // "OnDidAddComponent", Component*
// Named "OnDidRemoveComponent" although it goes out before the component leaves.
extern MessageIdentifier kWillRemoveComponent; // "OnDidRemoveComponent", Component*

// A named, tagged, layered container of components with an active flag.
// Every query and every message walks the component list front to back.
class GameObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The class ID is the component's class at the time it was added;
    // dispatch and queries use it without asking the component.
    typedef std::pair<int, ImmediatePtr<Component>> ComponentPair;
    typedef std::vector<ComponentPair> Container;

    explicit GameObject(ObjectCreationMode mode);
    virtual ~GameObject();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;
    virtual void Reset() override;
    virtual const char* GetName() const override { return m_Name.c_str(); }
    virtual void SetName(const char* name) override;
    virtual void ClearPropertiesForCloning() override;
    // Also passes the flags on to every component.
    virtual void SetHideFlags(int flags) override;

    uint32_t GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag);
    int GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // Refuses layers outside 0 to 31.
    void SetLayer(int layer);

    bool IsActive() const { return m_IsActive; }
    // Activation is per game object: neither touches other game objects.
    void Activate();
    void Deactivate(DeactivateOperation operation = kNormalDeactivate);

    bool GetIsStatic() const { return false; }
    void SetIsStatic(bool) {}

    // No requirement checks; the component utilities do those first.
    void AddComponent(Component* component);
    // Announces the removal even when the component is not in the list.
    void RemoveComponent(Component* component);
    void RemoveComponentAtIndex(int index);

    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    // No range checks.
    Component& GetComponentAtIndex(int index) const { return *m_Component[index].second; }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    // -1 when the component is not in the list.
    int FindComponentIndex(const Component* component) const;

    Component* QueryComponentImplementation(int classID) const;
    template<class T>
    T* QueryComponent() const
    {
        return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic()));
    }
    int CountDerivedComponents(int classID) const;

    int GetSupportedMessages();
    void SetSupportedMessagesDirty();
    bool IsDestroying() const { return m_IsDestroying; }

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
    bool WillHandleMessage(const MessageIdentifier& message);

    // Message tables, built in InitializeObjectModel's order (ObjectModelStartup.h).
    static MessageHandler& GetMessageHandler();
    static void InitializeMessageIdentifiers();
    static void InitializeMessageHandlers();
    static void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessagePtr* handler,
                                       const char* parameterType);
    static void RegisterAllMessagesHandler(int classID, MessagePtr* handler, CanHandleMessagePtr* canHandle);

    Container& GetComponentContainerInternal() { return m_Component; }
    const Container& GetComponentContainerInternal() const { return m_Component; }
    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }
    // Moves the object into the active list matching its tag, or out of both when inactive.
    void UpdateActiveGONode();
    void SetActiveBitInternal(bool active) { m_IsActive = active; }

private:
    // Drops, with an error naming this game object, every slot whose object is
    // not a component of the slot's class.
    void RemoveComponentsOfAnotherClass();

    // Serialized fields.
    Container m_Component; // "m_Component"
    int32_t m_Layer;       // "m_Layer"
    uint16_t m_Tag;        // "m_Tag"
    bool m_IsActive;       // "m_IsActive"

    bool m_IsDestroying;
    int m_SupportedMessages; // -1: recompute on next read
    std::string m_Name;      // "m_Name"
    ListNode<GameObject> m_ActiveGONode;
};

typedef List<ListNode<GameObject>> GameObjectList;

// The two lists of active game objects, used to find objects by tag.
class GameObjectManager
{
public:
    GameObjectList m_TaggedNodes; // active, tag not 0
    GameObjectList m_ActiveNodes; // active, untagged
};

GameObjectManager& GetGameObjectManager();

// Clears the active flag without telling any component and leaves the active
// lists; cloning uses it before activating the copies.
void ClearActiveBitHack(GameObject& gameObject);

// The largest registered class ID that is or derives from Component, abstract
// classes included.
int GetHighestGOComponentClassID();

// Delivers to this one object (not to its game object's components).
void SendMessageDirect(Object& receiver, const MessageIdentifier& message, MessageData& data);

template<class T>
T* Component::QueryComponent() const
{
    GameObject* go = GetGameObjectPtr();
    return go ? go->QueryComponent<T>() : nullptr;
}

} // namespace Torvu

// A stored component entry names its class ID "SInt32", not "int". Defined
// where the game object transfers its list; the declaration keeps any other
// file from transferring the pair with the generic pair traits.
template<>
struct SerializeTraits<Torvu::GameObject::ComponentPair>;

// The first active game object with that tag, or null. Tag 0 finds nothing.
Torvu::GameObject* FindGameObjectWithTag(uint32_t tag);
// Clears the vector, then appends every active game object with that tag.
void FindGameObjectsWithTag(uint32_t tag, std::vector<Torvu::GameObject*>& result);

// Sends to every live active game object.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData data);
