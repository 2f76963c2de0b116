#pragma once

// Joints between two actors, or an actor and the world: revolute, six-degree
// and distance joints, with limits, motors, springs, drives and breaking.

#include "External/PhysicsKit/PhysicsKitMath.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"

#include <memory>

class NxActor;
struct NxJointBullet;
class NxScene;

enum NxJointType
{
    NX_JOINT_PRISMATIC = 0,
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_CYLINDRICAL = 2,
    NX_JOINT_SPHERICAL = 3,
    NX_JOINT_POINT_ON_LINE = 4,
    NX_JOINT_POINT_IN_PLANE = 5,
    NX_JOINT_DISTANCE = 6,
    NX_JOINT_PULLEY = 7,
    NX_JOINT_FIXED = 8,
    NX_JOINT_D6 = 9
};

enum NxJointState
{
    NX_JS_UNBOUND = 0, // an actor it tied was released: no longer simulated
    NX_JS_SIMULATING = 1,
    NX_JS_BROKEN = 2 // broke and was kept (the notify answered false)
};

enum NxJointFlag
{
    NX_JF_COLLISION_ENABLED = 1, // the two jointed actors collide with each other
    NX_JF_VISUALIZATION = 2
};

enum NxJointProjectionMode
{
    NX_JPM_NONE = 0,
    NX_JPM_POINT_MINDIST = 1,
    NX_JPM_LINEAR_MINDIST = 2
};

enum NxRevoluteJointFlag
{
    NX_RJF_LIMIT_ENABLED = 1,
    NX_RJF_MOTOR_ENABLED = 2,
    NX_RJF_SPRING_ENABLED = 4
};

enum NxDistanceJointFlag
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1,
    NX_DJF_MIN_DISTANCE_ENABLED = 2,
    NX_DJF_SPRING_ENABLED = 4
};

enum NxD6JointMotion
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2
};

// Drive type bits of NxJointDriveDesc::driveType.
enum NxD6JointDriveType
{
    NX_D6JOINT_DRIVE_POSITION = 1,
    NX_D6JOINT_DRIVE_VELOCITY = 2
};

enum NxD6JointFlag
{
    NX_D6JOINT_SLERP_DRIVE = 1, // one spherical drive instead of swing and twist drives
    NX_D6JOINT_GEAR_ENABLED = 2
};

// What every joint description has. Frames are in each actor's frame (not
// its centre of mass), unscaled; for a missing actor (the world) they are
// world frames. The axis is the joint's primary axis (a revolute joint's
// rotation axis, a six-degree joint's twist axis), the normal is
// perpendicular to it (the six-degree joint's swing 1 axis).
struct NxJointDesc
{
    NxJointType type; // set by the kind's constructor
    NxActor* actor[2] = {nullptr, nullptr};
    NxVec3 localNormal[2] = {NxVec3(1.0F, 0.0F, 0.0F), NxVec3(1.0F, 0.0F, 0.0F)};
    NxVec3 localAxis[2] = {NxVec3(0.0F, 0.0F, 1.0F), NxVec3(0.0F, 0.0F, 1.0F)};
    NxVec3 localAnchor[2];
    // Above these the joint breaks (NX_MAX_REAL: never).
    float maxForce = NX_MAX_REAL;
    float maxTorque = NX_MAX_REAL;
    const char* name = nullptr; // not copied: must outlive the joint
    void* userData = nullptr;
    NxU32 jointFlags = NX_JF_VISUALIZATION; // NxJointFlag

    // The same world anchor or axis for both actors, from their poses now.
    void setGlobalAnchor(const NxVec3& worldAnchor);
    void setGlobalAxis(const NxVec3& worldAxis);
    // Finite frames, unit axes and normals perpendicular to them, at least
    // one dynamic actor, two different actors, maximum force and torque not
    // negative, and the kind's own rules.
    bool isValid() const;

protected:
    explicit NxJointDesc(NxJointType t)
        : type(t)
    {
    }
};

