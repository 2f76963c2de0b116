/*
 * Ties a collider component to a shape in the physics kit, placed on the actor of a body at or
 * above its game object or on a static actor of its own. Activation, loading, the rebuild message
 * and the loss of a body lead to the concrete class's Create, for which FinalizeCreate picks the
 * body, makes the shape and sets m_Shape. The other methods then update that shape in place, and
 * do without it while the pointer is null. The actor's user data, a body or null, decides how the
 * shape is posed, grouped and released.
 */
#include "Runtime/Dynamics/Collider.h"

#include <cmath>
#include <limits>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNoOptions);

const char* const kInvalidPhysicsParameterError = "Invalid parameter because it was infinity or nan.";

namespace
{
// Stored with the fields that the collider's inspector shows first.
const int kColliderFieldMetaFlags = 0x800;

// The kit's trigger-on-enter, trigger-on-leave and trigger-on-stay bits.
const NxU32 kTriggerFlags = NX_TRIGGER_ENABLE;

// An active body that is not releasing its actor can take shapes.
bool CanAttachTo(const Rigidbody* body)
{
    return body != nullptr && body->IsActive() && !body->IsInCleanup();
}
} // namespace

Collider::Collider(ObjectCreationMode mode)
    : Super(mode)
    , m_Shape(nullptr)
    , m_IsTrigger(false)
{
}

Collider::~Collider()
{
    // The derived part is already gone at this point, so an override of Cleanup cannot run; the
    // qualified call makes that plain.
    Collider::Cleanup();
}

void Collider::InitializeClass()
{
    REGISTER_MESSAGE_VOID(Collider, Torvu::kLayerChanged, SetupLayer);
    REGISTER_MESSAGE_VOID(Collider, kForceRecreateCollider, ForceRecreate);
}

void Collider::CleanupClass()
{
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", kColliderFieldMetaFlags);
    // A read trigger flag reaches an existing shape the way the setter does.
    // Each concrete collider aligns before its own fields.
    if (transfer.IsReading())
    {
        bool isTrigger = m_IsTrigger;
        transfer.Transfer(isTrigger, "m_IsTrigger", kColliderFieldMetaFlags);
        SetIsTrigger(isTrigger);
    }
    else
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kColliderFieldMetaFlags);
}

// ---------------------------------------------------------------------------
// Life cycle

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Transfer only stores a material it has read; an active collider's shape can pick it up
    // through the rebuild below.
    Super::AwakeFromLoad(mode);
    if (IsActive())
        Create();
    else
        Cleanup();
}

void Collider::Activate()
{
    Super::Activate();
    Create();
}

void Collider::Deactivate(Torvu::DeactivateOperation operation)
{
    Cleanup();
    Super::Deactivate(operation);
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    NxActor& actor = m_Shape->getActor();
    // A body's actor outlives its colliders, so only the shape is released from it. Null user data
    // marks a static actor made for this one shape, and releasing that actor takes the shape
    // along.
    if (actor.userData != nullptr)
        actor.releaseShape(*m_Shape);
    else
        actor.getScene().releaseActor(actor);
    m_Shape = nullptr;
}

void Collider::ForceRecreate()
{
    // The broadcast also reaches inactive objects below the body, which must
    // stay without a shape.
    if (IsActive())
        Create();
}

// Forgetting the pointer keeps a later Cleanup from releasing a shape that went with the actor.
// This has to happen before DidDestroyRigidbodyActor, whose rebuild would otherwise start from a
// dead shape.
void Collider::WillDestroyRigidbodyActor(Rigidbody*)
{
    m_Shape = nullptr;
}

void Collider::DidDestroyRigidbodyActor(Rigidbody* body)
{
    if (!IsActive())
        return;
    // A null body, or one without a game object, does not stop the rebuild.
    Torvu::GameObject* bodyObject = body != nullptr ? body->GetGameObjectPtr() : nullptr;
    if (bodyObject != nullptr && bodyObject->IsDestroying())
        return;
    Create();
}

// ---------------------------------------------------------------------------
// Attachment and creation

