/*
 * Checks a rigidbody against the physics kit through its whole life: creation, moves between the
 * active and inactive scene, simulation, transform changes, refused input and serialization. Tests
 * make objects through a PhysicsObjectScope, act on the component or its transform, usually step
 * the simulation, and compare the result with the getters or with the kit actor itself. An active
 * body has its actor in the simulated scene, an inactive one is parked in the second scene, and a
 * body whose actor can't be created works from its stored fields alone. Serialization tests work
 * on raw bytes, in which the fields start at kFieldsOffset.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace rigidbody_tests
{
namespace
{
const char* const kInvalidParameter = "Invalid parameter because it was infinity or nan.";
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

Rigidbody& BodyOf(Torvu::GameObject& go)
{
    Rigidbody* body = go.QueryComponent<Rigidbody>();
    EXPECT_NE(body, nullptr);
    return *body;
}

BoxCollider& BoxOf(Torvu::GameObject& go)
{
    BoxCollider* box = go.QueryComponent<BoxCollider>();
    EXPECT_NE(box, nullptr);
    return *box;
}

// Finds the body's entry in the manager's list of interpolated bodies, or null when it has none.
// The pointer leads into the manager's own entry, so it shows later changes to the disabled flag
// but must not be used once the body has stopped interpolating.
RigidbodyInterpolationInfo* NodeOf(const Rigidbody& body)
{
    for (RigidbodyInterpolationInfo& node : GetTestPhysicsManager().GetInterpolatedBodies())
    {
        if (node.body == &body)
            return &node;
    }
    return nullptr;
}

// A body without an actor is in neither scene, so this and InInactiveScene both answer false for
// it. Asserting either one also proves that the actor exists.
bool InActiveScene(const Rigidbody& body)
{
    return body.GetActor() != nullptr && &body.GetActor()->getScene() == &GetDynamicsScene();
}

bool InInactiveScene(const Rigidbody& body)
{
    return body.GetActor() != nullptr && &body.GetActor()->getScene() == &GetInactiveDynamicsScene();
}

// A body with gravity off, so only what a test does moves it.
Rigidbody& MakeFloatingBody(PhysicsObjectScope& scope, const std::string& name,
                            const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
{
    Rigidbody& body = BodyOf(scope.Make(name, {ClassID(Rigidbody)}, position));
    body.SetUseGravity(false);
    return body;
}

// Copies the bytes because an offset into the buffer need not be aligned for a float. There is no
// bounds check, so callers assert the buffer's size first.
float ReadFloat(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value = 0.0F;
    std::memcpy(&value, &bytes[offset], sizeof(value));
    return value;
}

void WriteFloat(std::vector<uint8_t>& bytes, size_t offset, float value)
{
    std::memcpy(&bytes[offset], &value, sizeof(value));
}

// The streamed form of a body: the game-object reference (two int32s), then
// the fields.
const size_t kFieldsOffset = 8;
} // namespace

// ---------------------------------------------------------------------------
// Life cycle and the two scenes

TEST(Rigidbody, ActiveObjectGetsAnActorInTheActiveSceneCarryingItsSettings)
{
    PhysicsObjectScope scope;
    Rigidbody& body = BodyOf(scope.Make("body", {ClassID(Rigidbody)}, Vector3f(1.0F, 2.0F, 3.0F)));
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_TRUE(InActiveScene(body));
    // The kit knows nothing of components; this back pointer is what leads from an actor to its
    // Rigidbody.
    EXPECT_EQ(&body, body.GetActor()->userData);
    EXPECT_TRUE(body.GetActor()->isDynamic());
    // The actor exists although the object has no collider, so a body does not depend on having
    // shapes.
    EXPECT_EQ(0u, body.GetActor()->getNbShapes());
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 2.0F, 3.0F), body.GetPosition()));
    EXPECT_FLOAT_EQ(1.0F, body.GetMass());
    EXPECT_FLOAT_EQ(0.0F, body.GetDrag());
    EXPECT_FLOAT_EQ(0.05F, body.GetAngularDrag());
    EXPECT_TRUE(body.GetUseGravity());
    EXPECT_FALSE(body.GetIsKinematic());
    EXPECT_FALSE(body.GetFreezeRotation());
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 1.0F, 1.0F), body.GetInertiaTensor()));
    EXPECT_EQ(GetTestPhysicsManager().GetSolverIterationCount(), body.GetSolverIterationCount());
    // The depth link is in a list only while the body is in the active scene. The tests for
    // parked, deactivated and inert bodies check the opposite case.
    EXPECT_TRUE(body.GetDepthLink().IsInList());
}

// A parked body has a real actor, so its velocity can be set and read, but stepping the physics
// does not advance the scene it is in.
TEST(Rigidbody, InactiveObjectsBodyIsParkedUnsimulatedAndKeepsItsVelocityOnActivation)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go =
        scope.Make("parked", {ClassID(Rigidbody)}, Vector3f(0.0F, 5.0F, 0.0F), nullptr, /*activate=*/false);
    Rigidbody& body = BodyOf(go);
    ASSERT_TRUE(InInactiveScene(body));
    EXPECT_FALSE(body.GetDepthLink().IsInList());

    body.SetVelocity(Vector3f(1.0F, 0.0F, 0.0F));
    const Vector3f before = body.GetPosition();
    StepPhysics(10);
    // Neither gravity nor the velocity moved it, and nothing was written back.
    EXPECT_TRUE(Vector3Near(before, body.GetPosition()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 5.0F, 0.0F), TransformOf(go).GetPosition()));

    go.Activate();
    ASSERT_TRUE(InActiveScene(body));
    EXPECT_TRUE(body.GetDepthLink().IsInList());
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 0.0F, 0.0F), body.GetVelocity()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 5.0F, 0.0F), body.GetPosition()));
}

