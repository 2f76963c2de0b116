#pragma once

#include "Runtime/Dynamics/Joint.h"

namespace Torvu
{
// Welds the body to the connected body (or the world) in the relative pose
// they have when the kit joint is created: a kit six-degree joint with
// every motion locked. Stores neither anchor nor axis.
class FixedJoint : public Joint
{
    REGISTER_DERIVED_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit FixedJoint(ObjectCreationMode mode);
    virtual ~FixedJoint();

    virtual void Create() override;

private:
    virtual void RefreshFrames(int mask) override;
};

} // namespace Torvu
