#pragma once

#include "Runtime/Geometry/TransformType.h"
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;
struct Quaternionf;
class MinMaxAABB;

// Axis-aligned box by centre and half size. The extent is never negative for a
// valid box.
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() {}
    AABB(const Vector3f& center, const Vector3f& extent)
        : m_Center(center)
        , m_Extent(extent)
    {
    }
    explicit AABB(const MinMaxAABB& aabb) { FromMinMaxAABB(aabb); }

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f& GetCenter() { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    void FromMinMaxAABB(const MinMaxAABB& aabb);

    // Faces count as inside.
    bool IsInside(const Vector3f& point) const;

    // Corner i takes +extent on x for bit 0 of i, on y for bit 1, on z for bit 2:
    // corner 0 is the minimum, corner 7 the maximum.
    void GetVertices(Vector3f outVertices[8]) const;
};

// Axis-aligned box by its corners. A default-constructed box is empty (min at
// +infinity, max at -infinity), so that the first point encapsulated becomes
// the whole box.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() { Init(); }
    MinMaxAABB(const Vector3f& min, const Vector3f& max)
        : m_Min(min)
        , m_Max(max)
    {
    }
    explicit MinMaxAABB(const AABB& aabb)
        : m_Min(aabb.GetMin())
        , m_Max(aabb.GetMax())
    {
    }

    void Init();

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5F; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5F; }

    // False for the empty box and for any box turned inside out on some axis.
    bool IsValid() const { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }

    void Encapsulate(const Vector3f& point)
    {
        m_Min = min(m_Min, point);
        m_Max = max(m_Max, point);
    }
    void Encapsulate(const MinMaxAABB& other)
    {
        m_Min = min(m_Min, other.m_Min);
        m_Max = max(m_Max, other.m_Max);
    }
};

// Faces count as contained.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);

// The extent of the box the rotated (and possibly scaled) box fits in:
// component i = sum over j of |M(i, j) · extent_j|.
Vector3f RotateExtents(const Vector3f& extents, const Matrix3x3f& rotation);
Vector3f RotateExtents(const Vector3f& extents, const Matrix4x4f& rotation);

// result may be aabb itself in all three.
void TransformAABB(const AABB& aabb, const Quaternionf& rotation, const Vector3f& position, AABB& result);
void InverseTransformAABB(const AABB& aabb, const Quaternionf& rotation, const Vector3f& position, AABB& result);
// Scaled transforms go through the eight corners so that the result stays tight
// under non-uniform scale; unscaled ones take the cheaper extent rotation.
void TransformAABB(const AABB& aabb, const Matrix4x4f& transform, TransformType type, AABB& result);

// Squared distance from point to the box; 0 inside and on the faces.
float CalculateSqrDistance(const Vector3f& point, const AABB& aabb);
// The point of the box nearest to point, and the squared distance to it. A point
// inside or on the box is its own closest point, at distance 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& aabb, Vector3f& outPoint, float& outSqrDistance);