// Each value set here differs from its default, so a setting lost on the way between the scenes
// shows up as a default in the checks at the end.
TEST(Rigidbody, DeactivateAndReactivateKeepsTheWholeBodyState)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("moving", {ClassID(Rigidbody)}, Vector3f(0.0F, 1.0F, 0.0F));
    Rigidbody& body = BodyOf(go);
    body.SetUseGravity(false);
    body.SetMass(3.0F);
    body.SetInertiaTensor(Vector3f(2.0F, 3.0F, 4.0F));
    body.SetSolverIterationCount(17);
    body.SetVelocity(Vector3f(1.0F, 2.0F, 3.0F));
    body.SetAngularVelocity(Vector3f(0.0F, 0.5F, 0.0F));
    // This pointer is only compared with null, not with the actor found after reactivation, so the
    // test leaves the scene change free to replace the actor.
    NxActor* const before = body.GetActor();

    go.Deactivate();
    ASSERT_TRUE(InInactiveScene(body));
    EXPECT_FALSE(body.GetDepthLink().IsInList());
    EXPECT_NE(before, nullptr);

    go.Activate();
    ASSERT_TRUE(InActiveScene(body));
    EXPECT_TRUE(body.GetDepthLink().IsInList());
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 2.0F, 3.0F), body.GetVelocity()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.5F, 0.0F), body.GetAngularVelocity()));
    EXPECT_FLOAT_EQ(3.0F, body.GetMass());
    EXPECT_TRUE(Vector3Near(Vector3f(2.0F, 3.0F, 4.0F), body.GetInertiaTensor()));
    EXPECT_EQ(17, body.GetSolverIterationCount());
    EXPECT_FALSE(body.GetUseGravity());
    // The pose comes from the transform again.
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 1.0F, 0.0F), body.GetPosition()));
}

TEST(Rigidbody, DestroyingTheGameObjectReleasesTheActor)
{
    PhysicsObjectScope scope;
    // Actors are counted relative to this starting number, so the test does not depend on the
    // scene being empty.
    const NxU32 actorsBefore = GetDynamicsScene().getNbActors();
    Torvu::GameObject& go = scope.Make("doomed", {ClassID(Rigidbody)});
    EXPECT_EQ(actorsBefore + 1, GetDynamicsScene().getNbActors());
    DestroyPhysicsObject(go);
    EXPECT_EQ(actorsBefore, GetDynamicsScene().getNbActors());
}

TEST(Rigidbody, ResetRestoresTheDefaultsInTheKit)
{
    PhysicsObjectScope scope;
    Rigidbody& body = BodyOf(scope.Make("reset", {ClassID(Rigidbody)}));
    body.SetMass(4.0F);
    body.SetDrag(2.0F);
    body.SetAngularDrag(3.0F);
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    body.SetFreezeRotation(true);
    body.SetInterpolation(kExtrapolate);

    // Reset is called on a live body, so the defaults have to reach the existing actor as well as
    // the stored fields. That is why most of the checks below read the actor directly.
    body.Reset();
    EXPECT_FLOAT_EQ(1.0F, body.GetActor()->getMass());
    EXPECT_FLOAT_EQ(0.0F, body.GetActor()->getLinearDamping());
    EXPECT_FLOAT_EQ(0.05F, body.GetActor()->getAngularDamping());
    EXPECT_FALSE(body.GetActor()->readBodyFlag(NX_BF_DISABLE_GRAVITY));
    EXPECT_FALSE(body.GetActor()->readBodyFlag(NX_BF_KINEMATIC));
    EXPECT_FALSE(body.GetActor()->readBodyFlag(NX_BF_FROZEN_ROT));
    EXPECT_EQ(kNoInterpolation, body.GetInterpolation());
}

// ---------------------------------------------------------------------------
// Mass

TEST(Rigidbody, SetMassSpreadsOverASolidBoxUntilTheCentreOfMassIsSetByHand)
{
    // While the centre of mass is automatic, SetMass derives both centre and inertia from the
    // solid shapes. Once SetCenterOfMass has been called, it changes the mass number and nothing
    // else.
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("massive", {ClassID(Rigidbody), ClassID(BoxCollider)});
    Rigidbody& body = BodyOf(go);
    BoxCollider& box = BoxOf(go);
    box.SetSize(Vector3f(1.0F, 2.0F, 3.0F));
    box.SetCenter(Vector3f(0.0F, 1.0F, 0.0F));
    ASSERT_EQ(1u, body.GetActor()->getNbShapes());

    body.SetMass(2.0F);
    EXPECT_FLOAT_EQ(2.0F, body.GetMass());
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 1.0F, 0.0F), body.GetCenterOfMass()));
    // A solid box: m/12 (b² + c²) per axis.
    const Vector3f boxInertia(2.0F / 12.0F * (4.0F + 9.0F), 2.0F / 12.0F * (1.0F + 9.0F), 2.0F / 12.0F * (1.0F + 4.0F));
    EXPECT_TRUE(Vector3Near(boxInertia, body.GetInertiaTensor(), 1e-3F));

    body.SetCenterOfMass(Vector3f(0.0F, 0.0F, 0.0F));
    body.SetMass(5.0F);
    EXPECT_FLOAT_EQ(5.0F, body.GetMass());
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetCenterOfMass()));
    // The tensor is still the one for mass 2. Spreading the new mass would have scaled it by 5 /
    // 2, to about 5.417 on the x axis.
    EXPECT_TRUE(Vector3Near(boxInertia, body.GetInertiaTensor(), 1e-3F));
}

// A trigger does not count as solid. If it did, the centre of mass would move to y 2 with the box
// and the inertia would be recomputed from the box's size.
TEST(Rigidbody, SetMassWithOnlyATriggerSetsTheMassAlone)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("ghost", {ClassID(Rigidbody), ClassID(BoxCollider)});
    Rigidbody& body = BodyOf(go);
    BoxCollider& box = BoxOf(go);
    box.SetIsTrigger(true);
    box.SetCenter(Vector3f(0.0F, 2.0F, 0.0F));
    ASSERT_EQ(1u, body.GetActor()->getNbShapes());
    // Read before SetMass, so the check compares against whatever tensor the body had at that
    // moment rather than an assumed one.
    const Vector3f inertia = body.GetInertiaTensor();

    body.SetMass(3.0F);
    EXPECT_FLOAT_EQ(3.0F, body.GetMass());
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetCenterOfMass()));
    EXPECT_TRUE(Vector3Near(inertia, body.GetInertiaTensor()));
}

