#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/CallDelayedHook.h"
#include "Runtime/Mono/MonoTypes.h"

class MonoBehaviour;
class Coroutine;
class Object;

// One running coroutine: an enumerator that the engine steps and resumes at
// the point of the frame that the value it yields asks for.
//
// References: one for the starter while it starts it, one for each scheduled
// continuation (released by the call's clean-up, CleanupCoroutine), one for a
// download wait, one while it waits for another coroutine. At 0 the record is
// unlinked and freed, unless a managed Coroutine object refers to it: then
// the wrapper's finalizer frees it (CleanupCoroutineGC, run on the main
// thread from the finalizer's queue).
class Coroutine
{
public:
    // Pins the enumerator; starts with the starter's reference.
    Coroutine(MonoObject* enumerator, MonoMethod* method, MonoMethod* moveNext, MonoMethod* current,
              MonoBehaviour* owner);
    ~Coroutine();

    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // One step: MoveNext, then the continuation chosen by Current.
    void Run();

    // Scheduler callback: the object is the owner, the user data the record.
    static void ContinueCoroutine(Object* object, void* userData);
    // Scheduler clean-up: releases one reference.
    static void CleanupCoroutine(void* userData);
    // The managed wrapper died.
    static void CleanupCoroutineGC(void* userData);
    // Cancel predicate: the record was started by the method of that name.
    static bool CompareCoroutineMethodName(void* callUserData, void* name);

    // A new managed TorvuEngine.Coroutine holding this record; marks the
    // record as referred to by a wrapper. Null when the class is missing.
    MonoObject* CreateManagedWrapper();
    // The record a managed Coroutine holds (its first field), or null.
    static Coroutine* FromManagedWrapper(MonoObject* wrapper);

    MonoObject* GetEnumerator() const { return m_Enumerator; }
    MonoMethod* GetMethod() const { return m_Method; }
    MonoBehaviour* GetOwner() const { return m_Owner; }
    int GetRefCount() const { return m_RefCount; }
    bool HasManagedWrapper() const { return m_HasManagedWrapper; }
    Coroutine* GetWaiter() const { return m_Waiter; }
    Coroutine* GetAwaited() const { return m_Awaited; }
    // MoveNext returned false or threw, or Current threw.
    bool IsFinished() const { return m_Finished; }

    void Retain() { m_RefCount++; }

    // Records alive in the process (running, or kept for a wrapper).
    static int GetLiveCount();

private:
    friend class MonoBehaviour;

    // Takes a reference and schedules the next step by the yielded value.
    // False when the next step should come at once (the yielded coroutine is
    // already done).
    bool ScheduleContinuation(MonoObject* current);
    bool ScheduleCall(float delay, int mode);
    // Done coroutines never step again: finished, or dead (stopped and released).
    bool IsDone() const { return m_Finished || m_RefCount == 0; }
    // Unlinks this record from the coroutine waiting for it and releases that
    // coroutine's waiting reference without resuming it.
    void ReleaseWaiter();

    MonoObject* m_Enumerator; // pinned by m_EnumeratorHandle
    uint32_t m_EnumeratorHandle;
    MonoMethod* m_Method; // null when started from an enumerator object
    MonoMethod* m_MoveNextMethod;
    MonoMethod* m_CurrentMethod;
    void* m_MoveNextThunk;  // MonoBooleanThunk, or null: then mono_runtime_invoke
    void* m_CurrentThunk;   // MonoObjectThunk, or null
    MonoBehaviour* m_Owner; // null once stopped or unlinked
    int m_RefCount;
    bool m_HasManagedWrapper;
    bool m_Finished;
    Coroutine* m_Waiter;  // the coroutine waiting for this one
    Coroutine* m_Awaited; // the coroutine this one waits for

    // Every live record is linked from here, so that records only a managed
    // wrapper refers to are never lost to native code (nor to leak checkers).
    Coroutine* m_PreviousLive;
    Coroutine* m_NextLive;
    static Coroutine* ms_FirstLive;
};
