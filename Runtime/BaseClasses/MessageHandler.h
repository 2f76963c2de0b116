#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_bitset.h"

class Object;

typedef void MessagePtr(Object* receiver, int messageID, MessageData& data);
typedef bool CanHandleMessagePtr(Object* receiver, int messageID, MessageData& data);

// The handlers of one class, indexed by message ID.
class MessageForwarder
{
public:
    MessageForwarder()
        : m_GeneralMessage(nullptr)
        , m_CanHandleGeneralMessage(nullptr)
    {
    }

    // The specific handler when there is one, otherwise the catch-all handler.
    void HandleMessage(Object* receiver, int messageID, MessageData& data) const;
    bool HasMessageCallback(const MessageIdentifier& identifier) const;
    bool WillHandleMessage(Object* receiver, const MessageIdentifier& identifier) const;

    void RegisterMessageCallback(int messageID, MessagePtr* handler, const char* parameterType);
    void RegisterAllMessagesCallback(MessagePtr* handler, CanHandleMessagePtr* canHandle);
    // Fills the handlers this class lacks from `base`; the class's own handlers stay.
    void AddBaseMessages(const MessageForwarder& base);

    MessagePtr* GetHandler(int messageID) const;
    // Null when any parameter type is accepted or there is no handler.
    const char* GetMessageParameterType(int messageID) const;
    MessagePtr* GetGeneralMessage() const { return m_GeneralMessage; }

private:
    std::vector<MessagePtr*> m_SupportedMessages;
    std::vector<const char*> m_SupportedMessagesParameter;
    MessagePtr* m_GeneralMessage;
    CanHandleMessagePtr* m_CanHandleGeneralMessage;
};

typedef std::vector<MessageForwarder> MessageForwarders;

// The frozen class x message table consulted on every send.
class MessageHandler
{
public:
    MessageHandler()
        : m_ClassCount(0)
        , m_MessageCount(0)
    {
    }

    void InitializeMessageIdentifiers();
    void Initialize(const MessageForwarders& forwarders);

    // Whether a send reaches the class's handler now: it has one and the
    // message is not switched off for the class. False for class or message
    // IDs outside the tables (including before initialisation).
    bool HasMessageCallback(int classID, int messageID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
            static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
            return false;
        return m_EnabledMessages.test(static_cast<size_t>(messageID) * m_ClassCount + classID);
    }
    // Whether the class has a handler at all, switched off or not. Cached
    // answers (a game object's supported messages) are built from this, so
    // they stay right when a message is switched off for a while.
    bool IsMessageSupported(int classID, int messageID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
            static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
            return false;
        return m_SupportedMessages.test(static_cast<size_t>(messageID) * m_ClassCount + classID);
    }
    // Switches delivery of one message to one class (not its subclasses) off
    // and on again; a class without a handler stays without. The physics
    // turns the transform-changed handlers of bodies and colliders off while
    // it writes simulated poses back.
    void SetMessageEnabled(int classID, int messageID, bool enabled);
    bool WillHandleMessage(Object* receiver, int classID, int messageID) const;
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarder[classID].HandleMessage(receiver, messageID, data);
    }

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    // -1 when no message has that name.
    int MessageNameToID(const std::string& name) const;
    const char* MessageIDToName(int messageID) const;
    const char* MessageIDToParameter(int messageID) const;
    MessageIdentifier MessageIDToMessageIdentifier(int messageID) const;

private:
    dynamic_bitset m_SupportedMessages; // class has a handler
    dynamic_bitset m_EnabledMessages;   // ... and it is not switched off
    MessageForwarders m_Forwarder;
    int m_ClassCount;
    int m_MessageCount;
    std::vector<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<std::string, int> m_MessageNameToIndex;
};

// Adapters from handler functions to member functions, used through the
// REGISTER_MESSAGE macros below.
template<class T, void (T::*Member)()>
void MessageHandlerVoidThunk(Object* receiver, int, MessageData&)
{
    (static_cast<T*>(receiver)->*Member)();
}

template<class T, class P, void (T::*Member)(P)>
void MessageHandlerThunk(Object* receiver, int, MessageData& data)
{
    (static_cast<T*>(receiver)->*Member)(data.GetData<P>());
}

// Call from a class's initialise callback (message IDs exist by then):
//   REGISTER_MESSAGE_VOID(Transform, kLayerChanged, OnLayersChanged);
//   REGISTER_MESSAGE(MyComponent, kTransformChanged, TransformChanged, int);
//   REGISTER_MESSAGE(MyComponent, Torvu::kDidAddComponent, DidAddComponent, Torvu::Component*);
#define REGISTER_MESSAGE_VOID(ClassName, identifier, Member)                                                           \
    Torvu::GameObject::RegisterMessageHandler(ClassName::GetClassIDStatic(), identifier,                               \
                                              &MessageHandlerVoidThunk<ClassName, &ClassName::Member>, nullptr)

#define REGISTER_MESSAGE(ClassName, identifier, Member, ParamType)                                                     \
    Torvu::GameObject::RegisterMessageHandler(ClassName::GetClassIDStatic(), identifier,                               \
                                              &MessageHandlerThunk<ClassName, ParamType, &ClassName::Member>,          \
                                              GetTypeIdentity<ParamType>())
