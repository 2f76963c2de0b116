// Mesh colliders and the physics layer's half of cooking: shared kit meshes
// for unscaled colliders and private scaled copies released when the scale
// returns or the collider goes, degenerate meshes, mesh deletion, ray hits
// with face index and u, v, and cooked streams read back through the
// MemoryStream adapter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Fixtures/Mesh/GridMesh.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MemoryStream.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// A mesh made through the class registry; destroyed by the test or at the end.
class MeshScope
{
public:
    ~MeshScope()
    {
        for (int id : m_IDs)
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
    }

    Mesh& Make(const std::vector<Vector3f>& vertices, const std::vector<std::uint32_t>& triangles)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_IDs.push_back(mesh->GetInstanceID());
        mesh->SetVertices(vertices.data(), static_cast<unsigned>(vertices.size()));
        mesh->SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
        return *mesh;
    }

    // A closed unit cube about the origin, wound outwards.
    Mesh& Cube()
    {
        std::vector<Vector3f> v;
        for (int i = 0; i < 8; i++)
            v.push_back(Vector3f((i & 1) ? 0.5F : -0.5F, (i & 2) ? 0.5F : -0.5F, (i & 4) ? 0.5F : -0.5F));
        const std::vector<std::uint32_t> t = {0, 3, 2, 0, 1, 3, 4, 7, 5, 4, 6, 7, 0, 5, 1, 0, 4, 5,
                                              2, 7, 6, 2, 3, 7, 0, 6, 4, 0, 2, 6, 1, 7, 3, 1, 5, 7};
        return Make(v, t);
    }

    // A flat grid on y = 0: vertex (x, z) at index z * (quads + 1) + x,
    // triangles a c b, b c d per quad, facing up.
    Mesh& Grid(int quads)
    {
        std::vector<Vector3f> v;
        for (int z = 0; z <= quads; z++)
            for (int x = 0; x <= quads; x++)
                v.push_back(Vector3f(static_cast<float>(x), 0.0F, static_cast<float>(z)));
        return Make(v, GridTriangles(quads, quads));
    }

private:
    std::vector<int> m_IDs;
};

PPtr<Mesh> Ref(Mesh& mesh)
{
    return PPtr<Mesh>(mesh.GetInstanceID());
}

MeshCollider& AddMeshCollider(PhysicsObjectScope& scope, const char* name, Mesh& mesh, bool convex = false,
                              const Vector3f& position = Vector3f::zero, std::initializer_list<int> before = {})
{
    std::vector<int> classes(before);
    classes.push_back(ClassID(MeshCollider));
    Torvu::GameObject& go = scope.Make(name, {}, position);
    for (int classID : classes)
    {
        Torvu::Component* component = static_cast<Torvu::Component*>(Object::Produce(classID));
        component->Reset();
        go.AddComponent(component);
    }
    MeshCollider& collider = *go.QueryComponent<MeshCollider>();
    collider.SetConvex(convex);
    collider.SetSharedMesh(Ref(mesh));
    return collider;
}

// The kit mesh a collider's shape uses, whichever kind.
const void* KitMeshOf(const MeshCollider& collider)
{
    NxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return nullptr;
    if (NxTriangleMeshShape* triangles = shape->isTriangleMesh())
        return &triangles->getTriangleMesh();
    if (NxConvexShape* convex = shape->isConvexMesh())
        return &convex->getConvexMesh();
    return nullptr;
}

// The centre of a kit mesh's points' box, in the shape's frame.
NxVec3 KitMeshCentre(const MeshCollider& collider)
{
    NxShape* shape = collider.GetShape();
    NxVec3 lo(1e30F, 1e30F, 1e30F);
    NxVec3 hi(-1e30F, -1e30F, -1e30F);
    auto add = [&](const NxVec3& p)
    {
        lo = NxVec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = NxVec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    };
    if (NxTriangleMeshShape* triangles = shape->isTriangleMesh())
        for (NxU32 i = 0; i < triangles->getTriangleMesh().getNbVertices(); i++)
            add(triangles->getTriangleMesh().getVertex(i));
    if (NxConvexShape* convex = shape->isConvexMesh())
        for (NxU32 i = 0; i < convex->getConvexMesh().getNbVertices(); i++)
            add(convex->getConvexMesh().getVertex(i));
    return NxVec3((lo.x + hi.x) * 0.5F, (lo.y + hi.y) * 0.5F, (lo.z + hi.z) * 0.5F);
}

