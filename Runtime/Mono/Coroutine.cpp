/*
 * Steps managed enumerators and decides when each one continues. Run calls MoveNext, then Current,
 * and ScheduleContinuation turns the yielded object into a delayed call, a download wait or a link
 * to another coroutine. The scheduler comes back through ContinueCoroutine, which calls Run again,
 * and CleanupCoroutine drops the reference taken for that wait. Two coroutines that wait on one
 * another are joined by the m_Waiter and m_Awaited pointers, which must be set and cleared as a
 * pair. Counts, links and the live list have no locking, so finalizers reach the records only
 * through the main thread's clean-up queue.
 */
#include "Runtime/Mono/Coroutine.h"

#include <cstring>

#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Web/WWW.h"

namespace
{
// Raised in the constructor and lowered in the destructor, so it also counts dead records that are
// kept for a managed wrapper.
int gLiveCoroutines = 0;

// Modes of the continuations (see DelayedCallMode).
const int kResumeAfterUpdateNextFrame = kRunDynamicFrameRate | kWaitForNextFrame;

// A null class matches nothing, so a yield type that was not found falls through to the next test
// in ScheduleContinuation. The 0 leaves interfaces out of the subclass test.
bool IsInstanceOf(MonoClass* klass, MonoClass* of)
{
    return of != nullptr && (klass == of || mono_class_is_subclass_of(klass, of, 0));
}

const CommonMonoClasses* GetCommonClassesOrNull()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

// The type code of what the method returns; MONO_TYPE_END when unknown.
int ReturnTypeCode(MonoMethod* method)
{
    MonoMethodSignature* signature = method ? mono_method_signature(method) : nullptr;
    MonoType* returnType = signature ? mono_signature_get_return_type(signature) : nullptr;
    return returnType ? mono_type_get_type(returnType) : MONO_TYPE_END;
}
} // namespace

Coroutine* Coroutine::ms_FirstLive = nullptr;

// The record uses the enumerator through a raw pointer, so the handle is pinned (the 1): the
// collector may neither free nor move the object while the record lives. The new record goes to
// the front of the live list, so m_PreviousLive starts as null.
Coroutine::Coroutine(MonoObject* enumerator, MonoMethod* method, MonoMethod* moveNext, MonoMethod* current,
                     MonoBehaviour* owner)
    : m_Enumerator(enumerator)
    , m_EnumeratorHandle(mono_gchandle_new(enumerator, 1))
    , m_Method(method)
    , m_MoveNextMethod(moveNext)
    , m_CurrentMethod(current)
    , m_MoveNextThunk(nullptr)
    , m_CurrentThunk(nullptr)
    , m_Owner(owner)
    , m_RefCount(1)
    , m_HasManagedWrapper(false)
    , m_Finished(false)
    , m_Waiter(nullptr)
    , m_Awaited(nullptr)
    , m_PreviousLive(nullptr)
    , m_NextLive(ms_FirstLive)
{
    if (ms_FirstLive != nullptr)
        ms_FirstLive->m_PreviousLive = this;
    ms_FirstLive = this;
    gLiveCoroutines++;
    // A boxed value-type enumerator is left to mono_runtime_invoke, which
    // hands the method its unboxed self.
    if (enumerator != nullptr && !mono_class_is_valuetype(mono_object_get_class(enumerator)))
    {
        // A thunk is called through a fixed native signature, so it is taken only when the
        // declared return type fits it: a boolean for MoveNext, an object for Current. A Current
        // declared to return another type, such as a string, keeps a null thunk and goes through
        // mono_runtime_invoke.
        if (ReturnTypeCode(moveNext) == MONO_TYPE_BOOLEAN)
            m_MoveNextThunk = GetInstanceMethodThunk(moveNext);
        if (ReturnTypeCode(current) == MONO_TYPE_OBJECT)
            m_CurrentThunk = GetInstanceMethodThunk(current);
    }
}

Coroutine::~Coroutine()
{
    mono_gchandle_free(m_EnumeratorHandle);
    // A record without a predecessor is the list's head, so the head moves on to the next one.
    if (m_PreviousLive != nullptr)
        m_PreviousLive->m_NextLive = m_NextLive;
    else
        ms_FirstLive = m_NextLive;
    if (m_NextLive != nullptr)
        m_NextLive->m_PreviousLive = m_PreviousLive;
    gLiveCoroutines--;
}

int Coroutine::GetLiveCount()
{
    return gLiveCoroutines;
}

