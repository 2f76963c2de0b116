/*
 * Mirrors serialized wheel settings into a kit wheel shape and reads the wheel's run-time state
 * back from it. Create builds a full descriptor from the fields; later the setters store a value
 * first and then push it to the live shape, with radius and travel taken through the world-scaled
 * getters. Motor torque, brake torque and steering have no fields and go through
 * GetWheelShapeToSet straight to the shape. Without a shape the settings are just stored until
 * Create uses them.
 */
#include "Runtime/Dynamics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kFieldMetaFlags = 0x800;
// The scene's friction-free material, made by the physics manager at start.
const NxMaterialIndex kWheelMaterialIndex = 2;
// The kit takes both slips as velocities.
const NxU32 kWheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
// One unit in the last place below 0.4 (bits 0x3ECCCCCC).
const float kWheelWakeCounter = 0.39999998F;
// The single-precision 2 pi, widened.
const double kTwoPi = 6.2831854820251465;
// Floor for the mass, which the kit takes inverted: 1 / 1e-5 is about 100000, where a mass of 0
// would give infinity.
const float kMinWheelMass = 1e-5F;

WheelFrictionCurve MakeCurve(float extremumSlip, float extremumValue, float asymptoteSlip, float asymptoteValue,
                             float stiffnessFactor)
{
    WheelFrictionCurve curve;
    curve.extremumSlip = extremumSlip;
    curve.extremumValue = extremumValue;
    curve.asymptoteSlip = asymptoteSlip;
    curve.asymptoteValue = asymptoteValue;
    curve.stiffnessFactor = stiffnessFactor;
    return curve;
}

NxTireFunctionDesc CurveToNx(const WheelFrictionCurve& curve)
{
    NxTireFunctionDesc desc;
    desc.extremumSlip = curve.extremumSlip;
    desc.extremumValue = curve.extremumValue;
    desc.asymptoteSlip = curve.asymptoteSlip;
    desc.asymptoteValue = curve.asymptoteValue;
    desc.stiffnessFactor = curve.stiffnessFactor;
    return desc;
}

// One infinite or nan field spoils the whole curve, so a curve is taken or refused as a unit.
bool IsFiniteCurve(const WheelFrictionCurve& curve)
{
    return std::isfinite(curve.extremumSlip) && std::isfinite(curve.extremumValue) &&
           std::isfinite(curve.asymptoteSlip) && std::isfinite(curve.asymptoteValue) &&
           std::isfinite(curve.stiffnessFactor);
}

NxSpringDesc SpringToNx(const JointSpring& spring)
{
    return NxSpringDesc(spring.spring, spring.damper, spring.targetPosition);
}

} // namespace

// The curves pair small values with a large stiffness: 0.02 x 1000000 = 20000 and 0.01 x 1000000 =
// 10000. These are the same products as the values Reset sets with a stiffness of 1.
WheelCollider::WheelCollider(ObjectCreationMode mode)
    : Super(mode)
    , m_Center(Vector3f::zero)
    , m_ForwardFriction(MakeCurve(1.0F, 0.02F, 2.0F, 0.01F, 1000000.0F))
    , m_SidewaysFriction(MakeCurve(1.0F, 0.02F, 2.0F, 0.01F, 1000000.0F))
    , m_Radius(1.0F)
    , m_SuspensionDistance(0.1F)
    , m_Mass(1.0F)
{
    m_SuspensionSpring.spring = 1.0F;
}

void WheelCollider::InitializeClass()
{
    // Transform changes arrive through TransformChangedMessage, which adds the wake to the base
    // class's reaction.
    REGISTER_MESSAGE(WheelCollider, kTransformChanged, TransformChangedMessage, int);
}

void WheelCollider::CleanupClass()
{
}

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // No material and no trigger flag: the wheel has neither.
    Collider::Super::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kFieldMetaFlags);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kFieldMetaFlags);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kFieldMetaFlags);
    transfer.Transfer(m_Mass, "m_Mass", kFieldMetaFlags);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
}

void WheelCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    Torvu::GameObject* go = GetGameObjectPtr();
    // Without a game object the bounds are not calculated at all, and the fixed sizes below apply.
    if (go != nullptr && CalculateLocalAABB(*go, &bounds))
    {
        // Going through the setters lets a live shape follow the reset. An extent of 0.5 along y
        // gives a radius of 0.5 and a travel of 0.05.
        SetCenter(bounds.GetCenter());
        SetRadius(bounds.GetExtent().y);
        SetSuspensionDistance(0.1F * bounds.GetExtent().y);
    }
    else
    {
        SetCenter(Vector3f::zero);
        SetRadius(1.0F);
        SetSuspensionDistance(0.1F);
    }
    m_SuspensionSpring.spring = 1.0F;
    m_SuspensionSpring.damper = 0.0F;
    m_SuspensionSpring.targetPosition = 0.0F;
    SetMass(1.0F);
    const WheelFrictionCurve curve = MakeCurve(1.0F, 20000.0F, 2.0F, 10000.0F, 1.0F);
    SetForwardFriction(curve);
    SetSidewaysFriction(curve);
}

