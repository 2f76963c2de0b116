/*
 * Builds a joint that locks all three linear and all three angular motions. Create starts from the
 * descriptor the base class supplies, locks it, lets FinalizeCreateImpl fill in actors and frames,
 * and then updates or creates the kit joint. RefreshFrames serves later anchor and axis changes
 * while that kit joint simulates.
 */
#include "Runtime/Dynamics/FixedJoint.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace Torvu
{
FixedJoint::FixedJoint(ObjectCreationMode mode)
    : Super(mode)
{
}

FixedJoint::~FixedJoint()
{
}

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    // Neither anchor nor axis: a loaded fixed joint starts with the defaults.
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kSettingFieldMask);
    JointTransferPost(transfer);
}

void FixedJoint::Create()
{
    NxD6JointDesc desc = SavedOrNewKitJointDesc<NxD6JointDesc>();
    desc.xMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.yMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
    desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    if (!FinalizeCreateImpl(desc, false))
        return;
    // FinalizeCreateImpl releases m_Joint when an actor changed, so this test has to follow it; a
    // joint that survived is updated in place.
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->loadFromDesc(desc);
    else
        m_Joint = GetDynamicsScene().createJoint(desc);
}

void FixedJoint::RefreshFrames(int mask)
{
    RefreshKitJointFrames<NxD6JointDesc>(mask);
}

} // namespace Torvu

IMPLEMENT_CLASS_IN_NAMESPACE(Torvu, FixedJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Torvu::FixedJoint)
