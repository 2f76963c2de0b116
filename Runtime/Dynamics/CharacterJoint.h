#pragma once

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Quaternion.h"

namespace Torvu
{
// The ball-and-socket joint of ragdoll limbs: the bodies stay together at
// the anchor, and their relative rotation is limited by a twist range about
// the joint axis and two swing cones (about the swing axis and about the
// axis perpendicular to both). A kit six-degree joint with the linear
// motions locked and the angular ones limited by soft limits; it also
// carries a rotation drive with a target rotation and angular velocity.
class CharacterJoint : public Joint
{
    REGISTER_DERIVED_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CharacterJoint(ObjectCreationMode mode);
    virtual ~CharacterJoint();

    // Twist limits into [-180, 180] degrees, swing limits into [0, 180].
    virtual void CheckConsistency() override;
    // Twist -20 to 70 degrees, swing 1 40, swing 2 0; drive spring 50,
    // damper 5, maximum force 20.
    virtual void Reset() override;

    virtual void CalculateGlobalHingeSpace(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal) const override;
    virtual void Create() override;
    virtual void SetSwingAxis(const Vector3f& axis);

    // The limits are clamped as CheckConsistency clamps them, then stored
    // and handed to a live kit joint.
    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }

    void SetRotationDrive(const JointDrive& drive);
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }
    // Stored (normalized) only while a kit joint exists.
    void SetTargetRotation(const Quaternionf& rotation);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }

    // The rotation from the object's world axes into the joint's axes, as
    // the last CalculateGlobalHingeSpace computed it.
    const Quaternionf& GetConfigurationRotation() const { return m_ConfigurationRotation; }

private:
    virtual void RefreshFrames(int mask) override;
    void WriteTwistLimits(NxD6JointDesc& desc) const;
    void WriteDrives(NxD6JointDesc& desc) const;
    // saveToDesc of the live joint, angular motions limited, `change`,
    // loadFromDesc.
    template<class Change>
    void UpdateKitJoint(Change change);

    bool m_UseDriveType; // the kit drive type of the rotation drives; always false
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    mutable Quaternionf m_ConfigurationRotation;
    Vector3f m_SwingAxis; // "m_SwingAxis"
    JointDrive m_RotationDrive;
    SoftJointLimit m_LowTwistLimit;  // "m_LowTwistLimit"
    SoftJointLimit m_HighTwistLimit; // "m_HighTwistLimit"
    SoftJointLimit m_Swing1Limit;    // "m_Swing1Limit"
    SoftJointLimit m_Swing2Limit;    // "m_Swing2Limit"
};

// Whether every value of the record is finite (scripts may hand in others).
bool IsFiniteSoftLimit(const SoftJointLimit& limit);
bool IsFiniteDrive(const JointDrive& drive);
// The kit's soft limit: the angle in radians, the rest copied.
void ConvertSoftLimit(const SoftJointLimit& limit, NxJointLimitSoftDesc& out);
// Both twist limits converted; exchanged as whole limits when the low one
// ends above the high one.
void ConvertTwistLimits(const SoftJointLimit& low, const SoftJointLimit& high, NxJointLimitSoftPairDesc& out);
// A limit angle kept within [minimum, maximum] degrees (nan as 0).
void ClampSoftLimitAngle(SoftJointLimit& limit, float minimum, float maximum);
// A six-degree drive from the record: mode as the drive type.
NxJointDriveDesc ToKitDrive(const JointDrive& drive);

} // namespace Torvu
