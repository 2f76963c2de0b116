#include "Runtime/Export/ComponentLookup.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoWrapper.h"

namespace
{
enum LookupKind
{
    kNoLookup,
    kEngineClassLookup,
    kScriptClassLookup
};

// What a managed type selects: an engine class ID, or script classes.
LookupKind ClassifyType(MonoReflectionType* type, int* classID)
{
    if (type == nullptr)
        return kNoLookup;
    MonoType* monoType = mono_reflection_type_get_type(type);
    if (monoType == nullptr || mono_type_get_type(monoType) != MONO_TYPE_CLASS)
        return kNoLookup;
    MonoClass* klass = mono_class_from_mono_type(monoType);
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr)
        return kNoLookup;

    MonoClass* monoBehaviour = manager->GetCommonClasses().monoBehaviour;
    const bool isScriptClass = monoBehaviour != nullptr &&
                               (klass == monoBehaviour || mono_class_is_subclass_of(klass, monoBehaviour, false));
    if (mono_class_get_image(klass) == manager->GetAssemblyImage(MonoManager::kEngineAssembly) && !isScriptClass)
    {
        *classID = Object::StringToClassID(mono_class_get_name(klass));
        return kEngineClassLookup;
    }
    return kScriptClassLookup;
}

void CollectEngineComponents(Torvu::GameObject& gameObject, int classID, std::vector<Object*>& found, bool firstOnly)
{
    if (classID == -1)
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), classID))
            continue;
        found.push_back(&gameObject.GetComponentAtIndex(i));
        if (firstOnly)
            return;
    }
}

bool Collect(Torvu::GameObject& gameObject, MonoReflectionType* type, std::vector<Object*>& found, bool firstOnly)
{
    int classID = -1;
    switch (ClassifyType(type, &classID))
    {
        case kNoLookup:
            return false;
        case kEngineClassLookup:
            CollectEngineComponents(gameObject, classID, found, firstOnly);
            return true;
        case kScriptClassLookup:
            // Only script behaviours (class 114) match a script class, by the
            // class of their script; the walk over them joins here with the
            // behaviour class. Until then no component can match.
            return true;
    }
    return false;
}
} // namespace

MonoObject* GetComponentByType(Torvu::GameObject& gameObject, MonoReflectionType* type)
{
    std::vector<Object*> found;
    if (!Collect(gameObject, type, found, true) || found.empty())
        return nullptr;
    return ObjectToMonoObjectImpl(found.front());
}

MonoArray* GetComponentsByType(Torvu::GameObject& gameObject, MonoReflectionType* type)
{
    std::vector<Object*> found;
    if (!Collect(gameObject, type, found, false))
        return nullptr;
    return ObjectsToMonoObjectArray(found, ClassID(Component));
}
