// CharacterController: the kit controller it makes, Move and SimpleMove,
// scale and centre rules, teleports, the per-frame copy of filtered
// positions, hit delivery through ControllerHitScripting with push, and hit
// handlers that deactivate, destroy or re-create the controller inside its
// own Move.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitController.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"

// Receives "OnControllerColliderHit" as a script would, with the argument the
// hooks made, and runs the test's handler.
class ControllerHitProbe : public Torvu::Component
{
    // Tests make probes with Object::Produce(279), so that literal and the ID given here have to
    // stay equal.
    REGISTER_DERIVED_CLASS_WITH_ID(ControllerHitProbe, Torvu::Component, 279)
public:
    explicit ControllerHitProbe(ObjectCreationMode mode)
        : Super(mode)
    {
    }
    static void InitializeClass()
    {
        // The handler is registered for the class, not for an instance, which is why Receive is
        // static and gets the probe as its first argument.
        Torvu::GameObject::RegisterMessageHandler(GetClassIDStatic(), kControllerColliderHit, &Receive,
                                                  "MonoObjectPtr");
    }
    static void CleanupClass() {}
    static void Receive(Object* receiver, int, MessageData& data)
    {
        // The unchecked cast holds because Receive is registered under this class's own ID.
        ControllerHitProbe& probe = *static_cast<ControllerHitProbe*>(receiver);
        // The message carries the pointer that CreateFakeHit returned. It is recorded before onHit
        // runs, since the handler may destroy this probe; nothing here touches the probe after
        // that call.
        probe.received.push_back(reinterpret_cast<void*>(data.data));
        if (probe.onHit)
            probe.onHit(reinterpret_cast<void*>(data.data));
    }

    // Borrowed pointers: FakeHits owns the hits, so these dangle once that list has been freed.
    // The tests use the size of this vector and leave the pointers alone.
    std::vector<void*> received;
    // Empty means that hits are just recorded. The handlers set by the tests capture locals by
    // reference, so one must not be called after those locals are gone.
    std::function<void(void*)> onHit;
};

IMPLEMENT_CLASS(ControllerHitProbe, &ControllerHitProbe::InitializeClass, &ControllerHitProbe::CleanupClass)

namespace
{
const float kDeltaTime = 0.02F;
const float kSkin = 0.08F; // Reset's, without bounds
// The centre of a default controller (radius 0.3, height 2) standing on the
// ground at y 0, and its transform there.
const float kStandingCenterY = 1.0F + kSkin;

// The managed hit as the fake bindings make it.
struct FakeManagedHit
{
    // A copy, so that a test can still read the hit after the Move that made it has returned.
    ControllerColliderHitData data;
    // Fixed when the hit is made; changing gPushAnswer later does not alter hits that already
    // exist.
    bool push = false;
};

// Owns the hits that CreateFakeHit makes, as raw pointers in order of creation. Whoever deletes
// them must clear the list too, or TearDown would delete them a second time.
std::vector<FakeManagedHit*>& FakeHits()
{
    static std::vector<FakeManagedHit*> hits;
    return hits;
}

// A global that outlives the fixture, so SetUp puts it back to false. It is read while a hit is
// being made and has to be set before the Move concerned.
bool gPushAnswer = false;
std::function<void(const ControllerColliderHitData&)> gBeforeSend;

// Returns the pointer that later comes back through ReadPush and in the message to the probes.
// Ownership stays with FakeHits, not with the caller.
void* CreateFakeHit(const ControllerColliderHitData& data)
{
    FakeManagedHit* hit = new FakeManagedHit();
    hit->data = data;
    hit->push = gPushAnswer;
    FakeHits().push_back(hit);
    if (gBeforeSend)
        gBeforeSend(data);
    return hit;
}

// The cast is valid for pointers made by CreateFakeHit and for nothing else.
bool ReadFakePush(void* hit)
{
    return static_cast<FakeManagedHit*>(hit)->push;
}

// Passes the service's two calls to the free functions above, so the hits and the push answer live
// in shared state that tests can reach without holding this object.
class FakeHitScripting final : public ControllerHitScripting
{
public:
    void* CreateControllerColliderHit(const ControllerColliderHitData& data) override { return CreateFakeHit(data); }
    bool ReadPush(void* hit) override { return ReadFakePush(hit); }
};

// Runs each test with the fake scripting service, a step of 0.02 s and a known gravity, and puts
// the service and the capture rate back afterwards.
class CharacterControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous service is kept because the fake is a member of this fixture: left
        // installed, it would dangle once the test object is destroyed.
        previousScripting = InstallService<ControllerHitScripting>(&fakeScripting);
        gPushAnswer = false;
        gBeforeSend = nullptr;
        TimeManager& time = GetTestTimeManager();
        time.SetFixedDeltaTime(kDeltaTime);
        // Fifty captured frames a second make a frame of 1 / 50 = 0.02 s, equal to the fixed step,
        // so the expected speeds come out the same whichever of the two a move is divided by.
        time.SetCaptureFramerate(50);
        time.Update();
        // With this gravity one step of falling adds 9.81 x 0.02 = 0.1962 to the speed. The checks
        // on falling below count in multiples of it.
        physics().SetGravity(Vector3f(0.0F, -9.81F, 0.0F));
    }
    void TearDown() override
    {
        InstallService(previousScripting);
        gBeforeSend = nullptr;
        for (FakeManagedHit* hit : FakeHits())
            delete hit;
        FakeHits().clear();
        // The time manager is shared with other tests, so the capture rate from SetUp must not
        // stay in force.
        GetTestTimeManager().SetCaptureFramerate(0);
    }

    static PhysicsManager& physics() { return GetTestPhysicsManager(); }

    // With the default arguments the top face lies at y = -0.5 + 1 / 2 = 0, the level that
    // kStandingCenterY assumes.
    Torvu::GameObject& ground(const Vector3f& center = Vector3f(0.0F, -0.5F, 0.0F),
                              const Vector3f& size = Vector3f(100.0F, 1.0F, 100.0F))
    {
        Torvu::GameObject& go = scope.Make("ground", {ClassID(BoxCollider)}, center);
        go.QueryComponent<BoxCollider>()->SetSize(size);
        return go;
    }

    // Makes a controller with its default settings. `out` may be null; it hands back the game
    // object to tests that deactivate, scale or move it.
    CharacterController& character(const Vector3f& position, Torvu::GameObject** out = nullptr)
    {
        Torvu::GameObject& go = scope.Make("character", {ClassID(CharacterController)}, position);
        if (out != nullptr)
            *out = &go;
        return *go.QueryComponent<CharacterController>();
    }

    // Needs a controller that currently has a kit controller, as the result is dereferenced
    // unchecked. Several setters replace the kit controller, so call this again after them and do
    // not keep the reference.
    static NxCapsuleController& kit(CharacterController& controller)
    {
        return *static_cast<NxCapsuleController*>(controller.GetController());
    }

    // The transform's position, not the capsule's. The two differ by the scaled centre once
    // SetCenter has been given anything but zero.
    static Vector3f PositionOf(CharacterController& controller)
    {
        return controller.QueryComponent<Transform>()->GetPosition();
    }

    FakeHitScripting fakeScripting;
    ControllerHitScripting* previousScripting = nullptr;
    // Declared last and so destroyed first, while fakeScripting still exists; TearDown has already
    // put the previous service back by then.
    PhysicsObjectScope scope;
};