Transform* Collider::GetTransformPtr() const
{
    return QueryComponent<Transform>();
}

Rigidbody* Collider::FindNewAttachedRigidbody()
{
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    Rigidbody* own = go->QueryComponent<Rigidbody>();
    if (CanAttachTo(own))
        return own;

    Transform* transform = GetTransformPtr();
    for (Transform* parent = transform ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        Torvu::GameObject* parentObject = parent->GetGameObjectPtr();
        if (parentObject == nullptr)
            continue;
        // An unusable body is passed over and does not end the search. With an inactive body on
        // the parent and an active one on the grandparent, the grandparent's is returned.
        Rigidbody* body = parentObject->QueryComponent<Rigidbody>();
        if (CanAttachTo(body))
            return body;
    }
    return nullptr;
}

int Collider::GetMaterialIndex() const
{
    PhysicMaterial* material = m_Material;
    return material != nullptr ? material->GetMaterialIndex() : 0;
}

// Completes the descriptor, then creates the shape by one of two paths. m_Shape is written only
// when a shape creation is attempted or succeeds, so the caller must release the former shape
// first; otherwise an early return would leave the old pointer in place.
void Collider::FinalizeCreate(NxShapeDesc& desc, bool keepMaterialIndex)
{
    // Stored as a Collider pointer, the same type that NxToRaycastHit casts it back to.
    desc.userData = this;
    if (m_IsTrigger)
        desc.shapeFlags |= kTriggerFlags;
    if (!keepMaterialIndex)
        desc.materialIndex = static_cast<NxMaterialIndex>(GetMaterialIndex());
    Torvu::GameObject* go = GetGameObjectPtr();
    desc.group = static_cast<NxCollisionGroup>(go != nullptr ? go->GetLayer() : 0);

    Transform* transform = GetTransformPtr();
    if (Rigidbody* body = FindNewAttachedRigidbody())
    {
        body->Create(true);
        NxActor* actor = body->GetActor();
        Transform* bodyTransform = body->QueryComponent<Transform>();
        // A body whose actor the kit refused stays inert, and so does the
        // collider on it.
        if (actor == nullptr || transform == nullptr || bodyTransform == nullptr)
            return;
        Matrix4x4f relative;
        // The call is virtual, so a concrete collider can supply a pose of its own, for instance
        // one offset by a centre.
        if (GetRelativeToParentPositionAndRotation(*transform, *bodyTransform, relative))
        {
            desc.localPose = Matrix4x4ToNxPose(relative);
            m_Shape = actor->createShape(desc);
        }
        // Triggers never move the body's centre of mass or inertia.
        if (!m_IsTrigger)
            actor->updateMassFromShapes(0.0F, body->GetMass());
        return;
    }

    // The list holds the address of desc, which therefore has to live until createActor returns.
    // Null user data is what later marks the actor as static for Cleanup, GetRigidbody and
    // IsAttachedToBody.
    NxActorDesc actorDesc;
    actorDesc.userData = nullptr;
    actorDesc.shapes.push_back(&desc);
    NxActor* actor = GetDynamicsScene().createActor(actorDesc);
    if (actor == nullptr)
        return;
    // An actor without a shape would be lost: m_Shape would stay null and Cleanup would have no
    // way to reach the actor. It is released here instead.
    if (actor->getNbShapes() == 0)
    {
        actor->getScene().releaseActor(*actor);
        return;
    }
    m_Shape = actor->getShapes()[0];
    // Must follow the assignment of m_Shape, since posing does nothing without a shape. The actor
    // descriptor was given no pose, so the shape gets its place here.
    FetchPoseFromTransform();
    if (go != nullptr)
        SupportedMessagesDidChange(go->GetSupportedMessages());
}

bool Collider::IsAttachedToBody() const
{
    return m_Shape != nullptr && m_Shape->getActor().userData != nullptr;
}

Rigidbody* Collider::GetRigidbody()
{
    if (m_Shape == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor().userData);
}

// ---------------------------------------------------------------------------
// Poses

