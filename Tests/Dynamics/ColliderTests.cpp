/*
 * Checks how colliders tie game objects to shapes in the physics kit. The tests build small
 * hierarchies through the fixture's scope, add a collider by primitive type number, then compare
 * the collider's answers with the kit shape and actor behind it. A shape sits either on the actor
 * of the nearest active body at or above its object, or on a static actor, and the first tests
 * follow it as bodies come, go and switch off. Later ones cover properties changed on a live
 * shape, bounds and ray queries, and non-finite poses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace collider_tests
{
namespace
{
// Infinity plays two roles here: an unlimited distance that a raycast must accept, and a bad
// coordinate that a pose must refuse.
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

Vector3f ToVec(const NxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Where a kit rotation takes a local axis.
Vector3f Rotated(const NxMat33& m, const Vector3f& axis)
{
    // A unit axis keeps length 1 only if the matrix holds no scale, so comparing the result with a
    // unit vector checks rotation and scale together.
    return ToVec(m * NxVec3(axis.x, axis.y, axis.z));
}

// A null userData on the actor is what marks a shape as static. The result is also false when
// there is no shape at all, so a false answer alone does not prove that the collider sits on a
// body.
bool IsStaticShape(const Collider& collider)
{
    return collider.GetShape() != nullptr && collider.GetShape()->getActor().userData == nullptr;
}

// A game object that stays inactive (with its components' kit objects
// unmade) until the test activates it.
Torvu::GameObject& MakeInactive(PhysicsObjectScope& scope, const char* name, const Vector3f& position,
                                Transform* parent = nullptr)
{
    // Colliders are added after this returns, so a test can still set the pose or the trigger flag
    // before Activate makes the shape.
    Torvu::GameObject& go = scope.Make(name, {}, position, parent, false);
    go.Deactivate();
    return go;
}

class ColliderTest : public ::testing::Test
{
protected:
    // Google Test builds a fresh fixture for each test, so no two tests share a scope.
    PhysicsObjectScope scope;
};

// ---------------------------------------------------------------------------
// Attachment

TEST_F(ColliderTest, ChildColliderBecomesAShapeOfTheParentsBodyPosedRelativeToIt)
{
    // The parent stands off the origin on purpose: its x of 1 must not show up in the shape's
    // pose, which is relative to the body.
    Torvu::GameObject& parent = scope.Make("parent", {ClassID(Rigidbody)}, Vector3f(1, 0, 0));
    Torvu::GameObject& child = MakeInactive(scope, "child", Vector3f(0, 2, 0), &TransformOf(parent));
    Transform& childTransform = TransformOf(child);
    childTransform.SetLocalScale(Vector3f(2, 2, 2));
    childTransform.SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f::zAxis, kPI * 0.5F));
    child.Activate();
    // The number picks the primitive: 0 gives a sphere and 3 a box, as the table in
    // PrimitivesGetTheirColliders lists.
    Collider* added = AddPrimitiveCollider(child, 3);
    ASSERT_NE(nullptr, added);
    BoxCollider& box = static_cast<BoxCollider&>(*added);
    box.SetCenter(Vector3f(1, 0, 0));

    Rigidbody& body = ComponentOf<Rigidbody>(parent);
    ASSERT_NE(nullptr, body.GetActor());
    ASSERT_NE(nullptr, box.GetShape());
    // The links are checked in both directions: collider to body, shape to the body's actor, and
    // shape back to its collider through userData.
    EXPECT_EQ(&body, box.GetRigidbody());
    EXPECT_EQ(body.GetActor(), &box.GetShape()->getActor());
    EXPECT_EQ(&box, box.GetShape()->userData);

    // The centre is scaled and turned by the child's transform; the relative
    // pose itself carries no scale.
    const NxMat34 local = box.GetShape()->getLocalPose();
    // The centre (1, 0, 0) doubles to (2, 0, 0), the quarter turn about z takes it to (0, 2, 0),
    // and the child's own offset of (0, 2, 0) brings it to (0, 4, 0).
    EXPECT_TRUE(Vector3Near(Vector3f(0, 4, 0), ToVec(local.t)));
    // Local x turns into y with length 1, not 2, so the child's scale has stayed out of the
    // rotation matrix.
    EXPECT_TRUE(Vector3Near(Vector3f(0, 1, 0), Rotated(local.M, Vector3f::xAxis)));
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 1), Rotated(local.M, Vector3f::zAxis)));

    // Moving the child re-poses the shape on the body.
    childTransform.SetLocalPosition(Vector3f(0, 3, 0));
    // Only the child's offset has changed, from 2 to 3, so the scaled and turned centre still adds
    // 2 and y becomes 5.
    EXPECT_TRUE(Vector3Near(Vector3f(0, 5, 0), ToVec(box.GetShape()->getLocalPose().t)));
}

// Three bodies are nested, top over middle over own, with a bodiless object beside own under
// middle. The two colliders at the bottom therefore have different nearest bodies, and switching
// middle off may change the answer for just one of them.
TEST_F(ColliderTest, OwnBodyWinsAndAnInactiveBodyIsSkipped)
{
    Torvu::GameObject& top = scope.Make("top", {ClassID(Rigidbody)});
    Torvu::GameObject& middle = scope.Make("middle", {ClassID(Rigidbody)}, Vector3f(0, 1, 0), &TransformOf(top));
    Torvu::GameObject& own = scope.Make("own", {ClassID(Rigidbody)}, Vector3f(0, 1, 0), &TransformOf(middle));
    Torvu::GameObject& plain = scope.Make("plain", {}, Vector3f(1, 0, 0), &TransformOf(middle));
    Collider& ownCollider = *AddPrimitiveCollider(own, 0);
    Collider& plainCollider = *AddPrimitiveCollider(plain, 0);

    EXPECT_EQ(&ComponentOf<Rigidbody>(own), ownCollider.GetRigidbody());
    EXPECT_EQ(&ComponentOf<Rigidbody>(middle), plainCollider.GetRigidbody()) << "the nearest ancestor wins";

    // Deactivating the middle body's object parks its actor: the collider
    // below moves on to the next active body up.
    middle.Deactivate();
    EXPECT_EQ(&ComponentOf<Rigidbody>(top), plainCollider.GetRigidbody());
    EXPECT_EQ(&ComponentOf<Rigidbody>(own), ownCollider.GetRigidbody());

    // Back on: the body broadcasts down and the collider returns to it.
    middle.Activate();
    EXPECT_EQ(&ComponentOf<Rigidbody>(middle), plainCollider.GetRigidbody());
}

// One active and one inactive collider wait under a parent without a body. The body arrives last,
// so the active collider has to move from its static actor, while the inactive one must not gain a
// shape from the same broadcast.
TEST_F(ColliderTest, AddingABodyAboveMovesStaticCollidersOntoIt)
{
    Torvu::GameObject& parent = scope.Make("parent", {});
    Torvu::GameObject& child = scope.Make("child", {}, Vector3f(0, 1, 0), &TransformOf(parent));
    Collider& collider = *AddPrimitiveCollider(child, 3);
    ASSERT_TRUE(IsStaticShape(collider));
    Torvu::GameObject& sleeper = MakeInactive(scope, "sleeper", Vector3f(0, 2, 0), &TransformOf(parent));
    Collider& inactiveCollider = *AddPrimitiveCollider(sleeper, 0);
    ASSERT_EQ(nullptr, inactiveCollider.GetShape());

    // Reset runs before AddComponent, so the body has its default values by the time it joins the
    // object and takes over the colliders.
    Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody)));
    body->Reset();
    parent.AddComponent(body);
    EXPECT_EQ(body, collider.GetRigidbody());
    EXPECT_FALSE(IsStaticShape(collider));
    EXPECT_EQ(nullptr, inactiveCollider.GetShape()) << "the body's broadcast reaches inactive objects too";
    // The count of one shows that the actor took the active child's shape and nothing for the
    // sleeper.
    EXPECT_EQ(1u, body->GetActor()->getNbShapes());
}

// Covers a collider on the body's own object and another on a child, since both lose their body
// when the component is removed.
TEST_F(ColliderTest, RemovingTheOnlyBodyTurnsItsCollidersStaticInTheSameCall)
{
    // Counted before the body exists, so the comparison at the end shows whatever the body has
    // left in the inactive scene.
    const NxU32 inactiveBefore = GetInactiveDynamicsScene().getNbActors();
    Torvu::GameObject& parent = scope.Make("parent", {ClassID(Rigidbody)});
    Torvu::GameObject& child = scope.Make("child", {}, Vector3f(0, 1, 0), &TransformOf(parent));
    Collider& own = *AddPrimitiveCollider(parent, 3);
    Collider& below = *AddPrimitiveCollider(child, 0);
    Rigidbody& body = ComponentOf<Rigidbody>(parent);
    ASSERT_EQ(&body, own.GetRigidbody());
    ASSERT_EQ(&body, below.GetRigidbody());

    // Removing the component does not destroy it. The checks up to DestroyObject run while the
    // body is still alive, which proves that the removal itself made the shapes static, not the
    // destruction.
    parent.RemoveComponent(&body);
    EXPECT_TRUE(IsStaticShape(own));
    EXPECT_TRUE(IsStaticShape(below));
    EXPECT_EQ(nullptr, own.GetRigidbody());
    DestroyObject(&body);
    // Nothing of the body stays parked in the inactive scene.
    EXPECT_EQ(inactiveBefore, GetInactiveDynamicsScene().getNbActors());

    // Static shapes stand where their objects are.
    EXPECT_TRUE(Vector3Near(Vector3f(0, 1, 0), ToVec(below.GetShape()->getGlobalPose().t)));
}

// Two colliders share one body, so the scene gains a single actor. Once the object is destroyed
// the count must be back where it began, which also rules out a static actor made for the child's
// collider along the way.
TEST_F(ColliderTest, DestroyingAGameObjectWithBodyAndColliderLeavesNoActorBehind)
{
    NxScene& scene = GetDynamicsScene();
    const NxU32 before = scene.getNbActors();
    Torvu::GameObject& go = scope.Make("doomed", {ClassID(Rigidbody)});
    AddPrimitiveCollider(go, 3);
    Torvu::GameObject& child = scope.Make("child", {}, Vector3f(0, 1, 0), &TransformOf(go));
    AddPrimitiveCollider(child, 0);
    EXPECT_EQ(before + 1, scene.getNbActors()) << "both shapes are on the body's actor";

    // Capture starts after the setup, so the zero count covers messages from the destruction
    // alone.
    LogCapture log;
    DestroyPhysicsObject(go);
    EXPECT_EQ(before, scene.getNbActors());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// The trigger and the solid sphere are placed at the same offset of 4 on x, so the flag is the
// only difference between them that can explain a moved centre of mass.
TEST_F(ColliderTest, TriggerOnABodyLeavesTheCentreOfMassWhileASolidShapeMovesIt)
{
    Torvu::GameObject& go = scope.Make("body", {ClassID(Rigidbody)});
    AddPrimitiveCollider(go, 3);
    Rigidbody& body = ComponentOf<Rigidbody>(go);
    body.SetMass(2.0F);
    NxActor& actor = *body.GetActor();
    ASSERT_TRUE(Vector3Near(Vector3f(0, 0, 0), ToVec(actor.getCMassLocalPosition())));

    // The object starts inactive so that the flag is set before any shape exists. An active object
    // would first put a solid sphere on the body, and that shifts the centre of mass.
    Torvu::GameObject& triggerObject = MakeInactive(scope, "trigger", Vector3f(4, 0, 0), &TransformOf(go));
    Collider& trigger = *AddPrimitiveCollider(triggerObject, 0);
    trigger.SetIsTrigger(true);
    triggerObject.Activate();
    ASSERT_EQ(&body, trigger.GetRigidbody());
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 0), ToVec(actor.getCMassLocalPosition())));
    EXPECT_FLOAT_EQ(2.0F, actor.getMass());

    Torvu::GameObject& solidObject = scope.Make("solid", {}, Vector3f(4, 0, 0), &TransformOf(go));
    Collider& solid = *AddPrimitiveCollider(solidObject, 0);
    ASSERT_EQ(&body, solid.GetRigidbody());
    EXPECT_GT(actor.getCMassLocalPosition().x, 0.5F) << "the solid sphere pulls the centre of mass";
    EXPECT_FLOAT_EQ(2.0F, actor.getMass()) << "the body keeps its mass";
}

// ---------------------------------------------------------------------------
// Properties in place

TEST_F(ColliderTest, IsTriggerSwitchesTheShapeFlagsWithoutRecreatingIt)
{
    // The collider starts out solid, and the shape pointer kept here is compared after each
    // switch: an equal pointer means the flag was changed on the same shape.
    Torvu::GameObject& go = scope.Make("box", {});
    Collider& collider = *AddPrimitiveCollider(go, 3);
    NxShape* shape = collider.GetShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(0u, shape->getFlags() & NX_TRIGGER_ENABLE);

    collider.SetIsTrigger(true);
    EXPECT_EQ(shape, collider.GetShape());
    EXPECT_EQ(static_cast<NxU32>(NX_TRIGGER_ENABLE), shape->getFlags() & NX_TRIGGER_ENABLE);
    collider.SetIsTrigger(false);
    EXPECT_EQ(shape, collider.GetShape());
    EXPECT_EQ(0u, shape->getFlags() & NX_TRIGGER_ENABLE);
}

// Edits the saved bytes of a live collider and reads them back into the same object, so the new
// flag has to reach a shape that already exists.
TEST_F(ColliderTest, ReadingASavedTriggerFlagAppliesItToTheLiveShape)
{
    Torvu::GameObject& live = scope.Make("live", {});
    Collider& collider = *AddPrimitiveCollider(live, 0);
    NxShape* shape = collider.GetShape();
    ASSERT_NE(nullptr, shape);

    // The sphere's stored form ends with the trigger byte, the radius and the centre.
    std::vector<std::uint8_t> bytes;
    WriteObjectToVector(collider, bytes);
    ASSERT_GT(bytes.size(), 17u);
    // From the end backwards, 12 bytes of centre, 4 of radius and 1 of trigger flag make 17, with
    // no padding after the flag. The check for 0 that follows confirms that the offset lands on a
    // cleared byte before it is set.
    const size_t triggerOffset = bytes.size() - 17;
    ASSERT_EQ(0, bytes[triggerOffset]);
    bytes[triggerOffset] = 1;

    ReadObjectFromVector(collider, bytes);
    EXPECT_TRUE(collider.GetIsTrigger());
    EXPECT_EQ(shape, collider.GetShape());
    EXPECT_EQ(static_cast<NxU32>(NX_TRIGGER_ENABLE), shape->getFlags() & NX_TRIGGER_ENABLE);
}

// The layer is set once before the collider exists and once after, so both the creation of a shape
// and the update of a live one must pass it on as the shape's group.
TEST_F(ColliderTest, LayerAndMaterialReachTheShapeInPlace)
{
    Torvu::GameObject& go = scope.Make("box", {});
    go.SetLayer(5);
    Collider& collider = *AddPrimitiveCollider(go, 3);
    NxShape* shape = collider.GetShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(5, shape->getGroup());
    EXPECT_EQ(0, shape->getMaterial()) << "no material: the kit's material 0";

    go.SetLayer(9);
    EXPECT_EQ(9, shape->getGroup());

    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    material->Reset();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The index must differ from 0, or the later comparisons could not tell this material from the
    // fallback.
    ASSERT_NE(0, material->GetMaterialIndex());
    collider.SetMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(shape, collider.GetShape());
    EXPECT_EQ(material->GetMaterialIndex(), shape->getMaterial());

    // A re-created shape takes the material from the start.
    go.SendMessage(kForceRecreateCollider);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(material->GetMaterialIndex(), collider.GetShape()->getMaterial());

    // A reference that no longer resolves falls back to material 0.
    DestroyObject(material);
    // Handing the collider its own reference again makes it look the material up once more, now
    // that the object is gone.
    collider.SetMaterial(collider.GetMaterial());
    EXPECT_EQ(0, collider.GetShape()->getMaterial());
}

// The group of a static actor comes from the message mask: 2 if collision stay is present, else 1
// if enter and exit are, else 0. Stay wins when both are set.
TEST_F(ColliderTest, StaticActorGroupFollowsTheSupportedMessages)
{
    Torvu::GameObject& go = scope.Make("box", {});
    Collider& collider = *AddPrimitiveCollider(go, 3);
    ASSERT_TRUE(IsStaticShape(collider));
    NxActor& actor = collider.GetShape()->getActor();

    struct Case
    {
        int mask;
        int group;
    };
    // The same actor goes through all the rows, so order matters: the unrelated message comes
    // straight after a row that left group 2, which shows that the group also drops back to 0.
    const Case cases[] = {
        {Torvu::kHasCollisionStay, 2},
        {Torvu::kHasCollisionEnterExit, 1},
        {Torvu::kHasCollisionStay | Torvu::kHasCollisionEnterExit, 2},
        {Torvu::kTransformChangedMessage, 0},
        {0, 0},
    };
    for (const Case& c : cases)
    {
        collider.SupportedMessagesDidChange(c.mask);
        EXPECT_EQ(c.group, actor.getGroup()) << "mask " << c.mask;
    }

    // On a body, the body's actor group is the body's business.
    Torvu::GameObject& bodyObject = scope.Make("body", {ClassID(Rigidbody)});
    Collider& attached = *AddPrimitiveCollider(bodyObject, 3);
    NxActor& bodyActor = attached.GetShape()->getActor();
    // The group is read before the call because the test needs only that it stays the same,
    // whatever its value is on a body.
    const NxActorGroup bodyGroup = bodyActor.getGroup();
    attached.SupportedMessagesDidChange(Torvu::kHasCollisionStay);
    EXPECT_EQ(bodyGroup, bodyActor.getGroup());
}

// ---------------------------------------------------------------------------
// Queries

TEST_F(ColliderTest, BoundsAndClosestPointWithAndWithoutAShape)
{
    Torvu::GameObject& go = scope.Make("box", {}, Vector3f(1, 2, 3));
    BoxCollider& box = static_cast<BoxCollider&>(*AddPrimitiveCollider(go, 3));
    box.SetSize(Vector3f(2, 4, 6));
    const AABB bounds = box.GetBounds();
    // A size of (2, 4, 6) gives half-extents of (1, 2, 3), the same numbers as the position. The
    // looser tolerance on the extent allows for kit bounds that are not exact.
    EXPECT_TRUE(Vector3Near(Vector3f(1, 2, 3), bounds.GetCenter(), 1e-3F));
    EXPECT_TRUE(Vector3Near(Vector3f(1, 2, 3), bounds.GetExtent(), 0.05F));

    Vector3f point;
    float sqrDistance = 0.0F;
    box.ClosestPointOnBounds(Vector3f(10, 2, 3), point, sqrDistance);
    // The right face lies at x = 1 + 1 = 2, so the point at x = 10 is 8 away and the squared
    // distance is 64. An error of 0.05 in x changes the square by about 0.8, hence the tolerance
    // of 1.
    EXPECT_NEAR(2.0F, point.x, 0.05F);
    EXPECT_NEAR(64.0F, sqrDistance, 1.0F);

    // Without a shape: a zero box at the transform's position.
    Torvu::GameObject& inactive = MakeInactive(scope, "inactive", Vector3f(4, 5, 6), nullptr);
    Collider& idle = *AddPrimitiveCollider(inactive, 3);
    ASSERT_EQ(nullptr, idle.GetShape());
    const AABB idleBounds = idle.GetBounds();
    EXPECT_EQ(Vector3f(4, 5, 6), idleBounds.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), idleBounds.GetExtent());
    idle.ClosestPointOnBounds(Vector3f(4, 5, 8), point, sqrDistance);
    EXPECT_EQ(Vector3f(4, 5, 6), point);
    // The query point is 2 away along z from the zero box, and the result is squared.
    EXPECT_FLOAT_EQ(4.0F, sqrDistance);
}

// The ray from the origin along z meets another box at z = 5 before the target at z = 10, so a
// query over the whole scene would report the wrong collider.
TEST_F(ColliderTest, RaycastTestsThisColliderOnlyAndTakesInfinityAsTheLargestFloat)
{
    Torvu::GameObject& go = scope.Make("target", {}, Vector3f(0, 0, 10));
    BoxCollider& box = static_cast<BoxCollider&>(*AddPrimitiveCollider(go, 3));
    box.SetSize(Vector3f(2, 2, 2));
    Torvu::GameObject& other = scope.Make("other", {}, Vector3f(0, 0, 5));
    AddPrimitiveCollider(other, 3);

    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    RaycastHit hit = {};
    ASSERT_TRUE(box.Raycast(ray, kInfinity, hit));
    EXPECT_EQ(&box, hit.collider) << "the box in front is not part of this query";
    // The target is 2 deep and centred at z = 10, so its near face is at 9, with the normal
    // pointing back at the ray.
    EXPECT_NEAR(9.0F, hit.distance, 0.05F);
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 9), hit.point, 0.05F));
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, -1), hit.normal, 1e-3F));

    RaycastHit untouched = {};
    untouched.distance = -7.0F;
    // The limit of 5 falls short of the face at 9. The distance of -7 could not come from a real
    // hit, so finding it unchanged shows that nothing was written.
    EXPECT_FALSE(box.Raycast(ray, 5.0F, untouched));
    EXPECT_EQ(-7.0F, untouched.distance) << "a miss leaves the hit as it was";
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), kInfinity, untouched));
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(kNaN, 0, 0), Vector3f(0, 0, 1)), kInfinity, untouched));

    go.Deactivate();
    // The deactivated object has no shape to test, so a ray that hit before now misses.
    EXPECT_FALSE(box.Raycast(ray, kInfinity, untouched));
}

// ---------------------------------------------------------------------------
// Values of infinity or nan never reach the kit

TEST_F(ColliderTest, NonFiniteRelativePoseLeavesTheColliderWithoutAShape)
{
    // Two cases follow: a bad pose while the shape is being made leaves no shape, and a bad pose
    // on an existing shape leaves it where it was.
    Torvu::GameObject& parent = scope.Make("parent", {ClassID(Rigidbody)});
    Torvu::GameObject& child = MakeInactive(scope, "child", Vector3f(0, 1, 0), &TransformOf(parent));
    Collider& collider = *AddPrimitiveCollider(child, 0);
    TransformOf(child).SetLocalPosition(Vector3f(kInfinity, 0, 0));

    LogCapture log;
    child.Activate();
    EXPECT_EQ(nullptr, collider.GetShape());
    // At least one message is asked for, not an exact number, so the pose may be checked more than
    // once during a single activation.
    EXPECT_GE(log.CountExact(kInvalidPhysicsParameterError, kError), 1) << log.Dump();
    EXPECT_EQ(0u, ComponentOf<Rigidbody>(parent).GetActor()->getNbShapes());

    // A live attached shape keeps its last good pose.
    TransformOf(child).SetLocalPosition(Vector3f(0, 1, 0));
    // The collider has no shape after the refused activation, so it is told to build one now that
    // the position is finite again.
    child.SendMessage(kForceRecreateCollider);
    ASSERT_NE(nullptr, collider.GetShape());
    // Cleared so that the count below can be met only by the nan position, not by the earlier
    // infinity.
    log.Clear();
    TransformOf(child).SetLocalPosition(Vector3f(kNaN, 0, 0));
    EXPECT_GE(log.CountExact(kInvalidPhysicsParameterError, kError), 1) << log.Dump();
    EXPECT_TRUE(Vector3Near(Vector3f(0, 1, 0), ToVec(collider.GetShape()->getLocalPose().t)));
}

// The static counterpart of the test above: with no body the shape's pose is global, and it must
// stay at (1, 2, 3) when the transform turns nan.
TEST_F(ColliderTest, NonFiniteStaticPoseIsRefused)
{
    Torvu::GameObject& go = scope.Make("box", {}, Vector3f(1, 2, 3));
    Collider& collider = *AddPrimitiveCollider(go, 3);
    ASSERT_TRUE(IsStaticShape(collider));
    LogCapture log;
    TransformOf(go).SetLocalPosition(Vector3f(0, kNaN, 0));
    EXPECT_GE(log.CountExact(kInvalidPhysicsParameterError, kError), 1) << log.Dump();
    EXPECT_TRUE(Vector3Near(Vector3f(1, 2, 3), ToVec(collider.GetShape()->getGlobalPose().t)));
}

// ---------------------------------------------------------------------------
// Primitives

TEST_F(ColliderTest, PrimitivesGetTheirColliders)
{
    struct Case
    {
        int type;
        int classID; // 0: none
    };
    const Case cases[] = {
        {0, ClassID(SphereCollider)}, {1, ClassID(CapsuleCollider)}, {2, ClassID(CapsuleCollider)},
        {3, ClassID(BoxCollider)},    {4, ClassID(MeshCollider)},    {7, 0},
    };
    for (const Case& c : cases)
    {
        Torvu::GameObject& go = scope.Make("primitive", {});
        Collider* collider = AddPrimitiveCollider(go, c.type);
        if (c.classID == 0)
        {
            EXPECT_EQ(nullptr, collider) << "type " << c.type;
            // An unknown type must not leave a half-added collider on the object, so the object is
            // searched as well as the return value.
            EXPECT_EQ(nullptr, go.QueryComponent<Collider>()) << "type " << c.type;
            continue;
        }
        ASSERT_NE(nullptr, collider) << "type " << c.type;
        EXPECT_EQ(c.classID, collider->GetClassID()) << "type " << c.type;
        EXPECT_EQ(collider, go.QueryComponent<Collider>());
        // The plane's mesh collider takes the MeshFilter's mesh: none here.
        if (c.type != 4)
        {
            EXPECT_NE(nullptr, collider->GetShape()) << "type " << c.type;
        }
    }
}

} // namespace

} // namespace collider_tests
