// Hand-written internal calls of TorvuEngine.ScriptableObject.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Mono/MonoScriptingAPI.h"

void ScriptableObject_CUSTOM_ScriptableObject(MonoObject* self)
{
    // The managed object already exists here, so only its engine side is made; CreateInstance
    // below starts from a class name.
    CreateEngineScriptableObject(self);
}

MonoObject* ScriptableObject_CUSTOM_CreateInstance(MonoString* className)
{
    return CreateScriptableObject(className);
}
