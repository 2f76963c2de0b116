// Cooked meshes: cooking and the refusal of degenerate geometry, reading a
// cooked stream back with bounded reads, mesh ownership between the SDK and
// shapes, mesh shape ray casts (face index, u, v), contacts on meshes, and
// mass from convex shapes.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitInternal.h"
#include "Tests/External/PhysicsKit/PhysicsKitTestSupport.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace PhysicsKitTesting;

struct Geometry
{
    std::vector<float> points;
    std::vector<NxU32> triangles;
};

// A closed box from -half to +half, wound outwards.
Geometry Box(float hx, float hy, float hz, const NxVec3& offset = NxVec3())
{
    Geometry g;
    for (int i = 0; i < 8; ++i)
    {
        g.points.push_back(offset.x + ((i & 1) != 0 ? hx : -hx));
        g.points.push_back(offset.y + ((i & 2) != 0 ? hy : -hy));
        g.points.push_back(offset.z + ((i & 4) != 0 ? hz : -hz));
    }
    // Quads as (a, b, c, d) counter-clockwise seen from outside.
    const NxU32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
    {
        // (p1 - p0) x (p2 - p0) outwards: wind each triangle that way.
        g.triangles.insert(g.triangles.end(), {q[0], q[2], q[1], q[0], q[3], q[2]});
    }
    return g;
}

// A square of 2 x 2 quads on y = 0 from (0, 0) to (2, 2), facing up.
Geometry Grid()
{
    Geometry g;
    for (int z = 0; z <= 2; ++z)
    {
        for (int x = 0; x <= 2; ++x)
        {
            g.points.insert(g.points.end(), {float(x), 0.0F, float(z)});
        }
    }
    for (NxU32 z = 0; z < 2; ++z)
    {
        for (NxU32 x = 0; x < 2; ++x)
        {
            const NxU32 a = z * 3 + x, b = a + 1, c = a + 3, d = c + 1;
            g.triangles.insert(g.triangles.end(), {a, c, b, b, c, d});
        }
    }
    return g;
}

template<class Desc>
Desc GeometryDesc(const Geometry& g)
{
    Desc desc;
    desc.numVertices = static_cast<NxU32>(g.points.size() / 3);
    desc.numTriangles = static_cast<NxU32>(g.triangles.size() / 3);
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = g.points.data();
    desc.triangles = g.triangles.data();
    return desc;
}

NxTriangleMeshDesc TriangleDesc(const Geometry& g)
{
    return GeometryDesc<NxTriangleMeshDesc>(g);
}

NxConvexMeshDesc ConvexDesc(const Geometry& g)
{
    NxConvexMeshDesc desc = GeometryDesc<NxConvexMeshDesc>(g);
    desc.flags = NX_CF_COMPUTE_CONVEX;
    return desc;
}

class PhysicsKitMeshTest : public KitSceneTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(KitSceneTest::SetUp());
        ASSERT_TRUE(NxInitCooking(nullptr, &cookingStream));
    }
    void TearDown() override
    {
        NxCloseCooking();
        KitSceneTest::TearDown();
    }

    NxTriangleMesh* cookTriangles(const Geometry& g, NxU32 flags = 0)
    {
        NxTriangleMeshDesc desc = TriangleDesc(g);
        desc.flags = flags;
        ByteStream bytes;
        if (!NxCookTriangleMesh(desc, bytes))
        {
            return nullptr;
        }
        return sdk->createTriangleMesh(bytes);
    }

    NxConvexMesh* cookConvex(const Geometry& g)
    {
        ByteStream bytes;
        if (!NxCookConvexMesh(ConvexDesc(g), bytes))
        {
            return nullptr;
        }
        return sdk->createConvexMesh(bytes);
    }

    NxActor* staticMesh(NxTriangleMesh* mesh, const NxMat34& pose, NxU32 meshFlags = 0)
    {
        NxTriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        shape.meshFlags = meshFlags;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        desc.globalPose = pose;
        return scene->createActor(desc);
    }

    RecordingStream cookingStream;
};

