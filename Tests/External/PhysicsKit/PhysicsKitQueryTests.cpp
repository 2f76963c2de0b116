// The physics kit's scene queries: closest, any and all ray hits, sphere and
// capsule overlap tests, overlapping shapes by bounds or by geometry, and a
// shape's own exact sphere test; filtering by groups and shapes type,
// triggers, meshes (face index and barycentric coordinates) and convex
// hulls, and worlds too large for the broadphase's float rays.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Tests/External/PhysicsKit/PhysicsKitTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace
{
using PhysicsKitTesting::ByteStream;
using PhysicsKitTesting::KitSceneTest;

const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The quaternion takes half the turn, so degrees are multiplied by pi/360 rather than pi/180: 90
// degrees gives about 0.785, and equal sine and cosine terms. A positive quarter turn sends +x to
// -z and +z to +x, which the tests below rely on for their expected positions.
NxMat34 Pose(const NxVec3& position, float yRotationDegrees = 0.0F)
{
    const float half = yRotationDegrees * 3.14159265F / 360.0F;
    NxMat34 pose;
    pose.M.fromQuat(NxQuat(0.0F, std::sin(half), 0.0F, std::cos(half)));
    pose.t = position;
    return pose;
}

NxRay Ray(const NxVec3& origin, const NxVec3& direction)
{
    NxRay ray;
    ray.orig = origin;
    ray.dir = direction;
    return ray;
}

// The radius is stored unchecked, so the tests can also build queries with negative, NaN or
// infinite values.
NxSphere Sphere(const NxVec3& centre, float radius)
{
    NxSphere sphere;
    sphere.center = centre;
    sphere.radius = radius;
    return sphere;
}

NxCapsule Capsule(const NxVec3& p0, const NxVec3& p1, float radius)
{
    NxCapsule capsule;
    capsule.p0 = p0;
    capsule.p1 = p1;
    capsule.radius = radius;
    return capsule;
}

::testing::AssertionResult Near(const NxVec3& expected, const NxVec3& actual, float tolerance = 1e-4F)
{
    // A NaN in any component makes its comparison false, so such a vector ends in the failure
    // branch instead of passing as near.
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << "), got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// Keeps a copy of each reported hit in arrival order, and can end the query early through
// stopAfter.
class HitList : public NxUserRaycastReport
{
public:
    bool onHit(const NxRaycastHit& hit) override
    {
        hits.push_back(hit);
        // True asks for more hits. The hit is stored before the answer is worked out, so with
        // stopAfter at 2 the second hit is kept and then ends the query.
        return static_cast<int>(hits.size()) < stopAfter;
    }
    // Reduces the hits to their distinct shapes, so tests can compare results without depending on
    // the order of the reports.
    std::set<NxShape*> shapes() const
    {
        std::set<NxShape*> result;
        for (const NxRaycastHit& hit : hits)
        {
            result.insert(hit.shape);
        }
        return result;
    }
    std::vector<NxRaycastHit> hits;
    int stopAfter = 1 << 30;
};

// Records both the size of each batch and its shapes joined in arrival order, so a test can check
// how the results were split as well as what was found.
class ShapeBatches : public NxUserEntityReport<NxShape*>
{
public:
    bool onEvent(NxU32 count, NxShape** entities) override
    {
        // The batch is recorded before goOn is returned, so a batch that stops the query still
        // counts among the results.
        batchSizes.push_back(count);
        shapes.insert(shapes.end(), entities, entities + count);
        return goOn;
    }
    std::vector<NxU32> batchSizes;
    std::vector<NxShape*> shapes;
    bool goOn = true;
};

class PhysicsKitQueryTest : public KitSceneTest
{
protected:
    // One shape on a new actor (static without a mass, else dynamic).
    NxShape* add(NxShapeDesc& shape, const NxMat34& pose, NxCollisionGroup group = 0, bool trigger = false,
                 float mass = 0.0F)
    {
        // The caller's descriptor is changed in place. The trigger flag is added with an or, which
        // keeps flags already set there.
        shape.group = group;
        if (trigger)
        {
            shape.shapeFlags |= NX_TRIGGER_ENABLE;
        }
        // The body stands outside the condition because desc.body holds its address, which must
        // stay valid until createActor has run. Without gravity, a dynamic body moves only by the
        // velocity a test gives it.
        NxBodyDesc body;
        body.mass = mass;
        body.flags = NX_BF_DISABLE_GRAVITY;
        if (mass > 0.0F)
        {
            body.massSpaceInertia = NxVec3(1.0F, 1.0F, 1.0F);
        }
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        desc.globalPose = pose;
        // A null body is what makes the actor static, so a mass of zero or less leads to a static
        // shape.
        desc.body = mass > 0.0F ? &body : nullptr;
        NxActor* actor = scene->createActor(desc);
        // Null stands for either a failed creation or an actor without exactly one shape, so
        // callers assert on the result before they use it.
        return actor != nullptr && actor->getNbShapes() == 1 ? actor->getShapes()[0] : nullptr;
    }
    NxShape* box(const NxVec3& position, const NxVec3& halfExtents, NxCollisionGroup group = 0, bool trigger = false,
                 float mass = 0.0F, float yRotation = 0.0F)
    {
        NxBoxShapeDesc desc;
        desc.dimensions = halfExtents;
        return add(desc, Pose(position, yRotation), group, trigger, mass);
    }
    NxShape* sphere(const NxVec3& position, float radius, NxCollisionGroup group = 0, bool trigger = false,
                    float mass = 0.0F)
    {
        NxSphereShapeDesc desc;
        desc.radius = radius;
        return add(desc, Pose(position), group, trigger, mass);
    }
    NxShape* capsule(const NxVec3& position, float radius, float height, NxCollisionGroup group = 0)
    {
        NxCapsuleShapeDesc desc;
        desc.radius = radius;
        desc.height = height;
        return add(desc, Pose(position), group);
    }

    // A static triangle mesh of the given points and triangles.
    NxShape* mesh(const std::vector<float>& points, const std::vector<NxU32>& triangles, const NxMat34& pose,
                  NxU32 meshFlags = 0)
    {
        NxTriangleMeshDesc desc;
        desc.numVertices = static_cast<NxU32>(points.size() / 3);
        desc.numTriangles = static_cast<NxU32>(triangles.size() / 3);
        desc.pointStrideBytes = 3 * sizeof(float);
        desc.triangleStrideBytes = 3 * sizeof(NxU32);
        desc.points = points.data();
        desc.triangles = triangles.data();
        ByteStream cooked;
        // Cooking has to be initialised first, and the short circuit skips the cook when that
        // fails. The cooked bytes are then read back by createTriangleMesh through the same stream
        // object.
        if (!NxInitCooking(nullptr, &stream) || !NxCookTriangleMesh(desc, cooked))
        {
            return nullptr;
        }
        NxTriangleMesh* made = sdk->createTriangleMesh(cooked);
        if (made == nullptr)
        {
            return nullptr;
        }
        NxTriangleMeshShapeDesc shape;
        shape.meshData = made;
        shape.meshFlags = meshFlags;
        return add(shape, pose);
    }

    // A convex hull of the cube of half size h about the actor's origin.
    NxShape* cubeHull(const NxVec3& position, float h)
    {
        std::vector<float> points;
        // Each of the three low bits of corner picks the sign of one axis, which gives the eight
        // corners once each. Corner 5, binary 101, becomes (h, -h, h).
        for (int corner = 0; corner < 8; ++corner)
        {
            points.push_back((corner & 1) != 0 ? h : -h);
            points.push_back((corner & 2) != 0 ? h : -h);
            points.push_back((corner & 4) != 0 ? h : -h);
        }
        NxConvexMeshDesc desc;
        desc.numVertices = 8;
        desc.pointStrideBytes = 3 * sizeof(float);
        desc.points = points.data();
        // Only points are supplied, without faces, so the cooker has to be told to compute the
        // hull from them.
        desc.flags = NX_CF_COMPUTE_CONVEX;
        ByteStream cooked;
        if (!NxInitCooking(nullptr, &stream) || !NxCookConvexMesh(desc, cooked))
        {
            return nullptr;
        }
        NxConvexMesh* made = sdk->createConvexMesh(cooked);
        if (made == nullptr)
        {
            return nullptr;
        }
        NxConvexShapeDesc shape;
        shape.meshData = made;
        return add(shape, Pose(position));
    }

    // Returns the distinct shapes the ray reports, and checks on the way that the query's return
    // value equals the number of callbacks. That check uses the raw list, before the set merges
    // repeated shapes.
    std::set<NxShape*> allHits(const NxRay& ray, NxU32 groups = 0xFFFFFFFF, float maxDist = NX_MAX_REAL,
                               NxShapesType type = NX_ALL_SHAPES)
    {
        HitList report;
        const NxU32 count = scene->raycastAllShapes(ray, report, type, groups, maxDist);
        EXPECT_EQ(report.hits.size(), count);
        return report.shapes();
    }

    // No buffer is passed, so the results come through the callback alone, and their number must
    // match the returned count. With accurate false, a shape qualifies by its world bounds; with
    // true, by its geometry.
    std::set<NxShape*> overlapping(const NxSphere& query, bool accurate, NxU32 groups = 0xFFFFFFFF,
                                   NxShapesType type = NX_ALL_SHAPES)
    {
        ShapeBatches report;
        const NxU32 count = scene->overlapSphereShapes(query, type, 0, nullptr, &report, groups, accurate);
        EXPECT_EQ(report.shapes.size(), count);
        return std::set<NxShape*>(report.shapes.begin(), report.shapes.end());
    }
};

// ---------------------------------------------------------------------------
// Rays

TEST_F(PhysicsKitQueryTest, ClosestHitIsTheNearestShapeWithEveryField)
{
    // The shapes are created from far to near, the reverse of their order along the first ray, so
    // creation order cannot produce the right answer. The ray meets them at z = 9, 4.5 and 1.75.
    NxShape* far = box(NxVec3(0, 0, 10), NxVec3(1, 1, 1));
    NxShape* near = sphere(NxVec3(0, 0, 5), 0.5F);
    NxShape* nearest = capsule(NxVec3(0, 0, 2), 0.25F, 1.0F);
    ASSERT_TRUE(far && near && nearest);
    nearest->setMaterial(3);

    NxRaycastHit hit;
    EXPECT_EQ(nearest, scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1)), NX_ALL_SHAPES, hit));
    EXPECT_EQ(nearest, hit.shape);
    // The capsule stands along y, so the ray strikes its side at 2 - 0.25 = 1.75.
    EXPECT_NEAR(1.75F, hit.distance, 1e-5F);
    EXPECT_TRUE(Near(NxVec3(0, 0, 1.75F), hit.worldImpact));
    EXPECT_TRUE(Near(NxVec3(0, 0, -1), hit.worldNormal));
    EXPECT_EQ(3, hit.materialIndex);

    // From the other side the order turns round; the direction need not be unit length.
    EXPECT_EQ(far, scene->raycastClosestShape(Ray(NxVec3(0, 0, 20), NxVec3(0, 0, -4)), NX_ALL_SHAPES, hit));
    // From z = 20 to the box's back face at 11 is 9 world units. A distance counted in lengths of
    // the direction vector, which is 4 long, would give 2.25.
    EXPECT_NEAR(9.0F, hit.distance, 1e-5F);
    EXPECT_TRUE(Near(NxVec3(0, 0, 1), hit.worldNormal));
}