// ---------------------------------------------------------------------------
// Simulation

TEST(Rigidbody, FallsUnderGravityAndComesToRestOnAStaticBox)
{
    // The crate starts with its underside at 3 - 0.5 = 2.5 and the ground's top is at 0.5, so it
    // falls two units before touching.
    PhysicsObjectScope scope;
    Torvu::GameObject& ground = scope.Make("ground", {ClassID(BoxCollider)}, Vector3f(0.0F, 0.0F, 0.0F));
    BoxOf(ground).SetSize(Vector3f(10.0F, 1.0F, 10.0F));
    Torvu::GameObject& crate =
        scope.Make("crate", {ClassID(Rigidbody), ClassID(BoxCollider)}, Vector3f(0.0F, 3.0F, 0.0F));
    Rigidbody& body = BodyOf(crate);

    StepPhysics(10);
    // Falling, and the transform follows the actor.
    EXPECT_LT(TransformOf(crate).GetPosition().y, 3.0F);
    EXPECT_LT(body.GetVelocity().y, -1.0F);

    StepPhysics(140);
    // Resting on top: ground top at 0.5, half the crate 0.5.
    EXPECT_NEAR(1.0F, TransformOf(crate).GetPosition().y, 0.06F);
    EXPECT_NEAR(0.0F, TransformOf(crate).GetPosition().x, 0.01F);
    EXPECT_LT(Magnitude(body.GetVelocity()), 0.05F);
}

// Through Rigidbody::AddForce on a body of mass 2 without gravity, one step of
// 0.02 s: each mode's change of velocity for a force of 4 along x.
TEST(Rigidbody, ForceModesChangeVelocityByTheirDefinition)
{
    // Forces are only queued by AddForce and show up in the velocity after a step, so the expected
    // values are those after exactly one step. For the modes that depend on time they are 4 / 2 *
    // 0.02 = 0.04 and 4 * 0.02 = 0.08.
    struct Case
    {
        int mode;
        float expectedVelocity;
    };
    const Case cases[] = {
        {NX_FORCE, 4.0F / 2.0F * 0.02F},   // F/m · dt
        {NX_IMPULSE, 4.0F / 2.0F},         // F/m
        {NX_VELOCITY_CHANGE, 4.0F},        // F
        {NX_SMOOTH_IMPULSE, 4.0F / 2.0F},  // F/m, spread over the step
        {NX_SMOOTH_VELOCITY_CHANGE, 4.0F}, // F, spread over the step
        {NX_ACCELERATION, 4.0F * 0.02F},   // F · dt
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // A new scope for each mode gives a body at rest, so the velocities of earlier modes can't
        // add up.
        PhysicsObjectScope scope;
        Rigidbody& body = MakeFloatingBody(scope, "pushed");
        body.SetMass(2.0F);
        body.AddForce(Vector3f(4.0F, 0.0F, 0.0F), c.mode);
        // The step length is given explicitly because the expected values for NX_FORCE and
        // NX_ACCELERATION are computed with it.
        StepPhysics(1, 0.02F);
        EXPECT_TRUE(Vector3Near(Vector3f(c.expectedVelocity, 0.0F, 0.0F), body.GetVelocity(), 1e-4F));
    }
}

TEST(Rigidbody, RelativeForcesAndTorquesActInTheBodysAxes)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("turned", {ClassID(Rigidbody)});
    // A quarter turn about y: local x points along world -z.
    TransformOf(go).SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), kPI * 0.5F));
    // The transform was turned while the body was already live, so the relative calls below also
    // depend on that rotation having reached the actor.
    Rigidbody& body = BodyOf(go);
    body.SetUseGravity(false);
    body.AddRelativeForce(Vector3f(1.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE);
    body.AddRelativeTorque(Vector3f(1.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE);
    StepPhysics(1);
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, -1.0F), body.GetVelocity(), 1e-4F));
    // Less the angular drag of one step.
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, -1.0F), body.GetAngularVelocity(), 2e-3F));
}

TEST(Rigidbody, KinematicBodyIgnoresForces)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "rock");
    body.SetIsKinematic(true);
    body.AddForce(Vector3f(10.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE);
    body.AddTorque(Vector3f(10.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE);
    // Applied one unit above the centre, this push would both move and spin a dynamic body, so it
    // covers linear and angular motion in one call.
    body.AddForceAtPosition(Vector3f(10.0F, 0.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F), NX_IMPULSE);
    StepPhysics(2);
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetVelocity()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetAngularVelocity()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetPosition()));
}

TEST(Rigidbody, GravityOnWakesASleepingBodyGravityOffAndForcesBehaveAsSpecified)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "sleeper");
    body.Sleep();
    ASSERT_TRUE(body.IsSleeping());
    // Gravity is already off, and switching it off again must not disturb the sleeping body. Only
    // switching it on wakes the body, since a sleeping body would otherwise hang in the air.
    body.SetUseGravity(false);
    EXPECT_TRUE(body.IsSleeping());
    body.SetUseGravity(true);
    EXPECT_FALSE(body.IsSleeping());

    // A force, even a zero one, wakes it too.
    body.Sleep();
    body.AddForce(Vector3f(0.0F, 0.0F, 0.0F), NX_FORCE);
    EXPECT_FALSE(body.IsSleeping());
}

// ---------------------------------------------------------------------------
// Teleports, moves and the transform

