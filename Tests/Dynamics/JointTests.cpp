/*
 * Checks that hinge, fixed, spring, character and configurable joints hand their settings to the
 * physics kit, act on them in simulation and survive being stored. Most tests make a body, add a
 * joint, change it through its setters and then read the kit's own descriptor back, so they
 * compare what the kit holds and not only what the component remembers. Simulation tests step the
 * physics and look at poses, angles or the probe's records. Objects belong to the fixture's scope
 * or to a local one, which destroys what is left of them. The managers are shared by all tests, so
 * the fixture puts the fixed delta time back after each.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
using Torvu::CharacterJoint;
using Torvu::ConfigurableJoint;
using Torvu::FixedJoint;
using Torvu::HingeJoint;
using Torvu::Joint;
using Torvu::SpringJoint;

const float kInfinity = std::numeric_limits<float>::infinity();
// Pi as a float. The expected radians in the tests are derived from it or written out to float
// precision, and are mostly compared with EXPECT_FLOAT_EQ, which allows four units in the last
// place.
const float kPi = 3.1415927F;

::testing::AssertionResult NxNear(const Vector3f& expected, const NxVec3& actual, float tolerance = 1e-4F)
{
    return Vector3Near(expected, Vector3f(actual.x, actual.y, actual.z), tolerance);
}

// Adds a joint the way a component joins an active game object at run time:
// reset first, then added (which activates it).
template<class T>
T& AddJoint(Torvu::GameObject& go)
{
    // The cast is unchecked and relies on the class ID belonging to T. On an inactive game object
    // the same calls only attach the joint; its kit joint is then made at activation.
    T* joint = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    joint->Reset();
    go.AddComponent(joint);
    return *joint;
}

// The test framework builds a new fixture for each test, so each starts with an empty scope. The
// scope is a member and is destroyed after TearDown has run, so the objects still exist during
// TearDown.
class JointTest : public ::testing::Test
{
protected:
    // A body with or without gravity, and without a collider (mass 1,
    // inertia 1), so nothing but the joint and gravity acts on it.
    Torvu::GameObject& MakeBody(const std::string& name, const Vector3f& position, bool gravity = true)
    {
        // MakeListening adds a probe, so the body's physics messages can be read through ProbeOf.
        // Gravity is switched after activation but before any step, so no fall has happened yet.
        Torvu::GameObject& go = scope.MakeListening(name, {ClassID(Rigidbody)}, position);
        ComponentOf<Rigidbody>(go).SetUseGravity(gravity);
        return go;
    }

    static NxRevoluteJointDesc SavedHinge(const HingeJoint& joint)
    {
        // The descriptor is a snapshot: it does not follow later setters, so tests call this again
        // after a change and can keep an older copy to compare with. Without a kit joint the
        // expectation fails and the default descriptor is returned.
        NxRevoluteJointDesc desc;
        EXPECT_NE(joint.GetKitJoint(), nullptr);
        if (joint.GetKitJoint() != nullptr)
            joint.GetKitJoint()->isRevoluteJoint()->saveToDesc(desc);
        return desc;
    }

    static NxD6JointDesc SavedD6(const Joint& joint)
    {
        // Takes the base class because fixed, character and configurable joints are all D6 joints
        // in the kit. Do not pass a hinge or a spring: the result of isD6Joint is used without a
        // test.
        NxD6JointDesc desc;
        EXPECT_NE(joint.GetKitJoint(), nullptr);
        if (joint.GetKitJoint() != nullptr)
            joint.GetKitJoint()->isD6Joint()->saveToDesc(desc);
        return desc;
    }

    static NxDistanceJointDesc SavedDistance(const SpringJoint& joint)
    {
        // In the kit a SpringJoint is a distance joint, whose descriptor holds the range and the
        // spring together.
        NxDistanceJointDesc desc;
        EXPECT_NE(joint.GetKitJoint(), nullptr);
        if (joint.GetKitJoint() != nullptr)
            joint.GetKitJoint()->isDistanceJoint()->saveToDesc(desc);
        return desc;
    }

    // 0.02 is also the default of StepPhysics, so a test that steps with another length does not
    // change the timing of the next one.
    void TearDown() override { GetTestTimeManager().SetFixedDeltaTime(0.02F); }

    PhysicsObjectScope scope;
};

// ---------------------------------------------------------------------------
// Conversions

TEST(JointConversionTest, AnglesUseTheJointsPi)
{
    struct Case
    {
        float degrees;
        float radians;
    };
    // Each pair is checked in both directions. For example -30 * 3.1415927 / 180 = -0.5235988, and
    // the way back must give -30 again.
    const Case cases[] = {{180.0F, kPi}, {90.0F, kPi / 2.0F}, {-30.0F, -0.5235988F}, {5.0F, 0.08726647F}, {0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(c.radians, Torvu::JointDegreesToRadians(c.degrees)) << c.degrees;
        EXPECT_FLOAT_EQ(c.degrees, Torvu::JointRadiansToDegrees(c.radians)) << c.radians;
    }
    // Infinity is the component's way to say "no limit"; the kit's counterpart is its largest
    // real. A finite limit passes through unchanged, so it is compared exactly.
    EXPECT_EQ(NX_MAX_REAL, Torvu::ToKitBreakLimit(kInfinity));
    EXPECT_EQ(12.5F, Torvu::ToKitBreakLimit(12.5F));
}

TEST(JointConversionTest, HingeLimitsReachTheKitOrdered)
{
    struct Case
    {
        float min, max;
        float low, high; // radians
        bool swapped;
    };
    // A minimum of 30 with a maximum of -30 must arrive as low -30 and high 30 degrees, which is
    // 0.5235988 radians either way. Two equal limits count as ordered and are not exchanged.
    const Case cases[] = {
        {30.0F, -30.0F, -0.5235988F, 0.5235988F, true},
        {-30.0F, 30.0F, -0.5235988F, 0.5235988F, false},
        {45.0F, 45.0F, 0.7853982F, 0.7853982F, false},
    };
    for (const Case& c : cases)
    {
        JointLimits limits;
        limits.min = c.min;
        // The four bounce and hardness values all differ, so a value that lands at the wrong stop
        // or in the wrong field shows up.
        limits.minBounce = 0.1F;
        limits.minHardness = 0.2F;
        limits.max = c.max;
        limits.maxBounce = 0.3F;
        limits.maxHardness = 0.4F;
        const NxJointLimitPairDesc pair = Torvu::ToNovodex(limits);
        EXPECT_FLOAT_EQ(c.low, pair.low.value) << c.min;
        EXPECT_FLOAT_EQ(c.high, pair.high.value) << c.min;
        // The bounce and hardness travel with their stop.
        EXPECT_EQ(c.swapped ? 0.3F : 0.1F, pair.low.restitution) << c.min;
        EXPECT_EQ(c.swapped ? 0.4F : 0.2F, pair.low.hardness) << c.min;
        EXPECT_EQ(c.swapped ? 0.1F : 0.3F, pair.high.restitution) << c.min;
        EXPECT_EQ(c.swapped ? 0.2F : 0.4F, pair.high.hardness) << c.min;
    }
}

TEST(JointConversionTest, TwistLimitsAreExchangedWholeWhenLowEndsAboveHigh)
{
    // The fields are limit, bounciness, spring and damper. Low at 30 lies above high at -30, so
    // the complete records change ends and the 0.5, 0.6 and 0.7 of the high limit must appear in
    // pair.low.
    SoftJointLimit low{30.0F, 0.1F, 0.2F, 0.3F};
    SoftJointLimit high{-30.0F, 0.5F, 0.6F, 0.7F};
    NxJointLimitSoftPairDesc pair;
    Torvu::ConvertTwistLimits(low, high, pair);
    EXPECT_FLOAT_EQ(-0.5235988F, pair.low.value);
    EXPECT_EQ(0.5F, pair.low.restitution);
    EXPECT_EQ(0.6F, pair.low.spring);
    EXPECT_EQ(0.7F, pair.low.damping);
    EXPECT_FLOAT_EQ(0.5235988F, pair.high.value);
    EXPECT_EQ(0.1F, pair.high.restitution);
}

// ---------------------------------------------------------------------------
// The base: frames, actors, break limits, lifecycle

TEST_F(JointTest, WithoutConnectedBodyTheSecondFramesAreWorldFrames)
{
    Torvu::GameObject& go = MakeBody("hinged", Vector3f(0, 2, 0));
    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    hinge.SetAnchor(Vector3f(0.5F, 0, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));

    const NxRevoluteJointDesc desc = SavedHinge(hinge);
    EXPECT_EQ(ComponentOf<Rigidbody>(go).GetActor(), desc.actor[0]);
    // A null second actor stands for the world, and the second frame is then given in world
    // coordinates: the anchor 0.5 along x on a body at (0, 2, 0) lies at (0.5, 2, 0).
    EXPECT_EQ(nullptr, desc.actor[1]);
    EXPECT_TRUE(NxNear(Vector3f(0.5F, 0, 0), desc.localAnchor[0]));
    EXPECT_TRUE(NxNear(Vector3f(0.5F, 2, 0), desc.localAnchor[1]));
    EXPECT_TRUE(NxNear(Vector3f(0, 0, 1), desc.localAxis[1]));
    // normal = (position - anchor) x axis, made unit.
    EXPECT_TRUE(NxNear(Vector3f(0, 1, 0), desc.localNormal[1]));
    // The cross product is (-0.5, 0, 0) x (0, 0, 1) = (0, 0.5, 0), which has unit form (0, 1, 0).
    // The body is not rotated, so its local normal equals the world one.
    EXPECT_TRUE(NxNear(Vector3f(0, 1, 0), desc.localNormal[0]));
    // userData leads from a kit joint back to its component, so it has to hold the component's own
    // address.
    EXPECT_EQ(hinge.GetKitJoint()->userData, static_cast<void*>(&hinge));

    // The world end is a fixed point: the body swings about it.
    StepPhysics(50);
    // Fifty steps are one second. The local anchor, taken through the body's present pose, must
    // still lie at the fixed world point; 0.02 allows for the small error a solver leaves.
    const Vector3f anchorNow = TransformOf(go).TransformPoint(Vector3f(0.5F, 0, 0));
    EXPECT_TRUE(Vector3Near(Vector3f(0.5F, 2, 0), anchorNow, 0.02F)) << anchorNow;
    EXPECT_LT(TransformOf(go).GetPosition().y, 1.9F) << "the body swings down about the anchor";
}

TEST_F(JointTest, ScaledAnchorSitsOutByTheScaleButFramesCarryNone)
{
    struct Case
    {
        Quaternionf rotation;
    };
    const Case cases[] = {{Quaternionf::identity()}, {AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2.0F)}};
    for (const Case& c : cases)
    {
        // Made without components, so that scale and rotation are in place before the body is
        // added and its actor is created from the final pose.
        Torvu::GameObject& go = scope.Make("scaled", {}, Vector3f(1, 0, 0));
        TransformOf(go).SetLocalScale(Vector3f(2, 2, 2));
        TransformOf(go).SetRotation(c.rotation);
        Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody)));
        body->Reset();
        go.AddComponent(body);
        body->SetUseGravity(false);
        FixedJoint& joint = AddJoint<FixedJoint>(go);
        joint.SetAnchor(Vector3f(1, 0, 0));

        const NxD6JointDesc desc = SavedD6(joint);
        // The actor's frame has no scale, so the anchor has to carry it: 1 times 2 is 2 units
        // along the body's own x, whatever the rotation.
        EXPECT_TRUE(NxNear(Vector3f(2, 0, 0), desc.localAnchor[0])) << c.rotation;
        // Unrotated, this is (1, 0, 0) + (2, 0, 0) = (3, 0, 0). Turned 90 degrees about z, the
        // offset becomes (0, 2, 0) and the world anchor (1, 2, 0).
        const Vector3f world = Vector3f(1, 0, 0) + c.rotation * Vector3f(2, 0, 0);
        EXPECT_TRUE(NxNear(world, desc.localAnchor[1])) << c.rotation;
        EXPECT_FLOAT_EQ(2.0F, Magnitude(Vector3f(desc.localAnchor[0].x, desc.localAnchor[0].y, desc.localAnchor[0].z)));
    }
}

TEST_F(JointTest, DegenerateAxisActsAsX)
{
    Torvu::GameObject& go = MakeBody("hinged", Vector3f(0, 0, 0), false);
    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    // Anchor at the origin on the axis: the normal degenerates and is made up.
    hinge.SetAxis(Vector3f(0, 0, 0.001F));
    // An axis of length 0.001 is taken as too short to give a direction, and x replaces it. Which
    // way the made-up normal points is left open: the checks ask only that it has unit length and
    // stands at a right angle to the axis.
    Vector3f anchor, axis, normal;
    hinge.CalculateGlobalHingeSpace(anchor, axis, normal);
    EXPECT_TRUE(Vector3Near(Vector3f(1, 0, 0), axis));
    EXPECT_NEAR(1.0F, Magnitude(normal), 1e-5F);
    EXPECT_NEAR(0.0F, Dot(axis, normal), 1e-5F);
    EXPECT_TRUE(NxNear(Vector3f(1, 0, 0), SavedHinge(hinge).localAxis[0]));
}

TEST_F(JointTest, LiveSetAxisKeepsTheOtherFramesAndSettings)
{
    Torvu::GameObject& a = MakeBody("a", Vector3f(0, 0, 0), false);
    Torvu::GameObject& b = MakeBody("b", Vector3f(2, 0, 0), false);
    HingeJoint& hinge = AddJoint<HingeJoint>(a);
    hinge.SetAnchor(Vector3f(1, 0, 0));
    hinge.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    JointLimits limits;
    limits.min = -10.0F;
    limits.max = 20.0F;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    const NxRevoluteJointDesc before = SavedHinge(hinge);
    // The anchor lies at world (1, 0, 0), and b stands at (2, 0, 0), so in b's frame it is (-1, 0,
    // 0).
    EXPECT_TRUE(NxNear(Vector3f(-1, 0, 0), before.localAnchor[1]));

    // b moves; recomputing every frame would move its anchor frame with it.
    TransformOf(b).SetPosition(Vector3f(2, 1, 0));
    hinge.SetAxis(Vector3f(0, 1, 0));

    const NxRevoluteJointDesc after = SavedHinge(hinge);
    EXPECT_EQ(before.actor[0], after.actor[0]);
    EXPECT_EQ(before.actor[1], after.actor[1]);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_TRUE(NxNear(Vector3f(before.localAnchor[i].x, before.localAnchor[i].y, before.localAnchor[i].z),
                           after.localAnchor[i]))
            << i;
        // Neither body is rotated, so the new axis reads the same in both frames. The anchors
        // above must match the saved ones although b now stands one unit higher.
        EXPECT_TRUE(NxNear(Vector3f(0, 1, 0), after.localAxis[i])) << i;
    }
    EXPECT_EQ(before.flags, after.flags);
    EXPECT_FLOAT_EQ(before.limit.low.value, after.limit.low.value);
    EXPECT_FLOAT_EQ(before.limit.high.value, after.limit.high.value);

    // SetAnchor refreshes the anchors only, from the poses now.
    hinge.SetAnchor(Vector3f(1, 0, 0));
    const NxRevoluteJointDesc anchored = SavedHinge(hinge);
    // The anchor at world (1, 0, 0), seen from b at (2, 1, 0), is (-1, -1, 0). This time b's move
    // does count, while the axis set before stays.
    EXPECT_TRUE(NxNear(Vector3f(-1, -1, 0), anchored.localAnchor[1]));
    EXPECT_TRUE(NxNear(Vector3f(0, 1, 0), anchored.localAxis[0]));
}

TEST_F(JointTest, SetAxisOnAnInactiveJointOnlyStores)
{
    Torvu::GameObject& go = MakeBody("hinged", Vector3f(0, 0, 0), false);
    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    // Deactivation releases the kit joint. The setters that follow have only the component's own
    // fields to write to and must not create a kit joint.
    go.Deactivate();
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    hinge.SetAxis(Vector3f(0, 0, 1));
    JointMotor motor;
    motor.targetVelocity = 180.0F;
    motor.force = 5.0F;
    hinge.SetMotor(motor);
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    // With no kit joint to ask, angle and velocity read as 0.
    EXPECT_EQ(0.0F, hinge.GetAngle());
    EXPECT_EQ(0.0F, hinge.GetVelocity());

    go.Activate();
    // Activation builds the kit joint from the stored fields: 180 degrees per second arrives as pi
    // radians per second, while the force of 5 needs no conversion.
    const NxRevoluteJointDesc desc = SavedHinge(hinge);
    EXPECT_TRUE(NxNear(Vector3f(0, 0, 1), desc.localAxis[0]));
    EXPECT_FLOAT_EQ(kPi, desc.motor.velTarget);
    EXPECT_EQ(5.0F, desc.motor.maxForce);
}

TEST_F(JointTest, BreakLimitsReachTheKitWithInfinityAsLargestFloat)
{
    Torvu::GameObject& go = MakeBody("jointed", Vector3f(0, 0, 0), false);
    FixedJoint& joint = AddJoint<FixedJoint>(go);
    // Both start at 0, so the checks below can pass only if getBreakable really writes the limits.
    float force = 0.0F;
    float torque = 0.0F;
    joint.GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(NX_MAX_REAL, force);
    EXPECT_EQ(NX_MAX_REAL, torque);
    EXPECT_EQ(kInfinity, joint.GetBreakForce());

    // Changing the force on the live joint must leave the torque limit as it was; the two are
    // separate settings that reach the kit together.
    joint.SetBreakForce(50.0F);
    joint.GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(50.0F, force);
    EXPECT_EQ(NX_MAX_REAL, torque);
    joint.SetBreakTorque(kInfinity);
    EXPECT_EQ(kInfinity, joint.GetBreakTorque());
}

TEST_F(JointTest, JointPastItsBreakForceSendsOnJointBreakAndIsDestroyedInTheSameStep)
{
    struct Case
    {
        const char* name;
        float breakForce;
        float breakTorque;
        bool breaks;
    };
    // A 1 kg body held 2 units beside the anchor: 9.81 N, and 19.6 N m
    // about the anchor.
    const Case cases[] = {
        {"force", 5.0F, kInfinity, true},
        {"torque", kInfinity, 5.0F, true},
        {"strong", 1000.0F, 1000.0F, false},
        {"unbreakable", kInfinity, kInfinity, false},
    };
    for (const Case& c : cases)
    {
        // A scope for each case removes the body and clears the log before the next case, so the
        // joint counts and messages of the cases do not mix.
        PhysicsObjectScope local;
        Torvu::GameObject& go = local.MakeListening("jointed", {ClassID(Rigidbody)}, Vector3f(0, 0, 0));
        FixedJoint& joint = AddJoint<FixedJoint>(go);
        joint.SetAnchor(Vector3f(-2, 0, 0));
        joint.SetBreakForce(c.breakForce);
        joint.SetBreakTorque(c.breakTorque);
        // The ID is taken while the joint exists. After a break the reference "joint" dangles, so
        // the breaking branch looks the joint up by ID and only the other branch uses the
        // reference.
        const int jointID = joint.GetInstanceID();
        // Counted after the joint was made, so a break has to lower the number by exactly one. The
        // total may include joints of other objects, so only the difference matters.
        const NxU32 jointsBefore = GetDynamicsScene().getNbJoints();

        StepPhysics(1);
        // A reference and not a copy, so messages from the further steps of the unbroken cases
        // would show up in it too.
        const std::vector<PhysicsMessageRecord>& records = ProbeOf(go)->m_Records;
        if (c.breaks)
        {
            // ASSERT leaves the test here, because the next lines read records[0], which does not
            // exist in an empty list.
            ASSERT_EQ(1u, records.size()) << c.name;
            EXPECT_EQ("OnJointBreak", records[0].message) << c.name;
            EXPECT_GT(records[0].impulse, 5.0F) << c.name;
            EXPECT_EQ(nullptr, Object::IDToPointer(jointID)) << c.name;
            EXPECT_EQ(nullptr, go.QueryComponent<Joint>()) << c.name;
            EXPECT_EQ(jointsBefore - 1, GetDynamicsScene().getNbJoints()) << c.name;
            // Free now: the body falls.
            StepPhysics(10);
            // Ten steps are 0.2 seconds of free fall, about 0.5 * 9.81 * 0.04 = 0.2 units, so
            // -0.05 is passed with room to spare.
            EXPECT_LT(TransformOf(go).GetPosition().y, -0.05F) << c.name;
        }
        else
        {
            // With the step above this makes ten in all, so a limit that holds at first but gives
            // way a little later is noticed as well.
            StepPhysics(9);
            EXPECT_TRUE(records.empty()) << c.name;
            EXPECT_EQ(&joint, go.QueryComponent<Joint>()) << c.name;
            EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 0), TransformOf(go).GetPosition(), 0.02F)) << c.name;
        }
    }
}

TEST_F(JointTest, MissingOwnRigidbodyRefusesTheJointWithAnError)
{
    // Only a damaged file can do this: the requirements add a body otherwise.
    Torvu::GameObject& go = scope.Make("bodiless", {}, Vector3f(0, 0, 0));
    // The capture has to be open before AddJoint, since the error is logged while the joint is
    // being added.
    LogCapture log;
    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    EXPECT_TRUE(log.Contains("no Rigidbody")) << log.Dump();

    // Every other path into Create is refused the same way.
    Torvu::GameObject& other = MakeBody("other", Vector3f(3, 0, 0));
    hinge.SetConnectedBody(&ComponentOf<Rigidbody>(other));
    hinge.SetAxis(Vector3f(0, 1, 0));
    go.Deactivate();
    go.Activate();
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    EXPECT_EQ(0.0F, hinge.GetAngle());
}

TEST_F(JointTest, ConnectedBodyChangesAndActivityRecreateTheKitJoint)
{
    Torvu::GameObject& a = MakeBody("a", Vector3f(0, 0, 0), false);
    Torvu::GameObject& b = MakeBody("b", Vector3f(2, 0, 0), false);
    SpringJoint& spring = AddJoint<SpringJoint>(a);
    EXPECT_EQ(nullptr, SavedDistance(spring).actor[1]);

    spring.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    EXPECT_EQ(&ComponentOf<Rigidbody>(b), spring.GetConnectedBody());
    NxDistanceJointDesc desc = SavedDistance(spring);
    EXPECT_EQ(ComponentOf<Rigidbody>(a).GetActor(), desc.actor[0]);
    EXPECT_EQ(ComponentOf<Rigidbody>(b).GetActor(), desc.actor[1]);

    // A connected body whose game object is inactive ties the joint to the world.
    b.Deactivate();
    spring.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    desc = SavedDistance(spring);
    EXPECT_EQ(nullptr, desc.actor[1]);
    // a stands at the world origin with a zero anchor. In the world frame that is (0, 0, 0), where
    // b's frame would have given (-2, 0, 0).
    EXPECT_TRUE(NxNear(Vector3f(0, 0, 0), desc.localAnchor[1]));
    b.Activate();

    // Deactivation releases the kit joint; activation makes one from the
    // poses of that moment.
    spring.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    // Taken once the connection to b is back, so the count includes this joint and must drop by
    // one when a is deactivated.
    const NxU32 joints = GetDynamicsScene().getNbJoints();
    a.Deactivate();
    EXPECT_EQ(nullptr, spring.GetKitJoint());
    EXPECT_EQ(joints - 1, GetDynamicsScene().getNbJoints());
    TransformOf(a).SetPosition(Vector3f(0, 1, 0));
    a.Activate();
    desc = SavedDistance(spring);
    EXPECT_EQ(ComponentOf<Rigidbody>(b).GetActor(), desc.actor[1]);
    // The anchor is now at a's new place (0, 1, 0); seen from b at (2, 0, 0) it is (-2, 1, 0). A
    // joint made anew at activation follows the present poses and does not keep its former frames.
    EXPECT_TRUE(NxNear(Vector3f(-2, 1, 0), desc.localAnchor[1]));
}

TEST_F(JointTest, ResetPutsTheAnchorAtTheOriginWithoutBounds)
{
    Torvu::GameObject& go = MakeBody("plain", Vector3f(0, 0, 0));
    SpringJoint& spring = AddJoint<SpringJoint>(go);
    spring.SetAnchor(Vector3f(1, 2, 3));
    spring.SetAxis(Vector3f(0, 1, 0));
    // The object has no mesh and so no local bounds to take an anchor from; the origin is used.
    // The anchor and the axis were changed above, so Reset visibly has to put them back.
    spring.Reset();
    EXPECT_EQ(Vector3f(0, 0, 0), spring.GetAnchor());
    EXPECT_EQ(Vector3f(1, 0, 0), spring.GetAxis());
    EXPECT_EQ(0.0F, spring.GetMinDistance());
    EXPECT_EQ(0.5F, spring.GetMaxDistance());
    EXPECT_EQ(2.0F, spring.GetSpring());
    EXPECT_FLOAT_EQ(0.2F, spring.GetDamper());
}

TEST_F(JointTest, ResetPutsTheAnchorAtTheTopOfTheLocalBounds)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    // The box is given as centre and extent: the centre's y of 1 plus the extent of 2 puts the top
    // at y = 3, with x and z staying at the centre.
    mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));
    Torvu::GameObject& go = scope.Make("meshed", {ClassID(MeshFilter), ClassID(Rigidbody)});
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    CharacterJoint& joint = AddJoint<CharacterJoint>(go);
    joint.SetBreakForce(5.0F);
    // The reset inside AddJoint ran before the joint was on the object, when there were no bounds
    // to look at, so a second one is needed here.
    joint.Reset();
    EXPECT_EQ(Vector3f(0, 3, 0), joint.GetAnchor());
    EXPECT_EQ(5.0F, joint.GetBreakForce()) << "break limits are left alone";
    // The game object goes first because its mesh filter refers to the mesh. The scope did not
    // make the mesh, so it has to be destroyed by hand; the scope later passes over the game
    // object.
    DestroyPhysicsObject(go);
    DestroyObject(mesh);
}

// ---------------------------------------------------------------------------
// Hinge

TEST_F(JointTest, HingeSettingsReachTheLiveKitJoint)
{
    Torvu::GameObject& go = MakeBody("hinged", Vector3f(0, 0, 0), false);
    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    JointMotor motor;
    motor.targetVelocity = 180.0F;
    motor.force = 7.0F;
    motor.freeSpin = 1;
    hinge.SetMotor(motor);
    JointSpring spring;
    spring.spring = 3.0F;
    spring.damper = 0.5F;
    spring.targetPosition = 90.0F;
    hinge.SetSpring(spring);
    JointLimits limits;
    // The minimum lies above the maximum on purpose. The kit has to receive the pair in order,
    // while the component gives it back as it was set.
    limits.min = 30.0F;
    limits.max = -30.0F;
    hinge.SetLimits(limits);
    hinge.SetUseSpring(true);
    hinge.SetUseLimits(true);

    NxRevoluteJointDesc desc = SavedHinge(hinge);
    // Angular values are converted to radians, so 180 degrees per second becomes pi and the target
    // of 90 degrees pi / 2. Force, spring strength and damper pass through as they are.
    EXPECT_FLOAT_EQ(kPi, desc.motor.velTarget);
    EXPECT_EQ(7.0F, desc.motor.maxForce);
    EXPECT_EQ(1u, desc.motor.freeSpin);
    EXPECT_FLOAT_EQ(kPi / 2.0F, desc.spring.targetValue);
    EXPECT_EQ(3.0F, desc.spring.spring);
    EXPECT_FLOAT_EQ(-0.5235988F, desc.limit.low.value);
    EXPECT_FLOAT_EQ(0.5235988F, desc.limit.high.value);
    EXPECT_EQ(30.0F, hinge.GetLimits().min) << "the stored record keeps the caller's order";
    // The motor has its settings but has not been switched on, so its bit is missing: giving a
    // part its values and enabling it are separate steps.
    EXPECT_EQ(NxU32(NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED), desc.flags);

    // The motor bit alone changes.
    hinge.SetUseMotor(true);
    EXPECT_EQ(NxU32(NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED | NX_RJF_MOTOR_ENABLED),
              hinge.GetKitJoint()->isRevoluteJoint()->getFlags());
    // Clearing one bit must leave the others alone, so limit and motor stay on.
    hinge.SetUseSpring(false);
    EXPECT_EQ(NxU32(NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED), hinge.GetKitJoint()->isRevoluteJoint()->getFlags());
}

TEST_F(JointTest, HingeStopsAtItsLimitInSimulation)
{
    struct Case
    {
        bool useLimits;
    };
    for (const Case& c : {Case{true}, Case{false}})
    {
        PhysicsObjectScope local;
        // Held horizontally 1 unit beside its hinge at the world origin; gravity swings it down.
        Torvu::GameObject& go = local.Make("door", {ClassID(Rigidbody)}, Vector3f(1, 0, 0));
        HingeJoint& hinge = AddJoint<HingeJoint>(go);
        // One unit to the left of the body at (1, 0, 0) is the world origin. Turning about z, the
        // body moves on a circle of radius 1, so after swinging down by some angle its height is
        // minus the sine of that angle.
        hinge.SetAnchor(Vector3f(-1, 0, 0));
        hinge.SetAxis(Vector3f(0, 0, 1));
        JointLimits limits;
        limits.min = -30.0F;
        limits.max = 30.0F;
        hinge.SetLimits(limits);
        hinge.SetUseLimits(c.useLimits);

        // The extremes are gathered step by step over two seconds, so a short overshoot past the
        // stop counts too and not just the final pose.
        float lowest = 0.0F;
        float largestAngle = 0.0F;
        for (int step = 0; step < 100; step++)
        {
            StepPhysics(1);
            lowest = std::min(lowest, TransformOf(go).GetPosition().y);
            largestAngle = std::max(largestAngle, std::fabs(hinge.GetAngle()));
        }
        if (c.useLimits)
        {
            // sin 30 degrees below the hinge, not further.
            EXPECT_GT(lowest, -0.55F);
            // By the end the body rests on the stop: minus the sine of 30 degrees is -0.5.
            EXPECT_NEAR(-0.5F, TransformOf(go).GetPosition().y, 0.05F);
            EXPECT_NEAR(30.0F, std::fabs(hinge.GetAngle()), 3.0F);
            EXPECT_LT(largestAngle, 34.0F);
        }
        else
        {
            // Without limits the body passes (0, -1, 0), which is 90 degrees from the start. The
            // bounds of -0.95 and 80 degrees allow for steps that do not land exactly at the
            // bottom.
            EXPECT_LT(lowest, -0.95F) << "free, it swings through the bottom";
            EXPECT_GT(largestAngle, 80.0F);
        }
    }
}

// ---------------------------------------------------------------------------
// Fixed and spring joints

TEST_F(JointTest, FixedJointLocksEveryMotionAndHoldsTheRelativePose)
{
    Torvu::GameObject& a = MakeBody("a", Vector3f(0, 0, 0), false);
    Torvu::GameObject& b = MakeBody("b", Vector3f(1, 0, 0), true);
    // The joint sits on b, the body with gravity, and a is the connected one. The weld therefore
    // has to carry b's weight over to a as well as a's motion over to b.
    FixedJoint& joint = AddJoint<FixedJoint>(b);
    joint.SetConnectedBody(&ComponentOf<Rigidbody>(a));
    const NxD6JointDesc desc = SavedD6(joint);
    for (NxD6JointMotion motion :
         {desc.xMotion, desc.yMotion, desc.zMotion, desc.swing1Motion, desc.swing2Motion, desc.twistMotion})
        EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, motion);

    // Only a is set moving. Two bodies of mass 1 share its momentum, so their common centre
    // travels at about 1 / 2 = 0.5 units per second, and 0.2 after one second is a loose lower
    // bound.
    ComponentOf<Rigidbody>(a).SetVelocity(Vector3f(0, 0, 1));
    ComponentOf<Rigidbody>(a).SetAngularVelocity(Vector3f(0, 1, 0));
    StepPhysics(50);
    // The pair moves and turns as one: b keeps its place and rotation in a's frame.
    EXPECT_GT(TransformOf(a).GetPosition().z, 0.2F);
    // Expressing b's position in a's frame removes the fall, the drift and the turn that both
    // share; what remains is the error of the weld.
    const Vector3f offset = TransformOf(a).InverseTransformPoint(TransformOf(b).GetPosition());
    EXPECT_TRUE(Vector3Near(Vector3f(1, 0, 0), offset, 0.05F)) << offset;
    EXPECT_TRUE(SameRotationWithin(TransformOf(a).GetRotation(), TransformOf(b).GetRotation(), 0.02F));
}

TEST_F(JointTest, SpringJointDistancesReachTheKitOrdered)
{
    Torvu::GameObject& go = MakeBody("sprung", Vector3f(0, 0, 0), false);
    SpringJoint& spring = AddJoint<SpringJoint>(go);
    NxDistanceJointDesc desc = SavedDistance(spring);
    EXPECT_EQ(0.0F, desc.minDistance);
    EXPECT_EQ(0.5F, desc.maxDistance);
    EXPECT_EQ(2.0F, desc.spring.spring);
    EXPECT_FLOAT_EQ(0.2F, desc.spring.damper);
    // The three lowest flag bits must all be set. Masking keeps other bits the kit may report out
    // of the comparison.
    EXPECT_EQ(NxU32(7), desc.flags & 7u);

    // A minimum of 1 lies above the default maximum of 0.5, so the kit must get 0.5 to 1. The
    // component keeps both numbers as they were set, which the getters show.
    spring.SetMinDistance(1.0F);
    desc = SavedDistance(spring);
    EXPECT_EQ(0.5F, desc.minDistance);
    EXPECT_EQ(1.0F, desc.maxDistance);
    EXPECT_EQ(1.0F, spring.GetMinDistance());
    EXPECT_EQ(0.5F, spring.GetMaxDistance());
    EXPECT_EQ(2.0F, desc.spring.spring) << "the saved spring stays";

    spring.SetSpring(9.0F);
    spring.SetDamper(1.5F);
    desc = SavedDistance(spring);
    EXPECT_EQ(9.0F, desc.spring.spring);
    EXPECT_EQ(1.5F, desc.spring.damper);

    // The kit refuses a negative distance; the live joint keeps its own.
    LogCapture log;
    spring.SetMaxDistance(-1.0F);
    desc = SavedDistance(spring);
    EXPECT_EQ(1.0F, desc.maxDistance);
    // The component stores the refused value all the same, so after a refusal the getter and the
    // live kit joint differ.
    EXPECT_EQ(-1.0F, spring.GetMaxDistance());
}

TEST_F(JointTest, SpringJointHoldsItsDistanceRange)
{
    struct Case
    {
        const char* name;
        Vector3f moveTo; // where the body is put after the joint is made
        bool gravity;
    };
    // Range 1 to 2 around a world anchor at the origin.
    const Case cases[] = {
        {"pulled out", Vector3f(0, 0, 5), false},
        {"pushed in", Vector3f(0, 0, 0.3F), false},
        {"hanging", Vector3f(0, -1.5F, 0), true},
    };
    for (const Case& c : cases)
    {
        PhysicsObjectScope local;
        Torvu::GameObject& go = local.Make("sprung", {ClassID(Rigidbody)}, Vector3f(0, 0, 0));
        ComponentOf<Rigidbody>(go).SetUseGravity(c.gravity);
        // The joint is made while the body is at the origin, which fixes the world anchor there.
        // The body is moved only afterwards, so the joint starts outside its range in the first
        // two cases.
        SpringJoint& spring = AddJoint<SpringJoint>(go);
        spring.SetMinDistance(1.0F);
        spring.SetMaxDistance(2.0F);
        // A stiff spring with a strong damper comes to rest within the 200 steps, which are four
        // seconds.
        spring.SetSpring(500.0F);
        spring.SetDamper(20.0F);
        TransformOf(go).SetPosition(c.moveTo);

        StepPhysics(200);
        const float distance = Magnitude(TransformOf(go).GetPosition());
        // The bounds sit a little outside the range of 1 to 2, because the spring acts only once
        // the range is left. The hanging body stretches it by its weight over the spring strength,
        // 9.81 / 500, or about 0.02.
        EXPECT_GT(distance, 0.9F) << c.name;
        EXPECT_LT(distance, 2.15F) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Character joint

TEST_F(JointTest, CharacterJointResetAndKitDescriptor)
{
    Torvu::GameObject& go = MakeBody("limb", Vector3f(0, 0, 0), false);
    // Turned before the joint is added, so the pose at creation differs from the identity and the
    // check of the target rotation has something to tell apart.
    TransformOf(go).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5F));
    CharacterJoint& joint = AddJoint<CharacterJoint>(go);
    const NxD6JointDesc desc = SavedD6(joint);
    EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, desc.xMotion);
    EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, desc.yMotion);
    EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, desc.zMotion);
    EXPECT_EQ(NX_D6JOINT_MOTION_LIMITED, desc.twistMotion);
    EXPECT_EQ(NX_D6JOINT_MOTION_LIMITED, desc.swing1Motion);
    EXPECT_EQ(NX_D6JOINT_MOTION_LIMITED, desc.swing2Motion);
    // A fresh character joint twists from -20 to 70 degrees and swings by 40 degrees one way and 0
    // the other. These limits already lie in order, so none change ends.
    EXPECT_FLOAT_EQ(Torvu::JointDegreesToRadians(-20.0F), desc.twistLimit.low.value);
    EXPECT_FLOAT_EQ(Torvu::JointDegreesToRadians(70.0F), desc.twistLimit.high.value);
    EXPECT_FLOAT_EQ(Torvu::JointDegreesToRadians(40.0F), desc.swing1Limit.value);
    EXPECT_EQ(0.0F, desc.swing2Limit.value);
    EXPECT_EQ(50.0F, desc.slerpDrive.spring);
    EXPECT_EQ(5.0F, desc.twistDrive.damping);
    EXPECT_EQ(20.0F, desc.swingDrive.forceLimit);
    EXPECT_EQ(0u, desc.slerpDrive.driveType);
    EXPECT_EQ(NxU32(NX_D6JOINT_SLERP_DRIVE), desc.flags);

    // The pose at creation is the drive's goal.
    EXPECT_TRUE(SameRotationWithin(TransformOf(go).GetRotation(), joint.GetTargetRotation()));
    // A quaternion of zero length has no direction and cannot be made unit, so the identity takes
    // its place.
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf::identity(), joint.GetTargetRotation());
}

TEST_F(JointTest, CharacterJointLimitsAreClampedFromScriptsAndOrderedForTheKit)
{
    Torvu::GameObject& go = MakeBody("limb", Vector3f(0, 0, 0), false);
    CharacterJoint& joint = AddJoint<CharacterJoint>(go);
    // Swing limits are held to 0 to 180 degrees, so 200 becomes 180 and -10 becomes 0. Twist
    // limits may be negative and are held to -180 to 180, so -270 becomes -180.
    joint.SetSwing1Limit(SoftJointLimit{200.0F, 0, 0, 0});
    joint.SetSwing2Limit(SoftJointLimit{-10.0F, 0, 0, 0});
    joint.SetLowTwistLimit(SoftJointLimit{30.0F, 0.1F, 0, 0});
    joint.SetHighTwistLimit(SoftJointLimit{-270.0F, 0.2F, 0, 0});
    EXPECT_EQ(180.0F, joint.GetSwing1Limit().limit);
    EXPECT_EQ(0.0F, joint.GetSwing2Limit().limit);
    EXPECT_EQ(-180.0F, joint.GetHighTwistLimit().limit);

    const NxD6JointDesc desc = SavedD6(joint);
    // The low twist of 30 lies above the clamped high twist of -180, so the two change ends for
    // the kit. The bounce of 0.2 set on the high limit therefore appears at the low end, and 30
    // degrees, or 0.5235988, at the high end.
    EXPECT_FLOAT_EQ(kPi, desc.swing1Limit.value);
    EXPECT_FLOAT_EQ(-kPi, desc.twistLimit.low.value);
    EXPECT_EQ(0.2F, desc.twistLimit.low.restitution);
    EXPECT_FLOAT_EQ(0.5235988F, desc.twistLimit.high.value);
}

// ---------------------------------------------------------------------------
// Configurable joint

TEST_F(JointTest, ConfigurableJointSettingsMapToTheKitDescriptor)
{
    Torvu::GameObject& go = MakeBody("configured", Vector3f(0, 0, 0), false);
    ConfigurableJoint& joint = AddJoint<ConfigurableJoint>(go);
    {
        // Freshly reset: free everywhere.
        const NxD6JointDesc desc = SavedD6(joint);
        for (NxD6JointMotion motion :
             {desc.xMotion, desc.yMotion, desc.zMotion, desc.swing1Motion, desc.swing2Motion, desc.twistMotion})
            EXPECT_EQ(NX_D6JOINT_MOTION_FREE, motion);
        // The projection distance passes as a length; the angle is converted, and 0.08726647
        // radians is 5 degrees.
        EXPECT_FLOAT_EQ(0.1F, desc.projectionDistance);
        EXPECT_FLOAT_EQ(0.08726647F, desc.projectionAngle);
    }

    // The fields are mode, spring, damper and maximum force, each with its own number so that
    // mixed-up fields show.
    const JointDrive drive{1, 10.0F, 2.0F, 30.0F};
    const SoftJointLimit limit{45.0F, 0.1F, 0.2F, 0.3F};
    // One setter paired with a check of the descriptor field it must reach. The entries run in
    // order on the same joint and build on each other: the high angular x limit is exchanged only
    // because the entry before it left the low one at 45. Keep that order when adding entries.
    struct Setting
    {
        const char* name;
        std::function<void(ConfigurableJoint&)> set;
        std::function<void(const NxD6JointDesc&)> check;
    };
    // In the motion setters 0 means locked and 1 limited. The joint's x, y and z turns go by other
    // names in the kit: x is the twist, y the first swing and z the second.
    const std::vector<Setting> settings = {
        {"xMotion", [](ConfigurableJoint& j) { j.SetXMotion(0); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, d.xMotion); }},
        {"yMotion", [](ConfigurableJoint& j) { j.SetYMotion(1); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(NX_D6JOINT_MOTION_LIMITED, d.yMotion); }},
        {"zMotion", [](ConfigurableJoint& j) { j.SetZMotion(0); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, d.zMotion); }},
        {"angularXMotion", [](ConfigurableJoint& j) { j.SetAngularXMotion(1); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(NX_D6JOINT_MOTION_LIMITED, d.twistMotion); }},
        {"angularYMotion", [](ConfigurableJoint& j) { j.SetAngularYMotion(0); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, d.swing1Motion); }},
        {"angularZMotion", [](ConfigurableJoint& j) { j.SetAngularZMotion(1); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(NX_D6JOINT_MOTION_LIMITED, d.swing2Motion); }},
        {"linearLimit",
         [&](ConfigurableJoint& j) {
             // A linear limit is a distance, so 1.5 reaches the kit without the conversion to
             // radians that the angular limits go through.
             j.SetLinearLimit(SoftJointLimit{1.5F, 0.1F, 0.2F, 0.3F});
         },
         [](const NxD6JointDesc& d)
         {
             EXPECT_EQ(1.5F, d.linearLimit.value);
             EXPECT_EQ(0.3F, d.linearLimit.damping);
         }},
        {"lowAngularXLimit", [&](ConfigurableJoint& j) { j.SetLowAngularXLimit(limit); },
         [](const NxD6JointDesc& d) { EXPECT_FLOAT_EQ(0.7853982F, d.twistLimit.high.value); }},
        {"highAngularXLimit",
         [&](ConfigurableJoint& j) {
             j.SetHighAngularXLimit(SoftJointLimit{-45.0F, 0.5F, 0, 0});
         },
         [](const NxD6JointDesc& d)
         {
             // Low 45 above high -45: exchanged whole.
             EXPECT_FLOAT_EQ(-0.7853982F, d.twistLimit.low.value);
             EXPECT_EQ(0.5F, d.twistLimit.low.restitution);
             EXPECT_FLOAT_EQ(0.7853982F, d.twistLimit.high.value);
             EXPECT_EQ(0.1F, d.twistLimit.high.restitution);
         }},
        {"angularYLimit", [&](ConfigurableJoint& j) { j.SetAngularYLimit(limit); },
         [](const NxD6JointDesc& d)
         {
             // 45 degrees is 0.7853982 radians, while the spring strength beside it is not
             // converted.
             EXPECT_FLOAT_EQ(0.7853982F, d.swing1Limit.value);
             EXPECT_EQ(0.2F, d.swing1Limit.spring);
         }},
        {"angularZLimit",
         [&](ConfigurableJoint& j) {
             j.SetAngularZLimit(SoftJointLimit{90.0F, 0, 0, 0});
         },
         [](const NxD6JointDesc& d) { EXPECT_FLOAT_EQ(kPi / 2.0F, d.swing2Limit.value); }},
        {"xDrive", [&](ConfigurableJoint& j) { j.SetXDrive(drive); },
         [](const NxD6JointDesc& d)
         {
             // All four drive fields are checked here. The other drive entries look at one field
             // each, enough to see that the drive went to the right place.
             EXPECT_EQ(1u, d.xDrive.driveType);
             EXPECT_EQ(10.0F, d.xDrive.spring);
             EXPECT_EQ(2.0F, d.xDrive.damping);
             EXPECT_EQ(30.0F, d.xDrive.forceLimit);
         }},
        {"yDrive",
         [&](ConfigurableJoint& j) {
             j.SetYDrive(JointDrive{2, 1, 1, 1});
         },
         [](const NxD6JointDesc& d) { EXPECT_EQ(2u, d.yDrive.driveType); }},
        {"zDrive", [&](ConfigurableJoint& j) { j.SetZDrive(drive); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(10.0F, d.zDrive.spring); }},
        {"angularXDrive",
         [&](ConfigurableJoint& j) {
             j.SetAngularXDrive(JointDrive{1, 4, 0, 5});
         },
         [](const NxD6JointDesc& d) { EXPECT_EQ(4.0F, d.twistDrive.spring); }},
        {"angularYZDrive",
         [&](ConfigurableJoint& j) {
             // One setting drives both the y and the z turn, and the kit keeps it as the single
             // swing drive.
             j.SetAngularYZDrive(JointDrive{1, 6, 0, 5});
         },
         [](const NxD6JointDesc& d) { EXPECT_EQ(6.0F, d.swingDrive.spring); }},
        {"slerpDrive",
         [&](ConfigurableJoint& j) {
             j.SetSlerpDrive(JointDrive{1, 8, 0, 5});
         },
         [](const NxD6JointDesc& d) { EXPECT_EQ(8.0F, d.slerpDrive.spring); }},
        {"projectionMode", [](ConfigurableJoint& j) { j.SetProjectionMode(1); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(NX_JPM_POINT_MINDIST, d.projectionMode); }},
        {"projectionDistance", [](ConfigurableJoint& j) { j.SetProjectionDistance(0.25F); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(0.25F, d.projectionDistance); }},
        {"projectionAngle", [](ConfigurableJoint& j) { j.SetProjectionAngle(90.0F); },
         [](const NxD6JointDesc& d) { EXPECT_FLOAT_EQ(kPi / 2.0F, d.projectionAngle); }},
        {"rotationDriveMode", [](ConfigurableJoint& j) { j.SetRotationDriveMode(2); },
         [](const NxD6JointDesc& d) { EXPECT_EQ(NxU32(NX_D6JOINT_SLERP_DRIVE), d.flags); }},
        {"targetPosition", [](ConfigurableJoint& j) { j.SetTargetPosition(Vector3f(1, 2, 3)); },
         [](const NxD6JointDesc& d) { EXPECT_TRUE(NxNear(Vector3f(1, 2, 3), d.drivePosition)); }},
        {"targetVelocity", [](ConfigurableJoint& j) { j.SetTargetVelocity(Vector3f(4, 5, 6)); },
         [](const NxD6JointDesc& d) { EXPECT_TRUE(NxNear(Vector3f(4, 5, 6), d.driveLinearVelocity)); }},
        {"targetAngularVelocity", [](ConfigurableJoint& j) { j.SetTargetAngularVelocity(Vector3f(7, 8, 9)); },
         [](const NxD6JointDesc& d) { EXPECT_TRUE(NxNear(Vector3f(7, 8, 9), d.driveAngularVelocity)); }},
        {"targetRotation", [](ConfigurableJoint& j) { j.SetTargetRotation(Quaternionf(0, 0, 0, 2)); },
         [](const NxD6JointDesc& d)
         {
             // Unchanged, not normalized.
             EXPECT_EQ(2.0F, d.driveOrientation.w);
         }},
    };
    for (const Setting& setting : settings)
    {
        // The checks sit in lambdas that do not know their entry, so the trace adds the setting's
        // name to a failure message.
        SCOPED_TRACE(setting.name);
        setting.set(joint);
        setting.check(SavedD6(joint));
    }
    // Every setting so far rewrote the joint in place; the last setting of
    // the 26 rebuilds it.
    const NxJoint* before = joint.GetKitJoint();
    // The flag for the slerp drive, set by one of the entries, must be gone again, and the
    // unchanged pointer shows that the same kit joint was rewritten rather than replaced.
    joint.SetRotationDriveMode(0);
    EXPECT_EQ(0u, SavedD6(joint).flags);
    EXPECT_EQ(before, joint.GetKitJoint());
    joint.SetConfiguredInWorldSpace(true);
    // After the switch to world space the pointer in "before" must not be followed. The check does
    // not compare addresses either, as a new joint may be given the old one's memory.
    EXPECT_NE(nullptr, joint.GetKitJoint());
    const NxD6JointDesc rebuilt = SavedD6(joint);
    // The settings survive the rebuild.
    EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, rebuilt.xMotion);
    EXPECT_EQ(10.0F, rebuilt.zDrive.spring);
}

TEST_F(JointTest, ConfigurableJointInWorldSpaceUsesWorldAxesAndPutsTheConnectedBodyFirst)
{
    Torvu::GameObject& a = MakeBody("a", Vector3f(0, 0, 0), false);
    Torvu::GameObject& b = MakeBody("b", Vector3f(0, 3, 0), false);
    // Turned so that a's local axes differ from the world's; unrotated, the two spaces would give
    // the same frames and the test could not tell them apart.
    TransformOf(a).SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), kPi / 2.0F));
    ConfigurableJoint& joint = AddJoint<ConfigurableJoint>(a);
    joint.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    joint.SetAxis(Vector3f(0, 0, 1));
    joint.SetSecondaryAxis(Vector3f(1, 0, 0));

    // Inactive: the flag is only stored; activation makes the joint in the new space.
    a.Deactivate();
    joint.SetConfiguredInWorldSpace(true);
    EXPECT_EQ(nullptr, joint.GetKitJoint());
    a.Activate();

    Vector3f anchor, axis, normal;
    joint.CalculateGlobalHingeSpace(anchor, axis, normal);
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 1), axis)) << "world z whatever the rotation";

    NxD6JointDesc desc = SavedD6(joint);
    // In world space the connected body comes first and the joint's own body second. In the other
    // tests here, which stay in local space, actor 0 is the joint's own body.
    EXPECT_EQ(ComponentOf<Rigidbody>(b).GetActor(), desc.actor[0]);
    EXPECT_EQ(ComponentOf<Rigidbody>(a).GetActor(), desc.actor[1]);
    // Each body's frames sit with its actor: world z in b's (unrotated) frame
    // and in a's frame (turned 90 degrees about x).
    EXPECT_TRUE(NxNear(Vector3f(0, 0, 1), desc.localAxis[0]));
    // With a turned 90 degrees about x, its local y points along world z, so the expected axis in
    // a's frame is (0, 1, 0).
    EXPECT_TRUE(NxNear(TransformOf(a).InverseTransformDirection(Vector3f(0, 0, 1)), desc.localAxis[1]));
    // The anchor is a's origin, the world's (0, 0, 0). Seen from b at (0, 3, 0) that is (0, -3,
    // 0), and it stands in slot 0 because b comes first.
    EXPECT_TRUE(NxNear(Vector3f(0, -3, 0), desc.localAnchor[0]));
    EXPECT_TRUE(NxNear(Vector3f(0, 0, 0), desc.localAnchor[1]));

    // A live axis change keeps each body's frames with its actor.
    joint.SetAxis(Vector3f(0, 1, 0));
    desc = SavedD6(joint);
    EXPECT_TRUE(NxNear(Vector3f(0, 1, 0), desc.localAxis[0]));
    // World y seen from a is (0, 0, -1). Were the frames written in the usual order, with the
    // joint's own body first, this vector would end up with b's actor.
    EXPECT_TRUE(NxNear(TransformOf(a).InverseTransformDirection(Vector3f(0, 1, 0)), desc.localAxis[1]));
    EXPECT_TRUE(NxNear(Vector3f(0, -3, 0), desc.localAnchor[0]));
}

TEST_F(JointTest, FreshConfigurableJointLetsTheBodiesMoveIndependently)
{
    Torvu::GameObject& a = MakeBody("a", Vector3f(0, 0, 0), false);
    Torvu::GameObject& b = MakeBody("b", Vector3f(2, 0, 0), false);
    ConfigurableJoint& joint = AddJoint<ConfigurableJoint>(a);
    joint.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    // With all motions free, the speed of 1 over 25 steps, half a second, must carry b up by 0.5
    // while a stays where it is.
    ComponentOf<Rigidbody>(b).SetVelocity(Vector3f(0, 1, 0));
    StepPhysics(25);
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 0), TransformOf(a).GetPosition(), 0.01F));
    EXPECT_NEAR(0.5F, TransformOf(b).GetPosition().y, 0.02F);

    // Locked linear motions pull b's anchor (a's origin when the joint was
    // made, (-2, 0, 0) in b's frame) back onto a's and hold it there.
    joint.SetXMotion(ConfigurableJoint::kLocked);
    joint.SetYMotion(ConfigurableJoint::kLocked);
    joint.SetZMotion(ConfigurableJoint::kLocked);
    StepPhysics(50);
    // b had drifted up by about 0.5 when the motions were locked, so the gap starts near that size
    // and has to close to less than 0.05 within a second.
    const Vector3f gap = TransformOf(b).TransformPoint(Vector3f(-2, 0, 0)) - TransformOf(a).GetPosition();
    EXPECT_LT(Magnitude(gap), 0.05F) << gap;
}

// ---------------------------------------------------------------------------
// Stored form

std::vector<std::string> FieldNames(Object& object)
{
    TypeTree tree;
    // The names come from the tree built for the object and cover its top level only. Their order
    // is kept, so comparing the lists also pins the order in which the fields are stored.
    GenerateTypeTree(object, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_FieldName);
    return names;
}

TEST_F(JointTest, StoredFieldsOfEveryKind)
{
    Torvu::GameObject& go = MakeBody("stored", Vector3f(0, 0, 0), false);
    // With the object inactive, adding the five joints creates no kit joints.
    go.Deactivate();
    struct Case
    {
        int classID;
        std::vector<std::string> fields;
    };
    // The lists differ in what a kind stores: a fixed joint keeps neither anchor nor axis and a
    // spring joint no axis, although their setters are there. A change to any list changes the
    // stored form of that joint.
    const std::vector<Case> cases = {
        {ClassID(HingeJoint),
         {"m_GameObject", "m_ConnectedBody", "m_Anchor", "m_Axis", "m_UseSpring", "m_Spring", "m_UseMotor", "m_Motor",
          "m_UseLimits", "m_Limits", "m_BreakForce", "m_BreakTorque"}},
        {ClassID(FixedJoint), {"m_GameObject", "m_ConnectedBody", "m_BreakForce", "m_BreakTorque"}},
        {ClassID(SpringJoint),
         {"m_GameObject", "m_ConnectedBody", "m_Anchor", "m_Spring", "m_Damper", "m_MinDistance", "m_MaxDistance",
          "m_BreakForce", "m_BreakTorque"}},
        {ClassID(CharacterJoint),
         {"m_GameObject", "m_ConnectedBody", "m_Anchor", "m_Axis", "m_SwingAxis", "m_LowTwistLimit", "m_HighTwistLimit",
          "m_Swing1Limit", "m_Swing2Limit", "m_BreakForce", "m_BreakTorque"}},
        {ClassID(ConfigurableJoint),
         {"m_GameObject",
          "m_ConnectedBody",
          "m_Anchor",
          "m_Axis",
          "m_SecondaryAxis",
          "m_XMotion",
          "m_YMotion",
          "m_ZMotion",
          "m_AngularXMotion",
          "m_AngularYMotion",
          "m_AngularZMotion",
          "m_LinearLimit",
          "m_LowAngularXLimit",
          "m_HighAngularXLimit",
          "m_AngularYLimit",
          "m_AngularZLimit",
          "m_TargetPosition",
          "m_TargetVelocity",
          "m_XDrive",
          "m_YDrive",
          "m_ZDrive",
          "m_TargetRotation",
          "m_TargetAngularVelocity",
          "m_RotationDriveMode",
          "m_AngularXDrive",
          "m_AngularYZDrive",
          "m_SlerpDrive",
          "m_ProjectionMode",
          "m_ProjectionDistance",
          "m_ProjectionAngle",
          "m_ConfiguredInWorldSpace",
          "m_BreakForce",
          "m_BreakTorque"}},
    };
    for (const Case& c : cases)
    {
        // Added without a Reset, since only field names are compared here and no values.
        Torvu::Component* joint = static_cast<Torvu::Component*>(Object::Produce(c.classID));
        go.AddComponent(joint);
        EXPECT_EQ(c.fields, FieldNames(*joint)) << c.classID;
    }

    // The records' own fields.
    HingeJoint* hinge = go.QueryComponent<HingeJoint>();
    TypeTree tree;
    GenerateTypeTree(*hinge, tree);
    for (const TypeTree& child : tree.m_Children)
    {
        // Only one level further down is read. A record missing from the tree would pass the tests
        // below unseen, but the hinge's name list above already requires all three.
        std::vector<std::string> names;
        for (const TypeTree& field : child.m_Children)
            names.push_back(field.m_FieldName);
        if (child.m_FieldName == "m_Limits")
        {
            EXPECT_EQ("JointLimits", child.m_TypeName);
            // The stored order puts both stops before both bounces, unlike the record itself,
            // which keeps each stop with its own bounce and hardness. The hardness is left out.
            EXPECT_EQ((std::vector<std::string>{"min", "max", "minBounce", "maxBounce"}), names);
        }
        if (child.m_FieldName == "m_Motor")
        {
            EXPECT_EQ("JointMotor", child.m_TypeName);
            EXPECT_EQ((std::vector<std::string>{"targetVelocity", "force", "freeSpin"}), names);
        }
        if (child.m_FieldName == "m_ConnectedBody")
        {
            EXPECT_EQ("PPtr<Rigidbody>", child.m_TypeName);
        }
    }
}

TEST_F(JointTest, SerializationRoundTripThroughOurWriter)
{
    Torvu::GameObject& other = MakeBody("other", Vector3f(5, 0, 0), false);
    Torvu::GameObject& go = MakeBody("stored", Vector3f(0, 0, 0), false);
    // Inactive from here on, so the setters below only store and the test stays with the
    // components' fields until the activation at its end.
    go.Deactivate();

    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    hinge.SetConnectedBody(&ComponentOf<Rigidbody>(other));
    hinge.SetAnchor(Vector3f(1, 2, 3));
    hinge.SetAxis(Vector3f(0, 1, 0));
    hinge.SetUseSpring(true);
    hinge.SetSpring(JointSpring{4.0F, 0.5F, 45.0F});
    hinge.SetMotor(JointMotor{90.0F, 3.0F, 1});
    hinge.SetUseLimits(true);
    // The order is min, minBounce, minHardness, then the same three for max. The hardness values
    // of 0.9 and 0.8 are there to show later that they are lost.
    hinge.SetLimits(JointLimits{-20.0F, 0.1F, 0.9F, 60.0F, 0.2F, 0.8F});
    hinge.SetBreakForce(100.0F);

    ConfigurableJoint& configurable = AddJoint<ConfigurableJoint>(go);
    configurable.SetSecondaryAxis(Vector3f(0, 0, 1));
    configurable.SetAngularYMotion(ConfigurableJoint::kLimited);
    configurable.SetAngularYLimit(SoftJointLimit{33.0F, 0.1F, 0.2F, 0.3F});
    configurable.SetSlerpDrive(JointDrive{2, 5.0F, 6.0F, 7.0F});
    configurable.SetTargetRotation(Quaternionf(0, 0.6F, 0, 0.8F));
    configurable.SetConfiguredInWorldSpace(true);
    configurable.SetBreakTorque(42.0F);

    std::vector<std::uint8_t> hingeBytes;
    std::vector<std::uint8_t> configurableBytes;
    // Both objects are written before either is overwritten, so the bytes hold the values set
    // above.
    WriteObjectToVector(hinge, hingeBytes);
    WriteObjectToVector(configurable, configurableBytes);

    // Overwrite everything, then read the stored form back.
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    // Each value is replaced by a different one, so a field that the reader missed would still
    // show the replacement in the checks below.
    hinge.SetAnchor(Vector3f(0, 0, 0));
    hinge.SetAxis(Vector3f(1, 0, 0));
    hinge.SetUseSpring(false);
    hinge.SetSpring(JointSpring());
    hinge.SetMotor(JointMotor());
    hinge.SetUseLimits(false);
    // The hardness of 0.5 set here is what remains after the read, since the stored bytes hold
    // none to replace it.
    hinge.SetLimits(JointLimits{0, 0, 0.5F, 0, 0, 0.5F});
    hinge.SetBreakForce(kInfinity);
    configurable.Reset();
    configurable.SetConfiguredInWorldSpace(false);
    // Reset leaves the break limits alone, so the torque of 42 has to be overwritten separately.
    configurable.SetBreakTorque(kInfinity);

    // The reader returns how many bytes it used. Matching the full size means that reading and
    // writing agree on the layout, with nothing left over.
    EXPECT_EQ(static_cast<int>(hingeBytes.size()), ReadObjectFromVector(hinge, hingeBytes));
    EXPECT_EQ(static_cast<int>(configurableBytes.size()), ReadObjectFromVector(configurable, configurableBytes));

    EXPECT_EQ(&ComponentOf<Rigidbody>(other), hinge.GetConnectedBody());
    EXPECT_EQ(Vector3f(1, 2, 3), hinge.GetAnchor());
    EXPECT_EQ(Vector3f(0, 1, 0), hinge.GetAxis());
    EXPECT_TRUE(hinge.GetUseSpring());
    EXPECT_EQ(45.0F, hinge.GetSpring().targetPosition);
    EXPECT_EQ(0.5F, hinge.GetSpring().damper);
    EXPECT_EQ(90.0F, hinge.GetMotor().targetVelocity);
    EXPECT_EQ(1, hinge.GetMotor().freeSpin);
    // The motor was given values but was not enabled, and the two must stay apart in the stored
    // form too.
    EXPECT_FALSE(hinge.GetUseMotor());
    EXPECT_TRUE(hinge.GetUseLimits());
    EXPECT_EQ(-20.0F, hinge.GetLimits().min);
    EXPECT_EQ(60.0F, hinge.GetLimits().max);
    EXPECT_EQ(0.2F, hinge.GetLimits().maxBounce);
    EXPECT_EQ(0.5F, hinge.GetLimits().minHardness) << "hardness is not stored";
    EXPECT_EQ(100.0F, hinge.GetBreakForce());
    // The torque limit of the hinge was not set, so this shows that infinity passes through the
    // stored form unchanged.
    EXPECT_EQ(kInfinity, hinge.GetBreakTorque());

    EXPECT_EQ(Vector3f(0, 0, 1), configurable.GetSecondaryAxis());
    EXPECT_EQ(ConfigurableJoint::kLimited, configurable.GetAngularYMotion());
    EXPECT_EQ(33.0F, configurable.GetAngularYLimit().limit);
    EXPECT_EQ(0.3F, configurable.GetAngularYLimit().damper);
    EXPECT_EQ(2, configurable.GetSlerpDrive().mode);
    EXPECT_EQ(7.0F, configurable.GetSlerpDrive().maximumForce);
    EXPECT_EQ(0.6F, configurable.GetTargetRotation().y);
    EXPECT_TRUE(configurable.GetConfiguredInWorldSpace());
    EXPECT_EQ(42.0F, configurable.GetBreakTorque());

    // Loaded into an active object, the joints create their kit joints.
    hinge.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(nullptr, hinge.GetKitJoint()) << "inactive";
    // Activation makes the kit joints. The awake that follows then meets a joint that is already
    // there and must still end with one tied to the other body, with the limit and spring bits set
    // and the motor bit clear.
    go.Activate();
    hinge.AwakeFromLoad(kDidLoadFromDisk);
    const NxRevoluteJointDesc desc = SavedHinge(hinge);
    EXPECT_EQ(ComponentOf<Rigidbody>(other).GetActor(), desc.actor[1]);
    EXPECT_EQ(NxU32(NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED), desc.flags);
}

// A character joint as a file may hold it, limits out of range.
struct StoredCharacterJoint
{
    // The type tree made from this struct describes the bytes to the reader, so the type string,
    // field names and order follow those of the real character joint.
    static const char* GetTypeString() { return "CharacterJoint"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The members are pointers to plain objects, so the type names of the real fields are
        // given by hand to make the tree look like the real one.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        transfer.TransferWithTypeString(m_ConnectedBody, "m_ConnectedBody", "PPtr<Rigidbody>");
        TRANSFER(m_Anchor);
        TRANSFER(m_Axis);
        TRANSFER(m_SwingAxis);
        TRANSFER(m_LowTwistLimit);
        TRANSFER(m_HighTwistLimit);
        TRANSFER(m_Swing1Limit);
        TRANSFER(m_Swing2Limit);
        TRANSFER(m_BreakForce);
        TRANSFER(m_BreakTorque);
    }
    PPtr<Object> m_GameObject;
    PPtr<Object> m_ConnectedBody;
    Vector3f m_Anchor = Vector3f(0, 0, 0);
    Vector3f m_Axis = Vector3f(1, 0, 0);
    Vector3f m_SwingAxis = Vector3f(0, 1, 0);
    // All four limits lie outside what the component accepts: the twist limits should end at -180
    // and 180, the swing limits at 180 and 0.
    SoftJointLimit m_LowTwistLimit{-270.0F, 0.1F, 0, 0};
    SoftJointLimit m_HighTwistLimit{400.0F, 0, 0, 0};
    SoftJointLimit m_Swing1Limit{200.0F, 0, 0, 0};
    SoftJointLimit m_Swing2Limit{-5.0F, 0, 0, 0};
    float m_BreakForce = 10.0F;
    float m_BreakTorque = 20.0F;
};

TEST_F(JointTest, CheckConsistencyClampsLimitsFromFiles)
{
    Torvu::GameObject& go = MakeBody("loaded", Vector3f(0, 0, 0), false);
    go.Deactivate();
    CharacterJoint& joint = AddJoint<CharacterJoint>(go);

    StoredCharacterJoint stored;
    // Reading also replaces the joint's own link to its game object, so the stored form has to
    // name the object the joint is on.
    stored.m_GameObject = PPtr<Object>(&go);
    TypeTree tree;
    GenerateTypeTreeForData(stored, "CharacterJoint", tree);
    std::vector<std::uint8_t> data;
    WriteDataToVector(stored, data);
    // The tree travels with the bytes because they were written from another type than the one
    // that reads them.
    SafeReadObjectFromBuffer(joint, tree, data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(200.0F, joint.GetSwing1Limit().limit) << "read as stored";

    // Reading takes the numbers as they are, and clamping is this separate step. It runs before
    // the activation below, so the kit joint is built from limits within range.
    joint.CheckConsistency();
    EXPECT_EQ(-180.0F, joint.GetLowTwistLimit().limit);
    // Only the angle of a limit is clamped; the bounce stored with it stays.
    EXPECT_EQ(0.1F, joint.GetLowTwistLimit().bouncyness);
    EXPECT_EQ(180.0F, joint.GetHighTwistLimit().limit);
    EXPECT_EQ(180.0F, joint.GetSwing1Limit().limit);
    EXPECT_EQ(0.0F, joint.GetSwing2Limit().limit);
    EXPECT_EQ(10.0F, joint.GetBreakForce());

    go.Activate();
    const NxD6JointDesc desc = SavedD6(joint);
    EXPECT_FLOAT_EQ(-kPi, desc.twistLimit.low.value);
    EXPECT_FLOAT_EQ(kPi, desc.twistLimit.high.value);
    EXPECT_FLOAT_EQ(kPi, desc.swing1Limit.value);
}

TEST_F(JointTest, OtherKindsClampTheirLimitsToo)
{
    Torvu::GameObject& go = MakeBody("clamped", Vector3f(0, 0, 0), false);
    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    // The hinge limits are held to -180 to 180 degrees by the setter itself, so scripts need no
    // consistency check afterwards.
    hinge.SetLimits(JointLimits{-400.0F, 0, 0, 270.0F, 0, 0});
    EXPECT_EQ(-180.0F, hinge.GetLimits().min);
    EXPECT_EQ(180.0F, hinge.GetLimits().max);

    ConfigurableJoint& configurable = AddJoint<ConfigurableJoint>(go);
    // A linear limit is a distance and may not be negative, so -2 becomes 0. The angular z limit
    // is cut from 500 to 180, and the low x limit, which may be negative, from -300 to -180.
    configurable.SetLinearLimit(SoftJointLimit{-2.0F, 0, 0, 0});
    configurable.SetAngularZLimit(SoftJointLimit{500.0F, 0, 0, 0});
    configurable.SetLowAngularXLimit(SoftJointLimit{-300.0F, 0, 0, 0});
    EXPECT_EQ(0.0F, configurable.GetLinearLimit().limit);
    EXPECT_EQ(180.0F, configurable.GetAngularZLimit().limit);
    EXPECT_EQ(-180.0F, configurable.GetLowAngularXLimit().limit);
}

TEST_F(JointTest, NonFiniteValuesFromScriptsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Torvu::GameObject& go = MakeBody("guarded", Vector3f(0, 0, 0), false);
    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    LogCapture log;
    // A single NaN component is enough to have the whole vector refused, so the axis keeps its
    // reset value of (1, 0, 0).
    hinge.SetAxis(Vector3f(nan, 0, 0));
    hinge.SetAnchor(Vector3f(0, kInfinity, 0));
    // For a break limit only NaN is refused. Infinity is a proper value there, and it is what the
    // joint keeps from its reset.
    hinge.SetBreakForce(nan);
    // One message for each refused setter, with exactly this text. The mode is taken from the
    // first entry, so all three must have been logged with the same one.
    EXPECT_EQ(3, log.CountExact("Invalid parameter because it was infinity or nan.", log.Entries()[0].mode))
        << log.Dump();
    EXPECT_EQ(Vector3f(1, 0, 0), hinge.GetAxis());
    EXPECT_EQ(Vector3f(0, 0, 0), hinge.GetAnchor());
    EXPECT_EQ(kInfinity, hinge.GetBreakForce());
}

// ---------------------------------------------------------------------------
// Bodies that come and go, and re-creation

TEST_F(JointTest, LiveFramesFollowTheKitJointsActorsWhenTheConnectedObjectIsActivatedLater)
{
    PhysicsObjectScope local;
    Torvu::GameObject& a = local.Make("a", {ClassID(Rigidbody)}, Vector3f(0, 0, 0));
    ComponentOf<Rigidbody>(a).SetUseGravity(false);
    // Made inactive, so b has no actor yet when the hinge is connected to it, and the joint is
    // tied to the world for the time being.
    Torvu::GameObject& b = local.Make("b", {ClassID(Rigidbody)}, Vector3f(5, 0, 0), nullptr, false);
    ComponentOf<Rigidbody>(b).SetUseGravity(false);
    HingeJoint& hinge = AddJoint<HingeJoint>(a);
    hinge.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    EXPECT_EQ(nullptr, SavedHinge(hinge).actor[1]);

    // b's new actor makes the joint again, now tied to it.
    b.Activate();
    hinge.SetAnchor(Vector3f(1, 0, 0));
    const NxRevoluteJointDesc desc = SavedHinge(hinge);
    EXPECT_EQ(ComponentOf<Rigidbody>(b).GetActor(), desc.actor[1]);
    // The anchor at world (1, 0, 0), seen from b at (5, 0, 0), is (-4, 0, 0). A joint still tied
    // to the world would have (1, 0, 0) here.
    EXPECT_TRUE(NxNear(Vector3f(-4, 0, 0), desc.localAnchor[1]));
    EXPECT_TRUE(NxNear(Vector3f(1, 0, 0), desc.localAnchor[0]));

    // The frames were made from the present poses, so the joint has no error to correct and
    // neither body may move.
    StepPhysics(25);
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 0), TransformOf(a).GetPosition(), 0.02F)) << TransformOf(a).GetPosition();
    EXPECT_TRUE(Vector3Near(Vector3f(5, 0, 0), TransformOf(b).GetPosition(), 0.02F)) << TransformOf(b).GetPosition();
}

TEST_F(JointTest, JointHoldsAgainAfterItsConnectedObjectIsDeactivatedAndActivated)
{
    Torvu::GameObject& a = MakeBody("hanging", Vector3f(0, 0, 0), true);
    Torvu::GameObject& b = MakeBody("holder", Vector3f(0, 1, 0), false);
    // Kinematic, so the weight hanging on the joint does not drag the holder down.
    ComponentOf<Rigidbody>(b).SetIsKinematic(true);
    FixedJoint& joint = AddJoint<FixedJoint>(a);
    joint.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    // The reference count while the joint is whole; after the holder has gone and come back, the
    // number has to be the same again.
    const NxU32 joints = GetDynamicsScene().getNbJoints();
    StepPhysics(10);
    EXPECT_TRUE(Vector3Near(Vector3f(0, 0, 0), TransformOf(a).GetPosition(), 0.02F)) << TransformOf(a).GetPosition();

    // The kit unbinds the joint with b's actor: a falls.
    b.Deactivate();
    StepPhysics(5);
    const float fallen = TransformOf(a).GetPosition().y;
    EXPECT_LT(fallen, -0.05F);

    // b's new actor re-creates the joint, welded where a is now.
    b.Activate();
    // ASSERT, because the following lines use the kit joint and cannot go on without one.
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_EQ(NX_JS_SIMULATING, joint.GetKitJoint()->getState());
    const NxD6JointDesc desc = SavedD6(joint);
    EXPECT_EQ(ComponentOf<Rigidbody>(a).GetActor(), desc.actor[0]);
    EXPECT_EQ(ComponentOf<Rigidbody>(b).GetActor(), desc.actor[1]);
    EXPECT_EQ(joints, GetDynamicsScene().getNbJoints()) << "the unbound kit joint was released";
    StepPhysics(20);
    // The new joint holds a at the height it had fallen to and does not draw it back up to 0. Its
    // frames were taken from the poses at its re-creation.
    EXPECT_NEAR(fallen, TransformOf(a).GetPosition().y, 0.03F);
}

TEST_F(JointTest, RecreatingASimulatingJointWithTheSameBodiesKeepsItsFrames)
{
    Torvu::GameObject& a = MakeBody("a", Vector3f(0, 0, 0), false);
    Torvu::GameObject& b = MakeBody("b", Vector3f(1, 0, 0), false);
    HingeJoint& hinge = AddJoint<HingeJoint>(a);
    hinge.SetAnchor(Vector3f(0.5F, 0, 0));
    hinge.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    FixedJoint& weld = AddJoint<FixedJoint>(a);
    weld.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    const NxRevoluteJointDesc hingeBefore = SavedHinge(hinge);
    const NxD6JointDesc weldBefore = SavedD6(weld);

    // b is moved and turned away, then the same body is set again.
    TransformOf(b).SetPosition(Vector3f(1, 0, 2));
    TransformOf(b).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7F));
    // The kit joint is still simulating between the same two actors, so setting the same body
    // again takes over its frames. Taken from the present poses instead, they would make b's
    // displacement the new rest pose.
    hinge.SetConnectedBody(&ComponentOf<Rigidbody>(b));
    weld.SetConnectedBody(&ComponentOf<Rigidbody>(b));

    const NxRevoluteJointDesc hingeAfter = SavedHinge(hinge);
    const NxD6JointDesc weldAfter = SavedD6(weld);
    for (int i = 0; i < 2; i++)
    {
        // Anchor, axis and normal are compared on both bodies and for both kinds of joint, since a
        // change in any one of them would alter the pose the joint pulls towards.
        const Vector3f anchor = NxToVec3(hingeBefore.localAnchor[i]);
        EXPECT_TRUE(NxNear(anchor, hingeAfter.localAnchor[i])) << i;
        EXPECT_TRUE(NxNear(NxToVec3(hingeBefore.localAxis[i]), hingeAfter.localAxis[i])) << i;
        EXPECT_TRUE(NxNear(NxToVec3(hingeBefore.localNormal[i]), hingeAfter.localNormal[i])) << i;
        EXPECT_TRUE(NxNear(NxToVec3(weldBefore.localAnchor[i]), weldAfter.localAnchor[i])) << i;
        EXPECT_TRUE(NxNear(NxToVec3(weldBefore.localAxis[i]), weldAfter.localAxis[i])) << i;
        EXPECT_TRUE(NxNear(NxToVec3(weldBefore.localNormal[i]), weldAfter.localNormal[i])) << i;
    }

    // Both pull the pair back to the relative pose of their creation.
    StepPhysics(100);
    // b started 2 units along z and 0.7 radians away from its place. Within two seconds the kept
    // frames must bring it back to one unit along a's x, with both rotations alike.
    const Vector3f offset = TransformOf(a).InverseTransformPoint(TransformOf(b).GetPosition());
    EXPECT_TRUE(Vector3Near(Vector3f(1, 0, 0), offset, 0.05F)) << offset;
    EXPECT_TRUE(SameRotationWithin(TransformOf(a).GetRotation(), TransformOf(b).GetRotation(), 0.03F));
}

TEST_F(JointTest, CharacterJointDriveOrientationOnARotatedObjectWithItsOwnSwingAxis)
{
    // Turned 90 degrees about z: the joint axis (local x) points along world
    // y, the swing axis (local z) along world z.
    Torvu::GameObject& go = MakeBody("limb", Vector3f(0, 0, 0), false);
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2.0F);
    TransformOf(go).SetRotation(rotation);
    // Made by hand instead of with AddJoint, because the swing axis has to be set after the reset
    // but before AddComponent creates the kit joint from it.
    CharacterJoint& joint = static_cast<CharacterJoint&>(*Object::Produce(CharacterJoint::GetClassIDStatic()));
    joint.Reset();
    joint.SetSwingAxis(Vector3f(0, 0, 1));
    go.AddComponent(&joint);

    // The configuration rotation takes the world joint axes (y, z, x) onto
    // x, y, z, after undoing the object's rotation.
    const Quaternionf toJoint = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 1)), -2.0F * kPi / 3.0F);
    // The rightmost factor acts first, so the object's rotation is undone before toJoint applies.
    // On its own, toJoint turns by -120 degrees about (1, 1, 1), which takes y to x, z to y and x
    // to z.
    EXPECT_TRUE(SameRotationWithin(toJoint * Conjugate(rotation), joint.GetConfigurationRotation(), 1e-4F));

    // The goal is the pose at creation: the kit gets C conj(T) conj(C), here
    // the undone object rotation seen in the joint's axes, -90 degrees about y.
    NxD6JointDesc desc = SavedD6(joint);
    // With T equal to the object's rotation R and C = J conj(R), the product shortens to J conj(R)
    // conj(J). conj(R) is -90 degrees about z, and J, the toJoint above, takes z to y, hence -90
    // about y.
    EXPECT_TRUE(SameRotationWithin(AxisAngleToQuaternion(Vector3f(0, 1, 0), -kPi / 2.0F),
                                   NxToQuat(desc.driveOrientation), 1e-4F))
        << NxToQuat(desc.driveOrientation);
    // The axis and normal are given in the body's own frame, so they read as they were set, and
    // the object's rotation does not show in them.
    EXPECT_TRUE(NxNear(Vector3f(1, 0, 0), desc.localAxis[0]));
    EXPECT_TRUE(NxNear(Vector3f(0, 0, 1), desc.localNormal[0]));

    // A target turned further about the world joint axis (y): worked by
    // hand, J conj(R) conj(Q R) R conj(J) = (-90 about y)(-0.4 about z).
    const Quaternionf further = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.4F) * rotation;
    joint.SetTargetRotation(further);
    desc = SavedD6(joint);
    const Quaternionf c = joint.GetConfigurationRotation();
    // The first check uses the joint's own configuration rotation and so tests only the formula.
    // The second gives the result in plain numbers and does not depend on that rotation.
    EXPECT_TRUE(SameRotationWithin(c * Conjugate(further) * Conjugate(c), NxToQuat(desc.driveOrientation), 1e-4F));
    // The extra turn of 0.4 is about world y. Undoing the object's rotation takes y to local x,
    // and toJoint takes x to z, so it arrives as -0.4 about z.
    EXPECT_TRUE(SameRotationWithin(AxisAngleToQuaternion(Vector3f(0, 1, 0), -kPi / 2.0F) *
                                       AxisAngleToQuaternion(Vector3f(0, 0, 1), -0.4F),
                                   NxToQuat(desc.driveOrientation), 1e-3F))
        << NxToQuat(desc.driveOrientation);
}

TEST_F(JointTest, HingeVelocityReadsInDegreesPerSecond)
{
    Torvu::GameObject& go = MakeBody("wheel", Vector3f(0, 0, 0), false);
    HingeJoint& hinge = AddJoint<HingeJoint>(go);
    hinge.SetAnchor(Vector3f(0, 0, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    JointMotor motor;
    // Given in degrees per second. The high force brings the body to this speed well within the 50
    // steps.
    motor.targetVelocity = 90.0F;
    motor.force = 1000.0F;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    StepPhysics(50);
    EXPECT_NEAR(90.0F, hinge.GetVelocity(), 3.0F);
    // The body reports radians per second, about 1.57 here, and times 180 / pi that is 90. The
    // sign is dropped, as this check is only about the size.
    EXPECT_NEAR(90.0F, std::fabs(ComponentOf<Rigidbody>(go).GetAngularVelocity().z) * 180.0F / kPi, 3.0F);
}

TEST_F(JointTest, SpringJointWithNoRangeAndSettingsKeptByDistanceChanges)
{
    Torvu::GameObject& go = MakeBody("sprung", Vector3f(0, 0, 0), false);
    SpringJoint& spring = AddJoint<SpringJoint>(go);
    spring.SetSpring(500.0F);
    spring.SetDamper(20.0F);
    // With both distances at 0 there is no free range left, so the spring pulls as soon as the two
    // anchor points are apart.
    spring.SetMinDistance(0.0F);
    spring.SetMaxDistance(0.0F);
    NxDistanceJointDesc desc = SavedDistance(spring);
    EXPECT_EQ(0.0F, desc.minDistance);
    EXPECT_EQ(0.0F, desc.maxDistance);
    EXPECT_EQ(500.0F, desc.spring.spring);
    EXPECT_EQ(20.0F, desc.spring.damper);
    const NxU32 flags = desc.flags;
    // A distance of 0 must not be taken as "switched off": the same three bits are set as for a
    // joint with a range.
    EXPECT_EQ(NxU32(7), flags & 7u);

    // The spring pulls the two anchor points back together.
    TransformOf(go).SetPosition(Vector3f(0, 0, 2));
    StepPhysics(200);
    EXPECT_LT(Magnitude(TransformOf(go).GetPosition()), 0.1F) << TransformOf(go).GetPosition();

    // Widening the range rewrites the distances of the live joint. Spring, damper and flags have
    // to come through that unchanged.
    spring.SetMaxDistance(3.0F);
    desc = SavedDistance(spring);
    EXPECT_EQ(0.0F, desc.minDistance);
    EXPECT_EQ(3.0F, desc.maxDistance);
    EXPECT_EQ(500.0F, desc.spring.spring);
    EXPECT_EQ(20.0F, desc.spring.damper);
    EXPECT_EQ(flags, desc.flags);
}

TEST_F(JointTest, JointOnAnObjectDeactivatedBeforeItsBreakIsDeliveredGetsNoMessageAndIsDestroyed)
{
    // Two joints break in the same step; whichever message comes first
    // deactivates the other object, which then gets none.
    Torvu::GameObject& x = scope.MakeListening("x", {ClassID(Rigidbody)}, Vector3f(0, 0, 0));
    Torvu::GameObject& y = scope.MakeListening("y", {ClassID(Rigidbody)}, Vector3f(10, 0, 0));
    // Each callback runs inside the delivery of its own object's message, so the other object goes
    // inactive while its break is still waiting to be delivered.
    ProbeOf(x)->m_OnMessage = [&](PhysicsMessageProbe&, const PhysicsMessageRecord&) { y.Deactivate(); };
    ProbeOf(y)->m_OnMessage = [&](PhysicsMessageProbe&, const PhysicsMessageRecord&) { x.Deactivate(); };
    int jointIDs[2];
    Torvu::GameObject* objects[2] = {&x, &y};
    for (int i = 0; i < 2; i++)
    {
        FixedJoint& joint = AddJoint<FixedJoint>(*objects[i]);
        joint.SetAnchor(Vector3f(-2, 0, 0));
        // The body's weight of about 9.81 N exceeds this limit, so both joints give way in the one
        // step below.
        joint.SetBreakForce(5.0F);
        jointIDs[i] = joint.GetInstanceID();
    }

    StepPhysics(1);
    // The order of the two breaks is left open. Whichever object is still active must be the one
    // that got its message, and the log may hold no other line.
    EXPECT_EQ(std::vector<std::string>{x.IsActive() ? "x:OnJointBreak" : "y:OnJointBreak"},
              PhysicsMessageProbe::LogLines());
    EXPECT_NE(x.IsActive(), y.IsActive());
    for (int i = 0; i < 2; i++)
    {
        // Both joints must be gone, including the one whose break was not announced; otherwise a
        // broken joint would stay on the deactivated object.
        EXPECT_EQ(nullptr, Object::IDToPointer(jointIDs[i])) << i;
        EXPECT_EQ(nullptr, objects[i]->QueryComponent<Joint>()) << i;
    }
}

} // namespace
