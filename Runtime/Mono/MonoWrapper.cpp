/*
 * Ties managed wrappers to engine objects in both directions. ObjectToMonoObjectImpl returns an
 * object's cached wrapper or allocates one from the class table, and SetWrappedPtr then links the
 * two. ResolveWrapperObject goes back by the cached pointer or, failing that, the instance ID.
 * Wrapper fields are reached through a raw native layout, so CheckManagedWrapperLayout has to
 * succeed before wrappers are bound. The installed hooks let base object code manage handles and
 * cut links without calling the runtime itself.
 */
#include "Runtime/Mono/MonoWrapper.h"

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagedWrapperHooks.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kWrapperInstanceIDFieldName = "m_InstanceID";
const char* const kWrapperCachedPtrFieldName = "m_CachedPtr";

namespace
{
uint32_t CreatePinnedHandle(MonoObject* wrapper)
{
    // Pinned: the object caches the wrapper's address, and the collector
    // moves objects that nothing pins.
    return mono_gchandle_new(wrapper, 1);
}

void FreeHandle(uint32_t handle)
{
    mono_gchandle_free(handle);
}

// Only the pointer is cleared. The instance ID stays, so ResolveWrapperObject can still look the
// object up by it.
void ClearNativePointer(MonoObject* wrapper)
{
    reinterpret_cast<ManagedObjectWrapperLayout*>(wrapper)->cachedPtr = nullptr;
}

// Finds the object, loading it from its file when needed.
Object* ResolveInstanceID(int instanceID)
{
    return PPtr<Object>(instanceID);
}

// Static, because the installed pointer refers to it and UninstallManagedWrapperHooks recognises
// its own hooks by this address.
const ManagedWrapperHooks kManagedWrapperHooks = {&CreatePinnedHandle, &FreeHandle, &ClearNativePointer};

bool CheckFieldOffset(MonoClass* objectClass, const char* fieldName, size_t nativeOffset)
{
    MonoClassField* field = mono_class_get_field_from_name(objectClass, fieldName);
    if (field == nullptr)
    {
        ErrorString(std::string("The managed Object class has no field ") + fieldName + ".");
        return false;
    }
    // The runtime counts a class field's offset from the start of the object, header included, so
    // it compares directly with offsetof. With 64-bit pointers the header takes 16 bytes, the ID
    // sits at 16 and, after padding, the pointer at 24.
    const size_t managedOffset = mono_field_get_offset(field);
    if (managedOffset != nativeOffset)
    {
        ErrorString(std::string("The managed Object field ") + fieldName + " is at offset " +
                    std::to_string(managedOffset) + " but native code expects " + std::to_string(nativeOffset) + ".");
        return false;
    }
    return true;
}
} // namespace

bool CheckManagedWrapperLayout(MonoClass* objectClass)
{
    bool ok =
        CheckFieldOffset(objectClass, kWrapperInstanceIDFieldName, offsetof(ManagedObjectWrapperLayout, instanceID));
    // Uses &= rather than && so that the second field is checked, and its mismatch logged, even
    // when the first one failed.
    ok &= CheckFieldOffset(objectClass, kWrapperCachedPtrFieldName, offsetof(ManagedObjectWrapperLayout, cachedPtr));
    return ok;
}

void InstallManagedWrapperHooks()
{
    InstallHooks(&kManagedWrapperHooks);
}

void UninstallManagedWrapperHooks()
{
    // Hooks that someone else installed in the meantime are left in place.
    if (GetInstalledHooks<ManagedWrapperHooks>() == &kManagedWrapperHooks)
        InstallHooks<ManagedWrapperHooks>(nullptr);
}

void SetWrappedPtr(MonoObject* wrapper, Object* object)
{
    // Both halves of the link, wrapper to object and object to wrapper, are set under one hold of
    // the creation lock.
    LockObjectCreation();
    SetWrapperFields(wrapper, object->GetInstanceID(), object);
    object->SetCachedMonoObject(wrapper);
    UnlockObjectCreation();
}

MonoObject* ObjectToMonoObjectImpl(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Reusing the wrapper keeps one managed identity per object, so managed references to the same
    // object stay reference-equal.
    if (MonoObject* cached = object->GetCachedMonoObject())
        return cached;

    const int classID = object->GetClassID();
    if (classID == ClassID(MonoBehaviour))
        return nullptr;
    // The table may not be set up yet, and the class ID must lie within it before it is used as an
    // index.
    if (gClassIDToVTable == nullptr || classID < 0 || classID >= gClassIDTableSize)
        return nullptr;
    MonoVTable* vtable = gClassIDToVTable[classID];
    if (vtable == nullptr)
        return nullptr;

    MonoObject* wrapper = mono_object_new_specific(vtable);
    if (wrapper == nullptr)
        return nullptr;
    SetWrappedPtr(wrapper, object);
    return wrapper;
}

MonoObject* ObjectToMonoObjectImpl2(Object* object, int unused)
{
    return ObjectToMonoObjectImpl(object);
}

MonoObject* TransferPPtrToMonoObject(int instanceID, MonoClass* klass, int classID, MonoClassField* field,
                                     MonoObject* owner)
{
    if (instanceID == 0)
        return nullptr;
    return ObjectToMonoObjectImpl(ResolveInstanceID(instanceID));
}

Object* ResolveWrapperObject(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    if (Object* cached = GetWrapperCachedPtr(wrapper))
        return cached;
    return ResolveInstanceID(GetWrapperInstanceID(wrapper));
}

bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    // The instance ID decides, not the cached pointer: a file object that is
    // not in memory yet is alive, and is loaded for the test.
    const bool lhsNull = lhs == nullptr || ResolveInstanceID(GetWrapperInstanceID(lhs)) == nullptr;
    const bool rhsNull = rhs == nullptr || ResolveInstanceID(GetWrapperInstanceID(rhs)) == nullptr;
    // Two null sides compare equal; one null and one live side do not.
    if (lhsNull || rhsNull)
        return lhsNull == rhsNull;
    return GetWrapperInstanceID(lhs) == GetWrapperInstanceID(rhs);
}

// Walks from the class towards its root. A user class derived from MonoBehaviour is passed over if
// it lies outside the engine namespace, and its base then gives the ID. An engine-namespace class
// whose name is no engine class is passed over as well.
int GetClassIDFromMonoClass(MonoClass* klass)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (std::strcmp(mono_class_get_namespace(current), kEngineNameSpace) != 0)
            continue;
        const char* name = mono_class_get_name(current);
        if (std::strcmp(name, "ScriptableObject") == 0)
            name = "MonoBehaviour";
        const int classID = Object::StringToClassID(name);
        if (classID != -1)
            return classID;
    }
    return -1;
}
