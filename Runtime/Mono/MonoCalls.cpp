/*
 * Runs managed methods for native callers, by a checked call, by a plain static call, or by
 * handing out a compiled entry point. The checked call compares its single argument with the
 * parameter's type, then either invokes directly or passes the work to a managed helper held by
 * the manager. Calls that get that far go through InvokeLogged, which turns a managed exception
 * into a log entry and a null result. Thunk requests turn away methods whose signature or body
 * does not suit, answering null so that the caller can invoke normally. The allocation counter
 * keeps a cached thunk of its own.
 */
#include "Runtime/Mono/MonoCalls.h"

#include <algorithm>
#include <cstdlib>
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
// How an argument enters the array for mono_runtime_invoke: a value type as a pointer to its data,
// a reference as the object pointer itself.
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

    // The primitive codes run without a gap from bool to double. They must match exactly, with no
    // widening: a boxed int for a float parameter does not fit and goes to the managed helper.
    if (typeCode >= MONO_TYPE_BOOLEAN && typeCode <= MONO_TYPE_R8)
        return TypeCodeOfClass(argumentClass) == typeCode ? kArgumentFitsUnboxed : kArgumentDoesNotFit;
    switch (typeCode)
    {
    case MONO_TYPE_VALUETYPE: return argumentClass == parameterClass ? kArgumentFitsUnboxed : kArgumentDoesNotFit;
    case MONO_TYPE_CLASS:
        // The final 0 leaves interfaces out of the test, so an object meant for an interface
        // parameter takes the helper route.
        return argumentClass == parameterClass || mono_class_is_subclass_of(argumentClass, parameterClass, 0)
                   ? kArgumentFitsAsObject
                   : kArgumentDoesNotFit;
    case MONO_TYPE_STRING:
        return argumentClass == mono_get_string_class() ? kArgumentFitsAsObject : kArgumentDoesNotFit;
    case MONO_TYPE_OBJECT: return kArgumentFitsAsObject;
    // Other kinds, such as arrays and generic instances, are left for the managed helper to judge.
    default: return kArgumentDoesNotFit;
    }
}

// A null result is ambiguous: the method may return void, may have returned null, or may have
// thrown. Callers cannot tell these apart from the result alone.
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

// Settles class and instance first, then picks a route by parameter count. No parameters means a
// direct call, one parameter with an argument means a direct or helper call, and the rest ends in
// an error message.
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
        // The instance's own class replaces whatever the caller passed, so the code below can rely
        // on klass being set.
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
        // Cleared because a static method takes no instance, and because the test further down
        // uses a null instance to choose the static helper.
        instance = nullptr;
    }

    MonoMethodSignature* signature = mono_method_signature(method);
    const int parameterCount = static_cast<int>(mono_signature_get_param_count(signature));
    // An argument given to a method without parameters is dropped and the call still goes ahead.
    if (parameterCount == 0)
        return InvokeLogged(method, instance, nullptr, context);

    // A null argument counts as no argument, so a method with one parameter cannot be passed null
    // this way. It reaches the error below, which says the function requires 1.
    if (parameterCount == 1 && argument != nullptr)
    {
        void* iterator = nullptr;
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        const ArgumentFit fit = FitArgument(parameterType, argument);
        if (fit != kArgumentDoesNotFit)
        {
            // Unboxing yields a pointer into the boxed object, so nothing is copied here.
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
            // The helper is itself static, hence the null instance in the invoke; the real target
            // travels as its first argument, followed by the method's name.
            void* arguments[3] = {instance, name, argument};
            return InvokeLogged(common->invokeMember, nullptr, arguments, context);
        }
        if (common == nullptr || common->invokeStatic == nullptr)
            return nullptr;
        // With no instance to carry the class, the static helper receives it as a System.Type
        // object.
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
    // The class can be null because an instance method takes it from the instance. A null method
    // is passed on as well, and the other overload reports it.
    return CallMethodChecked(nullptr, instance, method, argument, context);
}

MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** arguments)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = nullptr;
    if (manager != nullptr)
    {
        // The engine namespace wins when both hold a class of this name. Without a manager klass
        // stays null and the same warning is given.
        klass = manager->GetMonoClass(className, kEngineNameSpace);
        if (klass == nullptr)
            klass = manager->GetMonoClass(className, kEditorNameSpace);
    }
    if (klass == nullptr)
    {
        WarningString(Format("Couldn't call method %s because the class %s couldn't be found.", methodName, className));
        return nullptr;
    }
    // A count of -1 accepts any number of parameters. Nothing compares the caller's array with the
    // signature, so the two must agree.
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