TEST_F(PhysicsKitQueryTest, AMissLeavesTheHitAlone)
{
    ASSERT_NE(nullptr, box(NxVec3(0, 0, 10), NxVec3(1, 1, 1)));
    NxRaycastHit hit;
    // Marker values that a query is unlikely to produce, so that any write to the hit on a miss
    // shows up.
    hit.distance = 123.0F;
    hit.faceID = 7;
    EXPECT_EQ(nullptr, scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(0, 1, 0)), NX_ALL_SHAPES, hit));
    EXPECT_EQ(nullptr, hit.shape);
    EXPECT_EQ(123.0F, hit.distance);
    EXPECT_EQ(7u, hit.faceID);
    EXPECT_FALSE(scene->raycastAnyShape(Ray(NxVec3(0, 0, 0), NxVec3(0, 1, 0)), NX_ALL_SHAPES));
}

TEST_F(PhysicsKitQueryTest, MaximumDistanceAndInvalidRays)
{
    NxShape* target = box(NxVec3(0, 0, 10), NxVec3(1, 1, 1)); // front face at 9
    ASSERT_NE(nullptr, target);
    const NxRay ray = Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1));
    struct Case
    {
        NxRay ray;
        float maxDist;
        bool hits;
    };
    // The limit is inclusive: the face at 10 - 1 = 9 is missed at 8.99 and hit at exactly 9. An
    // infinite limit is valid, while zero, negative and NaN limits find nothing, and neither do a
    // zero direction or non-finite ray components.
    const Case cases[] = {
        {ray, 8.99F, false},
        {ray, 9.0F, true},
        {ray, NX_MAX_REAL, true},
        {ray, kInfinity, true},
        {ray, 0.0F, false},
        {ray, -1.0F, false},
        {ray, kNaN, false},
        {Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 0)), 100.0F, false},
        {Ray(NxVec3(kNaN, 0, 0), NxVec3(0, 0, 1)), 100.0F, false},
        {Ray(NxVec3(0, 0, 0), NxVec3(0, 0, kInfinity)), 100.0F, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxDist);
        NxRaycastHit hit;
        // The closest, any and all queries must agree on each case, since all three take the same
        // limit and the same ray.
        EXPECT_EQ(c.hits ? target : nullptr,
                  scene->raycastClosestShape(c.ray, NX_ALL_SHAPES, hit, 0xFFFFFFFF, c.maxDist));
        EXPECT_EQ(c.hits, scene->raycastAnyShape(c.ray, NX_ALL_SHAPES, 0xFFFFFFFF, c.maxDist));
        EXPECT_EQ(c.hits ? 1u : 0u, allHits(c.ray, 0xFFFFFFFF, c.maxDist).size());
    }
    EXPECT_TRUE(stream.errors.empty()) << "queries refuse quietly";
}