bool Collider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent, Matrix4x4f& out)
{
    if (&transform == &parent)
    {
        out.SetIdentity();
        return true;
    }
    // Scale is left out on both sides, which gives a rigid pose in world units. A collider at (3,
    // 0, 0) under an unrotated body at (1, 0, 0) with scale 2 gets the offset (2, 0, 0), not (1,
    // 0, 0).
    Matrix4x4f world;
    world.SetTR(transform.GetPosition(), transform.GetRotation());
    out = parent.GetWorldToLocalMatrixNoScale() * world;
    if (!IsFiniteMatrix(out))
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return false;
    }
    return true;
}

// The variant for shapes with a centre. It has no shortcut for equal transforms, because the
// centre still displaces the shape: on an unrotated, unscaled body object a centre of (0, 1, 0)
// gives the offset (0, 1, 0).
bool Collider::GetRelativeToParentPositionAndRotationUtility(Transform& transform, Transform& parent,
                                                             const Vector3f& center, Matrix4x4f& out)
{
    Matrix4x4f world;
    world.SetTR(transform.TransformPoint(center), transform.GetRotation());
    out = parent.GetWorldToLocalMatrixNoScale() * world;
    if (!IsFiniteMatrix(out))
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return false;
    }
    return true;
}

void Collider::FetchPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const NxMat34 pose = PoseToNx(position, rotation);
    // A transform gone to infinity or nan must not reach the kit.
    if (!pose.isFinite())
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return;
    }
    m_Shape->setGlobalPose(pose);
}

// Like FetchPoseFromTransform, but the shape sits at the centre's world position. When the pose is
// refused, the shape keeps its last one.
void Collider::FetchPoseFromTransformUtility(const Vector3f& center)
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    const NxMat34 pose = PoseToNx(transform->TransformPoint(center), transform->GetRotation());
    if (!pose.isFinite())
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return;
    }
    m_Shape->setGlobalPose(pose);
}

void Collider::TransformChanged(int mask)
{
    if (m_Shape == nullptr)
        return;
    // A static shape follows the world pose, while one on a body needs its pose relative to that
    // body. Both pose functions are virtual, so concrete colliders can substitute their own.
    Rigidbody* body = GetRigidbody();
    if (body == nullptr)
        FetchPoseFromTransform();
    else
    {
        Transform* transform = GetTransformPtr();
        Transform* bodyTransform = body->QueryComponent<Transform>();
        Matrix4x4f relative;
        if (transform != nullptr && bodyTransform != nullptr &&
            GetRelativeToParentPositionAndRotation(*transform, *bodyTransform, relative))
            m_Shape->setLocalPose(Matrix4x4ToNxPose(relative));
    }
    // Resizing does not depend on the pose and runs even when the new pose was refused.
    if ((mask & Transform::kScaleChanged) != 0)
        ScaleChanged();
}

// ---------------------------------------------------------------------------
// Properties

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    SetDirty();
    // Has to come before GetMaterialIndex, which reads this member.
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial(static_cast<NxMaterialIndex>(GetMaterialIndex()));
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    SetDirty();
    if (m_Shape != nullptr)
        m_Shape->setFlag(kTriggerFlags, trigger);
}

void Collider::SetupLayer()
{
    Torvu::GameObject* go = GetGameObjectPtr();
    if (m_Shape != nullptr && go != nullptr)
        m_Shape->setGroup(static_cast<NxCollisionGroup>(go->GetLayer()));
}

// A body's actor may carry the shapes of several colliders, so a single collider does not set its
// group.
void Collider::SupportedMessagesDidChange(int mask)
{
    if (m_Shape == nullptr || IsAttachedToBody())
        return;
    NxActorGroup group = 0;
    // Stay is tested first, so a mask with both bits gives group 2. Enter and exit alone give 1,
    // and neither gives 0.
    if ((mask & Torvu::kHasCollisionStay) != 0)
        group = 2;
    else if ((mask & Torvu::kHasCollisionEnterExit) != 0)
        group = 1;
    m_Shape->getActor().setGroup(group);
}

