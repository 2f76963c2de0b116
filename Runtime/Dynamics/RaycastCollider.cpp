/*
 * Builds the kit capsule that stands in for a ray and keeps it in step with the object's
 * transform. GetGlobalLength turns the stored length into a world length, and CalculatePose turns
 * centre and length into a world position and rotation; creation, scale changes and re-posing all
 * draw on these two. The setters store a finite value first and then pass it to the shape, if
 * there is one. The capsule is centred on the middle of the ray, so a new length needs a new pose
 * as well as a new height.
 */
#include "Runtime/Dynamics/RaycastCollider.h"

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
// A trigger ray is thicker, so that it overlaps what it passes through.
const float kTriggerRayRadius = 0.05F;

// The kit's capsule axis (its local Y) turned down the object's local Y.
Quaternionf RayRotation()
{
    // Half a turn about x takes (0, 1, 0) to (0, -1, 0).
    return AxisAngleToQuaternion(Vector3f::xAxis, kPI);
}
} // namespace

RaycastCollider::RaycastCollider(ObjectCreationMode mode)
    : Super(mode)
    , m_Center(Vector3f::zero)
    , m_Length(1.0F)
{
}

void RaycastCollider::InitializeClass()
{
    REGISTER_MESSAGE(RaycastCollider, kTransformChanged, TransformChangedMessage, int);
}

void RaycastCollider::CleanupClass()
{
}

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Brings the stream back to an aligned position after the base class's fields, before the
    // floats. The quoted names identify the fields in the stored form.
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", kFieldMetaFlags);
    transfer.Transfer(m_Length, "m_Length", kFieldMetaFlags);
}

void RaycastCollider::Reset()
{
    // m_Length has to be set before setHeight is called, because GetGlobalLength reads it. The
    // pose comes last, when length and centre are both final.
    Super::Reset();
    AABB bounds;
    Torvu::GameObject* go = GetGameObjectPtr();
    NxCapsuleShape* shape = GetCapsuleShape();
    if (go != nullptr && CalculateLocalAABB(*go, &bounds))
    {
        // The extent is half the box's size: bounds from y = 0 to y = 2 give length 1 and centre y
        // = 1, so the ray ends at y = 0.
        m_Length = bounds.GetExtent().y;
        if (shape != nullptr)
            shape->setHeight(GetGlobalLength());
        m_Center = bounds.GetCenter();
    }
    else
    {
        m_Length = 1.0F;
        if (shape != nullptr)
            shape->setHeight(GetGlobalLength());
        m_Center = Vector3f::zero;
    }
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

float RaycastCollider::GetGlobalLength() const
{
    Transform* transform = GetTransformPtr();
    const float scaleY = transform != nullptr ? transform->GetWorldScaleLossy().y : 1.0F;
    // The sign is dropped, so a mirrored object keeps a positive height: length 2 at scale -1.5
    // gives 3.
    const float length = std::fabs(m_Length * scaleY);
    // nan stays nan, for the callers to refuse.
    return length < kMinColliderSize ? kMinColliderSize : length;
}

void RaycastCollider::CalculatePose(Vector3f& position, Quaternionf& rotation) const
{
    // The middle of the ray, which the kit's capsule is centred on.
    const Vector3f middle(m_Center.x, m_Center.y - 0.5F * m_Length, m_Center.z);
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
    {
        // Without a transform, local space is taken as world space: centre 0 and length 2 give a
        // middle at y = -1, for a ray from 0 to -2.
        position = middle;
        rotation = RayRotation();
        return;
    }
    position = transform->TransformPoint(middle);
    rotation = transform->GetRotation() * RayRotation();
}

Matrix4x4f RaycastCollider::CalculateTransform() const
{
    Vector3f position;
    Quaternionf rotation;
    CalculatePose(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

NxCapsuleShape* RaycastCollider::GetCapsuleShape() const
{
    return m_Shape != nullptr ? m_Shape->isCapsule() : nullptr;
}

void RaycastCollider::Create()
{
    // The old shape is released first, so the collider never holds two.
    if (m_Shape != nullptr)
        Cleanup();
    NxCapsuleShapeDesc desc;
    desc.radius = m_IsTrigger ? kTriggerRayRadius : kMinColliderSize;
    desc.height = GetGlobalLength();
    desc.flags |= NX_SWEPT_SHAPE;
    FinalizeCreate(desc, false);
}

void RaycastCollider::ScaleChanged()
{
    NxCapsuleShape* shape = GetCapsuleShape();
    if (shape == nullptr)
        return;
    const float length = GetGlobalLength();
    // The shape keeps its last good height when the length is refused.
    if (!CheckFinite(length, this))
        return;
    shape->setHeight(length);
}

bool RaycastCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& parent, Matrix4x4f& out)
{
    // Only the parent's rotation and position are undone, not its scale, since the capsule's
    // height is already in world units. The matrix is written even when the result is false, so
    // callers must look at the return value.
    out = parent.GetWorldToLocalMatrixNoScale() * CalculateTransform();
    if (!CheckFinite(IsFiniteMatrix(out), this))
        return false;
    return true;
}

void RaycastCollider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr || GetTransformPtr() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    CalculatePose(position, rotation);
    const NxQuat orientation = QuatToNx(rotation);
    // Position and rotation are taken together or not at all; one bad part leaves the actor where
    // it was.
    if (!IsFinite(position) || !orientation.isFinite())
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return;
    }
    NxActor& actor = m_Shape->getActor();
    actor.setGlobalPosition(Vec3ToNx(position));
    actor.setGlobalOrientationQuat(orientation);
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    if (!CheckFinite(center, this))
        return;
    m_Center = center;
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

void RaycastCollider::SetLength(float length)
{
    if (!CheckFinite(length, this))
        return;
    m_Length = length;
    SetDirty();
    ScaleChanged();
    // The kit's capsule is centred on the ray's middle, which moves with the
    // length: re-pose it so the ray still starts at the centre.
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

IMPLEMENT_CLASS(RaycastCollider, &RaycastCollider::InitializeClass, &RaycastCollider::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)