namespace
{
// The JIT inlines methods with shorter bodies (MONO_INLINELIMIT, 20 bytes of
// IL unless set) into the thunk, whose exceptions then lose the method's
// frame and so its file and line; those are left to mono_runtime_invoke.
// The margin keeps clear of the JIT's exact count.
const int kInlinedBodyMargin = 12;
const int kDefaultInlineLimit = 20;
// MethodImplOptions.AggressiveInlining, which inlines a body of any length.
const uint32_t kAggressiveInliningFlag = 0x0100;

// The JIT reads its limit once at start-up; so does this.
int InlineLimit()
{
    // The setting can only raise the limit: 40 gives 40, while 10, or text that atoi reads as 0,
    // leaves 20. Staying high merely turns away more methods.
    int limit = kDefaultInlineLimit;
    if (const char* setting = std::getenv("MONO_INLINELIMIT"))
        limit = std::max(limit, std::atoi(setting));
    return limit;
}

// True is the cautious answer, since it only costs the caller the thunk. With the default limit
// the threshold is 20 + 12 = 32, so a body of 31 bytes counts as inlinable and one of 32 does not.
bool MayBeInlinedIntoThunk(MonoMethod* method)
{
    uint32_t implementationFlags = 0;
    mono_method_get_flags(method, &implementationFlags);
    if ((implementationFlags & kAggressiveInliningFlag) != 0)
        return true;
    if ((implementationFlags & MONO_METHOD_IMPL_ATTR_NOINLINING) != 0)
        return false;
    static const int limit = InlineLimit();
    MonoMethodHeader* header = mono_method_get_header(method);
    // A method without an IL body has no header to measure, so it is treated as unsuitable.
    if (header == nullptr)
        return true;
    uint32_t codeSize = 0;
    uint32_t maxStack = 0;
    mono_method_header_get_code(header, &codeSize, &maxStack);
    // The size has already been copied out, so the header can be released before the comparison.
    mono_metadata_free_mh(header);
    return codeSize < static_cast<uint32_t>(limit + kInlinedBodyMargin);
}
} // namespace

void* GetInstanceMethodThunk(MonoMethod* method)
{
    // The null test must come first, because the later checks read the method.
    if (method == nullptr || IsMonoAotOnlyBuild() || IsStaticMethod(method) || MayBeInlinedIntoThunk(method))
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
        return nullptr;
    const uint32_t parameterCount = mono_signature_get_param_count(signature);
    if (parameterCount > 1)
        return nullptr;
    if (parameterCount == 1)
    {
        void* iterator = nullptr;
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        // MONO_TYPE_END stands in for a missing type, so that a null pointer is not read before
        // the test below rejects it.
        const int typeCode = parameterType ? mono_type_get_type(parameterType) : MONO_TYPE_END;
        // By-reference and value parameters are left to the runtime's own marshalling.
        if (parameterType == nullptr || mono_type_is_byref(parameterType) ||
            (typeCode != MONO_TYPE_CLASS && typeCode != MONO_TYPE_OBJECT && typeCode != MONO_TYPE_STRING))
            return nullptr;
    }
    return mono_method_get_unmanaged_thunk(method);
}

// The return type is checked here because GetInstanceMethodThunk does not look at it. Calling
// through a thunk pointer of the wrong shape would be undefined, so callers that skip this
// function must match the return type themselves.
void* GetVoidInstanceMethodThunk(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    MonoType* returnType = signature ? mono_signature_get_return_type(signature) : nullptr;
    if (returnType == nullptr || mono_type_get_type(returnType) != MONO_TYPE_VOID)
        return nullptr;
    return GetInstanceMethodThunk(method);
}

long long GetManagedBytesAllocatedOnThisThread()
{
    typedef int64_t (*CountThunk)(MonoException * *exception);
    static CountThunk count = nullptr;
    static bool looked = false;
    if (!looked)
    {
        // Returning before looked is set lets a call made ahead of runtime start-up try again
        // later. Once the runtime exists the lookup happens a single time, and a failure is
        // remembered too.
        if (mono_get_root_domain() == nullptr)
            return -1;
        looked = true;
        MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
        MonoMethod* method = gc ? mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0) : nullptr;
        // mono_runtime_invoke would box the result, an allocation of its own.
        if (method != nullptr && !IsMonoAotOnlyBuild())
            count = reinterpret_cast<CountThunk>(mono_method_get_unmanaged_thunk(method));
    }
    if (count == nullptr)
        return -1;
    MonoException* exception = nullptr;
    // The method is static and takes no parameters, so the exception slot is the thunk's sole
    // argument.
    const int64_t bytes = count(&exception);
    return exception != nullptr ? -1 : static_cast<long long>(bytes);
}
