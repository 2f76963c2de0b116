/*
 * Keeps a physics actor in step with a body's stored settings and its transform. Create makes the
 * actor in the active or the inactive scene, and Cleanup releases it; a change of scene is a
 * release followed by a new actor built from the saved state. Setters with a stored field write
 * that field and then the actor, while the other setters need an actor to have an effect.
 * Transform changes flow into the actor through FetchPoseFromTransform and TransformChanged. The
 * interpolation node and the depth link exist for bodies in the active scene, so they are
 * refreshed whenever the actor changes.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kActorCreationError =
    "Rigidbody could not create its physics actor; the body is not simulated until it is created again.";
const char* const kInvalidForceModeError = "Invalid force mode; the force was not applied.";

const float kWakeUpCounter = 0.4F;
const NxU32 kFrozenRotationFlags = NX_BF_FROZEN_ROT;

// Cleanup gathers the colliders in a buffer of this size on the stack; larger
// bodies fall back to the heap.
const size_t kStackColliderBytes = 2000;
// With 8-byte pointers this is 250 colliders; a body with 251 shapes goes to the heap.
const size_t kStackColliderCount = kStackColliderBytes / sizeof(Collider*);

// Tells whether at least one shape is not a trigger. A body without shapes, or with triggers only,
// gives false, and SetMass then sets the mass without deriving a distribution.
bool HasSolidShape(const NxActor& actor)
{
    NxShape* const* shapes = actor.getShapes();
    for (NxU32 i = 0; i < actor.getNbShapes(); i++)
    {
        if (!shapes[i]->getFlag(NX_TRIGGER_ENABLE))
            return true;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------------------
// Stored form

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    // Only these settings are stored. Velocities, the centre of mass and the inertia live in the
    // actor alone. Reading changes the fields and not the actor; AwakeFromLoad brings the actor up
    // to date.
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_FreezeRotation, "m_FreezeRotation");
}

// ---------------------------------------------------------------------------
// Life cycle

Rigidbody::Rigidbody(ObjectCreationMode mode)
    : Super(mode)
    , m_DepthLink(this)
    , m_Actor(nullptr)
    , m_Mass(1.0F)
    , m_Drag(0.0F)
    , m_AngularDrag(0.05F)
    , m_InActiveScene(false)
    , m_ImplicitMassProperties(true)
    , m_UseGravity(true)
    , m_IsKinematic(false)
    , m_FreezeRotation(false)
    , m_InCleanup(false)
    , m_Interpolate(kNoInterpolation)
    , m_DrivenFromTransform(0)
    , m_InterpolationInfo(nullptr)
{
}

Rigidbody::~Rigidbody()
{
    // The actor points back to this object through its userData, so it must be gone before the
    // object is.
    Cleanup();
}

void Rigidbody::InitializeClass()
{
    REGISTER_MESSAGE(Rigidbody, kTransformChanged, TransformChanged, int);
}

void Rigidbody::Reset()
{
    Super::Reset();
    // The setters store the fields and, with an actor, hand the values on.
    SetMass(1.0F);
    SetAngularDrag(0.05F);
    SetDrag(0.0F);
    SetFreezeRotation(false);
    SetIsKinematic(false);
    SetUseGravity(true);
    // A node made for the old mode is skipped until the next update of it.
    m_Interpolate = kNoInterpolation;
}

// Makes sure that the actor stands in the right scene, then brings its settings, interpolation
// node, pose and place in the depth order up to date with fields that may all have changed.
void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Returns at once when the actor is already in the right scene, and otherwise carries the old
    // actor's state over. Either way an actor that existed before still has its earlier values
    // here.
    Create(IsActive());
    // Values changed in place (a copy, a script) must reach an existing actor.
    if ((mode & kDidLoadFromDisk) == 0)
    {
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetIsKinematic(m_IsKinematic);
        SetFreezeRotation(m_FreezeRotation);
    }
    UpdateInterpolationNode();
    // An inactive body gets its pose later, from Activate.
    if (IsActive())
        FetchPoseFromTransform();
    // FetchPoseFromTransform sets the mark for kinematic bodies and leaves it untouched for
    // others, so a body that is no longer kinematic has to drop it here.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_DrivenFromTransform = 0;
    UpdateSortedBody();
}

void Rigidbody::Activate()
{
    Super::Activate();
    // The actor has to be in the active scene before the broadcast, because the colliders attach
    // their new shapes to it.
    Create(true);
    // The colliders of this object and its children rebuild their shapes on
    // this body.
    if (Transform* transform = QueryComponent<Transform>())
    {
        MessageData data;
        transform->BroadcastMessageAny(kForceRecreateCollider, data);
    }
    // Create puts no pose in the actor's description, so a fresh actor stands at the kit's default
    // pose until this call.
    FetchPoseFromTransform();
    UpdateSortedBody();
}

// An object that is being destroyed, or a body without one, releases its actor for good. Otherwise
// the actor moves to the inactive scene, where its velocity and mass are kept for the next
// Activate.
void Rigidbody::Deactivate(Torvu::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Torvu::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->IsDestroying())
        Cleanup();
    else
        Create(false);
    // Cleanup unlinks too, but Create can return before it gets there, for instance when dynamics
    // is not available. An inactive body must not stay in the manager's sorted lists in that case
    // either.
    m_DepthLink.RemoveFromList();
}

// Leaves the body with an actor in the scene asked for. An actor in the other scene is saved,
// released and rebuilt; with none, a new one is described from the stored fields. When it returns
// early or the kit refuses, the body may have no actor, so callers check m_Actor afterwards.
void Rigidbody::Create(bool active)
{
    // A missing actor does not stop here, so a creation that failed earlier is tried again on the
    // next call.
    if (m_Actor != nullptr && m_InActiveScene == active)
        return;
    // The colliders told of a release must not bring the actor back while it goes.
    if (m_InCleanup || !IsDynamicsAvailable())
        return;

    NxBodyDesc bodyDesc;
    // Filled in before saveBodyToDesc, which writes the old actor's state into the same
    // description.
    if (PhysicsManager* manager = GetPhysicsManager())
        bodyDesc.solverIterationCount = static_cast<NxU32>(manager->GetSolverIterationCount());

    if (m_Actor != nullptr)
    {
        // Moving between the scenes: the body keeps its whole state.
        m_Actor->saveBodyToDesc(bodyDesc);
        // The state must be saved before this, since Cleanup releases the actor and clears
        // m_Actor. The shapes go with it, and the colliders learn of that from the calls Cleanup
        // makes.
        Cleanup();
    }
    else
    {
        // One bad value among the three is enough to refuse the actor; the body then has only its
        // stored fields.
        if (!CheckFinite(std::isfinite(m_Mass) && std::isfinite(m_Drag) && std::isfinite(m_AngularDrag), this))
            return;
        // The actor is made without shapes, so there is nothing to derive an inertia from and a
        // unit one is given. SetMass can replace it once solid shapes are attached.
        bodyDesc.massSpaceInertia = NxVec3(1.0F, 1.0F, 1.0F);
        bodyDesc.mass = m_Mass;
        bodyDesc.linearDamping = m_Drag;
        bodyDesc.angularDamping = m_AngularDrag;
        bodyDesc.flags = 0;
        if (!m_UseGravity)
            bodyDesc.flags |= NX_BF_DISABLE_GRAVITY;
        if (m_IsKinematic)
            bodyDesc.flags |= NX_BF_KINEMATIC;
        if (m_FreezeRotation)
            bodyDesc.flags |= kFrozenRotationFlags;
    }

    NxActorDesc actorDesc;
    actorDesc.body = &bodyDesc;
    // The way back from a kit actor to its Rigidbody.
    actorDesc.userData = this;

    NxScene& scene = active ? GetDynamicsScene() : GetInactiveDynamicsScene();
    m_Actor = scene.createActor(actorDesc);
    if (m_Actor == nullptr)
    {
        // Left inert: every operation works on the stored fields alone.
        m_InActiveScene = false;
        ErrorStringObject(kActorCreationError, this);
        return;
    }

    if (active)
    {
        m_InActiveScene = true;
        // The contact group belongs to the old actor and is not part of the body description, so
        // it is worked out again for the new one.
        if (Torvu::GameObject* gameObject = GetGameObjectPtr())
            SupportedMessagesDidChange(gameObject->GetSupportedMessages());
    }
    else
    {
        m_InActiveScene = false;
    }
    // Cleanup deleted the node along with the old actor. m_InActiveScene must already be set,
    // since it decides whether a new node is made.
    UpdateInterpolationNode();

    // Joints left unbound by the actor this one replaced are made again.
    if (active)
    {
        Torvu::Joint::RecreateJointsOfBody(*this);
    }
}

// Releases the actor and everything that depends on it. The colliders hear of it twice: first
// while the actor still exists, then when it is gone and m_Actor is null. Calling it without an
// actor only removes the depth link.
void Rigidbody::Cleanup()
{
    if (m_Actor != nullptr)
    {
        // Create returns early while this is set, and it is cleared only after the last collider
        // has been told.
        m_InCleanup = true;

        // The colliders are told before and after the release; their shapes
        // go with the actor, so the list is taken first.
        const size_t count = m_Actor->getNbShapes();
        Collider* stackColliders[kStackColliderCount];
        std::vector<Collider*> heapColliders;
        Collider** colliders = stackColliders;
        if (count > kStackColliderCount)
        {
            heapColliders.resize(count);
            colliders = heapColliders.data();
        }
        NxShape* const* shapes = m_Actor->getShapes();
        // A shape without a collider leaves a null entry, which both loops below skip.
        for (size_t i = 0; i < count; i++)
            colliders[i] = static_cast<Collider*>(shapes[i]->userData);

        for (size_t i = 0; i < count; i++)
        {
            if (colliders[i] != nullptr)
                colliders[i]->WillDestroyRigidbodyActor(this);
        }

        NxActor* actor = m_Actor;
        // Cleared before the release, so code that runs during it or in DidDestroyRigidbodyActor
        // finds a body without an actor rather than a pointer to a dying one.
        m_Actor = nullptr;
        m_InActiveScene = false;
        actor->getScene().releaseActor(*actor);

        for (size_t i = 0; i < count; i++)
        {
            if (colliders[i] != nullptr)
                colliders[i]->DidDestroyRigidbodyActor(this);
        }

        delete m_InterpolationInfo;
        m_InterpolationInfo = nullptr;
        m_InCleanup = false;
    }
    // Outside the test above, so the link is removed even when there was no actor.
    m_DepthLink.RemoveFromList();
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if (m_Actor == nullptr)
        return;
    // Group 2 reports every touching step, group 1 start and end, group 0 nothing.
    NxActorGroup group = 0;
    // Stay is tested first, so a mask with both flags gives group 2, which covers start and end as
    // well.
    if ((mask & Torvu::kHasCollisionStay) != 0)
        group = 2;
    else if ((mask & Torvu::kHasCollisionEnterExit) != 0)
        group = 1;
    m_Actor->setGroup(group);
}

// Makes or deletes the node so that it exists exactly when a mode is chosen and the actor is in
// the active scene. It can be called after every change: a node that is still wanted is kept as it
// is, with the poses it holds.
void Rigidbody::UpdateInterpolationNode()
{
    if (m_Interpolate != kNoInterpolation && m_Actor != nullptr && m_InActiveScene)
    {
        if (m_InterpolationInfo != nullptr)
            return;
        PhysicsManager* manager = GetPhysicsManager();
        if (manager == nullptr)
            return;
        m_InterpolationInfo = new RigidbodyInterpolationInfo();
        // The list links nodes, and this lets a node found there lead back to the whole record.
        m_InterpolationInfo->SetData(m_InterpolationInfo);
        // The node starts at the body's present pose and disabled, so there is no earlier pose to
        // smooth from.
        m_InterpolationInfo->position = GetPosition();
        m_InterpolationInfo->rotation = GetRotation();
        m_InterpolationInfo->body = this;
        m_InterpolationInfo->disabled = 1;
        manager->GetInterpolatedBodies().push_back(*m_InterpolationInfo);
    }
    else
    {
        // The node leaves the manager's list as it dies.
        delete m_InterpolationInfo;
        m_InterpolationInfo = nullptr;
    }
}

void Rigidbody::UpdateSortedBody()
{
    // Always taken out first: the body may have a new depth, or may no longer belong in the list
    // at all.
    m_DepthLink.RemoveFromList();
    if (m_Actor == nullptr || !m_InActiveScene)
        return;
    PhysicsManager* manager = GetPhysicsManager();
    Transform* transform = QueryComponent<Transform>();
    if (manager != nullptr && transform != nullptr)
        manager->AddBody(GetTransformDepth(*transform), m_DepthLink);
}

// ---------------------------------------------------------------------------
// Pose

Vector3f Rigidbody::GetPosition() const
{
    // Without an actor this is the origin, not the transform's position.
    if (m_Actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return NxToVec3(m_Actor->getGlobalPosition());
}

Quaternionf Rigidbody::GetRotation() const
{
    if (m_Actor == nullptr)
        return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    return NxToQuat(m_Actor->getGlobalOrientationQuat());
}

// Puts the body at a position at once. It does nothing without an actor, since the pose has no
// stored field here.
void Rigidbody::SetPosition(const Vector3f& position)
{
    if (!CheckFinite(position, this) || m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // The move target is set to the same place as the body; a target left from an earlier move
        // could otherwise pull it away again.
        m_Actor->setGlobalPosition(Vec3ToNx(position));
        m_Actor->moveGlobalPosition(Vec3ToNx(position));
        // The pose now comes from a call and not from the transform.
        m_DrivenFromTransform = 0;
    }
    else
    {
        // A teleport: nothing to smooth from until the next fixed step.
        if (m_InterpolationInfo != nullptr)
            m_InterpolationInfo->disabled = 1;
        m_Actor->setGlobalPosition(Vec3ToNx(position));
    }
}

// Works as SetPosition does, for the rotation alone.
void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (!CheckFinite(rotation, this) || m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->setGlobalOrientationQuat(QuatToNx(rotation));
        m_Actor->moveGlobalOrientationQuat(QuatToNx(rotation));
        m_DrivenFromTransform = 0;
    }
    else
    {
        if (m_InterpolationInfo != nullptr)
            m_InterpolationInfo->disabled = 1;
        m_Actor->setGlobalOrientationQuat(QuatToNx(rotation));
    }
}

// A kinematic body only gets a target, which the kit moves it to during the step, pushing what it
// meets. Any other body is placed at once, but unlike in SetPosition its interpolation stays
// enabled, so the change is smoothed.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (!CheckFinite(position, this) || m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalPosition(Vec3ToNx(position));
        m_DrivenFromTransform = 0;
    }
    else
    {
        m_Actor->setGlobalPosition(Vec3ToNx(position));
    }
}

// The counterpart of MovePosition, with the rotation handed over as a matrix.
void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!CheckFinite(rotation, this) || m_Actor == nullptr)
        return;
    const NxMat33 orientation = QuatToNxMat33(rotation);
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalOrientation(orientation);
        m_DrivenFromTransform = 0;
    }
    else
    {
        m_Actor->setGlobalOrientation(orientation);
    }
}

// Copies the transform's whole pose into the actor, whatever changed. A kinematic body also gets
// the pose as its move target and is marked as driven from the transform.
void Rigidbody::FetchPoseFromTransform()
{
    if (m_Actor == nullptr)
        return;
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // A bad position also holds back a good rotation, and the other way round.
    if (!CheckFinite(IsFinite(position) && IsFiniteQuaternion(rotation), this))
        return;
    const NxMat34 pose = PoseToNx(position, rotation);
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->setGlobalPose(pose);
        m_Actor->moveGlobalPose(pose);
        m_DrivenFromTransform = 1;
    }
    else
    {
        m_Actor->setGlobalPose(pose);
    }
}

// Passes on only the part of the pose that the mask names, so a mere move leaves the actor's
// rotation exactly as the simulation has it, and a mere turn leaves its position.
void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;

    enum
    {
        // Never reaches the switches below, because a mask without a known flag returns first.
        kTakeNothing,
        kTakePose,
        kTakeRotation,
        kTakePosition
    } take = kTakeNothing;
    // Position and rotation must both be set for the first test; either one alone falls through to
    // its own branch. A change of scale alone also takes the whole pose.
    if ((mask & Transform::kPositionAndRotationChanged) == Transform::kPositionAndRotationChanged ||
        (mask & Transform::kScaleChanged) != 0)
        take = kTakePose;
    else if ((mask & Transform::kRotationChanged) != 0)
        take = kTakeRotation;
    else if ((mask & Transform::kPositionChanged) != 0)
        take = kTakePosition;
    else
        return;

    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    if (!CheckFinite(IsFinite(position) && IsFiniteQuaternion(rotation), this))
        return;
    const NxMat34 pose = PoseToNx(position, rotation);

    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // Animations that drive physics sweep the body; any other move teleports it.
        const bool teleport = (mask & Transform::kAnimatePhysics) == 0;
        switch (take)
        {
        case kTakePose:
            // With kAnimatePhysics set only the target is given, so the body travels there during
            // the step. Without it the body is placed first and the target then agrees with where
            // it already is.
            if (teleport)
                m_Actor->setGlobalPose(pose);
            m_Actor->moveGlobalPose(pose);
            break;
        case kTakeRotation:
            if (teleport)
                m_Actor->setGlobalOrientation(pose.M);
            m_Actor->moveGlobalOrientation(pose.M);
            break;
        case kTakePosition:
            if (teleport)
                m_Actor->setGlobalPosition(pose.t);
            m_Actor->moveGlobalPosition(pose.t);
            break;
        case kTakeNothing: break;
        }
        // Set after every change that came from the transform; the Set and Move calls for position
        // and rotation clear it.
        m_DrivenFromTransform = 1;
    }
    else
    {
        switch (take)
        {
        case kTakePose: m_Actor->setGlobalPose(pose); break;
        case kTakeRotation: m_Actor->setGlobalOrientation(pose.M); break;
        case kTakePosition: m_Actor->setGlobalPosition(pose.t); break;
        case kTakeNothing: break;
        }
        // As in SetPosition, the jump must not be smoothed.
        if (m_InterpolationInfo != nullptr)
            m_InterpolationInfo->disabled = 1;
    }
}

// ---------------------------------------------------------------------------
// Mass

float Rigidbody::GetMass() const
{
    // The actor's mass can differ from m_Mass, for example after SetDensity.
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

// Stores the mass even without an actor, for the next Create to use.
void Rigidbody::SetMass(float mass)
{
    if (!CheckFinite(mass, this))
        return;
    SetDirty();
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // Spread over the solid shapes (moving the centre of mass and setting the
    // inertia) until the mass distribution has been set by hand.
    if (m_ImplicitMassProperties && HasSolidShape(*m_Actor) && m_Actor->updateMassFromShapes(0.0F, mass))
        return;
    // Reached when the distribution was set by hand, when no shape is solid or when the kit could
    // not derive one. The mass changes here, while the centre of mass and the inertia stay as they
    // are.
    m_Actor->setMass(mass);
}

void Rigidbody::SetDensity(float density)
{
    if (!CheckFinite(density, this) || m_Actor == nullptr)
        return;
    // The zero mass tells the kit to work from the density, the reverse of the call in SetMass.
    // The resulting mass is not copied to m_Mass.
    m_Actor->updateMassFromShapes(density, 0.0F);
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return NxToVec3(m_Actor->getCMassLocalPosition());
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    if (!CheckFinite(center, this) || m_Actor == nullptr)
        return;
    // From here on SetMass changes the mass alone; otherwise the next call would derive a new
    // centre from the shapes and lose this one.
    m_ImplicitMassProperties = false;
    m_Actor->setCMassOffsetLocalPosition(Vec3ToNx(center));
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return NxToVec3(m_Actor->getCMassGlobalPosition());
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return NxToVec3(m_Actor->getMassSpaceInertiaTensor());
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    if (!CheckFinite(inertia, this) || m_Actor == nullptr)
        return;
    // Protects the tensor from SetMass, as in SetCenterOfMass.
    m_ImplicitMassProperties = false;
    m_Actor->setMassSpaceInertiaTensor(Vec3ToNx(inertia));
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    if (m_Actor == nullptr)
        return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    NxQuat rotation;
    m_Actor->getCMassLocalOrientation().toQuat(rotation);
    return NxToQuat(rotation);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    if (!CheckFinite(rotation, this) || m_Actor == nullptr)
        return;
    m_ImplicitMassProperties = false;
    m_Actor->setCMassOffsetLocalOrientation(QuatToNxMat33(rotation));
}

// ---------------------------------------------------------------------------
// Settings

float Rigidbody::GetDrag() const
{
    // The actor's value comes first and the field is used only without one. The other getters for
    // stored settings work the same way.
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}

void Rigidbody::SetDrag(float drag)
{
    if (!CheckFinite(drag, this))
        return;
    // Stored before the actor is looked at, so a value set while there is none is used by the next
    // Create.
    m_Drag = drag;
    SetDirty();
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (!CheckFinite(drag, this))
        return;
    m_AngularDrag = drag;
    SetDirty();
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

bool Rigidbody::GetUseGravity() const
{
    // The kit's flag has the opposite sense: it is raised when gravity is off.
    return m_Actor != nullptr ? !m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY) : m_UseGravity;
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    SetDirty();
    if (m_Actor == nullptr)
        return;
    if (useGravity)
    {
        m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
        // A body resting without gravity would otherwise hang in the air.
        m_Actor->wakeUp(kWakeUpCounter);
    }
    else
    {
        m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    }
}

bool Rigidbody::GetIsKinematic() const
{
    return m_Actor != nullptr ? m_Actor->readBodyFlag(NX_BF_KINEMATIC) : m_IsKinematic;
}

// Switches the actor in place, without a new one. The driven mark is cleared because it described
// the pose under the previous setting.
void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->raiseBodyFlag(NX_BF_KINEMATIC);
        else
            m_Actor->clearBodyFlag(NX_BF_KINEMATIC);
    }
    m_IsKinematic = kinematic;
    SetDirty();
    UpdateInterpolationNode();
    m_DrivenFromTransform = 0;
}

bool Rigidbody::GetFreezeRotation() const
{
    return m_Actor != nullptr ? m_Actor->readBodyFlag(kFrozenRotationFlags) : m_FreezeRotation;
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    if (m_Actor != nullptr)
    {
        if (freeze)
            m_Actor->raiseBodyFlag(kFrozenRotationFlags);
        else
            m_Actor->clearBodyFlag(kFrozenRotationFlags);
    }
    m_FreezeRotation = freeze;
    SetDirty();
}

bool Rigidbody::GetDetectCollisions() const
{
    // The flag disables, so the answer is its reverse, and a body without an actor reports true.
    return m_Actor == nullptr || !m_Actor->readActorFlag(NX_AF_DISABLE_COLLISION);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    // There is no stored field for this: without an actor the call has no effect, and Transfer
    // does not write it.
    if (m_Actor == nullptr)
        return;
    if (detect)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

// The same polarity as detect collisions: true while the kit flag is clear.
bool Rigidbody::GetUseConeFriction() const
{
    return m_Actor == nullptr || !m_Actor->readActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->clearActorFlag(NX_AF_FORCE_CONE_FRICTION);
    else
        m_Actor->raiseActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation interpolation)
{
    m_Interpolate = static_cast<uint8_t>(interpolation);
    SetDirty();
    // Choosing no interpolation deletes the node at once. A change between two smoothing modes
    // keeps the existing node.
    UpdateInterpolationNode();
}

// ---------------------------------------------------------------------------
// Motion

Vector3f Rigidbody::GetVelocity() const
{
    // Motion has no stored copy, so a body without an actor reports zero.
    if (m_Actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return NxToVec3(m_Actor->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // The value is checked before the actor, so a bad one is reported even when there is no actor
    // to receive it.
    if (!CheckFinite(velocity, this) || m_Actor == nullptr)
        return;
    m_Actor->setLinearVelocity(Vec3ToNx(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return NxToVec3(m_Actor->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (!CheckFinite(velocity, this) || m_Actor == nullptr)
        return;
    m_Actor->setAngularVelocity(Vec3ToNx(velocity));
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    // Includes the part that comes from the body's spin, so points away from the centre of mass
    // can differ from GetVelocity.
    return NxToVec3(m_Actor->getPointVelocity(Vec3ToNx(worldPoint)));
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return NxToVec3(m_Actor->getLocalPointVelocity(Vec3ToNx(localPoint)));
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0F;
}

void Rigidbody::SetMaxAngularVelocity(float maximum)
{
    if (!CheckFinite(maximum, this) || m_Actor == nullptr)
        return;
    m_Actor->setMaxAngularVelocity(maximum);
}

int Rigidbody::GetSolverIterationCount() const
{
    return m_Actor != nullptr ? static_cast<int>(m_Actor->getSolverIterationCount()) : 0;
}

void Rigidbody::SetSolverIterationCount(int count)
{
    if (m_Actor == nullptr)
        return;
    // Applies to this actor alone, in place of the manager's count that Create starts from.
    m_Actor->setSolverIterationCount(static_cast<NxU32>(count));
}

float Rigidbody::GetSleepVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepLinearVelocity() : 0.0F;
}

void Rigidbody::SetSleepVelocity(float velocity)
{
    if (!CheckFinite(velocity, this) || m_Actor == nullptr)
        return;
    m_Actor->setSleepLinearVelocity(velocity);
}

float Rigidbody::GetSleepAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepAngularVelocity() : 0.0F;
}

void Rigidbody::SetSleepAngularVelocity(float velocity)
{
    if (!CheckFinite(velocity, this) || m_Actor == nullptr)
        return;
    m_Actor->setSleepAngularVelocity(velocity);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::Sleep()
{
    // Not final: a later force, WakeUp or switching gravity back on wakes the body again.
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->wakeUp(kWakeUpCounter);
}

// ---------------------------------------------------------------------------
// Forces

bool Rigidbody::CanApplyForce(const Vector3f& force, int mode) const
{
    // Values and mode are checked before the actor, so mistakes are logged even for bodies that
    // take no force. A true result also promises a non-null m_Actor, which the callers rely on.
    if (!CheckFinite(force, this))
        return false;
    // Keeps the callers' cast to NxForceMode within the kit's range.
    if (mode < NX_FORCE || mode > NX_ACCELERATION)
    {
        ErrorStringObject(kInvalidForceModeError, this);
        return false;
    }
    // Kinematic bodies are moved by the game alone; forces are dropped silently.
    return m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC);
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (CanApplyForce(force, mode))
        m_Actor->addForce(Vec3ToNx(force), static_cast<NxForceMode>(mode), true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    // The force is given along the body's own axes, not the world's.
    if (CanApplyForce(force, mode))
        m_Actor->addLocalForce(Vec3ToNx(force), static_cast<NxForceMode>(mode), true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (CanApplyForce(torque, mode))
        m_Actor->addTorque(Vec3ToNx(torque), static_cast<NxForceMode>(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (CanApplyForce(torque, mode))
        m_Actor->addLocalTorque(Vec3ToNx(torque), static_cast<NxForceMode>(mode), true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    // CanApplyForce sees only the force, so the point needs its own check. A force that does not
    // pass through the centre of mass also turns the body.
    if (!CheckFinite(position, this))
        return;
    if (CanApplyForce(force, mode))
        m_Actor->addForceAtPos(Vec3ToNx(force), Vec3ToNx(position), static_cast<NxForceMode>(mode), true);
}

// Pushes the body away from a centre, at the closest point of its bounds, with a force that fades
// linearly to zero at the radius. Example: force 100, radius 10 and modifier 3 at the origin, with
// the closest point at (4, 0, 0) in both searches. The falloff is 1 - 4 / 10 = 0.6, the direction
// from (0, -3, 0) is (0.8, 0.6, 0), and the force is (48, 36, 0).
void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    if (!CheckFinite(std::isfinite(force) && IsFinite(position) && std::isfinite(radius) &&
                         std::isfinite(upwardsModifier),
                     this))
        return;
    if (m_Actor == nullptr)
        return;

    // Lifting the centre below the body pushes it upwards as well as away.
    Vector3f loweredCenter = position;
    loweredCenter.y -= upwardsModifier;

    Vector3f closest;
    float sqrDistance = 0.0F;
    // The falloff uses the distance from the true centre. The second search replaces only the
    // point, so the modifier changes the direction and not the strength.
    ClosestPointOnBounds(position, closest, sqrDistance);
    if (upwardsModifier != 0.0F)
    {
        float unusedSqrDistance = 0.0F;
        ClosestPointOnBounds(loweredCenter, closest, unusedSqrDistance);
    }

    float falloff = 1.0F;
    // A radius of zero or less skips the fading, and the full force applies at any distance. The
    // clamp keeps bodies beyond the radius from being pulled inwards by a negative factor.
    if (radius > Vector3f::epsilon)
        falloff = 1.0F - Clamp(std::sqrt(sqrDistance) / radius, 0.0F, 1.0F);

    Vector3f direction = closest - loweredCenter;
    const float length = Magnitude(direction);
    // When the closest point coincides with the lowered centre there is no direction to normalise,
    // and dividing would give nan; the push then goes straight up.
    if (length > Vector3f::epsilon)
        direction = direction / length;
    else
        direction = Vector3f(0.0F, 1.0F, 0.0F);

    // Beyond the radius the force is zero, which still wakes the body.
    AddForceAtPosition(direction * (falloff * force), closest, mode);
}

// ---------------------------------------------------------------------------
// Queries

void Rigidbody::ClosestPointOnBounds(const Vector3f& position, Vector3f& outPoint, float& outSqrDistance) const
{
    // Without an actor the answer is the origin and the squared distance to it.
    if (m_Actor == nullptr)
    {
        outPoint = Vector3f(0.0F, 0.0F, 0.0F);
        outSqrDistance = SqrMagnitude(position);
        return;
    }

    // The centre of mass is the answer for a body without shapes, and the starting value for the
    // search below.
    outPoint = GetWorldCenterOfMass();
    const NxU32 count = m_Actor->getNbShapes();
    if (count == 0)
    {
        outSqrDistance = SqrMagnitude(position - outPoint);
        return;
    }

    // The first shape wins ties.
    outSqrDistance = std::numeric_limits<float>::infinity();
    NxShape* const* shapes = m_Actor->getShapes();
    for (NxU32 i = 0; i < count; i++)
    {
        NxBounds3 bounds;
        // These are axis-aligned boxes around the shapes, so the point found can lie off the real
        // surface. Triggers are not left out.
        shapes[i]->getWorldBounds(bounds);
        const Vector3f min = NxToVec3(bounds.min);
        const Vector3f max = NxToVec3(bounds.max);
        // AABB takes a centre and half sizes: min (0, 0, 0) and max (2, 4, 6) give centre (1, 2,
        // 3) and extent (1, 2, 3).
        const AABB box((min + max) * 0.5F, (max - min) * 0.5F);
        Vector3f point;
        float sqrDistance = 0.0F;
        CalculateClosestPoint(position, box, point, sqrDistance);
        if (sqrDistance < outSqrDistance)
        {
            outSqrDistance = sqrDistance;
            outPoint = point;
        }
    }
}

IMPLEMENT_CLASS(Rigidbody, &Rigidbody::InitializeClass, &Rigidbody::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