TEST_F(CharacterControllerTest, ResetGivesThePersonSizedDefaultsAndTheKitASlopeOfCos90)
{
    CharacterController& controller = character(Vector3f(0.0F, 5.0F, 0.0F));
    EXPECT_EQ(2.0F, controller.GetHeight());
    EXPECT_EQ(0.3F, controller.GetRadius());
    EXPECT_EQ(90.0F, controller.GetSlopeLimit());
    EXPECT_EQ(0.3F, controller.GetStepOffset());
    EXPECT_EQ(0.0F, controller.GetMinMoveDistance());
    EXPECT_EQ(kSkin, controller.GetSkinWidth());
    EXPECT_TRUE(controller.GetDetectCollisions());
    ASSERT_NE(nullptr, controller.GetController());

    // 90 degrees through the single-precision pi: not exactly 0.
    const float expected = std::cos(90.0F / 360.0F * 2.0F * kPI);
    // Equal to the last bit, so `expected` has to be computed with the same order of
    // single-precision operations as the value it is compared with.
    EXPECT_EQ(expected, kit(controller).getSlopeLimit());
    // The single-precision pi is slightly above pi, so the angle passes the right angle and its
    // cosine is about -4.4e-8: below 0 but above -1e-7.
    EXPECT_LT(kit(controller).getSlopeLimit(), 0.0F);
    EXPECT_GT(kit(controller).getSlopeLimit(), -1e-7F);
    EXPECT_EQ(kSkin, kit(controller).getSkinWidth());
    EXPECT_EQ(0.3F, kit(controller).getStepOffset());
    EXPECT_EQ(NXIF_INTERACTION_USE_FILTER, kit(controller).getInteraction());
    // The way back from a kit object to its component.
    EXPECT_EQ(&controller, kit(controller).userData);
    EXPECT_FLOAT_EQ(0.3F, kit(controller).getRadius());
    // The kit's height is the segment between the centres of the two caps: 2 - 2 x 0.3 = 1.4.
    EXPECT_FLOAT_EQ(1.4F, kit(controller).getHeight());
}

TEST_F(CharacterControllerTest, TheColliderShapeIsTheKitActorsAndGoesWithDeactivation)
{
    Torvu::GameObject* go = nullptr;
    CharacterController& controller = character(Vector3f(1.0F, 5.0F, 2.0F), &go);
    go->SetLayer(4);
    // Carries the layer to the existing shape, where the check below finds it as group 4.
    controller.SetupLayer();
    NxController* kitController = controller.GetController();
    ASSERT_NE(nullptr, kitController);
    NxShape* shape = controller.GetShape();
    ASSERT_NE(nullptr, shape);
    // The collider shares the shape of the kit's actor and does not make a second one for itself.
    EXPECT_EQ(kitController->getActor()->getShapes()[0], shape);
    EXPECT_EQ(&controller, shape->userData);
    EXPECT_EQ(4, shape->getGroup());
    // The kit controller has an actor, but that actor does not count as a Rigidbody of the
    // component.
    EXPECT_EQ(nullptr, controller.GetRigidbody());
    EXPECT_NEAR(5.0, kitController->getPosition().y, 1e-6);
    EXPECT_NEAR(1.0, kitController->getPosition().x, 1e-6);

    // Counted while the controller is live, so that the later counts show one actor leaving on
    // deactivation and one coming back on activation.
    const NxU32 actors = GetDynamicsScene().getNbActors();
    go->Deactivate();
    EXPECT_EQ(nullptr, controller.GetController());
    EXPECT_EQ(nullptr, controller.GetShape());
    EXPECT_EQ(actors - 1, GetDynamicsScene().getNbActors());
    // Without a kit controller Move does nothing and reports no collision flags.
    EXPECT_EQ(0U, controller.Move(Vector3f(1.0F, 0.0F, 0.0F)));
    go->Activate();
    ASSERT_NE(nullptr, controller.GetController());
    EXPECT_EQ(actors, GetDynamicsScene().getNbActors());
}

TEST_F(CharacterControllerTest, VelocityIsTheMoveOverTheTimeStep)
{
    CharacterController& controller = character(Vector3f(0.0F, 5.0F, 0.0F));
    // Move applies just the motion it is given: 1 / 0.02 = 50 along X, and Y stays at 5 because no
    // gravity is added, unlike in SimpleMove.
    EXPECT_EQ(0U, controller.Move(Vector3f(1.0F, 0.0F, 0.0F)));
    EXPECT_TRUE(Vector3Near(Vector3f(50.0F, 0.0F, 0.0F), controller.GetVelocity(), 1e-3F));
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 5.0F, 0.0F), PositionOf(controller)));
    EXPECT_FALSE(controller.IsGrounded());
}

