/*
 * Edits keyframe curves of floats, vectors and quaternions with one set of templates that treat a
 * value as an array of float components through CurveValueTraits. CalculateInbetweenKey is the
 * common base: it evaluates the Hermite segment between two keys and returns a key with the value
 * and slope found there, which CombineCurve and ClipAnimationCurve use to insert keys without
 * bending the curve. The slope functions read the values and times of neighbouring keys, so they
 * must run once those keys are in place. Adding, moving or looping keys and fixing quaternion
 * signs build on these parts.
 */
#include "Runtime/Animation/AnimationCurveUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
// These helpers work on each component alone; a quaternion is just four numbers here and its
// result is not normalised.
template<class T>
T Add(const T& a, const T& b)
{
    T result = a;
    float* out = CurveValueTraits<T>::Components(result);
    const float* other = CurveValueTraits<T>::Components(b);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; i++)
        out[i] += other[i];
    return result;
}

template<class T>
T Subtract(const T& a, const T& b)
{
    T result = a;
    float* out = CurveValueTraits<T>::Components(result);
    const float* other = CurveValueTraits<T>::Components(b);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; i++)
        out[i] -= other[i];
    return result;
}

// There is no test for a zero divisor; SafeDeltaDivide is the guarded form.
template<class T>
T Divide(const T& a, float divisor)
{
    T result = a;
    float* out = CurveValueTraits<T>::Components(result);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; i++)
        out[i] /= divisor;
    return result;
}

template<class T>
T Filled(float value)
{
    T result = CurveValueTraits<T>::Zero();
    float* out = CurveValueTraits<T>::Components(result);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; i++)
        out[i] = value;
    return result;
}

// Equal slopes on both sides let the curve pass through the key without a corner. The key is
// changed as a copy and written back through SetKey.
template<class T>
void SetSlopes(AnimationCurveTpl<T>& curve, int index, const T& slope)
{
    KeyframeTpl<T> key = curve.GetKey(index);
    key.inSlope = slope;
    key.outSlope = slope;
    curve.SetKey(index, key);
}

// Blends the slope from the previous key (m1) with the slope to the next (m2). Their weights, (1 +
// bias) / 2 and (1 - bias) / 2, add up to 1: bias 0 gives the mean, 1 only m1, -1 only m2. Keys
// (0, 0), (1, 2) and (3, 2) give m1 = 2 and m2 = 0, so the middle slope is 1 with bias 0.
template<class T>
T InteriorSlope(const KeyframeTpl<T>& previous, const KeyframeTpl<T>& key, const KeyframeTpl<T>& next, float bias)
{
    const T m1 = SafeDeltaDivide(Subtract(key.value, previous.value), key.time - previous.time);
    const T m2 = SafeDeltaDivide(Subtract(next.value, key.value), next.time - key.time);
    return Add(ScaleCurveValue(m2, (1.0F - bias) * 0.5F), ScaleCurveValue(m1, 0.5F + bias * 0.5F));
}
} // namespace

// Keys at nearly the same time give a flat slope instead of a huge or infinite one. The test uses
// the absolute value, so a negative step is divided normally.
template<class T>
T SafeDeltaDivide(const T& deltaValue, float deltaTime)
{
    if (std::fabs(deltaTime) > 0.00001F)
        return Divide(deltaValue, deltaTime);
    return CurveValueTraits<T>::Zero();
}

// An end key has one neighbour, so its slope is that of the straight line to it and bias plays no
// part. A curve with fewer than two keys is left alone.
template<class T>
void RecalculateSplineSlope(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count <= 1)
        return;
    T slope;
    if (index == 0)
        slope =
            Divide(Subtract(curve.GetKey(1).value, curve.GetKey(0).value), curve.GetKey(1).time - curve.GetKey(0).time);
    else if (index == count - 1)
        slope = Divide(Subtract(curve.GetKey(index).value, curve.GetKey(index - 1).value),
                       curve.GetKey(index).time - curve.GetKey(index - 1).time);
    else
        slope = InteriorSlope(curve.GetKey(index - 1), curve.GetKey(index), curve.GetKey(index + 1), bias);
    SetSlopes(curve, index, slope);
}

