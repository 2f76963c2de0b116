/*
 * Feeds four serialized settings into a kit distance joint with a spring. Create fills a whole
 * descriptor from the fields, while each setter checks its value, marks the object dirty, stores
 * the value and then patches its own part of the live joint through UpdateKitJoint. Both paths
 * order the two limits through WriteDistances.
 */
#include "Runtime/Dynamics/SpringJoint.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/PhysicsManager.h"

namespace Torvu
{
SpringJoint::SpringJoint(ObjectCreationMode mode)
    : Super(mode)
    , m_MinDistance(0.0F)
    , m_MaxDistance(0.5F)
    , m_Spring(2.0F)
    , m_Damper(0.2F)
{
}

SpringJoint::~SpringJoint()
{
}

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPreNoAxis(transfer);
    transfer.Transfer(m_Spring, "m_Spring", kSettingFieldMask);
    transfer.Transfer(m_Damper, "m_Damper", kSettingFieldMask);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kSettingFieldMask);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kSettingFieldMask);
    JointTransferPost(transfer);
}

// The values match the constructor's, so a change to a default belongs in both places.
void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0F;
    m_MaxDistance = 0.5F;
    m_Spring = 2.0F;
    m_Damper = 0.2F;
}

void SpringJoint::WriteDistances(NxDistanceJointDesc& desc) const
{
    // Fields 3 and 1 reach the kit as minimum 1 and maximum 3. Equal values take the else branch,
    // where the swap makes no difference.
    if (m_MinDistance < m_MaxDistance)
    {
        desc.minDistance = m_MinDistance;
        desc.maxDistance = m_MaxDistance;
    }
    else
    {
        desc.minDistance = m_MaxDistance;
        desc.maxDistance = m_MinDistance;
    }
}

void SpringJoint::Create()
{
    NxDistanceJointDesc desc = SavedOrNewKitJointDesc<NxDistanceJointDesc>();
    WriteDistances(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    // The flags are or-ed in, so flags already in the descriptor survive.
    desc.flags |= NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
    // On false neither branch below runs: no joint is made and a live one is not reloaded here.
    if (!FinalizeCreateImpl(desc, false))
        return;
    // A live joint is reloaded in place, so m_Joint keeps pointing at the same kit object.
    if (m_Joint != nullptr)
        m_Joint->isDistanceJoint()->loadFromDesc(desc);
    else
        m_Joint = GetDynamicsScene().createJoint(desc);
}

template<class Change>
void SpringJoint::UpdateKitJoint(Change change)
{
    UpdateSavedKitJoint<NxDistanceJointDesc>(change);
}

void SpringJoint::RefreshFrames(int mask)
{
    RefreshKitJointFrames<NxDistanceJointDesc>(mask);
}

void SpringJoint::SetSpring(float spring)
{
    if (!CheckFinite(spring, this))
        return;
    SetDirty();
    m_Spring = spring;
    // The lambda reads the field, not the argument, so the store has to come first.
    UpdateKitJoint([&](NxDistanceJointDesc& desc) { desc.spring.spring = m_Spring; });
}

void SpringJoint::SetDamper(float damper)
{
    if (!CheckFinite(damper, this))
        return;
    SetDirty();
    m_Damper = damper;
    UpdateKitJoint([&](NxDistanceJointDesc& desc) { desc.spring.damper = m_Damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    if (!CheckFinite(distance, this))
        return;
    SetDirty();
    m_MinDistance = distance;
    // Both limits are rewritten, since a new minimum can swap the pair: with maximum 0.5, a
    // minimum of 2 gives the kit the range 0.5 to 2.
    UpdateKitJoint([&](NxDistanceJointDesc& desc) { WriteDistances(desc); });
}

void SpringJoint::SetMaxDistance(float distance)
{
    if (!CheckFinite(distance, this))
        return;
    SetDirty();
    m_MaxDistance = distance;
    UpdateKitJoint([&](NxDistanceJointDesc& desc) { WriteDistances(desc); });
}

} // namespace Torvu

IMPLEMENT_CLASS_IN_NAMESPACE(Torvu, SpringJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Torvu::SpringJoint)