TEST(Rigidbody, SetPositionOnAnInterpolatedBodySkipsSmoothingMovePositionDoesNot)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "smooth");
    EXPECT_EQ(nullptr, NodeOf(body));
    body.SetInterpolation(kInterpolate);
    RigidbodyInterpolationInfo* node = NodeOf(body);
    ASSERT_NE(nullptr, node);
    // A node has no earlier pose to blend from until a fixed step has run, so it starts out
    // disabled and the next step enables it.
    EXPECT_EQ(1, node->disabled); // new nodes wait for a fixed step

    StepPhysics(1);
    ASSERT_EQ(0, node->disabled);
    // MovePosition counts as ordinary motion, so smoothing stays on. SetPosition further down is a
    // teleport, and blending across it would show the body sliding through the space in between.
    body.MovePosition(Vector3f(1.0F, 0.0F, 0.0F));
    EXPECT_EQ(0, node->disabled);
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 0.0F, 0.0F), body.GetPosition()));

    body.SetPosition(Vector3f(2.0F, 0.0F, 0.0F));
    EXPECT_EQ(1, node->disabled);
    EXPECT_TRUE(Vector3Near(Vector3f(2.0F, 0.0F, 0.0F), body.GetPosition()));

    // This step clears the flag left by SetPosition. Without it the check after SetRotation would
    // pass even if SetRotation did nothing to the node.
    StepPhysics(1);
    body.SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), 0.5F));
    EXPECT_EQ(1, node->disabled);

    // Turning interpolation off removes the node from the manager's list, so the node pointer
    // above must not be read from here on.
    body.SetInterpolation(kNoInterpolation);
    EXPECT_EQ(nullptr, NodeOf(body));
}

// The interpolation setting outlives the deactivation although the node does not: activating again
// builds a new node from the stored mode, without another SetInterpolation call.
TEST(Rigidbody, InterpolationNodeExistsOnlyInTheActiveScene)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("node", {ClassID(Rigidbody)});
    Rigidbody& body = BodyOf(go);
    body.SetInterpolation(kExtrapolate);
    EXPECT_NE(nullptr, NodeOf(body));
    go.Deactivate();
    EXPECT_EQ(nullptr, NodeOf(body));
    go.Activate();
    EXPECT_NE(nullptr, NodeOf(body));
}

// Moving the transform of a kinematic body makes the transform its driver. While that lasts the
// simulation result is not copied back, or the actor's pose would compete with the script's.
TEST(Rigidbody, KinematicBodyMovedByAScriptFollowsAndIsNotWrittenBack)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("platform", {ClassID(Rigidbody)});
    Rigidbody& body = BodyOf(go);
    body.SetIsKinematic(true);
    EXPECT_FALSE(body.IsDrivenFromTransform());

    TransformOf(go).SetPosition(Vector3f(3.0F, 0.0F, 0.0F));
    EXPECT_TRUE(body.IsDrivenFromTransform());
    EXPECT_TRUE(Vector3Near(Vector3f(3.0F, 0.0F, 0.0F), body.GetPosition()));

    // Once the step has reached the target, move the actor behind the
    // engine's back: a write-back would pull the transform along.
    StepPhysics(1);
    // The kit's actor is moved directly, so neither the component nor the transform hears of it.
    // If poses were written back, the transform would end up at (9, 9, 9) rather than staying at x
    // 3.
    body.GetActor()->setGlobalPosition(NxVec3(9.0F, 9.0F, 9.0F));
    StepPhysics(1);
    EXPECT_TRUE(Vector3Near(Vector3f(3.0F, 0.0F, 0.0F), TransformOf(go).GetPosition()));

    // The script's own move through the body ends the transform's drive.
    body.MovePosition(Vector3f(4.0F, 0.0F, 0.0F));
    EXPECT_FALSE(body.IsDrivenFromTransform());
}

TEST(Rigidbody, KinematicBodyAnimatedInTheFixedStepIsSweptNotTeleported)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("animated", {ClassID(Rigidbody)});
    Rigidbody& body = BodyOf(go);
    body.SetIsKinematic(true);

    // The move is made silently and the notification sent by hand, so that it can carry
    // kAnimatePhysics. With that flag the new pose is a target for the next step: the body is
    // still at the origin before the step and at y 2 after it. A plain transform change moves the
    // actor at once.
    TransformOf(go).SetPositionWithoutNotification(Vector3f(0.0F, 2.0F, 0.0F));
    body.TransformChanged(Transform::kPositionChanged | Transform::kAnimatePhysics);
    EXPECT_TRUE(body.IsDrivenFromTransform());
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetPosition()));
    StepPhysics(1);
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 2.0F, 0.0F), body.GetPosition()));
}

// A dynamic body takes over the new position straight away, as a teleport, but control stays with
// the simulation: unlike a kinematic body it is not marked as driven from its transform.
TEST(Rigidbody, DynamicBodyFollowsItsTransformAndSkipsSmoothing)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("dragged", {ClassID(Rigidbody)});
    Rigidbody& body = BodyOf(go);
    body.SetUseGravity(false);
    body.SetInterpolation(kInterpolate);
    // The step enables the new node, so the disabled flag found later can only come from the
    // transform change.
    StepPhysics(1);
    ASSERT_EQ(0, NodeOf(body)->disabled);

    TransformOf(go).SetPosition(Vector3f(0.0F, 0.0F, 5.0F));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 5.0F), body.GetPosition()));
    EXPECT_EQ(1, NodeOf(body)->disabled);
    EXPECT_FALSE(body.IsDrivenFromTransform());
}

// ---------------------------------------------------------------------------
// Explosions and bounds

TEST(Rigidbody, ExplosionForceFallsOffWithDistanceWithinTheRadius)
{
    struct Case
    {
        const char* name;
        Vector3f center;
        float radius;
        float expectedSpeed;
    };
    // A body at the origin without colliders, so its closest point is its
    // centre of mass; impulse 10 on mass 1.
    const Case cases[] = {
        {"radius 0: full force", Vector3f(-2.0F, 0.0F, 0.0F), 0.0F, 10.0F},
        {"halfway to the radius: half", Vector3f(-1.0F, 0.0F, 0.0F), 2.0F, 5.0F},
        {"beyond the radius: nothing", Vector3f(-5.0F, 0.0F, 0.0F), 2.0F, 0.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsObjectScope scope;
        Rigidbody& body = MakeFloatingBody(scope, "target");
        // Put to sleep first, so that the waking can be observed even in the row where the
        // resulting force is zero.
        body.Sleep();
        body.AddExplosionForce(10.0F, c.center, c.radius, 0.0F, NX_IMPULSE);
        // Even a zero force wakes the body.
        EXPECT_FALSE(body.IsSleeping());
        StepPhysics(1);
        EXPECT_TRUE(Vector3Near(Vector3f(c.expectedSpeed, 0.0F, 0.0F), body.GetVelocity(), 1e-3F));
    }
}

TEST(Rigidbody, ExplosionUpwardsModifierLiftsTheBody)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "lifted");
    // Centre level with the body, lowered by 1: the push points up and away.
    body.AddExplosionForce(10.0F, Vector3f(-1.0F, 0.0F, 0.0F), 0.0F, 1.0F, NX_IMPULSE);
    StepPhysics(1);
    const float component = 10.0F / std::sqrt(2.0F);
    EXPECT_TRUE(Vector3Near(Vector3f(component, component, 0.0F), body.GetVelocity(), 1e-3F));
}