template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count <= 1)
        return;
    // The last key is taken to be the first one a lap later, so a step across the seam skips it.
    // With four keys, key 0 gets keys 2 and 1 as neighbours, and so does key 3; inner keys get
    // their usual ones.
    const int previous = index == 0 ? count - 2 : index - 1;
    const int next = index + 1 == count ? 1 : index + 1;
    SetSlopes(curve, index, InteriorSlope(curve.GetKey(previous), curve.GetKey(index), curve.GetKey(next), bias));
}

// The new key also changes a neighbour for the keys on either side, so up to three slopes are
// recomputed and any hand-set ones there are overwritten. Returns the key's index, or -1 when
// AddKey refuses it, in which case no slope is touched.
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value)
{
    const int index = curve.AddKey(KeyframeTpl<float>(time, value));
    if (index == -1)
        return -1;
    if (index > 0)
        RecalculateSplineSlope(curve, index - 1, 0.0F);
    RecalculateSplineSlope(curve, index, 0.0F);
    if (index + 1 < curve.GetKeyCount())
        RecalculateSplineSlope(curve, index + 1, 0.0F);
    return index;
}

int MoveCurveKey(AnimationCurve& curve, int index, KeyframeTpl<float> key)
{
    // The old time must be read before the key is removed. Removing it first keeps the key from
    // colliding with itself and lets AddKey sort it into its new place.
    const float oldTime = curve.GetKey(index).time;
    curve.RemoveKeys(curve.begin() + index, curve.begin() + index + 1);

    const int count = curve.GetKeyCount();
    if (count > 0)
    {
        // FindIndex gives -1 at or outside the keys, which the clamp turns into 0. The last key is
        // listed separately so that a time near the curve's end is also compared with it.
        const int found = curve.FindIndex(key.time);
        auto clamp = [count](int i) { return std::min(std::max(i, 0), count - 1); };
        const int neighbours[4] = {clamp(found - 1), clamp(found), clamp(found + 1), count - 1};
        for (int neighbour : neighbours)
        {
            if (std::fabs(curve.GetKey(neighbour).time - key.time) < 0.00001F)
            {
                // The wanted time is taken, so the key returns to its old time but keeps its new
                // value and slopes.
                key.time = oldTime;
                break;
            }
        }
    }
    return curve.AddKey(key);
}

// The derivative is taken over s, not over time, so callers divide by the segment's length. It
// equals m0 at s = 0 and m1 at s = 1. With p0 = 0, p1 = 1 and flat ends, s = 0.5 gives 3 - 1.5 =
// 1.5. Note that both slopes come before p1 in the argument list.
float HermiteInterpolateDerived(float s, float p0, float m0, float m1, float p1)
{
    const float s2 = s * s;
    return m0 + (3.0F * s2 - 4.0F * s) * m0 + (6.0F * s2 - 6.0F * s) * p0 + (3.0F * s2 - 2.0F * s) * m1 +
           (6.0F * s - 6.0F * s2) * p1;
}

template<class T>
T HermiteInterpolateDerived(float s, const T& p0, const T& m0, const T& m1, const T& p1)
{
    // The same polynomial with the weights worked out once for all components; the lone m0 term is
    // the + 1 in b. At s = 0 the weights are 0, 1, 0, 0, which leaves m0.
    const float s2 = s * s;
    const float a = 6.0F * s2 - 6.0F * s;
    const float b = 3.0F * s2 - 4.0F * s + 1.0F;
    const float c = 3.0F * s2 - 2.0F * s;
    const float d = 6.0F * s - 6.0F * s2;
    T result = CurveValueTraits<T>::Zero();
    float* out = CurveValueTraits<T>::Components(result);
    const float* v0 = CurveValueTraits<T>::Components(p0);
    const float* t0 = CurveValueTraits<T>::Components(m0);
    const float* t1 = CurveValueTraits<T>::Components(m1);
    const float* v1 = CurveValueTraits<T>::Components(p1);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; i++)
        out[i] = a * v0[i] + b * t0[i] + c * t1[i] + d * v1[i];
    return result;
}

