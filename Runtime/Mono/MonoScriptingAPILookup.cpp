/*
 * Finds components on one game object, live objects of a type, and built-in resources, and returns
 * their managed counterparts. Component lookups by managed type go through CollectComponents,
 * which compares class IDs for engine classes and managed classes for scripts; the lookup by name
 * makes the same split itself. Results are gathered as native pointers first, then turned into
 * script instances or wrappers, and NewArray builds the managed array last, when its length is
 * known. Without a MonoManager no script can be matched, and the component lookups by type give
 * null.
 */
#include "Runtime/Mono/MonoScriptingAPI.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Metadata type code of reference class types (System.Type objects of
// classes, interfaces included).
const int kMetadataClassType = 0x12;

bool IsSameOrSubclass(MonoClass* klass, MonoClass* parent)
{
    // Interfaces count: a class "derives" from every interface it implements.
    return klass == parent || mono_class_is_subclass_of(klass, parent, 1);
}

// Arrays and value types carry other type codes and give null here, whereas
// mono_reflection_type_get_class converts them as well.
MonoClass* GetClassTypeOrNull(MonoReflectionType* type)
{
    if (type == nullptr)
        return nullptr;
    MonoType* monoType = mono_reflection_type_get_type(type);
    if (monoType == nullptr || mono_type_get_type(monoType) != kMetadataClassType)
        return nullptr;
    return mono_class_from_mono_type(monoType);
}

// Callers must see true here before casting the component at that index to MonoBehaviour.
bool IsScriptBehaviourAt(Torvu::GameObject& gameObject, int index)
{
    return Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(index), ClassID(MonoBehaviour));
}

// The first component matching a managed class type; with `all`, every one
// is also added to it, in list order.
Torvu::Component* CollectComponents(Torvu::GameObject& gameObject, MonoClass* klass,
                                    std::vector<Torvu::Component*>* all)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    Torvu::Component* first = nullptr;
    MonoClass* managedBehaviour = manager->GetCommonClasses().monoBehaviour;
    // The managed MonoBehaviour lives in the engine assembly too, yet it and its subclasses must
    // be matched by script class, so they are taken out. A type such as Transform stays on the
    // class ID path.
    const bool isEngineClass = mono_class_get_image(klass) == manager->GetAssemblyImage(MonoManager::kEngineAssembly) &&
                               !(managedBehaviour != nullptr && IsSameOrSubclass(klass, managedBehaviour));
    if (isEngineClass)
    {
        const int classID = manager->ClassIDOfManagedClassName(klass);
        if (classID == -1)
            return nullptr;
        for (int i = 0; i < gameObject.GetComponentCount(); i++)
        {
            // Derived classes match as well: asking for Component accepts every entry, scripts
            // included.
            if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), classID))
                continue;
            Torvu::Component& component = gameObject.GetComponentAtIndex(i);
            if (first == nullptr)
                first = &component;
            // Without a list to fill, the first match settles the search; with one, the loop runs
            // to the end and `first` is only the return value.
            if (all == nullptr)
                return first;
            all->push_back(&component);
        }
        return first;
    }

    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        if (!IsScriptBehaviourAt(gameObject, i))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        MonoClass* scriptClass = behaviour.GetClass();
        // A behaviour with no script class bound cannot match anything, not even a request for
        // MonoBehaviour itself.
        if (scriptClass == nullptr || !IsSameOrSubclass(scriptClass, klass))
            continue;
        if (first == nullptr)
            first = &behaviour;
        if (all == nullptr)
            return first;
        all->push_back(&behaviour);
    }
    return first;
}

// Scripts answer with the instance they hold, whose class is the script's own; other objects, null
// included, go to ObjectToMonoObjectImpl.
MonoObject* GetInstanceOrWrapper(Object* object)
{
    if (object != nullptr && object->IsDerivedFrom(ClassID(MonoBehaviour)))
        return static_cast<MonoBehaviour*>(object)->GetInstance();
    return ObjectToMonoObjectImpl(object);
}

MonoArray* NewArray(MonoClass* elementClass, const std::vector<MonoObject*>& elements)
{
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, elements.size());
    // The setref form tells the collector about each stored reference, which a plain memory copy
    // would not.
    for (size_t i = 0; i < elements.size(); i++)
        mono_array_setref(array, i, elements[i]);
    return array;
}
} // namespace

MonoObject* MonoGetComponentImplementation(Torvu::GameObject& gameObject, const std::string& className)
{
    // Engine components win over scripts: a script that shares its name with one is not reached.
    // An engine class that is not a component falls through to the script search.
    const int classID = Object::StringToClassID(className);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return ObjectToMonoObjectImpl(gameObject.QueryComponentImplementation(classID));

    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager ? manager->FindRuntimeScript(className) : nullptr;
    MonoClass* scriptClass = script ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        if (!IsScriptBehaviourAt(gameObject, i))
            continue;
        MonoObject* instance = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i)).GetInstance();
        // The test uses the live instance's class, so a behaviour without an instance is passed
        // over; the lookup by type asks the behaviour for its class instead.
        if (instance != nullptr && IsSameOrSubclass(mono_object_get_class(instance), scriptClass))
            return instance;
    }
    return nullptr;
}