TEST_F(PhysicsKitQueryTest, ARayFromInsideAShapeGoesThroughIt)
{
    // The ray starts at the centre of this box and leaves through its face at z = 2. That exit is
    // not a hit, so the answer is the sphere behind it, at 6 - 1 = 5.
    NxShape* inside = box(NxVec3(0, 0, 0), NxVec3(2, 2, 2));
    NxShape* behind = sphere(NxVec3(0, 0, 6), 1.0F);
    ASSERT_TRUE(inside && behind);
    NxRaycastHit hit;
    EXPECT_EQ(behind, scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1)), NX_ALL_SHAPES, hit));
    EXPECT_NEAR(5.0F, hit.distance, 1e-5F);
}

TEST_F(PhysicsKitQueryTest, AllHitsReportEveryShapeOnceAndTheReportCanStop)
{
    std::set<NxShape*> expected;
    for (int i = 0; i < 5; ++i)
    {
        // The boxes stand at z = 3, 6, 9, 12 and 15, all on the ray. A box that could not be
        // created would put a null in the set and make the comparison fail.
        expected.insert(box(NxVec3(0, 0, 3.0F * static_cast<float>(i + 1)), NxVec3(0.5F, 0.5F, 0.5F)));
    }
    box(NxVec3(5, 0, 6), NxVec3(0.5F, 0.5F, 0.5F)); // beside the ray
    const NxRay ray = Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1));
    EXPECT_EQ(expected, allHits(ray));

    HitList report;
    report.stopAfter = 2;
    // The hit whose callback returned false is included in the count, so stopping at the second
    // gives 2.
    EXPECT_EQ(2u, scene->raycastAllShapes(ray, report, NX_ALL_SHAPES));
    EXPECT_EQ(2u, report.hits.size());
    for (const NxRaycastHit& hit : report.hits)
    {
        // Which two boxes arrive first is left open. The ray starts at the origin along +z with
        // unit length, so for any of them the distance must equal the z of the impact.
        EXPECT_NEAR(hit.worldImpact.z, hit.distance, 1e-5F);
    }
}

