#pragma once

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/MonoTypes.h"

// A managed TorvuEngine.AnimationCurve: the runtime's two header words, then
// the native float curve it owns (null until its constructor ran, and again
// after its finalizer).
struct ManagedAnimationCurveLayout
{
    void* vtable;
    void* synchronisation;
    AnimationCurve* curve;
};

inline AnimationCurve* GetManagedAnimationCurve(MonoObject* managedCurve)
{
    return managedCurve != nullptr ? reinterpret_cast<ManagedAnimationCurveLayout*>(managedCurve)->curve : nullptr;
}

inline void SetManagedAnimationCurve(MonoObject* managedCurve, AnimationCurve* curve)
{
    reinterpret_cast<ManagedAnimationCurveLayout*>(managedCurve)->curve = curve;
}
