// The physics manager's ray and overlap queries against the active scene.
// Layer masks go to the kit unchanged as active-groups masks (a collider's
// shape group is its layer); the kit decides what is hit and in what order.

#include <cstdint>
#include <limits>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// Every hint: the whole hit record.
const NxU32 kAllHints = 0xFFFFFFFFu;

// The kit takes the largest float as "no limit", not infinity.
float KitDistance(float distance)
{
    return distance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : distance;
}

NxRay ToNxRay(const Ray& ray)
{
    NxRay nxRay;
    nxRay.orig = Vec3ToNx(ray.GetOrigin());
    nxRay.dir = Vec3ToNx(ray.GetDirection());
    return nxRay;
}

NxSphere ToNxSphere(const Vector3f& center, float radius)
{
    NxSphere sphere;
    sphere.center = Vec3ToNx(center);
    sphere.radius = radius;
    return sphere;
}

// Shapes without a collider are left out of the queries that name colliders:
// the capsule of a character controller released in the middle of its own
// move stays in the scene until the move returns, its collider already gone.
bool BelongsToCollider(const NxShape* shape)
{
    return shape != nullptr && shape->userData != nullptr;
}

// Keeps the closest hit on a shape that belongs to a collider.
class ClosestColliderHit : public NxUserRaycastReport
{
public:
    virtual bool onHit(const NxRaycastHit& nxHit) override
    {
        if (BelongsToCollider(nxHit.shape) && (!found || nxHit.distance < closest.distance))
        {
            closest = nxHit;
            found = true;
        }
        return true;
    }
    NxRaycastHit closest;
    bool found = false;
};

// Appends every hit the kit reports, converted, and asks for more.
class RaycastCollector : public NxUserRaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits)
        : m_Hits(&hits)
    {
    }
    virtual bool onHit(const NxRaycastHit& nxHit) override
    {
        if (!BelongsToCollider(nxHit.shape))
            return true;
        RaycastHit hit;
        NxToRaycastHit(nxHit, hit);
        m_Hits->push_back(hit);
        return true;
    }

private:
    std::vector<RaycastHit>* m_Hits;
};

// The kit picks candidates by their bounds; each shape then says whether
// its geometry really overlaps the sphere.
class CollideShapesReport : public NxUserEntityReport<NxShape*>
{
public:
    CollideShapesReport(const NxSphere& sphere, std::vector<Collider*>& results)
        : m_Sphere(sphere)
        , m_Results(&results)
    {
    }
    virtual bool onEvent(NxU32 count, NxShape** shapes) override
    {
        m_Results->reserve(m_Results->size() + count);
        for (NxU32 i = 0; i < count; i++)
        {
            if (BelongsToCollider(shapes[i]) && shapes[i]->checkOverlapSphere(m_Sphere))
                m_Results->push_back(static_cast<Collider*>(shapes[i]->userData));
        }
        return true;
    }

private:
    NxSphere m_Sphere;
    std::vector<Collider*>* m_Results;
};

// Shared by every RaycastAll; lives until the process ends.
std::vector<RaycastHit>& RaycastAllHits()
{
    static std::vector<RaycastHit> hits;
    return hits;
}

bool RaycastTestActiveScene(const Ray& ray, float distance, int layerMask)
{
    return GetDynamicsScene().raycastAnyShape(ToNxRay(ray), NX_ALL_SHAPES, static_cast<NxU32>(layerMask),
                                              KitDistance(distance));
}

// Lens flares ask whether something stands between the camera and the source.
class SceneFlareOcclusion final : public FlareOcclusion
{
public:
    bool RaycastTest(const Ray& ray, float distance, uint32_t layerMask) override
    {
        return IsDynamicsAvailable() && RaycastTestActiveScene(ray, distance, static_cast<int>(layerMask));
    }
};

SceneFlareOcclusion gSceneFlareOcclusion;
} // namespace

bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask)
{
    NxRaycastHit nxHit;
    NxShape* shape = GetDynamicsScene().raycastClosestShape(
        ToNxRay(ray), NX_ALL_SHAPES, nxHit, static_cast<NxU32>(layerMask), KitDistance(distance), kAllHints);
    if (shape == nullptr)
        return false;
    if (!BelongsToCollider(shape))
    {
        // The closest shape has no collider: the closest of those that have.
        ClosestColliderHit closest;
        GetDynamicsScene().raycastAllShapes(ToNxRay(ray), closest, NX_ALL_SHAPES, static_cast<NxU32>(layerMask),
                                            KitDistance(distance), kAllHints);
        if (!closest.found)
            return false;
        nxHit = closest.closest;
    }
    NxToRaycastHit(nxHit, hit);
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, float distance, int layerMask)
{
    return RaycastTestActiveScene(ray, distance, layerMask);
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, int layerMask)
{
    std::vector<RaycastHit>& hits = RaycastAllHits();
    hits.clear();
    RaycastCollector collector(hits);
    GetDynamicsScene().raycastAllShapes(ToNxRay(ray), collector, NX_ALL_SHAPES, static_cast<NxU32>(layerMask),
                                        KitDistance(distance), kAllHints);
    return hits;
}

bool PhysicsManager::SphereTest(const Vector3f& center, float radius, int layerMask)
{
    return GetDynamicsScene().checkOverlapSphere(ToNxSphere(center, radius), NX_ALL_SHAPES,
                                                 static_cast<NxU32>(layerMask));
}

bool PhysicsManager::CapsuleTest(Vector3f start, Vector3f end, float radius, int layerMask)
{
    NxCapsule capsule;
    capsule.p0 = Vec3ToNx(start);
    capsule.p1 = Vec3ToNx(end);
    capsule.radius = radius;
    return GetDynamicsScene().checkOverlapCapsule(capsule, NX_ALL_SHAPES, static_cast<NxU32>(layerMask));
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& center, float radius, int layerMask)
{
    m_OverlapResults.clear();
    const NxSphere sphere = ToNxSphere(center, radius);
    CollideShapesReport report(sphere, m_OverlapResults);
    GetDynamicsScene().overlapSphereShapes(sphere, NX_ALL_SHAPES, 0, nullptr, &report, static_cast<NxU32>(layerMask),
                                           false);
    return m_OverlapResults;
}

void InstallPhysicsQueryHooks(bool install)
{
    InstallService<FlareOcclusion>(install ? &gSceneFlareOcclusion : nullptr);
}
