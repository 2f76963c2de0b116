/*
 * Implements the vector operations that need branches or a rotation matrix: stepping towards a
 * target, turning, spherical blending and building perpendicular axes. RotateTowards and Slerp
 * treat direction and length separately, turning a unit vector and then scaling it. Both fall back
 * to straight-line methods when a length or the angle is too small to give a usable rotation axis.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>

// constexpr constructors make these constant-initialised, so other static
// initialisers can use them regardless of link order.
const Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::infinity());
const Vector3f Vector3f::zero(0.0F, 0.0F, 0.0F);
const Vector3f Vector3f::one(1.0F, 1.0F, 1.0F);
const Vector3f Vector3f::xAxis(1.0F, 0.0F, 0.0F);
const Vector3f Vector3f::yAxis(0.0F, 1.0F, 0.0F);
const Vector3f Vector3f::zAxis(0.0F, 0.0F, 1.0F);

namespace
{
// Near-parallel limit for the dot product of two unit vectors.
const float kParallelDot = 0.99999F;

Vector3f RotateAboutAxis(const Vector3f& v, const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m.MultiplyVector3(v);
}
} // namespace

float InverseSafe(float f)
{
    // A NaN fails this comparison too and so gives 0.
    if (std::fabs(f) > Vector3f::epsilon)
        return 1.0F / f;
    return 0.0F;
}

Vector3f InverseSafe(const Vector3f& v)
{
    return Vector3f(InverseSafe(v.x), InverseSafe(v.y), InverseSafe(v.z));
}

float ClampedMove(float lhs, float rhs, float maxDelta)
{
    // The sign of the gap picks the direction and maxDelta caps the step: 2 towards 10 by 3 gives
    // 5, and 10 towards 2 by 3 gives 7.
    float delta = rhs - lhs;
    if (delta > 0.0F)
        return lhs + std::min(delta, maxDelta);
    return lhs - std::min(-delta, maxDelta);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance)
{
    Vector3f delta = target - current;
    float sqrDistance = SqrMagnitude(delta);
    // Returning target itself makes the last step land exactly, without rounding error. Otherwise,
    // from (0,0,0) to (3,4,0) with maxDistance 2, 25 exceeds 4, the distance is 5 and the result
    // is (1.2, 1.6, 0).
    if (sqrDistance <= maxDistance * maxDistance)
        return target;
    float distance = std::sqrt(sqrDistance);
    if (distance <= Vector3f::epsilon)
        return target;
    return current + delta / distance * maxDistance;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitudeDelta)
{
    float currentMag = Magnitude(current);
    float targetMag = Magnitude(target);
    // A near-zero vector has no dependable direction to turn from or to.
    if (currentMag <= Vector3f::epsilon || targetMag <= Vector3f::epsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f a = current / currentMag;
    Vector3f b = target / targetMag;
    float dot = Dot(a, b);
    // Nearly parallel vectors have a cross product too short to normalise reliably into an axis.
    if (dot > kParallelDot)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f rotated;
    if (dot < -kParallelDot)
    {
        // Opposite directions: any perpendicular axis is as good as another.
        rotated = RotateAboutAxis(a, OrthoNormalVectorFast(a), maxRadians);
    }
    else
    {
        // The cap stops the turn at the target direction. The parallel checks above also keep dot
        // inside the range acos accepts.
        float angle = std::min(std::acos(dot), maxRadians);
        rotated = RotateAboutAxis(a, Normalize(Cross(a, b)), angle);
    }
    return rotated * ClampedMove(currentMag, targetMag, maxMagnitudeDelta);
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    float aMag = Magnitude(a);
    float bMag = Magnitude(b);
    if (aMag < Vector3f::epsilon || bMag < Vector3f::epsilon)
        return Lerp(a, b, t);

    // Length blends linearly while the angle advances by t: (1,0,0) and (0,3,0) at t 0.5 turn 45
    // degrees and get length 2.
    float lerpedMagnitude = aMag * (1.0F - t) + bMag * t;
    // The inputs are not unit vectors here, so dividing by both lengths yields the cosine.
    float dot = Dot(a, b) / (aMag * bMag);
    if (dot > kParallelDot)
        return Lerp(a, b, t);

    Vector3f aNormalized = a / aMag;
    Vector3f rotated;
    if (dot < -kParallelDot)
        rotated = RotateAboutAxis(aNormalized, OrthoNormalVectorFast(aNormalized), t * kPI);
    else
        rotated = RotateAboutAxis(aNormalized, Normalize(Cross(a, b)), t * std::acos(dot));
    return rotated * lerpedMagnitude;
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    const float kOneOverSqrt2 = 0.70710677F;
    // Splitting at 1/sqrt(2) keeps the square root's argument at about 0.5 or more for a unit n,
    // so the division is never by a tiny number. For (0,0,1) the result is (0,-1,0).
    if (std::fabs(n.z) > kOneOverSqrt2)
    {
        // Pick a vector in the y-z plane.
        float k = 1.0F / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0F, -n.z * k, n.y * k);
    }
    // Pick a vector in the x-y plane.
    float k = 1.0F / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0F);
}

void OrthoNormalize(Vector3f* inU, Vector3f* inV)
{
    Vector3f& u = *inU;
    Vector3f& v = *inV;

    float mag = Magnitude(u);
    if (mag > Vector3f::epsilon)
        u /= mag;
    else
        u = Vector3f(1.0F, 0.0F, 0.0F);

    // Subtracting the part of v that lies along u leaves the perpendicular rest. With u (1,0,0)
    // and v (3,4,0), dot is 3 and v becomes (0,4,0), then (0,1,0).
    float dot = Dot(u, v);
    v -= dot * u;
    mag = Magnitude(v);
    // v was zero or parallel to u, so a perpendicular is made up from u.
    if (mag < Vector3f::epsilon)
        v = OrthoNormalVectorFast(u);
    else
        v /= mag;
}

void OrthoNormalize(Vector3f* inU, Vector3f* inV, Vector3f* inW)
{
    Vector3f& u = *inU;
    Vector3f& v = *inV;
    Vector3f& w = *inW;

    float mag = Magnitude(u);
    if (mag > Vector3f::epsilon)
        u /= mag;
    else
        u = Vector3f(1.0F, 0.0F, 0.0F);

    float dot0 = Dot(u, v);
    v -= dot0 * u;
    mag = Magnitude(v);
    if (mag > Vector3f::epsilon)
        v /= mag;
    else
        v = OrthoNormalVectorFast(u);

    // Both projections are measured before w changes; u and v are already unit length and
    // perpendicular, so they can be removed one after the other.
    float dot1 = Dot(v, w);
    dot0 = Dot(u, w);
    w -= dot1 * v;
    w -= dot0 * u;
    mag = Magnitude(w);
    if (mag > Vector3f::epsilon)
        w /= mag;
    else
        w = Cross(u, v);
}
