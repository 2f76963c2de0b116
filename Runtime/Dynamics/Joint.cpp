/*
 * Manages the life of the kit joint behind a joint component and computes the frames that place it
 * on its two bodies. Activation, loading and a new connected body lead to the subclass's Create,
 * which calls FinalizeCreateImpl to settle actors, frames and registration before it makes or
 * updates the kit joint. Anchor and axis pass through world space and then into the space of
 * either body. A list of registered joints lets RecreateJointsOfBody find those affected by a new
 * actor, and m_Creating keeps a joint from being re-created in the middle of its own creation.
 */
#include "Runtime/Dynamics/Joint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Torvu
{
namespace
{
const char* const kJointWithoutRigidbodyError =
    "The joint's game object has no Rigidbody; no physics joint was created.";
const char* const kJointBodyWithoutActorError =
    "The joint's Rigidbody has no physics body; no physics joint was created.";

// The joints that have made a kit joint at least once, until destroyed.
// Main thread only, as is everything that creates kit joints.
std::vector<Joint*>& RegisteredJoints()
{
    // A function-local static is built on first use, so the list does not depend on the order in
    // which global objects are initialized.
    static std::vector<Joint*> joints;
    return joints;
}

// Compares addresses without reading through the pointer, so it can also be asked about a joint
// that has been destroyed in the meantime.
bool IsRegistered(const Joint* joint)
{
    const std::vector<Joint*>& joints = RegisteredJoints();
    return std::find(joints.begin(), joints.end(), joint) != joints.end();
}
} // namespace

Joint::Joint(ObjectCreationMode mode)
    : Super(mode)
    , m_Registered(false)
    , m_Creating(false)
    , m_Joint(nullptr)
    , m_Anchor(0.0F, 0.0F, 0.0F)
    , m_Axis(1.0F, 0.0F, 0.0F)
    , m_DidSetupAxes(false)
    , m_BreakForce(std::numeric_limits<float>::infinity())
    , m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint()
{
    ReleaseKitJoint();
    // Must happen before the object goes away, or RecreateJointsOfBody would later read through a
    // dangling pointer. The flag spares joints that were never listed the search.
    if (m_Registered)
    {
        std::vector<Joint*>& joints = RegisteredJoints();
        joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
    }
}

int Joint::TakeBrokenKitJoint(NxJoint& kitJoint)
{
    Joint* joint = static_cast<Joint*>(kitJoint.userData);
    if (joint == nullptr)
        return 0;
    // The component may already hold a newer kit joint than the one reported; that one must stay,
    // and just the instance ID is returned.
    if (joint->GetKitJoint() == &kitJoint)
        joint->ForgetBrokenKitJoint();
    return joint->GetInstanceID();
}

void Joint::RecreateJointsOfBody(Rigidbody& body)
{
    // Chosen first, by instance ID and game object (no loading), then
    // re-created: a Create can give another body an actor, which walks the
    // list again.
    const int bodyID = body.GetInstanceID();
    GameObject* bodyObject = body.GetGameObjectPtr();
    std::vector<Joint*> chosen;
    for (Joint* joint : RegisteredJoints())
    {
        // A joint without a kit joint has nothing bound to the replaced actor. One that is being
        // created reads the new actor itself in FinalizeCreateImpl.
        if (joint->m_Joint == nullptr || joint->m_Creating)
            continue;
        const bool own = bodyObject != nullptr && joint->GetGameObjectPtr() == bodyObject;
        if (own || joint->m_ConnectedBody.GetInstanceID() == bodyID)
            chosen.push_back(joint);
    }
    for (Joint* joint : chosen)
    {
        // Still there, still holding a kit joint, not being created.
        if (!IsRegistered(joint) || joint->m_Joint == nullptr || joint->m_Creating || !joint->IsActive())
            continue;
        joint->Create();
    }
}

template<class TransferFunction>
void Joint::JointTransferPre(TransferFunction& transfer)
{
    JointTransferPreNoAxis(transfer);
    transfer.Transfer(m_Axis, "m_Axis", kSettingFieldMask);
}

template<class TransferFunction>
void Joint::JointTransferPreNoAxis(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kSettingFieldMask);
    transfer.Transfer(m_Anchor, "m_Anchor", kSettingFieldMask);
}

