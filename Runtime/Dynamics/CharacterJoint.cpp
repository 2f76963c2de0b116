/*
 * Keeps a ragdoll joint's limits, drive and axes as engine values and turns them into a six-degree
 * kit joint. Create fills a descriptor from the stored fields, then reloads the existing joint or
 * makes a new one. Afterwards the limit and drive setters refuse non-finite input, store the value
 * and patch the descriptor through UpdateKitJoint, while the two target setters call the joint
 * directly. CalculateGlobalHingeSpace has to run before a target rotation is set, because it
 * leaves behind the configuration rotation that SetTargetRotation uses to change axes.
 */
#include "Runtime/Dynamics/CharacterJoint.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3.h"

namespace Torvu
{
namespace
{
void SetAngularMotionsLimited(NxD6JointDesc& desc)
{
    desc.swing1Motion = NX_D6JOINT_MOTION_LIMITED;
    desc.swing2Motion = NX_D6JOINT_MOTION_LIMITED;
    desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
}
} // namespace

bool IsFiniteSoftLimit(const SoftJointLimit& limit)
{
    return std::isfinite(limit.limit) && std::isfinite(limit.bouncyness) && std::isfinite(limit.spring) &&
           std::isfinite(limit.damper);
}

bool IsFiniteDrive(const JointDrive& drive)
{
    return std::isfinite(drive.positionSpring) && std::isfinite(drive.positionDamper) &&
           std::isfinite(drive.maximumForce);
}

void ConvertSoftLimit(const SoftJointLimit& limit, NxJointLimitSoftDesc& out)
{
    out.value = JointDegreesToRadians(limit.limit);
    out.restitution = limit.bouncyness;
    out.spring = limit.spring;
    out.damping = limit.damper;
}

// Each limit moves with its own spring, damping and restitution, so these stay with the angle they
// were set for. A low limit of 50 and a high one of -20 degrees reach the kit as low -20 and high
// 50.
void ConvertTwistLimits(const SoftJointLimit& low, const SoftJointLimit& high, NxJointLimitSoftPairDesc& out)
{
    ConvertSoftLimit(low, out.low);
    ConvertSoftLimit(high, out.high);
    if (out.low.value > out.high.value)
        std::swap(out.low, out.high);
}

void ClampSoftLimitAngle(SoftJointLimit& limit, float minimum, float maximum)
{
    // Comparisons with nan are false, so the max and min below would let it through; it is
    // replaced first. In the range -180 to 180 an angle of 270 becomes 180, and in 0 to 180 an
    // angle of -10 becomes 0.
    if (std::isnan(limit.limit))
        limit.limit = 0.0F;
    limit.limit = std::min(std::max(limit.limit, minimum), maximum);
}

NxJointDriveDesc ToKitDrive(const JointDrive& drive)
{
    NxJointDriveDesc kit;
    kit.driveType = static_cast<NxU32>(drive.mode);
    kit.spring = drive.positionSpring;
    kit.damping = drive.positionDamper;
    kit.forceLimit = drive.maximumForce;
    return kit;
}

CharacterJoint::CharacterJoint(ObjectCreationMode mode)
    : Super(mode)
    , m_UseDriveType(false)
    , m_TargetRotation(Quaternionf::identity())
    , m_TargetAngularVelocity(0.0F, 0.0F, 0.0F)
    , m_ConfigurationRotation(Quaternionf::identity())
    , m_SwingAxis(0.0F, 1.0F, 0.0F)
{
}

CharacterJoint::~CharacterJoint()
{
}

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    JointTransferPost(transfer);
}

// Covers angles that did not pass through the setters, such as those Transfer reads and stores
// unclamped.
void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    ClampSoftLimitAngle(m_LowTwistLimit, -180.0F, 180.0F);
    ClampSoftLimitAngle(m_HighTwistLimit, -180.0F, 180.0F);
    ClampSoftLimitAngle(m_Swing1Limit, 0.0F, 180.0F);
    ClampSoftLimitAngle(m_Swing2Limit, 0.0F, 180.0F);
}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_RotationDrive.positionSpring = 50.0F;
    m_RotationDrive.positionDamper = 5.0F;
    m_RotationDrive.maximumForce = 20.0F;
    // Assigning a fresh record first also returns the spring, damper and bouncyness to the
    // record's defaults, not just the angle.
    m_LowTwistLimit = SoftJointLimit();
    m_LowTwistLimit.limit = -20.0F;
    m_HighTwistLimit = SoftJointLimit();
    m_HighTwistLimit.limit = 70.0F;
    m_Swing1Limit = SoftJointLimit();
    m_Swing1Limit.limit = 40.0F;
    m_Swing2Limit = SoftJointLimit();
    m_Swing2Limit.limit = 0.0F;
}

// Although const, this also refreshes the mutable m_ConfigurationRotation. Without a transform it
// leaves that rotation and the three outputs as they were, so callers must initialise the outputs.
void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal) const
{
    Transform* transform = GetOwnTransform();
    if (transform == nullptr)
        return;
    const Vector3f axis = GetUsableAxis();
    outAnchor = transform->TransformPoint(m_Anchor);
    outAxis = transform->TransformDirection(axis);
    outNormal = transform->TransformDirection(m_SwingAxis);
    OrthoNormalize(&outAxis, &outNormal);

    // For an unrotated object with axis (1, 0, 0) and swing axis (0, 1, 0), the third axis is (0,
    // 0, 1) and the configuration rotation comes out as identity.
    Matrix3x3f basis;
    basis.SetOrthoNormalBasisInverse(outAxis, outNormal, Cross(outAxis, outNormal));
    Quaternionf jointRotation;
    MatrixToQuaternion(basis, jointRotation);
    m_ConfigurationRotation = jointRotation * Conjugate(transform->GetRotation());
}

