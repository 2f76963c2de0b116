/*
 * Checks how a ray collider appears in the physics kit: as a thin swept capsule whose middle lies
 * half a length below the collider's centre and whose +Y axis points the way the ray runs. Tests
 * make game objects through the fixture's scope, change the collider or its transform, then read
 * the kit's shape back, mostly through KitCapsule and ToVec, instead of trusting the component's
 * own getters. Further tests cover rays attached to a rigidbody, where the shapes join the body's
 * actor, rays on an actor of their own, refused input and the serialized field layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
Vector3f ToVec(const NxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Looks the shape up afresh on each call, so it can be used again after the collider has been
// recreated. The reference returned belongs to the kit's current shape and must not be kept across
// a recreation.
NxCapsuleShape& KitCapsule(RaycastCollider& ray)
{
    NxShape* shape = ray.GetShape();
    EXPECT_NE(nullptr, shape);
    EXPECT_NE(nullptr, shape->isCapsule());
    return *shape->isCapsule();
}

// GoogleTest constructs a new fixture for each test, so each one starts with its own scope and
// shares no game objects with the others.
class RaycastColliderTest : public ::testing::Test
{
protected:
    PhysicsObjectScope scope;
};

TEST_F(RaycastColliderTest, KitCapsuleCoversTheRayFromTheCentreDownTheLocalYAxis)
{
    struct Case
    {
        Vector3f position;
        Vector3f scale;
        Vector3f center;
        float length;
        float kitHeight;
        Vector3f kitCenter; // world
    };
    // The expected middle is position + scale * (center - length / 2 along y). Third row: y is 0 +
    // 2 - 2 / 2 = 1. Fourth row: the local middle is -0.75, which the y scale of -2 turns into
    // +1.5, while the height uses the absolute scale, 1.5 * 2 = 3. The last row shows a zero
    // length being raised to the minimum size.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(0, 0.5F, 0), 1.0F, 1.0F, Vector3f(0, 0, 0)},
        // The middle (local (0, 0, 0)) stays at the transform; the segment
        // covers world y from +1 to -1.
        {Vector3f(0, 0, 0), Vector3f(1, 2, 1), Vector3f(0, 0.5F, 0), 1.0F, 2.0F, Vector3f(0, 0, 0)},
        {Vector3f(10, 0, 0), Vector3f(1, 1, 1), Vector3f(1, 2, 3), 2.0F, 2.0F, Vector3f(11, 1, 3)},
        {Vector3f(0, 0, 0), Vector3f(3, -2, 1), Vector3f(0, 0, 0), 1.5F, 3.0F, Vector3f(0, 1.5F, 0)},
        {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0.0F, kMinColliderSize, Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Torvu::GameObject& go = scope.Make("ray", {}, c.position);
        TransformOf(go).SetLocalScale(c.scale);
        // Centre and length are set before the component joins the object, so the shape is created
        // from these values. Reshaping a shape that already exists is covered by the next test.
        RaycastCollider* created = static_cast<RaycastCollider*>(Object::Produce(ClassID(RaycastCollider)));
        created->Reset();
        created->SetCenter(c.center);
        created->SetLength(c.length);
        go.AddComponent(created);
        RaycastCollider& ray = ComponentOf<RaycastCollider>(go);
        NxCapsuleShape& capsule = KitCapsule(ray);
        EXPECT_FLOAT_EQ(c.kitHeight, capsule.getHeight()) << "length " << c.length;
        EXPECT_FLOAT_EQ(c.kitHeight, ray.GetGlobalLength());
        EXPECT_FLOAT_EQ(kMinColliderSize, capsule.getRadius());
        EXPECT_EQ(static_cast<NxU32>(NX_SWEPT_SHAPE), capsule.getCapsuleFlags());
        const NxMat34 pose = capsule.getGlobalPose();
        EXPECT_TRUE(Vector3Near(c.kitCenter, ToVec(pose.t))) << "length " << c.length;
        // The kit's capsule axis (its +Y, the ray's direction) points down.
        const Vector3f axis = ToVec(pose.M * NxVec3(0, 1, 0));
        EXPECT_TRUE(Vector3Near(Vector3f(0, -1, 0), axis, 1e-5F));
        EXPECT_TRUE(Vector3Near(c.kitCenter, ray.CalculateTransform().GetPosition()));
    }
}

// The object sits at y 5 with the default length 1 and centre 0, so the middle starts at 5 - 0.5 =
// 4.5. Each later change builds on the ones before it, which is why the expected heights can't be
// read in isolation.
TEST_F(RaycastColliderTest, LiveChangesOfLengthCentreAndScaleReshapeInPlace)
{
    Torvu::GameObject& go = scope.Make("ray", {ClassID(RaycastCollider)}, Vector3f(0, 5, 0));
    RaycastCollider& ray = ComponentOf<RaycastCollider>(go);
    NxCapsuleShape& capsule = KitCapsule(ray);
    EXPECT_FLOAT_EQ(1.0F, ray.GetLength());
    EXPECT_TRUE(Vector3Near(Vector3f(0, 4.5F, 0), ToVec(capsule.getGlobalPose().t)));

    // A longer ray still starts at the centre.
    ray.SetLength(3.0F);
    // The same address shows that the shape was resized in place. A recreated shape would leave
    // the capsule reference above dangling for the rest of the test.
    EXPECT_EQ(&capsule, ray.GetShape());
    EXPECT_FLOAT_EQ(3.0F, capsule.getHeight());
    EXPECT_TRUE(Vector3Near(Vector3f(0, 3.5F, 0), ToVec(capsule.getGlobalPose().t)));

    ray.SetCenter(Vector3f(1, 1, 0));
    EXPECT_TRUE(Vector3Near(Vector3f(1, 4.5F, 0), ToVec(capsule.getGlobalPose().t)));

    // Scale acts on both centre and length: the centre is at 5 + 1 * 2 = 7, the world length is 3
    // * 2 = 6, and the middle is 7 - 3 = 4.
    TransformOf(go).SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_EQ(&capsule, ray.GetShape());
    EXPECT_FLOAT_EQ(6.0F, capsule.getHeight());
    EXPECT_TRUE(Vector3Near(Vector3f(1, 4.0F, 0), ToVec(capsule.getGlobalPose().t)));

    LogCapture log;
    ray.SetLength(std::numeric_limits<float>::quiet_NaN());
    // GetLength answers the unscaled length, so the value kept after the refusal is 3 and not the
    // world length of 6.
    EXPECT_FLOAT_EQ(3.0F, ray.GetLength());
    EXPECT_TRUE(log.Contains("Invalid parameter because it was infinity or nan."));
}

// The bounds have centre y 1 and half-height 2, so they span y -1 to 3. A fitted ray therefore
// starts at y 1 and is 2 long.
TEST_F(RaycastColliderTest, ResetRunsFromTheMiddleOfTheBoundsToTheirBottom)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));
    Torvu::GameObject& go = scope.Make("meshed", {ClassID(MeshFilter)});
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    RaycastCollider* ray = static_cast<RaycastCollider*>(Object::Produce(ClassID(RaycastCollider)));
    // At this point the collider has no game object and so no mesh to measure, which leaves the
    // default length of 1. Only the second Reset, made once the component is attached, can fit the
    // bounds.
    ray->Reset();
    go.AddComponent(ray);
    NxCapsuleShape& capsule = KitCapsule(*ray);
    EXPECT_FLOAT_EQ(1.0F, capsule.getHeight());
    // Set before the second Reset to show that fitting the ray leaves the trigger flag as it was.
    ray->SetIsTrigger(true);
    ray->Reset();
    EXPECT_FLOAT_EQ(2.0F, ray->GetLength());
    EXPECT_EQ(Vector3f(0, 1, 0), ray->GetCenter());
    EXPECT_TRUE(ray->GetIsTrigger());
    // The live shape follows: 2 long, from y 1 down to -1.
    EXPECT_EQ(&capsule, ray->GetShape());
    EXPECT_FLOAT_EQ(2.0F, capsule.getHeight());
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 0), ToVec(capsule.getGlobalPose().t)));
    // The game object goes first, so the mesh outlives the filter that refers to it.
    DestroyObject(&go);
    DestroyObject(mesh);
}

// Switching the trigger flag on a live shape changes the flag alone. The radius, 0.05 for a
// trigger and the minimum size otherwise, is picked when the shape is created, so it lags behind
// in both directions until kForceRecreateCollider is sent.
TEST_F(RaycastColliderTest, TriggerRadiusIsChosenWhenTheShapeIsMade)
{
    Torvu::GameObject& go = scope.Make("ray", {ClassID(RaycastCollider)});
    RaycastCollider& ray = ComponentOf<RaycastCollider>(go);
    EXPECT_FLOAT_EQ(kMinColliderSize, KitCapsule(ray).getRadius());
    ray.SetIsTrigger(true);
    EXPECT_TRUE(ray.GetShape()->isTrigger());
    EXPECT_FLOAT_EQ(kMinColliderSize, KitCapsule(ray).getRadius());
    go.SendMessage(kForceRecreateCollider);
    EXPECT_FLOAT_EQ(0.05F, KitCapsule(ray).getRadius());
    EXPECT_TRUE(ray.GetShape()->isTrigger());
    ray.SetIsTrigger(false);
    EXPECT_FLOAT_EQ(0.05F, KitCapsule(ray).getRadius());
    go.SendMessage(kForceRecreateCollider);
    EXPECT_FLOAT_EQ(kMinColliderSize, KitCapsule(ray).getRadius());
}

// The ground's top is at -0.5 + 0.5 = 0. The legs are placed relative to the body at y 2, so their
// rays first reach down to y 1 and the body has to fall about one unit before it stands on them.
TEST_F(RaycastColliderTest, ABodyRestsOnFourRays)
{
    Torvu::GameObject& ground = scope.Make("ground", {ClassID(BoxCollider)}, Vector3f(0, -0.5F, 0));
    ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));

    Torvu::GameObject& body = scope.Make("body", {ClassID(Rigidbody)}, Vector3f(0, 2, 0));
    const Vector3f corners[] = {Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, 1)};
    std::vector<RaycastCollider*> rays;
    for (const Vector3f& corner : corners)
    {
        Torvu::GameObject& leg = scope.Make("leg", {ClassID(RaycastCollider)}, corner, &TransformOf(body));
        rays.push_back(&ComponentOf<RaycastCollider>(leg));
        ASSERT_NE(nullptr, rays.back()->GetShape());
        EXPECT_EQ(body.QueryComponent<Rigidbody>(), rays.back()->GetRigidbody());
    }

    // A body turned a quarter turn with a ray turned back below it: the ray's
    // pose relative to the body undoes the body's turn, so it points down.
    Torvu::GameObject& turned = scope.Make("turned", {ClassID(Rigidbody)}, Vector3f(30, 2, 0), nullptr, false);
    TransformOf(turned).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI * 0.5F));
    turned.QueryComponent<Rigidbody>()->SetIsKinematic(true);
    Torvu::GameObject& turnedLeg =
        scope.Make("turned leg", {ClassID(RaycastCollider)}, Vector3f(0, 0, 0), &TransformOf(turned), false);
    TransformOf(turnedLeg).SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f(0, 0, 1), -kPI * 0.5F));
    turned.Activate();
    turnedLeg.Activate();
    RaycastCollider& turnedRay = ComponentOf<RaycastCollider>(turnedLeg);
    ASSERT_NE(nullptr, turnedRay.GetShape());
    EXPECT_EQ(turned.QueryComponent<Rigidbody>(), turnedRay.GetRigidbody());
    EXPECT_NE(&turnedRay.GetShape()->getActor(), &rays[0]->GetShape()->getActor());
    NxMat34 turnedPose = KitCapsule(turnedRay).getGlobalPose();
    EXPECT_TRUE(Vector3Near(Vector3f(0, -1, 0), ToVec(turnedPose.M * NxVec3(0, 1, 0)), 1e-5F));
    // The two turns cancel, so the middle is half a length straight below the body: 2 - 0.5 = 1.5.
    EXPECT_TRUE(Vector3Near(Vector3f(30, 1.5F, 0), ToVec(turnedPose.t), 1e-5F));

    StepPhysics(150);
    // The rays are 1 long: the body stands on their ends (less the skin of
    // penetration resting contacts keep), upright.
    const float skin = GetDynamicsSDK().getParameter(NX_SKIN_WIDTH);
    EXPECT_NEAR(1.0F - skin, TransformOf(body).GetPosition().y, 0.01F);
    EXPECT_TRUE(SameRotationWithin(Quaternionf::identity(), TransformOf(body).GetRotation(), 1e-3F));
    EXPECT_NEAR(0.0F, body.QueryComponent<Rigidbody>()->GetVelocity().y, 0.05F);
    turnedPose = KitCapsule(turnedRay).getGlobalPose();
    EXPECT_TRUE(Vector3Near(Vector3f(0, -1, 0), ToVec(turnedPose.M * NxVec3(0, 1, 0)), 1e-5F));
}

// 1e38 and 1e10 are both valid floats, but their product of 1e48 overflows to infinity. Checking
// the scale and the centre separately would let this through; the computed pose itself has to be
// checked.
TEST_F(RaycastColliderTest, ANonFinitePoseOnTheBodyLeavesNoShape)
{
    Torvu::GameObject& body = scope.Make("body", {ClassID(Rigidbody)}, Vector3f(0, 2, 0));
    Torvu::GameObject& leg =
        scope.Make("leg", {ClassID(RaycastCollider)}, Vector3f(0, 0, 0), &TransformOf(body), false);
    // Finite parts whose product is not: the ray's middle lies beyond the
    // largest float.
    TransformOf(leg).SetLocalScale(Vector3f(1, 1e38F, 1));
    RaycastCollider& ray = ComponentOf<RaycastCollider>(leg);
    ray.SetCenter(Vector3f(0, 1e10F, 0));
    LogCapture log;
    leg.Activate();
    EXPECT_EQ(nullptr, ray.GetShape());
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ("Invalid parameter because it was infinity or nan.", log.Entries()[0].message);
    // The body keeps no shape of the ray's either.
    NxActor* actor = body.QueryComponent<Rigidbody>()->GetActor();
    ASSERT_NE(nullptr, actor);
    EXPECT_EQ(0U, actor->getNbShapes());
}

// Without a rigidbody the ray's actor sits at the middle of the ray, not at the transform: y is 2
// - 0.5 = 1.5, then 5 - 0.5 = 4.5. The actor reference is taken before the move and read after it,
// so the move must keep the same actor.
TEST_F(RaycastColliderTest, StaticRayMovesItsOwnActor)
{
    Torvu::GameObject& go = scope.Make("ray", {ClassID(RaycastCollider)}, Vector3f(1, 2, 3));
    RaycastCollider& ray = ComponentOf<RaycastCollider>(go);
    ASSERT_NE(nullptr, ray.GetShape());
    EXPECT_EQ(nullptr, ray.GetRigidbody());
    NxActor& actor = ray.GetShape()->getActor();
    EXPECT_TRUE(Vector3Near(Vector3f(1, 1.5F, 3), ToVec(actor.getGlobalPosition())));
    TransformOf(go).SetPosition(Vector3f(4, 5, 6));
    EXPECT_TRUE(Vector3Near(Vector3f(4, 4.5F, 6), ToVec(actor.getGlobalPosition())));
    EXPECT_TRUE(Vector3Near(Vector3f(0, -1, 0), ToVec(actor.getGlobalPose().M * NxVec3(0, 1, 0)), 1e-5F));
}

TEST_F(RaycastColliderTest, StoredLayoutFollowsTheColliderFields)
{
    Torvu::GameObject& go = scope.Make("ray", {}, Vector3f(0, 0, 0), nullptr, false);
    RaycastCollider* ray = static_cast<RaycastCollider*>(Object::Produce(ClassID(RaycastCollider)));
    ray->Reset();
    go.AddComponent(ray);
    TypeTree tree;
    GenerateTypeTree(*ray, tree);
    const char* names[] = {"m_GameObject", "m_Material", "m_IsTrigger", "m_Center", "m_Length"};
    const char* types[] = {"PPtr<GameObject>", "PPtr<PhysicMaterial>", "bool", "Vector3f", "float"};
    // An assertion rather than an expectation, because the loop below indexes two arrays of five
    // with the position of the child.
    ASSERT_EQ(5u, tree.m_Children.size()) << tree.DebugString();
    int i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(names[i], child.m_FieldName);
        EXPECT_EQ(types[i], child.m_TypeName);
        // Only m_Center and m_Length, at indices 3 and 4, are required to carry this flag; the
        // three fields before them are not checked for it.
        if (i >= 3)
        {
            EXPECT_EQ(0x800, child.m_MetaFlags & 0x800) << names[i];
        }
        ++i;
    }
    EXPECT_EQ("RaycastCollider", std::string(ray->GetClassName()));
}
} // namespace
