// Hand-written internal calls of TorvuEngine.GameObject.

#include "Runtime/Export/Generated/BaseClass.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Export/ComponentShortcuts.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

// The native object is made first and tied to the managed one second. With a null mono it is still
// created, only without being bound here.
void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* mono, MonoString* name)
{
    Torvu::GameObject& gameObject = MonoCreateGameObject(name);
    if (mono != nullptr)
        SetWrappedPtr(mono, &gameObject);
}

MonoObject* GameObject_CUSTOM_GetComponent(Reference<Torvu::GameObject> self, MonoReflectionType* type)
{
    return MonoGetComponentImplementation(*self.GetReference(), type, false);
}

MonoObject* GameObject_CUSTOM_GetComponentByName(Reference<Torvu::GameObject> self, MonoString* type)
{
    // A statement of its own, so the object is resolved before the string is converted; as two
    // arguments of one call their order would be unspecified.
    Torvu::GameObject* gameObject = self.GetReference();
    return MonoGetComponentImplementation(*gameObject, MonoStringToCpp(type));
}

// Hands back the native component, not a managed object, so a caller that answers a script still
// has to convert it.
Torvu::Component* QueryComponentShortcut(Reference<Torvu::GameObject> gameObject, int classID)
{
    return gameObject.GetReference()->QueryComponentImplementation(classID);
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
    // An empty name stands for a tag number without a definition, and the script then gets an
    // exception instead of an empty string.
    const std::string& name = TagToString(self.GetReference()->GetTag());
    if (name.empty())
        RaiseMonoException("GameObject has undefined tag!");
    return MonoStringNew(name);
}

ScriptingBoolResult GameObject_CUSTOM_CompareTag(Reference<Torvu::GameObject> self, MonoString* tag)
{
    // The tag is checked before the object.
    const int tagNumber = ExtractTagThrowing(tag);
    // Numbers are compared, not names, so an object whose tag has no name can be compared here,
    // while reading its tag property raises.
    return static_cast<int>(self.GetReference()->GetTag()) == tagNumber ? 1 : 0;
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    // Resolved before the vector exists, so a raise for a bad tag leaves no native container
    // behind that would need its destructor run.
    const int tagNumber = ExtractTagThrowing(tag);
    std::vector<Torvu::GameObject*> gameObjects;
    FindGameObjectsWithTag(tagNumber, gameObjects);
    // The class ID names the element type, which an empty vector could not supply by itself.
    return ContainerToMonoObjectArray(gameObjects, ClassID(GameObject));
}

// This call and the two after it differ only in the routine they hand over to; name, value and
// options pass through unchecked.
void GameObject_CUSTOM_SendMessage(Reference<Torvu::GameObject> self, MonoString* methodName, MonoObject* value,
                                   int options)
{
    SendMonoMessage(*self.GetReference(), methodName, value, options);
}

void GameObject_CUSTOM_SendMessageUpwards(Reference<Torvu::GameObject> self, MonoString* methodName, MonoObject* value,
                                          int options)
{
    SendMonoMessageUpwards(*self.GetReference(), methodName, value, options);
}

void GameObject_CUSTOM_BroadcastMessage(Reference<Torvu::GameObject> self, MonoString* methodName, MonoObject* value,
                                        int options)
{
    BroadcastMonoMessage(*self.GetReference(), methodName, value, options);
}

MonoObject* GameObject_CUSTOM_AddComponent(Reference<Torvu::GameObject> self, MonoString* className)
{
    return MonoAddComponent(*self.GetReference(), className);
}

// Only logs: self is not even resolved, so the outcome is the same whatever object it is called
// on.
void GameObject_CUSTOM_StopAnimation(Reference<Torvu::GameObject> self)
{
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

MonoObject* GameObject_CUSTOM_Find(MonoString* name)
{
    // The converted string is a temporary that lives until the end of this statement, long enough
    // for the search but not for keeping the pointer.
    Transform* transform = FindActiveTransformWithPath(MonoStringToCpp(name).c_str());
    return ObjectToMonoObjectImpl(transform != nullptr ? transform->GetGameObjectPtr() : nullptr);
}
