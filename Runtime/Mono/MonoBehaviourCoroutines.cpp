// Calling script methods by name with one optional argument, coroutines, and
// the delayed invocation of script methods.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoMethodLookup.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Web/WWW.h"

namespace
{
// At a fixed step, or after Update or LateUpdate.
const int kInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate;
const float kSmallestRepeatRate = 0.00001F;

// Storage for an argument converted to the parameter's type.
union ConvertedArgument
{
    // One conversion fills one member, and MatchArgument returns that member's address, so the
    // union has to live in the caller until the method has been invoked.
    int32_t intValue;
    float floatValue;
    double doubleValue;
};

// A float or double that does not fit an int has no defined conversion: NaN
// gives 0, everything else saturates.
int32_t TruncateToInt(double value)
{
    // This test comes first because every comparison with NaN is false, so NaN would otherwise
    // fall through to the undefined cast.
    if (std::isnan(value))
        return 0;
    // Both int limits are exact as doubles, so these bounds don't round: 3000000000.0 gives
    // 2147483647, while 2.9 reaches the cast and gives 2, and -2.9 gives -2.
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int TypeCodeOfClass(MonoClass* klass)
{
    return mono_type_get_type(mono_class_get_type(klass));
}

bool IsPrimitiveTypeCode(int typeCode)
{
    // Relies on the runtime numbering its type codes so that boolean, char, the sized integers,
    // float and double are consecutive. The string code follows directly after and is excluded.
    return typeCode >= MONO_TYPE_BOOLEAN && typeCode <= MONO_TYPE_R8;
}

// What to pass for the one parameter: the argument's data, a converted value
// in `converted`, the argument object itself, or null when nothing fits.
void* MatchArgument(MonoType* parameterType, MonoObject* argument, ConvertedArgument& converted)
{
    const int typeCode = mono_type_get_type(parameterType);
    // Reads the object's header, so `argument` must not be null; InvokeMethodOrCoroutineChecked
    // tests that before it calls.
    MonoClass* argumentClass = mono_object_get_class(argument);
    MonoClass* parameterClass = mono_class_from_mono_type(parameterType);

    if (IsPrimitiveTypeCode(typeCode))
    {
        const int argumentCode = TypeCodeOfClass(argumentClass);
        // Has to come before the unboxing below, which is valid only for boxed value types. A
        // string given for an int parameter ends here.
        if (!IsPrimitiveTypeCode(argumentCode))
            return nullptr;
        // Points into the boxed object rather than at a copy, so it is good only as long as the
        // argument stays alive.
        void* data = mono_object_unbox(argument);
        if (argumentCode == typeCode)
            return data;
        // Only int, float and double convert into one another. Other mixed pairs, such as a boxed
        // byte for an int parameter, give null and leave the conversion to the managed runtime.
        switch (typeCode)
        {
        case MONO_TYPE_I4:
            if (argumentCode == MONO_TYPE_R4)
                converted.intValue = TruncateToInt(*static_cast<float*>(data));
            else if (argumentCode == MONO_TYPE_R8)
                converted.intValue = TruncateToInt(*static_cast<double*>(data));
            else
                return nullptr;
            return &converted.intValue;
        case MONO_TYPE_R4:
            // Large values lose precision here: the int 16777217 becomes 16777216.0f. The
            // conversions to double further down are exact.
            if (argumentCode == MONO_TYPE_I4)
                converted.floatValue = static_cast<float>(*static_cast<int32_t*>(data));
            else if (argumentCode == MONO_TYPE_R8)
                converted.floatValue = static_cast<float>(*static_cast<double*>(data));
            else
                return nullptr;
            return &converted.floatValue;
        case MONO_TYPE_R8:
            if (argumentCode == MONO_TYPE_I4)
                converted.doubleValue = *static_cast<int32_t*>(data);
            else if (argumentCode == MONO_TYPE_R4)
                converted.doubleValue = *static_cast<float*>(data);
            else
                return nullptr;
            return &converted.doubleValue;
        default: return nullptr;
        }
    }

    switch (typeCode)
    {
    // The invoke call expects a pointer to the raw data for value types but the object itself for
    // reference types, which is why only this case unboxes.
    case MONO_TYPE_VALUETYPE: return argumentClass == parameterClass ? mono_object_unbox(argument) : nullptr;
    case MONO_TYPE_CLASS:
        // The final 0 leaves interfaces out of the subclass check, so an argument that merely
        // implements an interface-typed parameter gives null and takes the managed route.
        return argumentClass == parameterClass || mono_class_is_subclass_of(argumentClass, parameterClass, 0) ? argument
                                                                                                              : nullptr;
    case MONO_TYPE_STRING: return argumentClass == mono_get_string_class() ? argument : nullptr;
    case MONO_TYPE_OBJECT: return argument;
    // Arrays and generic instances, among others, end here; null doesn't refuse the call, it only
    // hands the matching to the managed runtime.
    default: return nullptr;
    }
}

bool HaveScheduler()
{
    return GetDelayedCallManager() != nullptr && GetTimeManager() != nullptr;
}

// Runs a new record's first step and drops the starter's reference; the
// record when it still runs, null when it already ended (and was freed).
Coroutine* RunNewCoroutine(Coroutine* coroutine)
{
    coroutine->Run();
    // Must be read before the cleanup, which may free the record. The starter holds one reference,
    // so a count of 2 means something else keeps the coroutine going, and a count of 1 means the
    // next line ends it.
    const bool running = coroutine->GetRefCount() > 1;
    Coroutine::CleanupCoroutine(coroutine);
    return running ? coroutine : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Calling a script method

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(MonoMethod* method, MonoObject* argument)
{
    if (m_ScriptInstance == nullptr || method == nullptr)
        return nullptr;

    MonoMethodSignature* signature = mono_method_signature(method);
    const int parameterCount = static_cast<int>(mono_signature_get_param_count(signature));
    MonoObject* exception = nullptr;
    MonoObject* result = nullptr;

    // An argument given to a method without parameters is dropped silently, and the method still
    // runs.
    if (parameterCount == 0)
        result = mono_runtime_invoke(method, m_ScriptInstance, nullptr, &exception);
    else if (parameterCount == 1 && argument != nullptr)
    {
        // The iterator has to start as null for the signature to hand out its first parameter.
        void* iterator = nullptr;
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        ConvertedArgument converted;
        if (void* value = MatchArgument(parameterType, argument, converted))
        {
            void* arguments[1] = {value};
            result = mono_runtime_invoke(method, m_ScriptInstance, arguments, &exception);
        }
        else
        {
            // The managed runtime converts the argument or rejects it.
            MonoManager* manager = GetMonoManagerPtr();
            MonoMethod* invokeMember = manager ? manager->GetCommonClasses().invokeMember : nullptr;
            // Gives up without a log entry, unlike the parameter count mismatch below.
            if (invokeMember == nullptr)
                return nullptr;
            // The managed helper is static, so the instance travels as its first argument. It gets
            // the method's name, not the method, and so looks the method up again.
            void* arguments[3] = {m_ScriptInstance, MonoStringNew(mono_method_get_name(method)), argument};
            result = mono_runtime_invoke(invokeMember, nullptr, arguments, &exception);
        }
    }
    else
    {
        // Reached with two or more parameters, or with one parameter and a null argument. The
        // latter reports "with no parameters but the function requires 1".
        const char* name = mono_method_get_name(method);
        std::string message = Format("Failed to call function %s of class %s\n", name, GetScriptClassName().c_str());
        if (argument == nullptr)
            message +=
                Format("Calling function %s with no parameters but the function requires %d.", name, parameterCount);
        else
            message +=
                Format("Calling function %s with 1 parameter but the function requires %d.", name, parameterCount);
        DebugStringToFile(message, 0, __FILE__, __LINE__, kError, this);
        return nullptr;
    }

    if (exception != nullptr)
    {
        LogException(exception, this);
        return nullptr;
    }
    // Void methods and methods that returned null stop here, because the next call reads the class
    // of the returned object.
    if (result == nullptr)
        return nullptr;
    // After the managed detour too, these are the script method's own signature and name, not the
    // helper's, so the return type check still sees what the script declared.
    return HandleCoroutineReturnValue(signature, method, result);
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(MonoMethodSignature* signature, MonoMethod* method,
                                                     MonoObject* returned)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* enumeratorInterface = manager ? manager->GetCommonClasses().iEnumerator : nullptr;
    MonoType* returnType = mono_signature_get_return_type(signature);
    // The declared return type decides, by exact match. A method declared to return object starts
    // nothing, even if the object it returns is an enumerator.
    if (enumeratorInterface == nullptr || returnType == nullptr ||
        mono_class_from_mono_type(returnType) != enumeratorInterface)
        return nullptr;

    MonoClass* klass = mono_object_get_class(returned);
    // The leading :: is needed because the member FindMethod would otherwise hide the free
    // function that searches a given class.
    MonoMethod* moveNext = ::FindMethod(klass, "MoveNext", false);
    // Matches the end of the name because an explicitly implemented getter carries its interface
    // as a prefix, as in "System.Collections.IEnumerator.get_Current".
    MonoMethod* current = FindGetMethodSubstringEndsWith(klass, "get_Current");
    if (moveNext == nullptr || current == nullptr)
    {
        DebugStringToFile(Format("Coroutine '%s' couldn't be started!", mono_method_get_name(method)), 0, __FILE__,
                          __LINE__, kWarning, this);
        return nullptr;
    }

    Coroutine* coroutine = new Coroutine(returned, method, moveNext, current, this);
    // Listed before its first step runs, so that a StopAllCoroutines called from within that step
    // finds it.
    AddCoroutine(coroutine);
    return RunNewCoroutine(coroutine);
}

// ---------------------------------------------------------------------------
// Starting and stopping coroutines

Coroutine* MonoBehaviour::StartCoroutine(const char* name, MonoObject* argument)
{
    RunQueuedMainThreadCleanups();
    if (!IsActive())
    {
        DebugStringToFile(
            Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()),
            0, __FILE__, __LINE__, kError, this);
        return nullptr;
    }
    MonoMethod* method = FindMethod(name);
    if (method == nullptr)
    {
        DebugStringToFile(Format("Coroutine '%s' couldn't be started!", name), 0, __FILE__, __LINE__, kError, this);
        return nullptr;
    }
    // Null isn't proof of failure: it also comes back when the method is no coroutine or when the
    // coroutine finished in its first step.
    return InvokeMethodOrCoroutineChecked(method, argument);
}

MonoObject* MonoBehaviour::StartCoroutineManaged(const char* name, MonoObject* argument)
{
    Coroutine* coroutine = StartCoroutine(name, argument);
    // The wrapper is made only after the first step, for a record that is still alive; a coroutine
    // that has already ended gives the script null.
    return coroutine ? coroutine->CreateManagedWrapper() : nullptr;
}

MonoObject* MonoBehaviour::StartCoroutineManaged2(MonoObject* enumerator)
{
    RunQueuedMainThreadCleanups();
    if (!IsActive())
    {
        DebugStringToFile(
            Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), 0,
            __FILE__, __LINE__, kError, this);
        return nullptr;
    }
    // A null enumerator leaves both methods null and so ends in the same warning as an object that
    // lacks them.
    MonoClass* klass = enumerator ? mono_object_get_class(enumerator) : nullptr;
    MonoMethod* moveNext = klass ? ::FindMethod(klass, "MoveNext", false) : nullptr;
    MonoMethod* current = klass ? FindGetMethodSubstringEndsWith(klass, "get_Current") : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        DebugStringToFile("Coroutine couldn't be started!", 0, __FILE__, __LINE__, kWarning, this);
        return nullptr;
    }

