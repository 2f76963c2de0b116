/*
 * Delivers notifications to callbacks registered for a particular target object. The constructor
 * ranks the notification names, writes each rank into the registered identifiers and makes one
 * receiver set per name. Adding, removing and sending then all go through GetReceivers, which
 * turns an identifier's ID into its set. Serial numbers identify single registrations while
 * callbacks change that set.
 */
#include "Runtime/BaseClasses/NotificationManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"

NotificationManager::NotificationManager(ObjectCreationMode mode)
    : GlobalGameManager(mode)
    , m_NextSerial(0)
{
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(true);
    // The vector keeps this size from here on, so a pointer from GetReceivers stays valid while
    // callbacks run.
    m_Receivers.resize(sorted.size());

    MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
    for (size_t i = 0; i < registered.size(); i++)
    {
        MessageIdentifier& identifier = *registered[i];
        if (!identifier.IsNotification() || identifier.messageName == nullptr)
            continue;
        MessageIdentifier::SortedMessages::iterator found = sorted.find(identifier.messageName);
        // Identifiers that share a name get the same ID: names registered as B, A, B receive 1, 0,
        // 1.
        if (found != sorted.end())
            identifier.messageID = static_cast<int>(std::distance(sorted.begin(), found));
    }
}

NotificationManager::~NotificationManager()
{
}

NotificationManager::Receivers* NotificationManager::GetReceivers(const MessageIdentifier& notification)
{
    // An identifier without the notification option, or one made after this
    // manager, has no slot here.
    bool hasSlot = notification.IsNotification() && notification.messageID >= 0 &&
                   notification.messageID < static_cast<int>(m_Receivers.size());
    // With two sets, IDs 0 and 1 pass, while -1 (unassigned) and 2 do not.
    AssertIfReturn(!hasSlot, nullptr);
    return &m_Receivers[notification.messageID];
}

void NotificationManager::AddObserver(const MessageIdentifier& notification, NotificationCallback* callback,
                                      void* userData, PPtr<Object> target)
{
    Receivers* receivers = GetReceivers(notification);
    if (receivers == nullptr)
        return;
    Receiver receiver;
    receiver.target = target;
    receiver.userData = userData;
    receiver.callback = callback;
    receiver.serial = m_NextSerial++;
    // A multiset inserts behind equal keys, which keeps the receivers of one target in
    // registration order.
    receivers->insert(receiver);
}

bool NotificationManager::RemoveObserver(const MessageIdentifier& notification, void* userData)
{
    Receivers* receivers = GetReceivers(notification);
    if (receivers == nullptr)
        return false;
    bool removed = false;
    // The set is ordered by target, not by user data, so it has to be searched from end to end.
    for (Receivers::iterator i = receivers->begin(); i != receivers->end();)
    {
        if (i->userData == userData)
        {
            i = receivers->erase(i);
            removed = true;
        }
        else
            ++i;
    }
    return removed;
}

void NotificationManager::SendNotification(const MessageIdentifier& notification, Object& sender)
{
    Receivers* receivers = GetReceivers(notification);
    if (receivers == nullptr)
        return;

    // Ordering looks at the target alone, so the key's other fields can stay unset.
    Receiver key;
    key.target = PPtr<Object>(sender.GetInstanceID());

    // Every receiver of the sender is told. Callbacks may change the set (the
    // animation component removes all of its receivers), so the serials are
    // taken first and each receiver is looked up again right before its call.
    std::pair<Receivers::iterator, Receivers::iterator> range = receivers->equal_range(key);
    if (range.first == range.second)
        return;
    std::vector<uint64_t> serials;
    for (Receivers::iterator i = range.first; i != range.second; ++i)
        serials.push_back(i->serial);

    for (size_t s = 0; s < serials.size(); s++)
    {
        // The previous callback may have erased the nodes these iterators pointed to. With serials
        // 4, 5 and 6, if the callback of 4 removes 5, the search for 5 reaches the end and is
        // skipped, and 6 is still called.
        range = receivers->equal_range(key);
        Receivers::iterator i = range.first;
        while (i != range.second && i->serial != serials[s])
            ++i;
        if (i == range.second)
            continue;
        // Both values are copied out first, because the callback may erase its own receiver.
        NotificationCallback* callback = i->callback;
        void* userData = i->userData;
        callback(&sender, userData);
    }
}

NotificationManager* GetNotificationManager()
{
    return static_cast<NotificationManager*>(GetManagerFromContext(ManagerContext::kNotificationManager));
}

IMPLEMENT_CLASS(NotificationManager, nullptr, nullptr)
