#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The stored form lives with the other math transfers
// (Runtime/Serialize/TransferFunctions/SerializeAnimationCurve.h).
template<class T>
struct SerializeTraits;
struct AnimationCurveTestAccess;

// Componentwise access to the value types curves hold, so that one formula
// serves floats, vectors and quaternions alike. Zero() is all components 0
// (a default quaternion is the identity, not zero).
template<class T>
struct CurveValueTraits;

template<>
struct CurveValueTraits<float>
{
    enum
    {
        kComponents = 1
    };
    static float* Components(float& value) { return &value; }
    static const float* Components(const float& value) { return &value; }
    static float Zero() { return 0.0F; }
};

template<>
struct CurveValueTraits<Vector3f>
{
    enum
    {
        kComponents = 3
    };
    static float* Components(Vector3f& value) { return value.GetPtr(); }
    static const float* Components(const Vector3f& value) { return value.GetPtr(); }
    static Vector3f Zero() { return Vector3f(0.0F, 0.0F, 0.0F); }
};

template<>
struct CurveValueTraits<Quaternionf>
{
    enum
    {
        kComponents = 4
    };
    static float* Components(Quaternionf& value) { return value.GetPtr(); }
    static const float* Components(const Quaternionf& value) { return value.GetPtr(); }
    static Quaternionf Zero() { return Quaternionf(0.0F, 0.0F, 0.0F, 0.0F); }
};

// One key of a curve. Keys order by time alone. A slope component of
// +infinity marks a stepped segment (float and vector curves).
template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl()
        : time(0.0F)
        , value(CurveValueTraits<T>::Zero())
        , inSlope(CurveValueTraits<T>::Zero())
        , outSlope(CurveValueTraits<T>::Zero())
    {
    }
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime)
        , value(inValue)
        , inSlope(CurveValueTraits<T>::Zero())
        , outSlope(CurveValueTraits<T>::Zero())
    {
    }

    friend bool operator<(const KeyframeTpl& lhs, const KeyframeTpl& rhs) { return lhs.time < rhs.time; }
};

// Wrap modes shared with clips and animation states.
enum
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};

// t - floor(t / length) * length. A zero-length range is a single time: the
// result is then 0 (an infinite quotient would have no floor to take).
inline float Repeat(float t, float length)
{
    if (length == 0.0F)
        return 0.0F;
    const float quotient = t / length;
    if (quotient >= -2147483648.0F && quotient < 2147483648.0F)
        return t - static_cast<float>(FloorfToInt(quotient)) * length;
    // Beyond the int range (or NaN): the same floor in float.
    return t - std::floor(quotient) * length;
}

// Every component of a curve value times factor.
template<class T>
T ScaleCurveValue(const T& value, float factor)
{
    T result = value;
    float* out = CurveValueTraits<T>::Components(result);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; i++)
        out[i] *= factor;
    return result;
}

// Half away from zero, for frame numbers: the integer part of v + 0.5 for
// v > 0, else minus that of 0.5 - v. NaN gives 0.
inline int RoundHalfAwayFromZero(float value)
{
    if (value != value)
        return 0;
    if (value > 0.0F)
        return FloorfToInt(value + 0.5F);
    return -FloorfToInt(0.5F - value);
}

// The cubic Hermite basis: p0 and p1 the end values, m0 and m1 the end
// tangents scaled to the segment, s in [0, 1].
inline float HermiteInterpolate(float s, float p0, float m0, float m1, float p1)
{
    const float s2 = s * s;
    const float s3 = s * s2;
    return p0 + (2.0F * s3 - 3.0F * s2) * p0 + (s3 - 2.0F * s2 + s) * m0 + (s3 - s2) * m1 +
           (3.0F * s2 - 2.0F * s3) * p1;
}

template<class T>
T HermiteInterpolate(float s, const T& p0, const T& m0, const T& m1, const T& p1)
{
    const float s2 = s * s;
    const float s3 = s * s2;
    const float a = 2.0F * s3 - 3.0F * s2 + 1.0F;
    const float b = s3 - 2.0F * s2 + s;
    const float c = s3 - s2;
    const float d = 3.0F * s2 - 2.0F * s3;
    T result = CurveValueTraits<T>::Zero();
    float* out = CurveValueTraits<T>::Components(result);
    const float* v0 = CurveValueTraits<T>::Components(p0);
    const float* t0 = CurveValueTraits<T>::Components(m0);
    const float* t1 = CurveValueTraits<T>::Components(m1);
    const float* v1 = CurveValueTraits<T>::Components(p1);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; i++)
        out[i] = v0[i] * a + t0[i] * b + t1[i] * c + v1[i] * d;
    return result;
}