MonoObject* MonoGetComponentImplementation(Torvu::GameObject& gameObject, MonoReflectionType* type, bool unused)
{
    MonoClass* klass = GetClassTypeOrNull(type);
    if (klass == nullptr)
        return nullptr;
    Torvu::Component* found = CollectComponents(gameObject, klass, nullptr);
    return found == nullptr ? nullptr : GetInstanceOrWrapper(found);
}

MonoArray* MonoGetComponentsImplementation(Torvu::GameObject& gameObject, MonoReflectionType* type)
{
    MonoClass* klass = GetClassTypeOrNull(type);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* componentClass = manager ? manager->ClassIDToMonoClass(ClassID(Component)) : nullptr;
    // The array's element class is Component whatever type was asked for, so without that class no
    // result can be built.
    if (klass == nullptr || componentClass == nullptr)
        return nullptr;
    std::vector<Torvu::Component*> found;
    CollectComponents(gameObject, klass, &found);

    // Wrappers and script instances are pinned by their objects' handles, so
    // holding them in native memory while more wrappers are made is safe.
    std::vector<MonoObject*> wrappers;
    wrappers.reserve(found.size());
    // Nothing is filtered here: a match whose instance is null keeps its place, and the array
    // length equals the number of matches.
    for (Torvu::Component* component : found)
        wrappers.push_back(GetInstanceOrWrapper(component));
    return NewArray(componentClass, wrappers);
}

bool IsActiveSceneObject(Object& object)
{
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFrom(ClassID(GameObject)))
        return static_cast<Torvu::GameObject&>(object).IsActive();
    if (!object.IsDerivedFrom(ClassID(Component)))
        return true;
    // A script object is a component by engine class but has no game object, so the test at the
    // end would call it inactive; its script's type identifies it first.
    if (object.IsDerivedFrom(ClassID(MonoBehaviour)))
    {
        MonoScript* script = static_cast<MonoBehaviour&>(object).GetScript();
        if (script != nullptr && script->GetScriptType() == kScriptTypeScriptableObjectDerived)
            return true;
    }
    Torvu::GameObject* gameObject = static_cast<Torvu::Component&>(object).GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

MonoArray* FindObjectsOfType(MonoReflectionType* type, int mode)
{
    MonoClass* klass = mono_reflection_type_get_class(type);
    const int classID = klass ? GetClassIDFromMonoClass(klass) : -1;
    // Both a null type and a class with no engine counterpart end here; the message names the
    // first one "null".
    if (classID == -1)
    {
        const std::string name = klass ? mono_class_get_name(klass) : "null";
        ErrorString("FindAllObjectsOfType: The type has to be derived from Object. Type is " + name + ".");
        return nullptr;
    }

    std::vector<int> instanceIDs;
    Object::FindAllDerivedObjects(classID, &instanceIDs);

    // One slot per object of the native pointer size (the wrappers are
    // pinned by their objects, see MonoGetComponentsImplementation).
    std::vector<MonoObject*> kept;
    kept.reserve(instanceIDs.size());
    for (int instanceID : instanceIDs)
    {
        // Each ID is resolved only when its turn comes, and one that no longer leads to an object
        // is skipped.
        Object* object = PPtr<Object>(instanceID);
        if (object == nullptr)
            continue;
        // The mode matters twice: kFindAnything keeps flagged objects, kFindAssets drops them, and
        // kFindActiveSceneObjects drops them and then applies the scene test as well.
        if ((object->GetHideFlags() & kDontSave) != 0 && mode != kFindAnything)
            continue;
        if (mode == kFindActiveSceneObjects && !IsActiveSceneObject(*object))
            continue;
        MonoObject* wrapper = ObjectToMonoObjectImpl(object);
        if (wrapper == nullptr)
            continue;
        // The class ID narrows scripts down only to MonoBehaviour, so every script in the scene
        // can get this far. Comparing the instance's class leaves those of the requested class or
        // a subclass.
        if (object->IsDerivedFrom(ClassID(MonoBehaviour)) && !IsSameOrSubclass(mono_object_get_class(wrapper), klass))
            continue;
        kept.push_back(wrapper);
    }
    // Typed by the requested class, unlike the component lookup, which is why no wrapper of a
    // foreign script class may remain in the list.
    return NewArray(klass, kept);
}

MonoObject* GetMonoBuiltinResource(MonoReflectionType* type, MonoString* name, int value)
{
    MonoClass* klass = mono_reflection_type_get_class(type);
    if (klass == nullptr)
        return nullptr;
    const int classID = GetClassIDFromMonoClass(klass);
    if (classID == -1)
        return nullptr;
    // A resource that is not found is not tested here; it shows up as a null wrapper below.
    Object* resource = GetBuiltinResourceManager().GetResource(classID, MonoStringToCpp(name), value);
    MonoObject* wrapper = ObjectToMonoObjectImpl(resource);
    // The catalogue is asked by class ID, which does not prove the wrapper's managed class, so
    // that is compared before the caller gets it.
    if (wrapper == nullptr || !IsSameOrSubclass(mono_object_get_class(wrapper), klass))
        return nullptr;
    return wrapper;
}