// A cubic is fixed by the values and slopes at its ends, so a key made from the value and slope
// inside a segment splits it without changing its shape. With flat keys (0, 0) and (2, 4), time 1
// gives s = 0.5, value 2, derivative 6 over s and slope 6 / 2 = 3.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    const float dx = rhs.time - lhs.time;
    // Two keys at one time (a file may hold them) have no inside: the time
    // takes the left key, anything later the right one.
    const float s = dx != 0.0F ? (time - lhs.time) / dx : (time <= lhs.time ? -1.0F : 2.0F);
    // Beyond the segment the nearer key's value is held with zero slopes. The small tolerance lets
    // times that miss an end by rounding still be interpolated.
    if (s < -0.00001F || s > 1.00001F)
    {
        KeyframeTpl<T> copy = s < 0.0F ? lhs : rhs;
        copy.time = time;
        copy.inSlope = CurveValueTraits<T>::Zero();
        copy.outSlope = CurveValueTraits<T>::Zero();
        return copy;
    }
    // Stored slopes are per unit of time; the Hermite form wants them per segment, hence the
    // factor dx. Only the slopes facing into the segment matter.
    const T m0 = ScaleCurveValue(lhs.outSlope, dx);
    const T m1 = ScaleCurveValue(rhs.inSlope, dx);
    const T derived = HermiteInterpolateDerived(s, lhs.value, m0, m1, rhs.value);
    // Dividing by a segment this short would blow up, so each component gets a fixed steep slope
    // instead.
    const T slope = dx > 1.7453293e-7F ? Divide(derived, dx) : Filled<T>(5729578.0F);
    KeyframeTpl<T> key(time, HermiteInterpolate(s, lhs.value, m0, m1, rhs.value));
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const AnimationCurveTpl<T>& curve, float time)
{
    // A found index is the left key of a segment, so index + 1 exists below. The end copies keep
    // their slopes, unlike those of the two-key overload, and an empty curve yields a default key.
    const int index = curve.FindIndex(time);
    if (index == -1)
    {
        // At or outside the keys (callers pass inner times): the nearer end.
        const bool before = curve.GetKeyCount() == 0 || time <= curve.GetKey(0).time;
        KeyframeTpl<T> copy =
            curve.GetKeyCount() == 0 ? KeyframeTpl<T>() : curve.GetKey(before ? 0 : curve.GetKeyCount() - 1);
        copy.time = time;
        return copy;
    }
    return CalculateInbetweenKey(curve.GetKey(index), curve.GetKey(index + 1), time);
}

// Merges a float curve into one component of dest in two passes: first dest gains keys at the
// source's times, then all its keys take the component from the source. With dest keys at 0 and 2
// and source keys at 0, 1 and 2, dest gets a key at 1 that leaves the other components' shape
// alone, and then all three keys are written.
template<class T>
void CombineCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& dest)
{
    typedef CurveValueTraits<T> Traits;
    const int sourceCount = source.GetKeyCount();
    // With no keys to preserve, the source's times are used directly. The other components keep
    // the key's default values until they are set themselves.
    if (dest.GetKeyCount() == 0)
    {
        // Taken as the source holds them, duplicate times included.
        typename AnimationCurveTpl<T>::KeyframeContainer keys;
        keys.reserve(static_cast<size_t>(sourceCount));
        for (int k = 0; k < sourceCount; k++)
        {
            const KeyframeTpl<float>& from = source.GetKey(k);
            KeyframeTpl<T> key;
            key.time = from.time;
            Traits::Components(key.value)[component] = from.value;
            Traits::Components(key.inSlope)[component] = from.inSlope;
            Traits::Components(key.outSlope)[component] = from.outSlope;
            keys.push_back(key);
        }
        dest.SwapKeys(keys);
        return;
    }
    if (sourceCount == 0)
        return;

    // Every source time gets a destination key that keeps the destination's shape.
    typename AnimationCurveTpl<T>::Cache hint;
    for (int k = 0; k < sourceCount; k++)
    {
        const float time = source.GetKey(k).time;
        // A single key has no segment to interpolate in; the curve is constant, so its key is
        // copied to the new time.
        if (dest.GetKeyCount() < 2)
        {
            KeyframeTpl<T> copy = dest.GetKey(0);
            copy.time = time;
            // An insertion shifts the indices behind it, so the cached position is reset.
            if (dest.AddKey(copy) != -1)
                hint.index = 0;
            continue;
        }
        const int j = dest.FindIndex(hint, time);
        hint.index = j;
        // A source key this close to an existing key shares it rather than adding a near
        // duplicate. The second pass uses the same tolerance, so a dest key at 1.0 takes the exact
        // value of a source key at 1.001; change both together.
        if (std::fabs(time - dest.GetKey(j).time) < 0.002F || std::fabs(time - dest.GetKey(j + 1).time) < 0.002F)
            continue;
        if (dest.AddKey(CalculateInbetweenKey(dest.GetKey(j), dest.GetKey(j + 1), time)) != -1)
            hint.index = 0;
    }

    // Then every destination key takes the component from the source.
    AnimationCurve::Cache sourceHint;
    for (int d = 0; d < dest.GetKeyCount(); d++)
    {
        KeyframeTpl<T> key = dest.GetKey(d);
        KeyframeTpl<float> from;
        // A lone source key has no segment, so its value and slopes go to all dest keys.
        if (sourceCount < 2)
            from = source.GetKey(0);
        else
        {
            const int k = source.FindIndex(sourceHint, key.time);
            sourceHint.index = k;
            if (std::fabs(key.time - source.GetKey(k).time) < 0.002F)
                from = source.GetKey(k);
            else if (std::fabs(key.time - source.GetKey(k + 1).time) < 0.002F)
                from = source.GetKey(k + 1);
            else
                from = CalculateInbetweenKey(source.GetKey(k), source.GetKey(k + 1), key.time);
        }
        // Only this component is written; the others and the key's time stay, so the key order
        // cannot change.
        Traits::Components(key.value)[component] = from.value;
        Traits::Components(key.inSlope)[component] = from.inSlope;
        Traits::Components(key.outSlope)[component] = from.outSlope;
        dest.SetKey(d, key);
    }
}

