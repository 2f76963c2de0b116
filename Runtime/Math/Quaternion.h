#pragma once

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

// Rotation quaternion with the scalar part last: a unit (x, y, z, w) rotates by
// 2·acos(w) about (x, y, z), right-handed.
struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
        , w(1.0F)
    {
    }
    constexpr Quaternionf(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }
    explicit Quaternionf(const float* array)
        : x(array[0])
        , y(array[1])
        , z(array[2])
        , w(array[3])
    {
    }

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    Quaternionf& operator+=(const Quaternionf& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }
    Quaternionf& operator-=(const Quaternionf& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
        return *this;
    }
    Quaternionf& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Quaternionf& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    // Hamilton product this × q.
    Quaternionf& operator*=(const Quaternionf& q);

    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    static constexpr Quaternionf identity() { return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F); }
};

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator*(float s, const Quaternionf& q)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}

// Hamilton product: the rotation of b followed by the rotation of a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x * b.w + a.w * b.x + a.y * b.z - a.z * b.y, a.y * b.w + a.w * b.y + a.z * b.x - a.x * b.z,
                       a.z * b.w + a.w * b.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q)
{
    *this = *this * q;
    return *this;
}

// Rotates v by the rotation matrix of q.
inline Vector3f operator*(const Quaternionf& q, const Vector3f& v)
{
    const float m00 = 1.0F - 2.0F * (q.y * q.y + q.z * q.z);
    const float m10 = 2.0F * (q.x * q.y + q.w * q.z);
    const float m20 = 2.0F * (q.x * q.z - q.w * q.y);
    const float m01 = 2.0F * (q.x * q.y - q.w * q.z);
    const float m11 = 1.0F - 2.0F * (q.x * q.x + q.z * q.z);
    const float m21 = 2.0F * (q.y * q.z + q.w * q.x);
    const float m02 = 2.0F * (q.x * q.z + q.w * q.y);
    const float m12 = 2.0F * (q.y * q.z - q.w * q.x);
    const float m22 = 1.0F - 2.0F * (q.x * q.x + q.y * q.y);
    return Vector3f(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                    m20 * v.x + m21 * v.y + m22 * v.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(SqrMagnitude(q));
}

// No check: a zero quaternion gives non-finite values.
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}

inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float mag = Magnitude(q);
    if (mag < Vector3f::epsilon)
        return Quaternionf::identity();
    return q / mag;
}

inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
// The conjugate, not renormalised: exact for unit quaternions.
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q);
}

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 0.00001F)
{
    return SqrMagnitude(a - b) < epsilon || SqrMagnitude(a + b) < epsilon;
}

// Normalised linear interpolation along the shorter arc.
Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t);
// Spherical interpolation along the shorter arc; falls back to Lerp for nearby rotations.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);

// axis must be unit length; angle in radians.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);
// Normalises axis; a (near) zero axis gives the identity.
Quaternionf AxisAngleToQuaternionSafe(const Vector3f& axis, float angle);
void QuaternionToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angle);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);

// Euler angles are radians describing R = Ry(y)·Rx(x)·Rz(z).
Vector3f QuaternionToEuler(const Quaternionf& q);
Quaternionf EulerToQuaternion(const Vector3f& euler);

// from and to must be unit length.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// Normalises its arguments; a (near) zero argument gives the identity.
Quaternionf FromToQuaternionSafe(const Vector3f& lhs, const Vector3f& rhs);

// Returns false, leaving res untouched, where view is zero or parallel to up.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* res);
