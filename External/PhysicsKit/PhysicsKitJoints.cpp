// Joints over Bullet: revolute and six-degree joints over
// btGeneric6DofSpring2Constraint (it has limits with bounce, motors with a
// force limit and springs on every axis; btHingeConstraint has no spring),
// and a distance constraint of our own.
//
// Joint space: x along the joint axis, y along the normal, z = x cross y.
// Bullet's frames are in the bodies' centre-of-mass frames; the kit's are in
// the actors' frames, so every frame passes through the inverse of the
// actor's centre-of-mass pose. A missing actor is Bullet's fixed body at the
// world origin, so its frames are world frames.

#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{
// Values Bullet computes with: large finite numbers stand in for the kit's
// "unlimited" (NX_MAX_REAL), so that no product overflows.
const float kMaxMotorVelocity = 1e5F;
const float kMaxMotorForce = 1e30F;
// How much of a locked or limited axis' error the six-degree constraint
// corrects per step.
const float kStopErp = 0.5F;

bool IsFinite(float value)
{
    return std::isfinite(value);
}

// Not negative and not NaN (+infinity allowed: never).
bool IsNonNegative(float value)
{
    return value >= 0.0F;
}

float ClampAngle(float value)
{
    return std::max(-SIMD_PI, std::min(SIMD_PI, value));
}

bool IsUnitish(const NxVec3& v)
{
    const float lengthSquared = v.magnitudeSquared();
    return lengthSquared >= 0.9F && lengthSquared <= 1.1F;
}

