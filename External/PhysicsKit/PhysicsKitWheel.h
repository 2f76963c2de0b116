#pragma once

// Wheel shapes: a suspension ray with a spring and damper, tire force curves,
// motor, brake and steering.

#include "External/PhysicsKit/PhysicsKitShape.h"

enum NxWheelShapeFlags
{
    NX_WF_INPUT_LAT_SLIPVELOCITY = 2, // lateral slip as the contact's sideways speed
    NX_WF_INPUT_LNG_SLIPVELOCITY = 4  // longitudinal slip as rim speed minus ground speed
};

// A tire force curve over the slip: a rise from 0 to the extremum, a fall
// (or rise) to the asymptote, then flat. Value x stiffnessFactor is the most
// force (N) the tire transmits at that slip; the wheel never applies more
// than what stops the slip within the step.
struct NxTireFunctionDesc
{
    float extremumSlip = 1.0F;
    float extremumValue = 0.02F;
    float asymptoteSlip = 2.0F;
    float asymptoteValue = 0.01F;
    float stiffnessFactor = 1000000.0F;

    void setToDefault() { *this = NxTireFunctionDesc(); }
    // All five values finite (any order of the slips is evaluated).
    bool isValid() const;
    // The curve at |slip| (without the stiffness factor).
    float hermiteEval(float slip) const;
};

// A wheel: a suspension ray from the shape's origin down its local -Y axis,
// radius + suspensionTravel long. The wheel rolls along the shape's +Z axis
// turned about +Y by the steer angle (radians); its axle is the turned X
// axis. The suspension's targetValue is the rest compression as a share of
// the travel (0: fully extended). Wheels take no part in mass and collide
// with nothing but through their ray.
struct NxWheelShapeDesc : NxShapeDesc
{
    float radius = 1.0F;
    float suspensionTravel = 1.0F;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0F;
    NxU32 wheelFlags = 0; // NxWheelShapeFlags
    float motorTorque = 0.0F;
    float brakeTorque = 0.0F;
    float steerAngle = 0.0F;
    NxWheelShapeDesc()
        : NxShapeDesc(NX_SHAPE_WHEEL)
    {
    }
};

// A wheel's ground contact of the last step (world frame).
struct NxWheelContactData
{
    NxVec3 contactPoint;
    NxVec3 contactNormal;       // out of the ground
    NxVec3 longitudalDirection; // rolling direction in the ground plane
    NxVec3 lateralDirection;    // contactNormal x longitudalDirection
    float contactForce = 0.0F;  // suspension force along the normal (N)
    float longitudalSlip = 0.0F;
    float lateralSlip = 0.0F;
    float longitudalImpulse = 0.0F;
    float lateralImpulse = 0.0F;
    NxMaterialIndex otherShapeMaterialIndex = 0;
    float contactPosition = 0.0F; // wheel centre's distance below the shape's origin
};

// See NxWheelShapeDesc. Setters refuse (told to the output stream) values
// that are not finite or, for sizes and the inverse mass, negative.
class NxWheelShape : public NxShape
{
public:
    virtual ~NxWheelShape();
    virtual NxWheelShape* isWheel() override { return this; }
    void setRadius(float radius);
    float getRadius() const { return m_Radius; }
    void setSuspensionTravel(float travel);
    float getSuspensionTravel() const { return m_SuspensionTravel; }
    void setSuspension(const NxSpringDesc& spring);
    NxSpringDesc getSuspension() const { return m_Suspension; }
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function);
    NxTireFunctionDesc getLongitudalTireForceFunction() const { return m_Longitudal; }
    void setLateralTireForceFunction(const NxTireFunctionDesc& function);
    NxTireFunctionDesc getLateralTireForceFunction() const { return m_Lateral; }
    // 0: a wheel that torques cannot turn.
    void setInverseWheelMass(float inverseMass);
    float getInverseWheelMass() const { return m_InverseWheelMass; }
    void setWheelFlags(NxU32 flags) { m_WheelFlags = flags; }
    NxU32 getWheelFlags() const { return m_WheelFlags; }
    void setMotorTorque(float torque);
    float getMotorTorque() const { return m_MotorTorque; }
    // The most torque the brake holds the wheel with. A negative torque
    // (scripts pass them) brakes with none and is no error; one that is not
    // finite is refused.
    void setBrakeTorque(float torque);
    float getBrakeTorque() const { return m_BrakeTorque; }
    void setSteerAngle(float angle);
    float getSteerAngle() const { return m_SteerAngle; }
    // Radians per second about the axle; positive rolls forward.
    void setAxleSpeed(float speed);
    float getAxleSpeed() const { return m_AxleSpeed; }
    // The shape the wheel stood on in the last step (its record filled), or
    // null (the record untouched).
    NxShape* getContact(NxWheelContactData& contact) const;
    virtual double getVolumeDouble() const override { return 0.0; }
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

private:
    friend class NxActor;
    friend struct NxKit;
    // The suspension and tire impulses of one sub-step, given to the actor's
    // body before Bullet steps it; and forgetting a released shape the wheel
    // stands on (which wakes the wheel's actor).
    void beforeStep(float dt);
    void forgetContactWith(const NxShape& shape);
    NxWheelShape(NxActor& actor, const NxWheelShapeDesc& desc);
    // The moment of inertia's inverse about the axle.
    float inverseInertia() const;
    // Motor and brake alone (no ground).
    void spinFree(float dt);
    // Whether what the sleeping body's wheel now finds below it differs
    // from what it stood on when it fell asleep.
    bool groundChangedWhileAsleep(const NxShape* shape, float distance, const NxVec3& point);

    float m_Radius;
    float m_SuspensionTravel;
    NxSpringDesc m_Suspension;
    NxTireFunctionDesc m_Longitudal;
    NxTireFunctionDesc m_Lateral;
    float m_InverseWheelMass;
    NxU32 m_WheelFlags;
    float m_MotorTorque;
    float m_BrakeTorque;
    float m_SteerAngle;
    float m_AxleSpeed = 0.0F;
    NxShape* m_ContactShape = nullptr;
    NxWheelContactData m_Contact;
    // The ray's length to the ground at the first step the body slept.
    bool m_HasSleepDistance = false;
    float m_SleepDistance = 0.0F;
};
