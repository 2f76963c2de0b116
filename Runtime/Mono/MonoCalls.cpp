#include "Runtime/Mono/MonoCalls.h"

#include <string>

#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoMethodLookup.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
enum ArgumentFit
{
    kArgumentDoesNotFit,
    kArgumentFitsUnboxed,
    kArgumentFitsAsObject
};

int TypeCodeOfClass(MonoClass* klass)
{
    return mono_type_get_type(mono_class_get_type(klass));
}

// Whether the boxed or reference argument can be handed to the parameter as it is.
ArgumentFit FitArgument(MonoType* parameterType, MonoObject* argument)
{
    const int typeCode = mono_type_get_type(parameterType);
    MonoClass* argumentClass = mono_object_get_class(argument);
    MonoClass* parameterClass = mono_class_from_mono_type(parameterType);

    if (typeCode >= MONO_TYPE_BOOLEAN && typeCode <= MONO_TYPE_R8)
        return TypeCodeOfClass(argumentClass) == typeCode ? kArgumentFitsUnboxed : kArgumentDoesNotFit;
    switch (typeCode)
    {
    case MONO_TYPE_VALUETYPE: return argumentClass == parameterClass ? kArgumentFitsUnboxed : kArgumentDoesNotFit;
    case MONO_TYPE_CLASS:
        return argumentClass == parameterClass || mono_class_is_subclass_of(argumentClass, parameterClass, 0)
                   ? kArgumentFitsAsObject
                   : kArgumentDoesNotFit;
    case MONO_TYPE_STRING:
        return argumentClass == mono_get_string_class() ? kArgumentFitsAsObject : kArgumentDoesNotFit;
    case MONO_TYPE_OBJECT: return kArgumentFitsAsObject;
    default: return kArgumentDoesNotFit;
    }
}

MonoObject* InvokeLogged(MonoMethod* method, void* instance, void** arguments, const Object* context)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, instance, arguments, &exception);
    if (exception != nullptr)
    {
        LogException(exception, context);
        return nullptr;
    }
    return result;
}
} // namespace

MonoObject* CallMethodChecked(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                              const Object* context)
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return nullptr;
    }

    if (!IsStaticMethod(method))
    {
        if (instance == nullptr)
        {
            DebugStringToFile(
                Format("Failed to call function %s because the instance was null", mono_method_get_name(method)), 0,
                __FILE__, __LINE__, kError, context);
            return nullptr;
        }
        klass = mono_object_get_class(instance);
    }
    else
    {
        if (klass == nullptr)
        {
            DebugStringToFile(
                Format("Failed to call function %s because the class was null", mono_method_get_name(method)), 0,
                __FILE__, __LINE__, kError, context);
            return nullptr;
        }
        instance = nullptr;
    }

    MonoMethodSignature* signature = mono_method_signature(method);
    const int parameterCount = static_cast<int>(mono_signature_get_param_count(signature));
    if (parameterCount == 0)
        return InvokeLogged(method, instance, nullptr, context);

    if (parameterCount == 1 && argument != nullptr)
    {
        void* iterator = nullptr;
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        const ArgumentFit fit = FitArgument(parameterType, argument);
        if (fit != kArgumentDoesNotFit)
        {
            void* arguments[1] = {fit == kArgumentFitsUnboxed ? mono_object_unbox(argument) : argument};
            return InvokeLogged(method, instance, arguments, context);
        }

        // The managed side converts the argument, or rejects it with an exception.
        const CommonMonoClasses* common = GetMonoManagerPtr() ? &GetMonoManagerPtr()->GetCommonClasses() : nullptr;
        MonoString* name = MonoStringNew(mono_method_get_name(method));
        if (instance != nullptr)
        {
            // Reported at load when missing.
            if (common == nullptr || common->invokeMember == nullptr)
                return nullptr;
            void* arguments[3] = {instance, name, argument};
            return InvokeLogged(common->invokeMember, nullptr, arguments, context);
        }
        if (common == nullptr || common->invokeStatic == nullptr)
            return nullptr;
        void* arguments[3] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)), name, argument};
        return InvokeLogged(common->invokeStatic, nullptr, arguments, context);
    }

    const char* methodName = mono_method_get_name(method);
    std::string message = Format("Failed to call function %s of class %s\n", methodName, mono_class_get_name(klass));
    if (argument == nullptr)
        message +=
            Format("Calling function %s with no parameters but the function requires %d.", methodName, parameterCount);
    else
        message +=
            Format("Calling function %s with 1 parameter but the function requires %d.", methodName, parameterCount);
    DebugStringToFile(message, 0, __FILE__, __LINE__, kError, context);
    return nullptr;
}

MonoObject* CallMethodChecked(MonoObject* instance, const char* methodName, MonoObject* argument, const Object* context)
{
    if (instance == nullptr)
    {
        DebugStringToFile(Format("Failed to call function %s because the instance was null", methodName), 0, __FILE__,
                          __LINE__, kError, context);
        return nullptr;
    }
    MonoMethod* method = FindMethod(mono_object_get_class(instance), methodName, false);
    return CallMethodChecked(nullptr, instance, method, argument, context);
}

MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** arguments)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = nullptr;
    if (manager != nullptr)
    {
        klass = manager->GetMonoClass(className, kEngineNameSpace);
        if (klass == nullptr)
            klass = manager->GetMonoClass(className, kEditorNameSpace);
    }
    if (klass == nullptr)
    {
        WarningString(Format("Couldn't call method %s because the class %s couldn't be found.", methodName, className));
        return nullptr;
    }
    MonoMethod* method = mono_class_get_method_from_name(klass, methodName, -1);
    if (method == nullptr)
    {
        WarningString(Format("Couldn't call method %s in class %s because it wasn't found.", methodName, className));
        return nullptr;
    }
    return InvokeLogged(method, nullptr, arguments, nullptr);
}

MonoObject* CallStaticMonoMethod(MonoMethod* method, void** arguments)
{
    if (method == nullptr)
    {
        WarningString("Couldn't call method  because it wasn't found.");
        return nullptr;
    }
    return InvokeLogged(method, nullptr, arguments, nullptr);
}