// ---------------------------------------------------------------------------
// Cooking and reading back

TEST_F(PhysicsKitMeshTest, CookedTrianglesComeBackInOrderAndFlippedWhenAsked)
{
    const Geometry box = Box(1.0F, 2.0F, 3.0F);
    NxTriangleMesh* mesh = cookTriangles(box);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(8U, mesh->getNbVertices());
    ASSERT_EQ(12U, mesh->getNbTriangles());
    EXPECT_EQ(box.triangles, std::vector<NxU32>(mesh->getTriangles(), mesh->getTriangles() + 36));
    ExpectNear(NxVec3(1.0F, 2.0F, 3.0F), mesh->getVertex(7), 0.0F);
    // A closed box: its own volume and inertia, about its centre.
    EXPECT_NEAR(48.0, mesh->getMass().volume, 1e-9);
    EXPECT_EQ(1U, sdk->getNbTriangleMeshes());

    NxTriangleMesh* flipped = cookTriangles(box, NX_MF_FLIPNORMALS);
    ASSERT_NE(nullptr, flipped);
    const NxU32* t = flipped->getTriangles();
    EXPECT_EQ(box.triangles[0], t[0]);
    EXPECT_EQ(box.triangles[2], t[1]);
    EXPECT_EQ(box.triangles[1], t[2]);

    // 16-bit indices with a wider stride read the same.
    std::vector<NxU16> small;
    for (NxU32 index : box.triangles)
    {
        small.push_back(static_cast<NxU16>(index));
        if (small.size() % 4 == 3)
        {
            small.push_back(0xFFFF); // padding
        }
    }
    NxTriangleMeshDesc desc = TriangleDesc(box);
    desc.triangles = small.data();
    desc.triangleStrideBytes = 8;
    desc.flags = NX_MF_16_BIT_INDICES;
    ByteStream bytes;
    ASSERT_TRUE(NxCookTriangleMesh(desc, bytes));
    NxTriangleMesh* sixteen = sdk->createTriangleMesh(bytes);
    ASSERT_NE(nullptr, sixteen);
    EXPECT_EQ(box.triangles, std::vector<NxU32>(sixteen->getTriangles(), sixteen->getTriangles() + 36));
}

TEST_F(PhysicsKitMeshTest, DegenerateGeometryCooksToNothingWithAnError)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<float> points;
        std::vector<NxU32> triangles;
        bool convex;
    };
    const std::vector<Case> cases = {
        {"one point three times", {1, 1, 1}, {0, 0, 0, 0, 0, 0}, false},
        {"points on a line", {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 1, 2, 0, 1, 2}, false},
        {"an index past the points", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3, 0, 1, 2}, false},
        {"a point of nan", {0, 0, 0, nan, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 1, 2}, false},
        {"a point too far out", {0, 0, 0, 3e38F, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 1, 2}, false},
        {"no triangles", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, false},
        {"no points", {}, {0, 1, 2}, false},
        {"a flat hull", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0.5F, 0.5F, 0}, {0, 1, 2}, true},
        {"a hull of three points", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, true},
        {"a hull of nan", {0, 0, 0, 1, 0, 0, 0, 1, 0, nan, 0, 1}, {0, 1, 2}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cookingStream.errors.clear();
        Geometry g{c.points, c.triangles};
        ByteStream bytes;
        bool cooked = false;
        if (c.convex)
        {
            NxConvexMeshDesc desc = ConvexDesc(g);
            desc.points = g.points.empty() ? nullptr : g.points.data();
            cooked = NxCookConvexMesh(desc, bytes);
        }
        else
        {
            NxTriangleMeshDesc desc = TriangleDesc(g);
            desc.points = g.points.empty() ? nullptr : g.points.data();
            desc.triangles = g.triangles.empty() ? nullptr : g.triangles.data();
            cooked = NxCookTriangleMesh(desc, bytes);
        }
        EXPECT_FALSE(cooked);
        EXPECT_TRUE(bytes.bytes.empty()) << "nothing is written";
        EXPECT_EQ(1U, cookingStream.errors.size());
    }
    // A mesh with one good triangle among degenerate ones cooks.
    Geometry mixed{{0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 2, 1}};
    ByteStream bytes;
    EXPECT_TRUE(NxCookTriangleMesh(TriangleDesc(mixed), bytes));
}

