/*
 * Builds, combines, applies and inverts 4x4 float transforms held as 16 floats, column after
 * column. Builders such as SetScale, SetTRS and SetPerspective overwrite the whole matrix, whereas
 * Scale, Translate and operator*= multiply onto the right of what is there, so the added step acts
 * on a point first. Products run through MultiplyMatrices4x4, which needs a separate result
 * buffer, and both operators give it a local one. Inversion is either a pivoting elimination for
 * general matrices or a cofactor formula for affine ones; both zero the output and return false
 * when they give up.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <cstring>
#include <utility>

// The default constructor yields the identity and is constexpr, so this constant is ready before
// dynamic initialisers of other globals run.
const Matrix4x4f Matrix4x4f::identity;

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& other)
{
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, col) = other.Get(row, col);
        Get(3, col) = 0.0F;
    }
    // This constructor has no initialiser for m_Data, so the loop's twelve writes and these four
    // must together cover all 16 elements.
    m_Data[12] = 0.0F;
    m_Data[13] = 0.0F;
    m_Data[14] = 0.0F;
    m_Data[15] = 1.0F;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0F;
    return *this;
}

void MultiplyMatrices4x4(const float* lhs, const float* rhs, float* res)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            // lhs advances by 4 to walk along a row, rhs by 1 to walk down a column. For row 1,
            // col 2 the target is res[9], summed from lhs[1], lhs[5], lhs[9], lhs[13] and rhs[8]
            // to rhs[11]. Inputs are still read after the first store, so a shared buffer would
            // corrupt later sums.
            res[col * 4 + row] = lhs[0 * 4 + row] * rhs[col * 4 + 0] + lhs[1 * 4 + row] * rhs[col * 4 + 1] +
                                 lhs[2 * 4 + row] * rhs[col * 4 + 2] + lhs[3 * 4 + row] * rhs[col * 4 + 3];
        }
    }
}

Matrix4x4f operator*(const Matrix4x4f& lhs, const Matrix4x4f& rhs)
{
    Matrix4x4f res;
    MultiplyMatrices4x4(lhs.GetPtr(), rhs.GetPtr(), res.GetPtr());
    return res;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    // Goes through a temporary so that the product is the same as operator* even
    // when other is this matrix.
    float res[16];
    MultiplyMatrices4x4(m_Data, other.m_Data, res);
    std::memcpy(m_Data, res, sizeof(m_Data));
    return *this;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    const float x = m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12];
    const float y = m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13];
    const float z = m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14];
    const float w = m_Data[3] * p.x + m_Data[7] * p.y + m_Data[11] * p.z + m_Data[15];
    // The negated comparison also catches a NaN w. A negative w passes, so a point behind the eye
    // is still divided and reported as true.
    if (!(std::fabs(w) > 1.0e-7F))
    {
        out = Vector3f(0.0F, 0.0F, 0.0F);
        return false;
    }
    const float invW = 1.0F / w;
    out = Vector3f(x * invW, y * invW, z * invW);
    return true;
}

Vector3f Matrix4x4f::InverseMultiplyPoint3Affine(const Vector3f& p) const
{
    // The forward transform rotates and then translates, so the translation has to come off before
    // the rotation is undone.
    Vector3f v(p.x - m_Data[12], p.y - m_Data[13], p.z - m_Data[14]);
    return InverseMultiplyVector3Affine(v);
}

Vector3f Matrix4x4f::InverseMultiplyVector3Affine(const Vector3f& v) const
{
    // Each component is the dot product of v with one column, which is multiplication by the
    // transpose. Scale breaks this: with columns of length 2 the result is 4 times the true
    // inverse.
    return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                    m_Data[4] * v.x + m_Data[5] * v.y + m_Data[6] * v.z,
                    m_Data[8] * v.x + m_Data[9] * v.y + m_Data[10] * v.z);
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting at row + 1 visits each off-diagonal pair once; a full loop would swap every pair
    // twice and change nothing.
    for (int row = 0; row < 4; ++row)
        for (int col = row + 1; col < 4; ++col)
            std::swap(Get(row, col), Get(col, row));
    return *this;
}

bool Matrix4x4f::Invert_Full()
{
    // Working in place is possible because the input is copied before any output is written. On
    // failure the previous contents are lost.
    return InvertMatrix4x4_Full(m_Data, m_Data);
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetIdentity();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Scales whole columns, fourth row included, so the result is also right for projective
    // matrices. Column 3 stays, because the scale acts before the existing translation.
    for (int row = 0; row < 4; ++row)
    {
        m_Data[0 * 4 + row] *= s.x;
        m_Data[1 * 4 + row] *= s.y;
        m_Data[2 * 4 + row] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Adds the matrix times (t, 0) to the last column, so t is measured in the matrix's own axes:
    // after a scale of 2, translating by (1, 0, 0) moves the position by 2.
    for (int row = 0; row < 4; ++row)
        m_Data[3 * 4 + row] += m_Data[0 * 4 + row] * t.x + m_Data[1 * 4 + row] * t.y + m_Data[2 * 4 + row] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    // QuaternionToMatrix writes all 16 elements and zeroes the translation, so SetPosition must
    // follow it.
    QuaternionToMatrix(q, *this);
    SetPosition(pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    // Scaling columns puts the scale before the rotation. The fourth row is 0 in these columns, so
    // three rows are enough.
    for (int row = 0; row < 3; ++row)
    {
        m_Data[0 * 4 + row] *= s.x;
        m_Data[1 * 4 + row] *= s.y;
        m_Data[2 * 4 + row] *= s.z;
    }
    SetPosition(pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    // The inverse of T·R is the inverse rotation times the opposite translation, and Translate
    // multiplies on the right as that needs. Inverse is only the conjugate, so q must be unit
    // length.
    QuaternionToMatrix(Inverse(q), *this);
    Translate(Vector3f(-pos.x, -pos.y, -pos.z));
    return *this;
}

// The axes become rows, the transpose of the matrix that has them as columns. That equals the
// inverse only while they are unit length and mutually perpendicular.
Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    *this = Matrix4x4f(inX.x, inX.y, inX.z, 0.0F, inY.x, inY.y, inY.z, 0.0F, inZ.x, inZ.y, inZ.z, 0.0F, 0.0F, 0.0F,
                       0.0F, 1.0F);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // Half the field of view in radians: 60 degrees gives pi / 6 and a cotangent of about 1.732.
    // fovY and aspect must not be 0, and zNear must differ from zFar.
    const float angle = ((fovY * 0.5F) / 360.0F) * 2.0F * kPI;
    const float cotangent = std::cos(angle) / std::sin(angle);
    const float deltaZ = zNear - zFar;

    SetZero();
    Get(0, 0) = cotangent / aspect;
    Get(1, 1) = cotangent;
    // With zNear 1 and zFar 3 these two entries are -2 and -3. A point at z = -1 gets clip z -1
    // with w 1, and one at z = -3 gets 3 with w 3, so depth runs from -1 to 1 after the division.
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = zFar * 2.0F * zNear / deltaZ;
    Get(3, 2) = -1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetIdentity();
    const float deltaX = right - left;
    const float deltaY = top - bottom;
    const float deltaZ = zFar - zNear;

    // Each axis is scaled to a length of 2 and then centred: left 0 and right 4 give 0.5 and -1,
    // taking x = 0 to -1 and x = 4 to 1. Opposite bounds must differ. The z scale is negative
    // because the view looks down -z.
    Get(0, 0) = 2.0F / deltaX;
    Get(0, 3) = -(right + left) / deltaX;
    Get(1, 1) = 2.0F / deltaY;
    Get(1, 3) = -(top + bottom) / deltaY;
    Get(2, 2) = -2.0F / deltaZ;
    Get(2, 3) = -(zFar + zNear) / deltaZ;
    return *this;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int i = 0; i < 16; ++i)
    {
        // The test is strict and negated, so a NaN element gives false, and so does an epsilon of
        // 0 even for an exact identity.
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) < epsilon))
            return false;
    }
    return true;
}

void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count)
{
    // Each result is complete before it is stored, so out may be the same array as in.
    for (int i = 0; i < count; ++i)
        out[i] = matrix.MultiplyPoint3(in[i]);
}

void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = matrix.MultiplyVector3(in[i]);
}

namespace
{
// One row of the augmented system [A | I]: four columns of A, then four of the inverse.
typedef float AugmentedRow[8];

// Subtracts factor times the pivot row from row, from column first on. Columns where
// the pivot row holds an exact 0 are skipped: in the right half most of them are.
void EliminateRow(const float* pivotRow, float* row, float factor, int first)
{
    // The caller passes pivot + 1, so the entry under the pivot keeps its stale value; nothing
    // reads it afterwards.
    for (int col = first; col < 8; ++col)
    {
        const float s = pivotRow[col];
        if (col >= 4 && s == 0.0F)
            continue;
        row[col] -= factor * s;
    }
}
} // namespace

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    AugmentedRow wtmp[4];
    // Rows are exchanged by swapping these pointers. Both halves of a row move together, so no
    // reordering has to be undone at the end.
    float* r[4] = {wtmp[0], wtmp[1], wtmp[2], wtmp[3]};

    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            r[row][col] = in[col * 4 + row];
            r[row][col + 4] = row == col ? 1.0F : 0.0F;
        }
    }

    bool singular = false;
    for (int pivot = 0; pivot < 4 && !singular; ++pivot)
    {
        // One bubble pass from the bottom lifts the largest entry of this column to the
        // pivot row; on ties the upper row stays.
        for (int row = 3; row > pivot; --row)
        {
            if (std::fabs(r[row][pivot]) > std::fabs(r[row - 1][pivot]))
                std::swap(r[row], r[row - 1]);
        }
        // A zero here means the column is zero from this row down. Only an exact 0 counts, so a
        // nearly singular matrix goes through.
        if (r[pivot][pivot] == 0.0F)
        {
            singular = true;
            break;
        }
        if (pivot == 3)
            break;

        const float* pivotRow = r[pivot];
        float factors[4];
        // The pivot is the largest entry left in its column, so factors stay within -1 to 1, which
        // limits the growth of rounding errors.
        for (int row = pivot + 1; row < 4; ++row)
            factors[row] = r[row][pivot] / pivotRow[pivot];
        for (int row = pivot + 1; row < 4; ++row)
            EliminateRow(pivotRow, r[row], factors[row], pivot + 1);
    }

    if (singular)
    {
        for (int i = 0; i < 16; ++i)
            out[i] = 0.0F;
        return false;
    }

    // Back substitution, bottom row first.
    float s = 1.0F / r[3][3];
    // Only the right half is updated from here on; the left half is treated as already reduced.
    for (int col = 4; col < 8; ++col)
        r[3][col] *= s;

    for (int pivot = 2; pivot >= 0; --pivot)
    {
        // Clear column pivot + 1 .. 3 from this row using the finished rows below,
        // the last one folded together with the division by the pivot.
        for (int done = 3; done > pivot + 1; --done)
        {
            const float m = r[pivot][done];
            for (int col = 4; col < 8; ++col)
                r[pivot][col] -= r[done][col] * m;
        }
        // For pivot 0 the loop above used rows 3 and 2, leaving row 1 for this step; for pivot 2
        // the loop does not run at all.
        const float m = r[pivot][pivot + 1];
        s = 1.0F / r[pivot][pivot];
        for (int col = 4; col < 8; ++col)
            r[pivot][col] = s * (r[pivot][col] - r[pivot + 1][col] * m);
    }

    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            out[col * 4 + row] = r[row][col + 4];
    return true;
}

bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    auto IN = [in](int row, int col) { return in[col * 4 + row]; };

    // Accumulating the positive and negative terms apart keeps the cancellation in
    // one final addition.
    float pos = 0.0F;
    float neg = 0.0F;
    // The six signed products of the 3x3 determinant. The input's fourth row is never read, so a
    // projective one would be ignored silently.
    const float terms[6] = {IN(0, 0) * IN(1, 1) * IN(2, 2),  IN(1, 0) * IN(2, 1) * IN(0, 2),
                            IN(2, 0) * IN(0, 1) * IN(1, 2),  -IN(2, 0) * IN(1, 1) * IN(0, 2),
                            -IN(1, 0) * IN(0, 1) * IN(2, 2), -IN(0, 0) * IN(2, 1) * IN(1, 2)};
    for (float t : terms)
    {
        if (t >= 0.0F)
            pos += t;
        else
            neg += t;
    }
    const float det = pos + neg;

    const float det2 = det * det;
    // Rejects determinants below about 3.2e-13 in size. The limit is absolute: a uniform scale of
    // 1e-5 has determinant 1e-15 and is refused, although it is invertible.
    if (static_cast<double>(det2) < 1e-25)
    {
        for (int i = 0; i < 16; ++i)
            out[i] = 0.0F;
        return false;
    }

    // in is read until the translation is done, so the result is built apart and out may be the
    // same array.
    float res[16];
    auto OUT = [&res](int row, int col) -> float& { return res[col * 4 + row]; };

    // Each entry is a signed 2x2 minor of the transposed position, divided by the determinant.
    OUT(0, 0) = (IN(1, 1) * IN(2, 2) - IN(2, 1) * IN(1, 2)) / det;
    OUT(0, 1) = -(IN(0, 1) * IN(2, 2) - IN(2, 1) * IN(0, 2)) / det;
    OUT(0, 2) = (IN(0, 1) * IN(1, 2) - IN(1, 1) * IN(0, 2)) / det;
    OUT(1, 0) = -(IN(1, 0) * IN(2, 2) - IN(2, 0) * IN(1, 2)) / det;
    OUT(1, 1) = (IN(0, 0) * IN(2, 2) - IN(2, 0) * IN(0, 2)) / det;
    OUT(1, 2) = -(IN(0, 0) * IN(1, 2) - IN(1, 0) * IN(0, 2)) / det;
    OUT(2, 0) = (IN(1, 0) * IN(2, 1) - IN(2, 0) * IN(1, 1)) / det;
    OUT(2, 1) = -(IN(0, 0) * IN(2, 1) - IN(2, 0) * IN(0, 1)) / det;
    OUT(2, 2) = (IN(0, 0) * IN(1, 1) - IN(1, 0) * IN(0, 1)) / det;

    // The new translation is minus the inverted block times the old one, so it needs the nine
    // entries above. A scale of 2 with translation 6 inverts to 0.5 and -3.
    for (int row = 0; row < 3; ++row)
        OUT(row, 3) = -(IN(0, 3) * OUT(row, 0) + IN(1, 3) * OUT(row, 1) + IN(2, 3) * OUT(row, 2));

    OUT(3, 0) = 0.0F;
    OUT(3, 1) = 0.0F;
    OUT(3, 2) = 0.0F;
    OUT(3, 3) = 1.0F;

    std::memcpy(out, res, sizeof(res));
    return true;
}
