// Hand-written internal calls of TorvuEngine.ParticleEmitter,
// TorvuEngine.ParticleAnimator and TorvuEngine.ParticleRenderer: the rows that
// move whole arrays and curves across, and the two emissions on request.

#include "Runtime/Export/Generated/Graphics.h"

#include <type_traits>

#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/ParticleStruct.h"

// Particle arrays are read and written in place.
static_assert(sizeof(SimpleParticle) == 48 && std::is_trivially_copyable<SimpleParticle>::value,
              "SimpleParticle must match the managed Particle");

namespace
{
const CommonMonoClasses& Common()
{
    return GetMonoManagerPtr()->GetCommonClasses();
}

// ---------------------------------------------------------------------------
// Curves: a managed AnimationCurve owns the native curve in its first field
// and frees it from its finalizer (AnimationCurveBindings.cpp).

// A new managed curve owning a copy of the curve: keys, wrap modes and cache.
// No constructor runs, so no second native curve is made and dropped.
MonoObject* NewManagedCurve(const AnimationCurve& curve)
{
    MonoClass* curveClass = Common().animationCurve;
    if (curveClass == nullptr)
        return nullptr;
    MonoObject* managed = mono_object_new(mono_domain_get(), curveClass);
    if (managed == nullptr)
        return nullptr;
    // A fresh wrapper holds nothing yet: what comes back is only ever the copy
    // itself, when it could not be stored.
    delete static_cast<AnimationCurve*>(ExchangeManagedRecord(managed, new AnimationCurve(curve)));
    return managed;
}

// The curve a setter copies: none for null (the renderer then keeps a curve
// without keys); a managed curve whose native curve is gone raises.
const AnimationCurve* ManagedCurveOrNull(MonoObject* managed)
{
    if (managed == nullptr)
        return nullptr;
    const AnimationCurve* curve = static_cast<const AnimationCurve*>(LoadManagedRecord(managed));
    if (curve == nullptr)
        RaiseNullException("");
    return curve;
}

typedef void (ParticleRenderer::*CurveSetter)(const AnimationCurve&);

void SetRendererCurve(ParticleRenderer& renderer, CurveSetter setter, MonoObject* managed)
{
    if (const AnimationCurve* curve = ManagedCurveOrNull(managed))
        (renderer.*setter)(*curve);
    else
        (renderer.*setter)(AnimationCurve());
}
} // namespace

// ---------------------------------------------------------------------------
// TorvuEngine.ParticleEmitter

MonoArray* ParticleEmitter_Get_Custom_PropParticles(Reference<ParticleEmitter> self)
{
    const ParticleEmitter* emitter = self.GetReference();
    const int count = emitter->GetParticleCount();
    MonoArray* array = mono_array_new(mono_domain_get(), Common().particle, count);
    if (array != nullptr && count > 0)
    {
        SimpleParticle* out =
            reinterpret_cast<SimpleParticle*>(mono_array_addr_with_size(array, sizeof(SimpleParticle), 0));
        emitter->ReadParticles(out, 0, count);
    }
    return array;
}

void ParticleEmitter_Set_Custom_PropParticles(Reference<ParticleEmitter> self, MonoArray* value)
{
    // The emitter converts, drops the dead, and refuses (with its error) what
    // lies beyond its limit.
    ParticleEmitter* emitter = self.GetReference();
    int count = 0;
    const SimpleParticle* particles = ArrayData<SimpleParticle>(value, count);
    emitter->WriteParticles(particles, count);
}

void ParticleEmitter_CUSTOM_Emit2(Reference<ParticleEmitter> self, int count)
{
    ParticleEmitter* emitter = self.GetReference();
    emitter->ResetEmitterPos();
    // A negative count would reach the emitter as a huge unsigned one.
    if (count > 0)
        emitter->Emit(static_cast<unsigned>(count));
}

// ---------------------------------------------------------------------------
// TorvuEngine.ParticleAnimator

MonoArray* ParticleAnimator_Get_Custom_PropColorAnimation(Reference<ParticleAnimator> self)
{
    ColorRGBAf colors[ParticleAnimator::kColorKeys];
    self.GetReference()->GetColorAnimation(colors);
    return CreateStructArray(colors, ParticleAnimator::kColorKeys, Common().color);
}

void ParticleAnimator_Set_Custom_PropColorAnimation(Reference<ParticleAnimator> self, MonoArray* value)
{
    ParticleAnimator* animator = self.GetReference();
    if (value == nullptr)
        RaiseNullException("");
    if (mono_array_length_safe(value) != ParticleAnimator::kColorKeys)
        RaiseMonoException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    int count = 0;
    animator->SetColorAnimation(ArrayData<ColorRGBAf>(value, count));
}

// ---------------------------------------------------------------------------
// TorvuEngine.ParticleRenderer

MonoArray* ParticleRenderer_Get_Custom_PropUvTiles(Reference<ParticleRenderer> self)
{
    const std::vector<Rectf>& frames = self.GetReference()->GetUVFrames();
    return CreateStructArray(frames.empty() ? nullptr : frames.data(), static_cast<int>(frames.size()), Common().rect);
}

void ParticleRenderer_Set_Custom_PropUvTiles(Reference<ParticleRenderer> self, MonoArray* value)
{
    ParticleRenderer* renderer = self.GetReference();
    if (value == nullptr)
        RaiseNullException("");
    int count = 0;
    const Rectf* frames = ArrayData<Rectf>(value, count);
    renderer->SetUVFrames(frames, count);
}

MonoObject* ParticleRenderer_Get_Custom_PropRotationCurve(Reference<ParticleRenderer> self)
{
    return NewManagedCurve(self.GetReference()->GetRotationCurve());
}

void ParticleRenderer_Set_Custom_PropRotationCurve(Reference<ParticleRenderer> self, MonoObject* value)
{
    SetRendererCurve(*self.GetReference(), &ParticleRenderer::SetRotationCurve, value);
}

MonoObject* ParticleRenderer_Get_Custom_PropWidthCurve(Reference<ParticleRenderer> self)
{
    return NewManagedCurve(self.GetReference()->GetWidthCurve());
}

void ParticleRenderer_Set_Custom_PropWidthCurve(Reference<ParticleRenderer> self, MonoObject* value)
{
    SetRendererCurve(*self.GetReference(), &ParticleRenderer::SetWidthCurve, value);
}

MonoObject* ParticleRenderer_Get_Custom_PropHeightCurve(Reference<ParticleRenderer> self)
{
    return NewManagedCurve(self.GetReference()->GetHeightCurve());
}

void ParticleRenderer_Set_Custom_PropHeightCurve(Reference<ParticleRenderer> self, MonoObject* value)
{
    SetRendererCurve(*self.GetReference(), &ParticleRenderer::SetHeightCurve, value);
}
