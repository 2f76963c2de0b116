// Blending and sampling of the Animation component: the per-state curve tables
// built against the bound targets, weights per layer, the optimised, generic
// and additive blends, layer time sync and the one-shot SampleAnimation.

#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/Material.h"

namespace
{
typedef AnimationCurveTpl<Quaternionf> RotationCurve;
typedef AnimationCurveTpl<Vector3f> VectorCurve;

const float kWeightEpsilon = 0.0001F;
const float kBoolThreshold = 0.001F;
// Bit masks of states fit in 32 bits with one to spare.
const size_t kMaxOptimizedStates = 31;

const char kLocalRotation[] = "m_LocalRotation";
const char kLocalPosition[] = "m_LocalPosition";
const char kLocalScale[] = "m_LocalScale";

// One value per state: on the stack while the array stays below 2000 bytes,
// on the heap beyond.
template<typename T>
class StateScratch
{
public:
    explicit StateScratch(size_t count)
        : m_Data(m_Inline)
    {
        if (count * sizeof(T) >= sizeof(m_Inline))
        {
            m_Heap.reset(new T[count]);
            m_Data = m_Heap.get();
        }
    }
    StateScratch(const StateScratch&) = delete;
    StateScratch& operator=(const StateScratch&) = delete;

    T* Get() { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }

private:
    T m_Inline[2000 / sizeof(T)];
    std::unique_ptr<T[]> m_Heap;
    T* m_Data;
};

int KindOf(const BoundCurve& bound)
{
    return bound.targetType & BoundCurve::kBindTypeMask;
}

bool IsTransformKind(int kind)
{
    return kind == BoundCurve::kBindTransformRotation || kind == BoundCurve::kBindTransformPosition ||
           kind == BoundCurve::kBindTransformScale;
}

// A clone shares its source's table until the next rebuild: never read past
// the table it has.
void* CurveAt(const AnimationState& state, size_t index)
{
    return index < static_cast<size_t>(state.GetCurveCount()) ? state.GetCurves()[index] : nullptr;
}

// The kinds of curve a state's table slot can hold; a slot only takes a curve
// of the kind its target reads, so that a float curve whose id collides with a
// transform vector never gets evaluated as one.
enum CurveSort
{
    kRotationCurve,
    kVectorCurve,
    kFloatCurve
};

bool CurveFitsKind(CurveSort sort, int kind)
{
    switch (sort)
    {
    case kRotationCurve: return kind == BoundCurve::kBindTransformRotation;
    case kVectorCurve: return kind == BoundCurve::kBindTransformPosition || kind == BoundCurve::kBindTransformScale;
    case kFloatCurve: return kind != BoundCurve::kUnbound && !IsTransformKind(kind);
    }
    return false;
}

void AwakeAndDirty(Object& object)
{
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
    object.SetDirty();
}

Facetlang::FastPropertyName MaterialPropertyName(const BoundCurve& bound)
{
    Facetlang::FastPropertyName name;
    name.index =
        static_cast<int>((static_cast<std::uint32_t>(bound.targetType) >> BoundCurve::kBindMaterialPropertyShift) &
                         BoundCurve::kBindMaterialPropertyMask);
    return name;
}

int MaterialComponent(const BoundCurve& bound)
{
    return static_cast<int>(static_cast<std::uint32_t>(bound.targetType) >> BoundCurve::kBindMaterialComponentShift);
}

// Writes one float-valued target (field, bool field or material property).
void WriteFloatTarget(const BoundCurve& bound, float value, std::vector<BoundMaterial>& materials)
{
    const int kind = KindOf(bound);
    switch (kind)
    {
    case BoundCurve::kBindFloat: *static_cast<float*>(bound.targetPtr) = value; return;
    case BoundCurve::kBindFloatToBool:
        *static_cast<std::uint8_t*>(bound.targetPtr) = (value > kBoolThreshold || value < -kBoolThreshold) ? 1 : 0;
        return;
    case BoundCurve::kBindMaterialFloat:
    case BoundCurve::kBindMaterialColor:
    case BoundCurve::kBindMaterialTextureRotation:
    case BoundCurve::kBindMaterialScaleAndOffset: break;
    default: return;
    }
    const size_t slot = reinterpret_cast<std::uintptr_t>(bound.targetPtr);
    if (slot >= materials.size())
        return;
    Torvu::Material* material = AnimationBinder::GetInstantiatedMaterial(materials[slot]);
    if (material == nullptr)
        return;
    const Facetlang::FastPropertyName name = MaterialPropertyName(bound);
    switch (kind)
    {
    case BoundCurve::kBindMaterialFloat: material->SetFloat(name, value); break;
    case BoundCurve::kBindMaterialColor: material->SetColorIndexed(name, MaterialComponent(bound), value); break;
    case BoundCurve::kBindMaterialTextureRotation: material->SetTextureRotation(name, value); break;
    case BoundCurve::kBindMaterialScaleAndOffset:
        material->SetTextureScaleAndOffsetIndexed(name, MaterialComponent(bound), value);
        break;
    default: break;
    }
}

// Blends one bound target from the states `use` accepts, each with its
// weight; false (and nothing written) when no state contributed.
template<typename Use>
bool BlendTarget(const Animation::AnimationStates& states, size_t curveIndex, const BoundCurve& bound,
                 const float* weights, Use use, std::vector<BoundMaterial>& materials)
{
    const size_t count = states.size();
    bool contributed = false;
    switch (KindOf(bound))
    {
    case BoundCurve::kBindTransformRotation:
    {
        Quaternionf sum(0.0F, 0.0F, 0.0F, 0.0F);
        for (size_t k = 0; k < count; k++)
        {
            const RotationCurve* curve = static_cast<const RotationCurve*>(CurveAt(*states[k], curveIndex));
            if (curve == nullptr || !use(k))
                continue;
            const Quaternionf value = curve->Evaluate(states[k]->GetWrappedTime());
            // q and -q are one rotation: keep every term on the side of the sum.
            const float weight = Dot(value, sum) < 0.0F ? -weights[k] : weights[k];
            sum += value * weight;
            contributed = true;
        }
        if (contributed)
            *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeSafe(sum);
        return contributed;
    }
    case BoundCurve::kBindTransformPosition:
    case BoundCurve::kBindTransformScale:
    {
        Vector3f sum(0.0F, 0.0F, 0.0F);
        for (size_t k = 0; k < count; k++)
        {
            const VectorCurve* curve = static_cast<const VectorCurve*>(CurveAt(*states[k], curveIndex));
            if (curve == nullptr || !use(k))
                continue;
            sum += curve->Evaluate(states[k]->GetWrappedTime()) * weights[k];
            contributed = true;
        }
        if (!contributed)
            return false;
        *static_cast<Vector3f*>(bound.targetPtr) = sum;
        if (KindOf(bound) == BoundCurve::kBindTransformScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        return true;
    }
    default:
    {
        float sum = 0.0F;
        for (size_t k = 0; k < count; k++)
        {
            const AnimationCurve* curve = static_cast<const AnimationCurve*>(CurveAt(*states[k], curveIndex));
            if (curve == nullptr || !use(k))
                continue;
            sum += curve->Evaluate(states[k]->GetWrappedTime()) * weights[k];
            contributed = true;
        }
        if (contributed)
            WriteFloatTarget(bound, sum, materials);
        return contributed;
    }
    }
}

bool IsFieldKind(int kind)
{
    return kind == BoundCurve::kBindFloat || kind == BoundCurve::kBindFloatToBool;
}

// What a blend's weights and curve tables were computed against. A field
// owner's AwakeFromLoad may run script code that changes the states or the
// bindings; once this no longer matches, the tables are stale.
class BlendSnapshot
{
public:
    explicit BlendSnapshot(const Animation& animation)
        : m_StateCount(animation.GetAnimationStates().size())
        , m_BoundCount(animation.GetBoundCurves().size())
    {
    }

    bool Matches(const Animation& animation) const
    {
        return animation.GetAnimationStates().size() == m_StateCount &&
               animation.GetBoundCurves().size() == m_BoundCount &&
               (animation.GetDirtyMask() & Animation::kRebindDirtyMask) == 0;
    }

private:
    size_t m_StateCount;
    size_t m_BoundCount;
};
} // namespace

template<bool kUseMask>
void CalculateWeights(const Animation::AnimationStates& states, int curveIndex, float* weights, std::uint32_t mask)
{
    const size_t count = states.size();
    if (count == 0)
        return;
    // Slot per state (-1: left out); one slot per state at most, plus slot 0.
    StateScratch<int> slotOf(count);
    StateScratch<float> slots(count + 1);

    const int referenceLayer = states[0]->GetLayer();
    size_t lastSlot = 0;
    slots[0] = 0.0F;
    for (size_t i = 0; i < count; i++)
    {
        const AnimationState& state = *states[i];
        bool included;
        if (kUseMask)
            included = i < 32 && (mask & (1U << i)) != 0;
        else
            included = state.ShouldUse() && state.GetBlendMode() == AnimationState::kBlend &&
                       CurveAt(state, static_cast<size_t>(curveIndex)) != nullptr;
        if (!included)
        {
            slotOf[i] = -1;
            continue;
        }
        if (state.GetLayer() == referenceLayer)
        {
            slotOf[i] = 0;
            slots[0] += state.GetWeight();
        }
        else
        {
            // Every state off the reference layer has a slot of its own.
            lastSlot++;
            slotOf[i] = static_cast<int>(lastSlot);
            slots[lastSlot] = state.GetWeight();
        }
    }

    // Each slot takes up to what the slots before it left.
    float remaining = 1.0F;
    for (size_t s = 0; s <= lastSlot; s++)
    {
        const float sum = slots[s];
        slots[s] = remaining / std::max(sum, 1.0F);
        remaining -= remaining * sum;
        if (!(remaining > 0.0F))
            remaining = 0.0F;
    }

    float total = 0.0F;
    for (size_t i = 0; i < count; i++)
    {
        if (slotOf[i] < 0)
        {
            weights[i] = 0.0F;
            continue;
        }
        weights[i] = states[i]->GetWeight() * slots[static_cast<size_t>(slotOf[i])];
        total += weights[i];
    }
    const float scale = total > kWeightEpsilon ? 1.0F / total : 0.0F;
    for (size_t i = 0; i < count; i++)
        weights[i] *= scale;
}

template void CalculateWeights<true>(const Animation::AnimationStates&, int, float*, std::uint32_t);
template void CalculateWeights<false>(const Animation::AnimationStates&, int, float*, std::uint32_t);

void Animation::Sample()
{
    // A clip edited since the last update leaves its states' tables pointing
    // at curves that may have moved: take their rebind request now, not only
    // in UpdateAnimation, since scripts may sample directly.
    for (size_t i = 0; i < m_AnimationStates.size(); i++)
    {
        AnimationState& state = *m_AnimationStates[i];
        m_DirtyMask |= state.GetDirtyMask();
        state.SetDirtyMask(0);
    }
    if ((m_DirtyMask & kRebindDirtyMask) != 0)
        RebuildStateForEverything();
    if ((m_DirtyMask & kLayersDirtyMask) != 0)
        SortAnimationStates();

    if (m_BoundCurves.empty())
        return;
    const BlendSnapshot blended(*this);
    if (m_AnimationStates.size() > kMaxOptimizedStates)
        BlendGeneric();
    else
        BlendOptimized();
    // A field owner's AwakeFromLoad changed the states or the bindings: the
    // additive pass would read stale tables, and the next sample rebinds.
    // The cached transforms stay sound (cleared with the bindings, refilled
    // by a rebind), so the transforms written so far still hear of it.
    if (blended.Matches(*this))
        BlendAdditive();
    SendTransformChangedToCachedTransform();
}

void Animation::RebuildStateForEverything()
{
    // Ids of every curve of every state's clip, numbered in first-seen order.
    CurveIDLookup lookup;
    int nextIndex = 0;
    auto insert = [&lookup, &nextIndex](const CurveID& id)
    {
        if (lookup.insert(std::make_pair(id, nextIndex)).second)
            nextIndex++;
    };
    for (size_t s = 0; s < m_AnimationStates.size(); s++)
    {
        const AnimationClip* clip = m_AnimationStates[s]->GetClip();
        if (clip == nullptr)
            continue;
        for (const AnimationClip::QuaternionCurve& curve : clip->GetRotationCurves())
            insert(CurveID(curve.path.c_str(), ClassID(Transform), kLocalRotation, nullptr));
        for (const AnimationClip::Vector3Curve& curve : clip->GetPositionCurves())
            insert(CurveID(curve.path.c_str(), ClassID(Transform), kLocalPosition, nullptr));
        for (const AnimationClip::Vector3Curve& curve : clip->GetScaleCurves())
            insert(CurveID(curve.path.c_str(), ClassID(Transform), kLocalScale, nullptr));
        for (const AnimationClip::FloatCurve& curve : clip->GetFloatCurves())
            insert(CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), curve.script));
    }

    const bool hadBindings = !m_BoundCurves.empty();
    if (hadBindings)
        ObserveBoundTargets(false);
    // The old bindings' pins go before the new ones are taken.
    AnimationBinder::ReleasePins(m_PinnedScripts);
    m_BoundCurves.clear();
    m_BoundMaterials.clear();
    m_CachedTransforms.clear();
    m_TransformChangedMask = 0;
    if (Transform* root = QueryComponent<Transform>())
        GetAnimationBinder().BindCurves(lookup, *root, m_BoundCurves, m_BoundMaterials, m_CachedTransforms,
                                        m_TransformChangedMask, m_PinnedScripts);
    else
        lookup.clear();
    ObserveBoundTargets(true);

    const size_t boundCount = m_BoundCurves.size();
    for (size_t s = 0; s < m_AnimationStates.size(); s++)
    {
        AnimationState& state = *m_AnimationStates[s];
        state.CleanupCurves();
        state.AllocateCurves(static_cast<int>(lookup.size()));
        const AnimationClip* clip = state.GetClip();
        if (clip == nullptr)
            continue;
        auto assign = [&](const CurveID& id, const void* curve, CurveSort sort)
        {
            CurveIDLookup::const_iterator found = lookup.find(id);
            if (found == lookup.end() || found->second < 0)
                return;
            const size_t index = static_cast<size_t>(found->second);
            if (index >= boundCount || index >= static_cast<size_t>(state.GetCurveCount()))
                return;
            const BoundCurve& bound = m_BoundCurves[index];
            const int kind = KindOf(bound);
            if (!CurveFitsKind(sort, kind))
                return;
            if (IsTransformKind(kind) && !state.ShouldMixTransform(*static_cast<Transform*>(bound.targetObject)))
                return;
            state.GetCurves()[index] = const_cast<void*>(curve);
        };
        for (const AnimationClip::QuaternionCurve& curve : clip->GetRotationCurves())
        {
            if (curve.curve.GetKeyCount() > 1)
                assign(CurveID(curve.path.c_str(), ClassID(Transform), kLocalRotation, nullptr), &curve.curve,
                       kRotationCurve);
        }
        for (const AnimationClip::Vector3Curve& curve : clip->GetPositionCurves())
        {
            if (curve.curve.GetKeyCount() > 1)
                assign(CurveID(curve.path.c_str(), ClassID(Transform), kLocalPosition, nullptr), &curve.curve,
                       kVectorCurve);
        }
        for (const AnimationClip::Vector3Curve& curve : clip->GetScaleCurves())
        {
            if (curve.curve.GetKeyCount() > 1)
                assign(CurveID(curve.path.c_str(), ClassID(Transform), kLocalScale, nullptr), &curve.curve,
                       kVectorCurve);
        }
        for (const AnimationClip::FloatCurve& curve : clip->GetFloatCurves())
        {
            if (curve.curve.GetKeyCount() > 1)
                assign(CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), curve.script), &curve.curve,
                       kFloatCurve);
        }
    }

    m_ActiveStateMask = 0;
    m_DirtyMask &= ~kRebindDirtyMask;
}