TEST_F(PhysicsKitQueryTest, GroupsMaskSelectsShapesByTheirGroupBit)
{
    NxShape* group0 = box(NxVec3(0, 0, 2), NxVec3(0.5F, 0.5F, 0.5F), 0);
    NxShape* group2 = box(NxVec3(0, 0, 4), NxVec3(0.5F, 0.5F, 0.5F), 2);
    NxShape* group31 = box(NxVec3(0, 0, 6), NxVec3(0.5F, 0.5F, 0.5F), 31);
    ASSERT_TRUE(group0 && group2 && group31);
    const NxRay ray = Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1));
    // Spans z from 1 to 7 and so touches all three boxes, which leaves the groups mask as the only
    // thing that can exclude one.
    const NxSphere everything = Sphere(NxVec3(0, 0, 4), 3.0F);
    struct Case
    {
        NxU32 groups;
        std::set<NxShape*> found;
        NxShape* closest;
    };
    // Bit n of the mask admits group n. With bits 2 and 31 set, the box at z = 2 drops out
    // although it is the nearest, and the closest hit moves on to group 2. An empty mask finds
    // nothing.
    const Case cases[] = {
        {0u, {}, nullptr},
        {0xFFFFFFFFu, {group0, group2, group31}, group0},
        {1u << 2, {group2}, group2},
        {(1u << 31) | (1u << 2), {group2, group31}, group2},
        {~(1u << 0) & ~(1u << 2), {group31}, group31},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        NxRaycastHit hit;
        EXPECT_EQ(c.closest, scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, c.groups));
        EXPECT_EQ(!c.found.empty(), scene->raycastAnyShape(ray, NX_ALL_SHAPES, c.groups));
        EXPECT_EQ(c.found, allHits(ray, c.groups));
        EXPECT_EQ(!c.found.empty(), scene->checkOverlapSphere(everything, NX_ALL_SHAPES, c.groups));
        // The segment runs down the middle of all three boxes, so here too the result depends on
        // the mask alone.
        EXPECT_EQ(!c.found.empty(),
                  scene->checkOverlapCapsule(Capsule(NxVec3(0, 0, 0), NxVec3(0, 0, 8), 0.1F), NX_ALL_SHAPES, c.groups));
        EXPECT_EQ(c.found, overlapping(everything, true, c.groups));
    }
}

TEST_F(PhysicsKitQueryTest, ShapesTypeSelectsStaticOrDynamicActors)
{
    NxShape* still = box(NxVec3(0, 0, 2), NxVec3(0.5F, 0.5F, 0.5F));
    NxShape* moving = box(NxVec3(0, 0, 4), NxVec3(0.5F, 0.5F, 0.5F), 0, false, 1.0F);
    ASSERT_TRUE(still && moving);
    ASSERT_TRUE(moving->getActor().isDynamic());
    const NxRay ray = Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1));
    NxRaycastHit hit;
    EXPECT_EQ(still, scene->raycastClosestShape(ray, NX_STATIC_SHAPES, hit));
    // The static box stands in front of the moving one, so this passes only if filtered shapes are
    // left out before the closest is chosen.
    EXPECT_EQ(moving, scene->raycastClosestShape(ray, NX_DYNAMIC_SHAPES, hit));
    EXPECT_EQ(std::set<NxShape*>({still, moving}), allHits(ray, 0xFFFFFFFF, NX_MAX_REAL, NX_ALL_SHAPES));
    EXPECT_EQ(std::set<NxShape*>({moving}),
              overlapping(Sphere(NxVec3(0, 0, 3), 2.0F), true, 0xFFFFFFFF, NX_DYNAMIC_SHAPES));
    // The sphere reaches down to z = 3.4 while the static box ends at 2.5, so it touches only the
    // dynamic box, which the type filter excludes.
    EXPECT_FALSE(scene->checkOverlapSphere(Sphere(NxVec3(0, 0, 4), 0.6F), NX_STATIC_SHAPES));
}

TEST_F(PhysicsKitQueryTest, TriggersAreFoundByEveryQuery)
{
    NxShape* trigger = box(NxVec3(0, 0, 3), NxVec3(1, 1, 1), 0, true);
    NxShape* bodyTrigger = sphere(NxVec3(0, 0, 8), 1.0F, 0, true, 1.0F);
    ASSERT_TRUE(trigger && bodyTrigger);
    ASSERT_TRUE(trigger->isTrigger() && bodyTrigger->isTrigger());
    const NxRay ray = Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1));
    NxRaycastHit hit;
    EXPECT_EQ(trigger, scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit));
    EXPECT_EQ(std::set<NxShape*>({trigger, bodyTrigger}), allHits(ray));
    EXPECT_TRUE(scene->checkOverlapSphere(Sphere(NxVec3(0, 0, 8), 0.1F)));
    // The capsule lies wholly inside the trigger, so containment has to count as overlap even
    // where no surfaces cross.
    EXPECT_TRUE(scene->checkOverlapCapsule(Capsule(NxVec3(0, 0, 2.5F), NxVec3(0, 0, 3.5F), 0.1F)));
    // The sphere reaches down to z = 8.9, just past the body trigger's edge at 9 and far from the
    // box, which ends at 4.
    EXPECT_EQ(std::set<NxShape*>({bodyTrigger}), overlapping(Sphere(NxVec3(0, 0, 9.5F), 0.6F), true));
}