template<class T>
void ClipAnimationCurve(AnimationCurveTpl<T>& curve, int firstFrame, int lastFrame, float sampleRate)
{
    typedef typename AnimationCurveTpl<T>::KeyframeContainer Keys;
    const int count = curve.GetKeyCount();
    // Without two keys there is no segment to cut, and the curve ends up empty.
    if (count <= 1)
    {
        curve.ClearKeys();
        return;
    }
    const int lo = RoundHalfAwayFromZero(curve.GetKey(0).time * sampleRate);
    const int hi = RoundHalfAwayFromZero(curve.GetKey(count - 1).time * sampleRate);
    // Limits the cut to the frames the curve covers. Keys from 0 to 2 seconds at rate 10 span
    // frames 0 to 20, so a cut of 5 to 40 becomes 5 to 20.
    auto limit = [lo, hi](int frame) { return frame < lo ? lo : (frame >= hi ? hi : frame); };
    const int start = limit(firstFrame);
    const int end = limit(lastFrame);
    // A cut wholly outside the keys collapses to one frame: 25 to 40 on a curve ending at frame 20
    // gives 20 and 20, and the curve is emptied.
    if (start == end)
    {
        curve.ClearKeys();
        return;
    }

    const int m = curve.FindFirstFrame(start, sampleRate);
    const int o = curve.FindLastFrame(end, sampleRate);
    const float startTime = static_cast<float>(start) / sampleRate;
    const float endTime = static_cast<float>(end) / sampleRate;
    auto frameOf = [&](int k) { return RoundHalfAwayFromZero(curve.GetKey(k).time * sampleRate); };

    Keys keys;
    // Keys m to o number o - m + 1, and the two ends make it o - m + 3.
    keys.reserve(static_cast<size_t>(std::max(o - m, 0)) + 3);
    // An existing key on the start frame is taken as it is, with its own slopes; otherwise one is
    // computed from the curve.
    const bool startOnKey = m >= 0 && (frameOf(m) == start || m == 0);
    keys.push_back(startOnKey ? curve.GetKey(m) : CalculateInbetweenKey(curve, startTime));
    // The keys strictly inside: key m itself when the start key had to be
    // made in between, key o when the end key had to, so that the clipped
    // curve keeps the shape between its ends.
    const int innerFirst = m < 0 ? 0 : (startOnKey ? m + 1 : m);
    const bool endOnKey = o >= 0 && frameOf(o) == end;
    const int innerLast = o < 0 ? count - 1 : (endOnKey ? o - 1 : o);
    for (int k = innerFirst; k <= innerLast && k < count; k++)
    {
        const float time = curve.GetKey(k).time;
        // The strict comparisons keep times ascending and drop a key that shares its time with an
        // end.
        if (time > keys.back().time && time < endTime)
            keys.push_back(curve.GetKey(k));
    }
    keys.push_back(endOnKey ? curve.GetKey(o) : CalculateInbetweenKey(curve, endTime));

    // The shift comes last because the in-between keys are computed on the old time scale. With a
    // start at 0.5 seconds, a key at 1.0 moves to 0.5.
    for (KeyframeTpl<T>& key : keys)
        key.time -= startTime;
    curve.SwapKeys(keys);
}