TEST(Rigidbody, ClosestPointOnBoundsWithoutCollidersIsTheWorldCentreOfMass)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "point", Vector3f(1.0F, 2.0F, 3.0F));
    body.SetCenterOfMass(Vector3f(0.0F, 1.0F, 0.0F));
    Vector3f point;
    // Starts at a value no squared distance can have, so a call that failed to write the result
    // would be noticed.
    float sqrDistance = -1.0F;
    body.ClosestPointOnBounds(Vector3f(0.0F, 0.0F, 0.0F), point, sqrDistance);
    // The point is the position (1, 2, 3) plus the local centre of mass (0, 1, 0). Its squared
    // distance from the origin is 1 + 9 + 9 = 19.
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 3.0F, 3.0F), point));
    EXPECT_FLOAT_EQ(1.0F + 9.0F + 9.0F, sqrDistance);
}

TEST(Rigidbody, ClosestPointOnBoundsTakesTheNearestShape)
{
    PhysicsObjectScope scope;
    Torvu::GameObject& go = scope.Make("boxed", {ClassID(Rigidbody), ClassID(BoxCollider)});
    Rigidbody& body = BodyOf(go);
    body.SetUseGravity(false);
    Torvu::GameObject& child =
        scope.Make("child box", {ClassID(BoxCollider)}, Vector3f(4.0F, 0.0F, 0.0F), &TransformOf(go));
    // The child has no body of its own, so its box joins the parent's actor. Without this the
    // query would see one shape and the choice between shapes would go untested.
    ASSERT_EQ(2u, body.GetActor()->getNbShapes());
    (void)child;

    Vector3f point;
    float sqrDistance = 0.0F;
    body.ClosestPointOnBounds(Vector3f(10.0F, 0.0F, 0.0F), point, sqrDistance);
    // The child's near face is at 4 + 0.5 = 4.5, which is 5.5 from the query point. The parent's
    // is at 0.5 and 9.5 away, so stopping at the first shape would give 90.25 instead of 30.25.
    EXPECT_TRUE(Vector3Near(Vector3f(4.5F, 0.0F, 0.0F), point, 0.05F));
    EXPECT_NEAR(5.5F * 5.5F, sqrDistance, 0.5F);
}

// ---------------------------------------------------------------------------
// Contact groups and flags

TEST(Rigidbody, SupportedMessagesChooseTheActorGroup)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "grouped");
    // Bit 1 selects group 2 and takes precedence over bit 2, which selects group 1; 16 alone
    // counts as no contact message. The masks are applied to the same body in turn, so the group
    // must also be able to go back down to 0.
    const struct
    {
        int mask;
        int group;
    } cases[] = {{3, 2}, {1, 2}, {2, 1}, {16, 0}, {0, 0}};
    for (const auto& c : cases)
    {
        body.SupportedMessagesDidChange(c.mask);
        EXPECT_EQ(c.group, body.GetActor()->getGroup()) << "mask " << c.mask;
    }
}

TEST(Rigidbody, FlagSettersMapOntoTheKitFlags)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "flags");
    // The reference is held across all the setters below, so each of them has to change the live
    // actor in place rather than recreate it.
    NxActor& actor = *body.GetActor();

    body.SetFreezeRotation(true);
    EXPECT_TRUE(actor.readBodyFlag(NX_BF_FROZEN_ROT_X) && actor.readBodyFlag(NX_BF_FROZEN_ROT_Y) &&
                actor.readBodyFlag(NX_BF_FROZEN_ROT_Z));
    // Cleared directly in the kit so that only the z axis stays frozen. The getter still has to
    // answer true, since it reads the actor's flags and not the stored field.
    actor.clearBodyFlag(NX_BF_FROZEN_ROT_X | NX_BF_FROZEN_ROT_Y);
    EXPECT_TRUE(body.GetFreezeRotation()); // any of the three
    body.SetFreezeRotation(false);
    EXPECT_FALSE(actor.readBodyFlag(NX_BF_FROZEN_ROT));

    // The kit's flag has the opposite sense, so turning collisions off sets it and turning them on
    // clears it.
    body.SetDetectCollisions(false);
    EXPECT_TRUE(actor.readActorFlag(NX_AF_DISABLE_COLLISION));
    EXPECT_FALSE(body.GetDetectCollisions());
    body.SetDetectCollisions(true);
    EXPECT_FALSE(actor.readActorFlag(NX_AF_DISABLE_COLLISION));

    body.SetUseConeFriction(false);
    EXPECT_TRUE(actor.readActorFlag(NX_AF_FORCE_CONE_FRICTION));
    EXPECT_FALSE(body.GetUseConeFriction());
    body.SetUseConeFriction(true);
    EXPECT_TRUE(body.GetUseConeFriction());

    body.SetIsKinematic(true);
    EXPECT_TRUE(actor.readBodyFlag(NX_BF_KINEMATIC));
    body.SetUseGravity(false);
    EXPECT_TRUE(actor.readBodyFlag(NX_BF_DISABLE_GRAVITY));
}

