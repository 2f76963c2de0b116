#pragma once

#include <cmath>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"

class Matrix4x4f;
class Plane;
class Ray;
class Sphere;

// Boxes that only touch on a face do not intersect.
// Inline: the light selection calls it for every object and light.
inline bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}
// A sphere that only touches the box does not intersect it.
bool IntersectAABBSphere(const AABB& aabb, const Sphere& sphere);

// Slab test. On a hit writes the entry and exit distances along the ray (in
// units of the direction's length); the entry distance is negative when the
// origin lies inside the box. Either output may be null.
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outT0);
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outT0, float* outT1);

// Tests the box against the planes whose bit is set in planeMask (plane k for
// bit k); false as soon as the box lies wholly behind one of them. outMask is
// always set to 0.
bool IntersectAABBFrustum(const AABB& aabb, const Plane* planes, uint32_t planeMask, uint32_t& outMask);

// The six clip planes of a combined projection matrix, in the order left,
// right, bottom, top, near, far; normalized, with normals pointing inwards.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* outPlanes);
