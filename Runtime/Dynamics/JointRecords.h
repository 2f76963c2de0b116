#pragma once

// The plain value records of the joint components (and of the wheel
// collider's suspension spring), with their stored forms. Angles are in
// degrees, as scripts and files give them; the joints convert for the kit.

#include <cstdint>

#include "Runtime/Serialize/SerializeUtility.h"

// Stored flags of the record fields.
enum
{
    kJointRecordFieldFlags = 0x800,
    kJointFreeSpinFlags = 0x100
};

// Angular stops of a hinge: the same memory layout as the kit's limit pair
// (low stop, then high stop: value, restitution, hardness). The hardness
// values are handed to the kit but never stored.
struct JointLimits
{
    float min = 0.0F;
    float minBounce = 0.0F;
    float minHardness = 0.0F;
    float max = 0.0F;
    float maxBounce = 0.0F;
    float maxHardness = 0.0F;

    DECLARE_SERIALIZE_NO_PPTR(JointLimits)
};

template<class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", kJointRecordFieldFlags);
    transfer.Transfer(max, "max", kJointRecordFieldFlags);
    transfer.Transfer(minBounce, "minBounce", kJointRecordFieldFlags);
    transfer.Transfer(maxBounce, "maxBounce", kJointRecordFieldFlags);
}

// A spring pulling towards a target (a hinge angle in degrees, or a wheel's
// suspension position).
struct JointSpring
{
    float spring = 0.0F;
    float damper = 0.0F;
    float targetPosition = 0.0F;

    DECLARE_SERIALIZE_NO_PPTR(JointSpring)
};

template<class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", kJointRecordFieldFlags);
    transfer.Transfer(damper, "damper", kJointRecordFieldFlags);
    transfer.Transfer(targetPosition, "targetPosition", kJointRecordFieldFlags);
}

// A hinge motor: target angular velocity (degrees per second), the most
// force it may apply, and the free-spin flag (nonzero: on).
struct JointMotor
{
    float targetVelocity = 0.0F;
    float force = 0.0F;
    int32_t freeSpin = 0;

    DECLARE_SERIALIZE_NO_PPTR(JointMotor)
};

template<class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", kJointRecordFieldFlags);
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin", kJointFreeSpinFlags);
}

// A soft limit: an angle in degrees (or a distance for a linear limit),
// its restitution, and the spring and damper of the limit.
struct SoftJointLimit
{
    float limit = 0.0F;
    float bouncyness = 0.0F;
    float spring = 0.0F;
    float damper = 0.0F;

    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimit)
};

template<class TransferFunction>
void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit", kJointRecordFieldFlags);
    transfer.Transfer(bouncyness, "bouncyness", kJointRecordFieldFlags);
    transfer.Transfer(spring, "spring", kJointRecordFieldFlags);
    transfer.Transfer(damper, "damper", kJointRecordFieldFlags);
}

// A six-degree drive: mode is the kit's drive type (1 towards the target
// position or rotation, 2 towards the target velocity, 0 none).
struct JointDrive
{
    int32_t mode = 0;
    float positionSpring = 0.0F;
    float positionDamper = 0.0F;
    float maximumForce = 0.0F;

    DECLARE_SERIALIZE_NO_PPTR(JointDrive)
};

template<class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(mode, "mode", kJointRecordFieldFlags);
    transfer.Transfer(positionSpring, "positionSpring", kJointRecordFieldFlags);
    transfer.Transfer(positionDamper, "positionDamper", kJointRecordFieldFlags);
    transfer.Transfer(maximumForce, "maximumForce", kJointRecordFieldFlags);
}
