#pragma once

#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/MonoWrapper.h"

// A required engine-object argument of an internal call (the instance of an
// instance member, or a parameter that must not be null). It is the managed
// object the script passed, one word passed by value exactly as the runtime
// passes the object itself, so internal calls declare it in place of a
// MonoObject* parameter.
template<class T>
class Reference
{
public:
    Reference() = default;
    // A reference to a derived class passes where one to its base is asked
    // for (a renderer to GetGameObjectThrow, say).
    template<class U, class = typename std::enable_if<std::is_base_of<T, U>::value>::type>
    Reference(const Reference<U>& derived)
        : m_Object(derived.GetScriptingObject())
    {
    }

    // The engine object. A null wrapper, or one whose object is gone, raises
    // NullReferenceException with an empty message: call this before anything
    // with a destructor is alive in the internal call's frame.
    T* GetReference() const
    {
        if (m_Object != nullptr)
        {
            // The engine clears the cached pointer when the object dies, so a
            // cached pointer is always a live object.
            if (Object* cached = GetWrapperCachedPtr(m_Object))
                return static_cast<T*>(cached);
            // Not cached: found by instance ID, loaded from its file when it is not in memory.
            if (T* object = PPtr<T>(GetWrapperInstanceID(m_Object)))
                return object;
        }
        RaiseNullException(m_Object);
    }

    MonoObject* GetScriptingObject() const { return m_Object; }

private:
    MonoObject* m_Object;
};

// The runtime passes the managed object in one register; so must the wrapper.
static_assert(sizeof(Reference<Object>) == sizeof(MonoObject*) && std::is_trivially_copyable<Reference<Object>>::value,
              "Reference must cross internal calls as the bare managed object");

// An engine-object argument that may be null: null stays null, and so does a
// wrapper whose object is gone. Never raises.
template<class T>
T* GetOptionalReference(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    if (Object* cached = GetWrapperCachedPtr(object))
        return static_cast<T*>(cached);
    return PPtr<T>(GetWrapperInstanceID(object));
}
