// The physics manager's queries against the active scene: Raycast,
// RaycastTest, RaycastAll, SphereTest, CapsuleTest and OverlapSphere, with
// layer masks, infinite distances, the shared result vectors, triggers,
// inactive game objects, and the flare occlusion seam they fill.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Fixtures/Mesh/GridMesh.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// Primitive numbers as AddPrimitiveCollider takes them. The distances expected in the tests rest
// on their sizes: the sphere has radius 0.5 and the cube has side 1, so both reach 0.5 from their
// centre along an axis.
const int kSphere = 0;
const int kCube = 3;

// What one query of each kind finds, as sets of colliders (booleans as
// "found something").
struct Findings
{
    bool raycast = false;
    // Stays null when the raycast misses, so it can be compared directly with an expected null
    // collider.
    Collider* closest = nullptr;
    bool raycastTest = false;
    // A set, because the tests assume no order among the hits. It also hides duplicates, so tests
    // that care about the count check the vector's size themselves.
    std::set<Collider*> raycastAll;
    bool sphereTest = false;
    bool capsuleTest = false;
    std::set<Collider*> overlapSphere;
};

class PhysicsQueryTest : public ::testing::Test
{
protected:
    PhysicsManager& manager() { return GetTestPhysicsManager(); }

    // A primitive collider on a new game object (on a layer).
    Collider& make(const char* name, int primitive, const Vector3f& position, int layer = 0)
    {
        Torvu::GameObject& go = scope.Make(name, {}, position);
        // The layer is set before the collider is added. The layer mask test covers the other
        // order, changing the layer once the shape exists.
        go.SetLayer(layer);
        Collider* collider = AddPrimitiveCollider(go, primitive);
        // Fatal gtest assertions need a function returning void, so this helper, which returns a
        // reference, can only use EXPECT.
        EXPECT_NE(nullptr, collider);
        EXPECT_NE(nullptr, collider->GetShape());
        return *collider;
    }

    // Every query aimed at the region around `target`: a ray along +z
    // from 10 before it, a sphere and a capsule of radius 1 about it.
    Findings findAround(const Vector3f& target, int mask)
    {
        Findings found;
        // With a reach of 100 the ray goes on to 90 beyond the target. Anything else on that line
        // along z would also be hit, so a test that calls this must keep its other colliders off
        // it.
        const Ray ray(target - Vector3f(0, 0, 10), Vector3f(0, 0, 1));
        RaycastHit hit;
        found.raycast = manager().Raycast(ray, 100.0F, hit, mask);
        // The hit is read only after a success, because a miss does not fill it in.
        found.closest = found.raycast ? hit.collider : nullptr;
        found.raycastTest = manager().RaycastTest(ray, 100.0F, mask);
        for (const RaycastHit& each : manager().RaycastAll(ray, 100.0F, mask))
            found.raycastAll.insert(each.collider);
        found.sphereTest = manager().SphereTest(target, 1.0F, mask);
        // The end points lie 1 below and 1 above the target, so with its radius the capsule spans
        // 2 each way along y.
        found.capsuleTest = manager().CapsuleTest(target - Vector3f(0, 1, 0), target + Vector3f(0, 1, 0), 1.0F, mask);
        // The reference is to a vector the manager reuses for the next overlap query, so its
        // contents are copied into the set before returning.
        const std::vector<Collider*>& overlapping = manager().OverlapSphere(target, 1.0F, mask);
        found.overlapSphere.insert(overlapping.begin(), overlapping.end());
        return found;
    }

    // Checks that all the queries agree on one collider, or on nothing when expected is null. The
    // sets are compared whole, so an extra collider fails the check just as a missing one does.
    void expectFoundOnly(const Findings& found, Collider* expected)
    {
        const std::set<Collider*> expectedSet =
            expected != nullptr ? std::set<Collider*>({expected}) : std::set<Collider*>();
        EXPECT_EQ(expected != nullptr, found.raycast);
        EXPECT_EQ(expected, found.closest);
        EXPECT_EQ(expected != nullptr, found.raycastTest);
        EXPECT_EQ(expectedSet, found.raycastAll);
        EXPECT_EQ(expected != nullptr, found.sphereTest);
        EXPECT_EQ(expected != nullptr, found.capsuleTest);
        EXPECT_EQ(expectedSet, found.overlapSphere);
    }