// One stop of a revolute limit: the angle (radians), the restitution when
// it is hit, and its hardness (0..1).
struct NxJointLimitDesc
{
    float value = 0.0F;
    float restitution = 0.0F;
    float hardness = 1.0F;
};

// Low stop, then high stop (low <= high), each value, restitution, hardness.
struct NxJointLimitPairDesc
{
    NxJointLimitDesc low;
    NxJointLimitDesc high;
};

// Drives a revolute joint towards velTarget (radians per second) with at
// most maxForce; with freeSpin it only accelerates, never brakes.
struct NxMotorDesc
{
    float velTarget = NX_MAX_REAL;
    float maxForce = 0.0F;
    NxU32 freeSpin = 0;

    NxMotorDesc() {}
    NxMotorDesc(float velTarget_, float maxForce_ = 0.0F, NxU32 freeSpin_ = 0)
        : velTarget(velTarget_)
        , maxForce(maxForce_)
        , freeSpin(freeSpin_)
    {
    }
};

// A revolute joint's spring pulls towards spring.targetValue (radians).
struct NxRevoluteJointDesc : NxJointDesc
{
    NxJointLimitPairDesc limit;
    NxMotorDesc motor;
    NxSpringDesc spring;
    float projectionDistance = 1.0F;
    float projectionAngle = 0.0872F;
    NxU32 flags = 0; // NxRevoluteJointFlag
    NxJointProjectionMode projectionMode = NX_JPM_NONE;

    NxRevoluteJointDesc()
        : NxJointDesc(NX_JOINT_REVOLUTE)
    {
    }
    void setToDefault() { *this = NxRevoluteJointDesc(); }
};

// A soft limit: the value (radians for angles, a distance for the linear
// limit), the restitution when hit, and a spring and damping that make the
// limit soft (spring 0: a hard limit).
struct NxJointLimitSoftDesc
{
    float value = 0.0F;
    float restitution = 0.0F;
    float spring = 0.0F;
    float damping = 0.0F;
};

struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low;
    NxJointLimitSoftDesc high;
};

// force = spring x (target position - position) + damping x (target
// velocity - velocity), with the terms the drive type enables, at most
// forceLimit.
struct NxJointDriveDesc
{
    NxU32 driveType = 0; // NxD6JointDriveType bits
    float spring = 0.0F;
    float damping = 0.0F;
    float forceLimit = NX_MAX_REAL;
};

// Six degrees of freedom. Joint space: x along the axis (twist), y along
// the normal (swing 1), z = axis x normal (swing 2). Angles are measured as
// Euler XYZ angles, so swing 1 reaches at most pi/2 either way; the linear
// limit holds each limited axis within +-value (not a sphere); soft limits
// keep their restitution but their spring and damping have no effect, and
// position drives have no force limit. Projection and gear are kept only.
struct NxD6JointDesc : NxJointDesc
{
    NxD6JointMotion xMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion yMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion zMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing1Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing2Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion twistMotion = NX_D6JOINT_MOTION_FREE;

    NxJointLimitSoftDesc linearLimit; // distance from the anchor
    NxJointLimitSoftDesc swing1Limit; // radians, 0..pi
    NxJointLimitSoftDesc swing2Limit;
    NxJointLimitSoftPairDesc twistLimit; // radians, -pi..pi, low <= high

    NxJointDriveDesc xDrive, yDrive, zDrive;
    NxJointDriveDesc swingDrive, twistDrive, slerpDrive;

    // Drive targets: actor 1's joint frame (its position, orientation and
    // their rates) in actor 0's joint frame.
    NxVec3 drivePosition;
    NxQuat driveOrientation;
    NxVec3 driveLinearVelocity;
    NxVec3 driveAngularVelocity;

    NxJointProjectionMode projectionMode = NX_JPM_NONE;
    float projectionDistance = 0.1F;
    float projectionAngle = 0.0872F;
    float gearRatio = 1.0F;
    NxU32 flags = 0; // NxD6JointFlag

    NxD6JointDesc()
        : NxJointDesc(NX_JOINT_D6)
    {
    }
    void setToDefault() { *this = NxD6JointDesc(); }
};

