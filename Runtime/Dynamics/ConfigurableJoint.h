#pragma once

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Quaternion.h"

namespace Torvu
{
// The kit's six-degree joint almost field for field: per linear and angular
// axis locked, limited or free; soft limits; position and velocity drives
// per axis or one spherical (slerp) drive; drive targets; projection. The
// joint space is spanned by the axis (angular X, twist) and the secondary
// axis (angular Y, swing 1), in the object's local space or, configured in
// world space, in world space. Most setters rewrite the live kit joint
// without moving its frames; changing the space rebuilds it.
class ConfigurableJoint : public Joint
{
    REGISTER_DERIVED_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Motion values.
    enum
    {
        kLocked = 0,
        kLimited = 1,
        kFree = 2
    };

    explicit ConfigurableJoint(ObjectCreationMode mode);
    virtual ~ConfigurableJoint();

    static void InitializeClass() {}
    static void CleanupClass() {}

    // Angular limits from a file into [-180, 180] degrees (twist) and
    // [0, 180] (swings), the linear limit to at least 0.
    virtual void CheckConsistency() override;
    // Every motion free, limits and drives zero, projection distance 0.1
    // and angle 5 degrees, secondary axis (0, 1, 0).
    virtual void Reset() override;

    virtual void CalculateGlobalHingeSpace(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal) const override;
    virtual void Create() override;
    virtual void SetSecondaryAxis(const Vector3f& axis);
    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }

    // Settings: each stores the value, then rewrites a live simulating kit
    // joint in place. A motion outside 0..2 reaches the kit as free; limits
    // are clamped as CheckConsistency clamps them.
    void SetXMotion(int motion);
    void SetYMotion(int motion);
    void SetZMotion(int motion);
    void SetAngularXMotion(int motion);
    void SetAngularYMotion(int motion);
    void SetAngularZMotion(int motion);
    int GetXMotion() const { return m_XMotion; }
    int GetYMotion() const { return m_YMotion; }
    int GetZMotion() const { return m_ZMotion; }
    int GetAngularXMotion() const { return m_AngularXMotion; }
    int GetAngularYMotion() const { return m_AngularYMotion; }
    int GetAngularZMotion() const { return m_AngularZMotion; }

    void SetLinearLimit(const SoftJointLimit& limit);
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    void SetAngularYLimit(const SoftJointLimit& limit);
    void SetAngularZLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLinearLimit() const { return m_LinearLimit; }
    const SoftJointLimit& GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    const SoftJointLimit& GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    const SoftJointLimit& GetAngularYLimit() const { return m_AngularYLimit; }
    const SoftJointLimit& GetAngularZLimit() const { return m_AngularZLimit; }

    void SetXDrive(const JointDrive& drive);
    void SetYDrive(const JointDrive& drive);
    void SetZDrive(const JointDrive& drive);
    void SetAngularXDrive(const JointDrive& drive);
    void SetAngularYZDrive(const JointDrive& drive);
    void SetSlerpDrive(const JointDrive& drive);
    const JointDrive& GetXDrive() const { return m_XDrive; }
    const JointDrive& GetYDrive() const { return m_YDrive; }
    const JointDrive& GetZDrive() const { return m_ZDrive; }
    const JointDrive& GetAngularXDrive() const { return m_AngularXDrive; }
    const JointDrive& GetAngularYZDrive() const { return m_AngularYZDrive; }
    const JointDrive& GetSlerpDrive() const { return m_SlerpDrive; }

    void SetProjectionMode(int mode);
    void SetProjectionDistance(float distance);
    // Degrees.
    void SetProjectionAngle(float angle);
    // Nonzero: the slerp drive; 0: the swing and twist drives.
    void SetRotationDriveMode(int mode);
    int GetProjectionMode() const { return m_ProjectionMode; }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    int GetRotationDriveMode() const { return m_RotationDriveMode; }

    // Rebuilds the kit joint in the new space.
    void SetConfiguredInWorldSpace(bool worldSpace);
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }

    // Drive targets, handed to a live kit joint unchanged.
    void SetTargetPosition(const Vector3f& position);
    void SetTargetVelocity(const Vector3f& velocity);
    void SetTargetAngularVelocity(const Vector3f& velocity);
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }

    // Every setting into the descriptor.
    void SetupD6Desc(NxD6JointDesc& desc) const;

private:
    void ApplyKeepConfigurationSpace();
    void ApplyRebuildConfigurationSpace();
    void FinalizeCreateD6(NxD6JointDesc& desc);
    virtual void RefreshFrames(int mask) override;

    int m_XMotion;                      // "m_XMotion"
    int m_YMotion;                      // "m_YMotion"
    int m_ZMotion;                      // "m_ZMotion"
    int m_AngularXMotion;               // "m_AngularXMotion"
    int m_AngularYMotion;               // "m_AngularYMotion"
    int m_AngularZMotion;               // "m_AngularZMotion"
    SoftJointLimit m_LinearLimit;       // "m_LinearLimit"
    SoftJointLimit m_LowAngularXLimit;  // "m_LowAngularXLimit"
    SoftJointLimit m_HighAngularXLimit; // "m_HighAngularXLimit"
    SoftJointLimit m_AngularYLimit;     // "m_AngularYLimit"
    SoftJointLimit m_AngularZLimit;     // "m_AngularZLimit"
    JointDrive m_XDrive;                // "m_XDrive"
    JointDrive m_YDrive;                // "m_YDrive"
    JointDrive m_ZDrive;                // "m_ZDrive"
    JointDrive m_AngularYZDrive;        // "m_AngularYZDrive"
    JointDrive m_AngularXDrive;         // "m_AngularXDrive"
    JointDrive m_SlerpDrive;            // "m_SlerpDrive"
    int m_ProjectionMode;               // "m_ProjectionMode"
    float m_ProjectionDistance;         // "m_ProjectionDistance"
    float m_ProjectionAngle;            // "m_ProjectionAngle", degrees
    int m_RotationDriveMode;            // "m_RotationDriveMode"
    bool m_ConfiguredInWorldSpace;      // "m_ConfiguredInWorldSpace"
    Vector3f m_TargetPosition;          // "m_TargetPosition"
    Quaternionf m_TargetRotation;       // "m_TargetRotation"
    Vector3f m_TargetVelocity;          // "m_TargetVelocity"
    Vector3f m_TargetAngularVelocity;   // "m_TargetAngularVelocity"
    Vector3f m_SecondaryAxis;           // "m_SecondaryAxis"
};

} // namespace Torvu