TEST_F(CharacterControllerTest, SimpleMoveIgnoresTheSpeedsYAndKeepsTheTakeOffSpeedInTheAir)
{
    // Ground ending at x = 1.
    ground(Vector3f(-4.0F, -0.5F, 0.0F), Vector3f(10.0F, 1.0F, 10.0F));
    CharacterController& controller = character(Vector3f(0.0F, 1.2F, 0.0F));
    // The drop is 1.2 - 1.08 = 0.12. After n moves the fall is 0.003924 x n(n + 1) / 2, which
    // passes 0.12 at n = 8, so 50 moves are ample and merely keep the loop from running on.
    for (int i = 0; i < 50 && !controller.IsGrounded(); ++i)
        controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    ASSERT_TRUE(controller.IsGrounded());
    // Grounded moves do not gather falling speed.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F)));
    // Had falling speed built up over the grounded moves, the controller would not rest at this
    // height so closely.
    EXPECT_NEAR(kStandingCenterY, PositionOf(controller).y, 3e-3F);

    // On the ground: (3, gravity x dt, 0) x dt, the speed's Y unused.
    Vector3f before = PositionOf(controller);
    EXPECT_TRUE(controller.SimpleMove(Vector3f(3.0F, 5.0F, 0.0F)));
    EXPECT_NEAR(0.06F, PositionOf(controller).x - before.x, 1e-4F);
    EXPECT_NEAR(3.0F, controller.GetVelocity().x, 1e-2F);
    // Had the 5 been used, the move would have raised the controller by 5 x 0.02 = 0.1.
    EXPECT_LE(PositionOf(controller).y, before.y + 1e-4F);

    // Walk off the edge; then another speed is ignored while airborne.
    for (int i = 0; i < 100 && controller.IsGrounded(); ++i)
        controller.SimpleMove(Vector3f(3.0F, 5.0F, 0.0F));
    // A hundred moves of 0.06 would cover 6 units, far beyond the edge at x = 1, so the loop ends
    // by leaving the ground and not by running out.
    ASSERT_FALSE(controller.IsGrounded());
    // A speed of -7 would shift X by -0.14 a move if it were taken. The steady +0.06 shows that
    // the 3 from the last grounded move is still in use.
    for (int i = 0; i < 40; ++i)
    {
        before = PositionOf(controller);
        EXPECT_FALSE(controller.SimpleMove(Vector3f(-7.0F, 0.0F, 0.0F)));
        EXPECT_NEAR(0.06F, PositionOf(controller).x - before.x, 1e-4F);
    }
    // Free fall: the speed grew by gravity x dt per move.
    const float vy = controller.GetVelocity().y;
    // Forty airborne moves gather about 40 x 0.1962 = 7.8 of falling speed. Asking for 30 steps'
    // worth leaves room for how the controller came off the edge.
    EXPECT_LT(vy, -9.81F * kDeltaTime * 30.0F);
    before = PositionOf(controller);
    controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    EXPECT_NEAR(vy - 9.81F * kDeltaTime, controller.GetVelocity().y, 1e-2F);
}

TEST_F(CharacterControllerTest, OnlyACollisionBelowStopsTheFall)
{
    // A ceiling whose underside is at y 3.
    scope.Make("ceiling", {ClassID(BoxCollider)}, Vector3f(0.0F, 3.5F, 0.0F))
        .QueryComponent<BoxCollider>()
        ->SetSize(Vector3f(10.0F, 1.0F, 10.0F));
    // The capsule is 2 high, so its top starts at y 2.5, half a unit below the ceiling. The upward
    // Move of 1 is therefore sure to reach it.
    CharacterController& controller = character(Vector3f(0.0F, 1.5F, 0.0F));
    controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    // Two steps of gravity: -2 x 0.1962 = -0.3924. The small drop they cause, about 0.012, does
    // not matter to the ceiling test.
    EXPECT_NEAR(-2.0F * 9.81F * kDeltaTime, controller.GetVelocity().y, 1e-3F);
    EXPECT_EQ(static_cast<unsigned>(kCollidedAbove), controller.Move(Vector3f(0.0F, 1.0F, 0.0F)));
    EXPECT_FALSE(controller.IsGrounded());
    // The head bump left the falling speed as it was.
    controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    // A third step gives -0.5886. Had the bump cleared the falling speed, this would read -0.1962.
    EXPECT_NEAR(-3.0F * 9.81F * kDeltaTime, controller.GetVelocity().y, 1e-3F);
}

// Uses a scale of 2, a quarter turn about Z and a centre one unit up, so that a wrongly rotated or
// unscaled offset lands somewhere clearly different.
TEST_F(CharacterControllerTest, TransformsSitBelowTheCapsuleByTheScaledUnrotatedCenter)
{
    Torvu::GameObject* go = nullptr;
    CharacterController& controller = character(Vector3f(0.0F, 10.0F, 0.0F), &go);
    Transform& transform = TransformOf(*go);
    transform.SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f::zAxis, kPI * 0.5F));
    controller.SetCenter(Vector3f(0.0F, 1.0F, 0.0F));
    ASSERT_NE(nullptr, controller.GetController());
    // Created at the scaled, unrotated centre.
    EXPECT_NEAR(12.0, controller.GetController()->getPosition().y, 1e-5);
    // 10 + 2 x 1 = 12 on Y. Had the rotation been applied to the offset, the capsule would be at x
    // = -2 and y = 10.
    EXPECT_NEAR(0.0, controller.GetController()->getPosition().x, 1e-5);

    controller.Move(Vector3f(1.0F, 0.0F, 0.0F));
    // Taking the scaled centre, 2 x 1 = 2 on Y, away from the capsule's position has to give the
    // transform's position straight after Move, before UpdateControllers has run.
    const NxExtendedVec3 center = controller.GetController()->getDebugPosition();
    EXPECT_TRUE(Vector3Near(
        Vector3f(static_cast<float>(center.x), static_cast<float>(center.y) - 2.0F, static_cast<float>(center.z)),
        transform.GetPosition()));
    CharacterController::UpdateControllers();
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 10.0F, 0.0F), transform.GetPosition()));

    // Radius by the larger horizontal scale, the segment by what is left.
    const Vector2f extents = controller.GetGlobalExtents();
    // The radius is 0.3 x 2 = 0.6. The full height 2 x 2 = 4 less both caps, 2 x 0.6, leaves a
    // segment of 2.8.
    EXPECT_FLOAT_EQ(0.6F, extents.x);
    EXPECT_FLOAT_EQ(2.8F, extents.y);
    EXPECT_FLOAT_EQ(0.6F, kit(controller).getRadius());
    EXPECT_FLOAT_EQ(2.8F, kit(controller).getHeight());
    // A vanishing scale gives the kit its smallest size.
    transform.SetLocalScale(Vector3f(0.0F, 0.0F, 0.0F));
    EXPECT_FLOAT_EQ(1e-5F, kit(controller).getRadius());
    EXPECT_FLOAT_EQ(1e-5F, kit(controller).getHeight());
}

