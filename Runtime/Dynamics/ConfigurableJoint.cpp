/*
 * Turns the component's stored settings into a kit D6 joint and keeps that joint in step with
 * them. The fields are the master copy: SetupD6Desc writes them into a descriptor, and
 * FinalizeCreateD6 loads it into a live joint or creates a new one. Depending on the setting, a
 * setter then rewrites the joint from its saved descriptor, refreshes its frames, rebuilds it, or
 * pushes one drive target straight to it. Because the fields are stored even without a kit joint,
 * a later Create picks up whatever was set before.
 */
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace Torvu
{
namespace
{
// Stored values outside the kit's range reach it as the nearest sound
// value: an unknown motion is free, an unknown projection mode none.
NxD6JointMotion ToKitMotion(int motion)
{
    // kFree needs no case of its own: 2 takes the default branch, just as 7 or -1 does.
    switch (motion)
    {
    case ConfigurableJoint::kLocked: return NX_D6JOINT_MOTION_LOCKED;
    case ConfigurableJoint::kLimited: return NX_D6JOINT_MOTION_LIMITED;
    default: return NX_D6JOINT_MOTION_FREE;
    }
}

NxJointProjectionMode ToKitProjectionMode(int mode)
{
    // The stored int already uses the kit's enumerator values, so this filters rather than
    // translates: a listed mode passes through unchanged.
    switch (mode)
    {
    case NX_JPM_POINT_MINDIST: return NX_JPM_POINT_MINDIST;
    case NX_JPM_LINEAR_MINDIST: return NX_JPM_LINEAR_MINDIST;
    default: return NX_JPM_NONE;
    }
}

// Touches only the distance; spring, damper and bouncyness keep their values.
void ClampLinearLimit(SoftJointLimit& limit)
{
    // The negated comparison also catches nan, which compares false with everything: -2 and nan
    // both become 0, while a plain `limit < 0` test would let nan through.
    if (!(limit.limit >= 0.0F))
        limit.limit = 0.0F;
}
} // namespace

// The soft limits and drives are missing from the list because their own default constructors set
// them.
ConfigurableJoint::ConfigurableJoint(ObjectCreationMode mode)
    : Super(mode)
    , m_XMotion(kFree)
    , m_YMotion(kFree)
    , m_ZMotion(kFree)
    , m_AngularXMotion(kFree)
    , m_AngularYMotion(kFree)
    , m_AngularZMotion(kFree)
    , m_ProjectionMode(0)
    , m_ProjectionDistance(0.1F)
    , m_ProjectionAngle(5.0F)
    , m_RotationDriveMode(0)
    , m_ConfiguredInWorldSpace(false)
    , m_TargetPosition(0.0F, 0.0F, 0.0F)
    , m_TargetRotation(Quaternionf::identity())
    , m_TargetVelocity(0.0F, 0.0F, 0.0F)
    , m_TargetAngularVelocity(0.0F, 0.0F, 0.0F)
    , m_SecondaryAxis(0.0F, 1.0F, 0.0F)
{
}

ConfigurableJoint::~ConfigurableJoint()
{
}

// The call order is the order of the stored data and differs from the member order:
// m_SecondaryAxis is declared last but transferred first. The base joint's fields are split around
// this class's own, so the Pre and Post calls have to stay at the two ends.
template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    // Pads after the single bool, so that the base fields that follow start aligned.
    transfer.Align();
    JointTransferPost(transfer);
}

// Covers values that reached the fields without passing a setter. It uses the same clamp helpers
// as the setters, so both routes end in the same ranges. Motions and the projection mode are left
// as stored; they are mapped when the descriptor is built.
void ConfigurableJoint::CheckConsistency()
{
    Super::CheckConsistency();
    ClampLinearLimit(m_LinearLimit);
    ClampSoftLimitAngle(m_LowAngularXLimit, -180.0F, 180.0F);
    ClampSoftLimitAngle(m_HighAngularXLimit, -180.0F, 180.0F);
    ClampSoftLimitAngle(m_AngularYLimit, 0.0F, 180.0F);
    ClampSoftLimitAngle(m_AngularZLimit, 0.0F, 180.0F);
}