void Coroutine::Run()
{
    // A yielded coroutine that is already done lets this one go on at once,
    // as its last step would have.
    for (;;)
    {
        // Reset on each pass, since a leftover value would end the next step as if it had thrown.
        MonoObject* exception = nullptr;
        bool hasNext = false;
        if (m_MoveNextThunk != nullptr)
        {
            MonoException* thrown = nullptr;
            hasNext = reinterpret_cast<MonoBooleanThunk>(m_MoveNextThunk)(m_Enumerator, &thrown) != 0;
            exception = reinterpret_cast<MonoObject*>(thrown);
        }
        else
        {
            MonoObject* moved = mono_runtime_invoke(m_MoveNextMethod, m_Enumerator, nullptr, &exception);
            // The invoke path returns a boxed boolean, or null after an exception, hence the null
            // test before unboxing.
            hasNext = moved != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(moved)) != 0;
        }
        if (exception != nullptr)
        {
            // A coroutine waiting for this one is not resumed after an exception. It stays linked
            // until the last reference goes, when ReleaseWaiter drops its reference without
            // stepping it.
            m_Finished = true;
            LogException(exception, m_Owner);
            return;
        }

        if (!hasNext)
        {
            m_Finished = true;
            if (Coroutine* waiter = m_Waiter)
            {
                // Both links are cleared before the waiter runs. Its next step may yield another
                // coroutine and set m_Awaited anew, and a leftover m_Waiter would make
                // ReleaseWaiter release the same reference twice.
                waiter->m_Awaited = nullptr;
                m_Waiter = nullptr;
                // A waiter that was stopped meanwhile has no owner and is not stepped, but its
                // waiting reference is released all the same. For example, a waiter held at count
                // 1 by the wait goes to 2 when its step schedules a next-frame call, and back to 1
                // here.
                if (waiter->m_Owner != nullptr)
                    waiter->Run();
                CleanupCoroutine(waiter);
            }
            return;
        }

        // MoveNext runs script code that may have stopped this coroutine. Without an owner there
        // is nothing to resume on, so Current is not asked for.
        if (m_Owner == nullptr)
            return;

        MonoObject* current = nullptr;
        if (m_CurrentThunk != nullptr)
        {
            MonoException* thrown = nullptr;
            current = reinterpret_cast<MonoObjectThunk>(m_CurrentThunk)(m_Enumerator, &thrown);
            exception = reinterpret_cast<MonoObject*>(thrown);
        }
        else
            current = mono_runtime_invoke(m_CurrentMethod, m_Enumerator, nullptr, &exception);
        if (exception != nullptr)
        {
            m_Finished = true;
            LogException(exception, m_Owner);
            return;
        }

        // False means that the yielded coroutine was already done, so the loop takes the next step
        // within the same call.
        if (ScheduleContinuation(current))
            return;
    }
}

bool Coroutine::ScheduleCall(float delay, int mode)
{
    // Without the scheduler the call is refused (and reported by CallDelayed);
    // its clean-up would never run, so no reference is taken for it.
    if (GetDelayedCallManager() != nullptr && GetTimeManager() != nullptr)
        m_RefCount++;
    CallDelayed(&ContinueCoroutine, PPtr<Object>(m_Owner), delay, this, 0.0f, &CleanupCoroutine, mode);
    return true;
}

