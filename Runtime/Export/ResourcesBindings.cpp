// Hand-written internal calls of TorvuEngine.Resources and
// TorvuEngine.AssetBundle: both look assets up by lower-case path in a
// catalogue and hand back what matches a managed type.

#include "Runtime/Export/Generated/BaseClass.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Interfaces count: a class "derives" from every interface it implements.
bool IsSameOrSubclass(MonoClass* klass, MonoClass* parent)
{
    return klass == parent || mono_class_is_subclass_of(klass, parent, 1);
}

// What one catalogue entry gives for the type: the object itself when its
// wrapper is of the type, and for a game object its first component of the
// type. With firstOnly the object wins over its component.
void CollectMatches(PPtr<Object> entry, MonoReflectionType* type, MonoClass* klass, bool firstOnly,
                    std::vector<MonoObject*>& found)
{
    Object* object = entry;
    if (object == nullptr)
        return;
    MonoObject* wrapper = ObjectToMonoObjectImpl(object);
    if (wrapper != nullptr && IsSameOrSubclass(mono_object_get_class(wrapper), klass))
    {
        found.push_back(wrapper);
        if (firstOnly)
            return;
    }
    if (object->IsDerivedFrom(ClassID(GameObject)))
    {
        MonoObject* component = MonoGetComponentImplementation(static_cast<Torvu::GameObject&>(*object), type, false);
        if (component != nullptr)
            found.push_back(component);
    }
}

// Wrappers and script instances are pinned by their objects' handles, so the
// found ones stay put while the array is made.
MonoArray* ToRootObjectArray(const std::vector<MonoObject*>& found)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* objectClass = manager ? manager->ClassIDToMonoClass(ClassID(Object)) : nullptr;
    if (objectClass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), objectClass, found.size());
    for (size_t i = 0; i < found.size(); i++)
        mono_array_setref(array, i, found[i]);
    return array;
}

// The references of a catalogue range (one path's entries), in order.
template<class Range, class GetReference>
void GatherRange(const Range& range, GetReference getReference, std::vector<PPtr<Object>>& entries)
{
    for (typename Range::first_type i = range.first; i != range.second; ++i)
        entries.push_back(getReference(i->second));
}

// The catalogue's references of every path at or below the path, in
// catalogue order.
template<class Container, class GetReference>
void GatherBelow(const Container& container, const std::string& path, GetReference getReference,
                 std::vector<PPtr<Object>>& entries)
{
    for (typename Container::const_iterator i = container.begin(); i != container.end(); ++i)
    {
        if (StartsWithPath(i->first, path))
            entries.push_back(getReference(i->second));
    }
}

PPtr<Object> ResourceReference(const PPtr<Object>& reference)
{
    return reference;
}

PPtr<Object> BundleReference(const AssetBundle::AssetInfo& info)
{
    return info.asset;
}

MonoObject* LoadFirst(const std::vector<PPtr<Object>>& entries, MonoReflectionType* type, MonoClass* klass)
{
    std::vector<MonoObject*> found;
    for (const PPtr<Object>& entry : entries)
    {
        CollectMatches(entry, type, klass, true, found);
        if (!found.empty())
            return found.front();
    }
    return nullptr;
}

MonoArray* LoadEvery(const std::vector<PPtr<Object>>& entries, MonoReflectionType* type, MonoClass* klass)
{
    std::vector<MonoObject*> found;
    for (const PPtr<Object>& entry : entries)
        CollectMatches(entry, type, klass, false, found);
    return ToRootObjectArray(found);
}

MonoObject* LoadResource(MonoString* path, MonoReflectionType* type, MonoClass* klass)
{
    const ResourceManager* manager = GetResourceManager();
    if (manager == nullptr)
        return nullptr;
    std::vector<PPtr<Object>> entries;
    GatherRange(manager->GetPathRange(MonoStringToCpp(path)), &ResourceReference, entries);
    return LoadFirst(entries, type, klass);
}

MonoArray* LoadAllResources(MonoString* path, MonoReflectionType* type, MonoClass* klass)
{
    std::vector<PPtr<Object>> entries;
    if (const ResourceManager* manager = GetResourceManager())
        GatherBelow(manager->GetAll(), MonoStringToCpp(path), &ResourceReference, entries);
    return LoadEvery(entries, type, klass);
}

MonoObject* LoadFromBundle(const AssetBundle& bundle, MonoString* name, MonoReflectionType* type, MonoClass* klass)
{
    std::vector<PPtr<Object>> entries;
    GatherRange(bundle.GetPathRange(MonoStringToCpp(name)), &BundleReference, entries);
    return LoadFirst(entries, type, klass);
}

} // namespace

MonoArray* LoadAllFromBundle(const AssetBundle& bundle, MonoReflectionType* type, MonoClass* klass)
{
    std::vector<PPtr<Object>> entries;
    for (AssetBundle::iterator i = bundle.GetAll().begin(); i != bundle.GetAll().end(); ++i)
        entries.push_back(i->second.asset);
    return LoadEvery(entries, type, klass);
}

// Raises before the caller has anything with a destructor in its frame.
MonoClass* GetTypeClassThrow(MonoReflectionType* type)
{
    MonoClass* klass = mono_reflection_type_get_class(type);
    if (klass == nullptr)
        RaiseNullException();
    return klass;
}

// ---------------------------------------------------------------------------
// TorvuEngine.Resources

MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoReflectionType* type)
{
    MonoClass* klass = GetTypeClassThrow(type);
    return LoadResource(path, type, klass);
}

MonoArray* Resources_CUSTOM_LoadAll(MonoString* path, MonoReflectionType* type)
{
    MonoClass* klass = GetTypeClassThrow(type);
    return LoadAllResources(path, type, klass);
}

MonoObject* Resources_CUSTOM_GetBuiltinResource(MonoReflectionType* type, MonoString* path, int flag)
{
    return GetMonoBuiltinResource(type, path, flag);
}

// ---------------------------------------------------------------------------
// TorvuEngine.AssetBundle

MonoObject* AssetBundle_Get_Custom_PropMainAsset(Reference<AssetBundle> self)
{
    AssetBundle* bundle = self.GetReference();
    return ObjectToMonoObjectImpl(static_cast<Object*>(bundle->GetMainAsset().asset));
}

MonoObject* AssetBundle_CUSTOM_Load(Reference<AssetBundle> self, MonoString* name, MonoReflectionType* type)
{
    AssetBundle* bundle = self.GetReference();
    MonoClass* klass = GetTypeClassThrow(type);
    return LoadFromBundle(*bundle, name, type, klass);
}

void AssetBundle_CUSTOM_Preload(Reference<AssetBundle> self, MonoString* name)
{
    // Assets load on first use: there is nothing to do ahead of it.
}

void AssetBundle_CUSTOM_Unload(Reference<AssetBundle> self, ScriptingBool unloadAllLoadedObjects)
{
    AssetBundle* bundle = self.GetReference();
    UnloadAssetBundleFunction* unload = GetHook(&AssetBundleUnloadHooks::unloadAssetBundle);
    if (unload == nullptr)
    {
        // Closing the bundle's files is the player's; without it the bundle stays.
        ErrorStringObject("AssetBundle.Unload: no player is installed to unload the bundle.", bundle);
        return;
    }
    unload(*bundle, unloadAllLoadedObjects != 0);
}
