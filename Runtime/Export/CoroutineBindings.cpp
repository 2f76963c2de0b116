// Hand-written internal calls of TorvuEngine.Coroutine.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"

void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* coroutine)
{
    // This runs on the finalizer thread: the record belongs to the main
    // thread, which frees it (or lets it run on) from the clean-up queue.
    if (Coroutine* record = Coroutine::FromManagedWrapper(coroutine))
        QueueMainThreadCleanup(&Coroutine::CleanupCoroutineGC, record);
}