// The joint-space basis in the actor's frame: columns axis, normal made
// perpendicular to it, axis x normal.
NxMat33 JointBasis(const NxVec3& axis, const NxVec3& normal)
{
    btVector3 x = NxToBt(axis);
    if (x.length2() < SIMD_EPSILON)
    {
        x = btVector3(1.0F, 0.0F, 0.0F);
    }
    x.normalize();
    btVector3 y = NxToBt(normal);
    y -= x * x.dot(y);
    btVector3 z;
    if (y.length2() < 1e-6F)
    {
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    z = x.cross(y);
    NxMat33 m;
    for (int row = 0; row < 3; ++row)
    {
        m.m[row][0] = x[row];
        m.m[row][1] = y[row];
        m.m[row][2] = z[row];
    }
    return m;
}

bool ActorInScene(NxScene& scene, const NxActor* actor)
{
    if (actor == nullptr)
    {
        return true;
    }
    NxActor* const* actors = scene.getActors();
    return std::find(actors, actors + scene.getNbActors(), actor) != actors + scene.getNbActors();
}

bool IsMotion(NxD6JointMotion motion)
{
    const int value = static_cast<int>(motion);
    return value >= NX_D6JOINT_MOTION_LOCKED && value <= NX_D6JOINT_MOTION_FREE;
}

bool IsSoftLimitValid(const NxJointLimitSoftDesc& limit)
{
    return IsFinite(limit.value) && IsFinite(limit.restitution) && IsNonNegative(limit.spring) &&
           IsNonNegative(limit.damping) && IsFinite(limit.spring) && IsFinite(limit.damping);
}

bool IsDriveValid(const NxJointDriveDesc& drive)
{
    return IsNonNegative(drive.spring) && IsFinite(drive.spring) && IsNonNegative(drive.damping) &&
           IsFinite(drive.damping) && IsNonNegative(drive.forceLimit);
}

// Why a description is refused, or null.
const char* KindRefusal(const NxJointDesc& desc)
{
    switch (desc.type)
    {
    case NX_JOINT_REVOLUTE:
    {
        const NxRevoluteJointDesc& d = static_cast<const NxRevoluteJointDesc&>(desc);
        if (!IsFinite(d.limit.low.value) || !IsFinite(d.limit.high.value) || !IsFinite(d.limit.low.restitution) ||
            !IsFinite(d.limit.high.restitution) || !IsFinite(d.limit.low.hardness) || !IsFinite(d.limit.high.hardness))
        {
            return "the revolute limits are not finite";
        }
        if (d.limit.low.value > d.limit.high.value)
        {
            return "the revolute low limit is above the high limit";
        }
        if (std::isnan(d.motor.velTarget) || !IsNonNegative(d.motor.maxForce))
        {
            return "the revolute motor needs a target velocity and a force not below 0";
        }
        if (!IsNonNegative(d.spring.spring) || !IsFinite(d.spring.spring) || !IsNonNegative(d.spring.damper) ||
            !IsFinite(d.spring.damper) || !IsFinite(d.spring.targetValue))
        {
            return "the revolute spring needs finite values, spring and damper not below 0";
        }
        if (!IsNonNegative(d.projectionDistance) || !IsNonNegative(d.projectionAngle))
        {
            return "the revolute projection distance and angle may not be negative";
        }
        return nullptr;
    }
    case NX_JOINT_D6:
    {
        const NxD6JointDesc& d = static_cast<const NxD6JointDesc&>(desc);
        if (!IsMotion(d.xMotion) || !IsMotion(d.yMotion) || !IsMotion(d.zMotion) || !IsMotion(d.swing1Motion) ||
            !IsMotion(d.swing2Motion) || !IsMotion(d.twistMotion))
        {
            return "a six-degree motion is not locked, limited or free";
        }
        if (!IsSoftLimitValid(d.linearLimit) || !IsSoftLimitValid(d.swing1Limit) || !IsSoftLimitValid(d.swing2Limit) ||
            !IsSoftLimitValid(d.twistLimit.low) || !IsSoftLimitValid(d.twistLimit.high))
        {
            return "a six-degree limit is not finite, or its spring or damping is below 0";
        }
        if (d.linearLimit.value < 0.0F || d.swing1Limit.value < 0.0F || d.swing2Limit.value < 0.0F)
        {
            return "the six-degree linear and swing limits may not be negative";
        }
        if (d.twistLimit.low.value > d.twistLimit.high.value)
        {
            return "the six-degree twist low limit is above the high limit";
        }
        if (!IsDriveValid(d.xDrive) || !IsDriveValid(d.yDrive) || !IsDriveValid(d.zDrive) ||
            !IsDriveValid(d.swingDrive) || !IsDriveValid(d.twistDrive) || !IsDriveValid(d.slerpDrive))
        {
            return "a six-degree drive has a negative or non-finite spring, damping or force limit";
        }
        if (!d.drivePosition.isFinite() || !d.driveOrientation.isFinite() || !d.driveLinearVelocity.isFinite() ||
            !d.driveAngularVelocity.isFinite())
        {
            return "a six-degree drive target is not finite";
        }
        if (!IsNonNegative(d.projectionDistance) || !IsNonNegative(d.projectionAngle) || !IsFinite(d.gearRatio))
        {
            return "the six-degree projection distance and angle may not be negative";
        }
        return nullptr;
    }
    case NX_JOINT_DISTANCE:
    {
        const NxDistanceJointDesc& d = static_cast<const NxDistanceJointDesc&>(desc);
        if (!IsNonNegative(d.minDistance) || !IsNonNegative(d.maxDistance) || !IsFinite(d.minDistance) ||
            !IsFinite(d.maxDistance))
        {
            return "the distances must be finite and not negative";
        }
        if (!IsNonNegative(d.spring.spring) || !IsNonNegative(d.spring.damper) || !IsFinite(d.spring.spring) ||
            !IsFinite(d.spring.damper))
        {
            return "the distance spring and damper must be finite and not negative";
        }
        if ((d.flags & NX_DJF_MIN_DISTANCE_ENABLED) != 0 && (d.flags & NX_DJF_MAX_DISTANCE_ENABLED) != 0 &&
            d.minDistance > d.maxDistance)
        {
            return "the minimum distance is above the maximum";
        }
        return nullptr;
    }
    default: return "the joint type is not supported (revolute, distance and six-degree joints are)";
    }
}

const char* CommonRefusal(const NxJointDesc& desc)
{
    if (desc.actor[0] == desc.actor[1])
    {
        return "the joint needs two different actors (or one actor and the world)";
    }
    const bool dynamic0 = desc.actor[0] != nullptr && desc.actor[0]->isDynamic();
    const bool dynamic1 = desc.actor[1] != nullptr && desc.actor[1]->isDynamic();
    if (!dynamic0 && !dynamic1)
    {
        return "the joint needs at least one dynamic actor";
    }
    for (int i = 0; i < 2; ++i)
    {
        if (!desc.localAnchor[i].isFinite() || !desc.localAxis[i].isFinite() || !desc.localNormal[i].isFinite())
        {
            return "the joint frames are not finite";
        }
        if (!IsUnitish(desc.localAxis[i]) || !IsUnitish(desc.localNormal[i]) ||
            std::fabs(desc.localAxis[i].dot(desc.localNormal[i])) > 0.1F)
        {
            return "the joint axes and normals must be unit length and perpendicular";
        }
    }
    if (!IsNonNegative(desc.maxForce) || !IsNonNegative(desc.maxTorque))
    {
        return "the maximum force and torque may not be negative";
    }
    return KindRefusal(desc);
}

void ReportRefusal(const char* operation, const char* reason)
{
    std::string message = std::string(operation) + ": " + reason;
    NxReportError(NXE_INVALID_PARAMETER, message.c_str(), __FILE__, __LINE__);
}

btVector3 AngularVelocityOf(const NxActor* actor)
{
    return actor != nullptr && actor->isDynamic() ? NxToBt(actor->getAngularVelocity()) : btVector3(0, 0, 0);
}

// Keeps the distance between two anchor points within [min, max] (either
// end may be off). Without the spring, a one-sided row stops the distance
// at an end: it also acts when the distance would pass the end within the
// step (a fast body would otherwise pass it by a whole step's travel), and
// pushes back a distance already outside. With the spring, the range is
// soft: outside it a spring and damper pull back instead.
class DistanceConstraint : public btTypedConstraint
{
public:
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b)
        , m_PivotA(pivotA)
        , m_PivotB(pivotB)
    {
    }

    void setRange(bool minOn, float minDistance, bool maxOn, float maxDistance)
    {
        m_MinOn = minOn;
        m_Min = minDistance;
        m_MaxOn = maxOn;
        m_Max = maxDistance;
    }
    void setSpring(bool on, float spring, float damper)
    {
        m_SpringOn = on;
        m_Spring = spring;
        m_Damper = damper;
    }

    virtual void getInfo1(btConstraintInfo1* info) override
    {
        // One row whenever an end is on; getInfo2 leaves it idle (impulse
        // bounds 0) while the distance stays inside.
        info->m_numConstraintRows = m_MinOn || m_MaxOn ? 1 : 0;
        info->nub = 6 - info->m_numConstraintRows;
    }

    virtual void getInfo2(btConstraintInfo2* info) override
    {
        const btVector3 pA = m_rbA.getCenterOfMassTransform() * m_PivotA;
        const btVector3 pB = m_rbB.getCenterOfMassTransform() * m_PivotB;
        const btVector3 delta = pB - pA;
        const float distance = delta.length();
        // A row pulls A towards B along n with a positive impulse.
        const btVector3 n = distance > 1e-6F ? delta / distance : m_LastNormal;
        m_LastNormal = n;
        const btVector3 rA = pA - m_rbA.getCenterOfMassPosition();
        const btVector3 rB = pB - m_rbB.getCenterOfMassPosition();
        const btVector3 angularA = rA.cross(n);
        const btVector3 angularB = rB.cross(n);
        for (int k = 0; k < 3; ++k)
        {
            info->m_J1linearAxis[k] = n[k];
            info->m_J1angularAxis[k] = angularA[k];
            if (info->m_J2linearAxis != nullptr)
            {
                info->m_J2linearAxis[k] = -n[k];
            }
            if (info->m_J2angularAxis != nullptr)
            {
                info->m_J2angularAxis[k] = -angularB[k];
            }
        }
        info->m_constraintError[0] = 0.0F;
        info->m_lowerLimit[0] = 0.0F;
        info->m_upperLimit[0] = 0.0F;
        const float dt = info->fps > 0.0F ? 1.0F / info->fps : 0.0F;
        if (dt <= 0.0F)
        {
            return;
        }
        const btVector3 velocityA = m_rbA.getLinearVelocity() + m_rbA.getAngularVelocity().cross(rA);
        const btVector3 velocityB = m_rbB.getLinearVelocity() + m_rbB.getAngularVelocity().cross(rB);
        // How fast A closes in on B (the distance shrinks by it).
        const float approach = (velocityA - velocityB).dot(n);
        if (m_SpringOn)
        {
            float limit = 0.0F;
            if (m_MaxOn && distance > m_Max)
            {
                limit = m_Max;
            }
            else if (m_MinOn && distance < m_Min)
            {
                limit = m_Min;
            }
            else
            {
                return;
            }
            const float inverseMass = m_rbA.getInvMass() + m_rbB.getInvMass() +
                                      angularA.dot(m_rbA.getInvInertiaTensorWorld() * angularA) +
                                      angularB.dot(m_rbB.getInvInertiaTensorWorld() * angularB);
            if (inverseMass <= SIMD_EPSILON)
            {
                return;
            }
            const float mass = 1.0F / inverseMass;
            // An explicit spring is stable while it is sampled well above its
            // frequency, and the damping while it does not reverse the motion
            // in a step: keep both within that.
            const float spring = std::min(m_Spring, mass / (16.0F * dt * dt));
            const float damper = std::min(m_Damper, mass / dt);
            // The impulse is fixed by clamping: exactly the spring's.
            const float impulse = (spring * (distance - limit) - damper * approach) * dt;
            info->m_lowerLimit[0] = impulse;
            info->m_upperLimit[0] = impulse;
            return;
        }
        const float predicted = distance - approach * dt;
        if (m_MaxOn && (distance > m_Max || predicted > m_Max))
        {
            // Positive: past the end. Inside, the row lets the distance grow
            // up to the end in this step; outside, it pulls back part of it.
            const float excess = distance - m_Max;
            info->m_constraintError[0] = excess > 0.0F ? info->fps * info->erp * excess : excess / dt;
            info->m_upperLimit[0] = SIMD_INFINITY;
        }
        else if (m_MinOn && (distance < m_Min || predicted < m_Min))
        {
            const float excess = distance - m_Min; // negative: past the end
            info->m_constraintError[0] = excess < 0.0F ? info->fps * info->erp * excess : excess / dt;
            info->m_lowerLimit[0] = -SIMD_INFINITY;
        }
    }

    virtual void setParam(int, btScalar, int) override {}
    virtual btScalar getParam(int, int) const override { return 0.0F; }

private:
    btVector3 m_PivotA;
    btVector3 m_PivotB;
    btVector3 m_LastNormal = btVector3(0.0F, 1.0F, 0.0F);
    bool m_MinOn = false;
    bool m_MaxOn = false;
    bool m_SpringOn = false;
    float m_Min = 0.0F;
    float m_Max = 0.0F;
    float m_Spring = 0.0F;
    float m_Damper = 0.0F;
};

