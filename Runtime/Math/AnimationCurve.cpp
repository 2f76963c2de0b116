#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>

template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    typename KeyframeContainer::iterator position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key);
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    position = m_Curve.insert(position, key);
    return static_cast<int>(position - m_Curve.begin());
}

template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Sort()
{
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

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