    // There is no script method behind a bare enumerator, so the record gets null and has no name
    // for StopCoroutine to match.
    Coroutine* coroutine = new Coroutine(enumerator, nullptr, moveNext, current, this);
    AddCoroutine(coroutine);
    // The old pointer may be freed by this call, so it is overwritten with the result and must not
    // be used otherwise.
    coroutine = RunNewCoroutine(coroutine);
    return coroutine ? coroutine->CreateManagedWrapper() : nullptr;
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine,
                                 &Coroutine::CompareCoroutineMethodName, const_cast<char*>(name));
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;

    if (DelayedCallManager* calls = GetDelayedCallManager())
    {
        // Withdraws both the pending steps and the pending web waits. It runs before the list is
        // swapped out, so a record that ends during the cancellation can still be taken off
        // m_Coroutines.
        calls->CancelCallDelayed2(PPtr<Object>(this), &Coroutine::ContinueCoroutine, GetWWWDelayCallCallback());
    }

    // Each release below may end other records of this list (a waiter dies
    // with what it waited for), so every record is held until all are done.
    Coroutines records;
    // Walking a local copy keeps the loops valid: RemoveCoroutine then searches the emptied member
    // and can't erase from the vector being iterated.
    records.swap(m_Coroutines);
    for (Coroutine* coroutine : records)
    {
        coroutine->Retain();
        // A record can outlive this behaviour if something else holds it, and the destructor stops
        // coroutines as well, so the back pointer must not stay.
        coroutine->m_Owner = nullptr;
    }
    for (Coroutine* coroutine : records)
    {
        // Cuts the link on both sides, then drops the reference the wait held. If A waits for B, A
        // goes from 2 (wait and hold) to 1 here, and to 0 in the last loop.
        if (Coroutine* awaited = coroutine->m_Awaited)
        {
            awaited->m_Waiter = nullptr;
            coroutine->m_Awaited = nullptr;
            Coroutine::CleanupCoroutine(coroutine);
        }
    }
    for (Coroutine* coroutine : records)
        Coroutine::CleanupCoroutine(coroutine);
}

