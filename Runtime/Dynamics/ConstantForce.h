#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"

// Pushes its game object's Rigidbody with the same force and torque in every
// fixed step, in world axes and in the body's own axes. The component
// requirements keep a Rigidbody beside it.
class ConstantForce : public Behaviour
{
    REGISTER_DERIVED_CLASS(ConstantForce, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit ConstantForce(ObjectCreationMode mode);
    virtual ~ConstantForce();

    virtual void Reset() override;
    // Applies the four vectors as plain forces (mode 0), zeros included.
    virtual void FixedUpdate() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    const Vector3f& GetForce() const { return m_Force; }
    void SetForce(const Vector3f& force) { m_Force = force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector3f& force) { m_RelativeForce = force; }
    const Vector3f& GetTorque() const { return m_Torque; }
    void SetTorque(const Vector3f& torque) { m_Torque = torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }
    void SetRelativeTorque(const Vector3f& torque) { m_RelativeTorque = torque; }

private:
    // Serialized fields, in stored order.
    Vector3f m_Force;          // "m_Force", world axes
    Vector3f m_RelativeForce;  // "m_RelativeForce", the body's axes
    Vector3f m_Torque;         // "m_Torque", world axes
    Vector3f m_RelativeTorque; // "m_RelativeTorque", the body's axes
};