void Animation::RebuildBoundStateMask()
{
    const size_t count = m_AnimationStates.size();
    if (count > kMaxOptimizedStates)
        return;
    std::uint32_t mask = 0;
    for (size_t i = 0; i < count; i++)
    {
        const AnimationState& state = *m_AnimationStates[i];
        if (state.ShouldUse() && state.GetBlendMode() == AnimationState::kBlend)
            mask |= 1U << i;
    }
    if (mask == m_ActiveStateMask)
        return;
    m_ActiveStateMask = mask;
    for (size_t c = 0; c < m_BoundCurves.size(); c++)
    {
        std::uint32_t curveMask = 0;
        for (size_t i = 0; i < count; i++)
        {
            if ((mask & (1U << i)) != 0 && CurveAt(*m_AnimationStates[i], c) != nullptr)
                curveMask |= 1U << i;
        }
        m_BoundCurves[c].stateMask = curveMask;
    }
}

namespace
{
// The component-field rule shared by both blends: a field owner hears
// AwakeFromLoad once its run of adjacent curves is written. When that call
// changed the states or the bindings, the blend must stop since its weights
// and tables no longer match.
class FieldOwners
{
public:
    explicit FieldOwners(Animation& animation)
        : m_Animation(animation)
        , m_Snapshot(animation)
    {
    }