    // gtest constructs a new fixture for each test, so each test starts with its own scope.
    PhysicsObjectScope scope;
};

TEST_F(PhysicsQueryTest, RaycastFillsTheHitFromTheClosestCollider)
{
    Collider& nearBox = make("near", kCube, Vector3f(0, 0, 5));
    // Lies on the same ray, with its front at z = 8.5 behind the box's face at 4.5, so the raycast
    // has to choose the nearer of two candidates.
    make("far", kSphere, Vector3f(0, 0, 9));
    RaycastHit hit;
    ASSERT_TRUE(manager().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0F, hit, -1));
    EXPECT_EQ(&nearBox, hit.collider);
    // The box is centred at z = 5 and reaches 0.5 towards the origin, so the ray enters at 4.5
    // through the face that looks along -z.
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 4.5F), hit.point));
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, -1), hit.normal));
    EXPECT_NEAR(4.5F, hit.distance, 1e-5F);
    EXPECT_EQ(0u, hit.faceID);

    // A miss leaves the record as it was.
    RaycastHit untouched = hit;
    // Both values differ from what the hit above held (4.5 and 0), so any write during the miss
    // would show.
    untouched.distance = 77.0F;
    untouched.faceID = 5;
    RaycastHit copy = untouched;
    EXPECT_FALSE(manager().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), 100.0F, copy, -1));
    EXPECT_EQ(77.0F, copy.distance);
    EXPECT_EQ(5u, copy.faceID);
    EXPECT_EQ(&nearBox, copy.collider);
    // Out of reach.
    EXPECT_FALSE(manager().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 4.4F, copy, -1));
    // 4.4 ends 0.1 short of the box's face at 4.5.
    EXPECT_FALSE(manager().RaycastTest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 4.4F, -1));
}

TEST_F(PhysicsQueryTest, AnInfiniteDistanceReachesAsFarAsTheLargestFloat)
{
    Collider& far = make("far", kCube, Vector3f(0, 0, 1e6F));
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    for (float distance : {kInfinity, std::numeric_limits<float>::max()})
    {
        SCOPED_TRACE(distance);
        RaycastHit hit;
        ASSERT_TRUE(manager().Raycast(ray, distance, hit, -1));
        EXPECT_EQ(&far, hit.collider);
        // Near 1e6 neighbouring floats are 0.0625 apart, so the tolerance of 0.1 allows an error
        // of one step; the finer tolerances used elsewhere would allow none.
        EXPECT_NEAR(1e6F - 0.5F, hit.distance, 0.1F);
        EXPECT_TRUE(manager().RaycastTest(ray, distance, -1));
        EXPECT_EQ(1u, manager().RaycastAll(ray, distance, -1).size());
    }
    // A distance of 0 finds nothing in front of the origin.
    RaycastHit hit;
    EXPECT_FALSE(manager().Raycast(ray, 0.0F, hit, -1));
    EXPECT_FALSE(manager().RaycastTest(ray, 0.0F, -1));
    EXPECT_TRUE(manager().RaycastAll(ray, 0.0F, -1).empty());
}