TEST_F(PhysicsKitMeshTest, CookingNeedsToBeInitialised)
{
    NxCloseCooking();
    ByteStream bytes;
    EXPECT_FALSE(NxCookTriangleMesh(TriangleDesc(Grid()), bytes));
    EXPECT_FALSE(NxInitCooking(nullptr, nullptr)) << "cooking needs an output stream";
    ASSERT_TRUE(NxInitCooking(nullptr, &cookingStream));
    EXPECT_TRUE(NxCookTriangleMesh(TriangleDesc(Grid()), bytes));
}

TEST_F(PhysicsKitMeshTest, CutOrDamagedStreamsAreRefused)
{
    ByteStream cooked;
    ASSERT_TRUE(NxCookTriangleMesh(TriangleDesc(Box(1, 1, 1)), cooked));
    const std::vector<unsigned char> whole = cooked.bytes;

    // Cut anywhere: never a mesh.
    for (size_t length = 0; length < whole.size(); length += 7)
    {
        ByteStream cut;
        cut.bytes.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(nullptr, sdk->createTriangleMesh(cut)) << "cut at " << length;
    }
    // One byte of the points changed.
    ByteStream damaged;
    damaged.bytes = whole;
    damaged.bytes[24] ^= 0x40;
    EXPECT_EQ(nullptr, sdk->createTriangleMesh(damaged));
    // A triangle mesh is not a convex mesh.
    ByteStream other;
    other.bytes = whole;
    EXPECT_EQ(nullptr, sdk->createConvexMesh(other));
    EXPECT_EQ(0U, sdk->getNbTriangleMeshes());
    EXPECT_FALSE(stream.errors.empty());

    ByteStream intact;
    intact.bytes = whole;
    EXPECT_NE(nullptr, sdk->createTriangleMesh(intact));
}

TEST_F(PhysicsKitMeshTest, HugeCountsInAStreamSizeNothing)
{
    ByteStream cooked;
    ASSERT_TRUE(NxCookTriangleMesh(TriangleDesc(Grid()), cooked));
    // Header: tag, version, flags, vertex count, triangle count.
    const NxU32 counts[] = {0xFFFFFFFFU, 0x80000000U, (1U << 24) + 1, (1U << 24) - 1};
    for (NxU32 count : counts)
    {
        for (size_t field : {size_t(12), size_t(16)})
        {
            SCOPED_TRACE(count);
            ByteStream lying;
            lying.bytes = cooked.bytes;
            std::memcpy(lying.bytes.data() + field, &count, 4);
            EXPECT_EQ(nullptr, sdk->createTriangleMesh(lying));
            // At most one chunk was read beyond the header before the refusal.
            EXPECT_LE(lying.position, size_t(20 + 3 * 1024 * 4 + 4));
        }
    }
}

// ---------------------------------------------------------------------------
// Ownership

