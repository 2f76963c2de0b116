/*
 * Keeps a sphere's radius and centre in local units and mirrors them into a physics kit shape. The
 * radius reaches the shape through GetScaledRadius, both when Create builds it and when
 * ScaleChanged updates it in place. The centre takes a separate path, as an offset handed to the
 * pose helpers, so changing it calls TransformChanged instead. Setters store the field first and
 * then push it, which lets them work before a shape exists.
 */
#include "Runtime/Dynamics/SphereCollider.h"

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
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kRadiusMetaFlags = 0x800;
} // namespace

SphereCollider::SphereCollider(ObjectCreationMode mode)
    : Super(mode)
    , m_Radius(0.5F)
    , m_Center(Vector3f::zero)
{
}

void SphereCollider::InitializeClass()
{
    REGISTER_MESSAGE(SphereCollider, kTransformChanged, TransformChangedMessage, int);
}

void SphereCollider::CleanupClass()
{
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // No alignment: the stored radius follows the one-byte trigger flag directly.
    transfer.Transfer(m_Radius, "m_Radius", kRadiusMetaFlags);
    transfer.Transfer(m_Center, "m_Center");
}

void SphereCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, &bounds))
    {
        // The largest half-size wins: extents (1, 2, 0.5) give radius 2, which reaches every face
        // of the box but not necessarily its corners.
        const Vector3f& extent = bounds.GetExtent();
        m_Radius = std::max(extent.x, std::max(extent.y, extent.z));
        m_Center = bounds.GetCenter();
    }
    else
    {
        m_Radius = 0.5F;
        m_Center = Vector3f::zero;
    }
    ScaleChanged();
    SetDirty();
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

float SphereCollider::GetScaledRadius() const
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = Abs(transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one);
    // A sphere cannot stretch per axis, so the largest absolute scale applies: radius 0.5 under
    // scale (1, -3, 2) becomes 1.5.
    const float largest = std::max(scale.x, std::max(scale.y, scale.z));
    const float radius = std::fabs(m_Radius * largest);
    // Written so that nan stays nan: the caller refuses it.
    return radius < kMinColliderSize ? kMinColliderSize : radius;
}

void SphereCollider::Create()
{
    if (m_Shape != nullptr)
        Cleanup();
    NxSphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    FinalizeCreate(desc, false);
}

void SphereCollider::ScaleChanged()
{
    NxSphereShape* shape = m_Shape != nullptr ? m_Shape->isSphere() : nullptr;
    if (shape == nullptr)
        return;
    const float radius = GetScaledRadius();
    // A finite m_Radius can still overflow once multiplied by the scale, so the product is checked
    // too; on failure the shape keeps its previous radius.
    if (!CheckFinite(radius, this))
        return;
    shape->setRadius(radius);
}

bool SphereCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent, Matrix4x4f& out)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, parent, m_Center, out);
}

void SphereCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

void SphereCollider::SetRadius(float radius)
{
    // A non-finite value is dropped before anything is stored. Negative ones are stored as given,
    // and GetScaledRadius takes their absolute value.
    if (!CheckFinite(radius, this))
        return;
    m_Radius = radius;
    SetDirty();
    ScaleChanged();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (!CheckFinite(center, this))
        return;
    m_Center = center;
    SetDirty();
    // Without a shape there is no pose to refresh, and the stored centre is enough.
    if (m_Shape != nullptr)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

IMPLEMENT_CLASS(SphereCollider, &SphereCollider::InitializeClass, &SphereCollider::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