btGeneric6DofSpring2Constraint* Spring2(btTypedConstraint* constraint)
{
    return static_cast<btGeneric6DofSpring2Constraint*>(constraint);
}

// The kind's Bullet constraint for the bodies and frames (already in the
// bodies' centre-of-mass frames): revolute and six-degree joints are
// six-degree constraints, distance joints the kit's own.
std::unique_ptr<btTypedConstraint> MakeConstraint(NxJointType type, btRigidBody& body0, btRigidBody& body1,
                                                  const NxMat34& frame0, const NxMat34& frame1)
{
    switch (type)
    {
    case NX_JOINT_REVOLUTE:
    case NX_JOINT_D6:
        return std::make_unique<btGeneric6DofSpring2Constraint>(body0, body1, NxToBt(frame0), NxToBt(frame1), RO_XYZ);
    case NX_JOINT_DISTANCE:
        return std::make_unique<DistanceConstraint>(body0, body1, NxToBt(frame0.t), NxToBt(frame1.t));
    default: return nullptr;
    }
}

// Euler XYZ angles of a rotation, as the six-degree constraint measures them.
btVector3 EulerXYZ(const NxQuat& orientation)
{
    btQuaternion q(orientation.x, orientation.y, orientation.z, orientation.w);
    if (q.length2() < 1e-10F)
    {
        q = btQuaternion::getIdentity();
    }
    q.normalize();
    btVector3 angles;
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(q), angles);
    return angles;
}

