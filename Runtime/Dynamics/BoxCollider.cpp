/*
 * Keeps a physics box shape in step with the collider's centre, size and transform scale. The size
 * is stored as full edge lengths in local space, while the shape takes scaled half lengths from
 * GetGlobalExtents. Size and scale reach a live shape through ScaleChanged, whereas the centre is
 * part of the pose and goes through TransformChanged. Without a shape the setters just store their
 * values, which Create reads later.
 */
#include "Runtime/Dynamics/BoxCollider.h"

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
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kSizeMetaFlags = 0x800;
} // namespace

BoxCollider::BoxCollider(ObjectCreationMode mode)
    : Super(mode)
    , m_Center(Vector3f::zero)
    , m_Size(Vector3f::one)
{
}

void BoxCollider::InitializeClass()
{
    REGISTER_MESSAGE(BoxCollider, kTransformChanged, TransformChangedMessage, int);
}

void BoxCollider::CleanupClass()
{
}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    // Version 1 stored half extents; only the type-tree reader meets it.
    if (!transfer.IsCurrentVersion())
    {
        // Seeded from the current size so that a missing field leaves it unchanged. Stored extents
        // of (0.5, 1, 2) become a size of (1, 2, 4).
        Vector3f extents = m_Size * 0.5F;
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0F;
    }
    else
        transfer.Transfer(m_Size, "m_Size", kSizeMetaFlags);
    transfer.Transfer(m_Center, "m_Center");
}

void BoxCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, &bounds))
    {
        SetSize(bounds.GetExtent() * 2.0F);
        m_Center = bounds.GetCenter();
    }
    else
    {
        SetSize(Vector3f::one);
        m_Center = Vector3f::zero;
    }
    SetDirty();
    // SetSize updates the dimensions alone and m_Center was assigned directly, so the pose needs
    // this refresh.
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

Vector3f BoxCollider::GetGlobalExtents() const
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
    // Abs keeps mirrored objects from giving negative lengths: size (1, 2, 3) under scale (-2, 1,
    // 1) yields (1, 1, 1.5).
    return Abs(Scale(scale, m_Size)) * 0.5F;
}

void BoxCollider::Create()
{
    // An existing shape is released first, so calling this again rebuilds the collider instead of
    // adding a second shape.
    if (m_Shape != nullptr)
        Cleanup();
    NxBoxShapeDesc desc;
    desc.dimensions = Vec3ToNx(GetGlobalExtents());
    FinalizeCreate(desc, false);
}

void BoxCollider::ScaleChanged()
{
    NxBoxShape* shape = m_Shape != nullptr ? m_Shape->isBox() : nullptr;
    if (shape == nullptr)
        return;
    const Vector3f extents = GetGlobalExtents();
    // A finite size can still give non-finite extents through the transform's scale; the shape
    // then keeps its last dimensions.
    if (!CheckFinite(extents, this))
        return;
    shape->setDimensions(Vec3ToNx(extents));
}

bool BoxCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent, Matrix4x4f& out)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, parent, m_Center, out);
}

void BoxCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (!CheckFinite(size, this))
        return;
    SetDirty();
    // Stored before ScaleChanged, which computes the extents from m_Size.
    m_Size = size;
    ScaleChanged();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    // A non-finite centre is refused before anything changes, so neither the field nor the pose
    // takes it.
    if (!CheckFinite(center, this))
        return;
    SetDirty();
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

IMPLEMENT_CLASS(BoxCollider, &BoxCollider::InitializeClass, &BoxCollider::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
