// Hand-written internal calls of TorvuEngine.AnimationCurve.

#include "Runtime/Export/Generated/Animations.h"
#include "Runtime/Export/RecordResolvers.h"

#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"

namespace
{
void DeleteCurve(void* curve)
{
    delete static_cast<AnimationCurve*>(curve);
}

void CheckKeyIndex(const AnimationCurve& curve, int index)
{
    if (index < 0 || index >= curve.GetKeyCount())
        RaiseOutOfRangeException("");
}

} // namespace

// The keys of a managed Keyframe array, sorted by time; none for null.
void AssignKeys(AnimationCurve& curve, MonoArray* keys)
{
    const int count = keys != nullptr ? mono_array_length_safe(keys) : 0;
    if (count > 0)
    {
        const Keyframe* first = reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0));
        curve.Assign(first, first + count);
    }
    else
        curve.Assign(nullptr, nullptr);
    curve.Sort();
}

// The native curve of a live managed curve; one already cleaned up raises.
AnimationCurve& GetCurve(MonoObject* self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(LoadManagedRecord(self));
    if (curve == nullptr)
        RaiseNullException();
    return *curve;
}

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    if (self == nullptr)
        return;
    AnimationCurve* curve = new AnimationCurve();
    if (keys != nullptr)
        AssignKeys(*curve, keys);
    // A second constructor run hands back the curve it replaces.
    if (void* previous = ExchangeManagedRecord(self, curve))
        QueueMainThreadCleanup(&DeleteCurve, previous);
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    // The finalizer thread: the curve may be in use by a transfer on the main
    // thread right now, so the main thread deletes it. Taking the curve out
    // of the field is one atomic step, so only one caller ever gets it.
    if (self == nullptr)
        return;
    if (void* curve = ExchangeManagedRecord(self, nullptr))
        QueueMainThreadCleanup(&DeleteCurve, curve);
}

int AnimationCurve_CUSTOM_MoveKey(MonoObject* self, int index, const Keyframe& key)
{
    AnimationCurve& curve = GetCurve(self);
    CheckKeyIndex(curve, index);
    return MoveCurveKey(curve, index, key);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index)
{
    AnimationCurve& curve = GetCurve(self);
    CheckKeyIndex(curve, index);
    curve.RemoveKeys(curve.begin() + index, curve.begin() + index + 1);
}

Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index)
{
    const AnimationCurve& curve = GetCurve(self);
    CheckKeyIndex(curve, index);
    return curve.GetKey(index);
}

MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = GetCurve(self);
    const CommonMonoClasses& common = GetMonoManagerPtr()->GetCommonClasses();
    return CreateStructArray(curve.GetKeyCount() > 0 ? &curve.GetKey(0) : nullptr, curve.GetKeyCount(),
                             common.keyframe);
}

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight)
{
    AnimationCurve& curve = GetCurve(self);
    CheckKeyIndex(curve, index);
    RecalculateSplineSlope(curve, index, weight);
}
