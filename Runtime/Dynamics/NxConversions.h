#pragma once

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Between the engine's math types and the physics kit's.

inline NxVec3 Vec3ToNx(const Vector3f& v)
{
    return NxVec3(v.x, v.y, v.z);
}

inline Vector3f NxToVec3(const NxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline NxQuat QuatToNx(const Quaternionf& q)
{
    return NxQuat(q.x, q.y, q.z, q.w);
}

inline Quaternionf NxToQuat(const NxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// The rotation of a quaternion as the kit's matrix.
inline NxMat33 QuatToNxMat33(const Quaternionf& q)
{
    NxMat33 m;
    m.fromQuat(QuatToNx(q));
    return m;
}

inline NxMat33 Mat33ToNx(const Matrix3x3f& m)
{
    NxMat33 result;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            result.m[row][column] = m.Get(row, column);
    return result;
}

inline Matrix3x3f NxToMat33(const NxMat33& m)
{
    Matrix3x3f result;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            result.Get(row, column) = m.m[row][column];
    return result;
}

// A rigid pose from a translation-and-rotation 4x4 matrix (column-major):
// its upper-left 3x3 and its translation column.
inline NxMat34 Matrix4x4ToNxPose(const Matrix4x4f& m)
{
    NxMat34 pose;
    pose.M.setColumnMajorStride4(m.m_Data);
    pose.t = NxVec3(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
    return pose;
}

inline NxMat34 PoseToNx(const Vector3f& position, const Quaternionf& rotation)
{
    return NxMat34(QuatToNxMat33(rotation), Vec3ToNx(position));
}
