#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

class Object;

// A managed wrapper of an engine object (TorvuEngine.Object and everything
// derived from it): the runtime's two header words, then the instance ID, then
// the native pointer (null while not cached, and again once the object died).
// The managed class declares the two fields with a sequential layout; the
// engine assembly's load checks that their offsets are these.
struct ManagedObjectWrapperLayout
{
    void* vtable;
    void* synchronisation;
    int32_t instanceID;
    Object* cachedPtr;
};

// Names of the two fields in the managed TorvuEngine.Object.
extern const char* const kWrapperInstanceIDFieldName; // "m_InstanceID"
extern const char* const kWrapperCachedPtrFieldName;  // "m_CachedPtr"

inline int GetWrapperInstanceID(MonoObject* wrapper)
{
    return reinterpret_cast<ManagedObjectWrapperLayout*>(wrapper)->instanceID;
}
inline Object* GetWrapperCachedPtr(MonoObject* wrapper)
{
    return reinterpret_cast<ManagedObjectWrapperLayout*>(wrapper)->cachedPtr;
}
inline void SetWrapperFields(MonoObject* wrapper, int instanceID, Object* object)
{
    ManagedObjectWrapperLayout* layout = reinterpret_cast<ManagedObjectWrapperLayout*>(wrapper);
    layout->instanceID = instanceID;
    layout->cachedPtr = object;
}

// True when the managed class (TorvuEngine.Object) has both fields at the
// offsets native code uses. Logs the difference otherwise: binding wrappers
// of such a class would write into the wrong fields.
bool CheckManagedWrapperLayout(MonoClass* objectClass);

// Lets objects pin their wrappers with GC handles and cut the wrappers' link
// when they die (Runtime/BaseClasses/ManagedWrapperHooks.h).
void InstallManagedWrapperHooks();
void UninstallManagedWrapperHooks();

// Binds a new wrapper to its engine object: stores the instance ID and the
// pointer in the wrapper and makes it the object's cached, pinned wrapper.
void SetWrappedPtr(MonoObject* wrapper, Object* object);

// The engine object's wrapper: null for null; the cached wrapper when there is
// one; null for a script behaviour (class 114), which makes its own instance;
// otherwise a new wrapper of the class mapped to the object's class ID, or
// null when no class is mapped.
MonoObject* ObjectToMonoObjectImpl(Object* object);
MonoObject* ObjectToMonoObjectImpl2(Object* object, int unused);

// The wrapper of the object with that instance ID, loaded on demand; null for 0.
MonoObject* TransferPPtrToMonoObject(int instanceID, MonoClass* klass, int classID, MonoClassField* field,
                                     MonoObject* owner);

// The engine object a wrapper stands for: the cached pointer, else the object
// its instance ID names (loaded on demand); null for a null or dead wrapper.
Object* ResolveWrapperObject(MonoObject* wrapper);

// Managed equality of wrappers: a null or dead side counts as null; two null
// sides are equal; otherwise the instance IDs decide.
bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs);

// The engine class ID a managed class stands for (the first of it and its
// ancestors in the engine namespace named like an engine class, with
// "ScriptableObject" read as "MonoBehaviour"), or -1.
int GetClassIDFromMonoClass(MonoClass* klass);