NxU32 KitMeshCount(bool convex)
{
    return convex ? GetDynamicsSDK().getNbConvexMeshes() : GetDynamicsSDK().getNbTriangleMeshes();
}

class MeshColliderTest : public ::testing::Test
{
protected:
    MeshScope meshes;
    PhysicsObjectScope scope;
};

// ---------------------------------------------------------------------------
// Cooking through the mesh

TEST_F(MeshColliderTest, AOneTriangleMeshIsCookedAsTwoIdenticalTrianglesAndCollides)
{
    Mesh& mesh = meshes.Make({Vector3f(-10, 0, -10), Vector3f(-10, 0, 10), Vector3f(10, 0, -10)}, {0, 1, 2});
    Matrix4x4f identity;
    identity.SetIdentity();
    NxTriangleMesh* kitMesh =
        static_cast<NxTriangleMesh*>(Mesh::CreateTriangleMesh(&mesh, false, identity, kNoScaleTransform));
    ASSERT_NE(nullptr, kitMesh);
    ASSERT_EQ(2U, kitMesh->getNbTriangles());
    const NxU32* t = kitMesh->getTriangles();
    EXPECT_EQ((std::vector<NxU32>{0, 1, 2, 0, 1, 2}), std::vector<NxU32>(t, t + 6));
    GetDynamicsSDK().releaseTriangleMesh(*kitMesh);

    MeshCollider& collider = AddMeshCollider(scope, "floor", mesh);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(NX_SHAPE_MESH, collider.GetShape()->getType());
    // Either copy lies at the same distance: the hit names the first, the
    // mesh's only triangle.
    RaycastHit hit;
    ASSERT_TRUE(collider.Raycast(Ray(Vector3f(-5, 5, -5), Vector3f(0, -1, 0)), 10.0F, hit));
    EXPECT_EQ(0U, hit.faceID);

    // A body dropped on the triangle comes to rest on it.
    Torvu::GameObject& box = scope.Make("box", {ClassID(Rigidbody)}, Vector3f(-5, 2, -5));
    ASSERT_NE(nullptr, AddPrimitiveCollider(box, 0));
    StepPhysics(100);
    EXPECT_NEAR(0.5F, TransformOf(box).GetPosition().y, 0.05F);
}

TEST_F(MeshColliderTest, DegenerateMeshesGiveNoShapeAndAnError)
{
    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        // Every vertex at one place: the collision list itself is valid.
        Mesh& mesh = meshes.Make({Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1)},
                                 {0, 1, 2, 1, 2, 3});
        const NxU32 before = KitMeshCount(convex);
        LogCapture log;
        MeshCollider& collider = AddMeshCollider(scope, "degenerate", mesh, convex);
        EXPECT_EQ(nullptr, collider.GetShape());
        EXPECT_TRUE(log.Contains("degenerate")) << log.Dump();
        EXPECT_EQ(before, KitMeshCount(convex));
        // Scaled, it cooks a private copy and fails the same way.
        TransformOf(collider.GetGameObject()).SetLocalScale(Vector3f(2, 2, 2));
        collider.Create();
        EXPECT_EQ(nullptr, collider.GetShape());
        EXPECT_EQ(before, KitMeshCount(convex));
    }
    // A mesh without triangles gives no shape and no message.
    Mesh& empty = meshes.Make({Vector3f(0, 0, 0)}, {});
    LogCapture log;
    MeshCollider& collider = AddMeshCollider(scope, "empty", empty);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(MeshColliderTest, CutOrLyingCookedStreamsMakeNoKitMesh)
{
    ASSERT_TRUE(IsServiceInstalled<MeshPhysics>());
    MeshPhysics* hooks = &GetService<MeshPhysics>();
    Mesh& mesh = meshes.Cube();
    Matrix4x4f identity;
    identity.SetIdentity();
    MemoryStream cooked(nullptr, 0);
    ASSERT_TRUE(Mesh::CreateTriangleMeshStream(&mesh, false, identity, kNoScaleTransform, cooked));
    const unsigned length = cooked.GetWritePosition();
    const std::vector<unsigned char> bytes(cooked.GetBuffer(), cooked.GetBuffer() + length);

    const NxU32 before = GetDynamicsSDK().getNbTriangleMeshes();
    LogCapture log;
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + length / 2);
    MemoryStream cutStream(cut.data(), static_cast<unsigned>(cut.size()));
    EXPECT_EQ(nullptr, hooks->CreateTriangleMesh(cutStream));

    std::vector<unsigned char> lying = bytes;
    const std::uint32_t huge = 0xFFFFFFF0U;
    std::memcpy(lying.data() + 12, &huge, 4); // the vertex count
    MemoryStream lyingStream(lying.data(), static_cast<unsigned>(lying.size()));
    EXPECT_EQ(nullptr, hooks->CreateTriangleMesh(lyingStream));
    EXPECT_EQ(nullptr, hooks->CreateConvexMesh(lyingStream));
    EXPECT_EQ(before, GetDynamicsSDK().getNbTriangleMeshes());
    EXPECT_GE(log.Count(), 3U);

    std::vector<unsigned char> whole = bytes;
    MemoryStream wholeStream(whole.data(), static_cast<unsigned>(whole.size()));
    NxTriangleMesh* made = hooks->CreateTriangleMesh(wholeStream);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(12U, made->getNbTriangles());
    hooks->ReleaseTriangleMesh(made);
    EXPECT_EQ(before, GetDynamicsSDK().getNbTriangleMeshes());
}