// The values repeat the constructor's, so a default changed in one place has to change in the
// other. The assignments after the base call only fill fields; none of them rewrites a kit joint.
void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = kFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kFree;
    m_LinearLimit = SoftJointLimit();
    m_LowAngularXLimit = SoftJointLimit();
    m_HighAngularXLimit = SoftJointLimit();
    m_AngularYLimit = SoftJointLimit();
    m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = JointDrive();
    m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1F;
    m_ProjectionAngle = 5.0F;
    m_RotationDriveMode = 0;
    m_TargetPosition = Vector3f(0.0F, 0.0F, 0.0F);
    m_TargetRotation = Quaternionf::identity();
    m_TargetVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    m_TargetAngularVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    m_SecondaryAxis = Vector3f(0.0F, 1.0F, 0.0F);
}

// Writes settings only and leaves the actors, anchors and axes in the descriptor alone. That lets
// it serve both Create, where the frames are filled in afterwards, and
// ApplyKeepConfigurationSpace, where the saved frames must survive.
void ConfigurableJoint::SetupD6Desc(NxD6JointDesc& desc) const
{
    desc.xMotion = ToKitMotion(m_XMotion);
    desc.yMotion = ToKitMotion(m_YMotion);
    desc.zMotion = ToKitMotion(m_ZMotion);
    // Angular X is the twist, Y swing 1 and Z swing 2. The limits and drives below rely on the
    // same pairing.
    desc.twistMotion = ToKitMotion(m_AngularXMotion);
    desc.swing1Motion = ToKitMotion(m_AngularYMotion);
    desc.swing2Motion = ToKitMotion(m_AngularZMotion);

    // The linear limit is a distance: copied as it is.
    desc.linearLimit.value = m_LinearLimit.limit;
    desc.linearLimit.restitution = m_LinearLimit.bouncyness;
    desc.linearLimit.spring = m_LinearLimit.spring;
    desc.linearLimit.damping = m_LinearLimit.damper;
    // Angles need converting, unlike the linear distance. Each swing has a single limit, while the
    // twist has separate low and high ends that are converted together.
    ConvertSoftLimit(m_AngularYLimit, desc.swing1Limit);
    ConvertSoftLimit(m_AngularZLimit, desc.swing2Limit);
    ConvertTwistLimits(m_LowAngularXLimit, m_HighAngularXLimit, desc.twistLimit);

    desc.xDrive = ToKitDrive(m_XDrive);
    desc.yDrive = ToKitDrive(m_YDrive);
    desc.zDrive = ToKitDrive(m_ZDrive);
    // One drive serves both swing axes. Swing, twist and slerp drives are all filled in whatever
    // the mode; the flag set below selects between them.
    desc.swingDrive = ToKitDrive(m_AngularYZDrive);
    desc.twistDrive = ToKitDrive(m_AngularXDrive);
    desc.slerpDrive = ToKitDrive(m_SlerpDrive);

    desc.projectionMode = ToKitProjectionMode(m_ProjectionMode);
    desc.projectionDistance = m_ProjectionDistance;
    // Stored in degrees, wanted in radians: the default 5 becomes about 0.087.
    desc.projectionAngle = JointDegreesToRadians(m_ProjectionAngle);
    // Assigned, not or-ed in: a reused descriptor may still carry the slerp flag, which has to go
    // when the mode returns to 0. Any nonzero mode, 1 or -1 alike, selects slerp.
    desc.flags = m_RotationDriveMode != 0 ? NX_D6JOINT_SLERP_DRIVE : 0;

    // The targets travel with the descriptor too, so a joint created or rewritten later starts
    // with the last ones set, even if no kit joint existed at that time.
    desc.drivePosition = Vec3ToNx(m_TargetPosition);
    desc.driveOrientation = QuatToNx(m_TargetRotation);
    desc.driveLinearVelocity = Vec3ToNx(m_TargetVelocity);
    desc.driveAngularVelocity = Vec3ToNx(m_TargetAngularVelocity);
}