// Keeps the distance between the two anchors within [minDistance,
// maxDistance] (the enabled ends), pulling back with the spring outside
// that range; spring.targetValue is not used.
struct NxDistanceJointDesc : NxJointDesc
{
    float maxDistance = 0.0F;
    float minDistance = 0.0F;
    NxSpringDesc spring;
    NxU32 flags = 0; // NxDistanceJointFlag

    NxDistanceJointDesc()
        : NxJointDesc(NX_JOINT_DISTANCE)
    {
    }
    void setToDefault() { *this = NxDistanceJointDesc(); }
};

class NxRevoluteJoint;
class NxD6Joint;
class NxDistanceJoint;

// A joint between two actors, or between an actor and the world. Made and
// released by the scene. Breakable joints (maximum force or torque below
// NX_MAX_REAL) are checked after every sub-step; one that breaks stops
// acting at once, and the next fetchResults tells the scene's
// NxUserNotify::onJointBreak, with the force (or, about the anchor, the
// torque) that broke it: answering true releases it there (the reference
// is dead afterwards), false keeps it in NX_JS_BROKEN. Releasing
// an actor leaves its joints NX_JS_UNBOUND (no longer acting, still to be
// released by their owner); loadFromDesc with live actors binds them again.
class NxJoint
{
public:
    NxScene& getScene() const { return *m_Scene; }
    NxJointType getType() const { return m_Type; }
    virtual NxRevoluteJoint* isRevoluteJoint() { return nullptr; }
    virtual NxD6Joint* isD6Joint() { return nullptr; }
    virtual NxDistanceJoint* isDistanceJoint() { return nullptr; }

    NxJointState getState() const { return m_State; }
    // Negative or NaN values are refused (told to the output stream);
    // NX_MAX_REAL or +infinity never break.
    void setBreakable(float maxForce, float maxTorque);
    void getBreakable(float& maxForce, float& maxTorque) const;
    void getActors(NxActor** actor0, NxActor** actor1) const;
    // The anchor and axis of actor 0's frame (the world's when none), in
    // world space.
    NxVec3 getGlobalAnchor() const;
    NxVec3 getGlobalAxis() const;
    void setName(const char* name) { m_Name = name; }
    const char* getName() const { return m_Name; }

    void* userData = nullptr;

protected:
    friend class NxScene;
    friend struct NxKit;
    NxJoint(NxScene& scene, NxJointType type);
    friend struct NxOwnedDelete;
    virtual ~NxJoint();
    // The description's common part into the joint, and back.
    void loadCommon(const NxJointDesc& desc);
    void saveCommon(NxJointDesc& desc) const;
    // A kind's loadFromDesc: refuses (reported under `operation`) a
    // description that is invalid or names an actor outside the joint's
    // scene; after the kind stored its part, acceptDesc takes the common
    // part and rebuilds.
    bool refuseDesc(const char* operation, const NxJointDesc& desc) const;
    void acceptDesc(const NxJointDesc& desc);
    // Makes the Bullet constraint anew from the current settings (after
    // actors or frames changed) and puts it into the world; none when an
    // actor is gone or when not simulating.
    void rebuild();
    void removeConstraint();
    // The kind's settings applied to its Bullet constraint (made by rebuild
    // for the current actors and frames; also after a settings-only change).
    virtual void applySettings() = 0;
    // Before each sub-step of dt (settings that follow the motion).
    virtual void beforeStep(float dt) { (void)dt; }
    // Checks the forces of the last sub-step of dt against the limits.
    // True when the joint broke; breakingImpulse is then the force (or
    // torque) that broke it.
    bool checkBreak(float dt, float& breakingImpulse) const;
    // An actor of this joint is going: stop acting (NX_JS_UNBOUND).
    void actorReleased(NxActor& actor);
    // The actor's centre of mass moved: its frames in Bullet move too.
    void actorMassFrameChanged(NxActor& actor);
    // The frame of index i in its body's centre-of-mass frame (the world
    // frame for a missing actor).
    NxMat34 bodyFrame(int index) const;