void CharacterJoint::WriteTwistLimits(NxD6JointDesc& desc) const
{
    ConvertTwistLimits(m_LowTwistLimit, m_HighTwistLimit, desc.twistLimit);
}

void CharacterJoint::WriteDrives(NxD6JointDesc& desc) const
{
    // The drives' type is the drive-type flag, not the record's mode.
    JointDrive drive = m_RotationDrive;
    drive.mode = m_UseDriveType ? 1 : 0;
    // The three drives get identical values, so they agree whichever of them the descriptor's
    // flags select.
    desc.swingDrive = ToKitDrive(drive);
    desc.twistDrive = ToKitDrive(drive);
    desc.slerpDrive = ToKitDrive(drive);
}

void CharacterJoint::Create()
{
    NxD6JointDesc desc = SavedOrNewKitJointDesc<NxD6JointDesc>();
    desc.xMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.yMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    WriteTwistLimits(desc);
    ConvertSoftLimit(m_Swing1Limit, desc.swing1Limit);
    ConvertSoftLimit(m_Swing2Limit, desc.swing2Limit);
    desc.driveAngularVelocity = Vec3ToNx(m_TargetAngularVelocity);
    SetAngularMotionsLimited(desc);
    desc.flags = NX_D6JOINT_SLERP_DRIVE;
    WriteDrives(desc);
    if (!FinalizeCreateImpl(desc, false))
        return;
    // m_Joint has to be set before the SetTargetRotation call below, which ignores the rotation
    // while the pointer is null.
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->loadFromDesc(desc);
    else
        m_Joint = GetDynamicsScene().createJoint(desc);

    // The pose at creation becomes the drive's goal.
    if (Transform* transform = GetOwnTransform())
        SetTargetRotation(transform->GetRotation());
}

// The limited motions are written before the change runs, so a change that sets a motion itself
// has the last word.
template<class Change>
void CharacterJoint::UpdateKitJoint(Change change)
{
    UpdateSavedKitJoint<NxD6JointDesc>(
        [&](NxD6JointDesc& desc)
        {
            SetAngularMotionsLimited(desc);
            change(desc);
        });
}

void CharacterJoint::RefreshFrames(int mask)
{
    if (!IsActive())
        return;
    UpdateKitJoint([&](NxD6JointDesc& desc) { SetupSavedFrames(desc, mask, false); });
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    SetFrameVector(m_SwingAxis, axis, kSetupAxes);
}

// Refused input leaves the old limit in force. Both twist limits are rewritten, not just this one,
// because a new low angle can alter which of the two is the smaller.
void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    SetDirty();
    m_LowTwistLimit = limit;
    ClampSoftLimitAngle(m_LowTwistLimit, -180.0F, 180.0F);
    UpdateKitJoint([&](NxD6JointDesc& desc) { WriteTwistLimits(desc); });
}

// With a low limit of -20 and a new high one of -50 degrees, the kit gets -50 as low and -20 as
// high, while the getters still return the angles as they were set.
void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    SetDirty();
    m_HighTwistLimit = limit;
    ClampSoftLimitAngle(m_HighTwistLimit, -180.0F, 180.0F);
    UpdateKitJoint([&](NxD6JointDesc& desc) { WriteTwistLimits(desc); });
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    SetDirty();
    m_Swing1Limit = limit;
    ClampSoftLimitAngle(m_Swing1Limit, 0.0F, 180.0F);
    UpdateKitJoint([&](NxD6JointDesc& desc) { ConvertSoftLimit(m_Swing1Limit, desc.swing1Limit); });
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    SetDirty();
    m_Swing2Limit = limit;
    ClampSoftLimitAngle(m_Swing2Limit, 0.0F, 180.0F);
    UpdateKitJoint([&](NxD6JointDesc& desc) { ConvertSoftLimit(m_Swing2Limit, desc.swing2Limit); });
}

// The record's mode is stored and returned by the getter but does not reach the kit, because
// WriteDrives replaces it.
void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    if (!CheckFinite(IsFiniteDrive(drive), this))
        return;
    SetDirty();
    m_RotationDrive = drive;
    UpdateKitJoint([&](NxD6JointDesc& desc) { WriteDrives(desc); });
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (!CheckFinite(rotation, this))
        return;
    SetDirty();
    // A rotation given before the joint exists is dropped; Create sets the target from the
    // object's pose once there is a joint.
    if (m_Joint == nullptr)
        return;
    m_TargetRotation = NormalizeSafe(rotation);
    const Quaternionf& c = m_ConfigurationRotation;
    // Placing c on the left and its conjugate on the right expresses the inverted target in the
    // joint's axes. If c is identity, the kit simply receives the inverse of the target.
    m_Joint->isD6Joint()->setDriveOrientation(QuatToNx(c * Conjugate(m_TargetRotation) * Conjugate(c)));
}

// Unlike the target rotation, the velocity is kept even without a joint, and Create copies it into
// the descriptor.
void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    if (!CheckFinite(velocity, this))
        return;
    SetDirty();
    m_TargetAngularVelocity = velocity;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDriveAngularVelocity(Vec3ToNx(m_TargetAngularVelocity));
}

} // namespace Torvu

IMPLEMENT_CLASS_IN_NAMESPACE(Torvu, CharacterJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Torvu::CharacterJoint)
