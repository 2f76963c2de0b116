/*
 * Checks the overlap tests between boxes, spheres, rays and plane sets, and the planes taken from
 * a projection matrix. Limits get special care: boxes or spheres that merely touch do not
 * intersect, while a box touching a frustum plane from behind is still kept. Frustum tests take an
 * array of planes plus a mask whose bit i switches on plane i. The last test joins the two halves,
 * passing planes from ExtractProjectionPlanes to IntersectAABBFrustum. Output arguments start with
 * odd values so that a missing or unwanted write shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Spans -1 to 1 on each axis. It is shared by many tests and const, so none can disturb another.
const AABB kUnitBox(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));

// A plane every point of kUnitBox lies behind.
Plane RejectingPlane()
{
    // The signed distance is x - 5. Even the box's farthest point along the normal, x = 1, gives
    // -4, so the whole box is on the negative side.
    return Plane(Vector3f(1.0F, 0.0F, 0.0F), -5.0F);
}
// The signed distance is x + 5, at least 4 for points of kUnitBox, so this plane can never be the
// cause of a rejection.
Plane AcceptingPlane()
{
    return Plane(Vector3f(1.0F, 0.0F, 0.0F), 5.0F);
}
} // namespace

TEST(IntersectAABBAABB, FaceTouchingBoxesDoNotIntersect)
{
    // The box spans x -1 to 1, y -2 to 2 and z -3 to 3. A box from x = 1 to 3 shares only a face
    // and misses; moved by 0.001 it overlaps. One separated axis is enough for a miss, as the last
    // case shows.
    AABB a(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 2.0F, 3.0F));
    struct Case
    {
        AABB b;
        bool hit;
    };
    const Case cases[] = {
        {AABB(Vector3f(2.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), false},  // touches +x
        {AABB(Vector3f(0.0F, -3.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), false}, // touches -y
        {AABB(Vector3f(0.0F, 0.0F, 4.0F), Vector3f(1.0F, 1.0F, 1.0F)), false},  // touches +z
        {AABB(Vector3f(1.999F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), true},
        {AABB(Vector3f(1.0F, 1.0F, 1.0F), Vector3f(1.0F, 1.0F, 1.0F)), true},
        {AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)), true},   // point inside
        {AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(5.0F, 5.0F, 5.0F)), true},   // encloses
        {AABB(Vector3f(1.5F, 2.5F, 10.0F), Vector3f(1.0F, 1.0F, 1.0F)), false}, // apart on z only
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(cases[i].hit, IntersectAABBAABB(a, cases[i].b)) << i;
        // Swapping the boxes must not change the answer, also when one encloses the other.
        EXPECT_EQ(cases[i].hit, IntersectAABBAABB(cases[i].b, a)) << i;
    }
}

TEST(IntersectAABBSphere, TouchingSphereDoesNotIntersect)
{
    struct Case
    {
        Sphere sphere;
        bool hit;
    };
    // What counts is the distance from the centre to the nearest box point. From (2, 2, 2) that is
    // the corner (1, 1, 1), √3 ≈ 1.732 away, so a radius of 1.8 hits and 1.7 misses. Testing each
    // axis alone would wrongly accept 1.7.
    const Case cases[] = {
        {Sphere(Vector3f(3.0F, 0.0F, 0.0F), 2.0F), false}, // touches the +x face
        {Sphere(Vector3f(3.0F, 0.0F, 0.0F), 2.01F), true},
        {Sphere(Vector3f(0.5F, 0.5F, 0.0F), 0.1F), true}, // centre inside
        {Sphere(Vector3f(2.0F, 2.0F, 2.0F), 1.8F), true}, // corner region: distance √3
        {Sphere(Vector3f(2.0F, 2.0F, 2.0F), 1.7F), false},
        {Sphere(Vector3f(0.0F, -10.0F, 0.0F), 5.0F), false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].hit, IntersectAABBSphere(kUnitBox, cases[i].sphere)) << i;
}

TEST(IntersectRayAABB, HitFromOutsideGivesEntryAndExit)
{
    AABB box(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    struct Case
    {
        Ray ray;
        float t0, t1;
    };
    // The results count in lengths of the direction vector, not in world units. From x = -5 the
    // faces at -1 and 1 are 4 and 6 away, and a direction of length 2 halves that to 2 and 3. With
    // a negative direction the max face is entered first.
    const Case cases[] = {
        {Ray(Vector3f(-5.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), 4.0F, 6.0F},
        {Ray(Vector3f(-5.0F, 0.0F, 0.0F), Vector3f(2.0F, 0.0F, 0.0F)), 2.0F, 3.0F}, // not unit length
        {Ray(Vector3f(0.0F, 7.0F, 0.5F), Vector3f(0.0F, -1.0F, 0.0F)), 6.0F, 8.0F},
        {Ray(Vector3f(-3.0F, -3.0F, -3.0F), Vector3f(1.0F, 1.0F, 1.0F)), 2.0F, 4.0F},
        {Ray(Vector3f(-3.0F, 0.5F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), 2.0F, 4.0F}, // zero component inside slab
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        float t0 = -99.0F, t1 = -99.0F;
        ASSERT_TRUE(IntersectRayAABB(cases[i].ray, box, &t0, &t1)) << i;
        EXPECT_FLOAT_EQ(cases[i].t0, t0) << i;
        EXPECT_FLOAT_EQ(cases[i].t1, t1) << i;

        // The form without an exit argument must report the very same entry, hence the exact
        // comparison.
        float entryOnly = -99.0F;
        ASSERT_TRUE(IntersectRayAABB(cases[i].ray, box, &entryOnly)) << i;
        EXPECT_EQ(t0, entryOnly) << i;
    }
}

TEST(IntersectRayAABB, FromInsideGivesNegativeEntry)
{
    // Entry is not clamped to zero: (-1 - 0.5) / 1 = -1.5 lies behind the origin. Callers that
    // want a hit point in front must handle a negative entry themselves.
    float t0 = 0.0F, t1 = 0.0F;
    Ray ray(Vector3f(0.5F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F));
    ASSERT_TRUE(IntersectRayAABB(ray, kUnitBox, &t0, &t1));
    EXPECT_FLOAT_EQ(-1.5F, t0);
    EXPECT_FLOAT_EQ(0.5F, t1);
}

TEST(IntersectRayAABB, MissesLeaveOutputsUntouched)
{
    struct Case
    {
        Ray ray;
        const char* what;
    };
    // The first ray has the interval -6 to -4, so the line meets the box but the ray does not. The
    // third is in the x slab from 4 to 6 and in the y slab from -1 to 1, which never coincide.
    const Case cases[] = {
        {Ray(Vector3f(5.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), "pointing away, box behind"},
        {Ray(Vector3f(0.0F, 0.0F, -4.0F), Vector3f(0.0F, 0.0F, -0.5F)), "pointing away along -z"},
        {Ray(Vector3f(-5.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 0.0F)), "slabs do not overlap"},
        {Ray(Vector3f(-3.0F, 2.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), "zero component outside slab"},
        {Ray(Vector3f(-3.0F, -2.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), "zero component below slab"},
    };
    for (const Case& c : cases)
    {
        // Two different marker values, so that swapped or partly written outputs would be noticed
        // too. Callers may rely on their old values after a miss.
        float t0 = 123.0F, t1 = 456.0F;
        EXPECT_FALSE(IntersectRayAABB(c.ray, kUnitBox, &t0, &t1)) << c.what;
        EXPECT_EQ(123.0F, t0) << c.what;
        EXPECT_EQ(456.0F, t1) << c.what;
    }
}

TEST(IntersectRayAABB, ZeroComponentEdgeCases)
{
    // 1/0 · 0 is NaN on that axis; the axis must leave the interval alone.
    float t0 = 0.0F, t1 = 0.0F;
    // The origin lies exactly on the planes y = 1 and z = -1, which is where the zero distance
    // meets the infinite reciprocal. Only x then limits the ray, giving 4 to 6.
    Ray ray(Vector3f(-5.0F, 1.0F, -1.0F), Vector3f(1.0F, 0.0F, 0.0F));
    ASSERT_TRUE(IntersectRayAABB(ray, kUnitBox, &t0, &t1));
    EXPECT_FLOAT_EQ(4.0F, t0);
    EXPECT_FLOAT_EQ(6.0F, t1);

    // A negative zero is still a zero component.
    Ray negativeZero(Vector3f(-5.0F, -0.5F, 0.0F), Vector3f(1.0F, -0.0F, 0.0F));
    // 1 / -0 is negative infinity, so the two slab distances on y come out in swapped order. They
    // have to be sorted by value, or the interval would look empty.
    ASSERT_TRUE(IntersectRayAABB(negativeZero, kUnitBox, &t0, &t1));
    EXPECT_FLOAT_EQ(4.0F, t0);
    EXPECT_FLOAT_EQ(6.0F, t1);
}

TEST(IntersectRayAABB, RayWithoutDirection)
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f zero(0.0F, 0.0F, 0.0F);
    float t0 = 0.0F, t1 = 0.0F;
    // Standing inside the box: the whole line is in it.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(0.5F, 0.0F, -0.5F), zero), kUnitBox, &t0, &t1));
    // Each axis allows any parameter, so nothing narrows the interval and both ends stay infinite.
    // Callers must not multiply such a value into a point.
    EXPECT_EQ(-inf, t0);
    EXPECT_EQ(inf, t1);
    // Standing outside it never gets there, on whichever side it stands.
    const Vector3f outside[] = {Vector3f(5.0F, 0.0F, 0.0F), Vector3f(-5.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 3.0F),
                                Vector3f(-2.0F, -2.0F, -2.0F), Vector3f(2.0F, 2.0F, 2.0F)};
    // On an axis where the origin is outside, both slab distances are the same infinity. From x =
    // -5 both are +infinity, which would pass a plain test of entry <= exit and exit >= 0, so this
    // case needs its own care.
    for (const Vector3f& origin : outside)
        EXPECT_FALSE(IntersectRayAABB(Ray(origin, zero), kUnitBox, &t0, &t1))
            << origin.x << "," << origin.y << "," << origin.z;
}

TEST(IntersectAABBFrustum, MaskZeroReadsNoPlane)
{
    // With no bit set there is nothing to fail, so the box passes and a null plane array is
    // allowed. The mask starts with all bits set to show that zero is really written.
    uint32_t outMask = 0xFFFFFFFFU;
    EXPECT_TRUE(IntersectAABBFrustum(kUnitBox, nullptr, 0, outMask));
    EXPECT_EQ(0U, outMask);
}

TEST(IntersectAABBFrustum, MaskSelectsPlanesByBit)
{
    // Planes 0 to 4 would reject the box and plane 5 accepts it. Mask 0x20 is bit 5 alone and
    // passes; 0x21 adds bit 0 and fails, which shows that unselected planes have no say.
    Plane planes[6];
    for (int i = 0; i < 5; ++i)
        planes[i] = RejectingPlane();
    planes[5] = AcceptingPlane();

    uint32_t outMask = 77;
    EXPECT_TRUE(IntersectAABBFrustum(kUnitBox, planes, 0x20, outMask)); // far plane only
    EXPECT_EQ(0U, outMask);
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, planes, 0x21, outMask));
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, planes, 0x3F, outMask));

    // Now the roles are reversed: only plane 5 rejects, so 0x1F, bits 0 to 4, passes, and 0x3F
    // fails at the last plane.
    planes[5] = RejectingPlane();
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, planes, 0x20, outMask));
    for (int i = 0; i < 5; ++i)
        planes[i] = AcceptingPlane();
    EXPECT_TRUE(IntersectAABBFrustum(kUnitBox, planes, 0x1F, outMask));
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, planes, 0x3F, outMask));
}

TEST(IntersectAABBFrustum, TopBitIsPlane31)
{
    // Bit 31 is the sign bit of a 32-bit int, so the mask must be handled as unsigned. The walk
    // over the bits also has to reach the last one without shifting past it.
    Plane planes[32];
    for (Plane& plane : planes)
        plane = RejectingPlane();
    planes[31] = AcceptingPlane();
    uint32_t outMask = 1;
    EXPECT_TRUE(IntersectAABBFrustum(kUnitBox, planes, 0x80000000U, outMask));
    EXPECT_EQ(0U, outMask);
    planes[31] = RejectingPlane();
    planes[0] = AcceptingPlane();
    // Planes 0 and 31 are selected. Plane 0 accepts, so the rejection can only come from going on
    // to plane 31 across the unset bits.
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, planes, 0x80000001U, outMask));
}

TEST(IntersectAABBFrustum, BoxIsRejectedOnlyWhenWhollyBehindAPlane)
{
    struct Case
    {
        Plane plane;
        bool visible;
    };
    // The test value is the centre's distance plus the half sizes weighted by the absolute normal.
    // A plane with d = -1 gives -1 + 1 = 0 and keeps the box; -1.001 drops it. For the diagonal
    // normal the weight is √3, so -1.7 leaves about 0.03 and -1.8 about -0.07.
    const Case cases[] = {
        {Plane(Vector3f(1.0F, 0.0F, 0.0F), 0.0F), true},  // straddles
        {Plane(Vector3f(1.0F, 0.0F, 0.0F), -1.0F), true}, // touches from behind: s = 0
        {Plane(Vector3f(1.0F, 0.0F, 0.0F), -1.001F), false},
        {Plane(Vector3f(-1.0F, 0.0F, 0.0F), -1.001F), false},
        {Plane(Normalize(Vector3f(1.0F, 1.0F, 1.0F)), -1.7F), true}, // corner reaches √3
        {Plane(Normalize(Vector3f(1.0F, 1.0F, 1.0F)), -1.8F), false},
        {Plane(Normalize(Vector3f(-1.0F, 1.0F, -1.0F)), -1.7F), true},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        uint32_t outMask = 5;
        EXPECT_EQ(cases[i].visible, IntersectAABBFrustum(kUnitBox, &cases[i].plane, 1, outMask)) << i;
        // The output mask is zero for rejected boxes as well, not only for visible ones.
        EXPECT_EQ(0U, outMask);
    }
}

TEST(ExtractProjectionPlanes, PerspectivePlanesPointIntoTheFrustum)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0F, 1.5F, 0.3F, 100.0F);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);

    // Unit normals make the signed distances true lengths, which the checks on plane distances
    // below depend on.
    for (const Plane& plane : planes)
        EXPECT_NEAR(1.0F, Magnitude(plane.normal), 1e-5F);

    // The camera looks down -z.
    Vector3f inside(0.5F, -0.5F, -10.0F);
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(planes[i].GetDistanceToPoint(inside), 0.0F) << i;

    struct Case
    {
        Vector3f point;
        int plane;
    };
    // Each point is outside exactly one plane, which pins both the order of the six planes and the
    // direction of their normals. A swapped pair or a flipped normal fails here.
    const Case outside[] = {
        {Vector3f(-100.0F, 0.0F, -10.0F), 0}, // left
        {Vector3f(100.0F, 0.0F, -10.0F), 1},  // right
        {Vector3f(0.0F, -100.0F, -10.0F), 2}, // bottom
        {Vector3f(0.0F, 100.0F, -10.0F), 3},  // top
        {Vector3f(0.0F, 0.0F, -0.1F), 4},     // near
        {Vector3f(0.0F, 0.0F, -200.0F), 5},   // far
    };
    for (const Case& c : outside)
    {
        EXPECT_LT(planes[c.plane].GetDistanceToPoint(c.point), 0.0F) << c.plane;
        for (int i = 0; i < 6; ++i)
        {
            if (i != c.plane)
            {
                EXPECT_GT(planes[i].GetDistanceToPoint(c.point), 0.0F) << c.plane << " vs " << i;
            }
        }
    }

    EXPECT_NEAR(0.0F, planes[4].normal.x, 1e-6F);
    EXPECT_NEAR(-1.0F, planes[4].normal.z, 1e-6F);
    // The near plane is -z - 0.3 = 0, that is z = -0.3, and the far plane z + 100 = 0. The far
    // tolerance is larger because the number is: 0.01 in 100 is no laxer in proportion than 0.0001
    // in 0.3.
    EXPECT_NEAR(-0.3F, planes[4].distance, 1e-4F);
    EXPECT_NEAR(1.0F, planes[5].normal.z, 1e-6F);
    EXPECT_NEAR(100.0F, planes[5].distance, 1e-2F);

    // The side planes make half the field of view with the view axis.
    const float halfFov = 30.0F * 3.14159265F / 180.0F;
    // The 60 passed above is thus the full vertical angle in degrees. The bottom normal is about
    // (0, 0.866, -0.5), and the plane goes through the camera, so its distance is zero.
    EXPECT_NEAR(std::cos(halfFov), planes[2].normal.y, 1e-5F);
    EXPECT_NEAR(-std::sin(halfFov), planes[2].normal.z, 1e-5F);
    EXPECT_NEAR(0.0F, planes[2].distance, 1e-6F);
}

TEST(ExtractProjectionPlanes, OrthoPlanesAreTheBoxFaces)
{
    Matrix4x4f projection;
    projection.SetOrtho(-2.0F, 2.0F, -1.0F, 1.0F, 0.5F, 50.0F);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);

    // Near and far are given as positive distances along -z, so the visible range is z from -50 to
    // -0.5. The near normal points to -z and its distance is -0.5; at z = -0.5 that sums to zero.
    const Plane expected[6] = {
        Plane(Vector3f(1.0F, 0.0F, 0.0F), 2.0F),   Plane(Vector3f(-1.0F, 0.0F, 0.0F), 2.0F),
        Plane(Vector3f(0.0F, 1.0F, 0.0F), 1.0F),   Plane(Vector3f(0.0F, -1.0F, 0.0F), 1.0F),
        Plane(Vector3f(0.0F, 0.0F, -1.0F), -0.5F), Plane(Vector3f(0.0F, 0.0F, 1.0F), 50.0F),
    };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(expected[i].normal.x, planes[i].normal.x, 1e-5F) << i;
        EXPECT_NEAR(expected[i].normal.y, planes[i].normal.y, 1e-5F) << i;
        EXPECT_NEAR(expected[i].normal.z, planes[i].normal.z, 1e-5F) << i;
        EXPECT_NEAR(expected[i].distance, planes[i].distance, 1e-4F) << i;
    }
}

TEST(ExtractProjectionPlanes, CullsBoxesAgainstAViewProjection)
{
    // Camera at z = 10 looking down -z: the view matrix moves the world by -10.
    Matrix4x4f projection, view;
    // With 90° and aspect 1 the half width equals the depth, which keeps the cases below easy to
    // work out.
    projection.SetPerspective(90.0F, 1.0F, 1.0F, 50.0F);
    view.SetTranslate(Vector3f(0.0F, 0.0F, -10.0F));
    Plane planes[6];
    // Planes from the combined matrix are in world space, so the boxes can be tested without
    // transforming them. The view has to be on the right, as it acts first.
    ExtractProjectionPlanes(projection * view, planes);

    struct Case
    {
        AABB box;
        bool visible;
    };
    // Near is at z = 9 and far at z = -40. At z = 0 the depth is 10, so the right edge is at x =
    // 10: the box from 9.5 to 11.5 straddles it, and the one from 29 to 31 is outside.
    const Case cases[] = {
        {AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), true},
        {AABB(Vector3f(0.0F, 0.0F, 20.0F), Vector3f(1.0F, 1.0F, 1.0F)), false},  // behind the camera
        {AABB(Vector3f(0.0F, 0.0F, -60.0F), Vector3f(1.0F, 1.0F, 1.0F)), false}, // beyond far
        {AABB(Vector3f(0.0F, 0.0F, -40.5F), Vector3f(1.0F, 1.0F, 1.0F)), true},  // straddles far
        {AABB(Vector3f(30.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), false},  // off to the right
        {AABB(Vector3f(10.5F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), true},   // straddles right
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        uint32_t outMask = 9;
        EXPECT_EQ(cases[i].visible, IntersectAABBFrustum(cases[i].box, planes, 0x3F, outMask)) << i;
    }
}