TEST_F(CharacterControllerTest, MovingTheTransformTeleportsAndClearsTheFallingSpeed)
{
    Torvu::GameObject* go = nullptr;
    CharacterController& controller = character(Vector3f(0.0F, 50.0F, 0.0F), &go);
    for (int i = 0; i < 10; ++i)
        controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    // Ten moves give about -1.962; the bound is nine steps' worth, -1.766, to allow for rounding.
    EXPECT_LT(controller.GetVelocity().y, -9.81F * kDeltaTime * 9.0F);

    Transform& transform = TransformOf(*go);
    // SetPosition notifies the components, and that is how the controller learns of the teleport.
    // The variant without notification, used in a later test, leaves the capsule where it is.
    transform.SetPosition(Vector3f(5.0F, 30.0F, 0.0F));
    EXPECT_NEAR(5.0, controller.GetController()->getPosition().x, 1e-5);
    EXPECT_NEAR(30.0, controller.GetController()->getPosition().y, 1e-5);
    // The first move after the teleport falls from rest.
    controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    // One step of gravity, -0.1962. Had the ten earlier steps survived the teleport, this would be
    // about -2.158.
    EXPECT_NEAR(-9.81F * kDeltaTime, controller.GetVelocity().y, 1e-3F);

    // Rotations leave the capsule alone.
    const NxExtendedVec3 before = controller.GetController()->getPosition();
    transform.SetRotation(AxisAngleToQuaternion(Vector3f::xAxis, 1.0F));
    // Compared exactly, since a rotation should not write the capsule's position at all, not even
    // with a nearly equal value.
    EXPECT_EQ(before.y, controller.GetController()->getPosition().y);
    EXPECT_FLOAT_EQ(1.4F, kit(controller).getHeight());
}

// Listens for transform changes to tell the two ways of writing a transform apart: silently inside
// Move, and with notification in UpdateControllers.
TEST_F(CharacterControllerTest, UpdateControllersWritesFilteredPositionsWithNotification)
{
    Torvu::GameObject& go =
        scope.MakeListening("character", {ClassID(CharacterController)}, Vector3f(0.0F, 10.0F, 0.0F));
    CharacterController& controller = *go.QueryComponent<CharacterController>();
    std::vector<int> masks;
    // `masks` is captured by reference and filled during the calls below. It has to be empty after
    // Move and filled after UpdateControllers.
    ProbeOf(go)->m_OnTransformChanged = [&masks](PhysicsMessageProbe&, int mask) { masks.push_back(mask); };
    controller.Move(Vector3f(0.0F, -1.0F, 0.0F));
    EXPECT_TRUE(masks.empty()); // Move writes without notification
    // Put the transform elsewhere behind the controller's back, as Move would.
    TransformOf(go).SetPositionWithoutNotification(Vector3f(7.0F, 7.0F, 7.0F));
    CharacterController::UpdateControllers();
    // The kit controller is the source here: its y of 10 - 1 = 9 overwrites the 7s, which nothing
    // had told it about.
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 9.0F, 0.0F), TransformOf(go).GetPosition()));
    EXPECT_FALSE(masks.empty());
    // The write did not come back as a teleport of the controller.
    EXPECT_NEAR(9.0, controller.GetController()->getPosition().y, 1e-5);
    // The kit actor is on its way there.
    StepPhysics(1);
    EXPECT_NEAR(9.0F, controller.GetController()->getActor()->getGlobalPosition().y, 1e-4F);
}

TEST_F(CharacterControllerTest, WalksUpAStepAndStopsAtASlopeSteeperThanTheLimit)
{
    ground();
    // A step 0.2 high from x = 2, and a 60 degree slope rising in -X from x = -2.
    scope.Make("step", {ClassID(BoxCollider)}, Vector3f(4.0F, 0.1F, 0.0F))
        .QueryComponent<BoxCollider>()
        ->SetSize(Vector3f(4.0F, 0.2F, 4.0F));
    const float angle = 60.0F * kDeg2Rad;
    Torvu::GameObject& slope = scope.Make("slope", {}, Vector3f(0.0F, 0.0F, 0.0F));
    // Unit vectors up the slope and out of its face, (-0.5, 0.866) and (0.866, 0.5) at 60 degrees.
    // Together with the box's size they place the slope.
    const Vector3f tangent(-std::cos(angle), std::sin(angle), 0.0F);
    const Vector3f normal(std::sin(angle), std::cos(angle), 0.0F);
    // From the foot at x = -2, go half the box's length of 10 up the slope and half its thickness
    // of 1 into it. The centre comes to about (-4.93, 4.08), which leaves the lower edge of the
    // upper face exactly at the foot.
    TransformOf(slope).SetPosition(Vector3f(-2.0F, 0.0F, 0.0F) + tangent * 5.0F - normal * 0.5F);
    TransformOf(slope).SetRotation(AxisAngleToQuaternion(Vector3f::zAxis, -angle));
    // The box is added after the slope's transform has been set, so it starts in its final pose.
    // Reset comes before AddComponent to give it its default values first.
    Torvu::Component* box = static_cast<Torvu::Component*>(Object::Produce(ClassID(BoxCollider)));
    box->Reset();
    slope.AddComponent(box);
    static_cast<BoxCollider*>(box)->SetSize(Vector3f(10.0F, 1.0F, 10.0F));

    CharacterController& controller = character(Vector3f(0.0F, kStandingCenterY, 0.0F));
    // The limit is a cosine in the kit: cos 45 = 0.707 against cos 60 = 0.5 for the slope, which
    // is therefore too steep.
    controller.SetSlopeLimit(45.0F);
    for (int i = 0; i < 60; ++i)
        controller.Move(Vector3f(0.05F, -0.02F, 0.0F));
    // Sixty moves of 0.05 go up to 3 units, past the step's edge at x = 2. The step of 0.2 is
    // within the default step offset of 0.3, and the slight downward motion keeps the controller
    // in contact with the ground.
    EXPECT_GT(PositionOf(controller).x, 2.5F);
    EXPECT_NEAR(0.2F, PositionOf(controller).y - kStandingCenterY, 5e-3F);
    EXPECT_TRUE(controller.IsGrounded());

    for (int i = 0; i < 150; ++i)
        controller.Move(Vector3f(-0.05F, -0.02F, 0.0F));
    // Stopped at the foot of the slope.
    EXPECT_GT(PositionOf(controller).x, -2.0F);
    // The way back is up to 150 x 0.05 = 7.5, enough to end near x = -4.5 if nothing were in the
    // way. Ending between -2 and -1 at ground height means it came off the step, reached the slope
    // and did not climb.
    EXPECT_LT(PositionOf(controller).x, -1.0F);
    EXPECT_NEAR(0.0F, PositionOf(controller).y - kStandingCenterY, 0.02F);
}