// A keyframed curve over T (float, Vector3f, Quaternionf): keys in ascending
// time, the behaviour before the first and after the last key, and a cache of
// the cubic last evaluated. The stored form is "AnimationCurve" (version 2):
// "m_Curve", "m_PreInfinity", "m_PostInfinity".
template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef std::vector<Keyframe> KeyframeContainer;
    typedef typename KeyframeContainer::iterator iterator;
    typedef typename KeyframeContainer::const_iterator const_iterator;

    // Stored codes for the behaviour outside the keys.
    enum
    {
        kInfinityPingPong = 0,
        kInfinityRepeat = 1,
        kInfinityClamp = 2
    };

    // One segment's cubic: value = coeff[3] + t(coeff[2] + t(coeff[1] + t coeff[0]))
    // with t = query time - time, answering queries strictly inside (time, timeEnd).
    struct Cache
    {
        std::int32_t index;
        float time;
        float timeEnd;
        T coeff[4];

        Cache()
            : index(0)
            , time(std::numeric_limits<float>::infinity())
            , timeEnd(0.0F)
        {
            for (int i = 0; i < 4; i++)
                coeff[i] = CurveValueTraits<T>::Zero();
        }
    };

    AnimationCurveTpl()
        : m_PreInfinity(kInfinityClamp)
        , m_PostInfinity(kInfinityClamp)
    {
    }

    static const char* GetTypeString() { return "AnimationCurve"; }

    // The value at `time`. Repeated queries inside one segment (or one clamped
    // or repeated stretch outside the keys) are answered from the cache. A
    // curve without keys answers zero and one with a single key its value.
    T Evaluate(float time) const
    {
        if (m_Cache.time < time && time < m_Cache.timeEnd)
            return EvaluateCache(m_Cache, time);
        return EvaluateMiss(time);
    }
    // The same without filling the cache (its index serves as a search hint).
    T EvaluateWithoutCache(float time) const;

    // Any key or code change makes the cache answer nothing.
    void InvalidateCache()
    {
        m_Cache.index = 0;
        m_Cache.time = std::numeric_limits<float>::infinity();
    }
    const Cache& GetCache() const { return m_Cache; }

    bool IsValid() const { return m_Curve.size() > 1; }
    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    const_iterator begin() const { return m_Curve.begin(); }
    const_iterator end() const { return m_Curve.end(); }

    // Replaces one key in place; the caller keeps the times in order.
    void SetKey(int index, const Keyframe& key)
    {
        m_Curve[index] = key;
        InvalidateCache();
    }
    // The index the key went to, or -1 when a key already has its time.
    int AddKey(const Keyframe& key);
    void RemoveKeys(const_iterator first, const_iterator last);
    void ClearKeys() { RemoveKeys(m_Curve.begin(), m_Curve.end()); }
    // Takes over `keys` as they come (no sort), leaving the old keys in it.
    void SwapKeys(KeyframeContainer& keys)
    {
        m_Curve.swap(keys);
        InvalidateCache();
    }
    // Replaces every key; the keys are taken as they come (no sort).
    void Assign(const Keyframe* begin, const Keyframe* end);
    void Sort();

    // Wrap modes in and out; stored as codes.
    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const { return CodeToWrapMode(m_PreInfinity); }
    int GetPostInfinity() const { return CodeToWrapMode(m_PostInfinity); }
    std::int32_t GetPreInfinityCode() const { return m_PreInfinity; }
    std::int32_t GetPostInfinityCode() const { return m_PostInfinity; }

    // (first key time, last key time); (+inf, -inf) without keys.
    std::pair<float, float> GetRange() const;
    // The range, open (infinite) on a side that does not clamp.
    std::pair<float, float> GetPlayableRange() const;

    // The left key of the segment holding `time`, or -1 at or outside the keys.
    int FindIndex(float time) const;
    // The same searched from the cache's index first; never -1 (clamped to
    // the first and last segments).
    int FindIndex(const Cache& cache, float time) const;
    // Fills `cache` with segment (lhs, lhs + 1) shifted by timeOffset.
    void CalculateCacheData(Cache& cache, int lhs, float timeOffset) const;
    // A time mapped into the key range by the infinity codes.
    float WrapTime(float time) const;

    // Key indices for cutting the curve at frames (-1: none).
    int FindFirstFrame(int frame, float sampleRate) const;
    int FindLastFrame(int frame, float sampleRate) const;

private:
    friend struct SerializeTraits<AnimationCurveTpl<T>>;
    // Tests reach the cache through it to tell a cache hit from a miss.
    friend struct AnimationCurveTestAccess;

    static T EvaluateCache(const Cache& cache, float time)
    {
        const float t = time - cache.time;
        T result = CurveValueTraits<T>::Zero();
        float* out = CurveValueTraits<T>::Components(result);
        const float* c0 = CurveValueTraits<T>::Components(cache.coeff[0]);
        const float* c1 = CurveValueTraits<T>::Components(cache.coeff[1]);
        const float* c2 = CurveValueTraits<T>::Components(cache.coeff[2]);
        const float* c3 = CurveValueTraits<T>::Components(cache.coeff[3]);
        for (int i = 0; i < CurveValueTraits<T>::kComponents; i++)
            out[i] = c3[i] + t * (c2[i] + t * (c1[i] + t * c0[i]));
        return result;
    }
    T EvaluateMiss(float time) const;

    static std::int32_t WrapModeToCode(int wrapMode);
    static int CodeToWrapMode(std::int32_t code);

    mutable Cache m_Cache;
    KeyframeContainer m_Curve;
    std::int32_t m_PreInfinity;
    std::int32_t m_PostInfinity;
};

// A segment that jumps at its start (left out-slope +infinity) or holds until
// its end (right in-slope +infinity) is a constant, per component; float and
// vector curves only.
void SetupStepped(float* coeff, const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs);
void SetupStepped(Vector3f* coeff, const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs);

typedef AnimationCurveTpl<float> AnimationCurve;
typedef KeyframeTpl<float> Keyframe;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
