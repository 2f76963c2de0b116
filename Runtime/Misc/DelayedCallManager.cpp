#include "Runtime/Misc/DelayedCallManager.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(DelayedCallManager, &DelayedCallManager::InitializeClass, &DelayedCallManager::CleanupClass)

namespace
{
const CallDelayedHooks kCallDelayedHooks = {&CallDelayed};
}

// Registers a walk with the manager for its lifetime and steps it through the
// calls. The walk takes the next call as its current one before anything can
// run user code, so the manager can tell it when either goes away.
class DelayedCallManager::WalkScope
{
public:
    explicit WalkScope(DelayedCallManager& manager)
        : m_Manager(manager)
        , m_Index(manager.m_Walks.size())
    {
        Walk walk;
        walk.next = manager.m_CallObjects.begin();
        walk.current = manager.m_CallObjects.end();
        walk.hasCurrent = false;
        walk.currentRemoved = false;
        manager.m_Walks.push_back(walk);
    }

    ~WalkScope() { m_Manager.m_Walks.pop_back(); }

    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

    bool AtEnd() const { return Get().next == m_Manager.m_CallObjects.end(); }
    const Callback& PeekNext() const { return *Get().next; }

    Container::iterator Advance()
    {
        Walk& walk = Get();
        walk.current = walk.next;
        ++walk.next;
        walk.hasCurrent = true;
        walk.currentRemoved = false;
        return walk.current;
    }

    // True when user code removed the current call since Advance.
    bool CurrentRemoved() const { return Get().currentRemoved; }

    // The walk is done with its current call (about to remove it itself).
    void ReleaseCurrent() { Get().hasCurrent = false; }

private:
    // By index: nested walks may grow the vector.
    Walk& Get() const { return m_Manager.m_Walks[m_Index]; }

    DelayedCallManager& m_Manager;
    size_t m_Index;
};

