/*
 * Builds and combines 3x3 rotation, scale and basis matrices, and turns them back into Euler
 * angles. The members mostly rebuild the whole matrix in place and return it for chaining, while
 * free functions do the rotation maths on plain float arrays or through a Matrix3x3f. Storage is
 * column-major, yet one helper writes row-major, so data crossing between them is copied by (row,
 * col). Inversion is delegated to the 4x4 code. Axes and directions handed to the rotation
 * builders must already be unit length, except in the look rotation, which normalises its own.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <utility>

// The constructor is constexpr and its arguments are constants, so both matrices are set before
// any dynamic initialiser runs and other static objects may copy them.
const Matrix3x3f Matrix3x3f::identity(1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 1.0F);
const Matrix3x3f Matrix3x3f::zero(0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F);

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            Get(row, col) = m.Get(row, col);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& lhs, const Matrix3x3f& rhs)
{
    // A separate result keeps both operands intact while they are read, which is what lets
    // operator*= pass *this as lhs, and lets m *= m work.
    Matrix3x3f res;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            res.Get(row, col) = lhs.Get(row, 0) * rhs.Get(0, col) + lhs.Get(row, 1) * rhs.Get(1, col) +
                                lhs.Get(row, 2) * rhs.Get(2, col);
    return res;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    *this = *this * other;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float f)
{
    for (float& e : m_Data)
        e *= f;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // Shares the pivoting inverse of the 4x4 case so both agree on what is singular.
    Matrix4x4f m(*this);
    // The inverse is worked in place on the 4x4 copy. The result is copied back whether or not it
    // succeeded, so the old contents are lost on failure too.
    bool success = InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr());
    *this = Matrix3x3f(m);
    return success;
}

void Matrix3x3f::InvertTranspose()
{
    // For a scale of (2, 1, 1) this leaves (0.5, 1, 1) on the diagonal; a pure rotation comes back
    // unchanged up to rounding.
    Invert();
    Transpose();
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    *this = Matrix3x3f(scale.x, 0.0F, 0.0F, 0.0F, scale.y, 0.0F, 0.0F, 0.0F, scale.z);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    *this = Matrix3x3f(inX.x, inY.x, inZ.x, inX.y, inY.y, inZ.y, inX.z, inY.z, inZ.z);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    *this = Matrix3x3f(inX.x, inX.y, inX.z, inY.x, inY.y, inY.z, inZ.x, inZ.y, inZ.z);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    GetRotMatrixNormVec(m_Data, axis.GetPtr(), angle);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    fromToRotation(from.GetPtr(), to.GetPtr(), mtx);
    // mtx is row-major and m_Data column-major. A straight memory copy would store the transpose,
    // which is the opposite rotation.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Get(row, col) = mtx[row][col];
    return *this;
}

// Axis-angle formula: cosine on the diagonal, axis products weighted by 1 - cos, and sine terms of
// opposite sign across the diagonal. For axis (0, 0, 1) and π/2, out[1] is 1 and out[3] is -1, so
// x turns onto y. An axis that is not unit length gives a matrix that is not a rotation.
void GetRotMatrixNormVec(float* out, const float* inVec, float radians)
{
    const float x = inVec[0];
    const float y = inVec[1];
    const float z = inVec[2];
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float t = 1.0F - c;

    out[0 + 0 * 3] = c + x * x * t;
    out[1 + 0 * 3] = z * s + x * y * t;
    out[2 + 0 * 3] = x * z * t - y * s;
    out[0 + 1 * 3] = x * y * t - z * s;
    out[1 + 1 * 3] = c + y * y * t;
    out[2 + 1 * 3] = x * s + y * z * t;
    out[0 + 2 * 3] = y * s + x * z * t;
    out[1 + 2 * 3] = y * z * t - x * s;
    out[2 + 2 * 3] = c + z * z * t;
}

void fromToRotation(const float from[3], const float to[3], float mtx[3][3])
{
    // Möller and Hughes, "Efficiently building a matrix to rotate one vector to another" (1999).
    const double kEpsilon = 0.000001;

    const float v[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                        from[0] * to[1] - from[1] * to[0]};
    const double e = static_cast<double>(from[0] * to[0] + from[1] * to[1] + from[2] * to[2]);

    // Nearly equal directions give the identity; the general case below would divide by a squared
    // cross product close to zero.
    if (e > 1.0 - kEpsilon)
    {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                mtx[row][col] = row == col ? 1.0F : 0.0F;
        return;
    }

    if (e < -1.0 + kEpsilon)
    {
        // Opposite vectors: the cross product vanishes, so rotate by π about an axis
        // built perpendicular to from. The matrix is symmetric.
        float left[3] = {0.0F, from[2], -from[1]};
        // left is from × (1, 0, 0), which vanishes when from lies along x; from × (0, 1, 0) then
        // takes its place.
        if (static_cast<double>(left[1] * left[1] + left[2] * left[2]) < kEpsilon)
        {
            left[0] = -from[2];
            left[1] = 0.0F;
            left[2] = from[0];
        }
        float invLength = 1.0F / std::sqrt(left[0] * left[0] + left[1] * left[1] + left[2] * left[2]);
        left[0] *= invLength;
        left[1] *= invLength;
        left[2] *= invLength;

        const float up[3] = {left[1] * from[2] - left[2] * from[1], left[2] * from[0] - left[0] * from[2],
                             left[0] * from[1] - left[1] * from[0]};

        for (int row = 0; row < 3; ++row)
        {
            for (int col = row; col < 3; ++col)
            {
                // Negates the from and left directions and keeps up. For from = (1, 0, 0), left is
                // (0, 0, 1), up is (0, 1, 0) and the result is diag(-1, 1, -1).
                float value = -from[row] * from[col] + up[row] * up[col] - left[row] * left[col];
                mtx[row][col] = value;
                mtx[col][row] = value;
            }
        }
        return;
    }

    const double vx = v[0];
    const double vy = v[1];
    const double vz = v[2];
    // For unit vectors the squared cross product is 1 - e², so h equals 1 / (1 + e). Turning x
    // onto y gives v = (0, 0, 1), e = 0 and h = 1.
    const double h = (1.0 - e) / (vx * vx + vy * vy + vz * vz);
    const double hvx = h * vx;
    const double hvz = h * vz;
    const double hvxy = hvx * vy;
    const double hvxz = hvx * vz;
    const double hvyz = hvz * vy;

    mtx[0][0] = static_cast<float>(e + hvx * vx);
    mtx[0][1] = static_cast<float>(hvxy - vz);
    mtx[0][2] = static_cast<float>(hvxz + vy);
    mtx[1][0] = static_cast<float>(hvxy + vz);
    mtx[1][1] = static_cast<float>(e + h * vy * vy);
    mtx[1][2] = static_cast<float>(hvyz - vx);
    mtx[2][0] = static_cast<float>(hvxz - vy);
    mtx[2][1] = static_cast<float>(hvyz + vx);
    mtx[2][2] = static_cast<float>(e + hvz * vz);
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m)
{
    Vector3f z = view;
    float mag = Magnitude(z);
    if (mag < Vector3f::epsilon)
        return false;
    z /= mag;

    Vector3f x = Cross(up, z);
    mag = Magnitude(x);
    if (mag < Vector3f::epsilon)
        return false;
    x /= mag;

    Vector3f y = Cross(z, x);
    // Written as a negated comparison so that NaN, which passes both length tests above, is
    // rejected here.
    if (!(std::fabs(SqrMagnitude(y) - 1.0F) < 0.000001F))
        return false;

    m->SetOrthoNormalBasis(x, y, z);
    return true;
}

namespace
{
// Folds each angle into about [-0.0001, 2π - 0.0001] so that tiny negative values
// from rounding do not jump to nearly 2π.
void MakePositive(Vector3f& euler)
{
    const float kNegativeFlip = -0.0001F;
    const float kPositiveFlip = 6.2830853F; // 2π - 0.0001 as a float

    // One turn is enough, since the angles come from asin and atan2 and lie within [-π, π]: -π/2
    // becomes 3π/2, while -0.00005 stays.
    for (int i = 0; i < 3; ++i)
    {
        if (euler[i] < kNegativeFlip)
            euler[i] += 6.2831855F;
        else if (euler[i] > kPositiveFlip)
            euler[i] -= 6.2831855F;
    }
}
} // namespace

bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& v)
{
    const float kHalfPi = 1.5707964F;
    // An asin of 0.999 is about 87.4 degrees, so pitches within roughly 2.6 degrees of vertical
    // are snapped to it.
    const float kGimbalLimit = 0.999F;

    // R = Ry·Rx·Rz puts -sin(x) at (1, 2).
    const float e = matrix.Get(1, 2);
    bool unique;
    if (e < kGimbalLimit)
    {
        if (e > -kGimbalLimit)
        {
            v.x = std::asin(-e);
            // Both arguments carry the same factor cos(x), positive in this branch, so it cancels
            // in atan2; the same holds for z.
            v.y = std::atan2(matrix.Get(0, 2), matrix.Get(2, 2));
            v.z = std::atan2(matrix.Get(1, 0), matrix.Get(1, 1));
            unique = true;
        }
        else
        {
            // x = π/2: only y - z is defined, so z is set to 0 and y carries it.
            v.x = kHalfPi;
            // With sin(x) = 1, elements (0, 1) and (0, 0) reduce to sin(y - z) and cos(y - z).
            v.y = std::atan2(matrix.Get(0, 1), matrix.Get(0, 0));
            v.z = 0.0F;
            unique = false;
        }
    }
    else
    {
        // x = -π/2: only y + z is defined, so z is set to 0 and y carries it.
        v.x = -kHalfPi;
        // Here element (0, 1) is -sin(y + z), hence the negation. The x of -π/2 leaves the
        // function as 3π/2 after folding.
        v.y = std::atan2(-matrix.Get(0, 1), matrix.Get(0, 0));
        v.z = 0.0F;
        unique = false;
    }
    MakePositive(v);
    return unique;
}
