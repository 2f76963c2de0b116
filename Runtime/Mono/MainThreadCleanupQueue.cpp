#include "Runtime/Mono/MainThreadCleanupQueue.h"

#include <atomic>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/RefCounted.h"
#include "Runtime/Utilities/Mutex.h"

namespace
{
typedef std::pair<MainThreadCleanupFunction*, void*> Cleanup;

// Never destroyed: finalizers may still queue while the process exits.
Mutex& GetQueueMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}

std::vector<Cleanup>& GetQueue()
{
    static std::vector<Cleanup>* queue = new std::vector<Cleanup>();
    return *queue;
}

// Lets the main thread skip the lock when nothing is queued, which is the
// usual case at every coroutine step.
std::atomic<bool> gHasQueuedCleanups(false);

void ReleaseManagedReference(void* object)
{
    static_cast<RefCounted*>(object)->ReleaseManaged();
}
} // namespace

void QueueMainThreadCleanup(MainThreadCleanupFunction* function, void* userData)
{
    if (function == nullptr)
        return;
    Mutex::AutoLock lock(GetQueueMutex());
    GetQueue().push_back(Cleanup(function, userData));
    gHasQueuedCleanups.store(true, std::memory_order_release);
}

void RunQueuedMainThreadCleanups()
{
    while (gHasQueuedCleanups.load(std::memory_order_acquire))
    {
        std::vector<Cleanup> cleanups;
        {
            Mutex::AutoLock lock(GetQueueMutex());
            cleanups.swap(GetQueue());
            gHasQueuedCleanups.store(false, std::memory_order_release);
        }
        // Outside the lock: a clean-up may run code that queues more.
        for (size_t i = 0; i < cleanups.size(); i++)
            cleanups[i].first(cleanups[i].second);
    }
}

int GetQueuedMainThreadCleanupCount()
{
    Mutex::AutoLock lock(GetQueueMutex());
    return static_cast<int>(GetQueue().size());
}

void QueueReleaseManagedReference(RefCounted* object)
{
    if (object != nullptr)
        QueueMainThreadCleanup(&ReleaseManagedReference, object);
}