TEST(Rigidbody, PropertiesReadBackFromTheKit)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "props", Vector3f(1.0F, 0.0F, 0.0F));
    body.SetSleepVelocity(0.3F);
    body.SetSleepAngularVelocity(0.4F);
    body.SetMaxAngularVelocity(12.0F);
    body.SetInertiaTensorRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 0.25F));
    EXPECT_FLOAT_EQ(0.3F, body.GetSleepVelocity());
    EXPECT_FLOAT_EQ(0.4F, body.GetSleepAngularVelocity());
    EXPECT_FLOAT_EQ(12.0F, body.GetMaxAngularVelocity());
    EXPECT_TRUE(
        SameRotationWithin(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 0.25F), body.GetInertiaTensorRotation()));

    // A spinning body: the point one unit up moves against x.
    body.SetAngularVelocity(Vector3f(0.0F, 0.0F, 2.0F));
    EXPECT_TRUE(Vector3Near(Vector3f(-2.0F, 0.0F, 0.0F), body.GetPointVelocity(Vector3f(1.0F, 1.0F, 0.0F))));
    EXPECT_TRUE(Vector3Near(Vector3f(-2.0F, 0.0F, 0.0F), body.GetRelativePointVelocity(Vector3f(0.0F, 1.0F, 0.0F))));
}

// ---------------------------------------------------------------------------
// Refused input and the inert body

TEST(Rigidbody, NonFiniteInputIsRefusedWithAnErrorAndChangesNothing)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "guarded", Vector3f(0.0F, 1.0F, 0.0F));
    // A mass other than the default, so a refused call that put the body back to its defaults
    // would be caught as well.
    body.SetMass(2.0F);
    // A single bad component has to be enough for refusal, so each of these values is finite in
    // all its other components.
    const Vector3f bad(kNaN, 0.0F, 0.0F);
    const Vector3f infinite(0.0F, kInfinity, 0.0F);
    const Quaternionf badRotation(0.0F, kNaN, 0.0F, 1.0F);

    // The calls are stored as lambdas that refer to the one body, so anything that slips through
    // stays visible in the checks after the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"SetVelocity", [&] { body.SetVelocity(bad); }},
        {"SetAngularVelocity", [&] { body.SetAngularVelocity(infinite); }},
        {"SetPosition", [&] { body.SetPosition(bad); }},
        {"MovePosition", [&] { body.MovePosition(infinite); }},
        {"SetRotation", [&] { body.SetRotation(badRotation); }},
        {"MoveRotation", [&] { body.MoveRotation(badRotation); }},
        {"SetCenterOfMass", [&] { body.SetCenterOfMass(bad); }},
        {"SetInertiaTensor", [&] { body.SetInertiaTensor(infinite); }},
        {"SetInertiaTensorRotation", [&] { body.SetInertiaTensorRotation(badRotation); }},
        {"SetMass", [&] { body.SetMass(kNaN); }},
        {"SetDensity", [&] { body.SetDensity(kInfinity); }},
        {"SetDrag", [&] { body.SetDrag(kNaN); }},
        {"SetAngularDrag", [&] { body.SetAngularDrag(kInfinity); }},
        {"SetMaxAngularVelocity", [&] { body.SetMaxAngularVelocity(kNaN); }},
        {"SetSleepVelocity", [&] { body.SetSleepVelocity(kNaN); }},
        {"SetSleepAngularVelocity", [&] { body.SetSleepAngularVelocity(kInfinity); }},
        {"AddForce", [&] { body.AddForce(bad, NX_IMPULSE); }},
        {"AddRelativeForce", [&] { body.AddRelativeForce(infinite, NX_IMPULSE); }},
        {"AddTorque", [&] { body.AddTorque(bad, NX_IMPULSE); }},
        {"AddRelativeTorque", [&] { body.AddRelativeTorque(infinite, NX_IMPULSE); }},
        {"AddForceAtPosition", [&] { body.AddForceAtPosition(Vector3f(1.0F, 0.0F, 0.0F), bad, NX_IMPULSE); }},
        {"AddExplosionForce", [&] { body.AddExplosionForce(kNaN, Vector3f(0.0F, 0.0F, 0.0F), 1.0F, 0.0F, 0); }},
        {"AddExplosionForce centre", [&] { body.AddExplosionForce(1.0F, infinite, 1.0F, 0.0F, 0); }},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.first);
        // A capture for each call pins the count to exactly one error, so neither a silent refusal
        // nor a duplicate report passes.
        LogCapture log;
        call.second();
        EXPECT_EQ(1, log.CountExact(kInvalidParameter, kError)) << log.Dump();
    }

    // Forces take effect only in a step, so without stepping a non-finite force that had been
    // queued would go unnoticed.
    StepPhysics(2);
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 1.0F, 0.0F), body.GetPosition()));
    EXPECT_TRUE(SameRotationWithin(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), body.GetRotation()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetVelocity()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetAngularVelocity()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetCenterOfMass()));
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 1.0F, 1.0F), body.GetInertiaTensor()));
    EXPECT_FLOAT_EQ(2.0F, body.GetMass());
    EXPECT_FLOAT_EQ(0.0F, body.GetDrag());
    EXPECT_FLOAT_EQ(0.05F, body.GetAngularDrag());
}

TEST(Rigidbody, ForceModeOutsideTheKitsRangeIsRefused)
{
    PhysicsObjectScope scope;
    Rigidbody& body = MakeFloatingBody(scope, "moded");
    // The valid modes run from 0 to 5, so -1 and 6 are the values right next to the range on
    // either side. The velocity check after the step confirms that the force was dropped and not
    // applied in some other mode.
    for (int mode : {-1, 6, 1000})
    {
        LogCapture log;
        body.AddForce(Vector3f(1.0F, 0.0F, 0.0F), mode);
        EXPECT_EQ(1u, log.Count()) << "mode " << mode;
    }
    StepPhysics(1);
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetVelocity()));
}

