#pragma once

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class Rigidbody;
class Transform;

namespace Torvu
{
// The common base of the joint components: ties the Rigidbody of its own
// game object to a connected Rigidbody, or to the world when there is none,
// through exactly one kit joint. It keeps the fields every joint kind
// shares, turns the anchor and axis (given in the game object's space) into
// the kit's per-actor frames, and creates, re-creates and releases the kit
// joint as the component is activated, loaded or given other bodies. The
// subclasses choose the kit joint type and fill their settings in Create.
//
// Joints are not behaviours: no enabled flag, no per-frame update. The kit
// joint is missing while inactive, before creation, after a break and when
// the kit refused the descriptor; setters then only store.
class Joint : public Component
{
    REGISTER_DERIVED_CLASS(Joint, Component)
public:
    // SetupAxes masks.
    enum
    {
        kSetupAxes = 1,    // local axes and normals
        kSetupAnchors = 2, // local anchors
        kSetupAll = 3
    };

    explicit Joint(ObjectCreationMode mode);
    virtual ~Joint();

    // Anchor at the top centre of the local bounds, axis (1, 0, 0).
    virtual void Reset() override;
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Activate() override;
    virtual void Deactivate(DeactivateOperation operation) override;

    // Store the value and refresh the live kit joint's frames.
    void SetAxis(const Vector3f& axis);
    void SetAnchor(const Vector3f& anchor);
    // The world-space anchor point, axis and normal of the joint.
    virtual void CalculateGlobalHingeSpace(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal) const;
    // Builds the kind's descriptor and creates or updates the kit joint.
    virtual void Create() = 0;

    // Re-creates while active, also for the same body.
    void SetConnectedBody(PPtr<Rigidbody> body);
    Rigidbody* GetConnectedBody() const;
    PPtr<Rigidbody> GetConnectedBodyReference() const { return m_ConnectedBody; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetAxis() const { return m_Axis; }

    // +infinity: never breaks. A live kit joint gets both limits at once.
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }

    // The kit joint (null when there is none).
    NxJoint* GetKitJoint() const { return m_Joint; }
    // The physics manager's break report: the kit frees the broken joint
    // itself, so the component only forgets it.
    void ForgetBrokenKitJoint() { m_Joint = nullptr; }

    // Writes the local frames of the mask into the descriptor: index 0 the
    // own body's, index 1 the connected body's (world frames without one,
    // or while the connected body's object is inactive).
    void SetupAxes(NxJointDesc& desc, int mask) const;

    // Re-runs Create on the active joints with a kit joint whose own or
    // connected body this is: the body has a new actor in the active scene,
    // and the kit leaves a joint on the actor it replaced unbound.
    static void RecreateJointsOfBody(Rigidbody& body);

    // The physics manager's report of a broken kit joint: its component
    // forgets it (the kit releases it itself) and is named by its instance
    // ID; 0 for a kit joint of no component.
    static int TakeBrokenKitJoint(NxJoint& kitJoint);

protected:
    // The shared last step of every Create: break limits, user data, the
    // actors (own at index 1 with swapBodies, else 0) and the frames
    // (computed ones sit with their body's actor, world frames for a missing
    // connected actor; frames kept from a live joint are in order already).
    // Releases a kit joint whose actors changed. False, with an error, when
    // the joint cannot be created: no own Rigidbody (a damaged file) or no
    // kit actor for it.
    bool FinalizeCreateImpl(NxJointDesc& desc, bool swapBodies);
    // Frames of the mask, computed from the current poses, into a descriptor
    // saved from the live kit joint: the own body's at its actor's slot
    // (index 1 with swapBodies), the connected body's at the other. That
    // other slot gets world frames whenever the saved descriptor holds no
    // actor there: the kit joint is tied to the world, whatever the
    // connected body's object does now.
    void SetupSavedFrames(NxJointDesc& desc, int mask, bool swapBodies) const;
    // Saves the simulating kit joint into a descriptor of its kind, lets
    // `change` edit it and loads it back. Nothing without a simulating kit
    // joint: an unbound one has lost an actor, and loading its saved
    // description would tie it to the world; the next Create hands the
    // stored values over.
    template<class Desc, class Change>
    void UpdateSavedKitJoint(Change change);
    // What Create builds on: the simulating kit joint's saved description,
    // else a fresh one.
    template<class Desc>
    Desc SavedOrNewKitJointDesc() const;
    // The kind's live refresh of the frames of the mask (by
    // RefreshKitJointFrames with its descriptor).
    virtual void RefreshFrames(int mask) = 0;
    // SetAxis, SetAnchor and the kinds' other axes: stores a finite value
    // (refusing any other with an error), then refreshes the mask's frames.
    void SetFrameVector(Vector3f& field, const Vector3f& value, int mask);
    // The live refresh of SetAxis, SetAnchor and the other axes: while
    // active, the frames of the mask into the saved descriptor.
    template<class Desc>
    void RefreshKitJointFrames(int mask, bool swapBodies = false);
    // Releases the kit joint, when there is one, and forgets it.
    void ReleaseKitJoint();
    // Whether a kit joint exists and simulates (not broken).
    bool IsKitJointSimulating() const;
    // The descriptor's break limits: +infinity as the largest float.
    float GetKitBreakForce() const;
    float GetKitBreakTorque() const;
    // m_Axis, or (1, 0, 0) where it is too short to give a direction.
    Vector3f GetUsableAxis() const;
    // Own Transform (null while not attached).
    Transform* GetOwnTransform() const;