    // False when the blend must stop; the owners written so far have all
    // been told by then.
    bool Written(Object& owner)
    {
        if (&owner == m_Last)
            return true;
        Object* finished = TakeLast();
        m_Last = &owner;
        m_LastID = owner.GetInstanceID();
        if (finished == nullptr || Notify(*finished))
            return true;
        // This owner's fields were written too.
        Finish();
        return false;
    }

    void Finish()
    {
        if (Object* finished = TakeLast())
            Notify(*finished);
    }

private:
    // The last owner, looked up again by its id: an earlier owner's
    // AwakeFromLoad may have destroyed it.
    Object* TakeLast()
    {
        Object* last = m_Last != nullptr && Object::IDToPointer(m_LastID) == m_Last ? m_Last : nullptr;
        m_Last = nullptr;
        return last;
    }

    bool Notify(Object& owner)
    {
        AwakeAndDirty(owner);
        return m_Snapshot.Matches(m_Animation);
    }

    Animation& m_Animation;
    BlendSnapshot m_Snapshot;
    Object* m_Last = nullptr;
    int m_LastID = 0;
};
} // namespace

void Animation::BlendOptimized()
{
    RebuildBoundStateMask();
    if (m_ActiveStateMask == 0)
        return;

    StateScratch<float> weights(m_AnimationStates.size());
    std::uint32_t weightsMask = 0;
    FieldOwners owners(*this);
    for (size_t c = 0; c < m_BoundCurves.size(); c++)
    {
        const BoundCurve bound = m_BoundCurves[c];
        // No state drives this target: it keeps its value.
        if (bound.stateMask == 0)
            continue;
        // Neighbours usually share their states, and with them the weights.
        if (bound.stateMask != weightsMask)
        {
            weightsMask = bound.stateMask;
            CalculateWeights<true>(m_AnimationStates, static_cast<int>(c), weights.Get(), weightsMask);
        }
        const std::uint32_t mask = weightsMask;
        const bool written = BlendTarget(
            m_AnimationStates, c, bound, weights.Get(), [mask](size_t k) { return (mask & (1U << k)) != 0; },
            m_BoundMaterials);
        if (written && IsFieldKind(KindOf(bound)) && bound.targetObject != nullptr &&
            !owners.Written(*bound.targetObject))
            return;
    }
    owners.Finish();
}