// A stored mass of nan (refused before the kit sees it) or one the kit
// refuses (negative, or 0 without solid shapes) leaves the body inert, with
// an error; every operation then works on the stored fields alone, and a
// later activation with a usable mass makes the actor after all.
TEST(Rigidbody, BodyWhoseActorCannotBeCreatedStaysInertAndSafe)
{
    const struct
    {
        float storedMass;
        const char* expectedError;
    } cases[] = {
        {kNaN, kInvalidParameter},
        {-1.0F, "Rigidbody could not create its physics actor"},
        {0.0F, "Rigidbody could not create its physics actor"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.storedMass);
        PhysicsObjectScope scope;
        // The bad mass is planted in the serialized bytes because SetMass refuses nan. Loading is
        // the way such a value can reach the stored field.
        std::vector<uint8_t> bytes;
        {
            Rigidbody* prototype = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody)));
            prototype->Reset();
            WriteObjectToVector(*prototype, bytes);
            DestroyObject(prototype);
        }
        // Eight bytes of reference and sixteen of fields. This has to hold before the patch below,
        // which assumes that the mass is the first field.
        ASSERT_EQ(kFieldsOffset + 16, bytes.size());
        WriteFloat(bytes, kFieldsOffset, c.storedMass);

        Torvu::GameObject& go = scope.Make("inert", {}, Vector3f(0.0F, 0.0F, 0.0F), nullptr, /*activate=*/false);
        Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody)));
        // Read before the component is attached, because the bytes begin with the game-object
        // reference and the prototype they came from had no game object.
        ReadObjectFromVector(*body, bytes);
        LogCapture log;
        go.AddComponent(body);
        go.Activate();
        ASSERT_EQ(nullptr, body->GetActor());
        // Looks for the message without counting it, so the test does not fix how often a failed
        // creation is reported while the component is added and activated.
        EXPECT_TRUE(log.Contains(c.expectedError)) << log.Dump();
        EXPECT_FALSE(body->GetDepthLink().IsInList());

        // Getters: stored fields or zeros.
        if (std::isnan(c.storedMass))
            EXPECT_TRUE(std::isnan(body->GetMass()));
        else
            EXPECT_EQ(c.storedMass, body->GetMass());
        EXPECT_FLOAT_EQ(0.05F, body->GetAngularDrag());
        EXPECT_TRUE(body->GetUseGravity());
        EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body->GetVelocity()));
        EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body->GetWorldCenterOfMass()));
        EXPECT_TRUE(body->GetDetectCollisions());
        EXPECT_FALSE(body->IsSleeping());
        Vector3f point;
        float sqrDistance = 0.0F;
        // Only has to return without an actor to query; the results are deliberately not checked.
        body->ClosestPointOnBounds(Vector3f(1.0F, 0.0F, 0.0F), point, sqrDistance);

        // Everything else does nothing, and setters keep their fields.
        body->SetVelocity(Vector3f(1.0F, 0.0F, 0.0F));
        body->AddForce(Vector3f(1.0F, 0.0F, 0.0F), NX_IMPULSE);
        body->AddExplosionForce(1.0F, Vector3f(0.0F, 0.0F, 0.0F), 1.0F, 0.0F, 0);
        body->SetPosition(Vector3f(1.0F, 0.0F, 0.0F));
        body->MoveRotation(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F));
        body->SetCenterOfMass(Vector3f(1.0F, 0.0F, 0.0F));
        // The mode is remembered even though there is no node yet. The check near the end finds
        // the node once the actor exists.
        body->SetInterpolation(kInterpolate);
        EXPECT_EQ(nullptr, NodeOf(*body));
        body->SetIsKinematic(true);
        EXPECT_TRUE(body->GetIsKinematic());
        body->SetDrag(2.0F);
        EXPECT_FLOAT_EQ(2.0F, body->GetDrag());
        body->Sleep();
        body->WakeUp();
        body->SupportedMessagesDidChange(3);
        body->TransformChanged(Transform::kPositionAndRotationChanged);
        body->FetchPoseFromTransform();
        // This is the position the actor is expected to take when it is finally made. The
        // SetPosition call above, to x 1, had no actor to act on and must leave no trace.
        TransformOf(go).SetPosition(Vector3f(0.0F, 1.0F, 0.0F));
        StepPhysics(1);

        // A usable mass does not create the actor by itself; creation is tried again on the next
        // activation, hence the Deactivate and Activate that follow. The drag, kinematic and
        // interpolation settings made while the body was inert are then applied to the new actor.
        body->SetMass(2.0F);
        EXPECT_FLOAT_EQ(2.0F, body->GetMass());
        go.Deactivate();
        go.Activate();
        ASSERT_NE(nullptr, body->GetActor());
        EXPECT_TRUE(InActiveScene(*body));
        EXPECT_FLOAT_EQ(2.0F, body->GetMass());
        EXPECT_FLOAT_EQ(2.0F, body->GetDrag());
        EXPECT_TRUE(body->GetIsKinematic());
        EXPECT_NE(nullptr, NodeOf(*body));
        EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 1.0F, 0.0F), body->GetPosition()));
    }
}

// ---------------------------------------------------------------------------
// Stored form

TEST(Rigidbody, StoredFormIsThreeFloatsThenFourBytesAndReadsBack)
{
    // No scope is used because the body is not attached to a game object. The setters therefore
    // write the stored fields alone, and the test must destroy both objects itself.
    Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody)));
    body->Reset();
    body->SetMass(2.5F);
    body->SetDrag(0.25F);
    body->SetAngularDrag(0.75F);
    body->SetUseGravity(false);
    body->SetIsKinematic(true);
    body->SetInterpolation(kExtrapolate);
    body->SetFreezeRotation(true);

    std::vector<uint8_t> bytes;
    WriteObjectToVector(*body, bytes);
    // Eight bytes of reference, three floats and four single bytes make 24. The exact size also
    // shows that no padding follows the single-byte fields.
    ASSERT_EQ(kFieldsOffset + 12 + 4, bytes.size());
    EXPECT_FLOAT_EQ(2.5F, ReadFloat(bytes, kFieldsOffset));
    EXPECT_FLOAT_EQ(0.25F, ReadFloat(bytes, kFieldsOffset + 4));
    EXPECT_FLOAT_EQ(0.75F, ReadFloat(bytes, kFieldsOffset + 8));
    EXPECT_EQ(0, bytes[kFieldsOffset + 12]); // m_UseGravity
    EXPECT_EQ(1, bytes[kFieldsOffset + 13]); // m_IsKinematic
    EXPECT_EQ(2, bytes[kFieldsOffset + 14]); // m_Interpolate
    EXPECT_EQ(1, bytes[kFieldsOffset + 15]); // m_FreezeRotation

    Rigidbody* copy = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody)));
    // The reader returns the number of bytes it consumed. Equality with the full size means that
    // it used the same layout as the writer and left nothing over.
    ASSERT_EQ(static_cast<int>(bytes.size()), ReadObjectFromVector(*copy, bytes));
    // Not awoken, so no actor: the getters answer the fields.
    ASSERT_EQ(nullptr, copy->GetActor());
    EXPECT_FLOAT_EQ(2.5F, copy->GetMass());
    EXPECT_FLOAT_EQ(0.25F, copy->GetDrag());
    EXPECT_FLOAT_EQ(0.75F, copy->GetAngularDrag());
    EXPECT_FALSE(copy->GetUseGravity());
    EXPECT_TRUE(copy->GetIsKinematic());
    EXPECT_EQ(kExtrapolate, copy->GetInterpolation());
    EXPECT_TRUE(copy->GetFreezeRotation());

    DestroyObject(copy);
    DestroyObject(body);
}

