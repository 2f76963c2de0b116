/*
 * Carries out the matrix, quaternion, pose and bounds arithmetic that is too long for the header.
 * Matrices are stored by rows and multiply column vectors from the left, and the quaternion
 * conversions and the column-major readers and writers keep to that layout. A rotation's inverse
 * is taken as its transpose, so the pose inverse holds for rigid poses alone.
 */
#include "External/PhysicsKit/PhysicsKit.h"

#include <cfloat>
#include <cmath>

float NxVec3::magnitude() const
{
    return std::sqrt(magnitudeSquared());
}

bool NxVec3::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

bool NxQuat::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

void NxMat33::id()
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            m[row][column] = row == column ? 1.0F : 0.0F;
        }
    }
}

void NxMat33::fromQuat(const NxQuat& input)
{
    // A quaternion that is not of unit length stands for its direction: a
    // rotation must stay a rotation.
    const double lengthSquared = static_cast<double>(input.x) * input.x + static_cast<double>(input.y) * input.y +
                                 static_cast<double>(input.z) * input.z + static_cast<double>(input.w) * input.w;
    NxQuat q = input;
    // The squares are summed in double, so a component of 1e30 does not overflow. For example (0,
    // 0, 1, 1) has a squared length of 2 and becomes z = w = 0.7071, a quarter turn that takes x
    // to y. A zero quaternion is left alone and gives the identity below, as all its products are
    // 0.
    if (lengthSquared > 0.0 && std::isfinite(lengthSquared) && std::fabs(lengthSquared - 1.0) > 1e-7)
    {
        const double inverse = 1.0 / std::sqrt(lengthSquared);
        q = NxQuat(static_cast<float>(q.x * inverse), static_cast<float>(q.y * inverse),
                   static_cast<float>(q.z * inverse), static_cast<float>(q.w * inverse));
    }
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m[0][0] = 1.0F - 2.0F * (yy + zz);
    m[0][1] = 2.0F * (xy - wz);
    m[0][2] = 2.0F * (xz + wy);
    m[1][0] = 2.0F * (xy + wz);
    m[1][1] = 1.0F - 2.0F * (xx + zz);
    m[1][2] = 2.0F * (yz - wx);
    m[2][0] = 2.0F * (xz - wy);
    m[2][1] = 2.0F * (yz + wx);
    m[2][2] = 1.0F - 2.0F * (xx + yy);
}

void NxMat33::toQuat(NxQuat& q) const
{
    // Shepperd's method: divide by the largest of the four candidates.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // A small divisor would magnify rounding, so the branch picks a component that is not near
    // zero. A half turn about x has trace -1 and goes to the next branch: s = 4, x = 1, w = 0.
    if (trace > 0.0F)
    {
        const float s = std::sqrt(trace + 1.0F) * 2.0F;
        q.w = 0.25F * s;
        q.x = (m[2][1] - m[1][2]) / s;
        q.y = (m[0][2] - m[2][0]) / s;
        q.z = (m[1][0] - m[0][1]) / s;
    }
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        const float s = std::sqrt(1.0F + m[0][0] - m[1][1] - m[2][2]) * 2.0F;
        q.w = (m[2][1] - m[1][2]) / s;
        q.x = 0.25F * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[0][2] + m[2][0]) / s;
    }
    else if (m[1][1] > m[2][2])
    {
        const float s = std::sqrt(1.0F + m[1][1] - m[0][0] - m[2][2]) * 2.0F;
        q.w = (m[0][2] - m[2][0]) / s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.y = 0.25F * s;
        q.z = (m[1][2] + m[2][1]) / s;
    }
    else
    {
        const float s = std::sqrt(1.0F + m[2][2] - m[0][0] - m[1][1]) * 2.0F;
        q.w = (m[1][0] - m[0][1]) / s;
        q.x = (m[0][2] + m[2][0]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.z = 0.25F * s;
    }
}

void NxMat33::setColumnMajorStride4(const float* columnMajor)
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // Entry (1, 2) is read from element 9. Elements 3, 7, 11 and 12 to 15 (last row and
            // translation) are not read.
            m[row][column] = columnMajor[column * 4 + row];
        }
    }
}

void NxMat33::getColumnMajorStride4(float* columnMajor) const
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // Writes nine of the sixteen floats; the caller must fill the last row and the
            // translation itself.
            columnMajor[column * 4 + row] = m[row][column];
        }
    }
}

NxVec3 NxMat33::operator*(const NxVec3& v) const
{
    return NxVec3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                  m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

NxMat33 NxMat33::operator*(const NxMat33& o) const
{
    NxMat33 r;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // The product applies o first, then this matrix. It is built in r, so a matrix may be
            // multiplied by itself.
            r.m[row][column] = m[row][0] * o.m[0][column] + m[row][1] * o.m[1][column] + m[row][2] * o.m[2][column];
        }
    }
    return r;
}

NxMat33 NxMat33::transposed() const
{
    NxMat33 r;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            r.m[row][column] = m[column][row];
        }
    }
    return r;
}

bool NxMat33::isFinite() const
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            if (!std::isfinite(m[row][column]))
            {
                return false;
            }
        }
    }
    return true;
}

NxMat34 NxMat34::inverseRT() const
{
    // Undoing y = M * x + t gives x = M^T * y - M^T * t. The transpose is the inverse for a pure
    // rotation, not for a matrix with scale.
    const NxMat33 inverse = M.transposed();
    return NxMat34(inverse, -(inverse * t));
}

void NxBounds3::setEmpty()
{
    // Inside out on purpose: the first include then sets both min and max to that point, with no
    // special case.
    min = NxVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    max = NxVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void NxBounds3::include(const NxVec3& point)
{
    // fmin and fmax return the other operand when one is NaN, so a NaN coordinate leaves the
    // bounds as they were.
    min.x = std::fmin(min.x, point.x);
    min.y = std::fmin(min.y, point.y);
    min.z = std::fmin(min.z, point.z);
    max.x = std::fmax(max.x, point.x);
    max.y = std::fmax(max.y, point.y);
    max.z = std::fmax(max.z, point.z);
}
