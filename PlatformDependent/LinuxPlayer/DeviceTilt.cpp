/*
 * Turns held arrows and the stick into a gravity vector, and repeats the last vector on frames
 * that bring none of their own.
 */
#include "PlatformDependent/LinuxPlayer/DeviceTilt.h"

#include <algorithm>
#include <cmath>

namespace
{
float Clamp(float value)
{
    return std::max(-1.0F, std::min(1.0F, value));
}
} // namespace

Vector3f ComputeTilt(const TiltControls& controls, PresentationTurn turn)
{
    const float keysX = (controls.right ? kArrowTilt : 0.0F) - (controls.left ? kArrowTilt : 0.0F);
    const float keysY = (controls.up ? kArrowTilt : 0.0F) - (controls.down ? kArrowTilt : 0.0F);
    // Towards the picture's right and its top.
    const float right = Clamp(keysX + controls.stickX);
    const float away = Clamp(keysY - controls.stickY);
    const bool sideways = turn == kPresentationLandscape;
    const float x = sideways ? away : right;
    const float y = sideways ? -right : away;
    // Full tilt on both axes leaves 1 - 1 - 1 = -1, which must not reach sqrt; the right arrow
    // alone in landscape gives (0, -0.5, about -0.87).
    const float rest = 1.0F - x * x - y * y;
    const float z = rest > 0.0F ? -std::sqrt(rest) : 0.0F;
    return Vector3f(x, y, z);
}

bool HeldTilt::FrameSample(bool registered, Vector3f& sample)
{
    const bool arrived = m_ArrivedThisFrame;
    const bool first = !m_Started;
    // Cleared on every call, so one arrival holds back the repeat for one frame only.
    m_ArrivedThisFrame = false;
    m_Started = true;
    if (arrived || first || !registered)
        return false;
    sample = m_Last;
    return true;
}
