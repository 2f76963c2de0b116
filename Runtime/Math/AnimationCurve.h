#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The stored form lives with the other math transfers
// (Runtime/Serialize/TransferFunctions/SerializeAnimationCurve.h).
template<class T>
struct SerializeTraits;

// One key of a curve. Keys order by time alone.
template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl()
        : time(0.0F)
        , value()
        , inSlope()
        , outSlope()
    {
    }
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime)
        , value(inValue)
        , inSlope()
        , outSlope()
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

// A keyframed curve over T (float, Vector3f, Quaternionf). Only the keys, the
// infinity codes and the evaluation cache's invalidation live here; the
// stored form is "AnimationCurve" (version 2): "m_Curve", "m_PreInfinity",
// "m_PostInfinity".
template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef std::vector<Keyframe> KeyframeContainer;

    // Stored codes for the behaviour outside the keys.
    enum
    {
        kInfinityPingPong = 0,
        kInfinityRepeat = 1,
        kInfinityClamp = 2
    };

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
            , coeff()
        {
        }
    };

    AnimationCurveTpl()
        : m_PreInfinity(kInfinityClamp)
        , m_PostInfinity(kInfinityClamp)
    {
    }

    static const char* GetTypeString() { return "AnimationCurve"; }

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

    // The index the key went to, or -1 when a key already has its time.
    int AddKey(const Keyframe& key);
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

private:
    friend struct SerializeTraits<AnimationCurveTpl<T>>;

    static std::int32_t WrapModeToCode(int wrapMode);
    static int CodeToWrapMode(std::int32_t code);

    Cache m_Cache;
    KeyframeContainer m_Curve;
    std::int32_t m_PreInfinity;
    std::int32_t m_PostInfinity;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef KeyframeTpl<float> Keyframe;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
