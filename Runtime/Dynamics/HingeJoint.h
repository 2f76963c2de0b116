#pragma once

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointRecords.h"

namespace Torvu
{
// Lets the body turn about one axis through the anchor, relative to the
// connected body or the world, like a door hinge; optionally with angular
// limits, a motor towards a target angular velocity and a spring towards a
// target angle. A kit revolute joint. Angles are stored in degrees.
class HingeJoint : public Joint
{
    REGISTER_DERIVED_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit HingeJoint(ObjectCreationMode mode);
    virtual ~HingeJoint();

    // Limits from a file into [-180, 180] degrees, the range a hinge angle has.
    virtual void CheckConsistency() override;

    virtual void Create() override;

    // Each stores the value and hands it to a live kit joint.
    void SetMotor(const JointMotor& motor);
    void SetSpring(const JointSpring& spring);
    // Clamped into [-180, 180] degrees; the order given is kept.
    void SetLimits(const JointLimits& limits);
    void SetUseMotor(bool use);
    void SetUseLimits(bool use);
    void SetUseSpring(bool use);

    const JointMotor& GetMotor() const { return m_Motor; }
    const JointSpring& GetSpring() const { return m_Spring; }
    const JointLimits& GetLimits() const { return m_Limits; }
    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseLimits() const { return m_UseLimits; }
    bool GetUseSpring() const { return m_UseSpring; }

    // Degrees and degrees per second; 0 without a kit joint.
    float GetAngle() const;
    float GetVelocity() const;

private:
    virtual void RefreshFrames(int mask) override;
    void SetKitFlag(NxU32 flag, bool on);

    JointLimits m_Limits; // "m_Limits"
    JointSpring m_Spring; // "m_Spring"
    JointMotor m_Motor;   // "m_Motor"
    bool m_UseLimits;     // "m_UseLimits"
    bool m_UseMotor;      // "m_UseMotor"
    bool m_UseSpring;     // "m_UseSpring"
};

// The kit's limit pair: angles in radians, the low triple never above the
// high one (the whole triples are exchanged when they are).
NxJointLimitPairDesc ToNovodex(const JointLimits& limits);

// Keeps both stop angles within [-180, 180] degrees (nan as 0).
void ClampHingeLimits(JointLimits& limits);

} // namespace Torvu