// ---------------------------------------------------------------------------
// Shared and private kit meshes

TEST_F(MeshColliderTest, UnscaledCollidersShareTheMeshsKitMeshAndScaledOnesCookTheirOwn)
{
    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        Mesh& mesh = meshes.Cube();
        MeshCollider& a = AddMeshCollider(scope, "a", mesh, convex, Vector3f(0, 0, 0));
        MeshCollider& b = AddMeshCollider(scope, "b", mesh, convex, Vector3f(5, 0, 0));
        const void* shared = convex ? static_cast<const void*>(mesh.GetSharedNxConvexMesh())
                                    : static_cast<const void*>(mesh.GetSharedNxMesh());
        ASSERT_NE(nullptr, shared);
        EXPECT_EQ(shared, KitMeshOf(a));
        EXPECT_EQ(shared, KitMeshOf(b));
        EXPECT_TRUE(a.UsesSharedNxMesh());
        EXPECT_EQ(convex ? NX_SHAPE_CONVEX : NX_SHAPE_MESH, a.GetShape()->getType());
        const NxU32 sharedCount = KitMeshCount(convex);

        // World scale 2: a private copy with the scale in its points.
        Transform& transform = TransformOf(b.GetGameObject());
        transform.SetLocalScale(Vector3f(2, 2, 2));
        ASSERT_NE(nullptr, b.GetShape());
        EXPECT_FALSE(b.UsesSharedNxMesh());
        EXPECT_NE(shared, KitMeshOf(b));
        EXPECT_EQ(sharedCount + 1, KitMeshCount(convex));
        AABB bounds = b.GetBounds();
        EXPECT_TRUE(Vector3Near(Vector3f(1, 1, 1), bounds.GetExtent(), 1e-4F));
        // Only the scale is baked in: the object stands at (5, 0, 0), the
        // copy's points about its own origin.
        EXPECT_TRUE(Vector3Near(Vector3f(5, 0, 0), bounds.GetCenter(), 1e-4F));
        const NxVec3 centre = KitMeshCentre(b);
        EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 0), Vector3f(centre.x, centre.y, centre.z), 1e-4F));

        // Every scale change cooks anew; the old copy goes.
        transform.SetLocalScale(Vector3f(3, 1, 1));
        EXPECT_EQ(sharedCount + 1, KitMeshCount(convex));
        EXPECT_TRUE(Vector3Near(Vector3f(1.5F, 0.5F, 0.5F), b.GetBounds().GetExtent(), 1e-4F));

        // Back to 1: the shared mesh again, the private one released.
        transform.SetLocalScale(Vector3f(1, 1, 1));
        EXPECT_TRUE(b.UsesSharedNxMesh());
        EXPECT_EQ(shared, KitMeshOf(b));
        EXPECT_EQ(sharedCount, KitMeshCount(convex));

        // A scaled collider's copy goes with the collider.
        transform.SetLocalScale(Vector3f(2, 2, 2));
        EXPECT_EQ(sharedCount + 1, KitMeshCount(convex));
        DestroyPhysicsObject(b.GetGameObject());
        EXPECT_EQ(sharedCount, KitMeshCount(convex));
        // Destroying a collider leaves the shared mesh to the others.
        EXPECT_EQ(shared, KitMeshOf(a));
        Ray down(Vector3f(0, 5, 0), Vector3f(0, -1, 0));
        RaycastHit hit;
        EXPECT_TRUE(a.Raycast(down, 10.0F, hit));
        DestroyPhysicsObject(a.GetGameObject());
    }
}