// One axis of a six-degree constraint: its drive towards a target position
// and a target velocity. A position drive is Bullet's spring (stiffness and
// damping; no force limit); a velocity drive alone is a motor reaching the
// target velocity with at most the force limit; with both, the motor's
// force is also bounded by damping x target speed.
void ApplyDrive(btGeneric6DofSpring2Constraint& c, int axis, const NxJointDriveDesc& drive, float targetPosition,
                float targetVelocity)
{
    const bool position =
        (drive.driveType & NX_D6JOINT_DRIVE_POSITION) != 0 && (drive.spring > 0.0F || drive.damping > 0.0F);
    const bool velocity = (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY) != 0 && drive.damping > 0.0F;
    c.enableSpring(axis, position);
    if (position)
    {
        c.setStiffness(axis, drive.spring);
        c.setDamping(axis, drive.damping);
        c.setEquilibriumPoint(axis, targetPosition);
    }
    float force = std::min(drive.forceLimit, kMaxMotorForce);
    if (position)
    {
        force = std::min(force, drive.damping * std::fabs(targetVelocity));
    }
    const bool motor = velocity && force > 0.0F;
    c.enableMotor(axis, motor);
    if (motor)
    {
        c.setTargetVelocity(axis, std::max(-kMaxMotorVelocity, std::min(kMaxMotorVelocity, targetVelocity)));
        c.setMaxMotorForce(axis, force);
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Descriptions

void NxJointDesc::setGlobalAnchor(const NxVec3& worldAnchor)
{
    for (int i = 0; i < 2; ++i)
    {
        localAnchor[i] = actor[i] != nullptr ? actor[i]->getGlobalPose().inverseRT() * worldAnchor : worldAnchor;
    }
}

void NxJointDesc::setGlobalAxis(const NxVec3& worldAxis)
{
    // A normal perpendicular to the axis goes with it.
    btVector3 axis = NxToBt(worldAxis);
    if (axis.length2() < SIMD_EPSILON)
    {
        return;
    }
    axis.normalize();
    btVector3 normal;
    btVector3 third;
    btPlaneSpace1(axis, normal, third);
    for (int i = 0; i < 2; ++i)
    {
        const NxMat33 toLocal = actor[i] != nullptr ? actor[i]->getGlobalOrientation().transposed() : NxMat33();
        localAxis[i] = toLocal * NxFromBt(axis);
        localNormal[i] = toLocal * NxFromBt(normal);
    }
}

bool NxJointDesc::isValid() const
{
    return CommonRefusal(*this) == nullptr;
}

// ---------------------------------------------------------------------------
// NxJoint

NxJoint::NxJoint(NxScene& scene, NxJointType type)
    : m_Scene(&scene)
    , m_Type(type)
    , m_Bullet(std::make_unique<NxJointBullet>())
{
    for (int i = 0; i < 2; ++i)
    {
        m_LocalNormal[i] = NxVec3(1.0F, 0.0F, 0.0F);
        m_LocalAxis[i] = NxVec3(0.0F, 0.0F, 1.0F);
    }
}

NxJoint::~NxJoint()
{
    removeConstraint();
}

void NxJoint::loadCommon(const NxJointDesc& desc)
{
    for (int i = 0; i < 2; ++i)
    {
        m_Actors[i] = desc.actor[i];
        m_LocalNormal[i] = desc.localNormal[i];
        m_LocalAxis[i] = desc.localAxis[i];
        m_LocalAnchor[i] = desc.localAnchor[i];
    }
    m_MaxForce = desc.maxForce;
    m_MaxTorque = desc.maxTorque;
    m_Name = desc.name;
    userData = desc.userData;
    m_JointFlags = desc.jointFlags;
}

void NxJoint::saveCommon(NxJointDesc& desc) const
{
    for (int i = 0; i < 2; ++i)
    {
        desc.actor[i] = m_Actors[i];
        desc.localNormal[i] = m_LocalNormal[i];
        desc.localAxis[i] = m_LocalAxis[i];
        desc.localAnchor[i] = m_LocalAnchor[i];
    }
    desc.maxForce = m_MaxForce;
    desc.maxTorque = m_MaxTorque;
    desc.name = m_Name;
    desc.userData = userData;
    desc.jointFlags = m_JointFlags;
}

bool NxJoint::refuseDesc(const char* operation, const NxJointDesc& desc) const
{
    const char* refusal = CommonRefusal(desc);
    if (refusal == nullptr && (!ActorInScene(*m_Scene, desc.actor[0]) || !ActorInScene(*m_Scene, desc.actor[1])))
    {
        refusal = "an actor is not in the joint's scene";
    }
    if (refusal != nullptr)
    {
        ReportRefusal(operation, refusal);
        return true;
    }
    return false;
}

void NxJoint::acceptDesc(const NxJointDesc& desc)
{
    loadCommon(desc);
    if (m_State == NX_JS_UNBOUND)
    {
        m_State = NX_JS_SIMULATING;
    }
    rebuild();
}

NxMat34 NxJoint::bodyFrame(int index) const
{
    const NxMat34 frame(JointBasis(m_LocalAxis[index], m_LocalNormal[index]), m_LocalAnchor[index]);
    const NxActor* actor = m_Actors[index];
    if (actor == nullptr)
    {
        return frame;
    }
    const NxMat34 centreOfMass(actor->getCMassLocalOrientation(), actor->getCMassLocalPosition());
    return centreOfMass.inverseRT() * frame;
}

void NxJoint::removeConstraint()
{
    if (m_Bullet->constraint != nullptr)
    {
        if (m_InWorld)
        {
            NxKit::world(*m_Scene)->removeConstraint(m_Bullet->constraint.get());
        }
        // Bodies held by the joint move on their own from now.
        for (NxActor* actor : m_Actors)
        {
            if (actor != nullptr)
            {
                NxKit::body(*actor)->activate(false);
            }
        }
    }
    m_Bullet->constraint.reset();
    m_Bullet->feedback.reset();
    m_InWorld = false;
}

void NxJoint::rebuild()
{
    removeConstraint();
    if (m_State != NX_JS_SIMULATING)
    {
        return;
    }
    btRigidBody& body0 = m_Actors[0] != nullptr ? *NxKit::body(*m_Actors[0]) : btTypedConstraint::getFixedBody();
    btRigidBody& body1 = m_Actors[1] != nullptr ? *NxKit::body(*m_Actors[1]) : btTypedConstraint::getFixedBody();
    m_Bullet->constraint = MakeConstraint(m_Type, body0, body1, bodyFrame(0), bodyFrame(1));
    if (m_Bullet->constraint == nullptr)
    {
        return;
    }
    m_Bullet->feedback = std::make_unique<btJointFeedback>();
    m_Bullet->constraint->setJointFeedback(m_Bullet->feedback.get());
    m_Bullet->constraint->enableFeedback(true);
    m_Bullet->constraint->setUserConstraintPtr(this);
    if (m_Type != NX_JOINT_DISTANCE)
    {
        // Bullet's default (0.2) lets locked axes sag visibly under load at
        // the usual four solver iterations.
        for (int axis = 0; axis < 6; ++axis)
        {
            m_Bullet->constraint->setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, axis);
        }
    }
    applySettings();
    btDiscreteDynamicsWorld* world = NxKit::world(*m_Scene);
    const bool disableCollision = (m_JointFlags & NX_JF_COLLISION_ENABLED) == 0;
    world->addConstraint(m_Bullet->constraint.get(), disableCollision);
    m_InWorld = true;
    if (disableCollision && m_Actors[0] != nullptr && m_Actors[1] != nullptr)
    {
        // The pair's contacts found so far would still push the bodies apart.
        btBroadphaseProxy* proxy0 = body0.getBroadphaseHandle();
        btBroadphaseProxy* proxy1 = body1.getBroadphaseHandle();
        if (proxy0 != nullptr && proxy1 != nullptr)
        {
            btOverlappingPairCache* pairs = world->getPairCache();
            if (btBroadphasePair* pair = pairs->findPair(proxy0, proxy1))
            {
                pairs->cleanOverlappingPair(*pair, world->getDispatcher());
            }
        }
    }
    body0.activate(false);
    body1.activate(false);
}

void NxJoint::setBreakable(float maxForce, float maxTorque)
{
    if (!IsNonNegative(maxForce) || !IsNonNegative(maxTorque))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setBreakable: the maximum force and torque may not be negative", __FILE__,
                      __LINE__);
        return;
    }
    m_MaxForce = maxForce;
    m_MaxTorque = maxTorque;
    // Resting bodies are not solved, so their joint would not be checked.
    for (NxActor* actor : m_Actors)
    {
        if (actor != nullptr)
        {
            NxKit::body(*actor)->activate(false);
        }
    }
}