TEST(Rigidbody, LoadedBodyIsCreatedWithItsStoredSettings)
{
    // The settings are loaded before the body has an actor, so this covers the path where creation
    // itself hands the stored fields to the kit, as opposed to setters acting on a live actor.
    PhysicsObjectScope scope;
    std::vector<uint8_t> bytes;
    {
        Rigidbody* prototype = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody)));
        prototype->Reset();
        prototype->SetMass(6.0F);
        prototype->SetDrag(0.5F);
        prototype->SetUseGravity(false);
        prototype->SetFreezeRotation(true);
        WriteObjectToVector(*prototype, bytes);
        DestroyObject(prototype);
    }
    Torvu::GameObject& go = scope.Make("loaded", {}, Vector3f(0.0F, 0.0F, 0.0F), nullptr, /*activate=*/false);
    Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody)));
    ReadObjectFromVector(*body, bytes);
    go.AddComponent(body);
    go.Activate();
    ASSERT_NE(nullptr, body->GetActor());
    EXPECT_FLOAT_EQ(6.0F, body->GetActor()->getMass());
    EXPECT_FLOAT_EQ(0.5F, body->GetActor()->getLinearDamping());
    EXPECT_TRUE(body->GetActor()->readBodyFlag(NX_BF_DISABLE_GRAVITY));
    EXPECT_TRUE(body->GetActor()->readBodyFlag(NX_BF_FROZEN_ROT));
    EXPECT_FALSE(body->GetActor()->readBodyFlag(NX_BF_KINEMATIC));
}

TEST(Rigidbody, StoredLayoutsOfBodyAndConstantForceNameTheirFieldsWithoutAVersion)
{
    struct Case
    {
        int classID;
        // The order matters as well as the names, since the fields are compared one by one with
        // the children in the tree.
        std::vector<std::pair<std::string, std::string>> fields; // after "m_GameObject"
    };
    const Case cases[] = {
        {ClassID(Rigidbody),
         {{"m_Mass", "float"},
          {"m_Drag", "float"},
          {"m_AngularDrag", "float"},
          {"m_UseGravity", "bool"},
          {"m_IsKinematic", "bool"},
          {"m_Interpolate", "UInt8"},
          {"m_FreezeRotation", "bool"}}},
        {ClassID(ConstantForce),
         {{"m_Enabled", "bool"}, // a behaviour
          {"m_Force", "Vector3f"},
          {"m_RelativeForce", "Vector3f"},
          {"m_Torque", "Vector3f"},
          {"m_RelativeTorque", "Vector3f"}}},
    };
    for (const Case& c : cases)
    {
        Object* object = Object::Produce(c.classID);
        ASSERT_NE(nullptr, object);
        TypeTree tree;
        GenerateTypeTree(*object, tree);
        EXPECT_EQ(1, tree.m_Version) << tree.m_TypeName;
        // One more than the list, for m_GameObject. It is an assertion because the iterator below
        // advances once for each expected field and would otherwise run past the end.
        ASSERT_EQ(c.fields.size() + 1, tree.m_Children.size()) << tree.DebugString();
        auto child = tree.m_Children.begin();
        EXPECT_EQ("m_GameObject", child->m_FieldName);
        for (const auto& field : c.fields)
        {
            ++child;
            EXPECT_EQ(field.first, child->m_FieldName) << tree.m_TypeName;
            EXPECT_EQ(field.second, child->m_TypeName) << tree.m_TypeName << "." << field.first;
        }
        DestroyObject(object);
    }
}

// A game object whose collider is listed before its body: destroying it
// releases every kit object, whichever component goes first.
TEST(Rigidbody, DestroyingAnObjectWhoseColliderIsListedBeforeItsBodyLeavesNothingBehind)
{
    PhysicsObjectScope scope;
    // Both scenes are counted, so an actor that was merely parked in the inactive scene instead of
    // being released is found too.
    const NxU32 activeBefore = GetDynamicsScene().getNbActors();
    const NxU32 inactiveBefore = GetInactiveDynamicsScene().getNbActors();
    LogCapture log;
    Torvu::GameObject& go = scope.Make("collider first", {ClassID(BoxCollider), ClassID(Rigidbody)});
    // The case rests on this component order, so it is asserted rather than assumed. The collider
    // comes before the body, yet the next line requires it to be attached to that body.
    ASSERT_LT(go.FindComponentIndex(&BoxOf(go)), go.FindComponentIndex(&BodyOf(go)));
    ASSERT_EQ(&BodyOf(go), BoxOf(go).GetRigidbody());
    EXPECT_EQ(activeBefore + 1, GetDynamicsScene().getNbActors()) << "one actor for body and shape";
    DestroyPhysicsObject(go);
    EXPECT_EQ(activeBefore, GetDynamicsScene().getNbActors());
    EXPECT_EQ(inactiveBefore, GetInactiveDynamicsScene().getNbActors());
    // The capture was started before the object was made, so creation and destruction both have to
    // pass without a single log entry.
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

} // namespace rigidbody_tests