void Animation::BlendGeneric()
{
    StateScratch<float> weights(m_AnimationStates.size());
    FieldOwners owners(*this);
    for (size_t c = 0; c < m_BoundCurves.size(); c++)
    {
        const BoundCurve bound = m_BoundCurves[c];
        CalculateWeights<false>(m_AnimationStates, static_cast<int>(c), weights.Get(), 0);
        const float* w = weights.Get();
        const bool written = BlendTarget(
            m_AnimationStates, c, bound, w, [w](size_t k) { return w[k] > kWeightEpsilon; }, m_BoundMaterials);
        if (written && IsFieldKind(KindOf(bound)) && bound.targetObject != nullptr &&
            !owners.Written(*bound.targetObject))
            return;
    }
    owners.Finish();
}

void Animation::BlendAdditive()
{
    const size_t count = m_AnimationStates.size();
    bool anyAdditive = false;
    for (size_t i = 0; i < count && !anyAdditive; i++)
    {
        const AnimationState& state = *m_AnimationStates[i];
        anyAdditive = state.ShouldUse() && state.GetBlendMode() == AnimationState::kAdditive;
    }
    if (!anyAdditive)
        return;

    // The weight an additive state adds with; 0 when it does not take part.
    // The enabled flag is not consulted, but a state whose clip is gone has
    // nothing to add (its table points into that clip).
    auto additiveWeight = [](const AnimationState& state)
    {
        if (state.GetBlendMode() != AnimationState::kAdditive || state.GetClip() == nullptr)
            return 0.0F;
        const float weight = std::min(std::max(state.GetWeight(), 0.0F), 1.0F);
        return weight > kWeightEpsilon ? weight : 0.0F;
    };

    for (size_t c = 0; c < m_BoundCurves.size(); c++)
    {
        const BoundCurve& bound = m_BoundCurves[c];
        const int kind = KindOf(bound);
        if (kind == BoundCurve::kBindTransformRotation)
        {
            Quaternionf& target = *static_cast<Quaternionf*>(bound.targetPtr);
            Quaternionf sum = target;
            bool contributed = false;
            for (size_t k = 0; k < count; k++)
            {
                const AnimationState& state = *m_AnimationStates[k];
                const RotationCurve* curve = static_cast<const RotationCurve*>(CurveAt(state, c));
                const float weight = curve != nullptr ? additiveWeight(state) : 0.0F;
                if (weight == 0.0F || curve->GetKeyCount() == 0)
                    continue;
                const Quaternionf& first = curve->GetKey(0).value;
                const Quaternionf delta = Conjugate(first) * curve->Evaluate(state.GetWrappedTime());
                sum = sum * Lerp(Quaternionf::identity(), delta, weight);
                contributed = true;
            }
            if (contributed)
                target = NormalizeSafe(sum);
        }
        else if (kind == BoundCurve::kBindTransformPosition || kind == BoundCurve::kBindTransformScale)
        {
            Vector3f& target = *static_cast<Vector3f*>(bound.targetPtr);
            Vector3f sum = target;
            bool contributed = false;
            for (size_t k = 0; k < count; k++)
            {
                const AnimationState& state = *m_AnimationStates[k];
                const VectorCurve* curve = static_cast<const VectorCurve*>(CurveAt(state, c));
                const float weight = curve != nullptr ? additiveWeight(state) : 0.0F;
                if (weight == 0.0F || curve->GetKeyCount() == 0)
                    continue;
                sum += (curve->Evaluate(state.GetWrappedTime()) - curve->GetKey(0).value) * weight;
                contributed = true;
            }
            if (!contributed)
                continue;
            target = sum;
            if (kind == BoundCurve::kBindTransformScale)
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        }
    }
}

