/*
 * Provides the three-float vector, its inline arithmetic and the declarations of the heavier
 * operations. Simple functions build on each other: Dot gives the squared length, Magnitude its
 * root, and the normalising functions divide by that. They differ in how they treat short vectors,
 * so the choice among them matters. Interpolating and stepping functions return new values, while
 * OrthoNormalize rewrites its arguments.
 */
#pragma once

#include <cmath>
#include <limits>

struct Vector3f
{
    float x, y, z;

    constexpr Vector3f()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
    {
    }
    constexpr Vector3f(float inX, float inY, float inZ)
        : x(inX)
        , y(inY)
        , z(inZ)
    {
    }
    // Reads three consecutive floats, so array must point to at least that many.
    explicit Vector3f(const float* array)
        : x(array[0])
        , y(array[1])
        , z(array[2])
    {
    }

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }
    void Set(const float* array)
    {
        x = array[0];
        y = array[1];
        z = array[2];
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // No range check: i must be 0 to 2, and the components must lie next to each other in
    // declaration order.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact comparison, under which -0 equals +0 and a NaN component equals nothing; use
    // CompareApproximately for computed values.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return x != v.x || y != v.y || z != v.z; }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // No check for zero: callers that may pass 0 use NormalizeSafe or InverseSafe.
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    // Length at or below which NormalizeSafe treats a vector as having no direction.
    static constexpr float epsilon = 0.00001F;
    static constexpr float infinity = std::numeric_limits<float>::infinity();
    static const Vector3f infinityVec;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator*(const Vector3f& v, float s)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator*(float s, const Vector3f& v)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator/(const Vector3f& v, float s)
{
    return Vector3f(v.x / s, v.y / s, v.z / s);
}

// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Perpendicular to both inputs, and zero when they are parallel. Order matters: x cross y gives
// +z, and swapping the arguments flips the sign.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}

// The length must not be zero, as nothing guards the division.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

inline Vector3f NormalizeSafe(const Vector3f& v)
{
    float mag = Magnitude(v);
    // A vector of length 0.000005 becomes zero here, whereas NormalizeFast would still scale it
    // up.
    if (mag > Vector3f::epsilon)
        return v / mag;
    return Vector3f(0.0F, 0.0F, 0.0F);
}

// 1 / sqrt(x), and 0 for 0 (and for anything not above 0), so a degenerate
// vector stays zero instead of turning into infinities.
inline float FastInvSqrt(float x)
{
    if (!(x > 0.0F))
        return 0.0F;
    return 1.0F / std::sqrt(x);
}

// v scaled by one reciprocal square root; the zero vector stays zero.
inline Vector3f NormalizeFast(const Vector3f& v)
{
    return v * FastInvSqrt(Dot(v, v));
}

inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// Where the components are equal the first argument's value stands (matters for -0 and +0).
inline Vector3f min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z);
}
inline Vector3f max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z);
}

// The weights make t 0 give from and t 1 give to; t is not clamped, so 1.5 goes past to by half
// the gap.
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return from * (1.0F - t) + to * t;
}

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float maxDist = 0.00001F)
{
    // Squared distance against squared limit, which saves a square root. The comparison is strict,
    // so a maxDist of 0 is never met.
    return SqrMagnitude(b - a) < maxDist * maxDist;
}

inline bool IsNormalized(const Vector3f& v, float epsilon = 0.00001F)
{
    // The tolerance applies to the squared length, so near 1 the length itself may be off by only
    // about half of epsilon.
    return std::fabs(SqrMagnitude(v) - 1.0F) <= epsilon;
}

inline bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// 1/f, or 0 where |f| is not above Vector3f::epsilon.
float InverseSafe(float f);
// Works per component: (2, 0, 4) gives (0.5, 0, 0.25).
Vector3f InverseSafe(const Vector3f& v);

// Moves lhs towards rhs by at most maxDelta.
float ClampedMove(float lhs, float rhs, float maxDelta);

// Steps in a straight line and returns target exactly once it is within maxDistance.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance);
// maxRadians limits the turn and maxMagnitudeDelta the change in length, independently of each
// other. If either vector is near zero, or the directions nearly agree, only maxMagnitudeDelta
// applies, as a straight step.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitudeDelta);
// t is not clamped. Nearly parallel or near-zero inputs are blended with Lerp instead.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// Keeps u's direction and bends v to fit it. Both pointers must be non-null and refer to different
// vectors, since u is changed before v is read.
void OrthoNormalize(Vector3f* u, Vector3f* v);
// Priority runs u, v, w: each is made perpendicular to those before it. A w with no usable
// remainder is replaced by Cross(u, v).
void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w);