TEST_F(PhysicsQueryTest, LayerMasksSelectCollidersByTheirLayerBit)
{
    const Vector3f where(0, 0, 0);
    Collider& onLayer2 = make("layer2", kCube, where, 2);
    struct Case
    {
        int mask;
        bool found;
    };
    // The collider is on layer 2, so only masks containing the bit 1 << 2 may find it: extra bits
    // do no harm, and the complement of that bit fails although every other bit is set.
    const Case cases[] = {
        {0, false}, {-1, true}, {1 << 2, true}, {(1 << 2) | (1 << 7), true}, {1 << 3, false}, {~(1 << 2), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        expectFoundOnly(findAround(where, c.mask), c.found ? &onLayer2 : nullptr);
    }

    // Moving the game object to another layer takes its shape along.
    onLayer2.GetGameObject().SetLayer(4);
    expectFoundOnly(findAround(where, 1 << 2), nullptr);
    // Both masks matter: the old bit must stop matching and the new one must start, on the same
    // collider.
    expectFoundOnly(findAround(where, 1 << 4), &onLayer2);
}

TEST_F(PhysicsQueryTest, TriggersAreFoundLikeAnyCollider)
{
    const Vector3f where(3, 0, 0);
    Collider& trigger = make("trigger", kCube, where);
    // The flag is switched on after the shape has been created, and the queries must still report
    // the collider.
    trigger.SetIsTrigger(true);
    expectFoundOnly(findAround(where, -1), &trigger);
}

TEST_F(PhysicsQueryTest, CollidersOfInactiveGameObjectsAreNeverFound)
{
    const Vector3f still(0, 0, 0);
    const Vector3f moving(5, 0, 0);
    Collider& staticCollider = make("static", kCube, still);
    // The body has a Rigidbody and the other collider has none, so both kinds are covered. The two
    // places are 5 apart in x, which keeps each out of the queries around the other.
    Torvu::GameObject& body = scope.Make("body", {ClassID(Rigidbody)}, moving);
    Collider* bodyCollider = AddPrimitiveCollider(body, kSphere);
    ASSERT_NE(nullptr, bodyCollider);
    // Both colliders are found first, so that finding nothing after deactivation can only come
    // from the deactivation.
    expectFoundOnly(findAround(still, -1), &staticCollider);
    expectFoundOnly(findAround(moving, -1), bodyCollider);

    staticCollider.GetGameObject().Deactivate();
    body.Deactivate();
    expectFoundOnly(findAround(still, -1), nullptr);
    expectFoundOnly(findAround(moving, -1), nullptr);

    body.Activate();
    // The same collider pointer is expected back, so reactivation must restore the existing
    // component to the scene.
    expectFoundOnly(findAround(moving, -1), bodyCollider);
}

TEST_F(PhysicsQueryTest, RaycastAllSharesOneVectorBetweenCalls)
{
    Collider& a = make("a", kCube, Vector3f(0, 0, 5));
    Collider& b = make("b", kCube, Vector3f(0, 0, 10));
    Collider& side = make("side", kCube, Vector3f(5, 0, 0));

    // Held by reference on purpose: the later calls are observed through this same name.
    const std::vector<RaycastHit>& first = manager().RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0F, -1);
    ASSERT_EQ(2u, first.size());
    std::set<Collider*> colliders;
    for (const RaycastHit& hit : first)
    {
        colliders.insert(hit.collider);
        // The ray starts at the origin and runs along +z with unit length, so a hit's z is its
        // distance: 4.5 for one box and 9.5 for the other.
        EXPECT_NEAR(hit.point.z, hit.distance, 1e-5F);
    }
    EXPECT_EQ(std::set<Collider*>({&a, &b}), colliders);

    const std::vector<RaycastHit>& second = manager().RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0F, -1);
    EXPECT_EQ(&first, &second);
    // Fatal on failure, since the next lines index the first element.
    ASSERT_EQ(1u, first.size()) << "the first call's vector holds the second call's hits";
    EXPECT_EQ(&side, first[0].collider);
    EXPECT_TRUE(Vector3Near(Vector3f(4.5F, 0, 0), first[0].point));

    manager().RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), 100.0F, -1);
    // A query that hits nothing also clears the shared vector; no old hits remain.
    EXPECT_TRUE(first.empty());
}