TEST_F(MeshColliderTest, APrivateCopyTheKitRefusesIsReleased)
{
    Mesh& mesh = meshes.Cube();
    const NxU32 before = GetDynamicsSDK().getNbTriangleMeshes();
    LogCapture log;
    // On a body, a shape spanning 1e6 or more is refused by the kit.
    MeshCollider& collider = AddMeshCollider(scope, "huge", mesh, false, Vector3f::zero, {ClassID(Rigidbody)});
    TransformOf(collider.GetGameObject()).SetLocalScale(Vector3f(2e6F, 2e6F, 2e6F));
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_FALSE(collider.UsesSharedNxMesh());
    EXPECT_EQ(before + (mesh.GetSharedNxMesh() != nullptr ? 1U : 0U), GetDynamicsSDK().getNbTriangleMeshes())
        << "only the shared mesh is left";
}

TEST_F(MeshColliderTest, ABodyDroppingTheShapeDoesNotLeakThePrivateCopy)
{
    Mesh& mesh = meshes.Cube();
    mesh.GetSharedNxMesh();
    const NxU32 before = GetDynamicsSDK().getNbTriangleMeshes();
    MeshCollider& collider = AddMeshCollider(scope, "scaled", mesh, false, Vector3f::zero, {ClassID(Rigidbody)});
    TransformOf(collider.GetGameObject()).SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(before + 1, GetDynamicsSDK().getNbTriangleMeshes());
    // The body goes: its actor takes the shape along, the collider becomes
    // static with a new private copy, the old one released.
    Rigidbody* body = collider.GetGameObject().QueryComponent<Rigidbody>();
    collider.GetGameObject().RemoveComponent(body);
    DestroyObject(body);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(nullptr, collider.GetRigidbody());
    EXPECT_EQ(before + 1, GetDynamicsSDK().getNbTriangleMeshes());
}

// ---------------------------------------------------------------------------
// Mesh deletion and property changes

TEST_F(MeshColliderTest, DeletingTheMeshRemovesEveryShapeFirstAndTheBodyKeepsItsMass)
{
    const NxU32 trianglesBefore = GetDynamicsSDK().getNbTriangleMeshes();
    Mesh& mesh = meshes.Cube();
    MeshCollider& onBody = AddMeshCollider(scope, "body", mesh, true, Vector3f(0, 5, 0), {ClassID(Rigidbody)});
    MeshCollider& still = AddMeshCollider(scope, "static", mesh, false, Vector3f(3, 0, 0));
    Rigidbody& body = *onBody.GetGameObject().QueryComponent<Rigidbody>();
    body.SetMass(3.0F);
    ASSERT_NE(nullptr, onBody.GetShape());
    ASSERT_NE(nullptr, still.GetShape());
    NxActor* actor = body.GetActor();
    ASSERT_NE(nullptr, actor);
    EXPECT_EQ(1U, actor->getNbShapes());

    DestroyObject(&mesh);
    EXPECT_EQ(nullptr, onBody.GetShape());
    EXPECT_EQ(nullptr, still.GetShape());
    EXPECT_EQ(0U, actor->getNbShapes());
    EXPECT_FLOAT_EQ(3.0F, actor->getMass());
    EXPECT_EQ(0U, GetDynamicsSDK().getNbConvexMeshes());
    EXPECT_EQ(trianglesBefore, GetDynamicsSDK().getNbTriangleMeshes());
    // No mesh: re-creating gives nothing.
    onBody.Create();
    EXPECT_EQ(nullptr, onBody.GetShape());
    StepPhysics(2);
}