// Plays the same walk into a crate twice, once with each answer from the scripts, and tells the
// two apart by where the crate ends up.
TEST_F(CharacterControllerTest, HitsReachTheScriptsAndPushAsksTheKitToPush)
{
    for (bool push : {false, true})
    {
        SCOPED_TRACE(push);
        PhysicsObjectScope objects;
        Torvu::GameObject& floor = objects.Make("ground", {ClassID(BoxCollider)}, Vector3f(0.0F, -0.5F, 0.0F));
        floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(100.0F, 1.0F, 100.0F));
        // The crate rests on the ground and spans x 1.25 to 1.75. The walk is 60 x 0.04 = 2.4
        // long, so contact comes well before it ends.
        Torvu::GameObject& crate =
            objects.Make("crate", {ClassID(Rigidbody), ClassID(BoxCollider)}, Vector3f(1.5F, 0.25F, 0.0F));
        crate.QueryComponent<BoxCollider>()->SetSize(Vector3f(0.5F, 0.5F, 0.5F));
        Torvu::GameObject& go =
            objects.Make("character", {ClassID(CharacterController)}, Vector3f(0.0F, kStandingCenterY, 0.0F));
        CharacterController& controller = *go.QueryComponent<CharacterController>();
        ControllerHitProbe* probe = static_cast<ControllerHitProbe*>(Object::Produce(279));
        go.AddComponent(probe);
        // Copied into each hit as it is made, so it has to be set before the first Move of this
        // pass.
        gPushAnswer = push;

        for (int i = 0; i < 60; ++i)
        {
            controller.Move(Vector3f(0.04F, -0.01F, 0.0F));
            // The order of a frame: move, write the positions to the transforms, then step the
            // physics. A pushed crate changes place in that last step.
            CharacterController::UpdateControllers();
            StepPhysics(1);
        }
        ASSERT_FALSE(probe->received.empty());
        // Each hit that was made reached the probe once: none was lost and none was sent twice.
        EXPECT_EQ(FakeHits().size(), probe->received.size());
        bool crateSeen = false;
        for (FakeManagedHit* hit : FakeHits())
        {
            EXPECT_EQ(&controller, hit->data.controller);
            if (hit->data.collider != crate.QueryComponent<BoxCollider>())
                continue;
            if (!crateSeen)
            {
                // Checked on the first crate contact, where the character meets the near side and
                // the normal points back along -X. Later contacts may have other normals.
                EXPECT_LT(hit->data.normal.x, -0.5F);
            }
            crateSeen = true;
            // The direction is normalised: 0.04 / sqrt(0.04 x 0.04 + 0.01 x 0.01) = 0.04 / 0.0412
            // = 0.97.
            EXPECT_NEAR(0.97F, hit->data.moveDirection.x, 0.01F);
            EXPECT_NEAR(std::sqrt(0.04F * 0.04F + 0.01F * 0.01F), hit->data.moveLength, 1e-5F);
        }
        EXPECT_TRUE(crateSeen);
        const float crateX = TransformOf(crate).GetPosition().x;
        if (push)
        {
            EXPECT_GT(crateX, 2.0F);
        }
        else
        {
            EXPECT_NEAR(1.5F, crateX, 0.02F);
        }
        for (FakeManagedHit* hit : FakeHits())
            delete hit;
        // Freed between the passes so that the second one's count and loop do not meet hits of the
        // first. TearDown then has none of them left to delete.
        FakeHits().clear();
    }
}

// Removes the controller in three ways from inside its own Move, and checks that the kit objects
// last until the move is over and are gone right after it.
TEST_F(CharacterControllerTest, AHandlerMayDeactivateOrDestroyTheControllerDuringItsMove)
{
    enum Action
    {
        kDeactivate,
        kDestroyController,
        kDestroyGameObject
    };
    for (Action action : {kDeactivate, kDestroyController, kDestroyGameObject})
    {
        SCOPED_TRACE(action);
        PhysicsObjectScope objects;
        objects.Make("wall", {ClassID(BoxCollider)}, Vector3f(2.0F, 0.0F, 0.0F))
            .QueryComponent<BoxCollider>()
            ->SetSize(Vector3f(1.0F, 10.0F, 10.0F));
        Torvu::GameObject& go = objects.Make("character", {ClassID(CharacterController)}, Vector3f(0.0F, 0.0F, 0.0F));
        // IDs are noted beforehand because the objects may be destroyed by the time they are
        // checked; an ID can be looked up then, a pointer must not be followed.
        const int goID = go.GetInstanceID();
        CharacterController* controller = go.QueryComponent<CharacterController>();
        const int controllerID = controller->GetInstanceID();
        ControllerHitProbe* probe = static_cast<ControllerHitProbe*>(Object::Produce(279));
        go.AddComponent(probe);
        ASSERT_NE(nullptr, controller->GetController());
        const NxU32 actors = GetDynamicsScene().getNbActors();
        int calls = 0;
        // Outside the probe, which the handler may destroy while it runs.
        const std::function<void()> handler = [&]()
        {
            ++calls;
            if (action == kDeactivate)
                go.Deactivate();
            else if (action == kDestroyController)
            {
                // As a script's DestroyImmediate of the component does it.
                go.RemoveComponent(controller);
                // Detached from the game object first, so that the object does not keep a
                // component that has been destroyed.
                DestroyObject(controller);
            }
            else
                DestroyPhysicsObject(go);
            // The kit controller and its actor are still there for the move.
            EXPECT_EQ(actors, GetDynamicsScene().getNbActors());
        };
        probe->onHit = [&handler](void*) { handler(); };
        const unsigned flags = controller->Move(Vector3f(3.0F, 0.0F, 0.0F));
        // One call, although the wall lies well within the 3 units: the hit that takes the
        // controller away also ends the move.
        EXPECT_EQ(1, calls);
        // The flags come back from Move even where `controller` was destroyed during the call, so
        // Move must not depend on the component once the handlers have run.
        EXPECT_EQ(static_cast<unsigned>(kCollidedSides), flags & kCollidedSides);
        // Released once the move returned.
        EXPECT_EQ(actors - 1, GetDynamicsScene().getNbActors());
        EXPECT_EQ(action != kDestroyController && action != kDestroyGameObject,
                  Object::IDToPointer(controllerID) != nullptr);
        EXPECT_EQ(action != kDestroyGameObject, Object::IDToPointer(goID) != nullptr);
        if (action == kDeactivate)
        {
            EXPECT_EQ(nullptr, controller->GetController());
            EXPECT_EQ(nullptr, controller->GetShape());
            // The transform stays where it was.
            EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), TransformOf(go).GetPosition()));
            // Cleared before the controller comes back, so that a further hit cannot run the
            // removal again.
            probe->onHit = nullptr;
            go.Activate();
            EXPECT_NE(nullptr, controller->GetController());
            EXPECT_EQ(actors, GetDynamicsScene().getNbActors());
        }
    }
}

