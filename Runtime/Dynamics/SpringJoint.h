#pragma once

#include "Runtime/Dynamics/Joint.h"

namespace Torvu
{
// Keeps the distance between the anchor on its body and the anchor's place
// on the connected body (or in the world) between a minimum and a maximum,
// pulling back with a spring and damper outside that range. A kit distance
// joint. The axis is not stored.
class SpringJoint : public Joint
{
    REGISTER_DERIVED_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SpringJoint(ObjectCreationMode mode);
    virtual ~SpringJoint();

    // Minimum 0, maximum 0.5, spring 2, damper 0.2.
    virtual void Reset() override;

    virtual void Create() override;

    // Each stores the value and hands it to a live kit joint. The distances
    // reach the kit in order (minimum not above maximum); the stored fields
    // keep the caller's order.
    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }

private:
    virtual void RefreshFrames(int mask) override;
    void WriteDistances(NxDistanceJointDesc& desc) const;
    // saveToDesc of the live joint, `change`, loadFromDesc.
    template<class Change>
    void UpdateKitJoint(Change change);

    float m_MinDistance; // "m_MinDistance"
    float m_MaxDistance; // "m_MaxDistance"
    float m_Spring;      // "m_Spring"
    float m_Damper;      // "m_Damper"
};

} // namespace Torvu
