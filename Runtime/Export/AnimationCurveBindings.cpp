// Hand-written internal calls of TorvuEngine.AnimationCurve.

#include "Runtime/Export/Generated/Animations.h"

#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/MonoFieldAnimationCurve.h"

namespace
{
void DeleteCurve(void* curve)
{
    delete static_cast<AnimationCurve*>(curve);
}
} // namespace

void AnimationCurve_CUSTOM_Init(MonoObject* curve)
{
    if (curve == nullptr)
        return;
    SetManagedAnimationCurve(curve, new AnimationCurve());
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* curve)
{
    // The finalizer thread: the curve may be in use by a transfer on the main
    // thread right now, so the main thread deletes it.
    if (curve == nullptr)
        return;
    AnimationCurve* native = GetManagedAnimationCurve(curve);
    SetManagedAnimationCurve(curve, nullptr);
    if (native != nullptr)
        QueueMainThreadCleanup(&DeleteCurve, native);
}