TEST_F(MeshColliderTest, SetConvexReCreatesOnlyOnAChange)
{
    Mesh& mesh = meshes.Cube();
    MeshCollider& collider = AddMeshCollider(scope, "c", mesh);
    NxShape* triangles = collider.GetShape();
    ASSERT_NE(nullptr, triangles);
    collider.SetConvex(true);
    NxShape* convex = collider.GetShape();
    ASSERT_NE(nullptr, convex);
    EXPECT_EQ(NX_SHAPE_CONVEX, convex->getType());
    collider.SetConvex(true);
    EXPECT_EQ(convex, collider.GetShape()) << "an equal value does nothing";
    collider.SetSmoothSphereCollisions(true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(static_cast<NxU32>(NX_MESH_SMOOTH_SPHERE_COLLISIONS),
              collider.GetShape()->isConvexMesh()->getMeshFlags());
    collider.SetConvex(false);
    ASSERT_NE(nullptr, collider.GetShape()->isTriangleMesh());
    EXPECT_EQ(static_cast<NxU32>(NX_MESH_SMOOTH_SPHERE_COLLISIONS),
              collider.GetShape()->isTriangleMesh()->getMeshFlags());
}

TEST_F(MeshColliderTest, ResetAndThePlanePrimitiveTakeTheMeshFiltersMesh)
{
    Mesh& mesh = meshes.Grid(2);
    Torvu::GameObject& plane = scope.Make("plane", {ClassID(MeshFilter)});
    plane.QueryComponent<MeshFilter>()->SetSharedMesh(Ref(mesh));
    Collider* added = AddPrimitiveCollider(plane, 4);
    ASSERT_NE(nullptr, added);
    ASSERT_EQ(ClassID(MeshCollider), added->GetClassID());
    MeshCollider& collider = static_cast<MeshCollider&>(*added);
    EXPECT_EQ(Ref(mesh), collider.GetSharedMesh());
    EXPECT_NE(nullptr, collider.GetShape());
    EXPECT_FALSE(collider.GetConvex());

    // With a body, the flat plane still gives a mass (its box is given a
    // thickness), with no message on Create.
    LogCapture log;
    Torvu::GameObject& body = scope.Make("plane body", {ClassID(MeshFilter), ClassID(Rigidbody)});
    body.QueryComponent<MeshFilter>()->SetSharedMesh(Ref(mesh));
    Collider* onBody = AddPrimitiveCollider(body, 4);
    ASSERT_NE(nullptr, onBody);
    ASSERT_NE(nullptr, onBody->GetShape());
    onBody->Create();
    EXPECT_EQ(0U, log.Count()) << log.Dump();
    NxActor* actor = body.QueryComponent<Rigidbody>()->GetActor();
    ASSERT_NE(nullptr, actor);
    EXPECT_GT(actor->getMass(), 0.0F);
}

TEST_F(MeshColliderTest, StoredFormKeepsTheFlagsAfterTheTriggerByteThenTheMesh)
{
    Mesh& mesh = meshes.Cube();
    MeshCollider& collider = AddMeshCollider(scope, "stored", mesh);
    collider.SetIsTrigger(true);
    collider.SetSmoothSphereCollisions(true);
    std::vector<std::uint8_t> bytes;
    WriteObjectToVector(collider, bytes);
    // Trigger, smooth, convex, one byte of alignment, then the mesh reference.
    const std::uint8_t flags[] = {1, 1, 0, 0};
    ASSERT_GT(bytes.size(), 8U);
    bool found = false;
    for (size_t i = 0; i + 4 <= bytes.size() && !found; i++)
        found = std::memcmp(bytes.data() + i, flags, 4) == 0 && i % 4 == 0;
    EXPECT_TRUE(found);

    Torvu::GameObject& other = scope.Make("read", {});
    MeshCollider& copy = *static_cast<MeshCollider*>(Object::Produce(ClassID(MeshCollider)));
    copy.Reset();
    other.AddComponent(&copy);
    ReadObjectFromVector(copy, bytes);
    EXPECT_TRUE(copy.GetSmoothSphereCollisions());
    EXPECT_FALSE(copy.GetConvex());
    EXPECT_TRUE(copy.GetIsTrigger());
    EXPECT_EQ(Ref(mesh), copy.GetSharedMesh());
    copy.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(nullptr, copy.GetShape());
    EXPECT_TRUE(copy.GetShape()->isTrigger());
}

// ---------------------------------------------------------------------------
// Ray hits

TEST_F(MeshColliderTest, ARayHitNamesTheTriangleAndItsBarycentricCoordinates)
{
    // A 2 x 2 grid (vertex (x, z) at index z * 3 + x, triangles a c b, b c d
    // per quad), turned a quarter about y and moved.
    Mesh& mesh = meshes.Grid(2);
    MeshCollider& collider = AddMeshCollider(scope, "grid", mesh, false, Vector3f(5, 1, 0));
    Transform& transform = TransformOf(collider.GetGameObject());
    transform.SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f::yAxis, kPI * 0.5F));
    const Vector3f local(1.25F, 0.0F, 0.5F);
    const Vector3f world = transform.TransformPoint(local);
    RaycastHit hit;
    ASSERT_TRUE(collider.Raycast(Ray(world + Vector3f(0, 4, 0), Vector3f(0, -1, 0)), 100.0F, hit));
    EXPECT_EQ(&collider, hit.collider);
    EXPECT_NEAR(4.0F, hit.distance, 1e-4F);
    EXPECT_TRUE(Vector3Near(world, hit.point));
    // Quad (1, 0): a = 1, c = 4, b = 2; the point = a + u (c - a) + v (b - a).
    EXPECT_EQ(2U, hit.faceID);
    EXPECT_NEAR(0.5F, hit.barycentricU, 1e-4F);
    EXPECT_NEAR(0.25F, hit.barycentricV, 1e-4F);
    // From below: the back of the surface is not hit.
    EXPECT_FALSE(collider.Raycast(Ray(world - Vector3f(0, 4, 0), Vector3f(0, 1, 0)), 100.0F, hit));

    // Mirrored by a negative scale, the cooked copy is flipped back: the top
    // is still the front, and the hit names the same triangle.
    transform.SetLocalScale(Vector3f(-2, 2, 2));
    const Vector3f mirrored = transform.TransformPoint(local);
    ASSERT_TRUE(collider.Raycast(Ray(mirrored + Vector3f(0, 4, 0), Vector3f(0, -1, 0)), 100.0F, hit));
    EXPECT_EQ(2U, hit.faceID);
    // u and v still weigh the mesh's own corners (c and b), as texture
    // coordinates read them, though the flip swapped them in the kit.
    EXPECT_NEAR(0.5F, hit.barycentricU, 1e-4F);
    EXPECT_NEAR(0.25F, hit.barycentricV, 1e-4F);
}

