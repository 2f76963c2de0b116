/*
 * Keeps the hinge's limits, motor and spring in degrees and passes them to a kit revolute joint in
 * radians. Create writes all the stored settings into one descriptor, while the setters store a
 * value first and then change just that part of a live kit joint. Values set without a kit joint
 * therefore wait in the fields until the next Create. Limits are clamped both on loading and in
 * SetLimits, but sorted only on their way to the kit.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/PhysicsManager.h"

namespace Torvu
{
namespace
{
NxMotorDesc ToKitMotor(const JointMotor& motor)
{
    // The velocity is stored in degrees per second: 90 becomes 90 / 360 * 2 * pi, about 1.571
    // radians per second.
    return NxMotorDesc(JointDegreesToRadians(motor.targetVelocity), motor.force, static_cast<NxU32>(motor.freeSpin));
}

NxSpringDesc ToKitSpring(const JointSpring& spring)
{
    return NxSpringDesc(spring.spring, spring.damper, JointDegreesToRadians(spring.targetPosition));
}

// An angle past the range stops at its end instead of wrapping: 270 becomes 180, not -90. The nan
// test has to come first, because std::max and std::min with these argument orders would hand nan
// through unchanged.
float ClampHingeAngle(float degrees)
{
    // A hinge angle lives in -180..180; the kit refuses stops outside it.
    if (std::isnan(degrees))
        return 0.0F;
    return std::min(std::max(degrees, -180.0F), 180.0F);
}
} // namespace

NxJointLimitPairDesc ToNovodex(const JointLimits& limits)
{
    NxJointLimitPairDesc pair;
    pair.low.value = JointDegreesToRadians(limits.min);
    pair.low.restitution = limits.minBounce;
    pair.low.hardness = limits.minHardness;
    pair.high.value = JointDegreesToRadians(limits.max);
    pair.high.restitution = limits.maxBounce;
    pair.high.hardness = limits.maxHardness;
    // With min 90 and max -45 the low stop starts at 1.571 and the high one at -0.785. After the
    // swap -0.785 is the low stop and still has the bounce and hardness given for max.
    if (pair.high.value < pair.low.value)
        std::swap(pair.low, pair.high);
    return pair;
}

void ClampHingeLimits(JointLimits& limits)
{
    limits.min = ClampHingeAngle(limits.min);
    limits.max = ClampHingeAngle(limits.max);
}

HingeJoint::HingeJoint(ObjectCreationMode mode)
    : Super(mode)
    , m_UseLimits(false)
    , m_UseMotor(false)
    , m_UseSpring(false)
{
}

HingeJoint::~HingeJoint()
{
}

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    // Reading and writing both run through this sequence, so the order of the fields and the Align
    // calls are part of the stored layout.
    JointTransferPre(transfer);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    JointTransferPost(transfer);
}

void HingeJoint::CheckConsistency()
{
    Super::CheckConsistency();
    ClampHingeLimits(m_Limits);
}

void HingeJoint::Create()
{
    NxRevoluteJointDesc desc = SavedOrNewKitJointDesc<NxRevoluteJointDesc>();
    desc.motor = ToKitMotor(m_Motor);
    desc.limit = ToNovodex(m_Limits);
    desc.spring = ToKitSpring(m_Spring);
    // Assigned whole, so flags saved from a simulating kit joint are replaced and the three stored
    // switches alone decide.
    desc.flags = (m_UseLimits ? NX_RJF_LIMIT_ENABLED : 0) | (m_UseMotor ? NX_RJF_MOTOR_ENABLED : 0) |
                 (m_UseSpring ? NX_RJF_SPRING_ENABLED : 0);
    if (!FinalizeCreateImpl(desc, false))
        return;
    if (m_Joint != nullptr)
        m_Joint->isRevoluteJoint()->loadFromDesc(desc);
    else
        m_Joint = GetDynamicsScene().createJoint(desc);
}

void HingeJoint::RefreshFrames(int mask)
{
    RefreshKitJointFrames<NxRevoluteJointDesc>(mask);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    if (!CheckFinite(std::isfinite(motor.targetVelocity) && std::isfinite(motor.force), this))
        return;
    SetDirty();
    m_Motor = motor;
    if (m_Joint != nullptr)
        m_Joint->isRevoluteJoint()->setMotor(ToKitMotor(m_Motor));
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    if (!CheckFinite(
            std::isfinite(spring.spring) && std::isfinite(spring.damper) && std::isfinite(spring.targetPosition), this))
        return;
    SetDirty();
    m_Spring = spring;
    if (m_Joint != nullptr)
        m_Joint->isRevoluteJoint()->setSpring(ToKitSpring(m_Spring));
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    // The two angles are not checked here because ClampHingeLimits deals with them: nan becomes 0,
    // and an infinity becomes 180 or -180.
    if (!CheckFinite(std::isfinite(limits.minBounce) && std::isfinite(limits.maxBounce) &&
                         std::isfinite(limits.minHardness) && std::isfinite(limits.maxHardness),
                     this))
        return;
    SetDirty();
    m_Limits = limits;
    ClampHingeLimits(m_Limits);
    if (m_Joint != nullptr)
        m_Joint->isRevoluteJoint()->setLimits(ToNovodex(m_Limits));
}

void HingeJoint::SetKitFlag(NxU32 flag, bool on)
{
    if (m_Joint == nullptr)
        return;
    NxRevoluteJoint* joint = m_Joint->isRevoluteJoint();
    // Starts from the current flags so that switching one leaves the others as they are.
    const NxU32 flags = joint->getFlags();
    joint->setFlags(on ? (flags | flag) : (flags & ~flag));
}

void HingeJoint::SetUseMotor(bool use)
{
    SetDirty();
    m_UseMotor = use;
    SetKitFlag(NX_RJF_MOTOR_ENABLED, use);
}

void HingeJoint::SetUseLimits(bool use)
{
    SetDirty();
    m_UseLimits = use;
    SetKitFlag(NX_RJF_LIMIT_ENABLED, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    SetDirty();
    m_UseSpring = use;
    SetKitFlag(NX_RJF_SPRING_ENABLED, use);
}

float HingeJoint::GetAngle() const
{
    if (m_Joint == nullptr)
        return 0.0F;
    return JointRadiansToDegrees(m_Joint->isRevoluteJoint()->getAngle());
}

float HingeJoint::GetVelocity() const
{
    if (m_Joint == nullptr)
        return 0.0F;
    return JointRadiansToDegrees(m_Joint->isRevoluteJoint()->getVelocity());
}

} // namespace Torvu

IMPLEMENT_CLASS_IN_NAMESPACE(Torvu, HingeJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Torvu::HingeJoint)