bool Coroutine::ScheduleContinuation(MonoObject* current)
{
    // A yielded null waits for the next frame.
    if (current == nullptr)
        return ScheduleCall(0.0f, kResumeAfterUpdateNextFrame);

    const CommonMonoClasses* common = GetCommonClassesOrNull();
    MonoClass* klass = mono_object_get_class(current);
    if (common == nullptr)
        return ScheduleCall(0.0f, kResumeAfterUpdateNextFrame);

    if (IsInstanceOf(klass, common->waitForSeconds))
    {
        // The delay is read from the object's first instance field and stays 0 if there is none.
        // The mode also waits for the next frame, so a delay of 0 does not resume within the
        // current one.
        float seconds = 0.0f;
        if (MonoClassField* field = GetFirstInstanceField(common->waitForSeconds))
            mono_field_get_value(current, field, &seconds);
        return ScheduleCall(seconds, kResumeAfterUpdateNextFrame);
    }
    if (IsInstanceOf(klass, common->waitForFixedUpdate))
        return ScheduleCall(0.0f, kRunFixedFrameRate);
    if (IsInstanceOf(klass, common->waitForEndOfFrame))
        return ScheduleCall(0.0f, kEndOfFrame);

    if (IsInstanceOf(klass, common->coroutine))
    {
        Coroutine* awaited = FromManagedWrapper(current);
        // Waiting for a coroutine that will never step again would never end,
        // and the finished record may be freed while this one points at it.
        if (awaited == nullptr || awaited->IsDone())
            return false;
        // There is room for one waiter. The second one gets a warning and true, but neither a link
        // nor a reference, so nothing resumes it and it ends when its caller's reference is
        // released.
        if (awaited->m_Waiter != nullptr)
        {
            DebugStringToFile("Another coroutine is already waiting for this coroutine!\n"
                              "Currently only one coroutine can wait for another coroutine!",
                              0, __FILE__, __LINE__, kWarning, m_Owner);
            return true;
        }
        awaited->m_Waiter = this;
        m_Awaited = awaited;
        // The wait's own reference keeps this record alive once the call that is stepping it has
        // been cleaned up. It is released in Run when the awaited coroutine finishes, or in
        // ReleaseWaiter when that one dies first.
        m_RefCount++;
        return true;
    }

    // A managed WWW holds its download in its first field (null once
    // disposed): the coroutine resumes once the download has finished, and
    // the reference it takes for the wait goes with the call's clean-up.
    if (IsInstanceOf(klass, common->www))
    {
        if (WWW* download = static_cast<WWW*>(LoadManagedRecord(current)))
        {
            m_RefCount++;
            download->CallWhenDone(&Coroutine::ContinueCoroutine, m_Owner, this, &Coroutine::CleanupCoroutine);
            return true;
        }
    }

    // Any other yielded object, and a disposed download, counts as a plain wait for the next
    // frame.
    return ScheduleCall(0.0f, kResumeAfterUpdateNextFrame);
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // The object must still be the record's owner. A stopped record has a null owner, so it fails
    // the comparison and is not stepped.
    if (object == nullptr || object != static_cast<Object*>(coroutine->m_Owner))
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    // Finalizers of managed coroutines queue their clean-ups for the main thread.
    RunQueuedMainThreadCleanups();
    // The clean-ups run above cannot free this record while its pending call holds a reference:
    // CleanupCoroutineGC then just clears the wrapper flag.
    coroutine->Run();
}

void Coroutine::ReleaseWaiter()
{
    Coroutine* waiter = m_Waiter;
    if (waiter == nullptr)
        return;
    m_Waiter = nullptr;
    waiter->m_Awaited = nullptr;
    CleanupCoroutine(waiter);
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;

    // From here the record is dead, so both directions of waiting are undone: the coroutine
    // waiting for it is released, and the one it waited for forgets it.
    coroutine->ReleaseWaiter();
    if (Coroutine* awaited = coroutine->m_Awaited)
    {
        awaited->m_Waiter = nullptr;
        coroutine->m_Awaited = nullptr;
    }
    if (MonoBehaviour* owner = coroutine->m_Owner)
    {
        // Cleared before the owner is called, so the record already counts as unlinked while
        // RemoveCoroutine runs.
        coroutine->m_Owner = nullptr;
        owner->RemoveCoroutine(coroutine);
    }
    // With a wrapper the record stays allocated at count 0, which IsDone reports as done, so a
    // script may still yield the old object.
    if (!coroutine->m_HasManagedWrapper)
        delete coroutine;
}

void Coroutine::CleanupCoroutineGC(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine == nullptr || !coroutine->m_HasManagedWrapper)
        return;
    if (coroutine->m_RefCount != 0)
    {
        // Still running: its last release frees it.
        coroutine->m_HasManagedWrapper = false;
        return;
    }
    // Nothing can wait for a dead record, but a stale link must not outlive it.
    coroutine->ReleaseWaiter();
    delete coroutine;
}

bool Coroutine::CompareCoroutineMethodName(void* callUserData, void* name)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    // A record started from an enumerator object has no method, so no name matches it.
    if (coroutine->m_Method == nullptr)
        return false;
    return std::strcmp(mono_method_get_name(coroutine->m_Method), static_cast<const char*>(name)) == 0;
}

MonoObject* Coroutine::CreateManagedWrapper()
{
    const CommonMonoClasses* common = GetCommonClassesOrNull();
    if (common == nullptr || common->coroutine == nullptr)
        return nullptr;
    MonoClassField* field = GetManagedRecordField(common->coroutine);
    if (field == nullptr)
        return nullptr;
    // Each failure returns before m_HasManagedWrapper is set, so a record without a wrapper is
    // still freed by its last release.
    MonoObject* wrapper = mono_object_new(mono_domain_get(), common->coroutine);
    if (wrapper == nullptr)
        return nullptr;
    ExchangeManagedRecord(wrapper, field, this);
    m_HasManagedWrapper = true;
    return wrapper;
}

Coroutine* Coroutine::FromManagedWrapper(MonoObject* wrapper)
{
    // The finalizer thread reads it too.
    return static_cast<Coroutine*>(LoadManagedRecord(wrapper));
}
