/*
 * Builds directions, disc points and rotations from draws of the caller's generator, whose state
 * advances with each draw.
 */
#include "Runtime/Export/ScriptingRandom.h"

#include <cmath>

#include "Runtime/Math/MathUtility.h"

Vector2f RandomUnitVector2(Rand& r)
{
    // A draw of 0.25 gives three quarters of a turn, so the direction points along -y.
    const float angle = (1.0F - r.GetFloat()) * kTwoPI;
    return Vector2f(std::cos(angle), std::sin(angle));
}

Vector2f RandomPointInsideUnitCircle(Rand& r)
{
    Vector2f direction = RandomUnitVector2(r);
    // The square root spreads the points evenly over the disc's area.
    const float radius = std::pow(1.0F - r.GetFloat(), 0.5F);
    direction *= radius;
    return direction;
}

Quaternionf RandomQuaternion(Rand& r)
{
    Quaternionf q;
    q.x = 1.0F - 2.0F * r.GetFloat();
    q.y = 1.0F - 2.0F * r.GetFloat();
    q.z = 1.0F - 2.0F * r.GetFloat();
    q.w = 1.0F - 2.0F * r.GetFloat();
    q = NormalizeSafe(q);
    // q and -q are the same rotation, so flipping all four signs gives w >= 0 without changing the
    // result.
    if (q.w < 0.0F)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return q;
}