TEST_F(PhysicsKitMeshTest, AReleasedMeshLivesOnWithItsShapes)
{
    NxTriangleMesh* mesh = cookTriangles(Grid());
    ASSERT_NE(nullptr, mesh);
    NxActor* first = staticMesh(mesh, NxMat34());
    NxActor* second = staticMesh(mesh, NxMat34(NxMat33(), NxVec3(10, 0, 0)));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2U, mesh->getReferenceCount());

    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(0U, sdk->getNbTriangleMeshes());
    scene->releaseActor(*first);
    // Still used by the second shape: rays still find it.
    NxRay ray;
    ray.orig = NxVec3(10.5F, 1.0F, 0.5F);
    ray.dir = NxVec3(0, -1, 0);
    NxRaycastHit hit;
    EXPECT_TRUE(second->getShapes()[0]->raycast(ray, 10.0F, 0xFFFFFFFF, hit, false));
    scene->releaseActor(*second); // the mesh goes with it

    // Releasing twice is refused with one error; the first release is clean.
    NxConvexMesh* convex = cookConvex(Box(1, 1, 1));
    ASSERT_NE(nullptr, convex);
    stream.errors.clear();
    sdk->releaseConvexMesh(*convex);
    EXPECT_TRUE(stream.errors.empty());
    EXPECT_EQ(0U, sdk->getNbConvexMeshes());
    sdk->releaseConvexMesh(*convex); // only its address is compared
    EXPECT_EQ(1U, stream.errors.size());
    stream.errors.clear();
    NxTriangleMesh* other = cookTriangles(Grid());
    sdk->releaseTriangleMesh(*other);
    EXPECT_TRUE(stream.errors.empty());

    // A shape without a mesh is refused.
    NxTriangleMeshShapeDesc empty;
    NxActorDesc desc;
    desc.shapes.push_back(&empty);
    NxActor* actor = scene->createActor(desc);
    EXPECT_TRUE(actor == nullptr || actor->getNbShapes() == 0);
    EXPECT_FALSE(stream.errors.empty());

    // Meshes still held by the SDK go with it (checked by the sanitizers).
    cookTriangles(Grid());
    NxActor* live = staticMesh(cookTriangles(Box(1, 1, 1)), NxMat34());
    EXPECT_NE(nullptr, live);
}

// ---------------------------------------------------------------------------
// Ray casts

TEST_F(PhysicsKitMeshTest, RayHitsNameTheFaceAndItsBarycentricCoordinates)
{
    NxTriangleMesh* mesh = cookTriangles(Grid());
    ASSERT_NE(nullptr, mesh);
    // Turned a quarter about y and moved: local (x, z) -> world (z + 5, -x).
    NxMat34 pose;
    const float s = std::sqrt(0.5F);
    NxQuat quarter(0.0F, s, 0.0F, s);
    pose.M.fromQuat(quarter);
    pose.t = NxVec3(5.0F, 1.0F, 0.0F);
    NxActor* actor = staticMesh(mesh, pose);
    ASSERT_NE(nullptr, actor);
    NxShape& shape = *actor->getShapes()[0];
    ASSERT_EQ(NX_SHAPE_MESH, shape.getType());
    ASSERT_NE(nullptr, shape.isTriangleMesh());

    // Local point (1.25, 0, 0.5) lies in quad (1, 0): triangles 2 (a c b) and
    // 3 (b c d) with a = 1, b = 2, c = 4, d = 5.
    const NxVec3 localPoint(1.25F, 0.0F, 0.5F);
    const NxVec3 worldPoint = pose * localPoint;
    NxRay ray;
    ray.orig = worldPoint + NxVec3(0.0F, 3.0F, 0.0F);
    ray.dir = NxVec3(0.0F, -1.0F, 0.0F);
    NxRaycastHit hit;
    ASSERT_TRUE(shape.raycast(ray, std::numeric_limits<float>::max(), 0xFFFFFFFF, hit, false));
    EXPECT_EQ(&shape, hit.shape);
    EXPECT_NEAR(3.0F, hit.distance, 1e-5F);
    ExpectNear(worldPoint, hit.worldImpact, 1e-5F);
    ExpectNear(NxVec3(0, 1, 0), hit.worldNormal, 1e-5F);
    // Triangle 2: a (1,0,0), c (1,0,1), b (2,0,0): point = a + u (c - a) + v (b - a).
    EXPECT_EQ(2U, hit.faceID);
    EXPECT_NEAR(0.5F, hit.u, 1e-5F);
    EXPECT_NEAR(0.25F, hit.v, 1e-5F);

    // From below, the back face is not hit; a double-sided shape is.
    NxRay up;
    up.orig = worldPoint - NxVec3(0.0F, 3.0F, 0.0F);
    up.dir = NxVec3(0.0F, 1.0F, 0.0F);
    EXPECT_FALSE(shape.raycast(up, 10.0F, 0xFFFFFFFF, hit, false));
    NxActor* twoSided = staticMesh(mesh, pose, NX_MESH_DOUBLE_SIDED);
    ASSERT_TRUE(twoSided->getShapes()[0]->raycast(up, 10.0F, 0xFFFFFFFF, hit, false));
    ExpectNear(NxVec3(0, -1, 0), hit.worldNormal, 1e-5F);
    EXPECT_EQ(2U, hit.faceID);
    // Too short a ray misses.
    EXPECT_FALSE(shape.raycast(ray, 2.9F, 0xFFFFFFFF, hit, false));

    // World bounds: the grid turned and moved.
    NxBounds3 bounds;
    shape.getWorldBounds(bounds);
    ExpectNear(NxVec3(5.0F, 1.0F, -2.0F), bounds.min, 1e-5F);
    ExpectNear(NxVec3(7.0F, 1.0F, 0.0F), bounds.max, 1e-5F);
}

