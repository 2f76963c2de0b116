/*
 * Builds the class-by-message dispatch table and routes sends to handlers.
 * InitializeMessageIdentifiers has to number the messages first, because handlers are registered
 * under their message IDs. The per-class forwarders are then filled, with AddBaseMessages
 * supplying inherited handlers, and Initialize copies them and precomputes one bit per class and
 * message. Registrations made in the source forwarders after that do not reach the copy.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// ---------------------------------------------------------------------------
// MessageForwarder

MessagePtr* MessageForwarder::GetHandler(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessages.size())
        return nullptr;
    return m_SupportedMessages[messageID];
}

const char* MessageForwarder::GetMessageParameterType(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessagesParameter.size())
        return nullptr;
    return m_SupportedMessagesParameter[messageID];
}

void MessageForwarder::HandleMessage(Object* receiver, int messageID, MessageData& data) const
{
    MessagePtr* handler = GetHandler(messageID);
    // An ID past the end of this class's table also gives null and falls through to the catch-all.
    // IsSentToScripts is not tested here; HasMessageCallback applies it when the table is built.
    if (handler == nullptr)
        handler = m_GeneralMessage;
    if (handler != nullptr)
        handler(receiver, messageID, data);
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageID) != nullptr)
        return true;
    return m_GeneralMessage != nullptr && identifier.IsSentToScripts();
}

bool MessageForwarder::WillHandleMessage(Object* receiver, const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageID) != nullptr)
        return true;
    if (m_GeneralMessage != nullptr && identifier.IsSentToScripts())
    {
        // Without a query callback the answer is no, even though HasMessageCallback reports the
        // same message as handled.
        if (m_CanHandleGeneralMessage == nullptr)
            return false;
        MessageData empty;
        return m_CanHandleGeneralMessage(receiver, identifier.messageID, empty);
    }
    return false;
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessagePtr* handler, const char* parameterType)
{
    if (messageID < 0)
    {
        ErrorString("A message handler was registered before message IDs were assigned.");
        return;
    }
    // The table grows just far enough for this ID: registering ID 5 in an empty one makes six
    // entries, with 0 to 4 null. Both vectors grow together because one index serves both.
    if (m_SupportedMessages.size() <= static_cast<size_t>(messageID))
    {
        m_SupportedMessages.resize(messageID + 1, nullptr);
        m_SupportedMessagesParameter.resize(messageID + 1, nullptr);
    }
    m_SupportedMessages[messageID] = handler;
    m_SupportedMessagesParameter[messageID] = parameterType;
}

void MessageForwarder::RegisterAllMessagesCallback(MessagePtr* handler, CanHandleMessagePtr* canHandle)
{
    m_GeneralMessage = handler;
    m_CanHandleGeneralMessage = canHandle;
}

// Merges one level, so base must already hold what it inherits itself: process base classes before
// derived ones.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    size_t size = std::max(m_SupportedMessages.size(), base.m_SupportedMessages.size());
    m_SupportedMessages.resize(size, nullptr);
    m_SupportedMessagesParameter.resize(size, nullptr);
    for (size_t i = 0; i < base.m_SupportedMessages.size(); i++)
    {
        // Handler and parameter type move as a pair, so a handler is never checked against another
        // handler's type.
        if (m_SupportedMessages[i] == nullptr)
        {
            m_SupportedMessages[i] = base.m_SupportedMessages[i];
            m_SupportedMessagesParameter[i] = base.m_SupportedMessagesParameter[i];
        }
    }
    if (m_GeneralMessage == nullptr)
    {
        m_GeneralMessage = base.m_GeneralMessage;
        m_CanHandleGeneralMessage = base.m_CanHandleGeneralMessage;
    }
}

// ---------------------------------------------------------------------------
// MessageHandler

void MessageHandler::InitializeMessageIdentifiers()
{
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);

    m_MessageIDToIdentifier.clear();
    m_MessageNameToIndex.clear();
    m_MessageIDToIdentifier.resize(sorted.size(), MessageIdentifier());

    // A message's ID is its position in this iteration order, so a new message can shift the IDs
    // of those after it.
    int index = 0;
    for (MessageIdentifier::SortedMessages::iterator i = sorted.begin(); i != sorted.end(); ++i, ++index)
    {
        m_MessageNameToIndex[i->first] = index;
        m_MessageIDToIdentifier[index] = i->second;
        m_MessageIDToIdentifier[index].messageID = index;
    }

    // Writes the IDs back into the registered identifier objects. Several objects with the same
    // name receive the same ID.
    MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
    for (size_t i = 0; i < registered.size(); i++)
    {
        // Notifications are numbered by the notification manager.
        if (registered[i]->IsNotification() || registered[i]->messageName == nullptr)
            continue;
        std::map<std::string, int>::const_iterator found = m_MessageNameToIndex.find(registered[i]->messageName);
        if (found != m_MessageNameToIndex.end())
            registered[i]->messageID = found->second;
    }
    m_MessageCount = static_cast<int>(m_MessageNameToIndex.size());
}

void MessageHandler::Initialize(const MessageForwarders& forwarders)
{
    m_Forwarder = forwarders;
    m_MessageCount = static_cast<int>(m_MessageNameToIndex.size());
    m_ClassCount = static_cast<int>(m_Forwarder.size());

    m_SupportedMessages.clear();
    m_SupportedMessages.resize(static_cast<size_t>(m_ClassCount) * m_MessageCount, false);

    for (int c = 0; c < m_ClassCount; c++)
    {
        const MessageForwarder& forwarder = m_Forwarder[c];
        for (int m = 0; m < m_MessageCount; m++)
        {
            const MessageIdentifier& identifier = m_MessageIDToIdentifier[m];
            bool handles = forwarder.HasMessageCallback(identifier);
            const char* expected = forwarder.GetMessageParameterType(m);
            // A handler with a null expected type accepts any argument. Otherwise the type names
            // must match as text, and a message declared without a parameter fails. A rejected
            // handler stays in the forwarder and just loses its bit, so test the table before
            // calling HandleMessage.
            if (handles && expected != nullptr && forwarder.GetHandler(m) != nullptr &&
                (identifier.parameterClassName == nullptr || std::strcmp(expected, identifier.parameterClassName) != 0))
            {
                ErrorString(Format("The message: %s in the class with classID: %d uses a parameter type that is "
                                   "different from the messages parameter type.",
                                   identifier.messageName, c));
                handles = false;
            }
            // Bits are grouped by message: with 3 classes, message 2 of class 1 is bit 2 * 3 + 1 =
            // 7. Each lookup must use the same formula.
            m_SupportedMessages.set(static_cast<size_t>(m) * m_ClassCount + c, handles);
        }
    }
    // Everything supported starts enabled, so a repeated Initialize undoes earlier
    // SetMessageEnabled calls.
    m_EnabledMessages = m_SupportedMessages;
}

void MessageHandler::SetMessageEnabled(int classID, int messageID, bool enabled)
{
    // Keeps the enabled bits a subset of the supported ones; its range check also guards the index
    // below.
    if (!IsMessageSupported(classID, messageID))
        return;
    m_EnabledMessages.set(static_cast<size_t>(messageID) * m_ClassCount + classID, enabled);
}

bool MessageHandler::WillHandleMessage(Object* receiver, int classID, int messageID) const
{
    // The unsigned casts make a negative ID huge, so one comparison rejects both ends of the
    // range. The enabled bits are not consulted here.
    if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
        static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
        return false;
    return m_Forwarder[classID].WillHandleMessage(receiver, m_MessageIDToIdentifier[messageID]);
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    std::map<std::string, int>::const_iterator found = m_MessageNameToIndex.find(name);
    return found == m_MessageNameToIndex.end() ? -1 : found->second;
}

// No range check, here or in the two methods below: do not pass on the -1 that MessageNameToID
// returns for an unknown name.
const char* MessageHandler::MessageIDToName(int messageID) const
{
    return m_MessageIDToIdentifier[messageID].messageName;
}

const char* MessageHandler::MessageIDToParameter(int messageID) const
{
    return m_MessageIDToIdentifier[messageID].parameterClassName;
}

MessageIdentifier MessageHandler::MessageIDToMessageIdentifier(int messageID) const
{
    return m_MessageIDToIdentifier[messageID];
}
