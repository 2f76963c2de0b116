/*
 * Evaluates curves of cubic segments between time-sorted keys, and edits and searches those keys.
 * EvaluateMiss finds the segment for a time, stores its polynomial in m_Cache with the time span
 * it holds for, and evaluates from there; ping-pong times outside the keys go through
 * EvaluateWithoutCache instead. Methods that change keys or wrap modes must call InvalidateCache,
 * or old coefficients would live on. Evaluation is const but writes m_Cache, so two threads must
 * not evaluate one curve at the same time.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>

namespace
{
// Serves both as the slope that marks a stepped segment and as the open end of a time range.
const float kInfinity = std::numeric_limits<float>::infinity();

// Per component, for the types that have stepped segments.
template<class T>
void SetupSteppedComponents(T* coeff, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    // Each component is decided on its own, so x can step while y stays smooth. An infinite out
    // slope on the left key is tested first and gives the right key's value; otherwise an infinite
    // in slope on the right key gives the left one's. With values 2 and 5 that is 5 and 2.
    typedef CurveValueTraits<T> Traits;
    const float* lhsValue = Traits::Components(lhs.value);
    const float* rhsValue = Traits::Components(rhs.value);
    const float* lhsOut = Traits::Components(lhs.outSlope);
    const float* rhsIn = Traits::Components(rhs.inSlope);
    for (int i = 0; i < Traits::kComponents; i++)
    {
        float constant;
        if (lhsOut[i] == kInfinity)
            constant = rhsValue[i];
        else if (rhsIn[i] == kInfinity)
            constant = lhsValue[i];
        else
            continue;
        Traits::Components(coeff[0])[i] = 0.0F;
        Traits::Components(coeff[1])[i] = 0.0F;
        Traits::Components(coeff[2])[i] = 0.0F;
        Traits::Components(coeff[3])[i] = constant;
    }
}

// Lets CalculateCacheData use one name for all types: for rotations the plain overload below is
// the better match, so SetupStepped is never needed for them.
template<class T>
void ApplyStepped(T* coeff, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    SetupStepped(coeff, lhs, rhs);
}

// Rotations have no stepped segments.
void ApplyStepped(Quaternionf*, const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&)
{
}

// The stepped constant of one component, when the segment is stepped there.
template<class T>
void ApplySteppedValue(T& result, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    typedef CurveValueTraits<T> Traits;
    float* out = Traits::Components(result);
    const float* lhsOut = Traits::Components(lhs.outSlope);
    const float* rhsIn = Traits::Components(rhs.inSlope);
    for (int i = 0; i < Traits::kComponents; i++)
    {
        if (lhsOut[i] == kInfinity)
            out[i] = Traits::Components(rhs.value)[i];
        else if (rhsIn[i] == kInfinity)
            out[i] = Traits::Components(lhs.value)[i];
    }
}

// As with ApplyStepped, this overload is preferred to the template and leaves a rotation's result
// as it is.
void ApplySteppedValue(Quaternionf&, const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&)
{
}

} // namespace

void SetupStepped(float* coeff, const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs)
{
    SetupSteppedComponents(coeff, lhs, rhs);
}

void SetupStepped(Vector3f* coeff, const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs)
{
    SetupSteppedComponents(coeff, lhs, rhs);
}

// Writes the segment as a cubic in the time since its left key, highest power first. Keys (0, 0)
// and (2, 4) with flat slopes give -1, 3, 0, 0, which is 2 at time 1 and 4 at time 2. timeOffset
// moves the span, not the shape, so a repeated cycle can be cached at the time it is played.
// lhsIndex + 1 must be a valid key.
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, float timeOffset) const
{
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[lhsIndex + 1];
    cache.index = lhsIndex;
    cache.time = lhs.time + timeOffset;
    cache.timeEnd = rhs.time + timeOffset;

    float dx = rhs.time - lhs.time;
    // Keys at the same or nearly the same time would otherwise divide by zero or blow up the
    // coefficients.
    if (dx < 0.0001F)
        dx = 0.0001F;
    const float length = 1.0F / (dx * dx);

    typedef CurveValueTraits<T> Traits;
    const float* lhsValue = Traits::Components(lhs.value);
    const float* rhsValue = Traits::Components(rhs.value);
    const float* m1s = Traits::Components(lhs.outSlope);
    const float* m2s = Traits::Components(rhs.inSlope);
    for (int i = 0; i < Traits::kComponents; i++)
    {
        const float dy = rhsValue[i] - lhsValue[i];
        const float m1 = m1s[i];
        const float m2 = m2s[i];
        const float d1 = m1 * dx;
        const float d2 = m2 * dx;
        Traits::Components(cache.coeff[0])[i] = length * (d1 + d2 - dy - dy) / dx;
        Traits::Components(cache.coeff[1])[i] = length * (dy + dy + dy - d1 - d1 - d2);
        Traits::Components(cache.coeff[2])[i] = m1;
        Traits::Components(cache.coeff[3])[i] = lhsValue[i];
    }
    // Has to follow the loop: an infinite slope has just produced coefficients that are not
    // finite, and this replaces them with the constant.
    ApplyStepped(cache.coeff, lhs, rhs);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateMiss(float time) const
{
    // Too few keys for a segment: nothing, or the one key's value.
    if (m_Curve.size() < 2)
        return m_Curve.empty() ? CurveValueTraits<T>::Zero() : m_Curve[0].value;

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    if (time > last)
    {
        // Beyond a clamped end the value is constant, so one entry covers all later times. The
        // constant is evaluated at the end rather than read from the last key, which respects a
        // stepped last segment.
        if (m_PostInfinity == kInfinityClamp)
        {
            m_Cache.time = last;
            m_Cache.timeEnd = kInfinity;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = CurveValueTraits<T>::Zero();
            m_Cache.coeff[3] = EvaluateWithoutCache(last);
            return EvaluateCache(m_Cache, time);
        }
        if (m_PostInfinity == kInfinityRepeat)
        {
            // Caches the segment at its place in the current cycle. With keys at 0 and 2, time 5
            // wraps to 1 and the offset is 4, so the entry spans 4 to 6 and nearby times need no
            // wrapping.
            const float wrapped = first + Repeat(time - first, last - first);
            const int lhs = FindIndex(m_Cache, wrapped);
            CalculateCacheData(m_Cache, lhs, time - wrapped);
            return EvaluateCache(m_Cache, time);
        }
        // Ping-pong ends up here uncached: every other pass runs backwards, which a mere time
        // offset cannot express.
        return EvaluateWithoutCache(time);
    }
    if (time < first)
    {
        if (m_PreInfinity == kInfinityClamp)
        {
            // The span reaches 1000 seconds below the requested time, so moving further back still
            // finds this entry: with the first key at 0, time -5 covers -1005 to 0.
            m_Cache.time = time - 1000.0F;
            m_Cache.timeEnd = first;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = CurveValueTraits<T>::Zero();
            m_Cache.coeff[3] = EvaluateWithoutCache(first);
            return EvaluateCache(m_Cache, time);
        }
        if (m_PreInfinity == kInfinityRepeat)
        {
            const float wrapped = first + Repeat(time - first, last - first);
            const int lhs = FindIndex(m_Cache, wrapped);
            CalculateCacheData(m_Cache, lhs, time - wrapped);
            return EvaluateCache(m_Cache, time);
        }
        return EvaluateWithoutCache(time);
    }
    const int lhs = FindIndex(m_Cache, time);
    CalculateCacheData(m_Cache, lhs, 0.0F);
    return EvaluateCache(m_Cache, time);
}

// Reads m_Cache only as a hint for the search and never writes it, so EvaluateMiss can call it
// while filling the entry.
template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const
{
    if (m_Curve.size() < 2)
        return m_Curve.empty() ? CurveValueTraits<T>::Zero() : m_Curve[0].value;

    const float wrapped = WrapTime(time);
    const int lhsIndex = FindIndex(m_Cache, wrapped);
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[lhsIndex + 1];
    const float dx = rhs.time - lhs.time;
    // Two keys at one time (from a file) make a step there; the time itself
    // still belongs to the left key, as in the cached evaluation, unless the
    // segment is stepped (which the cache honours too).
    T result;
    if (dx == 0.0F)
    {
        result = lhs.value;
        ApplySteppedValue(result, lhs, rhs);
        return result;
    }
    const float s = (wrapped - lhs.time) / dx;
    // The interpolation runs over 0 to 1, so the slopes, given per unit of time, are scaled by the
    // segment's length.
    result = HermiteInterpolate(s, lhs.value, ScaleCurveValue(lhs.outSlope, dx), ScaleCurveValue(rhs.inSlope, dx),
                                rhs.value);
    // Must come last, as infinite slopes make the interpolated components meaningless.
    ApplySteppedValue(result, lhs, rhs);
    return result;
}

// Returns the left key of the segment for a time. It first tries the segments next to the hint, as
// playback mostly moves in small steps, then falls back to a binary search. Callers must have
// checked that there are at least two keys.
template<class T>
int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float time) const
{
    const int count = static_cast<int>(m_Curve.size());
    const int index = cache.index;
    if (index >= 0 && index < count)
    {
        if (time > m_Curve[index].time)
        {
            // The loop reads up to key index + 3; closer to the end the binary search takes over.
            if (index + 3 < count)
            {
                for (int j = index; j < index + 3; j++)
                {
                    if (time < m_Curve[j + 1].time)
                        return j;
                }
            }
        }
        else if (index >= 3)
        {
            for (int j = index - 1; j >= index - 3; j--)
            {
                if (time > m_Curve[j].time)
                    return j;
            }
        }
    }

    Keyframe probe;
    probe.time = time;
    // Takes the last key before the time, limited to 0 and count - 2 so that a right key exists.
    // With keys at 0, 1 and 2, time 1.5 gives 1, time 0 gives 0 rather than -1, and time 9 gives
    // 1.
    int i = static_cast<int>(std::lower_bound(m_Curve.begin(), m_Curve.end(), probe) - m_Curve.begin()) - 1;
    i = std::min(i, count - 2);
    i = std::max(i, 0);
    return i;
}

// Gives -1 at or beyond either end. That also covers empty and single-key curves, which have no
// time strictly inside their range.
template<class T>
int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const std::pair<float, float> range = GetRange();
    if (time <= range.first || time >= range.second)
        return -1;
    Cache noHint;
    noHint.index = -1;
    return FindIndex(noHint, time);
}

// Both end times count as inside and come back unchanged, so a looping curve asked for exactly its
// last time shows the last key, not the first.
template<class T>
float AnimationCurveTpl<T>::WrapTime(float time) const
{
    if (m_Curve.empty())
        return time;
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    std::int32_t code;
    float edge;
    if (time < first)
    {
        code = m_PreInfinity;
        edge = first;
    }
    else if (time > last)
    {
        code = m_PostInfinity;
        edge = last;
    }
    else
        return time;

    if (code == kInfinityClamp)
        return edge;
    const float length = last - first;
    if (code == kInfinityPingPong)
    {
        // Folds a cycle of twice the length back on itself. With keys from 0 to 2, time 3 gives r
        // = 3 and 2 - |3 - 2| = 1, on the way back; time 5 gives r = 1 and again 1.
        const float r = Repeat(time - first, 2.0F * length);
        return first + (length - std::fabs(r - length));
    }
    return first + Repeat(time - first, length);
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // An inverted range, so merging it with others by minimum and maximum changes nothing.
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetPlayableRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    const float start = m_PreInfinity == kInfinityClamp ? m_Curve.front().time : -kInfinity;
    const float end = m_PostInfinity == kInfinityClamp ? m_Curve.back().time : kInfinity;
    return std::make_pair(start, end);
}

// Searches by exact time but decides in rounded frames. -1 means that no suitable key was found or
// the curve is empty. sampleRate must not be zero.
template<class T>
int AnimationCurveTpl<T>::FindFirstFrame(int frame, float sampleRate) const
{
    if (m_Curve.empty())
        return -1;
    Keyframe probe;
    probe.time = static_cast<float>(frame) / sampleRate;
    const int found = static_cast<int>(std::lower_bound(m_Curve.begin(), m_Curve.end(), probe) - m_Curve.begin());
    const int lastIndex = static_cast<int>(m_Curve.size()) - 1;
    auto frameOf = [&](int k) { return RoundHalfAwayFromZero(m_Curve[k].time * sampleRate); };
    // At 30 frames a second, a last key at 0.33 lies just before frame 10's time, but 9.9 rounds
    // to 10, so it still counts.
    if (found > lastIndex)
        return frameOf(lastIndex) < frame ? -1 : lastIndex;
    if (frameOf(found) >= frame)
        return found;
    const int previous = std::max(found - 1, 0);
    return frameOf(previous) >= frame ? previous : -1;
}

// The counterpart for the last key at or before a frame. With keys at 0, 1 and 2 seconds and 30
// frames a second, frame 45 finds key 2 at frame 60, too late, and steps back to key 1 at frame
// 30. A frame before the first key gives -1.
template<class T>
int AnimationCurveTpl<T>::FindLastFrame(int frame, float sampleRate) const
{
    if (m_Curve.empty())
        return -1;
    Keyframe probe;
    probe.time = static_cast<float>(frame) / sampleRate;
    const int found = static_cast<int>(std::lower_bound(m_Curve.begin(), m_Curve.end(), probe) - m_Curve.begin());
    const int lastIndex = static_cast<int>(m_Curve.size()) - 1;
    auto frameOf = [&](int k) { return RoundHalfAwayFromZero(m_Curve[k].time * sampleRate); };
    if (found > lastIndex)
        return frameOf(lastIndex) > frame ? -1 : lastIndex;
    if (frameOf(found) <= frame)
        return found;
    const int previous = std::max(found - 1, 0);
    return frameOf(previous) <= frame ? previous : -1;
}

// Keeps the keys sorted and returns the new key's index, or -1 without changing the keys if one
// already has exactly that time. Keys at or after the new index move up by one.
template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    iterator position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key);
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    position = m_Curve.insert(position, key);
    return static_cast<int>(position - m_Curve.begin());
}

// last itself is not removed. Iterators from first onwards are invalid afterwards.
template<class T>
void AnimationCurveTpl<T>::RemoveKeys(const_iterator first, const_iterator last)
{
    InvalidateCache();
    m_Curve.erase(first, last);
}

// Takes the keys in the order given, and the searches rely on ascending times: call Sort
// afterwards if that is not certain. The range must not point into this curve's own keys.
template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Sort()
{
    // The sort is not stable, so two keys at one time may change places, which turns round the
    // step they form.
    std::sort(m_Curve.begin(), m_Curve.end());
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = WrapModeToCode(wrapMode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = WrapModeToCode(wrapMode);
    InvalidateCache();
}

// Any mode other than ping-pong and loop is stored as clamp, so CodeToWrapMode reads it back as
// kWrapModeClampForever.
template<class T>
std::int32_t AnimationCurveTpl<T>::WrapModeToCode(int wrapMode)
{
    if (wrapMode == kWrapModePingPong)
        return kInfinityPingPong;
    if (wrapMode == kWrapModeLoop)
        return kInfinityRepeat;
    return kInfinityClamp;
}

template<class T>
int AnimationCurveTpl<T>::CodeToWrapMode(std::int32_t code)
{
    if (code == kInfinityPingPong)
        return kWrapModePingPong;
    if (code == kInfinityRepeat)
        return kWrapModeLoop;
    return kWrapModeClampForever;
}

// The member bodies exist only in this file, so a curve of another value type needs its own line
// here or it will not link.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