// Separates setters that change the live kit controller, where the pointer stays the same, from
// SetSlopeLimit, which replaces it and has to carry the other settings over.
TEST_F(CharacterControllerTest, SettersReachTheLiveControllerOrRecreateIt)
{
    Torvu::GameObject* go = nullptr;
    CharacterController& controller = character(Vector3f(0.0F, 5.0F, 0.0F), &go);
    NxController* first = controller.GetController();
    controller.SetStepOffset(0.5F);
    EXPECT_EQ(first, controller.GetController());
    EXPECT_EQ(0.5F, kit(controller).getStepOffset());
    controller.SetRadius(0.5F);
    controller.SetHeight(3.0F);
    EXPECT_EQ(first, controller.GetController());
    EXPECT_FLOAT_EQ(0.5F, kit(controller).getRadius());
    // 3 - 2 x 0.5 = 2: the segment is recomputed from both the new radius and the new height.
    EXPECT_FLOAT_EQ(2.0F, kit(controller).getHeight());
    controller.SetDetectCollisions(false);
    EXPECT_FALSE(kit(controller).getCollision());
    // Turning collisions off has to reach the kit controller and its actor alike.
    EXPECT_TRUE(kit(controller).getActor()->readActorFlag(NX_AF_DISABLE_COLLISION));

    const NxU32 actors = GetDynamicsScene().getNbActors();
    // `first` is stale from here on and is not used again. Outside a Move the old controller is
    // released at once, so the actor count comes out unchanged.
    controller.SetSlopeLimit(45.0F);
    EXPECT_FLOAT_EQ(std::cos(45.0F * kDeg2Rad), kit(controller).getSlopeLimit());
    // Re-created: the settings the kit holds came along, the old one is gone.
    EXPECT_EQ(actors, GetDynamicsScene().getNbActors());
    EXPECT_FALSE(kit(controller).getCollision());
    EXPECT_EQ(0.5F, kit(controller).getStepOffset());
    EXPECT_EQ(controller.GetShape(), kit(controller).getActor()->getShapes()[0]);

    controller.SetRadius(std::numeric_limits<float>::quiet_NaN());
    // NaN is refused and the last valid radius is kept.
    EXPECT_EQ(0.5F, controller.GetRadius());
}

// Compares the type tree with a fixed list in order, so a field that is added, removed, renamed or
// moved makes the test fail and shows a change to the stored layout.
TEST_F(CharacterControllerTest, StoredFieldsFollowTheComponentsWithoutMaterialOrTrigger)
{
    Torvu::GameObject& go = scope.Make("stored", {}, Vector3f(0.0F, 0.0F, 0.0F), nullptr, false);
    CharacterController* controller = static_cast<CharacterController*>(Object::Produce(ClassID(CharacterController)));
    controller->Reset();
    go.AddComponent(controller);
    TypeTree tree;
    GenerateTypeTree(*controller, tree);
    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags;
    };
    // A null type marks a field that is checked by name alone.
    const Field fields[] = {{"m_GameObject", nullptr, 0},      {"m_Height", "float", 0x800},
                            {"m_Radius", "float", 0x800},      {"m_SlopeLimit", "float", 0x800},
                            {"m_StepOffset", "float", 0x800},  {"m_SkinWidth", "float", 0x800},
                            {"m_MinMoveDistance", "float", 0}, {"m_Center", "Vector3f", 0}};
    // An ASSERT because the loop below advances `child` once for each of the 8 fields and would
    // run past the end of a shorter tree.
    ASSERT_EQ(sizeof(fields) / sizeof(fields[0]), tree.m_Children.size()) << tree.DebugString();
    auto child = tree.m_Children.begin();
    for (const Field& field : fields)
    {
        EXPECT_EQ(field.name, child->m_FieldName);
        if (field.type != nullptr)
        {
            EXPECT_EQ(field.type, child->m_TypeName) << field.name;
            // One bit is compared; other flags on the field are ignored.
            EXPECT_EQ(field.metaFlags, child->m_MetaFlags & 0x800) << field.name;
        }
        ++child;
    }
}
TEST_F(CharacterControllerTest, AfterAHandlerDestroysTheControllerOtherHandlersQueriesDoNotFindIt)
{
    Torvu::GameObject& wall = scope.Make("wall", {ClassID(BoxCollider)}, Vector3f(2.0F, 0.0F, 0.0F));
    wall.QueryComponent<BoxCollider>()->SetSize(Vector3f(1.0F, 10.0F, 10.0F));
    Collider* wallCollider = wall.QueryComponent<BoxCollider>();
    Torvu::GameObject& go = scope.Make("character", {ClassID(CharacterController)}, Vector3f(0.0F, 0.0F, 0.0F));
    CharacterController* controller = go.QueryComponent<CharacterController>();
    // Held as an address for comparison. The object is gone by the time this is used, so it must
    // not be dereferenced.
    const void* destroyed = controller;
    ControllerHitProbe* destroyer = static_cast<ControllerHitProbe*>(Object::Produce(279));
    ControllerHitProbe* asker = static_cast<ControllerHitProbe*>(Object::Produce(279));
    go.AddComponent(destroyer);
    go.AddComponent(asker);
    const NxU32 actors = GetDynamicsScene().getNbActors();
    // The first script destroys the controller; the second, receiving the
    // same hit, asks the scene what is around. The controller's capsule is
    // still in the scene until the move returns, but it names no collider.
    destroyer->onHit = [&](void*)
    {
        go.RemoveComponent(controller);
        DestroyObject(controller);
    };
    // Shows that the second probe really ran; without the count the checks inside its handler
    // could be skipped unnoticed.
    int asked = 0;
    asker->onHit = [&](void*)
    {
        ++asked;
        EXPECT_EQ(actors, GetDynamicsScene().getNbActors());
        // The sphere spans x from -2.5 to 3.5 and so takes in both the capsule at 0 and the wall
        // from 1.5. A capsule that still named its collider would make this two results.
        const std::vector<Collider*>& near = physics().OverlapSphere(Vector3f(0.5F, 0.0F, 0.0F), 3.0F, -1);
        ASSERT_EQ(1U, near.size());
        EXPECT_EQ(wallCollider, near[0]);

        // A ray through the capsule goes on to the wall.
        const Ray ray(Vector3f(-5.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F));
        RaycastHit hit;
        ASSERT_TRUE(physics().Raycast(ray, std::numeric_limits<float>::infinity(), hit, -1));
        EXPECT_EQ(wallCollider, hit.collider);
        // The wall's near face: 2 - 1 / 2 = 1.5. A hit on the capsule would have been at about x =
        // -0.3.
        EXPECT_NEAR(1.5F, hit.point.x, 1e-3F);
        for (const RaycastHit& each : physics().RaycastAll(ray, std::numeric_limits<float>::infinity(), -1))
        {
            // The capsule must be left out entirely, neither reported with a null collider nor
            // with the destroyed one.
            EXPECT_NE(nullptr, each.collider);
            EXPECT_NE(destroyed, static_cast<const void*>(each.collider));
        }
    };
    controller->Move(Vector3f(3.0F, 0.0F, 0.0F));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(actors - 1, GetDynamicsScene().getNbActors());
}