// Kept apart from the first steps so that a subclass can place its own fields between the anchor
// and axis and the break limits, as HingeJoint does.
template<class TransferFunction>
void Joint::JointTransferPost(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}

// The transfer steps are defined in this source file but called from the subclasses' own, so they
// are instantiated explicitly for the transfer types listed. Using another transfer type needs a
// line here, or linking fails.
#define INSTANTIATE_JOINT_TRANSFER_STEP(Step)                                                                          \
    template void Joint::Step<ProxyTransfer>(ProxyTransfer&);                                                          \
    template void Joint::Step<SafeBinaryRead>(SafeBinaryRead&);                                                        \
    template void Joint::Step<StreamedBinaryWrite<false>>(StreamedBinaryWrite<false>&);                                \
    template void Joint::Step<StreamedBinaryRead<true>>(StreamedBinaryRead<true>&);                                    \
    template void Joint::Step<StreamedBinaryRead<false>>(StreamedBinaryRead<false>&);                                  \
    template void Joint::Step<RemapPPtrTransfer>(RemapPPtrTransfer&);

INSTANTIATE_JOINT_TRANSFER_STEP(JointTransferPre)
INSTANTIATE_JOINT_TRANSFER_STEP(JointTransferPreNoAxis)
INSTANTIATE_JOINT_TRANSFER_STEP(JointTransferPost)

