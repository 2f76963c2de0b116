#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"

bool IntersectAABBSphere(const AABB& aabb, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.m_Center, aabb) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outT0)
{
    return IntersectRayAABB(ray, aabb, outT0, nullptr);
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outT0, float* outT1)
{
    const float infinity = std::numeric_limits<float>::infinity();
    float tMin = -infinity;
    float tMax = infinity;
    Vector3f d = aabb.m_Center - ray.m_Origin;

    for (int i = 0; i < 3; ++i)
    {
        // A zero direction component gives infinite slab distances, and 0·∞ = NaN
        // when the origin lies exactly on a face; std::max and std::min keep their
        // first argument against a NaN, so such an axis leaves the interval as it is.
        float inv = 1.0F / ray.m_Direction[i];
        float t1 = inv * (d[i] + aabb.m_Extent[i]);
        float t2 = inv * (d[i] - aabb.m_Extent[i]);
        if (t1 < t2)
        {
            tMin = std::max(tMin, t1);
            tMax = std::min(tMax, t2);
        }
        else
        {
            tMin = std::max(tMin, t2);
            tMax = std::min(tMax, t1);
        }
        if (tMax < tMin || tMax < 0.0F)
            return false;
    }

    // A ray without direction outside the box ends up with both distances at
    // +infinity: it never reaches the box.
    if (tMin == infinity)
        return false;

    if (outT0)
        *outT0 = tMin;
    if (outT1)
        *outT1 = tMax;
    return true;
}

bool IntersectAABBFrustum(const AABB& aabb, const Plane* planes, uint32_t planeMask, uint32_t& outMask)
{
    outMask = 0;
    const Vector3f& center = aabb.m_Center;
    const Vector3f& extent = aabb.m_Extent;
    int k = 0;
    for (uint32_t bit = 1; bit != 0 && bit <= planeMask; bit <<= 1, ++k)
    {
        if ((planeMask & bit) == 0)
            continue;
        const Plane& plane = planes[k];
        const Vector3f& n = plane.normal;
        // Distance of the box's corner furthest along the normal.
        float s = Dot(n, center) + plane.distance + std::fabs(n.x) * extent.x + std::fabs(n.y) * extent.y +
                  std::fabs(n.z) * extent.z;
        if (s < 0.0F)
            return false;
    }
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane* outPlanes)
{
    const float r3[4] = {m.Get(3, 0), m.Get(3, 1), m.Get(3, 2), m.Get(3, 3)};
    for (int row = 0; row < 3; ++row)
    {
        const float r[4] = {m.Get(row, 0), m.Get(row, 1), m.Get(row, 2), m.Get(row, 3)};
        Plane& positive = outPlanes[row * 2];
        Plane& negative = outPlanes[row * 2 + 1];
        positive.Set(r3[0] + r[0], r3[1] + r[1], r3[2] + r[2], r3[3] + r[3]);
        negative.Set(r3[0] - r[0], r3[1] - r[1], r3[2] - r[2], r3[3] - r[3]);
        positive.Normalize();
        negative.Normalize();
    }
}