    NxScene* m_Scene;
    NxJointType m_Type;
    NxJointState m_State = NX_JS_SIMULATING;
    NxActor* m_Actors[2] = {nullptr, nullptr};
    NxVec3 m_LocalNormal[2];
    NxVec3 m_LocalAxis[2];
    NxVec3 m_LocalAnchor[2];
    float m_MaxForce = NX_MAX_REAL;
    float m_MaxTorque = NX_MAX_REAL;
    const char* m_Name = nullptr;
    NxU32 m_JointFlags = NX_JF_VISUALIZATION;
    // The constraint and its feedback (PhysicsKitInternal.h).
    std::unique_ptr<NxJointBullet> m_Bullet;
    bool m_InWorld = false;
};

// Rotation about the axis through the anchor. The angle is actor 0's
// rotation about the axis relative to actor 1 (or the world), 0 where the
// two frames agree, in radians within -pi..pi; limits, motor and spring act
// on it. Hardness and projection are kept but have no effect (hard stops
// with restitution; no projection).
class NxRevoluteJoint : public NxJoint
{
public:
    virtual NxRevoluteJoint* isRevoluteJoint() override { return this; }
    // False (nothing changed, told to the output stream) for a refused
    // description; otherwise everything, actors and frames included, is
    // applied to the live joint.
    bool loadFromDesc(const NxRevoluteJointDesc& desc);
    void saveToDesc(NxRevoluteJointDesc& desc) const;

    // The limit pair must have low <= high within -pi..pi.
    void setLimits(const NxJointLimitPairDesc& pair);
    bool getLimits(NxJointLimitPairDesc& pair) const;
    void setMotor(const NxMotorDesc& motor);
    bool getMotor(NxMotorDesc& motor) const;
    void setSpring(const NxSpringDesc& spring);
    bool getSpring(NxSpringDesc& spring) const;
    void setFlags(NxU32 flags);
    NxU32 getFlags() const { return m_Desc.flags; }
    void setProjectionMode(NxJointProjectionMode mode) { m_Desc.projectionMode = mode; }
    NxJointProjectionMode getProjectionMode() const { return m_Desc.projectionMode; }
    // Radians, and radians per second (actor 0 relative to actor 1).
    float getAngle() const;
    float getVelocity() const;

private:
    friend class NxScene;
    NxRevoluteJoint(NxScene& scene, const NxRevoluteJointDesc& desc);
    virtual void applySettings() override;
    virtual void beforeStep(float dt) override;
    NxRevoluteJointDesc m_Desc; // the kind's settings (common fields live in NxJoint)
};

// Six degrees of freedom, each locked, limited or free, with drives.
class NxD6Joint : public NxJoint
{
public:
    virtual NxD6Joint* isD6Joint() override { return this; }
    bool loadFromDesc(const NxD6JointDesc& desc);
    void saveToDesc(NxD6JointDesc& desc) const;

    // Drive targets (joint space of actor 0's frame).
    void setDrivePosition(const NxVec3& position);
    void setDriveOrientation(const NxQuat& orientation);
    void setDriveLinearVelocity(const NxVec3& velocity);
    void setDriveAngularVelocity(const NxVec3& velocity);

private:
    friend class NxScene;
    NxD6Joint(NxScene& scene, const NxD6JointDesc& desc);
    virtual void applySettings() override;
    // Stores a drive target unless it is not finite (then reports under
    // `operation`).
    template<class T>
    void setDriveTarget(T NxD6JointDesc::*target, const T& value, const char* operation, const char* refusal);
    NxD6JointDesc m_Desc;
};

class NxDistanceJoint : public NxJoint
{
public:
    virtual NxDistanceJoint* isDistanceJoint() override { return this; }
    // Refuses negative distances, spring or damper.
    bool loadFromDesc(const NxDistanceJointDesc& desc);
    void saveToDesc(NxDistanceJointDesc& desc) const;

private:
    friend class NxScene;
    NxDistanceJoint(NxScene& scene, const NxDistanceJointDesc& desc);
    virtual void applySettings() override;
    NxDistanceJointDesc m_Desc;
};
