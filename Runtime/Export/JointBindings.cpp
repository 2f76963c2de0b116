// Hand-written internal calls of the joint classes: the connected body by
// instance ID and the hinge motor, whose managed record holds freeSpin in 16
// bits.

#include "Runtime/Export/Generated/NewDynamics.h"

#include "Runtime/Mono/MonoWrapper.h"

// ---------------------------------------------------------------------------
// TorvuEngine.Joint

// ---------------------------------------------------------------------------
// TorvuEngine.HingeJoint

MonoJointMotor HingeJoint_GetMotor(Reference<Torvu::HingeJoint> self)
{
    const JointMotor& motor = self.GetReference()->GetMotor();
    MonoJointMotor result = {};
    result.targetVelocity = motor.targetVelocity;
    result.force = motor.force;
    result.freeSpin = motor.freeSpin != 0 ? 1 : 0;
    return result;
}

void HingeJoint_SetMotor(Reference<Torvu::HingeJoint> self, MonoJointMotor value)
{
    Torvu::HingeJoint* hinge = self.GetReference();
    JointMotor motor;
    motor.targetVelocity = value.targetVelocity;
    motor.force = value.force;
    motor.freeSpin = value.freeSpin != 0 ? 1 : 0;
    hinge->SetMotor(motor);
}
