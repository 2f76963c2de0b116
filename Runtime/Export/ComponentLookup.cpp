/*
 * Passes both lookups straight to the Mono scripting layer; the object comes by reference, so
 * callers resolve null beforehand.
 */
#include "Runtime/Export/ComponentLookup.h"

#include "Runtime/Mono/MonoScriptingAPI.h"

MonoObject* GetComponentByType(Torvu::GameObject& gameObject, MonoReflectionType* type)
{
    return MonoGetComponentImplementation(gameObject, type, false);
}

MonoArray* GetComponentsByType(Torvu::GameObject& gameObject, MonoReflectionType* type)
{
    return MonoGetComponentsImplementation(gameObject, type);
}