float WheelCollider::GetGlobalRadius() const
{
    Transform* transform = GetTransformPtr();
    const float scaleY = transform != nullptr ? transform->GetWorldScaleLossy().y : 1.0F;
    // A mirrored scale still gives a positive radius: 0.5 at a y scale of -2 becomes 1. A radius
    // or scale of 0 is raised to kMinColliderSize. A nan passes through, because std::max returns
    // its first argument when the comparison is false; ScaleChanged therefore tests the result.
    return std::max(std::fabs(m_Radius * scaleY), kMinColliderSize);
}

float WheelCollider::GetGlobalSuspensionDistance() const
{
    Transform* transform = GetTransformPtr();
    const float scaleY = transform != nullptr ? transform->GetWorldScaleLossy().y : 1.0F;
    // Same rule as the radius, so a stored travel of 0 reaches the kit as kMinColliderSize, not as
    // 0.
    return std::max(std::fabs(m_SuspensionDistance * scaleY), kMinColliderSize);
}

NxWheelShape* WheelCollider::GetWheelShape() const
{
    // Callers test this one pointer instead of m_Shape, which also covers a shape that is not a
    // wheel.
    return m_Shape != nullptr ? m_Shape->isWheel() : nullptr;
}

void WheelCollider::WakeUp()
{
    if (m_Shape != nullptr)
        m_Shape->getActor().wakeUp(kWheelWakeCounter);
}

void WheelCollider::Create()
{
    // An existing shape is cleaned up before a new one is built from the current fields.
    if (m_Shape != nullptr)
        Cleanup();
    NxWheelShapeDesc desc;
    desc.radius = GetGlobalRadius();
    desc.suspensionTravel = GetGlobalSuspensionDistance();
    desc.suspension = SpringToNx(m_SuspensionSpring);
    desc.longitudalTireForceFunction = CurveToNx(m_ForwardFriction);
    desc.lateralTireForceFunction = CurveToNx(m_SidewaysFriction);
    // The floor is applied again because Transfer writes m_Mass without passing SetMass: a loaded
    // mass of 0 gives about 100000 here, not a division by zero.
    desc.inverseWheelMass = 1.0F / std::max(m_Mass, kMinWheelMass);
    desc.wheelFlags = kWheelFlags;
    desc.materialIndex = kWheelMaterialIndex;
    // Cleared before FinalizeCreate, so the base class's flag is already false when the shape is
    // made.
    m_IsTrigger = false;
    FinalizeCreate(desc, true);
}

void WheelCollider::ScaleChanged()
{
    NxWheelShape* shape = GetWheelShape();
    if (shape == nullptr)
        return;
    const float radius = GetGlobalRadius();
    const float travel = GetGlobalSuspensionDistance();
    // Both sizes are computed and tested before either is set, so a bad scale cannot leave a new
    // radius beside an old travel. The transform's scale does not pass the setters' checks, hence
    // the test here.
    if (!std::isfinite(radius) || !std::isfinite(travel))
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return;
    }
    shape->setRadius(radius);
    shape->setSuspensionTravel(travel);
    WakeUp();
}

void WheelCollider::TransformChangedMessage(int mask)
{
    // The pose reaction runs before the wake.
    TransformChanged(mask);
    WakeUp();
}

bool WheelCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent, Matrix4x4f& out)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, parent, m_Center, out);
}

void WheelCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (!CheckFinite(center, this))
        return;
    m_Center = center;
    SetDirty();
    if (m_Shape != nullptr)
    {
        // A new centre is treated like a moved transform. The two pose methods above read
        // m_Center, so it has to be stored before this call.
        TransformChanged(Transform::kPositionAndRotationChanged);
        WakeUp();
    }
}