TEST_F(PhysicsKitQueryTest, QueriesSeeAShapeWhereItWasJustMoved)
{
    NxShape* moved = box(NxVec3(0, 0, 5), NxVec3(0.5F, 0.5F, 0.5F));
    NxShape* body = sphere(NxVec3(20, 0, 0), 0.5F, 0, false, 1.0F);
    ASSERT_TRUE(moved && body);
    // No simulation step runs between these moves and the queries below, so the new poses must
    // take effect at once, for static and dynamic actors alike.
    moved->getActor().setGlobalPose(Pose(NxVec3(0, 0, -5)));
    body->getActor().setGlobalPose(Pose(NxVec3(0, 3, 0)));
    NxRaycastHit hit;
    EXPECT_EQ(moved, scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(0, 0, -1)), NX_ALL_SHAPES, hit));
    EXPECT_FALSE(scene->raycastAnyShape(Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1)), NX_ALL_SHAPES));
    EXPECT_EQ(body, scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(0, 1, 0)), NX_ALL_SHAPES, hit));
    EXPECT_NEAR(2.5F, hit.distance, 1e-5F);

    // A body moving under its velocity is found where the step left it.
    body->getActor().setLinearVelocity(NxVec3(0, 0, 50));
    // At 50 units per second, 0.1 seconds carries the body 5 units along z. The step has to be
    // fetched, here with blocking, before the queries look for its result.
    scene->simulate(0.1F);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_TRUE(scene->checkOverlapSphere(Sphere(NxVec3(0, 3, 5), 0.1F)));
    EXPECT_FALSE(scene->checkOverlapSphere(Sphere(NxVec3(0, 3, 0), 0.1F)));
}

