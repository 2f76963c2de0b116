#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/CallDelayedHook.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

// Where in the frame a scheduled call may run. The player loop runs the
// manager with one of the run-point bits as its mask.
enum DelayedCallMode
{
    kRunFixedFrameRate = 1,      // each fixed step, after the physics step
    kRunDynamicFrameRate = 2,    // after the scripts' Update and again after LateUpdate
    kRunStartupFrame = 4,        // at the start of the frame, before the fixed steps
    kWaitForNextFrame = 8,       // not a run point: never in the frame it was scheduled or repeated in
    kAfterLoadingCompleted = 16, // after a level has loaded
    kEndOfFrame = 32             // at the end of the drawing step
};

// Predicate of the cancel and query calls: the call's user data against the
// caller's value.
typedef bool ShouldCancelCall(void* callUserData, void* cancelUserData);

// The engine's one scheduler for work that must run later on the main thread:
// coroutine continuations, Invoke, delayed destruction, the delayed Awake and
// Start of scripts, download polling.
class DelayedCallManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(DelayedCallManager, GlobalGameManager)
public:
    struct Callback
    {
        float time;    // due time, in the time manager's active time
        int32_t frame; // may not run before this frame count; -1: unrestricted
        float repeatRate;
        bool repeat;
        void* userData; // owned by the call
        DelayedFunctionCall* call;
        CleanupUserData* cleanup; // may be null
        PPtr<Object> object;
        int32_t mode;
        int32_t timeStamp; // the manager's update count when scheduled

        // Equal due times keep their order of scheduling: the container inserts
        // after its equals.
        friend bool operator<(const Callback& a, const Callback& b) { return a.time < b.time; }
    };

    typedef std::multiset<Callback> Container;

    explicit DelayedCallManager(ObjectCreationMode mode);
    virtual ~DelayedCallManager();

    static void InitializeClass();
    static void CleanupClass();

    // Runs the due calls whose mode shares a bit with `modeMask`.
    void Update(int modeMask);

    // Null `shouldCancel` matches every call of the object and function.
    bool HasDelayedCall(PPtr<Object> object, DelayedFunctionCall* call, ShouldCancelCall* shouldCancel,
                        void* cancelUserData) const;
    void CancelCallDelayed(PPtr<Object> object, DelayedFunctionCall* call, ShouldCancelCall* shouldCancel,
                           void* cancelUserData);
    void CancelCallDelayed2(PPtr<Object> object, DelayedFunctionCall* call, DelayedFunctionCall* otherCall);
    // Cleans up and drops every call; the manager is empty afterwards.
    void ClearAll();

    const Container& GetCalls() const { return m_CallObjects; }
    int GetUpdateCount() const { return m_UpdateCount; }

private:
    friend void CallDelayed(DelayedFunctionCall*, PPtr<Object>, float, void*, float, CleanupUserData*, int);

    // A walk over the calls that is under way (an Update, or a cancel whose
    // clean-ups run user code). Removing a call moves every walk that was
    // about to visit it on to the call after it, and tells a walk whose
    // current call went away; walks nest when a callback runs the manager.
    struct Walk
    {
        Container::iterator next;
        Container::iterator current;
        bool hasCurrent;
        bool currentRemoved;
    };
    class WalkScope;

    void Insert(const Callback& callback);
    void Remove(Container::iterator it);
    void RemoveNoCleanup(Container::iterator it);
    template<class Predicate>
    void CancelMatching(Predicate matches);

    Container m_CallObjects;
    std::vector<Walk> m_Walks; // the walks under way, innermost last
    int32_t m_UpdateCount;
};

// Schedules `call` for `object` at the active time plus `delay` (a delay of
// exactly 0 counts as -1 s: due at once). It runs at the first run of the
// manager whose mask shares a bit with `modeMask` once it is due, never in the
// run that scheduled it; when `object` no longer resolves by then, the call is
// dropped and only its clean-up runs. A call with a repeat rate other than 0
// moves its due time on by the rate after each run; any other call is removed,
// run, and its clean-up then gets the user data.
void CallDelayed(DelayedFunctionCall* call, PPtr<Object> object, float delay, void* userData, float repeatRate,
                 CleanupUserData* cleanup, int modeMask);

DelayedCallManager* GetDelayedCallManager();