void WheelCollider::SetRadius(float radius)
{
    if (!CheckFinite(radius, this))
        return;
    SetDirty();
    m_Radius = radius;
    if (NxWheelShape* shape = GetWheelShape())
    {
        // The shape gets the scaled radius, not the argument: 0.5 under a y scale of 2 is set as
        // 1. The getter reads m_Radius, so the store above must come first.
        shape->setRadius(GetGlobalRadius());
        WakeUp();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (!CheckFinite(distance, this))
        return;
    SetDirty();
    m_SuspensionDistance = distance;
    if (NxWheelShape* shape = GetWheelShape())
    {
        // Scaled like the radius, and likewise read from the field just stored.
        shape->setSuspensionTravel(GetGlobalSuspensionDistance());
        WakeUp();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    // All three parts are tested before anything is stored, so a spring is never taken in part.
    if (!std::isfinite(spring.spring) || !std::isfinite(spring.damper) || !std::isfinite(spring.targetPosition))
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return;
    }
    SetDirty();
    m_SuspensionSpring = spring;
    if (NxWheelShape* shape = GetWheelShape())
    {
        shape->setSuspension(SpringToNx(spring));
        WakeUp();
    }
}

void WheelCollider::SetMass(float mass)
{
    if (!CheckFinite(mass, this))
        return;
    SetDirty();
    // Zero and negative masses are stored as 1e-5, so GetMass may return something other than what
    // was passed. The division below relies on this floor.
    m_Mass = std::max(mass, kMinWheelMass);
    if (NxWheelShape* shape = GetWheelShape())
    {
        shape->setInverseWheelMass(1.0F / m_Mass);
        WakeUp();
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (!CheckFinite(IsFiniteCurve(curve), this))
        return;
    SetDirty();
    m_ForwardFriction = curve;
    if (NxWheelShape* shape = GetWheelShape())
    {
        // The forward curve is the kit's longitudinal one; the sideways curve goes to the lateral
        // one.
        shape->setLongitudalTireForceFunction(CurveToNx(curve));
        WakeUp();
    }
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (!CheckFinite(IsFiniteCurve(curve), this))
        return;
    SetDirty();
    m_SidewaysFriction = curve;
    if (NxWheelShape* shape = GetWheelShape())
    {
        shape->setLateralTireForceFunction(CurveToNx(curve));
        WakeUp();
    }
}

NxWheelShape* WheelCollider::GetWheelShapeToSet(float value)
{
    NxWheelShape* shape = GetWheelShape();
    if (shape == nullptr)
        return nullptr;
    // The shape is tested first, so a bad value given to a wheel without a shape is dropped
    // without a report.
    if (!CheckFinite(value, this))
        return nullptr;
    return shape;
}

float WheelCollider::GetMotorTorque() const
{
    NxWheelShape* shape = GetWheelShape();
    return shape != nullptr ? shape->getMotorTorque() : 0.0F;
}

void WheelCollider::SetMotorTorque(float torque)
{
    NxWheelShape* shape = GetWheelShapeToSet(torque);
    if (shape == nullptr)
        return;
    // Nothing serialized changes here, so the object is not marked dirty; the same holds for the
    // brake and the steering.
    shape->setMotorTorque(torque);
    WakeUp();
}

float WheelCollider::GetBrakeTorque() const
{
    NxWheelShape* shape = GetWheelShape();
    return shape != nullptr ? shape->getBrakeTorque() : 0.0F;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    NxWheelShape* shape = GetWheelShapeToSet(torque);
    if (shape == nullptr)
        return;
    // A negative torque goes to the kit as it is: the kit brakes with none
    // for it, without complaint.
    shape->setBrakeTorque(torque);
    WakeUp();
}

float WheelCollider::GetSteerAngle() const
{
    NxWheelShape* shape = GetWheelShape();
    if (shape == nullptr)
        return 0.0F;
    // The kit holds radians: pi / 2 x 0.5 / pi x 360 = 90 degrees. SetSteerAngle does the reverse.
    return shape->getSteerAngle() * 0.5F / kPI * 360.0F;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    NxWheelShape* shape = GetWheelShapeToSet(degrees);
    if (shape == nullptr)
        return;
    // 90 degrees / 360 x 2 x pi = pi / 2 radians.
    shape->setSteerAngle(degrees / 360.0F * 2.0F * kPI);
    WakeUp();
}

float WheelCollider::GetRpm() const
{
    NxWheelShape* shape = GetWheelShape();
    if (shape == nullptr)
        return 0.0F;
    // Axle speed is in radians per second: one turn, 2 pi, per second gives 1 x 60 = 60 rpm. The
    // sign is kept, so the two rolling directions differ in sign.
    return static_cast<float>(static_cast<double>(shape->getAxleSpeed()) / kTwoPi * 60.0);
}

bool WheelCollider::IsGrounded() const
{
    NxWheelShape* shape = GetWheelShape();
    NxWheelContactData contact;
    // The contact data only satisfies the call; the returned shape, null when nothing is touched,
    // is the answer.
    return shape != nullptr && shape->getContact(contact) != nullptr;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    NxWheelShape* shape = GetWheelShape();
    if (shape == nullptr)
        return false;
    NxWheelContactData contact;
    NxShape* ground = shape->getContact(contact);
    if (ground == nullptr)
        return false;
    // Copying starts only after both early returns, which is what keeps the caller's hit untouched
    // on false.
    hit.point = NxToVec3(contact.contactPoint);
    hit.normal = NxToVec3(contact.contactNormal);
    hit.forwardDir = NxToVec3(contact.longitudalDirection);
    hit.sidewaysDir = NxToVec3(contact.lateralDirection);
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // The cast is unchecked, so it relies on the touched shape's userData holding a Collider
    // pointer. If userData is null, hit.collider is null too, though the method still returns
    // true.
    hit.collider = static_cast<Collider*>(ground->userData);
    return true;
}

IMPLEMENT_CLASS(WheelCollider, &WheelCollider::InitializeClass, &WheelCollider::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)