void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal) const
{
    // Without a transform the outputs stay untouched, so a caller has to initialise them.
    Transform* transform = GetOwnTransform();
    if (transform == nullptr)
        return;
    const Vector3f axis = GetUsableAxis();
    // The anchor is in the object's local space in both modes; the world space setting affects
    // only the two axes.
    outAnchor = transform->TransformPoint(m_Anchor);
    if (m_ConfiguredInWorldSpace)
    {
        outAxis = axis;
        outNormal = m_SecondaryAxis;
    }
    else
    {
        outAxis = transform->TransformDirection(axis);
        outNormal = transform->TransformDirection(m_SecondaryAxis);
    }
    // The stored axes may have any length and need not be perpendicular, so they are made a
    // perpendicular unit pair here, after the change of space.
    OrthoNormalize(&outAxis, &outNormal);
}

// The settings go in before FinalizeCreateD6, because that call already hands the descriptor to
// the kit.
void ConfigurableJoint::Create()
{
    NxD6JointDesc desc = SavedOrNewKitJointDesc<NxD6JointDesc>();
    SetupD6Desc(desc);
    FinalizeCreateD6(desc);
}

// Prefers to reload an existing joint in place and creates one only if there is none or the reload
// fails to bring it back. If FinalizeCreateImpl returns false, nothing is loaded or created.
void ConfigurableJoint::FinalizeCreateD6(NxD6JointDesc& desc)
{
    // In world space the connected body (or the world) is the first actor;
    // the frames follow their actors (FinalizeCreateImpl).
    if (!FinalizeCreateImpl(desc, m_ConfiguredInWorldSpace))
        return;
    if (m_Joint != nullptr)
    {
        m_Joint->isD6Joint()->loadFromDesc(desc);
        // A joint that is not simulating after the load, such as a broken one, cannot be kept. It
        // is released, and control falls through to create a replacement from the same descriptor.
        if (m_Joint->getState() == NX_JS_SIMULATING)
            return;
        ReleaseKitJoint();
    }
    m_Joint = GetDynamicsScene().createJoint(desc);
}

// Works on the descriptor saved from the live joint, whose frames SetupD6Desc does not write.
// Going through Create instead would work the frames out again from the objects' current poses and
// so shift the joint's rest position.
void ConfigurableJoint::ApplyKeepConfigurationSpace()
{
    SetDirty();
    UpdateSavedKitJoint<NxD6JointDesc>([&](NxD6JointDesc& desc) { SetupD6Desc(desc); });
}

void ConfigurableJoint::ApplyRebuildConfigurationSpace()
{
    SetDirty();
    // Released first so that Create finds no joint to reload and makes a new one. An inactive
    // component is left without a kit joint.
    ReleaseKitJoint();
    if (IsActive())
        Create();
}

// Has to pass the same flag as FinalizeCreateD6, or the frames would be written to the wrong
// actor's side.
void ConfigurableJoint::RefreshFrames(int mask)
{
    // In world space the own actor is at index 1.
    RefreshKitJointFrames<NxD6JointDesc>(mask, m_ConfiguredInWorldSpace);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    // Unlike the motion and limit setters this one moves the joint's frames; the mask asks for the
    // axes only, not the anchor.
    SetFrameVector(m_SecondaryAxis, axis, kSetupAxes);
}

