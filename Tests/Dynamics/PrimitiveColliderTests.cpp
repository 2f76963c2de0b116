/*
 * Checks how box, sphere and capsule colliders turn their settings and their object's scale into
 * physics kit shapes, and how they are reset and stored. Game objects come from a
 * PhysicsObjectScope, a collider is added by its primitive number, and the shape tests then
 * compare the kit shape from GetShape with values worked out by hand. A shape pointer kept across
 * a change tells resizing in place from rebuilding, and kForceRecreateCollider forces the rebuild
 * so that both paths can be held to the same numbers. The storage tests use inactive objects and
 * compare type trees and raw bytes, including a box in its older layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace primitive_collider_tests
{
namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// The bits of the smallest sphere or capsule dimension.
const std::uint32_t kMinSizeBits = 0x3727C5ACu;

// Copies the bytes instead of casting the pointer, which would break the aliasing rules. Comparing
// bits makes the check exact, with no float tolerance.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

Vector3f ToVec(const NxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Where the kit shape's own Y axis (the capsule's axis) points in the world.
Vector3f KitAxisInWorld(const NxShape& shape)
{
    // Only the rotation part of the pose is applied, so the result is a direction and the shape's
    // position has no effect on it.
    return ToVec(shape.getGlobalPose().M * NxVec3(0.0F, 1.0F, 0.0F));
}

// The cast is unchecked, so T must match the number: 0 gives a SphereCollider, 1 a CapsuleCollider
// and 3 a BoxCollider.
template<class T>
T& AddCollider(Torvu::GameObject& go, int primitiveType)
{
    Collider* collider = AddPrimitiveCollider(go, primitiveType);
    EXPECT_NE(nullptr, collider);
    return *static_cast<T*>(collider);
}

// A game object that stays inactive (with its components' kit objects
// unmade) until the test activates it.
Torvu::GameObject& MakeInactive(PhysicsObjectScope& scope, const char* name, const Vector3f& position,
                                Transform* parent = nullptr)
{
    Torvu::GameObject& go = scope.Make(name, {}, position, parent, false);
    go.Deactivate();
    return go;
}

class PrimitiveColliderTest : public ::testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so each one starts with a scope of
    // its own.
    PhysicsObjectScope scope;
};

// ---------------------------------------------------------------------------
// Scale rules

TEST_F(PrimitiveColliderTest, BoxHalfExtentsFollowTheAbsoluteWorldScale)
{
    Torvu::GameObject& go = scope.Make("box", {});
    BoxCollider& box = AddCollider<BoxCollider>(go, 3);
    box.SetSize(Vector3f(1, 2, 3));
    // The pointer is kept so that a later comparison can show whether the shape was resized or
    // replaced.
    NxShape* shape = box.GetShape();
    ASSERT_NE(nullptr, shape);
    ASSERT_NE(nullptr, shape->isBox());
    // The size is a full edge length while the kit holds half extents, so (1, 2, 3) becomes (0.5,
    // 1, 1.5).
    EXPECT_TRUE(Vector3Near(Vector3f(0.5F, 1, 1.5F), ToVec(shape->isBox()->getDimensions())));

    // A scale change resizes the shape in place.
    TransformOf(go).SetLocalScale(Vector3f(-2, 1, 0.5F));
    EXPECT_EQ(shape, box.GetShape());
    // Each half extent is multiplied by the absolute scale of its axis: 0.5 * |-2| = 1, 1 * 1 = 1
    // and 1.5 * 0.5 = 0.75. The mirrored X axis must not give a negative extent.
    EXPECT_TRUE(Vector3Near(Vector3f(1, 1, 0.75F), ToVec(shape->isBox()->getDimensions()), 1e-6F));
    EXPECT_TRUE(Vector3Near(Vector3f(1, 1, 0.75F), box.GetGlobalExtents(), 1e-6F));

    // A shape built under the scale gets the same.
    go.SendMessage(kForceRecreateCollider);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_TRUE(Vector3Near(Vector3f(1, 1, 0.75F), ToVec(box.GetShape()->isBox()->getDimensions()), 1e-6F));
}

// The radius is multiplied by the largest absolute scale axis, as a sphere cannot be stretched
// along one axis alone.
TEST_F(PrimitiveColliderTest, SphereRadiusFollowsTheLargestScaleAxisAndNeverReachesZero)
{
    struct Case
    {
        Vector3f scale;
        float radius;
    };
    // With a radius of 0.5, a scale of (1, 3, 2) gives 0.5 * 3 = 1.5. The sign is dropped before
    // the axes are compared, so (1, -4, 2) gives 0.5 * 4 = 2. A zero scale would give 0 and is
    // raised to the minimum.
    const Case cases[] = {
        {Vector3f(1, 3, 2), 1.5F},
        {Vector3f(1, -4, 2), 2.0F},
        {Vector3f(0, 0, 0), kMinColliderSize},
    };
    for (const Case& c : cases)
    {
        Torvu::GameObject& go = scope.Make("sphere", {});
        SphereCollider& sphere = AddCollider<SphereCollider>(go, 0);
        sphere.SetRadius(0.5F);
        NxShape* shape = sphere.GetShape();
        ASSERT_NE(nullptr, shape);
        TransformOf(go).SetLocalScale(c.scale);
        // The radius must have changed on the existing shape; the rebuild below then has to arrive
        // at the same value.
        EXPECT_EQ(shape, sphere.GetShape());
        ASSERT_NE(nullptr, shape->isSphere());
        EXPECT_FLOAT_EQ(c.radius, shape->isSphere()->getRadius()) << "scale y " << c.scale.y;
        go.SendMessage(kForceRecreateCollider);
        ASSERT_NE(nullptr, sphere.GetShape());
        EXPECT_FLOAT_EQ(c.radius, sphere.GetShape()->isSphere()->getRadius()) << "scale y " << c.scale.y;
    }
    // EXPECT_FLOAT_EQ accepts values a few rounding steps apart, so the constant itself is
    // compared bit for bit.
    EXPECT_EQ(kMinSizeBits, FloatBits(kMinColliderSize));
}

// The kit height covers only the cylinder between the two round ends: the scaled height less twice
// the scaled radius, held at the minimum size. The Y scale drives the length whichever way the
// capsule points.
TEST_F(PrimitiveColliderTest, CapsuleLengthFollowsYScaleAndRadiusTheLargerOfXAndZ)
{
    struct Case
    {
        int direction;
        Vector3f scale;
        float kitRadius;
        float kitHeight;
        Vector3f axis; // the kit's capsule axis in the world
    };
    // All cases start from radius 0.5 and height 2. In the second, X scale 3 gives radius 1.5, and
    // 2 - 3 is negative, so the height becomes the minimum, although the capsule lies along X. In
    // the third, Y scale 2 gives 4 - 1 = 3. In the fourth, Z scale -2 gives radius 1 and 2 - 2 =
    // 0, again the minimum. The out-of-range direction 7 behaves like direction 1.
    const Case cases[] = {
        {0, Vector3f(1, 1, 1), 0.5F, 1.0F, Vector3f(-1, 0, 0)},
        {0, Vector3f(3, 1, 1), 1.5F, kMinColliderSize, Vector3f(-1, 0, 0)},
        {2, Vector3f(1, 2, 1), 0.5F, 3.0F, Vector3f(0, 0, 1)},
        {1, Vector3f(1, 1, -2), 1.0F, kMinColliderSize, Vector3f(0, -1, 0)},
        {7, Vector3f(1, 1, 1), 0.5F, 1.0F, Vector3f(0, -1, 0)},
    };
    for (const Case& c : cases)
    {
        Torvu::GameObject& go = scope.Make("capsule", {});
        CapsuleCollider& capsule = AddCollider<CapsuleCollider>(go, 1);
        capsule.SetRadius(0.5F);
        capsule.SetHeight(2.0F);
        capsule.SetDirection(c.direction);
        TransformOf(go).SetLocalScale(c.scale);
        for (int pass = 0; pass < 2; pass++)
        {
            // Pass 0: resized in place; pass 1: built under the scale.
            if (pass == 1)
                go.SendMessage(kForceRecreateCollider);
            // Fetched again in each pass, because the forced rebuild may have put another shape in
            // place of the first.
            NxShape* shape = capsule.GetShape();
            ASSERT_NE(nullptr, shape);
            ASSERT_NE(nullptr, shape->isCapsule());
            EXPECT_FLOAT_EQ(c.kitRadius, shape->isCapsule()->getRadius()) << "direction " << c.direction;
            EXPECT_FLOAT_EQ(c.kitHeight, shape->isCapsule()->getHeight()) << "direction " << c.direction;
            EXPECT_TRUE(Vector3Near(c.axis, KitAxisInWorld(*shape))) << "direction " << c.direction;
        }
    }
}

TEST_F(PrimitiveColliderTest, CapsuleTurnsWithItsObjectAndItsCentreIsScaled)
{
    Torvu::GameObject& go = scope.Make("capsule", {}, Vector3f(1, 2, 3));
    Transform& transform = TransformOf(go);
    transform.SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f::yAxis, kPI * 0.5F));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    // The collider is added after the object is turned and scaled, so the two setters below must
    // work on a shape that already has a rotation and a scale to respect.
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(go, 1);
    capsule.SetDirection(0);
    capsule.SetCenter(Vector3f(1, 0, 0));
    NxShape* shape = capsule.GetShape();
    ASSERT_NE(nullptr, shape);
    // The X axis turned a quarter about Y points along -Z; the kit's axis is
    // the object's -X.
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 1), KitAxisInWorld(*shape)));
    // The centre (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and added to the position
    // (1, 2, 3), which gives (1, 2, 1).
    EXPECT_TRUE(Vector3Near(Vector3f(1, 2, 1), ToVec(shape->getGlobalPose().t)));
    // A static capsule moves its actor, not its shape.
    EXPECT_TRUE(Vector3Near(Vector3f(1, 2, 1), ToVec(shape->getActor().getGlobalPosition())));
}

TEST_F(PrimitiveColliderTest, SetDirectionTurnsALiveStaticCapsuleAtOnce)
{
    Torvu::GameObject& go = scope.Make("capsule", {});
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(go, 1);
    NxShape* shape = capsule.GetShape();
    ASSERT_NE(nullptr, shape);
    // The same actor is read after each direction change, so the checks below show that this very
    // actor was turned, not that a new one was made.
    NxActor& actor = shape->getActor();
    // A null userData marks the actor as static here; the test with a Rigidbody expects the
    // opposite. Without this check the orientations below could belong to a body.
    ASSERT_EQ(nullptr, actor.userData);
    EXPECT_TRUE(Vector3Near(Vector3f(0, -1, 0), ToVec(actor.getGlobalOrientation() * NxVec3(0, 1, 0))));

    capsule.SetDirection(2);
    // The direction change must keep the shape, and no physics step is run before the new
    // orientation is read.
    EXPECT_EQ(shape, capsule.GetShape());
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 1), ToVec(actor.getGlobalOrientation() * NxVec3(0, 1, 0))));
    capsule.SetDirection(0);
    EXPECT_TRUE(Vector3Near(Vector3f(-1, 0, 0), ToVec(actor.getGlobalOrientation() * NxVec3(0, 1, 0))));
}

TEST_F(PrimitiveColliderTest, CapsuleOnABodyIsPosedWithItsDirection)
{
    Torvu::GameObject& go = scope.Make("body", {ClassID(Rigidbody)}, Vector3f(5, 0, 0));
    TransformOf(go).SetLocalScale(Vector3f(2, 2, 2));
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(go, 1);
    capsule.SetDirection(2);
    capsule.SetCenter(Vector3f(0, 1, 0));
    NxShape* shape = capsule.GetShape();
    ASSERT_NE(nullptr, shape);
    // A set userData shows that the shape hangs on the body's actor and not on a static one.
    ASSERT_NE(nullptr, shape->getActor().userData);
    // On a body, the capsule's centre and direction go into the shape's pose relative to the
    // actor. Turning the actor, as for a static capsule, would turn the whole body.
    const NxMat34 local = shape->getLocalPose();
    // The centre (0, 1, 0) times scale 2 gives (0, 2, 0). The body's own position (5, 0, 0) must
    // not appear in the local pose.
    EXPECT_TRUE(Vector3Near(Vector3f(0, 2, 0), ToVec(local.t)));
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 1), ToVec(local.M * NxVec3(0, 1, 0))));
}

TEST_F(PrimitiveColliderTest, CapsuleRadiusAndHeightSettersResizeInPlace)
{
    Torvu::GameObject& go = scope.Make("capsule", {});
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(go, 1);
    capsule.SetRadius(0.5F);
    capsule.SetHeight(4.0F);
    NxShape* shape = capsule.GetShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_FLOAT_EQ(0.5F, shape->isCapsule()->getRadius());
    // The kit height is 4 - 2 * 0.5 = 3, the part between the round ends.
    EXPECT_FLOAT_EQ(3.0F, shape->isCapsule()->getHeight());

    // The total length stays the height: the cylinder part shrinks.
    capsule.SetRadius(1.0F);
    EXPECT_EQ(shape, capsule.GetShape());
    EXPECT_FLOAT_EQ(1.0F, shape->isCapsule()->getRadius());
    // The height setting is still 4, so the larger radius leaves 4 - 2 * 1 = 2.
    EXPECT_FLOAT_EQ(2.0F, shape->isCapsule()->getHeight());

    capsule.SetHeight(6.0F);
    // Uses the radius set last: 6 - 2 * 1 = 4.
    EXPECT_FLOAT_EQ(4.0F, shape->isCapsule()->getHeight());
    // A radius that takes the whole height leaves a sphere.
    capsule.SetRadius(5.0F);
    // 6 - 2 * 5 would be -4, so the height stops at the minimum instead of going negative.
    EXPECT_FLOAT_EQ(kMinColliderSize, shape->isCapsule()->getHeight());
}

TEST_F(PrimitiveColliderTest, BallComesToRestOnTheScaledSurfaceOfAStaticBox)
{
    struct Case
    {
        float groundScaleY;
        float restingHeight; // the ground's top plus the ball's scaled radius
    };
    // The ground is 1 high and centred on the origin, so its top lies at 0.5 times its Y scale.
    // Adding the ball's radius of 0.5 gives 0.5 + 0.5 = 1 and 1 + 0.5 = 1.5.
    const Case cases[] = {{1.0F, 1.0F}, {2.0F, 1.5F}};
    for (const Case& c : cases)
    {
        // Each case has its own scope, which ends before the next case begins; the fixture's scope
        // would last for the whole test.
        PhysicsObjectScope local;
        Torvu::GameObject& ground = local.Make("ground", {});
        BoxCollider& box = AddCollider<BoxCollider>(ground, 3);
        box.SetSize(Vector3f(10, 1, 10));
        TransformOf(ground).SetLocalScale(Vector3f(1, c.groundScaleY, 1));

        Torvu::GameObject& ball = local.Make("ball", {ClassID(Rigidbody)}, Vector3f(0, 3, 0));
        // The radius is left at the 0.5 that a collider gets on an object without a mesh, and the
        // resting heights above rely on it.
        AddCollider<SphereCollider>(ball, 0);
        StepPhysics(150);
        // The tolerance leaves room for a small gap or overlap at the contact, yet is far below
        // the 0.5 between the two cases, so an unscaled ground would still fail.
        EXPECT_NEAR(c.restingHeight, TransformOf(ball).GetPosition().y, 0.06F) << "ground scale " << c.groundScaleY;
    }
}

// ---------------------------------------------------------------------------
// Setters refuse infinity and nan

TEST_F(PrimitiveColliderTest, NonFiniteSetterValuesAreRefusedWithAnError)
{
    Torvu::GameObject& boxObject = scope.Make("box", {});
    BoxCollider& box = AddCollider<BoxCollider>(boxObject, 3);
    Torvu::GameObject& sphereObject = scope.Make("sphere", {});
    SphereCollider& sphere = AddCollider<SphereCollider>(sphereObject, 0);
    Torvu::GameObject& capsuleObject = scope.Make("capsule", {});
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(capsuleObject, 1);
    // The snapshot below dereferences the three shapes without checking them, so they must exist
    // before it is first called.
    ASSERT_NE(nullptr, box.GetShape());
    ASSERT_NE(nullptr, sphere.GetShape());
    ASSERT_NE(nullptr, capsule.GetShape());

    // Every stored value and every kit value, as one string to compare.
    const auto snapshot = [&]
    {
        // The shapes are looked up on every call and not captured once, so the snapshot reads
        // whatever shapes the colliders hold at that moment.
        const NxBoxShape& boxShape = *box.GetShape()->isBox();
        const NxSphereShape& sphereShape = *sphere.GetShape()->isSphere();
        const NxCapsuleShape& capsuleShape = *capsule.GetShape()->isCapsule();
        // The capsule's position is read from its actor, since a static capsule is moved through
        // the actor. Single numbers are padded with zero to fit the same vector form.
        const Vector3f values[] = {
            box.GetSize(),
            box.GetCenter(),
            ToVec(boxShape.getDimensions()),
            ToVec(boxShape.getGlobalPose().t),
            Vector3f(sphere.GetRadius(), sphereShape.getRadius(), 0.0F),
            sphere.GetCenter(),
            ToVec(sphereShape.getGlobalPose().t),
            Vector3f(capsule.GetRadius(), capsule.GetHeight(), 0.0F),
            Vector3f(capsuleShape.getRadius(), capsuleShape.getHeight(), 0.0F),
            capsule.GetCenter(),
            ToVec(capsuleShape.getActor().getGlobalPosition()),
        };
        std::string text;
        // As text, a nan or infinity that got through shows up as a difference and can be read in
        // the failure message.
        for (const Vector3f& v : values)
            text += Format("(%g %g %g) ", v.x, v.y, v.z);
        return text;
    };

    struct Case
    {
        const char* name;
        // The setters take different arguments, so each call is wrapped in a closure. The closures
        // hold references to the colliders above, which outlive the loop.
        std::function<void()> set;
    };
    const Case cases[] = {
        {"box size nan", [&] { box.SetSize(Vector3f(1, kNaN, 1)); }},
        {"box size infinity", [&] { box.SetSize(Vector3f(kInfinity, 1, 1)); }},
        {"box centre", [&] { box.SetCenter(Vector3f(0, 0, -kInfinity)); }},
        {"sphere radius", [&] { sphere.SetRadius(kNaN); }},
        {"sphere centre", [&] { sphere.SetCenter(Vector3f(kNaN, 0, 0)); }},
        {"capsule radius", [&] { capsule.SetRadius(kInfinity); }},
        {"capsule height", [&] { capsule.SetHeight(kNaN); }},
        {"capsule centre", [&] { capsule.SetCenter(Vector3f(0, kInfinity, 0)); }},
    };
    for (const Case& c : cases)
    {
        // Taken anew for each case, so a value that slipped through in one case is not blamed on
        // the next.
        const std::string before = snapshot();
        LogCapture log;
        c.set();
        // Exactly one error is expected: a silent refusal fails, and so does the same error logged
        // twice.
        EXPECT_EQ(1, log.CountExact(kInvalidPhysicsParameterError, kError)) << c.name << "\n" << log.Dump();
        EXPECT_EQ(before, snapshot()) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Reset

TEST_F(PrimitiveColliderTest, ResetFitsTheMeshBoundsAndKeepsMaterialAndTrigger)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    // The bounds are given as a centre and half extents, so this box reaches from -1 to 3 in Y.
    mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));

    Torvu::GameObject& go = scope.Make("meshed", {ClassID(MeshFilter)});
    // The mesh has to be in place before the colliders are added, because the box and sphere below
    // are checked for fitted values without an explicit Reset.
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));

    BoxCollider& box = AddCollider<BoxCollider>(go, 3);
    // The size is twice the half extents (1, 2, 3). The kit shape checked below goes back to the
    // half extents.
    EXPECT_EQ(Vector3f(2, 4, 6), box.GetSize());
    EXPECT_EQ(Vector3f(0, 1, 0), box.GetCenter());
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_TRUE(Vector3Near(Vector3f(1, 2, 3), ToVec(box.GetShape()->isBox()->getDimensions())));
    EXPECT_TRUE(Vector3Near(Vector3f(0, 1, 0), ToVec(box.GetShape()->getGlobalPose().t)));

    SphereCollider& sphere = AddCollider<SphereCollider>(go, 0);
    // The radius is the largest half extent, 3.
    EXPECT_EQ(3.0F, sphere.GetRadius());
    EXPECT_EQ(Vector3f(0, 1, 0), sphere.GetCenter());
    ASSERT_NE(nullptr, sphere.GetShape());
    EXPECT_FLOAT_EQ(3.0F, sphere.GetShape()->isSphere()->getRadius());

    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(go, 1);
    // Set away from the default so that the return to direction 1 after Reset can be seen.
    capsule.SetDirection(0);
    capsule.SetIsTrigger(true);
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    material->Reset();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    capsule.SetMaterial(PPtr<PhysicMaterial>(material));
    capsule.Reset();
    EXPECT_EQ(1, capsule.GetDirection());
    // The radius equals the larger of the X and Z half extents, 3, and the height is twice the Y
    // half extent, 4. The stored height stays 4 although twice the radius is already 6.
    EXPECT_EQ(3.0F, capsule.GetRadius());
    EXPECT_EQ(4.0F, capsule.GetHeight());
    EXPECT_EQ(Vector3f(0, 1, 0), capsule.GetCenter());
    EXPECT_TRUE(capsule.GetIsTrigger());
    EXPECT_EQ(material, static_cast<PhysicMaterial*>(capsule.GetMaterial()));

    // Without bounds: the defaults.
    Torvu::GameObject& bare = scope.Make("bare", {});
    BoxCollider& bareBox = AddCollider<BoxCollider>(bare, 3);
    EXPECT_EQ(Vector3f(1, 1, 1), bareBox.GetSize());
    EXPECT_EQ(Vector3f(0, 0, 0), bareBox.GetCenter());
    SphereCollider& bareSphere = AddCollider<SphereCollider>(bare, 0);
    EXPECT_EQ(0.5F, bareSphere.GetRadius());
    CapsuleCollider& bareCapsule = AddCollider<CapsuleCollider>(bare, 1);
    EXPECT_EQ(0.5F, bareCapsule.GetRadius());
    EXPECT_EQ(1.0F, bareCapsule.GetHeight());
    EXPECT_EQ(1, bareCapsule.GetDirection());

    // The game object goes first, because its mesh filter and capsule still refer to the mesh and
    // the material.
    DestroyObject(&go);
    DestroyObject(material);
    DestroyObject(mesh);
}

// ---------------------------------------------------------------------------
// Stored forms

struct StoredField
{
    const char* name;
    const char* type;
    // Compared after masking with 0x800, so 0 means only that this one bit is clear; other flags
    // on the field are not checked.
    int metaFlags;
};

TEST_F(PrimitiveColliderTest, StoredLayoutsNameTheirFieldsVersionsAndFlags)
{
    struct Case
    {
        int type;
        int version;
        std::vector<StoredField> fields; // after "m_GameObject"
    };
    // The order within each list is part of the check, since the fields are compared with the
    // tree's children one after another.
    const Case cases[] = {
        {3,
         2,
         {{"m_Material", "PPtr<PhysicMaterial>", 0x800},
          {"m_IsTrigger", "bool", 0x800},
          {"m_Size", "Vector3f", 0x800},
          {"m_Center", "Vector3f", 0}}},
        {0,
         2,
         {{"m_Material", "PPtr<PhysicMaterial>", 0x800},
          {"m_IsTrigger", "bool", 0x800},
          {"m_Radius", "float", 0x800},
          {"m_Center", "Vector3f", 0}}},
        {1,
         1,
         {{"m_Material", "PPtr<PhysicMaterial>", 0x800},
          {"m_IsTrigger", "bool", 0x800},
          {"m_Radius", "float", 0x800},
          {"m_Height", "float", 0x800},
          {"m_Direction", "int", 0},
          {"m_Center", "Vector3f", 0}}},
    };
    for (const Case& c : cases)
    {
        Torvu::GameObject& go = MakeInactive(scope, "stored", Vector3f(0, 0, 0), nullptr);
        Collider& collider = *AddPrimitiveCollider(go, c.type);
        TypeTree tree;
        GenerateTypeTree(collider, tree);
        EXPECT_EQ(c.version, tree.m_Version) << tree.m_TypeName;
        // The extra child is "m_GameObject". The count must stop the test on a mismatch, or the
        // walk below could run past the last child.
        ASSERT_EQ(c.fields.size() + 1, tree.m_Children.size()) << tree.DebugString();
        auto child = tree.m_Children.begin();
        EXPECT_EQ("m_GameObject", child->m_FieldName);
        for (const StoredField& field : c.fields)
        {
            ++child;
            EXPECT_EQ(field.name, child->m_FieldName) << tree.m_TypeName;
            EXPECT_EQ(field.type, child->m_TypeName) << tree.m_TypeName << "." << field.name;
            EXPECT_EQ(field.metaFlags, child->m_MetaFlags & 0x800) << tree.m_TypeName << "." << field.name;
        }
    }
}

TEST_F(PrimitiveColliderTest, SphereRadiusIsStoredRightAfterTheTriggerByte)
{
    Torvu::GameObject& go = MakeInactive(scope, "sphere", Vector3f(0, 0, 0), nullptr);
    SphereCollider& sphere = AddCollider<SphereCollider>(go, 0);
    sphere.SetIsTrigger(true);
    sphere.SetRadius(1.25F);
    sphere.SetCenter(Vector3f(2, 3, 4));
    std::vector<std::uint8_t> bytes;
    WriteObjectToVector(sphere, bytes);

    // Trigger byte, then radius and centre with no padding in between.
    ASSERT_GE(bytes.size(), 17u);
    // Counting back from the end finds the trigger without knowing how many bytes the references
    // before it take.
    const size_t triggerOffset = bytes.size() - 17;
    EXPECT_EQ(1, bytes[triggerOffset]);
    float radius = 0.0F;
    // Copied out bytewise, because a float at this odd offset must not be read through a float
    // pointer.
    std::memcpy(&radius, &bytes[triggerOffset + 1], sizeof(radius));
    EXPECT_EQ(1.25F, radius);
    float center[3];
    std::memcpy(center, &bytes[triggerOffset + 5], sizeof(center));
    EXPECT_EQ(Vector3f(2, 3, 4), Vector3f(center[0], center[1], center[2]));
    EXPECT_EQ(1u, (triggerOffset + 1) % 4) << "the radius sits off the 4-byte grid";

    // A box of the same object aligns: three padding bytes follow the trigger.
    Torvu::GameObject& boxObject = MakeInactive(scope, "box", Vector3f(0, 0, 0), nullptr);
    BoxCollider& box = AddCollider<BoxCollider>(boxObject, 3);
    std::vector<std::uint8_t> boxBytes;
    WriteObjectToVector(box, boxBytes);
    // The bytes before the trigger are as many as for the sphere. Then come 4 for the trigger with
    // its padding and 24 for size and centre, two vectors of 12.
    EXPECT_EQ(triggerOffset + 4 + 24, boxBytes.size());

    Torvu::GameObject& readObject = MakeInactive(scope, "read", Vector3f(0, 0, 0), nullptr);
    SphereCollider& read = AddCollider<SphereCollider>(readObject, 0);
    // Keep the reader's own game object reference.
    std::vector<std::uint8_t> ownBytes;
    WriteObjectToVector(read, ownBytes);
    // Replaces everything before the trigger byte with the reader's own references, so that
    // loading does not tie it to the object the bytes came from. Trigger, radius and centre stay
    // as written.
    std::memcpy(&bytes[0], &ownBytes[0], triggerOffset);
    // The read must use up exactly the bytes written; assumed padding after the trigger would
    // shift the radius and centre as well as this count.
    EXPECT_EQ(static_cast<int>(bytes.size()), ReadObjectFromVector(read, bytes));
    EXPECT_TRUE(read.GetIsTrigger());
    EXPECT_EQ(1.25F, read.GetRadius());
    EXPECT_EQ(Vector3f(2, 3, 4), read.GetCenter());
}

// A box collider as version 1 stored it: half extents under another name.
struct BoxColliderVersion1
{
    static const char* GetTypeString() { return "BoxCollider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The members are plain PPtr<Object>, so the type name is given by hand to match what a
        // real collider records for the field.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<PhysicMaterial>");
        TRANSFER(m_IsTrigger);
        // The box layout pads after the trigger byte, so the old form has to do the same before
        // its vectors.
        transfer.Align();
        TRANSFER(m_Extents);
        TRANSFER(m_Center);
    }
    PPtr<Object> m_GameObject;
    PPtr<Object> m_Material;
    bool m_IsTrigger = true;
    // Half extents, with three different values so that mixed-up axes would show after loading.
    Vector3f m_Extents = Vector3f(0.5F, 1.0F, 1.5F);
    Vector3f m_Center = Vector3f(7, 8, 9);
};

TEST_F(PrimitiveColliderTest, VersionOneBoxLoadsTwiceItsStoredExtentsAsSize)
{
    Torvu::GameObject& go = MakeInactive(scope, "box", Vector3f(0, 0, 0), nullptr);
    BoxCollider& box = AddCollider<BoxCollider>(go, 3);

    BoxColliderVersion1 old;
    // The stored reference names the box's real owner, so the load leaves the collider attached;
    // this is checked further down.
    old.m_GameObject = PPtr<Object>(&go);
    TypeTree tree;
    GenerateTypeTreeForData(old, "BoxCollider", tree);
    // Without an old version number in the tree, the load below would not exercise the conversion
    // at all.
    ASSERT_EQ(1, tree.m_Version);
    std::vector<std::uint8_t> data;
    WriteDataToVector(old, data);

    LogCapture log;
    SafeReadObjectFromBuffer(box, tree, data.data(), static_cast<int>(data.size()));
    // Loading old data is a normal case, so the conversion must not log anything.
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    // Twice the stored half extents (0.5, 1, 1.5).
    EXPECT_EQ(Vector3f(1, 2, 3), box.GetSize());
    EXPECT_EQ(Vector3f(7, 8, 9), box.GetCenter());
    EXPECT_TRUE(box.GetIsTrigger());

    EXPECT_EQ(&go, box.GetGameObjectPtr());

    // Today's layout read through the same reader keeps "m_Size" as stored.
    box.SetSize(Vector3f(4, 5, 6));
    TypeTree currentTree;
    GenerateTypeTree(box, currentTree);
    std::vector<std::uint8_t> currentData;
    WriteObjectToVector(box, currentData);
    // Overwritten so that the value checked below can only come from the data. If the doubling
    // were wrongly applied to the current layout as well, the result would be (8, 10, 12).
    box.SetSize(Vector3f(1, 1, 1));
    SafeReadObjectFromBuffer(box, currentTree, currentData.data(), static_cast<int>(currentData.size()));
    EXPECT_EQ(Vector3f(4, 5, 6), box.GetSize());
}

} // namespace

} // namespace primitive_collider_tests
