// The physics kit's joints: revolute limits, motor and spring, distance
// ranges, locked six-degree joints, breaking, world frames, the
// centre-of-mass offset, descriptions saved and loaded, and actors released
// under a joint.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Tests/External/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace PhysicsKitTesting;

class BreakRecorder : public NxUserNotify
{
public:
    bool onJointBreak(float breakingImpulse, NxJoint& joint) override
    {
        impulses.push_back(breakingImpulse);
        joints.push_back(&joint);
        states.push_back(joint.getState());
        return answer;
    }
    void onWake(NxActor**, NxU32) override {}
    void onSleep(NxActor**, NxU32) override {}
    bool answer = true;
    std::vector<float> impulses;
    std::vector<NxJoint*> joints;
    std::vector<NxJointState> states;
};

class PhysicsKitJointTest : public KitSceneTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(KitSceneTest::SetUp());
        scene->setUserNotify(&notify);
    }

    // A unit cube of mass 1 (inertia 1/6 about each axis).
    NxActor* box(const NxVec3& position, NxU32 bodyFlags = 0, const NxQuat& rotation = NxQuat())
    {
        NxBoxShapeDesc shape;
        shape.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
        NxBodyDesc body;
        body.mass = 1.0F;
        body.flags = bodyFlags;
        body.angularDamping = 0.0F;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        desc.body = &body;
        desc.globalPose.t = position;
        desc.globalPose.M.fromQuat(rotation);
        NxActor* actor = scene->createActor(desc);
        if (actor != nullptr)
        {
            actor->updateMassFromShapes(0.0F, 1.0F);
        }
        return actor;
    }

    // A revolute joint of the actor to the world about a world axis through
    // a world anchor.
    NxRevoluteJointDesc hingeToWorld(NxActor* actor, const NxVec3& anchor, const NxVec3& axis)
    {
        NxRevoluteJointDesc desc;
        desc.actor[0] = actor;
        desc.setGlobalAnchor(anchor);
        desc.setGlobalAxis(axis);
        return desc;
    }

    BreakRecorder notify;
};

// ---------------------------------------------------------------------------
// Revolute joints

TEST_F(PhysicsKitJointTest, HingeStopsAtItsLimit)
{
    // A box at +x swings down about +z: its angle goes negative. Without the
    // limit it passes -0.5 by far; with it it stays there.
    struct Case
    {
        bool limited;
        float lowest; // the bound the smallest angle must stay above
        float reachesBelow;
    };
    // It hits the stop at about 2.4 per second: the stop gives by about a
    // step's travel, then pushes back.
    const Case cases[] = {{true, -0.6F, -0.45F}, {false, -10.0F, -1.2F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limited ? "limited" : "free");
        NxActor* actor = box(NxVec3(1.5F, 0.0F, 0.0F));
        ASSERT_NE(nullptr, actor);
        NxRevoluteJointDesc desc = hingeToWorld(actor, NxVec3(0.0F, 0.0F, 0.0F), NxVec3(0.0F, 0.0F, 1.0F));
        desc.limit.low.value = -0.5F;
        desc.limit.high.value = 0.5F;
        desc.flags = c.limited ? NX_RJF_LIMIT_ENABLED : 0;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        NxRevoluteJoint* hinge = joint->isRevoluteJoint();
        ASSERT_NE(nullptr, hinge);
        EXPECT_NEAR(0.0F, hinge->getAngle(), 1e-5F);
        float smallest = 0.0F;
        for (int i = 0; i < 60; ++i)
        {
            step();
            smallest = std::min(smallest, hinge->getAngle());
        }
        EXPECT_GT(smallest, c.lowest);
        EXPECT_LT(smallest, c.reachesBelow);
        if (c.limited)
        {
            // Resting against the stop.
            step(100);
            EXPECT_NEAR(-0.5F, hinge->getAngle(), 0.02F);
        }
        // The pivot stays at the anchor: the box's centre keeps its radius.
        EXPECT_NEAR(1.5F, actor->getGlobalPosition().magnitude(), 0.02F);
        scene->releaseJoint(*joint);
        scene->releaseActor(*actor);
    }
}

