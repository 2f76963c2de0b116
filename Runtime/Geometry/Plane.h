#pragma once

#include <cmath>

#include "Runtime/Math/Vector3.h"

// The points p with Dot(normal, p) + distance = 0; the positive side is where
// the normal points.
class Plane
{
public:
    Vector3f normal;
    float distance;

    Plane()
        : normal(0.0F, 0.0F, 0.0F)
        , distance(0.0F)
    {
    }
    Plane(const Vector3f& inNormal, float inDistance)
        : normal(inNormal)
        , distance(inDistance)
    {
    }

    void Set(float a, float b, float c, float d)
    {
        normal.Set(a, b, c);
        distance = d;
    }

    // Signed: positive on the side the normal points to (in units of the
    // normal's length when it is not normalized).
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }

    // No check for a zero normal: the planes this is used on come from
    // projection matrices, which never give one.
    void Normalize()
    {
        float invMag = 1.0F / Magnitude(normal);
        normal *= invMag;
        distance *= invMag;
    }
};