void Joint::Reset()
{
    Super::Reset();
    AABB bounds;
    GameObject* go = GetGameObjectPtr();
    // Just the height comes from the bounds: centre y 0.5 and extent y 1 give the anchor (0, 1.5,
    // 0), while x and z stay 0 even if the bounds lie off to one side.
    if (go != nullptr && CalculateLocalAABB(*go, &bounds))
        m_Anchor = Vector3f(0.0F, bounds.GetCenter().y + bounds.GetExtent().y, 0.0F);
    else
        m_Anchor = Vector3f(0.0F, 0.0F, 0.0F);
    m_Axis = Vector3f(1.0F, 0.0F, 0.0F);
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Create also runs when a kit joint already exists, so that freshly loaded settings reach it.
    if (IsActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::Activate()
{
    Super::Activate();
    Create();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    ReleaseKitJoint();
    Super::Deactivate(operation);
}

void Joint::ReleaseKitJoint()
{
    if (m_Joint == nullptr)
        return;
    NxJoint* joint = m_Joint;
    // Cleared before the release, so the component no longer points at the kit joint while the
    // scene frees it.
    m_Joint = nullptr;
    // Without dynamics there is no scene to call, and the pointer is merely forgotten.
    if (IsDynamicsAvailable())
        joint->getScene().releaseJoint(*joint);
}

bool Joint::IsKitJointSimulating() const
{
    return m_Joint != nullptr && m_Joint->getState() == NX_JS_SIMULATING;
}

float ToKitBreakLimit(float value)
{
    return value == std::numeric_limits<float>::infinity() ? NX_MAX_REAL : value;
}

float Joint::GetKitBreakForce() const
{
    return ToKitBreakLimit(m_BreakForce);
}

float Joint::GetKitBreakTorque() const
{
    return ToKitBreakLimit(m_BreakTorque);
}

Transform* Joint::GetOwnTransform() const
{
    return QueryComponent<Transform>();
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    // The object is marked as changed only for a different body, but Create below runs either way.
    // If the new body brings another actor, FinalizeCreateImpl drops the old kit joint and
    // computes new frames.
    if (body != m_ConnectedBody)
    {
        SetDirty();
        m_ConnectedBody = body;
    }
    if (IsActive())
        Create();
}

Rigidbody* Joint::GetConnectedBody() const
{
    return m_ConnectedBody;
}

void Joint::SetBreakForce(float force)
{
    // +infinity is a valid limit (never breaks); nan is not.
    if (!CheckFinite(!std::isnan(force), this))
        return;
    SetDirty();
    m_BreakForce = force;
    if (m_Joint != nullptr)
        m_Joint->setBreakable(GetKitBreakForce(), GetKitBreakTorque());
}

void Joint::SetBreakTorque(float torque)
{
    if (!CheckFinite(!std::isnan(torque), this))
        return;
    SetDirty();
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakable(GetKitBreakForce(), GetKitBreakTorque());
}

Vector3f Joint::GetUsableAxis() const
{
    return SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1.0F, 0.0F, 0.0F) : m_Axis;
}

void Joint::CalculateGlobalHingeSpace(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal) const
{
    Transform* transform = GetOwnTransform();
    // The outputs stay untouched here, so a caller must fill them with usable values first, as
    // WriteFrames does.
    if (transform == nullptr)
        return;
    const Vector3f axis = GetUsableAxis();
    outAnchor = transform->TransformPoint(m_Anchor);
    outAxis = transform->TransformDirection(axis);
    // The normal is perpendicular to the axis and to the line from anchor to object position. For
    // an unrotated object at the origin with anchor (0, 1, 0) and axis (1, 0, 0), the offset (0,
    // -1, 0) crossed with the axis gives (0, 0, 1).
    outNormal = Cross(transform->GetPosition() - outAnchor, outAxis);
    OrthoNormalize(&outAxis, &outNormal);
}

// Distances stay in world units. For an unrotated object at (1, 0, 0) with scale 2, the world
// point (3, 0, 0) gives (2, 0, 0), where a scaled conversion would give (1, 0, 0).
Vector3f GlobalToLocalUnscaledSpace(Transform& transform, const Vector3f& point)
{
    return transform.InverseTransformDirection(point - transform.GetPosition());
}

void Joint::SetupAxes(NxJointDesc& desc, int mask) const
{
    // An inactive connected body ties the joint to the world (see
    // FinalizeCreateImpl), so its side gets world frames then.
    Transform* connected = nullptr;
    Rigidbody* body = m_ConnectedBody;
    if (body != nullptr && body->IsActive())
        connected = body->QueryComponent<Transform>();
    WriteFrames(desc, mask, connected, 0);
}

Transform* Joint::ConnectedTransformForActor(const NxActor* actor) const
{
    if (actor == nullptr)
        return nullptr;
    Rigidbody* body = m_ConnectedBody;
    return body != nullptr ? body->QueryComponent<Transform>() : nullptr;
}

void Joint::SetupSavedFrames(NxJointDesc& desc, int mask, bool swapBodies) const
{
    const int ownIndex = swapBodies ? 1 : 0;
    // Here the actor in the descriptor's other slot decides between body and world frames, not the
    // connected body's activity as in SetupAxes. The frames thus match what the kit joint is
    // really tied to.
    WriteFrames(desc, mask, ConnectedTransformForActor(desc.actor[1 - ownIndex]), ownIndex);
}

void Joint::WriteFrames(NxJointDesc& desc, int mask, Transform* connected, int ownIndex) const
{
    Transform* own = GetOwnTransform();
    if (own == nullptr)
        return;
    Vector3f anchor(0.0F, 0.0F, 0.0F);
    Vector3f axis(1.0F, 0.0F, 0.0F);
    Vector3f normal(0.0F, 1.0F, 0.0F);
    // Both sides are derived from this one world-space anchor, axis and normal, so the two frames
    // coincide in the bodies' current pose.
    CalculateGlobalHingeSpace(anchor, axis, normal);

    const int otherIndex = 1 - ownIndex;
    // Parts outside the mask keep what the descriptor held: SetAnchor passes 2 and leaves axes and
    // normals alone, while kSetupAll is 3 and rewrites both.
    if (mask & kSetupAnchors)
        desc.localAnchor[ownIndex] = Vec3ToNx(GlobalToLocalUnscaledSpace(*own, anchor));
    if (mask & kSetupAxes)
    {
        desc.localNormal[ownIndex] = Vec3ToNx(own->InverseTransformDirection(normal));
        desc.localAxis[ownIndex] = Vec3ToNx(own->InverseTransformDirection(axis));
    }
    if (connected != nullptr)
    {
        if (mask & kSetupAnchors)
            desc.localAnchor[otherIndex] = Vec3ToNx(GlobalToLocalUnscaledSpace(*connected, anchor));
        if (mask & kSetupAxes)
        {
            desc.localAxis[otherIndex] = Vec3ToNx(connected->InverseTransformDirection(axis));
            desc.localNormal[otherIndex] = Vec3ToNx(connected->InverseTransformDirection(normal));
        }
    }
    else
    {
        // The kit reads the frames of a missing actor as world frames.
        if (mask & kSetupAnchors)
            desc.localAnchor[otherIndex] = Vec3ToNx(anchor);
        if (mask & kSetupAxes)
        {
            desc.localAxis[otherIndex] = Vec3ToNx(axis);
            desc.localNormal[otherIndex] = Vec3ToNx(normal);
        }
    }
}

bool Joint::FinalizeCreateImpl(NxJointDesc& desc, bool swapBodies)
{
    desc.maxForce = GetKitBreakForce();
    desc.maxTorque = GetKitBreakTorque();
    // TakeBrokenKitJoint reads this pointer back to find the component of a broken kit joint.
    desc.userData = this;

    // The component requirements add a body with every joint; only a damaged
    // or hand-made file leaves a joint without one.
    Rigidbody* ownBody = QueryComponent<Rigidbody>();
    if (ownBody == nullptr)
    {
        ErrorStringObject(kJointWithoutRigidbodyError, this);
        ReleaseKitJoint();
        return false;
    }
    // A body given an actor here re-creates its other joints, not this one.
    m_Creating = true;
    ownBody->Create(true);
    ownBody->FetchPoseFromTransform();
    NxActor* ownActor = ownBody->GetActor();
    if (ownActor == nullptr)
    {
        // The flag has to be cleared on this exit too, or RecreateJointsOfBody would pass over the
        // joint from then on.
        m_Creating = false;
        ErrorStringObject(kJointBodyWithoutActorError, this);
        ReleaseKitJoint();
        return false;
    }

    const int ownIndex = swapBodies ? 1 : 0;
    const int otherIndex = 1 - ownIndex;
    // A fresh descriptor holds no actors, so this is true whenever no simulating kit joint was
    // saved. A kit joint that exists but no longer simulates is therefore released below and
    // replaced.
    bool actorsChanged = desc.actor[ownIndex] != ownActor;
    desc.actor[ownIndex] = ownActor;

    NxActor* otherActor = nullptr;
    Rigidbody* connectedBody = m_ConnectedBody;
    if (connectedBody != nullptr && connectedBody->IsActive())
    {
        connectedBody->Create(true);
        connectedBody->FetchPoseFromTransform();
        otherActor = connectedBody->GetActor();
    }
    m_Creating = false;
    // Covers the connected side as well: if that body has become inactive, otherActor is null,
    // differs from the saved actor, and the joint is rebuilt against the world.
    actorsChanged = actorsChanged || desc.actor[otherIndex] != otherActor;
    desc.actor[otherIndex] = otherActor;

    // Has to precede the frame step: the null m_Joint it leaves behind makes the frames be
    // computed anew, and makes the subclass create a kit joint instead of loading into the old
    // one.
    if (actorsChanged)
        ReleaseKitJoint();

    // A simulating joint re-created with the same bodies keeps the frames
    // saved from it instead of taking the bodies' current poses. Frames
    // computed now follow the actors: the own body's go where its actor
    // went, and a connected side without an actor gets world frames.
    if (!m_DidSetupAxes || m_Joint == nullptr)
    {
        SetupSavedFrames(desc, kSetupAll, swapBodies);
        m_DidSetupAxes = true;
    }
    // Entered once and kept through later releases until the destructor, so repeated Create calls
    // add no duplicates.
    if (!m_Registered)
    {
        RegisteredJoints().push_back(this);
        m_Registered = true;
    }
    return true;
}

void Joint::SetAxis(const Vector3f& axis)
{
    SetFrameVector(m_Axis, axis, kSetupAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    SetFrameVector(m_Anchor, anchor, kSetupAnchors);
}

void Joint::SetFrameVector(Vector3f& field, const Vector3f& value, int mask)
{
    if (!CheckFinite(value, this))
        return;
    SetDirty();
    // Stored before the refresh, because RefreshFrames computes the frames from the member fields
    // and not from the value passed in.
    field = value;
    RefreshFrames(mask);
}

} // namespace Torvu

IMPLEMENT_ABSTRACT_CLASS_IN_NAMESPACE(Torvu, Joint, nullptr, nullptr)
