#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/ScriptingTypes.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/MonoWrapper.h"

namespace Torvu
{
class Component;
class GameObject;
} // namespace Torvu

// Conversions shared by the internal calls. The runtime's own ones
// (MonoStringToCpp, MonoStringNew, ObjectToMonoObjectImpl, SetWrappedPtr and
// the raisers) live in Runtime/Mono; these are the bindings' additions.

// A managed array's elements in place, or null for a null or empty array.
template<class T>
const T* ArrayData(MonoArray* array, int& count)
{
    count = mono_array_length_safe(array);
    return count > 0 ? reinterpret_cast<const T*>(mono_array_addr_with_size(array, sizeof(T), 0)) : nullptr;
}

// A managed string argument as the engine wants it: a byte string (UTF-8,
// "" for null) that an engine member can take as a std::string or a C string.
class ICallString
{
public:
    explicit ICallString(MonoString* string)
        : m_Text(MonoStringToCpp(string))
    {
    }

    const std::string& str() const { return m_Text; }
    const char* c_str() const { return m_Text.c_str(); }
    operator const std::string&() const { return m_Text; }
    operator const char*() const { return m_Text.c_str(); }

private:
    std::string m_Text;
};

// The game object of a component argument. A null or dead component raises
// NullReferenceException; a component that is not attached raises
// TorvuException "The component is not attached to any game object!".
Torvu::GameObject* GetGameObjectThrow(Reference<Torvu::Component> component);

// The engine object a wrapper names by instance ID, never resolved: null, or a
// wrapper whose object is gone, names none and raises nothing.
template<class T>
PPtr<T> PPtrOfWrapper(MonoObject* wrapper)
{
    return PPtr<T>(wrapper != nullptr ? GetWrapperInstanceID(wrapper) : 0);
}

// The tag number of a managed tag name; an unknown name raises TorvuException
// "Tag: <name> is not defined!". Call it before anything with a destructor is
// alive in the caller's frame.
int ExtractTagThrowing(MonoString* name);

// TorvuEngine.TorvuException with the message, not raised yet: lets a binding
// build its message, drop every string it used, and only then raise.
MonoException* CreateTorvuException(const char* message);

// Raises an exception made beforehand; does not return. Declared so, the
// compiler tells the address checker that the frames in between go away.
[[noreturn]] void RaiseException(MonoException* exception);

// A managed array of the managed class of `classID` holding the wrappers of
// the objects in order; an object without a wrapper becomes a null element.
// Class ID 0 gives an array of the root managed class. Null when no managed
// class is bound to the class ID.
MonoArray* ObjectsToMonoObjectArray(const std::vector<Object*>& objects, int classID);

template<class Container>
MonoArray* ContainerToMonoObjectArray(const Container& container, int classID)
{
    std::vector<Object*> objects;
    objects.reserve(container.size());
    // A reference whose object no longer exists becomes a null element.
    for (typename Container::const_iterator i = container.begin(); i != container.end(); ++i)
        objects.push_back(static_cast<Object*>(*i));
    return ObjectsToMonoObjectArray(objects, classID);
}