DelayedCallManager::DelayedCallManager(ObjectCreationMode mode)
    : Super(mode)
    , m_UpdateCount(0)
{
    // The object model schedules delayed destruction through this hook.
    InstallHooks(&kCallDelayedHooks);
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::InitializeClass()
{
    InstallHooks(&kCallDelayedHooks);
}

void DelayedCallManager::CleanupClass()
{
    // A fake a test put in stays until the test puts back what it replaced.
    if (GetInstalledHooks<CallDelayedHooks>() == &kCallDelayedHooks)
        InstallHooks<CallDelayedHooks>(nullptr);
}

void DelayedCallManager::Insert(const Callback& callback)
{
    // NaN would break the ordering the container relies on; a call whose due
    // time is not a number is never due, but can still be found and cancelled.
    if (std::isnan(callback.time))
    {
        Callback sane = callback;
        sane.time = std::numeric_limits<float>::infinity();
        m_CallObjects.insert(sane);
        return;
    }
    m_CallObjects.insert(callback);
}

void DelayedCallManager::RemoveNoCleanup(Container::iterator it)
{
    for (Walk& walk : m_Walks)
    {
        if (walk.next == it)
            ++walk.next;
        if (walk.hasCurrent && walk.current == it)
        {
            walk.hasCurrent = false;
            walk.currentRemoved = true;
        }
    }
    m_CallObjects.erase(it);
}

void DelayedCallManager::Remove(Container::iterator it)
{
    CleanupUserData* cleanup = it->cleanup;
    void* userData = it->userData;
    RemoveNoCleanup(it);
    // After the erase: the clean-up may schedule or cancel calls itself.
    if (cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}

void DelayedCallManager::Update(int modeMask)
{
    TimeManager* timeManager = GetTimeManager();
    float now = timeManager ? static_cast<float>(timeManager->GetCurTime()) : 0.0f;
    int32_t frame = timeManager ? timeManager->GetFrameCount() : 0;

    m_UpdateCount = static_cast<int32_t>(static_cast<uint32_t>(m_UpdateCount) + 1u);
    const uint32_t passCount = static_cast<uint32_t>(m_UpdateCount);

    WalkScope walk(*this);
    while (!walk.AtEnd() && walk.PeekNext().time <= now)
    {
        Container::iterator it = walk.Advance();
        const Callback& callback = *it;

        if ((callback.mode & modeMask) == 0)
            continue;
        // Calls scheduled during this pass (or a pass that one of its calls ran
        // in turn) wait for a later pass.
        uint32_t stampAge = static_cast<uint32_t>(callback.timeStamp) - passCount;
        uint32_t passesSinceThis = static_cast<uint32_t>(m_UpdateCount) - passCount;
        if (stampAge <= passesSinceThis)
            continue;
        if (frame < callback.frame)
            continue;

        // Following the reference may load the object, and loading runs code
        // that may cancel this very call.
        Object* object = callback.object;
        if (walk.CurrentRemoved())
            continue;
        walk.ReleaseCurrent();

        if (object == nullptr)
        {
            Remove(it);
            continue;
        }

        Callback run = callback;
        if (run.repeat)
        {
            Callback next = run;
            next.time += next.repeatRate;
            if (next.mode & kWaitForNextFrame)
                next.frame = frame + 1;
            Insert(next);
            RemoveNoCleanup(it);
            run.call(object, run.userData);
        }
        else
        {
            RemoveNoCleanup(it);
            run.call(object, run.userData);
            if (run.cleanup != nullptr && run.userData != nullptr)
                run.cleanup(run.userData);
        }
    }
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedFunctionCall* call, ShouldCancelCall* shouldCancel,
                                        void* cancelUserData) const
{
    for (const Callback& callback : m_CallObjects)
    {
        if (callback.object != object || callback.call != call)
            continue;
        if (shouldCancel == nullptr || shouldCancel(callback.userData, cancelUserData))
            return true;
    }
    return false;
}

template<class Predicate>
void DelayedCallManager::CancelMatching(Predicate matches)
{
    WalkScope walk(*this);
    while (!walk.AtEnd())
    {
        Container::iterator it = walk.Advance();
        bool cancel = matches(*it);
        if (walk.CurrentRemoved())
            continue;
        walk.ReleaseCurrent();
        if (cancel)
            Remove(it);
    }
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedFunctionCall* call,
                                           ShouldCancelCall* shouldCancel, void* cancelUserData)
{
    CancelMatching(
        [&](const Callback& callback)
        {
            if (callback.object != object || callback.call != call)
                return false;
            return shouldCancel == nullptr || shouldCancel(callback.userData, cancelUserData);
        });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedFunctionCall* call,
                                            DelayedFunctionCall* otherCall)
{
    CancelMatching([&](const Callback& callback)
                   { return callback.object == object && (callback.call == call || callback.call == otherCall); });
}

void DelayedCallManager::ClearAll()
{
    // Clean-ups may schedule new calls; those are cleared as well.
    while (!m_CallObjects.empty())
    {
        Container calls;
        calls.swap(m_CallObjects);
        for (Walk& walk : m_Walks)
        {
            walk.next = m_CallObjects.end();
            if (walk.hasCurrent)
            {
                walk.hasCurrent = false;
                walk.currentRemoved = true;
            }
        }
        for (const Callback& callback : calls)
        {
            if (callback.cleanup != nullptr && callback.userData != nullptr)
                callback.cleanup(callback.userData);
        }
    }
}

void CallDelayed(DelayedFunctionCall* call, PPtr<Object> object, float delay, void* userData, float repeatRate,
                 CleanupUserData* cleanup, int modeMask)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    TimeManager* timeManager = GetTimeManager();
    if (manager == nullptr || timeManager == nullptr)
    {
        ErrorString("CallDelayed: the delayed-call manager or the time manager is missing; the call is dropped.");
        return;
    }

    DelayedCallManager::Callback callback;
    // A delay of 0 means "as soon as possible": a second in the past sorts it
    // before calls due right now, while negative delays still sort earlier.
    double offset = delay == 0.0f ? -1.0 : static_cast<double>(delay);
    callback.time = static_cast<float>(timeManager->GetCurTime() + offset);
    callback.frame = (modeMask & kWaitForNextFrame) ? timeManager->GetFrameCount() + 1 : -1;
    callback.repeatRate = repeatRate;
    callback.repeat = repeatRate != 0.0f;
    callback.userData = userData;
    callback.call = call;
    callback.cleanup = cleanup;
    callback.object = object;
    callback.mode = modeMask;
    callback.timeStamp = manager->m_UpdateCount;
    manager->Insert(callback);
}

DelayedCallManager* GetDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}
