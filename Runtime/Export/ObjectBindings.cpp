// Hand-written internal calls of TorvuEngine.Object.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Graphics/CloneObject.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"

// The four finds differ only in which objects they keep. A null type would
// leave the search nothing to name in its error, so it raises as a null
// required argument does.
MonoArray* FindFromScript(MonoReflectionType* type, FindMode mode)
{
    if (type == nullptr)
        RaiseNullException();
    return FindObjectsOfType(type, mode);
}

ScriptingBoolResult Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(lhs, rhs) ? 1 : 0;
}

void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    Object* object = PPtrOfWrapper<Object>(target);
    if (object != nullptr)
        KeepObjectAcrossLevelLoads(*object);
}
