/*
 * Implements box operations on two forms, centre with half size and minimum with maximum corner:
 * conversion, containment, transformation and distance to a point. Rotations and unscaled matrices
 * move the centre and pass the half size through RotateExtents, while scaled matrices send the
 * eight corners through a MinMaxAABB. Both distance functions work on the offset from the centre
 * and share ClampToBox.
 */
#include "Runtime/Geometry/AABB.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

void AABB::FromMinMaxAABB(const MinMaxAABB& aabb)
{
    // The box must not be empty: +infinity plus -infinity would make the centre NaN, and the
    // extent would become -infinity.
    m_Center = (aabb.m_Min + aabb.m_Max) * 0.5F;
    m_Extent = (aabb.m_Max - aabb.m_Min) * 0.5F;
}

bool AABB::IsInside(const Vector3f& point) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < m_Center[i] - m_Extent[i])
            return false;
        if (point[i] > m_Center[i] + m_Extent[i])
            return false;
    }
    return true;
}

void AABB::GetVertices(Vector3f outVertices[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        outVertices[i] = Vector3f(m_Center.x + ((i & 1) ? m_Extent.x : -m_Extent.x),
                                  m_Center.y + ((i & 2) ? m_Extent.y : -m_Extent.y),
                                  m_Center.z + ((i & 4) ? m_Extent.z : -m_Extent.z));
    }
}

void MinMaxAABB::Init()
{
    m_Min = Vector3f::infinityVec;
    m_Max = -Vector3f::infinityVec;
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
    {
        if (innerMin[i] < outerMin[i] || innerMax[i] > outerMax[i])
            return false;
    }
    return true;
}

Vector3f RotateExtents(const Vector3f& extents, const Matrix3x3f& rotation)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
    {
        // The absolute values add up the furthest reach along axis i, where signed terms could
        // cancel. A 90 degree turn about z takes extents (1, 2, 3) to (2, 1, 3).
        result[i] = std::fabs(rotation.Get(i, 0) * extents.x) + std::fabs(rotation.Get(i, 1) * extents.y) +
                    std::fabs(rotation.Get(i, 2) * extents.z);
    }
    return result;
}

Vector3f RotateExtents(const Vector3f& extents, const Matrix4x4f& rotation)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
    {
        // Reads only the upper 3x3 part, so the translation has no effect on the size.
        result[i] = std::fabs(rotation.Get(i, 0) * extents.x) + std::fabs(rotation.Get(i, 1) * extents.y) +
                    std::fabs(rotation.Get(i, 2) * extents.z);
    }
    return result;
}

void TransformAABB(const AABB& aabb, const Quaternionf& rotation, const Vector3f& position, AABB& result)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    // Extent and centre are both computed before result is written, which is what lets result be
    // aabb itself.
    Vector3f extent = RotateExtents(aabb.m_Extent, m);
    Vector3f center = m.MultiplyVector3(aabb.m_Center) + position;
    result.SetCenterAndExtent(center, extent);
}

void InverseTransformAABB(const AABB& aabb, const Quaternionf& rotation, const Vector3f& position, AABB& result)
{
    Matrix3x3f m;
    QuaternionToMatrix(Inverse(rotation), m);
    Vector3f extent = RotateExtents(aabb.m_Extent, m);
    // Undoes the forward transform in reverse order: the position comes off first, then the
    // inverse rotation applies. With position (5, 0, 0) and no rotation, a centre at (7, 0, 0)
    // becomes (2, 0, 0).
    Vector3f center = m.MultiplyVector3(aabb.m_Center - position);
    result.SetCenterAndExtent(center, extent);
}

void TransformAABB(const AABB& aabb, const Matrix4x4f& transform, TransformType type, AABB& result)
{
    if (IsScaledTransformType(type))
    {
        Vector3f corners[8];
        aabb.GetVertices(corners);
        MinMaxAABB bounds;
        for (int i = 0; i < 8; ++i)
            bounds.Encapsulate(transform.MultiplyPoint3(corners[i]));
        result.FromMinMaxAABB(bounds);
    }
    else
    {
        Vector3f extent = RotateExtents(aabb.m_Extent, transform);
        Vector3f center = transform.MultiplyPoint3(aabb.m_Center);
        result.SetCenterAndExtent(center, extent);
    }
}

namespace
{
// Sum of squared distances outside the box per axis; clamps the offset from the
// centre onto the box on the way.
float ClampToBox(Vector3f& offset, const Vector3f& extent)
{
    float sqrDistance = 0.0F;
    for (int i = 0; i < 3; ++i)
    {
        float e = extent[i];
        if (offset[i] < -e)
        {
            // Only the part beyond the face counts: offset -5 with half size 2 gives delta -3,
            // adds 9 and leaves the offset at -2.
            float delta = offset[i] + e;
            sqrDistance += delta * delta;
            offset[i] = -e;
        }
        else if (offset[i] > e)
        {
            float delta = offset[i] - e;
            sqrDistance += delta * delta;
            offset[i] = e;
        }
    }
    return sqrDistance;
}
} // namespace

float CalculateSqrDistance(const Vector3f& point, const AABB& aabb)
{
    Vector3f offset = point - aabb.m_Center;
    return ClampToBox(offset, aabb.m_Extent);
}

void CalculateClosestPoint(const Vector3f& point, const AABB& aabb, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f offset = point - aabb.m_Center;
    float sqrDistance = ClampToBox(offset, aabb.m_Extent);
    // With no distance the point is returned as given, since subtracting the centre and adding it
    // back could round it to a slightly different position.
    if (sqrDistance != 0.0F)
    {
        outPoint = aabb.m_Center + offset;
        outSqrDistance = sqrDistance;
    }
    else
    {
        outPoint = point;
        outSqrDistance = 0.0F;
    }
}