void NxJoint::getBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = m_MaxForce;
    maxTorque = m_MaxTorque;
}

void NxJoint::getActors(NxActor** actor0, NxActor** actor1) const
{
    if (actor0 != nullptr)
    {
        *actor0 = m_Actors[0];
    }
    if (actor1 != nullptr)
    {
        *actor1 = m_Actors[1];
    }
}

NxVec3 NxJoint::getGlobalAnchor() const
{
    return m_Actors[0] != nullptr ? m_Actors[0]->getGlobalPose() * m_LocalAnchor[0] : m_LocalAnchor[0];
}

NxVec3 NxJoint::getGlobalAxis() const
{
    return m_Actors[0] != nullptr ? m_Actors[0]->getGlobalOrientation() * m_LocalAxis[0] : m_LocalAxis[0];
}

bool NxJoint::checkBreak(float dt, float& breakingImpulse) const
{
    (void)dt;
    if (!m_InWorld || m_Bullet->feedback == nullptr || (m_MaxForce >= NX_MAX_REAL && m_MaxTorque >= NX_MAX_REAL))
    {
        return false;
    }
    // The feedback holds the force and torque (about the centre of mass) the
    // solver applied to each body in the step; the joint's torque is taken
    // about its anchor, so the force's moment arm is not counted.
    float force = 0.0F;
    float torque = 0.0F;
    for (int i = 0; i < 2; ++i)
    {
        const NxActor* actor = m_Actors[i];
        if (actor == nullptr)
        {
            continue;
        }
        const btRigidBody* body = NxKit::body(*actor);
        const bool sideA = &m_Bullet->constraint->getRigidBodyA() == body;
        const btVector3& appliedForce =
            sideA ? m_Bullet->feedback->m_appliedForceBodyA : m_Bullet->feedback->m_appliedForceBodyB;
        const btVector3& appliedTorque =
            sideA ? m_Bullet->feedback->m_appliedTorqueBodyA : m_Bullet->feedback->m_appliedTorqueBodyB;
        const btVector3 anchor = body->getCenterOfMassTransform() * NxToBt(bodyFrame(i).t);
        const btVector3 arm = anchor - body->getCenterOfMassPosition();
        force = std::max(force, appliedForce.length());
        torque = std::max(torque, (appliedTorque - arm.cross(appliedForce)).length());
    }
    // Read once: a body that sleeps later does not report this step again.
    m_Bullet->feedback->m_appliedForceBodyA.setZero();
    m_Bullet->feedback->m_appliedForceBodyB.setZero();
    m_Bullet->feedback->m_appliedTorqueBodyA.setZero();
    m_Bullet->feedback->m_appliedTorqueBodyB.setZero();
    if (force > m_MaxForce)
    {
        breakingImpulse = force;
        return true;
    }
    if (torque > m_MaxTorque)
    {
        breakingImpulse = torque;
        return true;
    }
    return false;
}

void NxJoint::actorReleased(NxActor& actor)
{
    bool touched = false;
    for (NxActor*& slot : m_Actors)
    {
        if (slot == &actor)
        {
            touched = true;
        }
    }
    if (!touched)
    {
        return;
    }
    removeConstraint();
    for (NxActor*& slot : m_Actors)
    {
        if (slot == &actor)
        {
            slot = nullptr;
        }
    }
    if (m_State == NX_JS_SIMULATING)
    {
        m_State = NX_JS_UNBOUND;
    }
}

void NxJoint::actorMassFrameChanged(NxActor& actor)
{
    if (m_State == NX_JS_SIMULATING && (m_Actors[0] == &actor || m_Actors[1] == &actor))
    {
        rebuild();
    }
}

// ---------------------------------------------------------------------------
// Revolute joint. Bullet's six-degree constraint measures its angles as
// the negated rotation of body B relative to body A, so with A actor 0 and
// B actor 1 its twist angle (which its limits, motor and spring act on) is
// actor 0's rotation relative to actor 1.

NxRevoluteJoint::NxRevoluteJoint(NxScene& scene, const NxRevoluteJointDesc& desc)
    : NxJoint(scene, NX_JOINT_REVOLUTE)
    , m_Desc(desc)
{
    loadCommon(desc);
}

