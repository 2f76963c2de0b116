/*
 * Implements the game object: an ordered list of class ID and component pairs with a layer, tag,
 * name and active flag, and the message dispatch built on that list. Activation and message
 * delivery walk the list by index, because the component code they call may change it. A cached
 * mask sums up the messages the components support, and a list node files each active object as
 * tagged or untagged. Message handlers are first collected per class; InitializeMessageHandlers
 * then merges in those of the base classes and fills the table that SendMessageAny reads.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <map>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Utilities/LogAssert.h"

// A slot stores the class ID next to the reference, so queries and messages can test a slot's
// class without resolving the component.
template<>
struct SerializeTraits<Torvu::GameObject::ComponentPair> : SerializeTraitsBase<Torvu::GameObject::ComponentPair>
{
    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    static bool MightContainPPtr() { return true; }
    static int MinimumByteSize() { return 12; }

    template<class TransferFunction>
    static void Transfer(Torvu::GameObject::ComponentPair& data, TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(data.first, "first", "SInt32");
        transfer.Transfer(data.second, "second");
    }
};

namespace Torvu
{
// Constructed in this order by this file's static initialiser.
MessageIdentifier kLayerChanged("OnLayersChanged", MessageIdentifier::kNoOptions);
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kUseNotificationManager);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, GetTypeIdentity<Component*>());
MessageIdentifier kWillRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions,
                                       GetTypeIdentity<Component*>());

namespace
{
// Zero is a real mask, meaning that no component supports anything, so "not computed yet" needs a
// value of its own.
const int kSupportedMessagesDirty = -1;

std::string DescribeClass(int classID)
{
    const std::string& name = Object::ClassIDToString(classID);
    return name.empty() ? "ID " + std::to_string(classID) : name;
}

// What a component that belongs to another game object is hidden as.
const int kForeignComponentHideFlags = 13;
} // namespace

GameObject::GameObject(ObjectCreationMode mode)
    : EditorExtension(mode)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(true)
    , m_IsDestroying(false)
    , m_SupportedMessages(0)
    , m_ActiveGONode(this)
{
    // With tag 0 and the active flag set, a new object goes into m_ActiveNodes.
    UpdateActiveGONode();
}

GameObject::~GameObject()
{
    // Unlinked first, so that code run by the components' Deactivate no longer meets this object
    // in the tagged or active lists.
    m_ActiveGONode.RemoveFromList();

    // A persistent game object's components belong to the same file and are
    // unloaded on their own.
    if (!IsPersistent())
    {
        // Stops SetSupportedMessagesDirty from recomputing the mask and notifying components while
        // they are being torn down.
        m_IsDestroying = true;
        bool wasActive = m_IsActive;
        // Cleared before the loop so that components see an inactive game object in Deactivate;
        // wasActive remembers whether they are owed that call.
        m_IsActive = false;

        // Last-added first.
        while (!m_Component.empty())
        {
            Component* component = m_Component.back().second;
            if (component != nullptr)
            {
                if (wasActive)
                    component->Deactivate(kNormalDeactivate);
                // Detached after Deactivate, which may still need the game object, and before
                // DestroyObject, so the component does not point at an object whose destructor is
                // running.
                component->SetGameObject(nullptr);
            }
            // The component's own deactivation may have changed the list.
            if (!m_Component.empty())
            {
                if (m_Component.back().second == component)
                    m_Component.pop_back();
                else
                {
                    int index = FindComponentIndex(component);
                    if (index != -1)
                        m_Component.erase(m_Component.begin() + index);
                }
            }
            DestroyObject(component);
        }
    }
}

// Must follow every change of m_Tag or m_IsActive. Unlinking first keeps the node in at most one
// list: an active object with tag 5 is in m_TaggedNodes, moves to m_ActiveNodes when the tag
// becomes 0, and is in neither once inactive. Filing again puts the object at the end of its list,
// which changes the order tag searches see.
void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.RemoveFromList();
    if (!m_IsActive)
        return;
    GameObjectManager& manager = GetGameObjectManager();
    if (m_Tag != 0)
        manager.m_TaggedNodes.push_back(m_ActiveGONode);
    else
        manager.m_ActiveNodes.push_back(m_ActiveGONode);
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = GetDefaultLayer();
    m_Tag = 0;
    UpdateActiveGONode();
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Comes before the mask is refreshed, because that calls into the components and must not
    // reach a slot of the wrong class.
    RemoveComponentsOfAnotherClass();
    SetSupportedMessagesDirty();
    // Transfer writes the tag and active flag directly, so the object is filed by its loaded
    // values only from here on.
    UpdateActiveGONode();
}

void GameObject::RemoveComponentsOfAnotherClass()
{
    // Queries and messages trust each slot's class ID and cast the component
    // to it, so a stored slot naming an object of another class (damaged data)
    // is dropped before anything reaches it. The classes are looked up without
    // loading: a component's own awake may query this game object, and must
    // find a list that is already sound. (Before the class table is built no
    // class can be told from another.)
    if (Object::ms_ClassIDCount == 0)
        return;
    // Here i is the position in the shrinking list and stored the position in the loaded one. If
    // slots 1 and 2 of four are bad, both are erased at i = 1, but the errors name components 1
    // and 2.
    for (size_t i = 0, stored = 0; i < m_Component.size(); stored++)
    {
        const int slotClassID = m_Component[i].first;
        const int instanceID = m_Component[i].second.GetInstanceID();
        // A slot may name a base of the object's real class and still be kept. The separate test
        // against Component rejects a slot and object that agree on a class that is no component
        // at all.
        const int classID = GetClassIDWithoutLoading(instanceID);
        // Nothing is known about an object that cannot be loaded; its slot
        // resolves to null.
        if (classID == -1 || (Object::IsDerivedFromClassID(classID, ClassID(Component)) &&
                              Object::IsDerivedFromClassID(classID, slotClassID)))
        {
            i++;
            continue;
        }
        ErrorStringObject("Component " + std::to_string(stored) + " of the game object '" + m_Name + "' is of class " +
                              DescribeClass(classID) + ", not of class " + DescribeClass(slotClassID) +
                              ". Removing it!",
                          this);
        m_Component.erase(m_Component.begin() + i);
    }
}

void GameObject::SetName(const char* name)
{
    m_Name = name ? name : "";
    SetDirty();
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = static_cast<uint16_t>(tag);
    // Filed under the new tag before the message goes out, so handlers that search by tag already
    // find the object there.
    UpdateActiveGONode();
    // Tag and layer changes share this message, so a handler cannot tell from it which of the two
    // changed.
    SendMessage(kLayerChanged);
    SetDirty();
}

void GameObject::SetLayer(int layer)
{
    // The cast turns negative values into large ones, -1 into 4294967295, so one comparison covers
    // both ends of the range.
    if (static_cast<unsigned>(layer) > 31)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...32]", this);
        return;
    }
    m_Layer = layer;
    SendMessage(kLayerChanged);
    SetDirty();
}

void GameObject::ClearPropertiesForCloning()
{
    SetHideFlagsInternal(0);
    // Only the slots are dropped; the components they name are neither detached nor destroyed.
    m_Component.clear();
}

void GameObject::SetHideFlags(int flags)
{
    SetHideFlagsInternal(flags);
    // Covers the components present now; AddComponent gives the same flags to those added later.
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        Component* component = m_Component[i].second;
        if (component)
            component->SetHideFlags(flags);
    }
}

// ---------------------------------------------------------------------------
// Components

void GameObject::AddComponent(Component* component)
{
    if (component == nullptr)
        return;
    // The slot is in place before Activate runs, so the new component can already be found by
    // queries made from there.
    m_Component.push_back(ComponentPair(component->GetClassID(), ImmediatePtr<Component>(component)));
    // Must precede Activate and AwakeFromLoad, because a component reaches its game object through
    // this reference.
    component->SetGameObject(this);
    if (m_IsActive)
        component->Activate();
    else
        component->AwakeFromLoad(kDefaultAwakeFromLoad);
    component->SetHideFlags(GetHideFlags());
    component->SetDirty();
    SetDirty();

    // Sent after activation, so handlers receive a component that is attached and has had its
    // Activate or AwakeFromLoad call.
    SendMessage(kDidAddComponent, component);
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponent(Component* component)
{
    // Goes out while the component is still attached and in the list. The index is looked up only
    // afterwards, because handlers may have changed the list; if the component is gone by then,
    // nothing more happens.
    SendMessage(kWillRemoveComponent, component);
    int index = FindComponentIndex(component);
    if (index != -1)
        RemoveComponentAtIndex(index);
}

// The index must be valid, as it is not checked. The component is detached but not destroyed, so
// its lifetime stays with the caller.
void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[index].second;
    if (m_IsActive && component != nullptr)
        component->Deactivate(kNormalDeactivate);

    // Deactivation may have run code that changed the list.
    if (static_cast<size_t>(index) < m_Component.size() && m_Component[index].second == component)
        m_Component.erase(m_Component.begin() + index);
    else
    {
        int moved = FindComponentIndex(component);
        if (moved != -1)
            m_Component.erase(m_Component.begin() + moved);
    }

    if (component != nullptr)
    {
        // Cleared only after Deactivate, which may still use the game object.
        component->SetGameObject(nullptr);
        component->SetDirty();
    }
    SetDirty();
    SetSupportedMessagesDirty();
}

// Compares instance IDs, so no slot has to be resolved to a pointer. Null and unknown components
// both give -1.
int GameObject::FindComponentIndex(const Component* component) const
{
    if (component == nullptr)
        return -1;
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        if (m_Component[i].second.GetInstanceID() == component->GetInstanceID())
            return static_cast<int>(i);
    }
    return -1;
}

// List order decides between several matches, and the first matching slot is the answer even if it
// resolves to null.
Component* GameObject::QueryComponentImplementation(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].first, classID))
            return m_Component[i].second;
    }
    return nullptr;
}

// Works from the stored class IDs alone, so a slot whose component cannot be resolved is counted
// too.
int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].first, classID))
            count++;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Activation

void GameObject::Activate()
{
    if (m_IsActive)
        return;
    // Set before the walk, so components see an active game object in their Activate and a nested
    // call to this method returns at once.
    m_IsActive = true;
    // Components added by an Activate call are visited too.
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        Component* component = m_Component[i].second;
        if (component == nullptr)
            continue;
        component->SetGameObject(this);
        component->Activate();
    }
    // The object is filed after its components have had their Activate call, not before.
    UpdateActiveGONode();
    SetDirty();
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (!m_IsActive)
        return;
    // Cleared before the walk, so a nested call returns at once and components see the object as
    // inactive. The operation is passed through, which lets a component treat level loading
    // differently from a normal deactivation.
    m_IsActive = false;
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        Component* component = m_Component[i].second;
        if (component == nullptr)
            continue;
        component->Deactivate(operation);
        component->SetGameObject(this);
    }
    UpdateActiveGONode();
    SetDirty();
}

// ---------------------------------------------------------------------------
// Supported messages

int GameObject::GetSupportedMessages()
{
    if (m_SupportedMessages == kSupportedMessagesDirty)
    {
        int mask = 0;
        for (size_t i = 0; i < m_Component.size(); i++)
        {
            Component* component = m_Component[i].second;
            if (component)
                mask |= component->CalculateSupportedMessages();
        }
        m_SupportedMessages = mask;
    }
    return m_SupportedMessages;
}

// Call this after any change that can alter what the components support. If the mask was 8 and a
// component reporting 16 is added, the new mask is 24 and every component is told 24; if the new
// one reports 8, the mask stays the same and nobody is called.
void GameObject::SetSupportedMessagesDirty()
{
    int oldMask = m_SupportedMessages;
    m_SupportedMessages = kSupportedMessagesDirty;
    // An inactive object keeps the dirty mark, and the next GetSupportedMessages call computes the
    // mask without notifying the components.
    if (m_IsDestroying || !m_IsActive)
        return;
    int newMask = GetSupportedMessages();
    if (newMask == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        Component* component = m_Component[i].second;
        if (component)
            component->SupportedMessagesDidChange(newMask);
    }
}

// ---------------------------------------------------------------------------
// Consistency after loading

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();

    // First pass: drops slots whose object is not available, judged by instance ID. The index
    // advances only when a slot is kept, since erasing moves the next slot into position i.
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsObjectAvailable(m_Component[i].second.GetInstanceID()))
        {
            ErrorStringObject("Component could not be loaded. Cleaning up!", this);
            m_Component.erase(m_Component.begin() + i);
        }
        else
            i++;
    }

    // Second pass: resolves every remaining slot, so that the last pass does not start judging and
    // erasing until all have been resolved.
    for (size_t i = 0; i < m_Component.size(); i++)
        (void)static_cast<Component*>(m_Component[i].second);

    // Last pass: a component stays only if it resolved and its own reference points back at this
    // game object, so both directions of the link agree.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].second;
        if (component == nullptr)
        {
            ErrorStringObject(
                "Failed to load component (" + Object::ClassIDToString(m_Component[i].first) + ")! Removing it!", this);
            m_Component.erase(m_Component.begin() + i);
        }
        else if (component->GetGameObjectReferenceInternal().GetInstanceID() != GetInstanceID())
        {
            ErrorStringObject("Failed to load component (" + component->GetClassName() + ")! Removing it!", this);
            // Hidden but neither detached nor destroyed, since its reference does not name this
            // game object.
            component->SetHideFlags(kForeignComponentHideFlags);
            m_Component.erase(m_Component.begin() + i);
        }
        else
            i++;
    }

    SetSupportedMessagesDirty();
}

// ---------------------------------------------------------------------------
// Messages

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    // Delivers in list order. The class table is asked before the slot is resolved, so components
    // whose class has no callback for the message are not touched.
    const MessageHandler& handler = GetMessageHandler();
    int messageID = message.messageID;
    // A handler may destroy this game object at once (a script's
    // DestroyImmediate): the walk ends there.
    const int instanceID = GetInstanceID();
    // Handlers may add or remove components; the count is read on every step.
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        int classID = m_Component[i].first;
        if (!handler.HasMessageCallback(classID, messageID))
            continue;
        Component* component = m_Component[i].second;
        if (component != nullptr)
        {
            handler.HandleMessage(component, classID, messageID, data);
            // Only the pointer value of this is compared, and the ID comes from a local copy, so
            // no member is read after the object may have been destroyed.
            if (Object::IDToPointer(instanceID) != this)
                return;
        }
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    // Asks in two steps: the class table rules out classes that never support the message, then
    // the handler is asked about the particular component.
    const MessageHandler& handler = GetMessageHandler();
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        int classID = m_Component[i].first;
        // Capability, not the current switch: supported-message masks are
        // cached from this answer and must survive a message switched off.
        if (!handler.IsMessageSupported(classID, message.messageID))
            continue;
        Component* component = m_Component[i].second;
        if (component != nullptr && handler.WillHandleMessage(component, classID, message.messageID))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Message tables

namespace
{
MessageHandler gMessageHandler;
// Handlers collected while classes initialise; frozen into gMessageHandler.
MessageForwarders gRegisteredMessageForwarders;

// Grows the table to the highest component class ID at once, or further if this class ID is
// larger; a required ID of 150 means 151 entries. The returned reference holds only until the next
// call that grows the table.
MessageForwarder& GetRegisteringForwarder(int classID)
{
    size_t needed = static_cast<size_t>(std::max(GetHighestGOComponentClassID(), classID)) + 1;
    if (gRegisteredMessageForwarders.size() < needed)
        gRegisteredMessageForwarders.resize(needed);
    return gRegisteredMessageForwarders[classID];
}
} // namespace

MessageHandler& GameObject::GetMessageHandler()
{
    return gMessageHandler;
}

void GameObject::InitializeMessageIdentifiers()
{
    gMessageHandler.InitializeMessageIdentifiers();
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message, MessagePtr* handler,
                                        const char* parameterType)
{
    // The class ID becomes a vector index, so negative ones are ignored.
    if (classID < 0)
        return;
    GetRegisteringForwarder(classID).RegisterMessageCallback(message.messageID, handler, parameterType);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessagePtr* handler, CanHandleMessagePtr* canHandle)
{
    if (classID < 0)
        return;
    GetRegisteringForwarder(classID).RegisterAllMessagesCallback(handler, canHandle);
}

// Run this after the classes have registered their handlers: the collected table is emptied at the
// end, so a later registration does not reach gMessageHandler by itself.
void GameObject::InitializeMessageHandlers()
{
    std::vector<int> concrete;
    Object::FindAllDerivedClasses(ClassID(Object), concrete, true);
    // Gives every concrete class an entry even if it registered nothing itself, because it may
    // still inherit handlers. Taking back() as the highest ID relies on ascending order.
    if (!concrete.empty() && gRegisteredMessageForwarders.size() < static_cast<size_t>(concrete.back()) + 1)
        gRegisteredMessageForwarders.resize(concrete.back() + 1);

    const std::map<int, Object::RTTI>& classes = Object::GetRTTIMap();
    // Classes come in ascending ID order, so a base may or may not have its inherited handlers
    // merged yet. Walking the whole chain for each class makes the result independent of that.
    for (std::map<int, Object::RTTI>::const_iterator i = classes.begin(); i != classes.end(); ++i)
    {
        int classID = i->first;
        if (static_cast<size_t>(classID) >= gRegisteredMessageForwarders.size())
            continue;
        // Nearest base first, so a nearer base's handler is never replaced by a farther one's.
        for (int base = Object::GetSuperCassID(classID); base != 0; base = Object::GetSuperCassID(base))
        {
            if (static_cast<size_t>(base) < gRegisteredMessageForwarders.size())
                gRegisteredMessageForwarders[classID].AddBaseMessages(gRegisteredMessageForwarders[base]);
        }
    }

    gMessageHandler.Initialize(gRegisteredMessageForwarders);
    gRegisteredMessageForwarders.clear();
}

// ---------------------------------------------------------------------------

GameObjectManager& GetGameObjectManager()
{
    // Created on first use, so it is ready for any static initialiser, and never deleted, so
    // objects destroyed late in shutdown can still unlink from its lists.
    static GameObjectManager* manager = new GameObjectManager();
    return *manager;
}

// Clears the flag and unlinks the object without calling Deactivate on its components.
void ClearActiveBitHack(GameObject& gameObject)
{
    gameObject.SetActiveBitInternal(false);
    gameObject.UpdateActiveGONode();
}

int GetHighestGOComponentClassID()
{
    static int highest = -1;
    if (highest != -1)
        return highest;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(ClassID(Component), derived, false);
    int result = derived.empty() ? ClassID(Component) : derived.back();
    // Before the classes are registered the answer would be wrong; keep only a real one.
    if (Object::ms_ClassIDCount > 0)
        highest = result;
    return result;
}

// Reaches only handlers registered for the receiver's own class; when the receiver is a game
// object, its components are not visited.
void SendMessageDirect(Object& receiver, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GameObject::GetMessageHandler();
    int classID = receiver.GetClassID();
    if (handler.HasMessageCallback(classID, message.messageID))
        handler.HandleMessage(&receiver, classID, message.messageID, data);
}

} // namespace Torvu

// Inactive objects are in no list and untagged ones are in the other, so neither turns up here.
// Among several matches, the one filed earliest wins.
Torvu::GameObject* FindGameObjectWithTag(uint32_t tag)
{
    Torvu::GameObjectList& tagged = Torvu::GetGameObjectManager().m_TaggedNodes;
    for (Torvu::GameObjectList::iterator i = tagged.begin(); i != tagged.end(); ++i)
    {
        if ((*i)->GetTag() == tag)
            return i->GetData();
    }
    return nullptr;
}

void FindGameObjectsWithTag(uint32_t tag, std::vector<Torvu::GameObject*>& result)
{
    result.clear();
    Torvu::GameObjectList& tagged = Torvu::GetGameObjectManager().m_TaggedNodes;
    for (Torvu::GameObjectList::iterator i = tagged.begin(); i != tagged.end(); ++i)
    {
        if ((*i)->GetTag() == tag)
            result.push_back(i->GetData());
    }
}

// The data is a copy, so handlers that write to it do not affect the caller's. Objects created by
// a handler during the broadcast are not reached, as the IDs are gathered beforehand.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData data)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID(GameObject), &gameObjects);
    // Collected by ID: a handler that destroys another game object must not leave a dangling pointer here.
    std::vector<int> ids;
    ids.reserve(gameObjects.size());
    for (size_t i = 0; i < gameObjects.size(); i++)
        ids.push_back(gameObjects[i]->GetInstanceID());
    for (size_t i = 0; i < ids.size(); i++)
    {
        // Looked up again right before delivery, so an object that an earlier handler destroyed or
        // deactivated is skipped.
        Torvu::GameObject* go = static_cast<Torvu::GameObject*>(Object::IDToPointer(ids[i]));
        if (go != nullptr && go->IsActive())
            go->SendMessageAny(message, data);
    }
}

namespace Torvu
{
template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Component, "m_Component", Component::kGameObjectReferenceMetaFlags);

    // A stored layer is a shift count for every layer mask made from it; one
    // outside 0 to 31 is refused like SetLayer refuses it.
    const int32_t previousLayer = m_Layer;
    transfer.TransferWithTypeString(m_Layer, "m_Layer", "UInt32");
    if (static_cast<uint32_t>(m_Layer) > 31)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...32]", this);
        // Falls back to the value held before the transfer: a stored 40 read into a newly
        // constructed object leaves layer 0.
        m_Layer = previousLayer;
    }

    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.TransferWithTypeString(m_IsActive, "m_IsActive", "UInt8", kHideInEditorMask);
}
} // namespace Torvu

IMPLEMENT_CLASS_IN_NAMESPACE(Torvu, GameObject, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Torvu::GameObject)