// Replaces the kit controller from the hit handler in three ways. For a short time two exist: the
// new one belongs to the component, while the old one lasts until Move is done with it.
TEST_F(CharacterControllerTest, ReCreatingInsideItsOwnHitReleasesTheOldControllerOnceTheMoveReturns)
{
    struct Case
    {
        const char* name;
        std::function<void(CharacterController&)> recreate;
    };
    const Case cases[] = {{"SetCenter", [](CharacterController& c) { c.SetCenter(Vector3f(0.0F, 0.5F, 0.0F)); }},
                          {"SetSlopeLimit", [](CharacterController& c) { c.SetSlopeLimit(30.0F); }},
                          {"Reset", [](CharacterController& c) { c.Reset(); }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsObjectScope objects;
        objects.Make("wall", {ClassID(BoxCollider)}, Vector3f(2.0F, 0.0F, 0.0F))
            .QueryComponent<BoxCollider>()
            ->SetSize(Vector3f(1.0F, 10.0F, 10.0F));
        Torvu::GameObject& go = objects.Make("character", {ClassID(CharacterController)}, Vector3f(0.0F, 0.0F, 0.0F));
        CharacterController& controller = *go.QueryComponent<CharacterController>();
        ControllerHitProbe* probe = static_cast<ControllerHitProbe*>(Object::Produce(279));
        go.AddComponent(probe);
        NxController* old = controller.GetController();
        ASSERT_NE(nullptr, old);
        const NxU32 actors = GetDynamicsScene().getNbActors();
        NxController* made = nullptr;
        probe->onHit = [&](void*)
        {
            c.recreate(controller);
            // Read inside the handler, as the new controller has to be in place before the move
            // has returned.
            made = controller.GetController();
            // The old one waits for the move: both are in the scene.
            EXPECT_EQ(actors + 1, GetDynamicsScene().getNbActors());
            // Cut off from the component straight away, so that a query finding the old capsule is
            // not led to the component through it.
            EXPECT_EQ(nullptr, old->userData);
        };
        controller.Move(Vector3f(3.0F, 0.0F, 0.0F));
        EXPECT_EQ(1U, probe->received.size()); // the old move stopped there
        ASSERT_NE(nullptr, made);
        // `old` has been released by now; the pointer is compared and not followed.
        EXPECT_NE(old, made);
        EXPECT_EQ(made, controller.GetController());
        EXPECT_EQ(actors, GetDynamicsScene().getNbActors());
        EXPECT_EQ(&controller, made->userData);
        EXPECT_EQ(made->getActor()->getShapes()[0], controller.GetShape());
        EXPECT_EQ(&controller, controller.GetShape()->userData);
        // The transform stays where the move started; the new controller
        // starts there too.
        EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), TransformOf(go).GetPosition()));
        EXPECT_NEAR(0.0, made->getPosition().x, 1e-6);
        // The SetCenter case gives 0.5 here and the other two 0, as the capsule sits at the
        // transform plus the centre.
        EXPECT_NEAR(controller.GetCenter().y, made->getPosition().y, 1e-6);
        // And it moves.
        controller.Move(Vector3f(-1.0F, 0.0F, 0.0F));
        EXPECT_NEAR(-1.0F, TransformOf(go).GetPosition().x, 1e-4F);
        // The handler captures locals of this pass by reference, so it is removed before they go
        // out of scope.
        probe->onHit = nullptr;
    }
}