// The raw value is stored unchecked: after a call with 7, GetXMotion returns 7 while the kit gets
// a free motion. The other motion setters work the same way.
void ConfigurableJoint::SetXMotion(int motion)
{
    m_XMotion = motion;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetYMotion(int motion)
{
    m_YMotion = motion;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetZMotion(int motion)
{
    m_ZMotion = motion;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetAngularXMotion(int motion)
{
    m_AngularXMotion = motion;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetAngularYMotion(int motion)
{
    m_AngularYMotion = motion;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetAngularZMotion(int motion)
{
    m_AngularZMotion = motion;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& limit)
{
    // Checked before anything is stored, so a refused limit leaves field and joint as they were.
    // The clamp could not replace this test: infinity is at least 0 and would pass it.
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    m_LinearLimit = limit;
    ClampLinearLimit(m_LinearLimit);
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& limit)
{
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    m_LowAngularXLimit = limit;
    // Twist limits are signed, so -200 becomes -180 and -30 stays.
    ClampSoftLimitAngle(m_LowAngularXLimit, -180.0F, 180.0F);
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& limit)
{
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    m_HighAngularXLimit = limit;
    ClampSoftLimitAngle(m_HighAngularXLimit, -180.0F, 180.0F);
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& limit)
{
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    m_AngularYLimit = limit;
    // A swing limit is a single unsigned angle, so here -30 becomes 0.
    ClampSoftLimitAngle(m_AngularYLimit, 0.0F, 180.0F);
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit)
{
    if (!CheckFinite(IsFiniteSoftLimit(limit), this))
        return;
    m_AngularZLimit = limit;
    ClampSoftLimitAngle(m_AngularZLimit, 0.0F, 180.0F);
    ApplyKeepConfigurationSpace();
}

// Generates the six drive setters, which differ only in name and field. Each expansion is a
// complete function body, so the uses below take no semicolon.
#define CONFIGURABLE_JOINT_DRIVE_SETTER(Name, field)                                                                   \
    void ConfigurableJoint::Name(const JointDrive& drive)                                                              \
    {                                                                                                                  \
        if (!CheckFinite(IsFiniteDrive(drive), this))                                                                  \
            return;                                                                                                    \
        field = drive;                                                                                                 \
        ApplyKeepConfigurationSpace();                                                                                 \
    }

CONFIGURABLE_JOINT_DRIVE_SETTER(SetXDrive, m_XDrive)
CONFIGURABLE_JOINT_DRIVE_SETTER(SetYDrive, m_YDrive)
CONFIGURABLE_JOINT_DRIVE_SETTER(SetZDrive, m_ZDrive)
CONFIGURABLE_JOINT_DRIVE_SETTER(SetAngularXDrive, m_AngularXDrive)
CONFIGURABLE_JOINT_DRIVE_SETTER(SetAngularYZDrive, m_AngularYZDrive)
CONFIGURABLE_JOINT_DRIVE_SETTER(SetSlerpDrive, m_SlerpDrive)

void ConfigurableJoint::SetProjectionMode(int mode)
{
    m_ProjectionMode = mode;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetProjectionDistance(float distance)
{
    if (!CheckFinite(distance, this))
        return;
    m_ProjectionDistance = distance;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetProjectionAngle(float angle)
{
    if (!CheckFinite(angle, this))
        return;
    // Kept in degrees, as the getter returns it; SetupD6Desc converts on the way to the kit.
    m_ProjectionAngle = angle;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetRotationDriveMode(int mode)
{
    m_RotationDriveMode = mode;
    ApplyKeepConfigurationSpace();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool worldSpace)
{
    m_ConfiguredInWorldSpace = worldSpace;
    // A rewrite in place is not enough: the setting swaps the order of the two actors and changes
    // the space of the axes, and both are fixed when the frames are computed.
    ApplyRebuildConfigurationSpace();
}

// The target setters send just their one value to the joint, without saving and reloading a
// descriptor.
void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    if (!CheckFinite(position, this))
        return;
    m_TargetPosition = position;
    // With no kit joint the value just waits in its field until SetupD6Desc delivers it.
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDrivePosition(Vec3ToNx(m_TargetPosition));
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    if (!CheckFinite(velocity, this))
        return;
    m_TargetVelocity = velocity;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDriveLinearVelocity(Vec3ToNx(m_TargetVelocity));
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    if (!CheckFinite(velocity, this))
        return;
    m_TargetAngularVelocity = velocity;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDriveAngularVelocity(Vec3ToNx(m_TargetAngularVelocity));
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    // One nan or infinite component out of the four is enough to refuse the whole rotation.
    if (!CheckFinite(rotation, this))
        return;
    m_TargetRotation = rotation;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDriveOrientation(QuatToNx(m_TargetRotation));
}

} // namespace Torvu

IMPLEMENT_CLASS_IN_NAMESPACE(Torvu, ConfigurableJoint, &Torvu::ConfigurableJoint::InitializeClass,
                             &Torvu::ConfigurableJoint::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Torvu::ConfigurableJoint)
