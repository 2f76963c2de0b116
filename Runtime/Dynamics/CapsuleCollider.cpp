/*
 * Keeps a capsule's local dimensions, axis and centre, and turns them into a physics kit shape and
 * pose. Sizes and pose take separate paths: sizes are scaled by the transform's world scale and
 * set on the shape, while the pose combines the transform with a turn onto the capsule's axis and
 * is set on the actor. Setters store the local value first and then update a live shape, so a
 * collider without a shape simply keeps the values until Create reads them. Values are checked for
 * infinity and nan before they reach an existing shape or actor.
 */
#include "Runtime/Dynamics/CapsuleCollider.h"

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
const int kDimensionMetaFlags = 0x800;
} // namespace

CapsuleCollider::CapsuleCollider(ObjectCreationMode mode)
    : Super(mode)
    , m_Radius(0.5F)
    , m_Height(1.0F)
    , m_Direction(kDirectionY)
    , m_Center(Vector3f::zero)
{
}

void CapsuleCollider::InitializeClass()
{
    // Transform changes reach the collider as messages, and the registered handler passes their
    // mask on to TransformChanged.
    REGISTER_MESSAGE(CapsuleCollider, kTransformChanged, TransformChangedMessage, int);
}

void CapsuleCollider::CleanupClass()
{
}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kDimensionMetaFlags);
    transfer.Transfer(m_Height, "m_Height", kDimensionMetaFlags);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Direction = kDirectionY;
    AABB bounds;
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, &bounds))
    {
        // The extent is half the box's size. An extent of (0.5, 1, 0.25) gives radius 0.5, the
        // wider of X and Z, and a total height of 2.
        const Vector3f& extent = bounds.GetExtent();
        SetRadius(std::max(extent.x, extent.z));
        SetHeight(extent.y * 2.0F);
        // The centre is assigned directly because the single pose update at the end serves both
        // branches.
        m_Center = bounds.GetCenter();
    }
    else
    {
        SetRadius(0.5F);
        SetHeight(1.0F);
        m_Center = Vector3f::zero;
    }
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

Vector2f CapsuleCollider::GetGlobalExtents() const
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
    return CapsuleGlobalExtents(scale, m_Radius, m_Height);
}

Quaternionf CapsuleCollider::GetDirectionRotation() const
{
    // A quarter turn about X carries Y onto Z. A quarter turn about Z carries Y onto negative X,
    // which is equally good because the capsule's two ends are alike.
    switch (m_Direction)
    {
    case kDirectionZ: return AxisAngleToQuaternion(Vector3f::xAxis, kPI * 0.5F);
    case kDirectionX: return AxisAngleToQuaternion(Vector3f::zAxis, kPI * 0.5F);
    default:
        // The capsule is symmetric: a half turn keeps it along Y.
        return AxisAngleToQuaternion(Vector3f::xAxis, kPI);
    }
}

Matrix4x4f CapsuleCollider::CalculateTransform() const
{
    Matrix4x4f matrix;
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
    {
        matrix.SetTR(m_Center, GetDirectionRotation());
        return matrix;
    }
    // The centre goes through the whole transform, scale included, but the resulting matrix holds
    // only translation and rotation. Scale reaches the shape through GetGlobalExtents instead.
    matrix.SetTR(transform->TransformPoint(m_Center), transform->GetRotation() * GetDirectionRotation());
    return matrix;
}

NxCapsuleShape* CapsuleCollider::GetCapsuleShape() const
{
    return m_Shape != nullptr ? m_Shape->isCapsule() : nullptr;
}

void CapsuleCollider::Create()
{
    // An existing shape is cleaned up first, so calling this again rebuilds the collider from its
    // current fields.
    if (m_Shape != nullptr)
        Cleanup();
    NxCapsuleShapeDesc desc;
    const Vector2f extents = GetGlobalExtents();
    desc.radius = extents.x;
    desc.height = extents.y;
    desc.flags = 0;
    FinalizeCreate(desc, false);
}

void CapsuleCollider::ScaleChanged()
{
    NxCapsuleShape* shape = GetCapsuleShape();
    if (shape == nullptr)
        return;
    const Vector2f extents = GetGlobalExtents();
    // Both values are checked before either is set, so a bad scale leaves the shape with its
    // previous radius and height together.
    if (!std::isfinite(extents.x) || !std::isfinite(extents.y))
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return;
    }
    shape->setRadius(extents.x);
    shape->setHeight(extents.y);
}

bool CapsuleCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& parent, Matrix4x4f& out)
{
    // The result is written before the check, so callers must ignore it when this returns false.
    out = parent.GetWorldToLocalMatrixNoScale() * CalculateTransform();
    if (!IsFiniteMatrix(out))
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return false;
    }
    return true;
}

void CapsuleCollider::FetchPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // This is the same pose as CalculateTransform, kept as a position and quaternion because the
    // actor takes them separately. Both must be finite before either is applied, so the actor
    // never gets half a pose.
    const Vector3f position = transform->TransformPoint(m_Center);
    const Quaternionf rotation = transform->GetRotation() * GetDirectionRotation();
    const NxQuat orientation = QuatToNx(rotation);
    if (!IsFinite(position) || !orientation.isFinite())
    {
        ErrorStringObject(kInvalidPhysicsParameterError, this);
        return;
    }
    NxActor& actor = m_Shape->getActor();
    actor.setGlobalPosition(Vec3ToNx(position));
    actor.setGlobalOrientationQuat(orientation);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (!CheckFinite(radius, this))
        return;
    m_Radius = radius;
    SetDirty();
    // Both kit dimensions are refreshed, since the segment between the cap centres depends on the
    // radius too: at unit scale and height 2, going from radius 0.5 to 0.75 shortens it from 1 to
    // 0.5.
    ScaleChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    if (!CheckFinite(height, this))
        return;
    m_Height = height;
    SetDirty();
    NxCapsuleShape* shape = GetCapsuleShape();
    if (shape == nullptr)
        return;
    // A finite local height can still become infinite or nan once scaled. In that case the field
    // keeps the new height and the shape its old one.
    const float kitHeight = GetGlobalExtents().y;
    if (!CheckFinite(kitHeight, this))
        return;
    shape->setHeight(kitHeight);
}

void CapsuleCollider::SetDirection(int direction)
{
    // Any integer is stored as given, and GetDirection returns it unchanged even when the capsule
    // falls back to Y.
    m_Direction = direction;
    SetDirty();
    TransformChanged(0);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (!CheckFinite(center, this))
        return;
    m_Center = center;
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

IMPLEMENT_CLASS(CapsuleCollider, &CapsuleCollider::InitializeClass, &CapsuleCollider::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)