TEST_F(PhysicsKitMeshTest, FlippedMeshesReportUAndVOfTheOriginalCornerOrder)
{
    // Flipped, the grid faces down: hit from below at the point of the test
    // above, u and v still weigh corners c and b of triangle 2 (a c b).
    NxTriangleMesh* mesh = cookTriangles(Grid(), NX_MF_FLIPNORMALS);
    ASSERT_NE(nullptr, mesh);
    EXPECT_TRUE(mesh->isFlipped());
    NxMat34 pose;
    pose.t = NxVec3(0.0F, 2.0F, 0.0F);
    NxActor* actor = staticMesh(mesh, pose);
    ASSERT_NE(nullptr, actor);
    NxShape& shape = *actor->getShapes()[0];
    NxRay up;
    up.orig = NxVec3(1.25F, -1.0F, 0.5F);
    up.dir = NxVec3(0.0F, 1.0F, 0.0F);
    NxRaycastHit hit;
    ASSERT_TRUE(shape.raycast(up, 10.0F, 0xFFFFFFFF, hit, false));
    ExpectNear(NxVec3(0, -1, 0), hit.worldNormal, 1e-5F);
    EXPECT_EQ(2U, hit.faceID);
    EXPECT_NEAR(0.5F, hit.u, 1e-5F);
    EXPECT_NEAR(0.25F, hit.v, 1e-5F);

    // The details of a hit Bullet found agree.
    NxRaycastHit details;
    NxMeshShapeHitDetails(shape, 2, NxVec3(1.25F, 2.0F, 0.5F), details);
    EXPECT_EQ(2U, details.faceID);
    EXPECT_NEAR(0.5F, details.u, 1e-5F);
    EXPECT_NEAR(0.25F, details.v, 1e-5F);

    // Unflipped, the same numbers from above.
    NxTriangleMesh* plain = cookTriangles(Grid());
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->isFlipped());
    NxMeshShapeHitDetails(*staticMesh(plain, pose)->getShapes()[0], 2, NxVec3(1.25F, 2.0F, 0.5F), details);
    EXPECT_NEAR(0.5F, details.u, 1e-5F);
    EXPECT_NEAR(0.25F, details.v, 1e-5F);
}

