#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoTypes.h"

// Physics records whose managed layout differs from the engine's own, in the
// managed layout: the bindings copy them field by field.

// The managed JointMotor: freeSpin is a 16-bit boolean there, a 32-bit flag
// in the engine's record.
struct MonoJointMotor
{
    float targetVelocity;
    float force;
    int16_t freeSpin;
};

// The managed WheelHit: the collider slot holds the managed collider (the
// engine's record holds the native one).
struct MonoWheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    MonoObject* collider;
};