TEST_F(PhysicsQueryTest, OverlapSphereEmptiesTheManagersVectorFirst)
{
    Collider& a = make("a", kCube, Vector3f(0, 0, 0));
    Collider& b = make("b", kSphere, Vector3f(1.5F, 0, 0));
    // The query sphere covers x from -0.25 to 1.75, which cuts into the cube ending at 0.5 and the
    // ball starting at 1.
    const std::vector<Collider*>& full = manager().OverlapSphere(Vector3f(0.75F, 0, 0), 1.0F, -1);
    EXPECT_EQ(&manager().GetOverlapResults(), &full);
    EXPECT_EQ(std::set<Collider*>({&a, &b}), std::set<Collider*>(full.begin(), full.end()));
    // The set above would hide a collider listed twice; the size does not.
    EXPECT_EQ(2u, full.size());

    const std::vector<Collider*>& empty = manager().OverlapSphere(Vector3f(50, 0, 0), 1.0F, -1);
    EXPECT_EQ(&full, &empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(PhysicsQueryTest, ASphereInsideTheBoundsButOffTheShapeFindsNothing)
{
    // The sphere collider of radius 0.5 fills its box only near the middle
    // of each face: the box's corner region is empty.
    Collider& ball = make("ball", kSphere, Vector3f(0, 0, 0));
    // The corner is 0.45 * sqrt(3), about 0.78, from the centre, which leaves a gap of about 0.28
    // to the ball's surface. A radius of 0.05 falls short and 0.3 reaches it.
    const Vector3f corner(0.45F, 0.45F, 0.45F);
    const AABB bounds = ball.GetBounds();
    // Without this precondition the empty results below would say nothing about testing the real
    // shape rather than its bounds.
    ASSERT_TRUE(bounds.IsInside(corner)) << "the query lies inside the collider's world bounds";
    EXPECT_TRUE(manager().OverlapSphere(corner, 0.05F, -1).empty());
    EXPECT_FALSE(manager().SphereTest(corner, 0.05F, -1));
    EXPECT_FALSE(manager().CapsuleTest(corner, corner + Vector3f(0.04F, 0, 0), 0.05F, -1));

    const std::vector<Collider*>& found = manager().OverlapSphere(corner, 0.3F, -1);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(&ball, found[0]);
    EXPECT_TRUE(manager().SphereTest(corner, 0.3F, -1));
}

TEST_F(PhysicsQueryTest, EveryShapeOfABodyIsFoundAsItsOwnCollider)
{
    Torvu::GameObject& body = scope.Make("body", {ClassID(Rigidbody)}, Vector3f(0, 0, 0));
    Collider* own = AddPrimitiveCollider(body, kCube);
    Torvu::GameObject& child = scope.Make("child", {}, Vector3f(0, 0, 3), &TransformOf(body));
    Collider* childCollider = AddPrimitiveCollider(child, kSphere);
    ASSERT_TRUE(own != nullptr && childCollider != nullptr);
    // The child has no Rigidbody of its own, and its shape belongs to the parent's actor. Hits
    // therefore have to be told apart by shape, as the actor is the same for both.
    ASSERT_EQ(&own->GetShape()->getActor(), &childCollider->GetShape()->getActor());

    const std::vector<RaycastHit>& hits = manager().RaycastAll(Ray(Vector3f(0, 0, -5), Vector3f(0, 0, 1)), 100.0F, -1);
    std::set<Collider*> colliders;
    for (const RaycastHit& hit : hits)
        colliders.insert(hit.collider);
    EXPECT_EQ(std::set<Collider*>({own, childCollider}), colliders);
    RaycastHit hit;
    ASSERT_TRUE(manager().Raycast(Ray(Vector3f(0, 0, 10), Vector3f(0, 0, -1)), 100.0F, hit, -1));
    EXPECT_EQ(childCollider, hit.collider);
    // The ray comes from z = 10 and meets the child's ball at 3 + 0.5 = 3.5, before it could reach
    // the parent's cube.
    EXPECT_NEAR(6.5F, hit.distance, 1e-4F);
}

TEST_F(PhysicsQueryTest, MeshHitsCarryTheTriangleAndTheBarycentricCoordinate)
{
    // A flat 2 x 2 grid facing up: triangle 2 is (1, 0, 0), (1, 0, 1), (2, 0, 0).
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    // Nine vertices, row by row with x running fastest, so (x, 0, z) has index z * 3 + x; the
    // triangle indices must follow the same layout.
    std::vector<Vector3f> vertices;
    for (int z = 0; z <= 2; z++)
        for (int x = 0; x <= 2; x++)
            vertices.push_back(Vector3f(static_cast<float>(x), 0.0F, static_cast<float>(z)));
    const std::vector<std::uint32_t> triangles = GridTriangles(2, 2);
    mesh->SetVertices(vertices.data(), static_cast<unsigned>(vertices.size()));
    mesh->SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
    Torvu::GameObject& go = scope.Make("grid", {}, Vector3f(10, 0, 0));
    MeshCollider* collider = static_cast<MeshCollider*>(Object::Produce(ClassID(MeshCollider)));
    collider->Reset();
    go.AddComponent(collider);
    collider->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    ASSERT_NE(nullptr, collider->GetShape());

    // The grid is shifted by 10 in x, so the ray lands at (1.25, 0, 0.5) in the mesh's own space,
    // inside triangle 2.
    const Ray down(Vector3f(11.25F, 4, 0.5F), Vector3f(0, -1, 0));
    RaycastHit hit;
    ASSERT_TRUE(manager().Raycast(down, 100.0F, hit, -1));
    EXPECT_EQ(collider, hit.collider);
    EXPECT_EQ(2u, hit.faceID);
    // The point is v0 + u * (v1 - v0) + v * (v2 - v0). From (1, 0, 0), the edge to (1, 0, 1)
    // supplies z = 0.5, giving u = 0.5, and the edge to (2, 0, 0) supplies the extra x of 0.25,
    // giving v = 0.25.
    EXPECT_NEAR(0.5F, hit.barycentricU, 1e-4F);
    EXPECT_NEAR(0.25F, hit.barycentricV, 1e-4F);
    EXPECT_NEAR(4.0F, hit.distance, 1e-4F);
    EXPECT_TRUE(Vector3Near(Vector3f(0, 1, 0), hit.normal));
    const std::vector<RaycastHit>& all = manager().RaycastAll(down, 100.0F, -1);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(2u, all[0].faceID);
    EXPECT_NEAR(0.5F, all[0].barycentricU, 1e-4F);

    // Overlaps measure from the triangles, not the mesh's box.
    EXPECT_TRUE(manager().OverlapSphere(Vector3f(11.25F, 0.3F, 0.5F), 0.25F, -1).empty());
    // The centre is 0.3 above the flat grid: a radius of 0.25 stops 0.05 short, while 0.35 reaches
    // it.
    EXPECT_EQ(1u, manager().OverlapSphere(Vector3f(11.25F, 0.3F, 0.5F), 0.35F, -1).size());
    // The object whose collider refers to the mesh goes first, so the mesh is not destroyed while
    // still in use.
    DestroyPhysicsObject(go);
    DestroyObject(mesh);
}

TEST_F(PhysicsQueryTest, FlaresAskTheActiveSceneWhetherARayIsBlocked)
{
    // Fatal on failure, because the next line fetches the service and uses it.
    ASSERT_TRUE(IsServiceInstalled<FlareOcclusion>()) << "the physics start-up installs the service";
    FlareOcclusion& occlusion = GetService<FlareOcclusion>();
    make("blocker", kCube, Vector3f(0, 0, 5), 4);
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    EXPECT_TRUE(occlusion.RaycastTest(ray, 10.0F, ~0u));
    EXPECT_TRUE(occlusion.RaycastTest(ray, kInfinity, 1u << 4));
    // Every layer but the blocker's own, so the ray passes.
    EXPECT_FALSE(occlusion.RaycastTest(ray, 10.0F, ~(1u << 4)));
    // The blocker's face is at 4.5, just out of reach of 4.
    EXPECT_FALSE(occlusion.RaycastTest(ray, 4.0F, ~0u));
}
} // namespace