// Re-creates the controller twice in each case, first on the ground to check the collision flags,
// then in mid-air to check the falling speed and the take-off speed.
TEST_F(CharacterControllerTest, FallingSpeedTakeOffSpeedAndFlagsSurviveReCreation)
{
    struct Case
    {
        const char* name;
        std::function<void(CharacterController&)> recreate;
    };
    // The centre is given back unchanged, so the capsule stays where it stands and the state of
    // the fall is what is being tested.
    const Case cases[] = {{"SetCenter", [](CharacterController& c) { c.SetCenter(c.GetCenter()); }},
                          {"SetSlopeLimit", [](CharacterController& c) { c.SetSlopeLimit(45.0F); }},
                          {"Reset", [](CharacterController& c) { c.Reset(); }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsObjectScope objects;
        objects.Make("ground", {ClassID(BoxCollider)}, Vector3f(0.0F, -0.5F, 0.0F))
            .QueryComponent<BoxCollider>()
            ->SetSize(Vector3f(100.0F, 1.0F, 100.0F));
        Torvu::GameObject& go =
            objects.Make("character", {ClassID(CharacterController)}, Vector3f(0.0F, kStandingCenterY, 0.0F));
        CharacterController& controller = *go.QueryComponent<CharacterController>();
        for (int i = 0; i < 5 && !controller.IsGrounded(); ++i)
            controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
        // This grounded move sets the take-off speed of 3 that the airborne moves below have to
        // keep.
        ASSERT_TRUE(controller.SimpleMove(Vector3f(3.0F, 0.0F, 0.0F)));

        // The ground flag of the last move.
        const NxU32 actors = GetDynamicsScene().getNbActors();
        c.recreate(controller);
        ASSERT_NE(nullptr, controller.GetController());
        EXPECT_EQ(actors, GetDynamicsScene().getNbActors());
        EXPECT_EQ(static_cast<unsigned>(kCollidedBelow), controller.GetCollisionFlags());

        // Up in the air, falling with the take-off speed.
        TransformOf(go).SetPosition(TransformOf(go).GetPosition() + Vector3f(0.0F, 20.0F, 0.0F));
        // A Move of zero length replaces the ground flag of the last move, since the flags
        // describe the latest Move and not the present position.
        controller.Move(Vector3f(0.0F, 0.0F, 0.0F));
        ASSERT_FALSE(controller.IsGrounded());
        for (int i = 0; i < 3; ++i)
            controller.SimpleMove(Vector3f(-7.0F, 0.0F, 0.0F));
        const Vector3f velocity = controller.GetVelocity();
        // Three steps, -0.5886: the teleport upwards cleared whatever falling speed there was
        // before.
        EXPECT_NEAR(-3.0F * 9.81F * kDeltaTime, velocity.y, 1e-3F);

        c.recreate(controller);
        EXPECT_EQ(0U, controller.GetCollisionFlags());
        // The velocity of the last Move stays until the next one.
        EXPECT_EQ(velocity, controller.GetVelocity());
        const Vector3f before = PositionOf(controller);
        EXPECT_FALSE(controller.SimpleMove(Vector3f(-7.0F, 0.0F, 0.0F)));
        EXPECT_NEAR(0.06F, PositionOf(controller).x - before.x, 1e-4F);
        // The fourth step brings -0.7848. A re-created controller that had lost its falling speed
        // would give -0.1962, and one without its take-off speed would fail the check on X.
        EXPECT_NEAR(-4.0F * 9.81F * kDeltaTime, controller.GetVelocity().y, 1e-3F);
    }
}

TEST_F(CharacterControllerTest, ResetFitsTheSkinWidthToTheBoundsAndGivesItToALiveController)
{
    struct Case
    {
        AABB bounds;
        float skin; // max(0.16 x the larger of the maximum corner's X and Z, 0.01)
    };
    // The boxes are given as centre and extent. The maximum corners in X and Z are (1, 3), then
    // (2, -1), then (-4, -4). These give 0.48 and 0.32, while the last would be negative and is
    // raised to 0.01.
    const Case cases[] = {{AABB(Vector3f(0.0F, 1.0F, 0.0F), Vector3f(1.0F, 2.0F, 3.0F)), 0.16F * 3.0F},
                          {AABB(Vector3f(0.5F, 0.0F, -2.0F), Vector3f(1.5F, 1.0F, 1.0F)), 0.16F * 2.0F},
                          {AABB(Vector3f(-5.0F, 0.0F, -5.0F), Vector3f(1.0F, 1.0F, 1.0F)), 0.01F}};
    for (const Case& c : cases)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        mesh->Reset();
        mesh->SetBounds(c.bounds);
        PhysicsObjectScope objects;
        Torvu::GameObject& go = objects.Make("meshed", {ClassID(MeshFilter)}, Vector3f(0.0F, 5.0F, 0.0F));
        go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        CharacterController* controller =
            static_cast<CharacterController*>(Object::Produce(ClassID(CharacterController)));
        controller->Reset();
        EXPECT_EQ(kSkin, controller->GetSkinWidth()); // no game object yet: no bounds
        go.AddComponent(controller);
        ASSERT_NE(nullptr, controller->GetController());
        // Moved off the default so that the 0.3 expected below proves Reset passes the radius on
        // to the live kit controller.
        controller->SetRadius(0.7F);
        controller->Reset();
        EXPECT_FLOAT_EQ(c.skin, controller->GetSkinWidth());
        EXPECT_EQ(0.3F, controller->GetRadius());
        EXPECT_EQ(2.0F, controller->GetHeight());
        ASSERT_NE(nullptr, controller->GetController());
        EXPECT_FLOAT_EQ(c.skin, kit(*controller).getSkinWidth());
        EXPECT_FLOAT_EQ(0.3F, kit(*controller).getRadius());
        DestroyObject(&go);
        // The mesh was made outside the scope and has to be destroyed by hand, after the game
        // object whose MeshFilter refers to it.
        DestroyObject(mesh);
    }
}

// A scale of zero brings the kit to its minimum size, where divisions by the capsule's dimensions
// would be the first to produce NaN or infinity.
TEST_F(CharacterControllerTest, TheSmallestCapsuleMovesWithoutNaN)
{
    ground();
    Torvu::GameObject* go = nullptr;
    CharacterController& controller = character(Vector3f(0.0F, 1.0F, 0.0F), &go);
    TransformOf(*go).SetLocalScale(Vector3f(0.0F, 0.0F, 0.0F));
    ASSERT_FLOAT_EQ(1e-5F, kit(controller).getRadius());
    ASSERT_FLOAT_EQ(1e-5F, kit(controller).getHeight());
    // Falls about 0.9 to the ground, then walks.
    for (int i = 0; i < 60; ++i)
        controller.SimpleMove(Vector3f(1.0F, 0.0F, 0.5F));
    // The downward part makes the last move touch the ground, which is what IsGrounded reports on
    // below.
    controller.Move(Vector3f(0.3F, -0.5F, 0.0F));
    CharacterController::UpdateControllers();
    StepPhysics(1);
    const Vector3f position = PositionOf(controller);
    // Asserted before the range checks, so that a NaN is reported as such and not as a position
    // that is slightly off.
    ASSERT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    ASSERT_TRUE(kit(controller).getPosition().isFinite());
    ASSERT_TRUE(std::isfinite(controller.GetVelocity().x) && std::isfinite(controller.GetVelocity().y));
    EXPECT_TRUE(controller.IsGrounded());
    // Standing the skin width above the ground.
    EXPECT_NEAR(kSkin, position.y, 3e-3F);
    // The fall of 0.92 takes about 22 moves, which leaves some 38 to walk 0.02 each, about 0.76,
    // before the last Move adds its 0.3.
    EXPECT_GT(position.x, 0.5F);
}
} // namespace