TEST_F(PhysicsKitMeshTest, BulletRaysThroughTheWorldFindTheSameFace)
{
    NxTriangleMesh* mesh = cookTriangles(Grid());
    NxMat34 pose;
    pose.t = NxVec3(0.0F, 2.0F, 0.0F);
    NxActor* actor = staticMesh(mesh, pose);
    ASSERT_NE(nullptr, actor);
    NxShape& shape = *actor->getShapes()[0];
    NxKit::world(*scene)->updateAabbs();

    // What a query over the world sees: the actor's body, a compound child
    // with the shape's user pointer, and Bullet's triangle index.
    struct Closest : btCollisionWorld::RayResultCallback
    {
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override
        {
            m_closestHitFraction = result.m_hitFraction;
            m_collisionObject = result.m_collisionObject;
            triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            return result.m_hitFraction;
        }
        int triangle = -1;
    } closest;
    const btVector3 from(1.75F, 5.0F, 1.5F);
    const btVector3 to(1.75F, -5.0F, 1.5F);
    NxKit::world(*scene)->rayTest(from, to, closest);
    ASSERT_TRUE(closest.hasHit());
    EXPECT_EQ(actor, closest.m_collisionObject->getUserPointer());
    const btCompoundShape* compound =
        static_cast<const btCompoundShape*>(closest.m_collisionObject->getCollisionShape());
    ASSERT_EQ(1, compound->getNumChildShapes());
    EXPECT_EQ(&shape, compound->getChildShape(0)->getUserPointer());

    NxRay ray;
    ray.orig = NxVec3(1.75F, 5.0F, 1.5F);
    ray.dir = NxVec3(0, -1, 0);
    NxRaycastHit own;
    ASSERT_TRUE(shape.raycast(ray, 20.0F, 0xFFFFFFFF, own, false));
    EXPECT_EQ(static_cast<int>(own.faceID), closest.triangle);

    const btVector3 point = from.lerp(to, closest.m_closestHitFraction);
    EXPECT_EQ(&shape, NxFindMeshShapeOfHit(*actor, static_cast<NxU32>(closest.triangle),
                                           NxVec3(point.x(), point.y(), point.z())));
    NxRaycastHit details;
    NxMeshShapeHitDetails(shape, static_cast<NxU32>(closest.triangle), NxVec3(point.x(), point.y(), point.z()),
                          details);
    EXPECT_EQ(own.faceID, details.faceID);
    EXPECT_NEAR(own.u, details.u, 1e-4F);
    EXPECT_NEAR(own.v, details.v, 1e-4F);

    // Two mesh children of one body: Bullet's result names the triangle
    // only; the impact tells the shapes apart.
    NxTriangleMeshShapeDesc lower;
    lower.meshData = mesh;
    NxTriangleMeshShapeDesc upper = lower;
    upper.localPose.t = NxVec3(0.0F, 1.0F, 0.0F);
    NxBodyDesc body;
    body.mass = 1.0F;
    body.flags = NX_BF_KINEMATIC;
    NxActorDesc desc;
    desc.shapes.push_back(&lower);
    desc.shapes.push_back(&upper);
    desc.body = &body;
    desc.globalPose.t = NxVec3(10.0F, 0.0F, 0.0F);
    NxActor* two = scene->createActor(desc);
    ASSERT_NE(nullptr, two);
    ASSERT_EQ(2U, two->getNbShapes());
    EXPECT_EQ(two->getShapes()[1], NxFindMeshShapeOfHit(*two, 7, NxVec3(11.75F, 1.0F, 1.5F)));
    EXPECT_EQ(two->getShapes()[0], NxFindMeshShapeOfHit(*two, 7, NxVec3(11.75F, 0.0F, 1.5F)));
    EXPECT_EQ(nullptr, NxFindMeshShapeOfHit(*two, 8, NxVec3(11.75F, 0.0F, 1.5F))) << "no triangle 8";
}