    // The stored form's steps shared by the subclasses: the component's
    // fields, the connected body, the anchor and (Pre only) the axis; then
    // the break limits.
    template<class TransferFunction>
    void JointTransferPre(TransferFunction& transfer);
    template<class TransferFunction>
    void JointTransferPreNoAxis(TransferFunction& transfer);
    template<class TransferFunction>
    void JointTransferPost(TransferFunction& transfer);

private:
    // The frames of the mask: the own body's at ownIndex, the other index in
    // the connected transform's space (world frames when it is null).
    void WriteFrames(NxJointDesc& desc, int mask, Transform* connected, int ownIndex) const;
    // The connected body's Transform when `actor` (the connected slot of a
    // descriptor) holds an actor; null for world frames.
    Transform* ConnectedTransformForActor(const NxActor* actor) const;

    bool m_Registered; // in the list RecreateJointsOfBody walks
    bool m_Creating;   // inside FinalizeCreateImpl: not re-created from there

protected:
    NxJoint* m_Joint;  // owned by the dynamics scene
    Vector3f m_Anchor; // "m_Anchor", local space, scaled with the object
    Vector3f m_Axis;   // "m_Axis", local space
    bool m_DidSetupAxes;
    float m_BreakForce;              // "m_BreakForce"
    float m_BreakTorque;             // "m_BreakTorque"
    PPtr<Rigidbody> m_ConnectedBody; // "m_ConnectedBody"
};

// The kind's saveToDesc and loadFromDesc on a kit joint of that kind.
inline void SaveKitJointDesc(NxJoint& joint, NxRevoluteJointDesc& desc)
{
    joint.isRevoluteJoint()->saveToDesc(desc);
}
inline void LoadKitJointDesc(NxJoint& joint, const NxRevoluteJointDesc& desc)
{
    joint.isRevoluteJoint()->loadFromDesc(desc);
}
inline void SaveKitJointDesc(NxJoint& joint, NxD6JointDesc& desc)
{
    joint.isD6Joint()->saveToDesc(desc);
}
inline void LoadKitJointDesc(NxJoint& joint, const NxD6JointDesc& desc)
{
    joint.isD6Joint()->loadFromDesc(desc);
}
inline void SaveKitJointDesc(NxJoint& joint, NxDistanceJointDesc& desc)
{
    joint.isDistanceJoint()->saveToDesc(desc);
}
inline void LoadKitJointDesc(NxJoint& joint, const NxDistanceJointDesc& desc)
{
    joint.isDistanceJoint()->loadFromDesc(desc);
}

template<class Desc, class Change>
void Joint::UpdateSavedKitJoint(Change change)
{
    if (!IsKitJointSimulating())
        return;
    Desc desc;
    SaveKitJointDesc(*m_Joint, desc);
    change(desc);
    LoadKitJointDesc(*m_Joint, desc);
}

template<class Desc>
Desc Joint::SavedOrNewKitJointDesc() const
{
    Desc desc;
    if (IsKitJointSimulating())
        SaveKitJointDesc(*m_Joint, desc);
    return desc;
}

template<class Desc>
void Joint::RefreshKitJointFrames(int mask, bool swapBodies)
{
    if (!IsActive())
        return;
    UpdateSavedKitJoint<Desc>([&](Desc& desc) { SetupSavedFrames(desc, mask, swapBodies); });
}

// A world point in the transform's space without its scale: minus the world
// position, then rotated by the inverse world rotation.
Vector3f GlobalToLocalUnscaledSpace(Transform& transform, const Vector3f& point);

// Degrees to the kit's radians and back, with the joints' own pi.
const float kJointPi = 3.1415927F;
inline float JointDegreesToRadians(float degrees)
{
    return degrees / 360.0F * 2.0F * kJointPi;
}
inline float JointRadiansToDegrees(float radians)
{
    return radians * 0.5F / kJointPi * 360.0F;
}

// +infinity as the kit's largest float; other values unchanged.
float ToKitBreakLimit(float value);

} // namespace Torvu
