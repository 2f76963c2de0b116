#include "Runtime/Export/ScriptingConversions.h"

#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"

namespace
{
// Everything with a destructor stays in here, so that the caller can raise
// what this returns.
MonoException* LookUpTag(MonoString* name, int* tag)
{
    const std::string text = MonoStringToCpp(name);
    *tag = StringToTag(text);
    if (*tag != -1)
        return nullptr;
    return CreateTorvuException(("Tag: " + text + " is not defined!").c_str());
}
} // namespace

MonoException* CreateTorvuException(const char* message)
{
    MonoImage* engineImage = nullptr;
    if (MonoManager* manager = GetMonoManagerPtr())
        engineImage = manager->GetAssemblyImage(MonoManager::kEngineAssembly);
    MonoException* exception = nullptr;
    if (engineImage != nullptr)
        exception = mono_exception_from_name_msg(engineImage, kEngineNameSpace, "TorvuException", message);
    // Without the engine assembly the runtime's own exception still carries the message.
    if (exception == nullptr)
        exception = mono_get_exception_invalid_operation(message);
    return exception;
}

void RaiseException(MonoException* exception)
{
    mono_raise_exception(exception);
    std::abort();
}

Torvu::GameObject* GetGameObjectThrow(Reference<Torvu::Component> component)
{
    // Resolving the link stores the object back into it when it was held by instance ID.
    Torvu::GameObject* gameObject = component.GetReference()->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseMonoException("The component is not attached to any game object!");
    return gameObject;
}

int ExtractTagThrowing(MonoString* name)
{
    int tag = -1;
    if (MonoException* error = LookUpTag(name, &tag))
        RaiseException(error);
    return tag;
}

MonoArray* ObjectsToMonoObjectArray(const std::vector<Object*>& objects, int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* elementClass = manager ? manager->ClassIDToMonoClass(classID) : nullptr;
    if (elementClass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, objects.size());
    for (size_t i = 0; i < objects.size(); i++)
        mono_array_setref(array, i, ObjectToMonoObjectImpl(objects[i]));
    return array;
}
