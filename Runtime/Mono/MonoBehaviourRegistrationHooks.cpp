#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Mono/MonoWrapper.h"

int GetManagedInputEventType(MonoObject* managedEvent)
{
    // Every managed object starts with the same two header words as a wrapper.
    const size_t headerSize = offsetof(ManagedObjectWrapperLayout, instanceID);
    int32_t type = 0;
    std::memcpy(&type, reinterpret_cast<const char*>(managedEvent) + headerSize, sizeof(type));
    return type;
}