TEST_F(PhysicsKitMeshTest, ConvexShapesAreHitFromOutsideOnly)
{
    NxConvexMesh* mesh = cookConvex(Box(1, 1, 1));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(8U, mesh->getNbVertices());
    EXPECT_EQ(12U, mesh->getNbTriangles());
    NxConvexShapeDesc shapeDesc;
    shapeDesc.meshData = mesh;
    NxActorDesc desc;
    desc.shapes.push_back(&shapeDesc);
    desc.globalPose.t = NxVec3(0, 0, 5);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    NxShape& shape = *actor->getShapes()[0];
    EXPECT_EQ(NX_SHAPE_CONVEX, shape.getType());
    EXPECT_EQ(mesh, &shape.isConvexMesh()->getConvexMesh());

    NxRay ray;
    ray.orig = NxVec3(0.2F, 0.3F, 0.0F);
    ray.dir = NxVec3(0, 0, 1);
    NxRaycastHit hit;
    ASSERT_TRUE(shape.raycast(ray, 100.0F, 0xFFFFFFFF, hit, false));
    EXPECT_NEAR(4.0F, hit.distance, 1e-5F);
    ExpectNear(NxVec3(0, 0, -1), hit.worldNormal, 1e-5F);
    ray.orig = NxVec3(0.0F, 0.0F, 5.0F);
    EXPECT_FALSE(shape.raycast(ray, 100.0F, 0xFFFFFFFF, hit, false)) << "from inside";

    NxBounds3 bounds;
    shape.getWorldBounds(bounds);
    ExpectNear(NxVec3(-1, -1, 4), bounds.min, 1e-6F);
    ExpectNear(NxVec3(1, 1, 6), bounds.max, 1e-6F);
}

// ---------------------------------------------------------------------------
// Simulation

class ContactLog : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        if ((events & NX_NOTIFY_ON_START_TOUCH) == 0)
        {
            return;
        }
        for (const NxContactShapePair& shapes : pair.stream)
        {
            touched.push_back(shapes.shapes[0]);
            touched.push_back(shapes.shapes[1]);
        }
    }
    std::vector<NxShape*> touched;
};

TEST_F(PhysicsKitMeshTest, ABoxRestsOnATriangleMeshAndReportsTheMeshShape)
{
    // A floor of 2 x 2 quads scaled up by its points: 20 x 20.
    Geometry floor = Grid();
    for (float& value : floor.points)
    {
        value *= 10.0F;
    }
    NxActor* ground = staticMesh(cookTriangles(floor), NxMat34(NxMat33(), NxVec3(-10.0F, 0.0F, -10.0F)));
    ASSERT_NE(nullptr, ground);
    ContactLog log;
    scene->setUserContactReport(&log);
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH);

    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    NxBodyDesc body;
    body.mass = 1.0F;
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    desc.body = &body;
    desc.globalPose.t = NxVec3(0.3F, 2.0F, 0.2F);
    NxActor* falling = scene->createActor(desc);
    ASSERT_NE(nullptr, falling);
    falling->updateMassFromShapes(0.0F, 1.0F);
    step(150);
    EXPECT_NEAR(0.5F, falling->getGlobalPosition().y, 0.05F);
    bool sawMesh = false;
    for (NxShape* shape : log.touched)
    {
        sawMesh = sawMesh || shape == ground->getShapes()[0];
    }
    EXPECT_TRUE(sawMesh) << "contacts on a mesh triangle name the mesh shape";
    scene->setUserContactReport(nullptr);
}

TEST_F(PhysicsKitMeshTest, ConvexBodiesGetMassFromTheirHullAndRestOnIt)
{
    // A 2 x 2 x 2 hull whose points sit off the shape's origin.
    NxConvexMesh* mesh = cookConvex(Box(1, 1, 1, NxVec3(1, 1, 1)));
    ASSERT_NE(nullptr, mesh);
    NxConvexShapeDesc shapeDesc;
    shapeDesc.meshData = mesh;
    NxBodyDesc body;
    body.mass = 1.0F;
    NxActorDesc desc;
    desc.shapes.push_back(&shapeDesc);
    desc.body = &body;
    desc.globalPose.t = NxVec3(0, 3, 0);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    ASSERT_TRUE(actor->updateMassFromShapes(1.0F, 0.0F));
    EXPECT_NEAR(8.0F, actor->getMass(), 1e-4F);
    ExpectNear(NxVec3(1, 1, 1), actor->getCMassLocalPosition(), 1e-5F);
    ExpectNear(NxVec3(16.0F / 3.0F, 16.0F / 3.0F, 16.0F / 3.0F), actor->getMassSpaceInertiaTensor(), 1e-3F);

    NxBoxShapeDesc groundBox;
    groundBox.dimensions = NxVec3(20, 1, 20);
    NxActorDesc groundDesc;
    groundDesc.shapes.push_back(&groundBox);
    groundDesc.globalPose.t = NxVec3(0, -1, 0);
    ASSERT_NE(nullptr, scene->createActor(groundDesc));
    step(150);
    // The hull's lowest points (local y = 0) rest on the ground's top.
    EXPECT_NEAR(0.0F, actor->getGlobalPosition().y, 0.03F);
}