TEST_F(PhysicsKitQueryTest, ShapesOfOneActorAreHitAtTheirOwnPoses)
{
    // A body whose centre of mass is not at its frame, with two shapes.
    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    left.localPose.t = NxVec3(-2, 0, 0);
    NxSphereShapeDesc right;
    right.radius = 0.5F;
    right.localPose.t = NxVec3(2, 0, 0);
    NxBodyDesc body;
    body.mass = 1.0F;
    body.massSpaceInertia = NxVec3(1, 1, 1);
    // Shifts the centre of mass one unit from the actor's frame. If the queries mixed up the two
    // frames, the shapes would be displaced by one unit, and the downward rays would miss them, as
    // they extend only 0.5 from their centres.
    body.massLocalPose.t = NxVec3(1, 0, 0);
    body.flags = NX_BF_DISABLE_GRAVITY;
    NxActorDesc desc;
    desc.shapes = {&left, &right};
    desc.body = &body;
    // The turn takes the box from local x = -2 to z = 12 and the sphere from +2 to z = 8. Both
    // have their tops at y = 0.5, hence 10 - 0.5 = 9.5 below. The ray at z = 10 passes through the
    // gap between them.
    desc.globalPose = Pose(NxVec3(0, 0, 10), 90.0F); // +x of the actor points to -z
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    NxRaycastHit hit;
    EXPECT_EQ(actor->getShapes()[0],
              scene->raycastClosestShape(Ray(NxVec3(0, 10, 12), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit));
    EXPECT_NEAR(9.5F, hit.distance, 1e-4F);
    EXPECT_EQ(actor->getShapes()[1],
              scene->raycastClosestShape(Ray(NxVec3(0, 10, 8), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit));
    EXPECT_NEAR(9.5F, hit.distance, 1e-4F);
    EXPECT_FALSE(scene->raycastAnyShape(Ray(NxVec3(0, 10, 10), NxVec3(0, -1, 0)), NX_ALL_SHAPES));
}

// ---------------------------------------------------------------------------
// Overlaps

TEST_F(PhysicsKitQueryTest, SphereOverlapIsExactForEachPrimitive)
{
    // Each shape against a sphere inside its world bounds but off its
    // geometry, and one just touching it.
    NxShape* turned = box(NxVec3(0, 0, 0), NxVec3(1, 1, 1), 0, false, 0.0F, 45.0F);
    NxShape* ball = sphere(NxVec3(10, 0, 0), 1.0F);
    NxShape* pill = capsule(NxVec3(20, 0, 0), 0.5F, 2.0F);
    ASSERT_TRUE(turned && ball && pill);
    const float r2 = std::sqrt(2.0F);
    struct Case
    {
        NxShape* shape;
        NxSphere query;
        bool overlaps;
        bool inBounds;
    };
    // Touching counts: the ball's surface at z = 1 meets a query reaching from 1.5 down to 1. The
    // pill's height is the length between its cap centres, so its top is at 1 + 0.5. The query at
    // (20.45, 1.45) is about 0.636 from the cap centre, leaving a gap of 0.136, more than its
    // radius of 0.05, although it lies within the bounds.
    const Case cases[] = {
        // The turned box reaches sqrt(2) along x and z, but only 1 along the diagonals.
        {turned, Sphere(NxVec3(1.3F, 0, 1.3F), 0.2F), false, true},
        {turned, Sphere(NxVec3(r2 + 0.1F, 0, 0), 0.11F), true, true},
        {turned, Sphere(NxVec3(r2 + 0.1F, 0, 0), 0.09F), false, false},
        {turned, Sphere(NxVec3(0, 0, 0), 0.0F), true, true},
        {ball, Sphere(NxVec3(10.9F, 0.9F, 0.9F), 0.1F), false, true},
        {ball, Sphere(NxVec3(10, 0, 1.5F), 0.5F), true, true},
        {pill, Sphere(NxVec3(20.45F, 1.45F, 0), 0.05F), false, true},
        {pill, Sphere(NxVec3(20, 1.9F, 0), 0.45F), true, true},
        {pill, Sphere(NxVec3(20.9F, -0.7F, 0), 0.41F), true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.query.center.x << ", " << c.query.center.y << ", " << c.query.center.z
                                          << " r " << c.query.radius);
        EXPECT_EQ(c.overlaps, c.shape->checkOverlapSphere(c.query));
        EXPECT_EQ(c.overlaps, scene->checkOverlapSphere(c.query));
        EXPECT_EQ(c.overlaps ? 1u : 0u, overlapping(c.query, true).size());
        // The bounds test may accept more than the exact one, as in the rows where overlaps is
        // false and inBounds is true.
        EXPECT_EQ(c.inBounds ? 1u : 0u, overlapping(c.query, false).size());
    }
    // The centre lies inside the box, so it is the invalid radius alone that makes these two
    // queries fail. An infinite radius is refused as well, rather than taken to touch everything.
    EXPECT_FALSE(turned->checkOverlapSphere(Sphere(NxVec3(0, 0, 0), -1.0F)));
    EXPECT_FALSE(turned->checkOverlapSphere(Sphere(NxVec3(0, 0, 0), kNaN)));
    EXPECT_FALSE(turned->checkOverlapSphere(Sphere(NxVec3(kInfinity, 0, 0), 1.0F)));
    EXPECT_FALSE(scene->checkOverlapSphere(Sphere(NxVec3(0, 0, 0), kInfinity)));
}

TEST_F(PhysicsKitQueryTest, CapsuleOverlapMeasuresFromTheWholeSegment)
{
    ASSERT_NE(nullptr, box(NxVec3(0, 0, 0), NxVec3(1, 1, 1)));
    ASSERT_NE(nullptr, capsule(NxVec3(10, 0, 0), 0.5F, 2.0F));
    struct Case
    {
        NxCapsule query;
        bool overlaps;
    };
    // The slanted segment's midpoint (1.5, 1.5, 0) is about 0.7071 from the box edge, between the
    // two radii, while its ends are farther away; testing the ends alone would miss it. Ending at
    // y = 1.5 leaves a gap of exactly 0.5 to the face, which counts as touching. Beside the
    // capsule, the axes are 1 apart and its own radius takes 0.5 of that.
    const Case cases[] = {
        // Through the box with no radius at all.
        {Capsule(NxVec3(-5, 0, 0), NxVec3(5, 0.5F, 0.5F), 0.0F), true},
        // Past the box's edge (1, 1, z) at sqrt(0.5) from its middle.
        {Capsule(NxVec3(2, 1, -3), NxVec3(1, 2, 3), 0.7F), false},
        {Capsule(NxVec3(2, 1, -3), NxVec3(1, 2, 3), 0.71F), true},
        // Ending short of a face.
        {Capsule(NxVec3(0, 5, 0), NxVec3(0, 1.5F, 0), 0.49F), false},
        {Capsule(NxVec3(0, 5, 0), NxVec3(0, 1.5F, 0), 0.5F), true},
        // Parallel to the capsule's axis, beside it.
        {Capsule(NxVec3(11, -3, 0), NxVec3(11, 3, 0), 0.45F), false},
        {Capsule(NxVec3(11, -3, 0), NxVec3(11, 3, 0), 0.55F), true},
        // A point: a sphere.
        {Capsule(NxVec3(10, 2, 0), NxVec3(10, 2, 0), 0.55F), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query.radius);
        EXPECT_EQ(c.overlaps, scene->checkOverlapCapsule(c.query));
    }
}

TEST_F(PhysicsKitQueryTest, OverlapShapesFillTheBufferAndCallBackInBatches)
{
    std::set<NxShape*> all;
    for (int i = 0; i < 150; ++i)
    {
        // Ten columns by fifteen rows, one unit apart. The corners are about 8.3 from the query's
        // centre, well inside its radius of 20, so all 150 must be found.
        all.insert(sphere(NxVec3(static_cast<float>(i % 10), static_cast<float>(i / 10), 0), 0.25F));
    }
    ASSERT_EQ(150u, all.size());
    const NxSphere query = Sphere(NxVec3(4.5F, 7, 0), 20.0F);

    ShapeBatches report;
    // Deliberately much smaller than the result, to show that a full buffer limits neither the
    // count nor the callback.
    std::vector<NxShape*> buffer(10, nullptr);
    EXPECT_EQ(150u, scene->overlapSphereShapes(query, NX_ALL_SHAPES, 10, buffer.data(), &report, 0xFFFFFFFF, true));
    EXPECT_EQ(all, std::set<NxShape*>(report.shapes.begin(), report.shapes.end()));
    EXPECT_EQ(150u, report.shapes.size());
    // The number of batches is fixed, but their individual sizes are not; they only have to add up
    // to 150.
    ASSERT_EQ(3u, report.batchSizes.size());
    EXPECT_EQ(150u, report.batchSizes[0] + report.batchSizes[1] + report.batchSizes[2]);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), report.shapes.begin())) << "the buffer holds the first ones";

    // Without a callback only the buffer, with the full count.
    std::vector<NxShape*> small(4, nullptr);
    EXPECT_EQ(150u, scene->overlapSphereShapes(query, NX_ALL_SHAPES, 4, small.data(), nullptr));
    // No null left among the four entries means that each slot was filled, while the returned
    // count still covers all 150.
    EXPECT_EQ(0, std::count(small.begin(), small.end(), nullptr));

    // A callback that answers false stops after its first batch.
    ShapeBatches stopping;
    stopping.goOn = false;
    const NxU32 count = scene->overlapSphereShapes(query, NX_ALL_SHAPES, 0, nullptr, &stopping);
    EXPECT_EQ(1u, stopping.batchSizes.size());
    // After an early stop the count covers the shapes delivered so far, not the full number of
    // matches.
    EXPECT_EQ(stopping.shapes.size(), count);
    EXPECT_LT(count, 150u);
}