void Animation::SyncLayerTime(int layer)
{
    // A state without a positive, finite length has no normalised time and
    // would turn the whole layer's time into NaN: it stays out of the sync.
    auto takesPart = [layer](const AnimationState& state)
    {
        const float length = state.GetLength();
        return state.GetEnabled() && state.GetLayer() == layer && length > 0.0F && std::isfinite(length);
    };

    float total = 0.0F;
    float speed = 0.0F;
    float normalizedTime = 0.0F;
    for (size_t i = 0; i < m_AnimationStates.size(); i++)
    {
        const AnimationState& state = *m_AnimationStates[i];
        if (!takesPart(state))
            continue;
        const float length = state.GetLength();
        const float weight = std::max(state.GetWeight(), 0.0F);
        total += weight;
        speed += weight * (state.GetSpeed() / length);
        normalizedTime += weight * static_cast<float>(state.GetTimeDouble() / length);
    }
    if (!(total > kWeightEpsilon))
        return;
    for (size_t i = 0; i < m_AnimationStates.size(); i++)
    {
        AnimationState& state = *m_AnimationStates[i];
        if (!takesPart(state))
            continue;
        const float length = state.GetLength();
        state.SetSyncedSpeed((speed / total) * length);
        state.SetTime((normalizedTime / total) * length);
    }
}