TEST_F(PhysicsKitMeshTest, EachShapeAddsItsCentreOfMassThroughItsLocalPose)
{
    // A 2 x 2 x 2 hull centred at (1, 0, 0) of its shape, the shape turned a
    // quarter about y and moved by (0, 0, 3): its centre lands at (0, 0, 2).
    // A 2 x 2 x 2 box at (4, 0, 0): equal volumes, so the body's centre is
    // halfway, (2, 0, 1).
    NxConvexMesh* mesh = cookConvex(Box(1, 1, 1, NxVec3(1, 0, 0)));
    ASSERT_NE(nullptr, mesh);
    NxConvexShapeDesc hull;
    hull.meshData = mesh;
    const float s = std::sqrt(0.5F);
    hull.localPose.M.fromQuat(NxQuat(0.0F, s, 0.0F, s));
    hull.localPose.t = NxVec3(0, 0, 3);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(1, 1, 1);
    box.localPose.t = NxVec3(4, 0, 0);
    NxBodyDesc body;
    body.mass = 1.0F;
    NxActorDesc desc;
    desc.shapes.push_back(&hull);
    desc.shapes.push_back(&box);
    desc.body = &body;
    desc.globalPose.t = NxVec3(0, 10, 0);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    ExpectNear(NxVec3(0, 0, 2), actor->getShapes()[0]->getLocalPose() * NxVec3(1, 0, 0), 1e-5F);
    ASSERT_TRUE(actor->updateMassFromShapes(1.0F, 0.0F));
    EXPECT_NEAR(16.0F, actor->getMass(), 1e-3F);
    ExpectNear(NxVec3(2, 0, 1), actor->getCMassLocalPosition(), 1e-4F);
    // Two cubes of 8 (own inertia 16/3 each), each sqrt(5) from the centre
    // on the line through both: about that line 2 * 16/3, across it
    // 2 * (16/3 + 8 * 5).
    const NxVec3 inertia = actor->getMassSpaceInertiaTensor();
    std::vector<float> sorted = {inertia.x, inertia.y, inertia.z};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(2.0F * 16.0F / 3.0F, sorted[0], 1e-2F);
    EXPECT_NEAR(2.0F * (16.0F / 3.0F + 40.0F), sorted[1], 1e-2F);
    EXPECT_NEAR(2.0F * (16.0F / 3.0F + 40.0F), sorted[2], 1e-2F);
}

TEST_F(PhysicsKitMeshTest, AFlatOpenMeshHasAThinBoxForItsMass)
{
    // The 2 x 2 grid: 1% of its largest side thick.
    NxTriangleMesh* mesh = cookTriangles(Grid());
    ASSERT_NE(nullptr, mesh);
    EXPECT_NEAR(2.0 * 2.0 * 0.02, mesh->getMass().volume, 1e-6);
    ExpectNear(NxVec3(1, 0, 1), mesh->getMass().centroid, 1e-6F);
    NxTriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    NxBodyDesc body;
    body.flags = NX_BF_KINEMATIC;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    desc.body = &body;
    stream.errors.clear();
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    EXPECT_TRUE(stream.errors.empty());
    // Unit density by default.
    EXPECT_NEAR(0.08F, actor->getMass(), 1e-5F);
}
} // namespace
