#pragma once

#include "Runtime/Math/Vector3.h"

// The keyboard's arrows and a gamepad's left stick stand in for tilting the
// phone: what they give is turned into the acceleration (in units of
// gravity) that a phone held that way would measure.
struct TiltControls
{
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    // The stick, -1 to 1 on each axis, y down as the pad reports it.
    float stickX = 0.0F;
    float stickY = 0.0F;
};

// How far one arrow key tilts, in units of gravity along the axis.
const float kArrowTilt = 0.5F;

// Flat on its back (0, 0, -1) when nothing is held; x and y clamped to -1..1
// with z taking up the rest of gravity.
Vector3f ComputeTilt(const TiltControls& controls);