void NxRevoluteJoint::applySettings()
{
    if (m_Bullet->constraint == nullptr)
    {
        return;
    }
    btGeneric6DofSpring2Constraint& c = *Spring2(m_Bullet->constraint.get());
    for (int axis = 0; axis < 3; ++axis)
    {
        c.setLimit(axis, 0.0F, 0.0F);
    }
    c.setLimit(4, 0.0F, 0.0F);
    c.setLimit(5, 0.0F, 0.0F);
    if ((m_Desc.flags & NX_RJF_LIMIT_ENABLED) != 0)
    {
        // Hardness has no counterpart: the stops are hard, with bounce.
        c.setLimit(3, ClampAngle(m_Desc.limit.low.value), ClampAngle(m_Desc.limit.high.value));
        c.setBounce(3, std::max(0.0F, std::max(m_Desc.limit.low.restitution, m_Desc.limit.high.restitution)));
    }
    else
    {
        c.setLimit(3, 1.0F, -1.0F); // low above high: free
        c.setBounce(3, 0.0F);
    }
    const bool motor = (m_Desc.flags & NX_RJF_MOTOR_ENABLED) != 0;
    c.enableMotor(3, motor);
    if (motor)
    {
        c.setTargetVelocity(3, std::max(-kMaxMotorVelocity, std::min(kMaxMotorVelocity, m_Desc.motor.velTarget)));
        c.setMaxMotorForce(3, std::min(m_Desc.motor.maxForce, kMaxMotorForce));
    }
    const bool spring = (m_Desc.flags & NX_RJF_SPRING_ENABLED) != 0;
    c.enableSpring(3, spring);
    if (spring)
    {
        c.setStiffness(3, m_Desc.spring.spring);
        c.setDamping(3, m_Desc.spring.damper);
        c.setEquilibriumPoint(3, ClampAngle(m_Desc.spring.targetValue));
    }
    for (NxActor* actor : m_Actors)
    {
        if (actor != nullptr)
        {
            NxKit::body(*actor)->activate(false);
        }
    }
}

void NxRevoluteJoint::beforeStep(float dt)
{
    (void)dt;
    // A free-spinning motor only drives: it lets go while the hinge turns
    // faster than the target in the target's direction.
    if (m_Bullet->constraint == nullptr || (m_Desc.flags & NX_RJF_MOTOR_ENABLED) == 0 || m_Desc.motor.freeSpin == 0)
    {
        return;
    }
    const float target = m_Desc.motor.velTarget;
    const float velocity = getVelocity();
    const bool drive = target >= 0.0F ? velocity < target : velocity > target;
    Spring2(m_Bullet->constraint.get())->enableMotor(3, drive);
}

bool NxRevoluteJoint::loadFromDesc(const NxRevoluteJointDesc& desc)
{
    if (refuseDesc("NxRevoluteJoint::loadFromDesc", desc))
    {
        return false;
    }
    m_Desc = desc;
    acceptDesc(desc);
    return true;
}

void NxRevoluteJoint::saveToDesc(NxRevoluteJointDesc& desc) const
{
    desc = m_Desc;
    saveCommon(desc);
}

void NxRevoluteJoint::setLimits(const NxJointLimitPairDesc& pair)
{
    NxRevoluteJointDesc check = m_Desc;
    check.limit = pair;
    if (const char* refusal = KindRefusal(check))
    {
        ReportRefusal("NxRevoluteJoint::setLimits", refusal);
        return;
    }
    m_Desc.limit = pair;
    applySettings();
}

bool NxRevoluteJoint::getLimits(NxJointLimitPairDesc& pair) const
{
    pair = m_Desc.limit;
    return (m_Desc.flags & NX_RJF_LIMIT_ENABLED) != 0;
}

void NxRevoluteJoint::setMotor(const NxMotorDesc& motor)
{
    if (std::isnan(motor.velTarget) || !IsNonNegative(motor.maxForce))
    {
        ReportRefusal("NxRevoluteJoint::setMotor", "the motor needs a target velocity and a force not below 0");
        return;
    }
    m_Desc.motor = motor;
    applySettings();
}

bool NxRevoluteJoint::getMotor(NxMotorDesc& motor) const
{
    motor = m_Desc.motor;
    return (m_Desc.flags & NX_RJF_MOTOR_ENABLED) != 0;
}

void NxRevoluteJoint::setSpring(const NxSpringDesc& spring)
{
    if (!IsNonNegative(spring.spring) || !IsFinite(spring.spring) || !IsNonNegative(spring.damper) ||
        !IsFinite(spring.damper) || !IsFinite(spring.targetValue))
    {
        ReportRefusal("NxRevoluteJoint::setSpring", "the spring needs finite values, spring and damper not below 0");
        return;
    }
    m_Desc.spring = spring;
    applySettings();
}

bool NxRevoluteJoint::getSpring(NxSpringDesc& spring) const
{
    spring = m_Desc.spring;
    return (m_Desc.flags & NX_RJF_SPRING_ENABLED) != 0;
}

void NxRevoluteJoint::setFlags(NxU32 flags)
{
    m_Desc.flags = flags & (NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED | NX_RJF_SPRING_ENABLED);
    applySettings();
}

float NxRevoluteJoint::getAngle() const
{
    // Measured as the constraint does (see above): the x angle of actor 1's
    // joint frame seen from actor 0's, by Bullet's Euler XYZ convention.
    const NxMat34 pose0 = m_Actors[0] != nullptr ? m_Actors[0]->getGlobalPose() : NxMat34();
    const NxMat34 pose1 = m_Actors[1] != nullptr ? m_Actors[1]->getGlobalPose() : NxMat34();
    const NxMat33 world0 = pose0.M * JointBasis(m_LocalAxis[0], m_LocalNormal[0]);
    const NxMat33 world1 = pose1.M * JointBasis(m_LocalAxis[1], m_LocalNormal[1]);
    const NxMat33 relative = world0.transposed() * world1;
    btVector3 angles;
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(NxToBt(relative), angles);
    return angles.x();
}

