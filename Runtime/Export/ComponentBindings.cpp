// Hand-written internal calls of TorvuEngine.Component.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Export/ComponentShortcuts.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"

// Every member here works on the component's game object, and so raises for a
// component that is not attached to one.

Torvu::Component* QueryComponentShortcut(Reference<Torvu::Component> component, int classID)
{
    // The search runs over the whole game object, so the result may be the very component that was
    // passed in.
    return GetGameObjectThrow(component)->QueryComponentImplementation(classID);
}

MonoObject* Component_CUSTOM_GetComponent(Reference<Torvu::Component> self, MonoReflectionType* type)
{
    return MonoGetComponentImplementation(*GetGameObjectThrow(self), type, false);
}

ScriptingBoolResult Component_Get_Custom_PropActive(Reference<Torvu::Component> self)
{
    return GetGameObjectThrow(self)->IsActive() ? 1 : 0;
}

// Switches the whole game object rather than this one component, so its other components are
// affected too. Any nonzero value counts as true.
void Component_Set_Custom_PropActive(Reference<Torvu::Component> self, ScriptingBool value)
{
    Torvu::GameObject* gameObject = GetGameObjectThrow(self);
    if (value != 0)
        gameObject->Activate();
    else
        gameObject->Deactivate(Torvu::kNormalDeactivate);
}

MonoString* Component_Get_Custom_PropTag(Reference<Torvu::Component> self)
{
    const std::string& name = TagToString(GetGameObjectThrow(self)->GetTag());
    // An empty name means the object's tag number has no name to show; raising here keeps a script
    // from receiving an empty string as if it were a tag.
    if (name.empty())
        RaiseMonoException("GameObject has undefined tag!");
    return MonoStringNew(name);
}

void Component_Set_Custom_PropTag(Reference<Torvu::Component> self, MonoString* value)
{
    Torvu::GameObject* gameObject = GetGameObjectThrow(self);
    // The name is converted before SetTag is called, so a name that raises leaves the old tag in
    // place. The component was resolved earlier, so when both are bad its exception comes first.
    gameObject->SetTag(ExtractTagThrowing(value));
}

// Compares tag numbers, not text: if the name converts to 5, the result is 1 only when the
// object's tag is also 5. A name that cannot be converted raises instead of returning 0.
ScriptingBoolResult Component_CUSTOM_CompareTag(Reference<Torvu::Component> self, MonoString* tag)
{
    // The tag is checked before the component.
    const int tagNumber = ExtractTagThrowing(tag);
    return static_cast<int>(GetGameObjectThrow(self)->GetTag()) == tagNumber ? 1 : 0;
}

void Component_CUSTOM_SendMessage(Reference<Torvu::Component> self, MonoString* methodName, MonoObject* value,
                                  int options)
{
    // The message is addressed to the game object, not to the component the script called it on.
    SendMonoMessage(*GetGameObjectThrow(self), methodName, value, options);
}

void Component_CUSTOM_SendMessageUpwards(Reference<Torvu::Component> self, MonoString* methodName, MonoObject* value,
                                         int options)
{
    SendMonoMessageUpwards(*GetGameObjectThrow(self), methodName, value, options);
}

void Component_CUSTOM_BroadcastMessage(Reference<Torvu::Component> self, MonoString* methodName, MonoObject* value,
                                       int options)
{
    BroadcastMonoMessage(*GetGameObjectThrow(self), methodName, value, options);
}
