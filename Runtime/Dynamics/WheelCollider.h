#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class NxWheelShape;

// A tire force curve: the force rises with the slip to the extremum, then
// falls (or rises) to the asymptote and stays there; the stiffness factor
// scales it. Handed to the kit field for field.
struct WheelFrictionCurve
{
    float extremumSlip;
    float extremumValue;
    float asymptoteSlip;
    float asymptoteValue;
    float stiffnessFactor;

    DECLARE_SERIALIZE_NO_PPTR(WheelFrictionCurve)
};

template<class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(extremumSlip, "extremumSlip");
    transfer.Transfer(extremumValue, "extremumValue");
    transfer.Transfer(asymptoteSlip, "asymptoteSlip");
    transfer.Transfer(asymptoteValue, "asymptoteValue");
    transfer.Transfer(stiffnessFactor, "stiffnessFactor");
}

// Where a wheel touches the ground (world frame).
struct WheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;  // rolling direction
    Vector3f sidewaysDir; // across it
    float force;          // suspension force
    float forwardSlip;
    float sidewaysSlip;
    Collider* collider; // what the wheel stands on
};

// A vehicle wheel under a Rigidbody (the car body): a kit wheel shape with a
// suspension spring, tire curves for the rolling and the sideways direction
// and a wheel mass; scripts drive it with motor torque, brake torque and a
// steer angle, which live in the kit shape only (a re-created wheel starts
// from zero). Its shapes use the scene's friction-free material and are
// never triggers, so only the tire curves make friction. Every setter
// updates the live shape in place and wakes the body.
class WheelCollider : public Collider
{
    REGISTER_DERIVED_CLASS(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit WheelCollider(ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Centre and radius from the game object's local bounds (else 0 and 1),
    // a tenth of the radius of travel, spring 1, mass 1, and tire curves of
    // 20000 at slip 1 settling to 10000 at slip 2.
    virtual void Reset() override;

    virtual void Create() override;
    // Only the Y scale enters a wheel.
    virtual void ScaleChanged() override;
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent,
                                                        Matrix4x4f& out) override;
    virtual void FetchPoseFromTransform() override;

    // Values that are infinity or nan are refused (error logged, nothing
    // changed) by every setter.
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    float GetMass() const { return m_Mass; }
    // Never below 1e-5.
    void SetMass(float mass);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    // Live in the shape only: without one, setting does nothing and reading
    // gives 0 (false for the ground queries).
    float GetMotorTorque() const;
    void SetMotorTorque(float torque);
    float GetBrakeTorque() const;
    void SetBrakeTorque(float torque);
    // Degrees.
    float GetSteerAngle() const;
    void SetSteerAngle(float degrees);
    // Revolutions per minute of the axle.
    float GetRpm() const;
    bool IsGrounded() const;
    // Fills `hit` and answers true while the wheel touches something; else
    // false with `hit` untouched.
    bool GetGroundHit(WheelHit& hit) const;

    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;

private:
    // The common transform reaction, then a wake.
    void TransformChangedMessage(int mask);
    NxWheelShape* GetWheelShape() const;
    // The live shape to take a run-time value: null without one (the value
    // is dropped), and null after reporting a value that is not finite.
    NxWheelShape* GetWheelShapeToSet(float value);
    // Wakes the actor of the shape (a sleeping car must react).
    void WakeUp();

    Vector3f m_Center;                     // "m_Center"
    JointSpring m_SuspensionSpring;        // "m_SuspensionSpring"
    WheelFrictionCurve m_ForwardFriction;  // "m_ForwardFriction"
    WheelFrictionCurve m_SidewaysFriction; // "m_SidewaysFriction"
    float m_Radius;                        // "m_Radius"
    float m_SuspensionDistance;            // "m_SuspensionDistance"
    float m_Mass;                          // "m_Mass"
};