float NxRevoluteJoint::getVelocity() const
{
    const btVector3 axis = NxToBt(getGlobalAxis()).normalized();
    return (AngularVelocityOf(m_Actors[0]) - AngularVelocityOf(m_Actors[1])).dot(axis);
}

// ---------------------------------------------------------------------------
// Six-degree joint: Bullet body A is actor 0 and B actor 1, so positions
// are actor 1's frame in actor 0's, where the drive targets are. The drive
// orientation becomes Euler angles by the same function the constraint
// measures with, so its springs rest where actor 1's frame has that
// orientation in actor 0's. Bullet's motors run against what it measures
// (its angles against the rotation, its linear motor against the offset),
// so the target velocities are negated.

NxD6Joint::NxD6Joint(NxScene& scene, const NxD6JointDesc& desc)
    : NxJoint(scene, NX_JOINT_D6)
    , m_Desc(desc)
{
    loadCommon(desc);
}

void NxD6Joint::applySettings()
{
    if (m_Bullet->constraint == nullptr)
    {
        return;
    }
    btGeneric6DofSpring2Constraint& c = *Spring2(m_Bullet->constraint.get());
    // Limits. The linear limit is a distance from the anchor; Bullet limits
    // each limited axis to it on its own. Soft limits keep their bounce; their
    // spring and damping have no counterpart (the stops are hard).
    const NxD6JointMotion linear[3] = {m_Desc.xMotion, m_Desc.yMotion, m_Desc.zMotion};
    for (int axis = 0; axis < 3; ++axis)
    {
        switch (linear[axis])
        {
        case NX_D6JOINT_MOTION_LOCKED: c.setLimit(axis, 0.0F, 0.0F); break;
        case NX_D6JOINT_MOTION_LIMITED:
            c.setLimit(axis, -m_Desc.linearLimit.value, m_Desc.linearLimit.value);
            c.setBounce(axis, std::max(0.0F, m_Desc.linearLimit.restitution));
            break;
        default: c.setLimit(axis, 1.0F, -1.0F); break;
        }
    }
    struct Angular
    {
        NxD6JointMotion motion;
        float low;
        float high;
        float restitution;
    };
    const float swing1 = std::min(m_Desc.swing1Limit.value, SIMD_PI);
    const float swing2 = std::min(m_Desc.swing2Limit.value, SIMD_PI);
    const Angular angular[3] = {{m_Desc.twistMotion, ClampAngle(m_Desc.twistLimit.low.value),
                                 ClampAngle(m_Desc.twistLimit.high.value),
                                 std::max(m_Desc.twistLimit.low.restitution, m_Desc.twistLimit.high.restitution)},
                                {m_Desc.swing1Motion, -swing1, swing1, m_Desc.swing1Limit.restitution},
                                {m_Desc.swing2Motion, -swing2, swing2, m_Desc.swing2Limit.restitution}};
    for (int i = 0; i < 3; ++i)
    {
        const int axis = 3 + i;
        switch (angular[i].motion)
        {
        case NX_D6JOINT_MOTION_LOCKED: c.setLimit(axis, 0.0F, 0.0F); break;
        case NX_D6JOINT_MOTION_LIMITED:
            c.setLimit(axis, angular[i].low, angular[i].high);
            c.setBounce(axis, std::max(0.0F, angular[i].restitution));
            break;
        default: c.setLimit(axis, 1.0F, -1.0F); break;
        }
    }
    // Drives.
    const btVector3 angles = EulerXYZ(m_Desc.driveOrientation);
    ApplyDrive(c, 0, m_Desc.xDrive, m_Desc.drivePosition.x, -m_Desc.driveLinearVelocity.x);
    ApplyDrive(c, 1, m_Desc.yDrive, m_Desc.drivePosition.y, -m_Desc.driveLinearVelocity.y);
    ApplyDrive(c, 2, m_Desc.zDrive, m_Desc.drivePosition.z, -m_Desc.driveLinearVelocity.z);
    const bool slerp = (m_Desc.flags & NX_D6JOINT_SLERP_DRIVE) != 0;
    const NxJointDriveDesc& twist = slerp ? m_Desc.slerpDrive : m_Desc.twistDrive;
    const NxJointDriveDesc& swing = slerp ? m_Desc.slerpDrive : m_Desc.swingDrive;
    ApplyDrive(c, 3, twist, angles.x(), -m_Desc.driveAngularVelocity.x);
    ApplyDrive(c, 4, swing, angles.y(), -m_Desc.driveAngularVelocity.y);
    ApplyDrive(c, 5, swing, angles.z(), -m_Desc.driveAngularVelocity.z);
    for (NxActor* actor : m_Actors)
    {
        if (actor != nullptr)
        {
            NxKit::body(*actor)->activate(false);
        }
    }
}

bool NxD6Joint::loadFromDesc(const NxD6JointDesc& desc)
{
    if (refuseDesc("NxD6Joint::loadFromDesc", desc))
    {
        return false;
    }
    m_Desc = desc;
    acceptDesc(desc);
    return true;
}

void NxD6Joint::saveToDesc(NxD6JointDesc& desc) const
{
    desc = m_Desc;
    saveCommon(desc);
}

template<class T>
void NxD6Joint::setDriveTarget(T NxD6JointDesc::*target, const T& value, const char* operation, const char* refusal)
{
    if (!value.isFinite())
    {
        ReportRefusal(operation, refusal);
        return;
    }
    m_Desc.*target = value;
    applySettings();
}

void NxD6Joint::setDrivePosition(const NxVec3& position)
{
    setDriveTarget(&NxD6JointDesc::drivePosition, position, "NxD6Joint::setDrivePosition",
                   "the position is not finite");
}

