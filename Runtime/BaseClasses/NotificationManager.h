#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class MessageIdentifier;

// Notifications go the other way from messages: whoever depends on an object
// registers a callback for it and is told when something happens to that
// object (a component being destroyed). Context slot 12.
//
// Notification IDs are the ranks, by name, of the registered identifiers that
// carry the notification option; this manager assigns them when it is built,
// so every notification identifier must exist before then.
class NotificationManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(NotificationManager, GlobalGameManager)
public:
    typedef void NotificationCallback(Object* sender, void* userData);

    struct Receiver
    {
        PPtr<Object> target;
        void* userData;
        NotificationCallback* callback;
        // Tells apart receivers registered with identical values, so that one
        // removed during a notification is never called after it.
        uint64_t serial;

        friend bool operator<(const Receiver& a, const Receiver& b) { return a.target < b.target; }
    };
    // Receivers of one target stay in registration order.
    typedef std::multiset<Receiver> Receivers;

    explicit NotificationManager(ObjectCreationMode mode);
    virtual ~NotificationManager();

    // Duplicates are not detected; each registration is one more call.
    void AddObserver(const MessageIdentifier& notification, NotificationCallback* callback, void* userData,
                     PPtr<Object> target);
    // Removes every receiver of the notification with that user data, whatever
    // its target; true when any was removed.
    bool RemoveObserver(const MessageIdentifier& notification, void* userData);
    // Calls every receiver registered for the sender, earliest first. A callback
    // may add or remove receivers: one removed before its turn is not called,
    // one added while the notification runs is not called by it.
    void SendNotification(const MessageIdentifier& notification, Object& sender);

    int GetNotificationCount() const { return static_cast<int>(m_Receivers.size()); }
    const Receivers& GetReceiversInternal(int notificationID) const { return m_Receivers[notificationID]; }

private:
    // Null for an identifier that has no notification ID of this manager.
    Receivers* GetReceivers(const MessageIdentifier& notification);

    std::vector<Receivers> m_Receivers; // indexed by notification ID
    uint64_t m_NextSerial;
};

NotificationManager* GetNotificationManager();
