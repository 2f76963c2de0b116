// Hand-written internal calls of TorvuEngine.GameObject.

#include "Runtime/Export/Generated/BaseClass.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Export/ComponentLookup.h"
#include "Runtime/Export/ComponentShortcuts.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

MonoObject* GameObject_CUSTOM_GetComponent(Reference<Torvu::GameObject> self, MonoReflectionType* type)
{
    return GetComponentByType(*self.GetReference(), type);
}

MonoArray* GameObject_CUSTOM_GetComponents(Reference<Torvu::GameObject> self, MonoReflectionType* type)
{
    return GetComponentsByType(*self.GetReference(), type);
}

#define DEFINE_GAMEOBJECT_SHORTCUT(Property, ManagedClass, classID)                          \
    MonoObject* GameObject_Get_Custom_Prop##Property(Reference<Torvu::GameObject> self)      \
    {                                                                                        \
        return ObjectToMonoObjectImpl(self.GetReference()->QueryComponentImplementation(classID)); \
    }
TORVU_COMPONENT_SHORTCUTS(DEFINE_GAMEOBJECT_SHORTCUT)
#undef DEFINE_GAMEOBJECT_SHORTCUT

ScriptingBoolResult GameObject_Get_Custom_PropActive(Reference<Torvu::GameObject> self)
{
    return self.GetReference()->IsActive() ? 1 : 0;
}

void GameObject_Set_Custom_PropActive(Reference<Torvu::GameObject> self, ScriptingBool value)
{
    Torvu::GameObject* gameObject = self.GetReference();
    if (value != 0)
        gameObject->Activate();
    else
        gameObject->Deactivate(Torvu::kNormalDeactivate);
}

MonoString* GameObject_Get_Custom_PropTag(Reference<Torvu::GameObject> self)
{
    const std::string& name = TagToString(self.GetReference()->GetTag());
    if (name.empty())
        RaiseMonoException("GameObject has undefined tag!");
    return MonoStringNew(name);
}

void GameObject_Set_Custom_PropTag(Reference<Torvu::GameObject> self, MonoString* value)
{
    Torvu::GameObject* gameObject = self.GetReference();
    gameObject->SetTag(ExtractTagThrowing(value));
}

ScriptingBoolResult GameObject_CUSTOM_CompareTag(Reference<Torvu::GameObject> self, MonoString* tag)
{
    // The tag is checked before the object.
    const int tagNumber = ExtractTagThrowing(tag);
    return static_cast<int>(self.GetReference()->GetTag()) == tagNumber ? 1 : 0;
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag)
{
    return ObjectToMonoObjectImpl(FindGameObjectWithTag(ExtractTagThrowing(tag)));
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    const int tagNumber = ExtractTagThrowing(tag);
    std::vector<Torvu::GameObject*> gameObjects;
    FindGameObjectsWithTag(tagNumber, gameObjects);
    return ContainerToMonoObjectArray(gameObjects, ClassID(GameObject));
}

void GameObject_CUSTOM_StopAnimation(Reference<Torvu::GameObject> self)
{
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

MonoObject* GameObject_CUSTOM_Find(MonoString* name)
{
    Transform* transform = FindActiveTransformWithPath(MonoStringToCpp(name).c_str());
    return ObjectToMonoObjectImpl(transform != nullptr ? transform->GetGameObjectPtr() : nullptr);
}