void NxD6Joint::setDriveOrientation(const NxQuat& orientation)
{
    setDriveTarget(&NxD6JointDesc::driveOrientation, orientation, "NxD6Joint::setDriveOrientation",
                   "the orientation is not finite");
}

void NxD6Joint::setDriveLinearVelocity(const NxVec3& velocity)
{
    setDriveTarget(&NxD6JointDesc::driveLinearVelocity, velocity, "NxD6Joint::setDriveLinearVelocity",
                   "the velocity is not finite");
}

void NxD6Joint::setDriveAngularVelocity(const NxVec3& velocity)
{
    setDriveTarget(&NxD6JointDesc::driveAngularVelocity, velocity, "NxD6Joint::setDriveAngularVelocity",
                   "the velocity is not finite");
}

// ---------------------------------------------------------------------------
// Distance joint

NxDistanceJoint::NxDistanceJoint(NxScene& scene, const NxDistanceJointDesc& desc)
    : NxJoint(scene, NX_JOINT_DISTANCE)
    , m_Desc(desc)
{
    loadCommon(desc);
}

void NxDistanceJoint::applySettings()
{
    if (m_Bullet->constraint == nullptr)
    {
        return;
    }
    DistanceConstraint& c = *static_cast<DistanceConstraint*>(m_Bullet->constraint.get());
    c.setRange((m_Desc.flags & NX_DJF_MIN_DISTANCE_ENABLED) != 0, m_Desc.minDistance,
               (m_Desc.flags & NX_DJF_MAX_DISTANCE_ENABLED) != 0, m_Desc.maxDistance);
    c.setSpring((m_Desc.flags & NX_DJF_SPRING_ENABLED) != 0, m_Desc.spring.spring, m_Desc.spring.damper);
}

bool NxDistanceJoint::loadFromDesc(const NxDistanceJointDesc& desc)
{
    if (refuseDesc("NxDistanceJoint::loadFromDesc", desc))
    {
        return false;
    }
    m_Desc = desc;
    acceptDesc(desc);
    return true;
}

void NxDistanceJoint::saveToDesc(NxDistanceJointDesc& desc) const
{
    desc = m_Desc;
    saveCommon(desc);
}

// ---------------------------------------------------------------------------
// The scene's joints

NxJoint* NxScene::createJoint(const NxJointDesc& desc)
{
    const char* refusal = CommonRefusal(desc);
    if (refusal == nullptr && (!ActorInScene(*this, desc.actor[0]) || !ActorInScene(*this, desc.actor[1])))
    {
        refusal = "an actor is not in this scene";
    }
    if (refusal != nullptr)
    {
        ReportRefusal("createJoint", refusal);
        return nullptr;
    }
    NxOwned<NxJoint> created;
    switch (desc.type)
    {
    case NX_JOINT_REVOLUTE:
        created.reset(new NxRevoluteJoint(*this, static_cast<const NxRevoluteJointDesc&>(desc)));
        break;
    case NX_JOINT_D6: created.reset(new NxD6Joint(*this, static_cast<const NxD6JointDesc&>(desc))); break;
    case NX_JOINT_DISTANCE:
        created.reset(new NxDistanceJoint(*this, static_cast<const NxDistanceJointDesc&>(desc)));
        break;
    default: return nullptr; // refused above
    }
    NxJoint* joint = created.get();
    m_Joints.add(std::move(created));
    m_JointCount = static_cast<NxU32>(m_Joints.size());
    joint->rebuild();
    return joint;
}

void NxScene::releaseJoint(NxJoint& joint)
{
    NxOwned<NxJoint> released = m_Joints.take(joint);
    if (released == nullptr)
    {
        NxReportError(NXE_INVALID_OPERATION, "releaseJoint: the joint is not in this scene", __FILE__, __LINE__);
        return;
    }
    m_JointCount = static_cast<NxU32>(m_Joints.size());
    for (RecordedJointBreak& record : m_RecordedJointBreaks)
    {
        if (record.joint == &joint)
        {
            record.joint = nullptr;
        }
    }
}

void NxScene::releaseAllJoints()
{
    while (!m_Joints.empty())
    {
        m_Joints.takeBack();
    }
    m_JointCount = 0;
    m_RecordedJointBreaks.clear();
}

void NxScene::prepareJoints(float dt)
{
    for (NxJoint* joint : m_Joints)
    {
        if (joint->m_InWorld)
        {
            joint->beforeStep(dt);
        }
    }
}

void NxScene::checkJointBreaks(float dt)
{
    for (NxJoint* joint : m_Joints)
    {
        float breakingImpulse = 0.0F;
        if (joint->m_State == NX_JS_SIMULATING && joint->checkBreak(dt, breakingImpulse))
        {
            joint->m_State = NX_JS_BROKEN;
            joint->removeConstraint();
            m_RecordedJointBreaks.push_back(RecordedJointBreak{joint, breakingImpulse});
        }
    }
}

void NxScene::deliverJointBreaks()
{
    // The notify may release joints (its own or others): records of
    // released joints are blanked, so walk by index.
    for (size_t i = 0; i < m_RecordedJointBreaks.size(); ++i)
    {
        NxJoint* joint = m_RecordedJointBreaks[i].joint;
        if (joint == nullptr)
        {
            continue;
        }
        const bool release =
            m_UserNotify != nullptr && m_UserNotify->onJointBreak(m_RecordedJointBreaks[i].impulse, *joint);
        if (release && m_RecordedJointBreaks[i].joint != nullptr)
        {
            releaseJoint(*joint);
        }
    }
    m_RecordedJointBreaks.clear();
}

void NxScene::detachJointsOf(NxActor& actor)
{
    for (NxJoint* joint : m_Joints)
    {
        joint->actorReleased(actor);
    }
}

void NxScene::jointsFollowMassFrame(NxActor& actor)
{
    for (NxJoint* joint : m_Joints)
    {
        joint->actorMassFrameChanged(actor);
    }
}