// ---------------------------------------------------------------------------
// Queries

AABB Collider::GetBounds()
{
    if (m_Shape != nullptr)
    {
        NxBounds3 bounds;
        bounds.setEmpty();
        m_Shape->getWorldBounds(bounds);
        // The box is built from its centre and half size: a minimum of (1, 0, 0) and a maximum of
        // (3, 4, 2) give the centre (2, 2, 1) and the extent (1, 2, 1).
        const Vector3f min = NxToVec3(bounds.min);
        const Vector3f max = NxToVec3(bounds.max);
        return AABB((min + max) * 0.5F, (max - min) * 0.5F);
    }
    Transform* transform = GetTransformPtr();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f::zero, Vector3f::zero);
}

// Measures to the box from GetBounds, not to the shape's surface. Without a shape the transform's
// position is the point: with that at the origin, a position of (3, 4, 0) gives a squared distance
// of 25.
void Collider::ClosestPointOnBounds(const Vector3f& position, Vector3f& outPoint, float& outSqrDistance)
{
    outSqrDistance = std::numeric_limits<float>::infinity();
    if (m_Shape != nullptr)
    {
        CalculateClosestPoint(position, GetBounds(), outPoint, outSqrDistance);
        return;
    }
    Transform* transform = GetTransformPtr();
    outPoint = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    outSqrDistance = SqrMagnitude(position - outPoint);
}

// Returns false without writing to hit when there is no shape, the input is refused or the ray
// misses, so callers must check the result first.
bool Collider::Raycast(const Ray& ray, float distance, RaycastHit& hit)
{
    if (distance == std::numeric_limits<float>::infinity())
        distance = std::numeric_limits<float>::max();
    if (m_Shape == nullptr)
        return false;
    // A ray of infinity or nan has nothing to hit and must not reach the kit.
    if (!IsFinite(ray.GetOrigin()) || !IsFinite(ray.GetDirection()) || std::isnan(distance))
        return false;
    NxRay nxRay;
    nxRay.orig = Vec3ToNx(ray.GetOrigin());
    nxRay.dir = Vec3ToNx(ray.GetDirection());
    NxRaycastHit nxHit;
    if (!m_Shape->raycast(nxRay, distance, 0xFFFFFFFFu, nxHit, false))
        return false;
    NxToRaycastHit(nxHit, hit);
    return true;
}

Vector2f CapsuleGlobalExtents(const Vector3f& scale, float radius, float height)
{
    // The height includes both caps, so two radii come off to leave the cylinder. Scale (1, 2, 3),
    // radius 0.5 and height 2 give a total height of 4 and a radius of 1.5, hence the result (1.5,
    // 1). If the caps use up the whole height, the cylinder shrinks to kMinColliderSize.
    const float scaledHeight = std::max(std::fabs(height * scale.y), kMinColliderSize);
    const float scaledRadius = std::max(std::fabs(scale.x), std::fabs(scale.z)) * radius;
    return Vector2f(std::max(scaledRadius, kMinColliderSize),
                    std::max(scaledHeight - 2.0F * scaledRadius, kMinColliderSize));
}

void NxToRaycastHit(const NxRaycastHit& nxHit, RaycastHit& hit)
{
    hit.point = NxToVec3(nxHit.worldImpact);
    hit.normal = NxToVec3(nxHit.worldNormal);
    hit.faceID = nxHit.faceID;
    hit.distance = nxHit.distance;
    hit.barycentricU = nxHit.u;
    hit.barycentricV = nxHit.v;
    // Relies on FinalizeCreate having stored the Collider in the shape's user data; a shape given
    // other user data would make this cast invalid.
    hit.collider = nxHit.shape != nullptr ? static_cast<Collider*>(nxHit.shape->userData) : nullptr;
}

// Registered as abstract because Create and ScaleChanged are left to the concrete colliders.
IMPLEMENT_ABSTRACT_CLASS(Collider, &Collider::InitializeClass, &Collider::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Collider)