TEST_F(PhysicsKitQueryTest, AWorldBeyondFloatRaysStillAnswers)
{
    // A ground this wide makes the broadphase's own float rays useless.
    NxShape* ground = box(NxVec3(0, -1, 0), NxVec3(1e20F, 1, 1e20F));
    NxShape* small = sphere(NxVec3(3, 2, 1), 0.5F);
    ASSERT_TRUE(ground && small);
    NxRaycastHit hit;
    EXPECT_EQ(small, scene->raycastClosestShape(Ray(NxVec3(3, 10, 1), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit));
    EXPECT_NEAR(7.5F, hit.distance, 1e-4F);
    EXPECT_EQ(ground, scene->raycastClosestShape(Ray(NxVec3(-3, 10, 1), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit));
    EXPECT_NEAR(10.0F, hit.distance, 1e-4F);
    // The sphere's lowest point is 2.4, inside the ball, whose top is 2.5, but well above the
    // ground. The huge bounds must not bring the ground into an exact result.
    EXPECT_EQ(std::set<NxShape*>({small}), overlapping(Sphere(NxVec3(3, 2.6F, 1), 0.2F), true));
    EXPECT_TRUE(scene->checkOverlapSphere(Sphere(NxVec3(1e19F, 0, 0), 1.0F)));
    // Far out but still over the ground, a sphere at height 2 with radius 1 ends at y = 1 and must
    // not touch. The one at height 0 does, so the exact test has to hold at this range too.
    EXPECT_FALSE(scene->checkOverlapSphere(Sphere(NxVec3(1e19F, 2, 0), 1.0F)));
}

// ---------------------------------------------------------------------------
// Meshes and hulls

TEST_F(PhysicsKitQueryTest, MeshHitsNameTheTriangleAndWhereInItTheRayStruck)
{
    // A 4 x 4 square of two triangles facing +y, moved and turned a
    // quarter; a double-sided copy of it beside it.
    const std::vector<float> points = {0, 0, 0, 4, 0, 0, 0, 0, 4, 4, 0, 4};
    // The order of the indices sets the facing: for the first triangle, the edge to vertex 2
    // crossed with the edge to vertex 1 points along +y.
    const std::vector<NxU32> triangles = {0, 2, 1, 1, 2, 3};
    // The quarter turn makes local and world axes differ, so a normal or impact left in the wrong
    // frame is noticed. Local (3, 0, 3) lands at world (13, 1, -3).
    const NxMat34 pose = Pose(NxVec3(10, 1, 0), 90.0F);
    const NxMat34 twoSidedPose = Pose(NxVec3(30, 1, 0), 90.0F);
    NxShape* square = mesh(points, triangles, pose);
    NxShape* twoSided = mesh(points, triangles, twoSidedPose, NX_MESH_DOUBLE_SIDED);
    ASSERT_TRUE(square && twoSided) << "mesh cooking";
    struct Case
    {
        NxVec3 local; // where the ray strikes, in the mesh's frame
        NxU32 face;
        float u, v;
    };
    // u weights the triangle's second vertex, v its third, and 1 - u - v its first. Face 1 has the
    // x, z corners (4, 0), (0, 4) and (4, 4), so u = 0.25 and v = 0.5 give x = 1 + 0 + 2 = 3 and z
    // = 0 + 1 + 2 = 3.
    const Case cases[] = {
        {NxVec3(3, 0, 3), 1, 0.25F, 0.5F},
        {NxVec3(1, 0, 2), 0, 0.5F, 0.25F},
        {NxVec3(0.5F, 0, 0.5F), 0, 0.125F, 0.125F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.face);
        for (NxShape* shape : {square, twoSided})
        {
            const NxVec3 target = (shape == square ? pose : twoSidedPose) * c.local;
            // Fires from 5 units above and then 5 below the same point, so the face, u, v and
            // distance must match from both sides while the normal flips with the ray.
            for (float side : {1.0F, -1.0F})
            {
                NxRaycastHit hit;
                const NxRay ray = Ray(target + NxVec3(0, 5.0F * side, 0), NxVec3(0, -side, 0));
                if (side < 0.0F && shape == square)
                {
                    EXPECT_EQ(nullptr, scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit)) << "the back of the mesh";
                    continue;
                }
                ASSERT_EQ(shape, scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit));
                EXPECT_EQ(c.face, hit.faceID);
                EXPECT_NEAR(c.u, hit.u, 1e-4F);
                EXPECT_NEAR(c.v, hit.v, 1e-4F);
                EXPECT_NEAR(5.0F, hit.distance, 1e-4F);
                EXPECT_TRUE(Near(target, hit.worldImpact));
                EXPECT_TRUE(Near(NxVec3(0, side, 0), hit.worldNormal)) << "facing the ray";
            }
        }
    }
    HitList report;
    // Two triangles make up the mesh, but one ray through it gives one hit. The second ray passes
    // local x = 5, beyond the square's edge at 4. A turn about y leaves the downward direction
    // unchanged.
    EXPECT_EQ(1u, scene->raycastAllShapes(Ray(pose * NxVec3(3, 2, 3), NxVec3(0, -1, 0)), report, NX_ALL_SHAPES));
    EXPECT_FALSE(scene->raycastAnyShape(Ray(pose * NxVec3(5, 2, 3), NxVec3(0, -1, 0)), NX_ALL_SHAPES));
}