// Last in the file: it releases and re-creates the SDK.
TEST_F(MeshColliderTest, AMeshForgetsItsKitMeshesWhenTheSDKIsReleased)
{
    Mesh& mesh = meshes.Cube();
    ASSERT_NE(nullptr, mesh.GetSharedNxMesh());
    ASSERT_NE(nullptr, mesh.GetSharedNxConvexMesh());
    PhysicsManager::CleanupClass();
    EXPECT_FALSE(IsDynamicsAvailable());
    PhysicsManager::InitializeClass();
    ASSERT_TRUE(IsDynamicsAvailable());
    EXPECT_EQ(0U, GetDynamicsSDK().getNbTriangleMeshes());
    EXPECT_EQ(0U, GetDynamicsSDK().getNbConvexMeshes());
    // Cooked anew into the new SDK (a stale pointer would not be one of its
    // meshes), and released into it cleanly with the mesh.
    NxTriangleMesh* triangles = mesh.GetSharedNxMesh();
    ASSERT_NE(nullptr, triangles);
    ASSERT_NE(nullptr, mesh.GetSharedNxConvexMesh());
    EXPECT_EQ(1U, GetDynamicsSDK().getNbTriangleMeshes());
    EXPECT_EQ(1U, GetDynamicsSDK().getNbConvexMeshes());
    EXPECT_EQ(12U, triangles->getNbTriangles());
    LogCapture log;
    DestroyObject(&mesh);
    EXPECT_EQ(0U, log.Count()) << log.Dump();
    EXPECT_EQ(0U, GetDynamicsSDK().getNbTriangleMeshes());
    EXPECT_EQ(0U, GetDynamicsSDK().getNbConvexMeshes());
}
} // namespace