void MonoBehaviour::RemoveCoroutine(Coroutine* coroutine)
{
    // Not finding the record is normal, since StopAllCoroutines empties the list before it
    // releases the records.
    Coroutines::iterator found = std::find(m_Coroutines.begin(), m_Coroutines.end(), coroutine);
    if (found != m_Coroutines.end())
        m_Coroutines.erase(found);
}

// ---------------------------------------------------------------------------
// Delayed invocation

bool MonoBehaviour::IsValidInvokeRepeatRate(float repeatRate)
{
    // Zero passes by its own test. The other bound is strict, so 0.00001 is refused and 0.00002
    // accepted; negative rates and NaN fail both tests.
    return repeatRate == 0.0f || repeatRate > kSmallestRepeatRate;
}

void MonoBehaviour::InvokeDelayed(const char* methodName, float time, float repeatRate)
{
    if (!IsValidInvokeRepeatRate(repeatRate))
        return;
    // The call may fire long after the caller's string is gone, so it carries its own copy. A null
    // name becomes "", which keeps the later strcmp valid.
    char* name = strdup(methodName ? methodName : "");
    CallDelayed(&ForwardInvokeDelayed, PPtr<Object>(this), time, name, repeatRate, &ForwardInvokeDelayedCleanup,
                kInvokeMode);
    // Without the scheduler the call was refused (and reported) and nothing owns the copy.
    if (!HaveScheduler())
        std::free(name);
}