TEST_F(PhysicsKitQueryTest, MeshOverlapsTestTheTrianglesNotTheBounds)
{
    // One triangle: its bounds hold the corner (3, 0, 3) that it leaves out.
    NxShape* triangle = mesh({0, 0, 0, 0, 0, 4, 4, 0, 0}, {0, 1, 2}, Pose(NxVec3(0, 0, 0)));
    ASSERT_NE(nullptr, triangle) << "mesh cooking";
    struct Case
    {
        NxSphere query;
        bool overlaps;
    };
    const Case cases[] = {
        {Sphere(NxVec3(3, 0, 3), 0.5F), false},
        {Sphere(NxVec3(3, 0, 3), 1.5F), true},
        {Sphere(NxVec3(1, 0.4F, 1), 0.5F), true},
        {Sphere(NxVec3(1, -0.6F, 1), 0.5F), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.overlaps, triangle->checkOverlapSphere(c.query));
        EXPECT_EQ(c.overlaps, scene->checkOverlapSphere(c.query));
        EXPECT_EQ(c.overlaps ? 1u : 0u, overlapping(c.query, true).size());
    }
    // The same sphere that fails the exact test is found by bounds, which run from 0 to 4 along
    // both x and z.
    EXPECT_EQ(std::set<NxShape*>({triangle}), overlapping(Sphere(NxVec3(3, 0, 3), 0.5F), false));
    // With no radius, the capsule is a bare segment and has to pierce the triangle at (1, 0, 1),
    // although both its ends are 2 units from the plane.
    EXPECT_TRUE(scene->checkOverlapCapsule(Capsule(NxVec3(1, 2, 1), NxVec3(1, -2, 1), 0.0F)));
    EXPECT_FALSE(scene->checkOverlapCapsule(Capsule(NxVec3(3, 2, 3), NxVec3(3, -2, 3), 0.5F)));
}

TEST_F(PhysicsKitQueryTest, ConvexHullsAreHitAndOverlappedAsTheirHull)
{
    NxShape* hull = cubeHull(NxVec3(0, 0, 0), 0.5F);
    ASSERT_NE(nullptr, hull) << "convex cooking";
    NxRaycastHit hit;
    EXPECT_EQ(hull, scene->raycastClosestShape(Ray(NxVec3(0.1F, 5, 0.1F), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit));
    // The hull's top is at 0.5, so the distance is 5 - 0.5. The tolerances here are looser than
    // those used for the primitives.
    EXPECT_NEAR(4.5F, hit.distance, 2e-3F);
    EXPECT_TRUE(Near(NxVec3(0, 1, 0), hit.worldNormal, 1e-2F));
    EXPECT_FALSE(scene->raycastAnyShape(Ray(NxVec3(0.7F, 5, 0), NxVec3(0, -1, 0)), NX_ALL_SHAPES));

    // The gap to the top face is 0.9 - 0.5 = 0.4, and the radii stay 0.05 to either side of it,
    // which leaves room for a small error in the hull's distance.
    EXPECT_FALSE(hull->checkOverlapSphere(Sphere(NxVec3(0, 0.9F, 0), 0.35F)));
    EXPECT_TRUE(hull->checkOverlapSphere(Sphere(NxVec3(0, 0.9F, 0), 0.45F)));
    EXPECT_TRUE(hull->checkOverlapSphere(Sphere(NxVec3(0.1F, 0, 0), 0.1F)));
    // Both ends lie about 1.55 from the hull, so the match at 0.45 can come only from the middle
    // of the segment, which passes 0.4 above the top face.
    EXPECT_FALSE(scene->checkOverlapCapsule(Capsule(NxVec3(-2, 0.9F, 0), NxVec3(2, 0.9F, 0), 0.35F)));
    EXPECT_TRUE(scene->checkOverlapCapsule(Capsule(NxVec3(-2, 0.9F, 0), NxVec3(2, 0.9F, 0), 0.45F)));
}
} // namespace