// Repeats the first key's value at the given frame, counted on the curve's present time scale:
// frame 11 at rate 10 is 1.1 seconds. Curves with fewer than two keys get no loop key.
template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, int frame, float sampleRate)
{
    if (curve.GetKeyCount() <= 1)
        return;
    KeyframeTpl<T> key = curve.GetKey(0);
    key.time = static_cast<float>(frame) / sampleRate;
    key.inSlope = curve.GetKey(0).outSlope;
    key.outSlope = curve.GetKey(0).outSlope;
    curve.AddKey(key);
    // Both ends are redone after AddKey because the neighbours depend on the new key count. The
    // slopes come from values and times alone, so the order of these two calls is free.
    RecalculateSplineSlopeLoop(curve, 0, 0.0F);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0F);
}

// q and -q are the same rotation, but blending components between opposite signs takes the long
// way round. Each key is negated when its dot product with the one before is negative.
void EnsureQuaternionContinuity(AnimationCurveTpl<Quaternionf>& curve)
{
    const int count = curve.GetKeyCount();
    if (count <= 1)
        return;
    // Starting from the last key aligns the first key with the end of the curve, which suits
    // looping.
    Quaternionf reference = curve.GetKey(count - 1).value;
    for (int k = 0; k < count; k++)
    {
        KeyframeTpl<Quaternionf> key = curve.GetKey(k);
        if (Dot(reference, key.value) < 0.0F)
        {
            key.value = Quaternionf(-key.value.x, -key.value.y, -key.value.z, -key.value.w);
            curve.SetKey(k, key);
        }
        // Taken after the possible flip, so the next key is compared with the sign actually
        // stored.
        reference = key.value;
    }
    // Slopes are differences between neighbours, so this waits until all signs are settled.
    for (int k = 0; k < count; k++)
        RecalculateSplineSlope(curve, k, 0.0F);
    curve.InvalidateCache();
}

// Aligns the last key alone with the one before it; the first key, which it repeats, keeps its
// sign. The slope is recomputed afterwards because AddLoopingFrame worked it out from the value
// before the flip.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve)
{
    const int count = curve.GetKeyCount();
    if (count <= 1)
        return;
    KeyframeTpl<Quaternionf> last = curve.GetKey(count - 1);
    if (Dot(curve.GetKey(count - 2).value, last.value) < 0.0F)
    {
        last.value = Quaternionf(-last.value.x, -last.value.y, -last.value.z, -last.value.w);
        curve.SetKey(count - 1, last);
    }
    RecalculateSplineSlopeLoop(curve, count - 1, 0.0F);
}

// The template bodies live in this .cpp, so other sources can link only to the types instantiated
// below. A new value type needs a line here.
#define INSTANTIATE_CURVE_UTILITY(T)                                                                                   \
    template T SafeDeltaDivide<T>(const T&, float);                                                                    \
    template void RecalculateSplineSlope<T>(AnimationCurveTpl<T>&, int, float);                                        \
    template void RecalculateSplineSlopeLoop<T>(AnimationCurveTpl<T>&, int, float);                                    \
    template KeyframeTpl<T> CalculateInbetweenKey<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);             \
    template KeyframeTpl<T> CalculateInbetweenKey<T>(const AnimationCurveTpl<T>&, float);                              \
    template void ClipAnimationCurve<T>(AnimationCurveTpl<T>&, int, int, float);                                       \
    template void AddLoopingFrame<T>(AnimationCurveTpl<T>&, int, float);

// The derivative template is instantiated separately and not for float, where the plain overload
// is the better match.
INSTANTIATE_CURVE_UTILITY(float)
INSTANTIATE_CURVE_UTILITY(Vector3f)
INSTANTIATE_CURVE_UTILITY(Quaternionf)
template Vector3f HermiteInterpolateDerived<Vector3f>(float, const Vector3f&, const Vector3f&, const Vector3f&,
                                                      const Vector3f&);
template Quaternionf HermiteInterpolateDerived<Quaternionf>(float, const Quaternionf&, const Quaternionf&,
                                                            const Quaternionf&, const Quaternionf&);
// Merging a component makes sense for types with several, so there is no float version.
template void CombineCurve<Vector3f>(const AnimationCurve&, int, AnimationCurveTpl<Vector3f>&);
template void CombineCurve<Quaternionf>(const AnimationCurve&, int, AnimationCurveTpl<Quaternionf>&);
