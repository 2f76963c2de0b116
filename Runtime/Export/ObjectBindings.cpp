// Hand-written internal calls of TorvuEngine.Object.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Graphics/CloneObject.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"

namespace
{
// The four finds differ only in which objects they keep. A null type would
// leave the search nothing to name in its error, so it raises as a null
// required argument does.
MonoArray* FindFromScript(MonoReflectionType* type, FindMode mode)
{
    if (type == nullptr)
        RaiseNullException();
    return FindObjectsOfType(type, mode);
}
} // namespace

// Destruction and level survival name their object by instance ID: null, or
// a wrapper whose object is gone, names nothing and changes nothing.
PPtr<Object> ReferenceByInstanceID(MonoObject* wrapper)
{
    return PPtr<Object>(wrapper != nullptr ? GetWrapperInstanceID(wrapper) : 0);
}

ScriptingBoolResult Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(lhs, rhs) ? 1 : 0;
}

MonoArray* Object_CUSTOM_FindObjectsOfType(MonoReflectionType* type)
{
    return FindFromScript(type, kFindActiveSceneObjects);
}

MonoArray* Object_CUSTOM_FindSceneObjectsOfType(MonoReflectionType* type)
{
    return FindFromScript(type, kFindActiveSceneObjects);
}

MonoArray* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(MonoReflectionType* type)
{
    return FindFromScript(type, kFindAssets);
}

MonoArray* Object_CUSTOM_FindObjectsOfTypeAll(MonoReflectionType* type)
{
    return FindFromScript(type, kFindAnything);
}

void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    Object* object = ReferenceByInstanceID(target);
    if (object != nullptr)
        KeepObjectAcrossLevelLoads(*object);
}
