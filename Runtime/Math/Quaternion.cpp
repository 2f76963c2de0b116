/*
 * Interpolates rotation quaternions and converts them to and from axis and angle, matrices, Euler
 * angles and direction pairs. WriteRotation holds the matrix formula for both matrix sizes, and
 * the 3x3 MatrixToQuaternion is the way back that the 4x4, from-to and look-rotation conversions
 * share. Inputs are mostly assumed to be unit length; the Safe variants normalise their vectors
 * first and fall back to the identity.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/MathUtility.h"

#include <cmath>

Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    // q and -q are the same rotation: take the one on q1's side for the shorter arc.
    Quaternionf to = q2;
    if (Dot(q1, q2) < 0.0F)
        to = -q2;
    // t is not clamped. For unit inputs and t from 0 to 1 the sign flip keeps the blend at least
    // about 0.707 long, so Normalize does not divide by zero.
    return Normalize(q1 + t * (to - q1));
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    float dot = Dot(q1, q2);
    Quaternionf to = q2;
    if (dot < 0.0F)
    {
        dot = -dot;
        to = -q2;
    }

    // Close rotations make sin(θ) tiny; the normalised lerp is indistinguishable there.
    if (dot < 0.95F)
    {
        // A dot of 0.95 is an angle of about 0.32 here, or some 36 degrees of actual rotation,
        // since quaternions carry half angles.
        float angle = std::acos(dot);
        // The weights are 1 and 0 at t = 0 and 0 and 1 at t = 1. Nothing is renormalised, so the
        // result is unit length only if the inputs are.
        return (q1 * std::sin((1.0F - t) * angle) + to * std::sin(t * angle)) / std::sin(angle);
    }
    // to already lies on q1's side, so Lerp does not flip it again.
    return Lerp(q1, to, t);
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    // Quaternions store half the angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
    float halfAngle = angle * 0.5F;
    float s = std::sin(halfAngle);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

Quaternionf AxisAngleToQuaternionSafe(const Vector3f& axis, float angle)
{
    float mag = Magnitude(axis);
    // A NaN length fails this test as well and ends in the identity.
    if (mag > 0.000001F)
        return AxisAngleToQuaternion(axis / mag, angle);
    return Quaternionf::identity();
}

// The angle lies between 0 and 2 pi. The sign of q matters: -q gives the opposite axis and 2 pi
// minus the angle.
void QuaternionToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angle)
{
    // Rounding can push w of a unit quaternion just past ±1, where acos has no value.
    const float w = Clamp(q.w, -1.0F, 1.0F);
    *angle = 2.0F * std::acos(w);
    if (std::fabs(*angle) < 0.000001F)
    {
        // No rotation: any axis will do.
        *axis = Vector3f::xAxis;
        return;
    }
    const float sinHalfAngle = std::sqrt(1.0F - w * w);
    if (!(sinHalfAngle > 0.0F))
    {
        // w = -1 is a full turn, again without a defined axis.
        *axis = Vector3f::xAxis;
        return;
    }
    float div = 1.0F / sinHalfAngle;
    *axis = Vector3f(q.x * div, q.y * div, q.z * div);
}

namespace
{
// Works for any type whose Get(row, col) returns a writable reference. Only the upper 3x3 block is
// written, and it is a pure rotation only for a unit q.
template<class Matrix>
void WriteRotation(const Quaternionf& q, Matrix& m)
{
    m.Get(0, 0) = 1.0F - 2.0F * (q.y * q.y + q.z * q.z);
    m.Get(1, 0) = 2.0F * (q.x * q.y + q.w * q.z);
    m.Get(2, 0) = 2.0F * (q.x * q.z - q.w * q.y);
    m.Get(0, 1) = 2.0F * (q.x * q.y - q.w * q.z);
    m.Get(1, 1) = 1.0F - 2.0F * (q.x * q.x + q.z * q.z);
    m.Get(2, 1) = 2.0F * (q.y * q.z + q.w * q.x);
    m.Get(0, 2) = 2.0F * (q.x * q.z + q.w * q.y);
    m.Get(1, 2) = 2.0F * (q.y * q.z - q.w * q.x);
    m.Get(2, 2) = 1.0F - 2.0F * (q.x * q.x + q.y * q.y);
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    WriteRotation(q, m);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    WriteRotation(q, m);
    // Filling in the rest lets callers pass a matrix with arbitrary old contents, as SetTR does.
    m.Get(3, 0) = 0.0F;
    m.Get(3, 1) = 0.0F;
    m.Get(3, 2) = 0.0F;
    m.Get(0, 3) = 0.0F;
    m.Get(1, 3) = 0.0F;
    m.Get(2, 3) = 0.0F;
    m.Get(3, 3) = 1.0F;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    // Ken Shoemake's method: take the square root of the largest of 4w², 4x², 4y², 4z²
    // so that the division below is well conditioned.
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation the trace is 4w² - 1, so this branch means |w| is above one half and root
    // above 1. The identity has trace 3, giving root 2 and w = 1.
    if (trace > 0.0F)
    {
        float root = std::sqrt(trace + 1.0F);
        q.w = 0.5F * root;
        root = 0.5F / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * root;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * root;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * root;
    }
    else
    {
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        // Compares with the winner so far, leaving i at the largest diagonal entry and so at the
        // largest of x, y and z.
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];

        // The radicand is four times the square of component i. A half turn about x has diagonal
        // (1, -1, -1), which gives 4, root 2 and x = 1.
        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0F);
        float* component[3] = {&q.x, &q.y, &q.z};
        *component[i] = 0.5F * root;
        root = 0.5F / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * root;
        *component[j] = (m.Get(j, i) + m.Get(i, j)) * root;
        *component[k] = (m.Get(k, i) + m.Get(i, k)) * root;
    }
    // Removes length error from rounding or from a matrix that is not quite orthonormal.
    q = Normalize(q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    MatrixToQuaternion(Matrix3x3f(m), q);
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const Quaternionf qx(std::sin(euler.x * 0.5F), 0.0F, 0.0F, std::cos(euler.x * 0.5F));
    const Quaternionf qy(0.0F, std::sin(euler.y * 0.5F), 0.0F, std::cos(euler.y * 0.5F));
    const Quaternionf qz(0.0F, 0.0F, std::sin(euler.z * 0.5F), std::cos(euler.z * 0.5F));
    // The rightmost factor acts first: z, then x, then y. Reordering the product would break the
    // match with QuaternionToEuler.
    return (qy * qx) * qz;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToQuaternionSafe(const Vector3f& lhs, const Vector3f& rhs)
{
    float lhsMag = Magnitude(lhs);
    float rhsMag = Magnitude(rhs);
    if (lhsMag < Vector3f::epsilon || rhsMag < Vector3f::epsilon)
        return Quaternionf::identity();
    // Dividing by the lengths supplies the unit vectors FromToQuaternion requires; the check above
    // keeps zero lengths out.
    return FromToQuaternion(lhs / lhsMag, rhs / rhsMag);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* res)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *res);
    return true;
}
