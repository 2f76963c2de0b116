#pragma once

#include <map>
#include <string>
#include <vector>

// Names one message and the type of its single optional argument. Each
// declared message is one static MessageIdentifier; several may share a name
// (they then share the ID). IDs are assigned at start-up as the ranks of the
// distinct names in byte-wise alphabetical order.
class MessageIdentifier
{
public:
    enum Options
    {
        kNoOptions = 0,
        // Also delivered to script methods of the same name.
        kSendToScripts = 1,
        // A notification: numbered and delivered by the notification manager only.
        kUseNotificationManager = 2
    };

    typedef std::vector<MessageIdentifier*> RegisteredMessages;
    typedef std::map<std::string, MessageIdentifier> SortedMessages;

    // Registers the identifier; meant for static identifiers that outlive the registry.
    MessageIdentifier(const char* name, int options, const char* parameterType = nullptr,
                      const char* scriptParameterClassName = nullptr);
    // An empty slot: no name, ID -1, sent to scripts. Not registered.
    MessageIdentifier();
    // Copies are plain values and are not registered.
    MessageIdentifier(const MessageIdentifier& other) = default;
    MessageIdentifier& operator=(const MessageIdentifier& other) = default;
    // An identifier that dies before the registry leaves it.
    ~MessageIdentifier();

    const char* messageName;
    const char* parameterClassName;   // type identity of the argument; null when none
    const char* scriptParamClassName; // managed parameter class in "TorvuEngine"; null when none
    int messageID;                    // -1 until assigned
    int options;

    bool IsSentToScripts() const { return (options & kSendToScripts) != 0; }
    bool IsNotification() const { return (options & kUseNotificationManager) != 0; }

    // In registration order.
    static RegisteredMessages& GetRegisteredMessages();
    // The identifiers whose notification bit equals `notifications`, one per name,
    // the first registered winning; conflicting duplicates are reported.
    static SortedMessages GetSortedMessages(bool notifications);
    static void Cleanup();
};