TEST_F(PhysicsKitJointTest, MotorDrivesTowardsItsTargetVelocityWithBoundedTorque)
{
    NxActor* actor = box(NxVec3(0.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
    NxRevoluteJointDesc desc = hingeToWorld(actor, NxVec3(0.0F, 0.0F, 0.0F), NxVec3(0.0F, 1.0F, 0.0F));
    desc.motor = NxMotorDesc(2.0F, 1.0F);
    desc.flags = NX_RJF_MOTOR_ENABLED;
    NxRevoluteJoint* hinge = scene->createJoint(desc)->isRevoluteJoint();
    ASSERT_NE(nullptr, hinge);
    // One step: a torque of 1 on an inertia of 1/6 for 0.02 s.
    step();
    EXPECT_NEAR(0.12F, hinge->getVelocity(), 0.01F);
    EXPECT_NEAR(0.12F, actor->getAngularVelocity().y, 0.01F);
    step(100);
    EXPECT_NEAR(2.0F, hinge->getVelocity(), 0.02F);
    EXPECT_GT(hinge->getAngle() != 0.0F ? 1 : 0, 0);

    // Turned around live, with a force to do it at once.
    hinge->setMotor(NxMotorDesc(-1.0F, 1000.0F));
    step(2);
    EXPECT_NEAR(-1.0F, hinge->getVelocity(), 0.02F);
    // Motor off: the hinge keeps turning freely.
    hinge->setFlags(0);
    step(10);
    EXPECT_NEAR(-1.0F, hinge->getVelocity(), 0.02F);
}

TEST_F(PhysicsKitJointTest, FreeSpinningMotorDrivesButDoesNotBrake)
{
    struct Case
    {
        NxU32 freeSpin;
        float start;
        float expected;
    };
    const Case cases[] = {{0, 5.0F, 2.0F}, {1, 5.0F, 5.0F}, {1, 0.0F, 2.0F}};
    for (const Case& c : cases)
    {
        NxActor* actor = box(NxVec3(0.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
        actor->setAngularVelocity(NxVec3(0.0F, c.start, 0.0F));
        NxRevoluteJointDesc desc = hingeToWorld(actor, NxVec3(0.0F, 0.0F, 0.0F), NxVec3(0.0F, 1.0F, 0.0F));
        desc.motor = NxMotorDesc(2.0F, 10.0F, c.freeSpin);
        desc.flags = NX_RJF_MOTOR_ENABLED;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        step(50);
        EXPECT_NEAR(c.expected, joint->isRevoluteJoint()->getVelocity(), 0.05F);
        scene->releaseJoint(*joint);
        scene->releaseActor(*actor);
    }
}

TEST_F(PhysicsKitJointTest, SpringPullsTheHingeTowardsItsTarget)
{
    NxActor* actor = box(NxVec3(0.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
    NxRevoluteJointDesc desc = hingeToWorld(actor, NxVec3(0.0F, 0.0F, 0.0F), NxVec3(0.0F, 1.0F, 0.0F));
    desc.spring = NxSpringDesc(5.0F, 1.0F, 0.8F);
    desc.flags = NX_RJF_SPRING_ENABLED;
    NxRevoluteJoint* hinge = scene->createJoint(desc)->isRevoluteJoint();
    ASSERT_NE(nullptr, hinge);
    step(10);
    EXPECT_GT(hinge->getAngle(), 0.05F);
    step(400);
    EXPECT_NEAR(0.8F, hinge->getAngle(), 0.03F);
    // The angle is the body's own rotation about the axis.
    NxQuat q = actor->getGlobalOrientationQuat();
    EXPECT_NEAR(0.8F, 2.0F * std::atan2(q.y, q.w), 0.03F);
}

// ---------------------------------------------------------------------------
// Distance joints

TEST_F(PhysicsKitJointTest, DistanceJointHoldsItsRange)
{
    struct Case
    {
        const char* name;
        NxVec3 start;    // the box's centre; the anchor is the world origin
        NxVec3 velocity; // thrown
        NxU32 flags;
        float spring;
        float expected; // the distance after settling
        float tolerance;
    };
    const Case cases[] = {
        // Hangs at the maximum.
        {"max", NxVec3(0.0F, -1.5F, 0.0F), NxVec3(), NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED, 0.0F,
         2.0F, 0.03F},
        // Thrown up towards the anchor, it stops at the minimum, then falls
        // back to hang at the maximum.
        {"min then max", NxVec3(0.0F, -1.5F, 0.0F), NxVec3(0.0F, 20.0F, 0.0F),
         NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED, 0.0F, 2.0F, 0.03F},
        // With the spring the range is soft: it hangs where the spring
        // carries the weight, 9.81 / 50 past the maximum.
        {"spring", NxVec3(0.0F, -1.5F, 0.0F), NxVec3(),
         NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED, 50.0F, 2.0F + 9.81F / 50.0F,
         0.03F},
        // No ends enabled: it falls away.
        {"off", NxVec3(0.0F, -1.5F, 0.0F), NxVec3(), 0, 0.0F, 1.5F + 0.5F * 9.81F * 9.0F, 0.5F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxActor* actor = box(c.start);
        actor->setLinearVelocity(c.velocity);
        NxDistanceJointDesc desc;
        desc.actor[0] = actor;
        desc.localAnchor[1] = NxVec3(0.0F, 0.0F, 0.0F); // world
        desc.minDistance = 1.0F;
        desc.maxDistance = 2.0F;
        desc.spring = NxSpringDesc(c.spring, c.spring > 0.0F ? 10.0F : 0.0F);
        desc.flags = c.flags;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        ASSERT_NE(nullptr, joint->isDistanceJoint());
        float nearest = 100.0F;
        for (int i = 0; i < 150; ++i)
        {
            step();
            nearest = std::min(nearest, actor->getGlobalPosition().magnitude());
        }
        if (c.velocity.y > 0.0F)
        {
            EXPECT_GT(nearest, 0.9F);
            EXPECT_LT(nearest, 1.1F);
        }
        EXPECT_NEAR(c.expected, actor->getGlobalPosition().magnitude(), c.tolerance);
        scene->releaseJoint(*joint);
        scene->releaseActor(*actor);
    }
}

TEST_F(PhysicsKitJointTest, DistanceDescriptionsWithNegativeValuesAreRefused)
{
    NxActor* actor = box(NxVec3(0.0F, 0.0F, 0.0F));
    NxDistanceJointDesc good;
    good.actor[0] = actor;
    good.maxDistance = 1.0F;
    good.flags = NX_DJF_MAX_DISTANCE_ENABLED;
    NxDistanceJoint* joint = scene->createJoint(good)->isDistanceJoint();
    ASSERT_NE(nullptr, joint);
    struct Case
    {
        float minDistance, maxDistance, spring, damper;
    };
    const Case cases[] = {{-1.0F, 1.0F, 0.0F, 0.0F},
                          {0.0F, -1.0F, 0.0F, 0.0F},
                          {0.0F, 1.0F, -1.0F, 0.0F},
                          {0.0F, 1.0F, 0.0F, -1.0F},
                          {2.0F, 1.0F, 0.0F, 0.0F}};
    for (const Case& c : cases)
    {
        NxDistanceJointDesc desc = good;
        desc.minDistance = c.minDistance;
        desc.maxDistance = c.maxDistance;
        desc.spring = NxSpringDesc(c.spring, c.damper);
        desc.flags = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED;
        const size_t errors = stream.errors.size();
        EXPECT_EQ(nullptr, scene->createJoint(desc));
        EXPECT_FALSE(joint->loadFromDesc(desc));
        EXPECT_EQ(errors + 2, stream.errors.size());
    }
    NxDistanceJointDesc saved;
    joint->saveToDesc(saved);
    EXPECT_EQ(1.0F, saved.maxDistance);
    EXPECT_EQ(1U, scene->getNbJoints());
}

// ---------------------------------------------------------------------------
// Six-degree joints

NxD6JointDesc LockedDesc()
{
    NxD6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    return desc;
}

TEST_F(PhysicsKitJointTest, LockedJointWeldsBodiesInTheirRelativePose)
{
    NxActor* a = box(NxVec3(0.0F, 0.0F, 0.0F), 0, AxisAngle(NxVec3(0.0F, 0.0F, 1.0F), 0.3F));
    NxActor* b = box(NxVec3(1.2F, 0.4F, 0.0F), 0, AxisAngle(NxVec3(0.0F, 1.0F, 0.0F), -0.4F));
    // Welded to the world, a does not fall; b, welded to a, neither.
    NxD6JointDesc toWorld = LockedDesc();
    toWorld.actor[0] = a;
    toWorld.setGlobalAnchor(NxVec3(0.0F, 0.0F, 0.0F));
    toWorld.setGlobalAxis(NxVec3(1.0F, 0.0F, 0.0F));
    // Frames that agree in the world: the weld keeps the poses it finds.
    NxD6JointDesc pair = LockedDesc();
    pair.actor[0] = a;
    pair.actor[1] = b;
    pair.setGlobalAnchor(NxVec3(0.6F, 0.2F, 0.0F));
    pair.setGlobalAxis(NxVec3(0.0F, 1.0F, 0.0F));
    ASSERT_NE(nullptr, scene->createJoint(toWorld));
    ASSERT_NE(nullptr, scene->createJoint(pair));
    const NxMat34 relative = a->getGlobalPose().inverseRT() * b->getGlobalPose();
    const NxVec3 aStart = a->getGlobalPosition();
    // Torque on b would turn it; the weld carries it to a and the world.
    for (int i = 0; i < 100; ++i)
    {
        b->addTorque(NxVec3(0.0F, 2.0F, 0.0F));
        step();
    }
    const NxMat34 now = a->getGlobalPose().inverseRT() * b->getGlobalPose();
    ExpectNear(relative.t, now.t, 0.02F);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_NEAR(relative.M.m[row][column], now.M.m[row][column], 0.02F);
        }
    }
    ExpectNear(aStart, a->getGlobalPosition(), 0.02F);
    EXPECT_EQ(2U, scene->getNbJoints());
}

TEST_F(PhysicsKitJointTest, FreeSixDegreeJointLetsGoAndLockedLinearKeepsTheAnchor)
{
    // Free in everything: falls as if unjointed.
    NxActor* freeBox = box(NxVec3(0.0F, 0.0F, 0.0F));
    NxD6JointDesc free;
    free.actor[0] = freeBox;
    ASSERT_NE(nullptr, scene->createJoint(free));
    // Linear locked, angular free: a pendulum about the world point
    // (3, 1, 0), the box's top corner-free point (0, 1, 0) held there.
    NxActor* pendulum = box(NxVec3(3.0F, 0.0F, 0.0F));
    NxD6JointDesc ball;
    ball.xMotion = ball.yMotion = ball.zMotion = NX_D6JOINT_MOTION_LOCKED;
    ball.actor[0] = pendulum;
    ball.localAnchor[0] = NxVec3(0.0F, 1.0F, 0.0F);
    ball.localAnchor[1] = NxVec3(3.0F, 1.0F, 0.0F); // world frame
    ASSERT_NE(nullptr, scene->createJoint(ball));
    pendulum->setLinearVelocity(NxVec3(0.0F, 0.0F, 2.0F));
    step(50);
    // 50 steps of semi-implicit Euler: g dt^2 (1 + 2 + ... + 50).
    EXPECT_NEAR(kGravity * kStep * kStep * 1275.0F, freeBox->getGlobalPosition().y, 0.01F);
    ExpectNear(NxVec3(3.0F, 1.0F, 0.0F), pendulum->getGlobalPose() * NxVec3(0.0F, 1.0F, 0.0F), 0.03F);
    EXPECT_GT(std::fabs(pendulum->getGlobalPosition().z), 0.1F);
}

TEST_F(PhysicsKitJointTest, PositionDriveTurnsTheBodyToTheDriveOrientation)
{
    NxActor* actor = box(NxVec3(0.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
    NxD6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.actor[0] = actor;
    desc.twistDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
    desc.twistDrive.spring = 20.0F;
    desc.twistDrive.damping = 2.0F;
    desc.setGlobalAxis(NxVec3(0.0F, 1.0F, 0.0F));
    NxD6Joint* joint = scene->createJoint(desc)->isD6Joint();
    ASSERT_NE(nullptr, joint);
    joint->setDriveOrientation(AxisAngle(NxVec3(1.0F, 0.0F, 0.0F), 0.6F)); // twist (joint x) by 0.6
    step(300);
    // Actor 1 (the world) turned by 0.6 about the twist axis relative to the
    // actor: the actor itself turned by -0.6 about world y.
    const NxQuat q = actor->getGlobalOrientationQuat();
    EXPECT_NEAR(-0.6F, 2.0F * std::atan2(q.y, q.w), 0.03F);
}

TEST_F(PhysicsKitJointTest, DriveTargetsAreActorOnesFrameInActorZerosFrame)
{
    // Actor 1 is the world: a target that puts the world's frame at +1 (or
    // moving at +1) along the twist axis (world x) in the actor's frame
    // moves the actor the other way.
    struct Case
    {
        const char* name;
        bool angular;
        NxU32 driveType;
        float target;
        float expected; // the actor's x position or rotation (rate) about x
    };
    const Case cases[] = {
        {"linear position", false, NX_D6JOINT_DRIVE_POSITION, 1.0F, -1.0F},
        {"linear velocity", false, NX_D6JOINT_DRIVE_VELOCITY, 1.0F, -1.0F},
        {"angular position", true, NX_D6JOINT_DRIVE_POSITION, 0.5F, -0.5F},
        {"angular velocity", true, NX_D6JOINT_DRIVE_VELOCITY, 1.0F, -1.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxActor* actor = box(NxVec3(0.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
        NxD6JointDesc desc = LockedDesc();
        desc.actor[0] = actor;
        desc.setGlobalAxis(NxVec3(1.0F, 0.0F, 0.0F));
        NxJointDriveDesc drive;
        drive.driveType = c.driveType;
        drive.spring = 20.0F;
        drive.damping = 5.0F;
        if (c.angular)
        {
            desc.twistMotion = NX_D6JOINT_MOTION_FREE;
            desc.twistDrive = drive;
        }
        else
        {
            desc.xMotion = NX_D6JOINT_MOTION_FREE;
            desc.xDrive = drive;
        }
        NxD6Joint* joint = scene->createJoint(desc)->isD6Joint();
        ASSERT_NE(nullptr, joint);
        if (c.driveType == NX_D6JOINT_DRIVE_POSITION && c.angular)
        {
            joint->setDriveOrientation(AxisAngle(NxVec3(1.0F, 0.0F, 0.0F), c.target));
        }
        else if (c.driveType == NX_D6JOINT_DRIVE_POSITION)
        {
            joint->setDrivePosition(NxVec3(c.target, 0.0F, 0.0F));
        }
        else if (c.angular)
        {
            joint->setDriveAngularVelocity(NxVec3(c.target, 0.0F, 0.0F));
        }
        else
        {
            joint->setDriveLinearVelocity(NxVec3(c.target, 0.0F, 0.0F));
        }
        step(300);
        const NxQuat q = actor->getGlobalOrientationQuat();
        const float value = c.driveType == NX_D6JOINT_DRIVE_POSITION
                                ? (c.angular ? 2.0F * std::atan2(q.x, q.w) : actor->getGlobalPosition().x)
                                : (c.angular ? actor->getAngularVelocity().x : actor->getLinearVelocity().x);
        EXPECT_NEAR(c.expected, value, 0.03F);
        scene->releaseJoint(*joint);
        scene->releaseActor(*actor);
    }
}

// ---------------------------------------------------------------------------
// Frames

TEST_F(PhysicsKitJointTest, FramesAreTheActorsNotTheCentreOfMass)
{
    // The centre of mass sits 0.5 along x of the actor's frame; the hinge
    // holds the actor's origin, so the body swings about it.
    NxActor* actor = box(NxVec3(0.0F, 0.0F, 0.0F));
    actor->setCMassOffsetLocalPosition(NxVec3(0.5F, 0.0F, 0.0F));
    NxRevoluteJointDesc desc;
    desc.actor[0] = actor;
    desc.localAxis[0] = desc.localAxis[1] = NxVec3(0.0F, 0.0F, 1.0F);
    ASSERT_NE(nullptr, scene->createJoint(desc));
    float lowest = 0.0F;
    for (int i = 0; i < 100; ++i)
    {
        step();
        lowest = std::min(lowest, actor->getCMassGlobalPosition().y);
    }
    ExpectNear(NxVec3(0.0F, 0.0F, 0.0F), actor->getGlobalPosition(), 0.02F);
    // It swung through the bottom: the centre of mass 0.5 below the pivot.
    EXPECT_NEAR(-0.5F, lowest, 0.02F);

    // Moving the centre of mass of a jointed actor keeps the pivot.
    actor->setCMassOffsetLocalPosition(NxVec3(-0.5F, 0.0F, 0.0F));
    step(100);
    ExpectNear(NxVec3(0.0F, 0.0F, 0.0F), actor->getGlobalPosition(), 0.02F);
}

TEST_F(PhysicsKitJointTest, JointWithoutSecondActorUsesWorldFrames)
{
    // A rotated, displaced body; index 1's anchor, axis and normal are world
    // values: the body turns about world z through the world point (2, 3, 0).
    NxActor* actor = box(NxVec3(2.0F, 2.0F, 0.0F), 0, AxisAngle(NxVec3(1.0F, 0.0F, 0.0F), 1.0F));
    NxRevoluteJointDesc desc;
    desc.actor[0] = actor;
    desc.setGlobalAnchor(NxVec3(2.0F, 3.0F, 0.0F));
    desc.setGlobalAxis(NxVec3(0.0F, 0.0F, 1.0F));
    ExpectNear(NxVec3(2.0F, 3.0F, 0.0F), desc.localAnchor[1], 1e-5F);
    ExpectNear(NxVec3(0.0F, 0.0F, 1.0F), desc.localAxis[1], 1e-5F);
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    NxActor* other = reinterpret_cast<NxActor*>(1);
    joint->getActors(nullptr, &other);
    EXPECT_EQ(nullptr, other);
    actor->setLinearVelocity(NxVec3(3.0F, 0.0F, 0.0F));
    step(60);
    const NxVec3 localAnchor = desc.localAnchor[0];
    ExpectNear(NxVec3(2.0F, 3.0F, 0.0F), actor->getGlobalPose() * localAnchor, 0.02F);
    ExpectNear(NxVec3(2.0F, 3.0F, 0.0F), joint->getGlobalAnchor(), 0.02F);
    // Only about z: the world axis stays the body's axis.
    ExpectNear(NxVec3(0.0F, 0.0F, 1.0F), joint->getGlobalAxis(), 0.01F);
    EXPECT_NEAR(0.0F, actor->getGlobalPosition().z, 0.01F);
}

// ---------------------------------------------------------------------------
// Breaking

TEST_F(PhysicsKitJointTest, JointPastItsBreakForceNotifiesOnceAndIsReleased)
{
    // A box of weight 9.81 on a joint that holds 5: it breaks in the first
    // step; the other, holding 50, does not.
    NxActor* weak = box(NxVec3(0.0F, 0.0F, 0.0F));
    NxActor* strong = box(NxVec3(5.0F, 0.0F, 0.0F));
    NxD6JointDesc weakDesc = LockedDesc();
    weakDesc.actor[0] = weak;
    weakDesc.setGlobalAnchor(NxVec3(0.0F, 0.0F, 0.0F));
    weakDesc.maxForce = 5.0F;
    int tag = 7;
    weakDesc.userData = &tag;
    NxD6JointDesc strongDesc = weakDesc;
    strongDesc.actor[0] = strong;
    strongDesc.setGlobalAnchor(NxVec3(5.0F, 0.0F, 0.0F));
    strongDesc.maxForce = 50.0F;
    NxJoint* weakJoint = scene->createJoint(weakDesc);
    NxJoint* strongJoint = scene->createJoint(strongDesc);
    ASSERT_NE(nullptr, weakJoint);
    ASSERT_NE(nullptr, strongJoint);
    EXPECT_EQ(2U, scene->getNbJoints());

    step();
    ASSERT_EQ(1U, notify.joints.size());
    EXPECT_EQ(weakJoint, notify.joints[0]);
    EXPECT_EQ(NX_JS_BROKEN, notify.states[0]);
    EXPECT_NEAR(9.81F, notify.impulses[0], 0.5F);
    EXPECT_EQ(1U, scene->getNbJoints());
    EXPECT_EQ(strongJoint, scene->getJoints()[0]);
    step(50);
    EXPECT_EQ(1U, notify.joints.size());
    EXPECT_LT(weak->getGlobalPosition().y, -1.0F);
    EXPECT_NEAR(0.0F, strong->getGlobalPosition().y, 0.02F);

    // Lowered live below the load: breaks in the next step.
    strongJoint->setBreakable(1.0F, NX_MAX_REAL);
    notify.answer = false;
    step();
    ASSERT_EQ(2U, notify.joints.size());
    // Kept (the notify said no): broken, not acting, still counted.
    EXPECT_EQ(NX_JS_BROKEN, strongJoint->getState());
    EXPECT_EQ(1U, scene->getNbJoints());
    step(20);
    EXPECT_EQ(2U, notify.joints.size());
    EXPECT_LT(strong->getGlobalPosition().y, -0.5F);
    // Loading a broken joint keeps it broken.
    NxD6JointDesc saved;
    strongJoint->isD6Joint()->saveToDesc(saved);
    EXPECT_TRUE(strongJoint->isD6Joint()->loadFromDesc(saved));
    EXPECT_EQ(NX_JS_BROKEN, strongJoint->getState());
    scene->releaseJoint(*strongJoint);
    EXPECT_EQ(0U, scene->getNbJoints());
}

TEST_F(PhysicsKitJointTest, BreakTorqueIsMeasuredAboutTheAnchor)
{
    // The box hangs with its centre 1 below the anchor: the joint carries
    // the weight as a force but no torque (a ball joint would do); with
    // the box 1 to the side, the weld carries a torque of 9.81 as well.
    struct Case
    {
        NxVec3 offset;
        bool breaks;
    };
    const Case cases[] = {{NxVec3(0.0F, -1.0F, 0.0F), false}, {NxVec3(1.0F, 0.0F, 0.0F), true}};
    for (const Case& c : cases)
    {
        notify.joints.clear();
        NxActor* actor = box(c.offset);
        NxD6JointDesc desc = LockedDesc();
        desc.actor[0] = actor;
        desc.setGlobalAnchor(NxVec3(0.0F, 0.0F, 0.0F));
        desc.maxTorque = 5.0F;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        step(5);
        EXPECT_EQ(c.breaks ? 1U : 0U, notify.joints.size());
        if (!c.breaks)
        {
            scene->releaseJoint(*joint);
        }
        scene->releaseActor(*actor);
    }
}

// ---------------------------------------------------------------------------
// Descriptions

TEST_F(PhysicsKitJointTest, SaveAndLoadRoundTripAndALiveFrameChange)
{
    NxActor* a = box(NxVec3(0.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
    NxActor* b = box(NxVec3(2.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
    NxRevoluteJointDesc desc;
    desc.actor[0] = a;
    desc.actor[1] = b;
    desc.localAnchor[0] = NxVec3(1.0F, 0.0F, 0.0F);
    desc.localAnchor[1] = NxVec3(-1.0F, 0.0F, 0.0F);
    desc.localAxis[0] = desc.localAxis[1] = NxVec3(0.0F, 1.0F, 0.0F);
    desc.localNormal[0] = desc.localNormal[1] = NxVec3(1.0F, 0.0F, 0.0F);
    desc.limit.low = NxJointLimitDesc{-0.5F, 0.1F, 0.9F};
    desc.limit.high = NxJointLimitDesc{0.7F, 0.2F, 0.8F};
    desc.motor = NxMotorDesc(1.5F, 3.0F, 1);
    desc.spring = NxSpringDesc(4.0F, 0.5F, 0.25F);
    desc.flags = NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED;
    desc.maxForce = 100.0F;
    desc.maxTorque = 200.0F;
    desc.jointFlags = NX_JF_COLLISION_ENABLED;
    int owner = 0;
    desc.userData = &owner;
    NxRevoluteJoint* joint = scene->createJoint(desc)->isRevoluteJoint();
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(NX_JOINT_REVOLUTE, joint->getType());
    EXPECT_EQ(NX_JS_SIMULATING, joint->getState());
    EXPECT_EQ(&owner, joint->userData);

    NxRevoluteJointDesc saved;
    joint->saveToDesc(saved);
    EXPECT_EQ(a, saved.actor[0]);
    EXPECT_EQ(b, saved.actor[1]);
    for (int i = 0; i < 2; ++i)
    {
        ExpectNear(desc.localAnchor[i], saved.localAnchor[i], 0.0F);
        ExpectNear(desc.localAxis[i], saved.localAxis[i], 0.0F);
        ExpectNear(desc.localNormal[i], saved.localNormal[i], 0.0F);
    }
    EXPECT_EQ(-0.5F, saved.limit.low.value);
    EXPECT_EQ(0.1F, saved.limit.low.restitution);
    EXPECT_EQ(0.9F, saved.limit.low.hardness);
    EXPECT_EQ(0.7F, saved.limit.high.value);
    EXPECT_EQ(1.5F, saved.motor.velTarget);
    EXPECT_EQ(3.0F, saved.motor.maxForce);
    EXPECT_EQ(1U, saved.motor.freeSpin);
    EXPECT_EQ(0.25F, saved.spring.targetValue);
    EXPECT_EQ(desc.flags, saved.flags);
    EXPECT_EQ(100.0F, saved.maxForce);
    EXPECT_EQ(200.0F, saved.maxTorque);
    EXPECT_EQ(static_cast<NxU32>(NX_JF_COLLISION_ENABLED), saved.jointFlags);
    EXPECT_EQ(&owner, saved.userData);

    // Live setters show in the next save; the flags keep the other bits.
    joint->setMotor(NxMotorDesc(-2.0F, 5.0F));
    joint->setFlags(joint->getFlags() | NX_RJF_MOTOR_ENABLED);
    joint->setBreakable(10.0F, 20.0F);
    joint->saveToDesc(saved);
    EXPECT_EQ(-2.0F, saved.motor.velTarget);
    EXPECT_EQ(static_cast<NxU32>(NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED | NX_RJF_MOTOR_ENABLED), saved.flags);
    EXPECT_EQ(10.0F, saved.maxForce);
    EXPECT_EQ(20.0F, saved.maxTorque);

    // A live frame change: actor 0's anchor moves to its centre, the rest
    // stays; after stepping, a's centre sits on b's anchor (b's centre - 1).
    joint->saveToDesc(saved);
    saved.flags = 0;
    saved.maxForce = saved.maxTorque = NX_MAX_REAL; // the snap would break it
    saved.localAnchor[0] = NxVec3(0.0F, 0.0F, 0.0F);
    ASSERT_TRUE(joint->loadFromDesc(saved));
    NxRevoluteJointDesc again;
    joint->saveToDesc(again);
    ExpectNear(NxVec3(0.0F, 0.0F, 0.0F), again.localAnchor[0], 0.0F);
    ExpectNear(NxVec3(-1.0F, 0.0F, 0.0F), again.localAnchor[1], 0.0F);
    EXPECT_EQ(1U, scene->getNbJoints());
    step(100);
    ExpectNear(b->getGlobalPosition() + NxVec3(-1.0F, 0.0F, 0.0F), a->getGlobalPosition(), 0.03F);

    // A refused description changes nothing.
    NxRevoluteJointDesc bad = again;
    bad.localAxis[0] = NxVec3(0.0F, 2.0F, 0.0F);
    EXPECT_FALSE(joint->loadFromDesc(bad));
    joint->saveToDesc(again);
    ExpectNear(NxVec3(0.0F, 1.0F, 0.0F), again.localAxis[0], 0.0F);
}

TEST_F(PhysicsKitJointTest, InvalidDescriptionsAreRefused)
{
    NxActor* dynamicActor = box(NxVec3(0.0F, 0.0F, 0.0F));
    NxBoxShapeDesc shape;
    shape.dimensions = NxVec3(1.0F, 1.0F, 1.0F);
    NxActorDesc staticDesc;
    staticDesc.shapes.push_back(&shape);
    NxActor* staticActor = scene->createActor(staticDesc);
    ASSERT_NE(nullptr, staticActor);

    struct SphericalDesc : NxJointDesc
    {
        SphericalDesc()
            : NxJointDesc(NX_JOINT_SPHERICAL)
        {
        }
    };
    SphericalDesc spherical;
    spherical.actor[0] = dynamicActor;
    EXPECT_EQ(nullptr, scene->createJoint(spherical));

    NxRevoluteJointDesc same;
    same.actor[0] = same.actor[1] = dynamicActor;
    NxRevoluteJointDesc onlyStatic;
    onlyStatic.actor[0] = staticActor;
    NxRevoluteJointDesc notUnit;
    notUnit.actor[0] = dynamicActor;
    notUnit.localAxis[0] = NxVec3(0.0F, 0.0F, 3.0F);
    NxRevoluteJointDesc notPerpendicular;
    notPerpendicular.actor[0] = dynamicActor;
    notPerpendicular.localNormal[1] = NxVec3(0.0F, 0.0F, 1.0F);
    NxRevoluteJointDesc negativeForce;
    negativeForce.actor[0] = dynamicActor;
    negativeForce.maxForce = -1.0F;
    NxRevoluteJointDesc limitsReversed;
    limitsReversed.actor[0] = dynamicActor;
    limitsReversed.limit.low.value = 1.0F;
    NxRevoluteJointDesc notFinite;
    notFinite.actor[0] = dynamicActor;
    notFinite.localAnchor[0].x = std::nanf("");
    NxD6JointDesc badMotion;
    badMotion.actor[0] = dynamicActor;
    badMotion.xMotion = static_cast<NxD6JointMotion>(2); // valid
    badMotion.swing1Limit.value = -0.1F;                 // negative swing
    const NxJointDesc* refused[] = {&same,          &onlyStatic,     &notUnit,   &notPerpendicular,
                                    &negativeForce, &limitsReversed, &notFinite, &badMotion};
    for (const NxJointDesc* desc : refused)
    {
        const size_t errors = stream.errors.size();
        EXPECT_FALSE(desc->isValid());
        EXPECT_EQ(nullptr, scene->createJoint(*desc));
        EXPECT_EQ(errors + 1, stream.errors.size());
    }
    EXPECT_EQ(0U, scene->getNbJoints());

    // A static actor with the world on the other side is fine when the
    // other actor is dynamic.
    NxRevoluteJointDesc staticAndDynamic;
    staticAndDynamic.actor[0] = staticActor;
    staticAndDynamic.actor[1] = dynamicActor;
    EXPECT_TRUE(staticAndDynamic.isValid());
    EXPECT_NE(nullptr, scene->createJoint(staticAndDynamic));
}

TEST_F(PhysicsKitJointTest, JointedBodiesCollideOnlyWithTheCollisionFlag)
{
    struct Case
    {
        NxU32 jointFlags;
        bool separate;
    };
    const Case cases[] = {{NX_JF_VISUALIZATION, false}, {NX_JF_COLLISION_ENABLED, true}};
    for (const Case& c : cases)
    {
        // Two overlapping boxes on a loose rope.
        NxActor* a = box(NxVec3(0.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
        NxActor* b = box(NxVec3(0.5F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
        // Let them touch first: the joint must drop what the pair found.
        step();
        a->setLinearVelocity(NxVec3());
        b->setLinearVelocity(NxVec3());
        a->setGlobalPosition(NxVec3(0.0F, 0.0F, 0.0F));
        b->setGlobalPosition(NxVec3(0.5F, 0.0F, 0.0F));
        NxDistanceJointDesc desc;
        desc.actor[0] = a;
        desc.actor[1] = b;
        desc.maxDistance = 10.0F;
        desc.flags = NX_DJF_MAX_DISTANCE_ENABLED;
        desc.jointFlags = c.jointFlags;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        step(30);
        const float gap = (b->getGlobalPosition() - a->getGlobalPosition()).magnitude();
        if (c.separate)
        {
            EXPECT_GT(gap, 0.9F);
        }
        else
        {
            EXPECT_NEAR(0.5F, gap, 0.01F);
        }
        // Released: the pair collides again.
        scene->releaseJoint(*joint);
        step(30);
        EXPECT_GT((b->getGlobalPosition() - a->getGlobalPosition()).magnitude(), 0.9F);
        scene->releaseActor(*a);
        scene->releaseActor(*b);
    }
}

// ---------------------------------------------------------------------------
// Actors going under a joint

TEST_F(PhysicsKitJointTest, ReleasingAnActorUnbindsItsJointsSafely)
{
    NxActor* a = box(NxVec3(0.0F, 0.0F, 0.0F));
    NxActor* b = box(NxVec3(2.0F, 0.0F, 0.0F));
    NxD6JointDesc desc = LockedDesc();
    desc.actor[0] = a;
    desc.actor[1] = b;
    desc.setGlobalAnchor(NxVec3(1.0F, 0.0F, 0.0F));
    desc.maxForce = 0.5F; // would break in the step
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    scene->releaseActor(*b);
    EXPECT_EQ(NX_JS_UNBOUND, joint->getState());
    NxActor* actors[2] = {nullptr, nullptr};
    joint->getActors(&actors[0], &actors[1]);
    EXPECT_EQ(a, actors[0]);
    EXPECT_EQ(nullptr, actors[1]);
    step(5);
    EXPECT_TRUE(notify.joints.empty());
    EXPECT_LT(a->getGlobalPosition().y, -0.05F);
    EXPECT_EQ(1U, scene->getNbJoints());

    // Bound again to the world by a description.
    NxD6JointDesc again;
    joint->isD6Joint()->saveToDesc(again);
    again.maxForce = NX_MAX_REAL;
    again.setGlobalAnchor(a->getGlobalPosition());
    ASSERT_TRUE(joint->isD6Joint()->loadFromDesc(again));
    EXPECT_EQ(NX_JS_SIMULATING, joint->getState());
    const NxVec3 held = a->getGlobalPosition();
    step(20);
    ExpectNear(held, a->getGlobalPosition(), 0.02F);

    // The scene goes with its joints and actors (TearDown releases the SDK).
    scene->releaseActor(*a);
    EXPECT_EQ(NX_JS_UNBOUND, joint->getState());
    scene->releaseJoint(*joint);
    EXPECT_EQ(0U, scene->getNbJoints());
}
} // namespace