namespace
{
// Binds one id for SampleAnimation; the write runs with any script instance
// pinned, and the owner hears AwakeFromLoad after it.
template<typename Write>
void SampleOne(const CurveID& id, Transform& root, Write write)
{
    BoundCurve bound;
    std::uint32_t pin = 0;
    const bool isBound = GetAnimationBinder().BindCurve(id, bound, root, &pin);
    const bool written = isBound && write(bound);
    // The owner may run script code: the pin goes first.
    AnimationBinder::ReleasePin(pin);
    if (written && bound.targetObject != nullptr)
        AwakeAndDirty(*bound.targetObject);
}
} // namespace

void SampleAnimation(Torvu::GameObject& go, AnimationClip& clip, float time, int wrapMode)
{
    Transform* root = go.QueryComponent<Transform>();
    if (root == nullptr)
        return;
    const float t = WrapTime(time, clip.GetRange(), wrapMode);

    // By index: an owner's AwakeFromLoad may run scripts that edit the clip.
    for (size_t i = 0; i < clip.GetRotationCurves().size(); i++)
    {
        const AnimationClip::QuaternionCurve& curve = clip.GetRotationCurves()[i];
        if (curve.curve.GetKeyCount() <= 1)
            continue;
        const Quaternionf value = NormalizeSafe(curve.curve.Evaluate(t));
        SampleOne(CurveID(curve.path.c_str(), ClassID(Transform), kLocalRotation, nullptr), *root,
                  [&value](const BoundCurve& bound)
                  {
                      if (bound.targetType != BoundCurve::kBindTransformRotation)
                          return false;
                      *static_cast<Quaternionf*>(bound.targetPtr) = value;
                      return true;
                  });
    }
    for (int pass = 0; pass < 2; pass++)
    {
        const int kind = pass == 0 ? BoundCurve::kBindTransformPosition : BoundCurve::kBindTransformScale;
        const char* attribute = pass == 0 ? kLocalPosition : kLocalScale;
        for (size_t i = 0;; i++)
        {
            const AnimationClip::Vector3Curves& curves = pass == 0 ? clip.GetPositionCurves() : clip.GetScaleCurves();
            if (i >= curves.size())
                break;
            const AnimationClip::Vector3Curve& curve = curves[i];
            if (curve.curve.GetKeyCount() <= 1)
                continue;
            const Vector3f value = curve.curve.Evaluate(t);
            SampleOne(CurveID(curve.path.c_str(), ClassID(Transform), attribute, nullptr), *root,
                      [&value, kind](const BoundCurve& bound)
                      {
                          if (bound.targetType != kind)
                              return false;
                          *static_cast<Vector3f*>(bound.targetPtr) = value;
                          return true;
                      });
        }
    }
    for (size_t i = 0; i < clip.GetFloatCurves().size(); i++)
    {
        const AnimationClip::FloatCurve& curve = clip.GetFloatCurves()[i];
        if (curve.curve.GetKeyCount() <= 1)
            continue;
        const float value = curve.curve.Evaluate(t);
        SampleOne(CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), curve.script), *root,
                  [value](const BoundCurve& bound)
                  {
                      if (!IsFieldKind(bound.targetType))
                          return false;
                      std::vector<BoundMaterial> none;
                      WriteFloatTarget(bound, value, none);
                      return true;
                  });
    }
}