void MonoBehaviour::CancelInvoke(const char* methodName)
{
    // The cast only satisfies the callback's untyped parameter; ShouldCancelInvoke reads the name
    // and doesn't change it.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(PPtr<Object>(this), &ForwardInvokeDelayed, &ShouldCancelInvoke,
                                 const_cast<char*>(methodName));
}

void MonoBehaviour::CancelInvoke()
{
    // Without a comparison function the name doesn't matter and every delayed invocation of this
    // behaviour goes. Coroutines stay, since they are scheduled under a different callback.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(PPtr<Object>(this), &ForwardInvokeDelayed, nullptr, nullptr);
}

bool MonoBehaviour::IsInvoking(const char* methodName)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    // Uses the same callback and comparison as CancelInvoke by name, so it reports exactly the
    // calls that one would cancel.
    return calls != nullptr && calls->HasDelayedCall(PPtr<Object>(this), &ForwardInvokeDelayed, &ShouldCancelInvoke,
                                                     const_cast<char*>(methodName));
}

bool MonoBehaviour::IsInvoking()
{
    DelayedCallManager* calls = GetDelayedCallManager();
    return calls != nullptr && calls->HasDelayedCall(PPtr<Object>(this), &ForwardInvokeDelayed, nullptr, nullptr);
}

void MonoBehaviour::ForwardInvokeDelayed(Object* object, void* name)
{
    // The cast is unchecked, so this callback may only be scheduled for a MonoBehaviour, as
    // InvokeDelayed does.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    // The instance can be released between scheduling and firing; the call then does nothing.
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodIfAvailable(static_cast<const char*>(name));
}

void MonoBehaviour::ForwardInvokeDelayedCleanup(void* name)
{
    // Has to be free, because InvokeDelayed allocates the name with strdup.
    std::free(name);
}

bool MonoBehaviour::ShouldCancelInvoke(void* callName, void* cancelName)
{
    // The whole name must match, including case: cancelling "Fire" leaves "FireTwice" scheduled.
    // Both pointers must be non-null.
    return std::strcmp(static_cast<const char*>(callName), static_cast<const char*>(cancelName)) == 0;
}
