/*
 * Keeps one process-wide list of pointers to registered identifiers and condenses it into maps
 * sorted by name. The naming constructor appends to the list and the destructor takes the entry
 * out again. GetSortedMessages copies one identifier per distinct name into a std::map, so an
 * entry's position there can serve as a message's rank. Cleanup drops the list, and identifiers
 * destroyed afterwards find it null.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Identifiers are static objects constructed in no fixed order, so the list is made on first use.
MessageIdentifier::RegisteredMessages* gRegisteredMessageIdentifiers = nullptr;

bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* name, int options_, const char* parameterType,
                                     const char* scriptParameterClassName)
    : messageName(name)
    , parameterClassName(parameterType)
    , scriptParamClassName(scriptParameterClassName)
    , messageID(-1)
    , options(options_)
{
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::MessageIdentifier()
    : messageName(nullptr)
    , parameterClassName(nullptr)
    , scriptParamClassName(nullptr)
    , messageID(-1)
    , options(kSendToScripts)
{
}

MessageIdentifier::~MessageIdentifier()
{
    // Static identifiers can be destroyed after Cleanup, when there is no list left to leave.
    if (gRegisteredMessageIdentifiers == nullptr)
        return;
    RegisteredMessages& registered = *gRegisteredMessageIdentifiers;
    // The match is by address, so destroying an unregistered copy, such as an entry of a
    // SortedMessages map, removes nothing.
    for (size_t i = 0; i < registered.size(); i++)
    {
        if (registered[i] == this)
        {
            registered.erase(registered.begin() + i);
            return;
        }
    }
}

MessageIdentifier::RegisteredMessages& MessageIdentifier::GetRegisteredMessages()
{
    if (gRegisteredMessageIdentifiers == nullptr)
        gRegisteredMessageIdentifiers = new RegisteredMessages();
    return *gRegisteredMessageIdentifiers;
}

MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notifications)
{
    SortedMessages sorted;
    const RegisteredMessages& registered = GetRegisteredMessages();
    for (size_t i = 0; i < registered.size(); i++)
    {
        const MessageIdentifier& identifier = *registered[i];
        if (identifier.IsNotification() != notifications)
            continue;

        std::string name = identifier.messageName ? identifier.messageName : "";
        SortedMessages::iterator found = sorted.find(name);
        if (found == sorted.end())
        {
            // The map holds a copy: an ID assigned later to the registered identifier does not
            // show up in it.
            sorted.insert(std::make_pair(name, identifier));
            continue;
        }

        const MessageIdentifier& first = found->second;
        std::string conflict =
            "There are conflicting definitions of the message: " + name +
            ". The parameter of one message has to be the same across all definitions of that message.";
        if (!SameText(first.parameterClassName, identifier.parameterClassName))
            ErrorString(conflict);
        if (!SameText(first.scriptParamClassName, identifier.scriptParamClassName))
            ErrorString(conflict);
        // The notification bit already agrees here, so the difference lies in another bit, for
        // example options 0 against 1.
        if (first.options != identifier.options)
            ErrorString("There are conflicting options of the message: " + name);
    }
    return sorted;
}

void MessageIdentifier::Cleanup()
{
    // Frees the list only; the identifiers it points to belong to whoever declared them.
    delete gRegisteredMessageIdentifiers;
    gRegisteredMessageIdentifiers = nullptr;
}
