/*
 * Finds the managed methods that are declared as internal calls but have no native function behind
 * them. The engine check fetches the engine assembly's image from the MonoManager and passes it to
 * the general check, which walks the image's method table and collects the failures. Names are
 * spelled out only for methods that fail, through FullClassName.
 */
#include "Runtime/Export/InternalCallCheck.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// "Namespace.Outer/Inner": the form the runtime looks internal calls up by.
std::string FullClassName(MonoClass* klass)
{
    std::string name = mono_class_get_name(klass);
    // Only the outermost type carries the namespace, so klass climbs along with the name. For
    // Inner nested in Outer in namespace N, the name grows from "Inner" to "Outer/Inner" and ends
    // as "N.Outer/Inner".
    for (MonoClass* outer = mono_class_get_nesting_type(klass); outer != nullptr;
         outer = mono_class_get_nesting_type(outer))
    {
        name = std::string(mono_class_get_name(outer)) + "/" + name;
        klass = outer;
    }
    const char* nameSpace = mono_class_get_namespace(klass);
    if (nameSpace != nullptr && *nameSpace != '\0')
        name = std::string(nameSpace) + "." + name;
    return name;
}
} // namespace

InternalCallCheckResult CheckInternalCallsResolve(MonoImage* image)
{
    InternalCallCheckResult result;
    const int methodCount = mono_image_get_table_rows(image, MONO_TABLE_METHOD);
    // Metadata rows count from 1, and a method's token is the table tag combined with its row, so
    // the loop includes methodCount itself.
    for (int row = 1; row <= methodCount; row++)
    {
        MonoMethod* method = mono_get_method(image, MONO_TOKEN_METHOD_DEF | row, nullptr);
        if (method == nullptr)
            continue;
        uint32_t implementationFlags = 0;
        mono_method_get_flags(method, &implementationFlags);
        if ((implementationFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
            continue;

        result.internalCallCount++;
        if (mono_lookup_internal_call(method) != nullptr)
            continue;
        std::string name = FullClassName(mono_method_get_class(method)) + "::" + mono_method_get_name(method);
        ErrorString("The internal call " + name + " has no native binding.");
        result.unresolved.push_back(name);
    }
    return result;
}

bool CheckEngineInternalCallsResolve()
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* image = manager ? manager->GetAssemblyImage(MonoManager::kEngineAssembly) : nullptr;
    if (image == nullptr)
    {
        ErrorString("The internal calls cannot be checked: the engine assembly is not loaded.");
        return false;
    }
    return CheckInternalCallsResolve(image).unresolved.empty();
}
