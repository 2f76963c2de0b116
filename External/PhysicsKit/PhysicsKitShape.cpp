/*
 * Builds an actor's shapes, moves and resizes them, and answers questions about their geometry:
 * world bounds, ray hits, volume and inertia. Each primitive keeps its sizes beside a Bullet
 * collision shape; the queries here calculate from the sizes while Bullet collides with its own
 * shape, so a resize has to change both. makeShape casts by type without checks and relies on
 * checkShapeDesc having accepted the description. Changes of pose or size are first applied, then
 * tested against the actor's limits, and rolled back when refused. Triangle mesh and convex shapes
 * pass bounds and rays on to the mesh helpers.
 */
#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace
{
const double kPi = 3.14159265358979323846;

// Bullet keeps a box's margin inside its extents; a thin box gets a thinner one.
std::unique_ptr<btBoxShape> MakeBox(const NxVec3& halfExtents)
{
    std::unique_ptr<btBoxShape> box = std::make_unique<btBoxShape>(NxToBt(halfExtents));
    const float smallest = std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z));
    // The margin may take at most half of the smallest half extent, so that a core is left inside
    // it. A plate with a smallest half extent of 0.02 gets 0.01 at most, and a flat box with 0
    // gets none.
    box->setMargin(std::min(box->getMargin(), 0.5F * smallest));
    return box;
}

// A float, or infinity where the double is beyond a float's range.
float NarrowToFloat(double value)
{
    // Casting a double beyond a float's range is undefined behaviour, so this has to be tested
    // first. Half extents of 1e13 give a volume of 8e39, above the float limit of about 3.4e38,
    // and answer infinity. NaN fails the comparison and stays NaN through the cast.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
    {
        return value < 0.0 ? -HUGE_VALF : HUGE_VALF;
    }
    return static_cast<float>(value);
}

// A ray in the shape's own frame. The direction must have unit length: RaySphere leaves out the
// quadratic's leading factor because of it, and distances along the ray are then world distances.
struct LocalRay
{
    double origin[3];
    double direction[3];
};

// The entry of the ray into a sphere that does not hold its origin.
bool RaySphere(const LocalRay& ray, const double centre[3], double radius, double& distance)
{
    // With a unit direction, the points at distance radius from the centre solve t*t + 2*b*t + c =
    // 0. From 5 above a sphere of radius 1, looking straight down, b is -5, c is 24 and the
    // discriminant 1, so the entry is at 5 - 1 = 4.
    const double o[3] = {ray.origin[0] - centre[0], ray.origin[1] - centre[1], ray.origin[2] - centre[2]};
    const double b = o[0] * ray.direction[0] + o[1] * ray.direction[1] + o[2] * ray.direction[2];
    const double c = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - radius * radius;
    const double discriminant = b * b - c;
    if (discriminant < 0.0)
    {
        return false;
    }
    const double t = -b - std::sqrt(discriminant);
    // Only the nearer root is considered. It is negative both for a sphere behind the origin and
    // for one around it, so neither counts as hit, and distance is left as it was.
    if (t < 0.0)
    {
        return false;
    }
    distance = t;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Creation

bool NxActor::checkShapeDesc(const NxShapeDesc& desc)
{
    // Holds the refusal until the single report at the end. Each case casts to the description
    // that desc.type names, so the type must match the object that was really passed.
    const char* problem = nullptr;
    if (!desc.localPose.isFinite())
    {
        problem = "createShape: the local pose is not finite";
    }
    else
    {
        switch (desc.type)
        {
        case NX_SHAPE_BOX:
        {
            const NxVec3& d = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
            // Zero is a valid size here and for the other shapes, so later code must cope with
            // flat boxes and zero radii.
            if (!NxIsSize(d.x) || !NxIsSize(d.y) || !NxIsSize(d.z))
            {
                problem = "createShape: the box's half extents must be finite and not negative";
            }
            break;
        }
        case NX_SHAPE_SPHERE:
            if (!NxIsSize(static_cast<const NxSphereShapeDesc&>(desc).radius))
            {
                problem = "createShape: the sphere's radius must be finite and not negative";
            }
            break;
        case NX_SHAPE_CAPSULE:
        {
            const NxCapsuleShapeDesc& capsule = static_cast<const NxCapsuleShapeDesc&>(desc);
            if (!NxIsSize(capsule.radius) || !NxIsSize(capsule.height))
            {
                problem = "createShape: the capsule's radius and height must be finite and not negative";
            }
            break;
        }
        case NX_SHAPE_MESH:
            // Only the pointer's presence can be checked; the mesh must still be one that the SDK
            // has not released.
            if (static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData == nullptr)
            {
                problem = "createShape: the triangle mesh shape has no mesh";
            }
            break;
        case NX_SHAPE_CONVEX:
            if (static_cast<const NxConvexShapeDesc&>(desc).meshData == nullptr)
            {
                problem = "createShape: the convex shape has no mesh";
            }
            break;
        case NX_SHAPE_WHEEL:
        {
            const NxWheelShapeDesc& wheel = static_cast<const NxWheelShapeDesc&>(desc);
            // A negative brake torque brakes with none (see setBrakeTorque).
            if (!NxIsSize(wheel.radius) || !NxIsSize(wheel.suspensionTravel) || !NxIsSize(wheel.inverseWheelMass) ||
                !std::isfinite(wheel.brakeTorque) || !std::isfinite(wheel.motorTorque) ||
                !std::isfinite(wheel.steerAngle) || !std::isfinite(wheel.suspension.spring) ||
                !std::isfinite(wheel.suspension.damper) || !std::isfinite(wheel.suspension.targetValue) ||
                !wheel.longitudalTireForceFunction.isValid() || !wheel.lateralTireForceFunction.isValid())
            {
                problem = "createShape: the wheel's values must be finite, its sizes and inverse mass not negative";
            }
            break;
        }
        default: problem = "createShape: unknown shape type"; break;
        }
    }
    if (problem != nullptr)
    {
        NxReportError(NXE_INVALID_PARAMETER, problem, __FILE__, __LINE__);
        return false;
    }
    return true;
}

// The caller owns the returned shape. Null comes back only for a type that checkShapeDesc refuses.
NxShape* NxActor::makeShape(const NxShapeDesc& desc)
{
    switch (desc.type)
    {
    case NX_SHAPE_BOX: return new NxBoxShape(*this, static_cast<const NxBoxShapeDesc&>(desc));
    case NX_SHAPE_SPHERE: return new NxSphereShape(*this, static_cast<const NxSphereShapeDesc&>(desc));
    case NX_SHAPE_CAPSULE: return new NxCapsuleShape(*this, static_cast<const NxCapsuleShapeDesc&>(desc));
    case NX_SHAPE_MESH: return new NxTriangleMeshShape(*this, static_cast<const NxTriangleMeshShapeDesc&>(desc));
    case NX_SHAPE_CONVEX: return new NxConvexShape(*this, static_cast<const NxConvexShapeDesc&>(desc));
    case NX_SHAPE_WHEEL: return new NxWheelShape(*this, static_cast<const NxWheelShapeDesc&>(desc));
    default: break;
    }
    return nullptr;
}

NxShape::NxShape(NxActor& actor, const NxShapeDesc& desc, std::unique_ptr<NxShapeBullet> bullet)
    : userData(desc.userData)
    , m_Actor(&actor)
    , m_Serial(NxNextSerial())
    , m_Type(desc.type)
    , m_Bullet(std::move(bullet))
    , m_LocalPose(desc.localPose)
    , m_Flags(desc.shapeFlags)
    , m_Group(desc.group)
    , m_MaterialIndex(desc.materialIndex)
{
    // Leads from the Bullet shape back to the kit's shape. Whoever puts another Bullet shape in
    // place must set it again, as replaceBulletShape does.
    m_Bullet->shape->setUserPointer(this);
}

NxShape::~NxShape()
{
    // Members are destroyed after this body, so the trigger object is still there to be detached.
    // The actor must outlive its shapes for the same call.
    m_Actor->detachTriggerObject(*this);
}

// The Bullet shape is made from the description and not from m_Dimensions, which is not set until
// the base class has been constructed. The sphere and the capsule follow the same order.
NxBoxShape::NxBoxShape(NxActor& actor, const NxBoxShapeDesc& desc)
    : NxShape(actor, desc, std::make_unique<NxShapeBullet>(MakeBox(desc.dimensions)))
    , m_Dimensions(desc.dimensions)
{
}

NxSphereShape::NxSphereShape(NxActor& actor, const NxSphereShapeDesc& desc)
    : NxShape(actor, desc, std::make_unique<NxShapeBullet>(std::make_unique<btSphereShape>(desc.radius)))
    , m_Radius(desc.radius)
{
}

NxCapsuleShape::NxCapsuleShape(NxActor& actor, const NxCapsuleShapeDesc& desc)
    : NxShape(actor, desc,
              std::make_unique<NxShapeBullet>(NxMakeCapsuleBulletShape(desc.radius, desc.height, desc.flags)))
    , m_Radius(desc.radius)
    , m_Height(desc.height)
    , m_CapsuleFlags(desc.flags)
{
}

// ---------------------------------------------------------------------------
// Pose, group, flags

void NxShape::setLocalPose(const NxMat34& pose)
{
    if (!pose.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setLocalPose: the pose is not finite", __FILE__, __LINE__);
        return;
    }
    const NxMat34 old = m_LocalPose;
    m_LocalPose = pose;
    // The new pose is applied before the test, because fitsBulletLimits looks at the actor as it
    // stands now.
    m_Actor->shapeMoved(*this);
    if (!m_Actor->fitsBulletLimits())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setLocalPose: a moving actor may not span 1e6 or more", __FILE__,
                      __LINE__);
        // Putting the old pose back is not enough: the actor has already taken over the refused
        // one and must be told a second time.
        m_LocalPose = old;
        m_Actor->shapeMoved(*this);
    }
}

void NxShape::setGlobalPose(const NxMat34& pose)
{
    if (!pose.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setGlobalPose: the pose is not finite", __FILE__, __LINE__);
        return;
    }
    // Solves actor pose * local pose = pose for the local pose; the actor itself does not move.
    // With an unrotated actor at x = 10, a wanted x of 12 gives a local x of 2. The size limit and
    // its rollback come with setLocalPose.
    setLocalPose(m_Actor->getGlobalPose().inverseRT() * pose);
}

NxMat34 NxShape::getGlobalPose() const
{
    return m_Actor->getGlobalPose() * m_LocalPose;
}

void NxShape::setGroup(NxCollisionGroup group)
{
    // Avoids waking the neighbours and rebuilding their contacts when nothing changes.
    if (group == m_Group)
    {
        return;
    }
    m_Group = group;
    // Bullet asks about shape groups when it builds a pair's contacts:
    // rebuild those of the object that carries the shape.
    btCollisionObject* object =
        m_Bullet->triggerObject != nullptr ? m_Bullet->triggerObject.get() : m_Actor->m_Bullet->body.get();
    // A trigger shape is carried by an object of its own, any other by the actor's body. Without
    // this call, contacts that exist already would go on under the old group's rules.
    NxKit::wakePairsOf(*m_Actor->m_Scene, object, true);
}

void NxShape::setFlag(NxU32 flag, bool value)
{
    // Read before the flags change, to be compared afterwards. Triggers and solid shapes live in
    // different Bullet objects, so crossing that line needs a rebuild, while other flags are just
    // stored.
    const bool wasTrigger = isTrigger();
    if (value)
    {
        m_Flags |= flag;
    }
    else
    {
        m_Flags &= ~flag;
    }
    if (wasTrigger != isTrigger())
    {
        m_Actor->rebuildCollision();
    }
}

// Answers whether the new shape stayed. Callers store their new size only on true, which keeps the
// size and the Bullet shape in step. The limit can be tested only once the new shape is in place,
// hence swap, rebuild, test, and the way back on refusal.
bool NxKit::replaceBulletShape(NxShape& shape, std::unique_ptr<btCollisionShape> bulletShape, const char* refusal)
{
    // bulletShape holds the old shape from here: it goes when this returns,
    // after the actor stopped using it.
    std::unique_ptr<btCollisionShape>& current = shape.m_Bullet->shape;
    current.swap(bulletShape);
    // Only the incoming shape needs this: the old one keeps its pointer while swapped out, so the
    // rollback does not set it again.
    current->setUserPointer(&shape);
    shape.m_Actor->rebuildCollision();
    if (shape.m_Actor->fitsBulletLimits())
    {
        return true;
    }
    NxReportError(NXE_INVALID_PARAMETER, refusal, __FILE__, __LINE__);
    // After this swap bulletShape holds the refused shape, which must live until the rebuild below
    // has made the actor let go of it.
    current.swap(bulletShape);
    shape.m_Actor->rebuildCollision();
    return false;
}

// ---------------------------------------------------------------------------
// Queries

void NxShape::getWorldBounds(NxBounds3& bounds) const
{
    const NxMat34 pose = getGlobalPose();
    NxVec3 extents;
    NxVec3 centre = pose.t;
    switch (m_Type)
    {
    case NX_SHAPE_BOX:
    {
        const NxVec3 h = static_cast<const NxBoxShape*>(this)->getDimensions();
        const NxMat33& m = pose.M;
        // Each world extent is the row of the rotation, taken absolutely, times the half extents:
        // the farthest that any corner reaches along that axis. Half extents of (2, 1, 1) turned
        // by 90 degrees about z give (1, 2, 1); turned by 45 degrees, x and y both reach about
        // 2.12.
        extents = NxVec3(std::fabs(m.m[0][0]) * h.x + std::fabs(m.m[0][1]) * h.y + std::fabs(m.m[0][2]) * h.z,
                         std::fabs(m.m[1][0]) * h.x + std::fabs(m.m[1][1]) * h.y + std::fabs(m.m[1][2]) * h.z,
                         std::fabs(m.m[2][0]) * h.x + std::fabs(m.m[2][1]) * h.y + std::fabs(m.m[2][2]) * h.z);
        break;
    }
    case NX_SHAPE_SPHERE:
    {
        const float r = static_cast<const NxSphereShape*>(this)->getRadius();
        extents = NxVec3(r, r, r);
        break;
    }
    case NX_SHAPE_CAPSULE:
    {
        // The segment's box grown by the radius: tight whatever the rotation.
        const NxCapsuleShape* capsule = static_cast<const NxCapsuleShape*>(this);
        const float r = capsule->getRadius();
        // The height is the length of the segment between the cap centres, without the caps. An
        // upright capsule of radius 0.5 and height 2 thus reaches 1 + 0.5 = 1.5 above its centre.
        const float half = 0.5F * capsule->getHeight();
        // The segment runs along the local y axis, which is the second column of the rotation.
        const NxVec3 axis(pose.M.m[0][1] * half, pose.M.m[1][1] * half, pose.M.m[2][1] * half);
        extents = NxVec3(std::fabs(axis.x) + r, std::fabs(axis.y) + r, std::fabs(axis.z) + r);
        break;
    }
    case NX_SHAPE_MESH:
    // The helper fills bounds itself, so this returns past the shared centre and extents at the
    // end.
    case NX_SHAPE_CONVEX: NxMeshShapeWorldBounds(*this, pose, bounds); return;
    case NX_SHAPE_WHEEL:
    {
        // The wheel's sphere along the whole suspension travel.
        const NxWheelShape* wheel = static_cast<const NxWheelShape*>(this);
        const float r = wheel->getRadius();
        const float half = 0.5F * wheel->getSuspensionTravel();
        const NxVec3 axis(pose.M.m[0][1] * half, pose.M.m[1][1] * half, pose.M.m[2][1] * half);
        // The travel runs from the pose's origin down the local y axis, so the middle lies half of
        // it below. An upright wheel at y = 1 with travel 0.4 and radius 0.3 has its centre at 0.8
        // and extent 0.5: from 0.3, the lowest point at full travel, up to 1.3.
        centre = pose.t - axis;
        extents = NxVec3(std::fabs(axis.x) + r, std::fabs(axis.y) + r, std::fabs(axis.z) + r);
        break;
    }
    default: break;
    }
    bounds.min = centre - extents;
    bounds.max = centre + extents;
}

bool NxShape::raycast(const NxRay& ray, float maxDistance, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const
{
    (void)hintFlags;
    (void)firstHit; // one convex shape has one entry point
    // Written as a negated comparison so that a NaN distance is refused too; infinity is accepted.
    if (!ray.orig.isFinite() || !ray.dir.isFinite() || !(maxDistance >= 0.0F))
    {
        return false;
    }
    // Calculated in double, since the squares of large float components would overflow a float.
    const double length =
        std::sqrt(static_cast<double>(ray.dir.x) * ray.dir.x + static_cast<double>(ray.dir.y) * ray.dir.y +
                  static_cast<double>(ray.dir.z) * ray.dir.z);
    if (!(length > 0.0))
    {
        return false;
    }
    if (m_Type == NX_SHAPE_MESH || m_Type == NX_SHAPE_CONVEX)
    {
        // The helper gets the ray in world space as the caller gave it, with its direction not yet
        // normalised.
        return NxRaycastMeshShape(*this, ray, maxDistance, hit);
    }
    // Into the shape's frame, in double so that far rays stay precise.
    const NxMat34 pose = getGlobalPose();
    const NxMat33& m = pose.M;
    const double world[3] = {static_cast<double>(ray.orig.x) - pose.t.x, static_cast<double>(ray.orig.y) - pose.t.y,
                             static_cast<double>(ray.orig.z) - pose.t.z};
    // Normalised, so that maxDistance and the reported distance are world lengths however long
    // ray.dir is.
    const double dir[3] = {ray.dir.x / length, ray.dir.y / length, ray.dir.z / length};
    LocalRay local;
    for (int i = 0; i < 3; ++i)
    {
        // Multiplies by the transposed rotation, which is its inverse. Lengths do not change, so
        // the distance found in the local frame needs no conversion back.
        local.origin[i] = m.m[0][i] * world[0] + m.m[1][i] * world[1] + m.m[2][i] * world[2];
        local.direction[i] = m.m[0][i] * dir[0] + m.m[1][i] * dir[1] + m.m[2][i] * dir[2];
    }

    // A ray that starts inside the shape does not hit it.
    double distance = 0.0;
    double normal[3] = {0.0, 0.0, 0.0};
    bool found = false;
    switch (m_Type)
    {
    case NX_SHAPE_BOX:
    {
        const NxVec3 d = static_cast<const NxBoxShape*>(this)->getDimensions();
        const double h[3] = {d.x, d.y, d.z};
        // The ray is between each pair of opposite faces from t0 to t1, and inside the box where
        // all three spans overlap: from the latest entry to the earliest exit. With half extents
        // of 1, a ray from x = -5 along +x has the x span 4 to 6 and lies within the other two, so
        // it enters at 4 through the -x face.
        double entry = -HUGE_VAL;
        double exit = HUGE_VAL;
        int entryAxis = -1;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i)
        {
            // A ray parallel to these faces never crosses them, and dividing by 0 could give NaN.
            // It misses if it runs outside them and otherwise sets no bound; running exactly on a
            // face counts as within.
            if (local.direction[i] == 0.0)
            {
                miss = std::fabs(local.origin[i]) > h[i];
                continue;
            }
            double t0 = (-h[i] - local.origin[i]) / local.direction[i];
            double t1 = (h[i] - local.origin[i]) / local.direction[i];
            if (t0 > t1)
            {
                std::swap(t0, t1);
            }
            // On a tie the earlier axis stays, so a ray that meets an edge exactly gets the normal
            // of the lower axis.
            if (t0 > entry)
            {
                entry = t0;
                entryAxis = i;
            }
            exit = std::min(exit, t1);
            miss = entry > exit;
        }
        // A negative entry means that the origin is inside the box or already past it. An entry of
        // 0, from the surface inwards, is a hit.
        if (!miss && entryAxis >= 0 && entry >= 0.0)
        {
            found = true;
            distance = entry;
            // The face that was entered looks against the ray's direction on that axis.
            normal[entryAxis] = local.direction[entryAxis] > 0.0 ? -1.0 : 1.0;
        }
        break;
    }
    case NX_SHAPE_SPHERE:
    {
        const double centre[3] = {0.0, 0.0, 0.0};
        const double r = static_cast<const NxSphereShape*>(this)->getRadius();
        if (RaySphere(local, centre, r, distance))
        {
            found = true;
            for (int i = 0; i < 3; ++i)
            {
                // Dividing the hit point by the radius gives a unit normal. A radius of 0 would
                // divide by zero, so the normal then points back along the ray.
                normal[i] = r > 0.0 ? (local.origin[i] + distance * local.direction[i]) / r : -local.direction[i];
            }
        }
        break;
    }
    case NX_SHAPE_CAPSULE:
    {
        const NxCapsuleShape* capsule = static_cast<const NxCapsuleShape*>(this);
        const double r = capsule->getRadius();
        const double half = 0.5 * capsule->getHeight();
        // Inside: nearer to the segment than the radius.
        const double clampedY = std::max(-half, std::min(half, local.origin[1]));
        // The squared distance from the origin to the nearest point of the segment. With half = 1,
        // an origin at y = 1.2 on the axis is clamped to 1 and gives 0.04.
        const double inside = local.origin[0] * local.origin[0] +
                              (local.origin[1] - clampedY) * (local.origin[1] - clampedY) +
                              local.origin[2] * local.origin[2];
        // This has to be ruled out first, because a ray inside the wall can still enter a cap
        // sphere. With half = 1 and radius 0.5, a ray from the centre along +y would otherwise
        // report a hit at 0.5, in the middle of the capsule. An origin exactly on the surface
        // counts as inside.
        if (inside <= r * r)
        {
            break;
        }
        // The first entry into the union: the side wall within the segment,
        // or either cap sphere.
        double best = HUGE_VAL;
        double bestCentreY = 0.0;
        bool wall = false;
        // The wall is solved in the x-z plane as a*t*t + 2*b*t + c = 0. Here a is not 1 but the
        // squared part of the direction across the axis; when it is 0 the ray runs along the axis
        // and can meet only the caps.
        const double a = local.direction[0] * local.direction[0] + local.direction[2] * local.direction[2];
        if (a > 0.0)
        {
            const double b = local.origin[0] * local.direction[0] + local.origin[2] * local.direction[2];
            const double c = local.origin[0] * local.origin[0] + local.origin[2] * local.origin[2] - r * r;
            const double discriminant = b * b - a * c;
            if (discriminant >= 0.0)
            {
                const double t = (-b - std::sqrt(discriminant)) / a;
                const double y = local.origin[1] + t * local.direction[1];
                // The equation describes an endless cylinder, so an entry beyond the segment's
                // ends is not on the capsule and is left to the caps.
                if (t >= 0.0 && std::fabs(y) <= half)
                {
                    best = t;
                    wall = true;
                }
            }
        }
        for (int end = 0; end < 2; ++end)
        {
            const double centre[3] = {0.0, end == 0 ? -half : half, 0.0};
            double t = 0.0;
            // For a ray from outside, the nearest of the entries is the entry into the whole
            // capsule. At the seam, where wall and cap are equally far, the wall stays.
            if (RaySphere(local, centre, r, t) && t < best)
            {
                best = t;
                bestCentreY = centre[1];
                wall = false;
            }
        }
        if (best < HUGE_VAL)
        {
            found = true;
            distance = best;
            const double point[3] = {local.origin[0] + best * local.direction[0],
                                     local.origin[1] + best * local.direction[1],
                                     local.origin[2] + best * local.direction[2]};
            // The normal points away from the axis on the wall, so its y is 0, and away from the
            // cap's centre on a cap. Both centres have x and z at 0, so only y needs shifting.
            normal[0] = point[0];
            normal[1] = wall ? 0.0 : point[1] - bestCentreY;
            normal[2] = point[2];
            const double n = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            for (double& component : normal)
            {
                // With a radius of 0 the hit can lie on the axis itself; the normal is then left
                // at zero instead of being divided by 0.
                component = n > 0.0 ? component / n : 0.0;
            }
        }
        break;
    }
    default: break; // wheels are rays themselves: nothing to hit
    }
    // Up to here hit has not been written, so a miss, or a hit beyond maxDistance, leaves the
    // caller's value alone.
    if (!found || distance > static_cast<double>(maxDistance))
    {
        return false;
    }
    const NxVec3 localNormal(static_cast<float>(normal[0]), static_cast<float>(normal[1]),
                             static_cast<float>(normal[2]));
    hit.shape = const_cast<NxShape*>(this);
    hit.distance = static_cast<float>(distance);
    // Taken along the world ray in double, which avoids the rounding of turning the local point
    // back.
    hit.worldImpact =
        NxVec3(static_cast<float>(ray.orig.x + distance * dir[0]), static_cast<float>(ray.orig.y + distance * dir[1]),
               static_cast<float>(ray.orig.z + distance * dir[2]));
    // A direction is only rotated, without the pose's translation.
    hit.worldNormal = m * localNormal;
    // Primitives have no triangles, so the face and its coordinates are set to 0 and do not keep
    // old values.
    hit.faceID = 0;
    hit.u = 0.0F;
    hit.v = 0.0F;
    hit.materialIndex = m_MaterialIndex;
    return true;
}

// ---------------------------------------------------------------------------
// Sizes

void NxBoxShape::setDimensions(const NxVec3& halfExtents)
{
    if (!NxIsSize(halfExtents.x) || !NxIsSize(halfExtents.y) || !NxIsSize(halfExtents.z))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setDimensions: the half extents must be finite and not negative",
                      __FILE__, __LINE__);
        return;
    }
    if (NxKit::replaceBulletShape(*this, MakeBox(halfExtents),
                                  "setDimensions: a moving actor may not span 1e6 or more"))
    {
        m_Dimensions = halfExtents;
    }
}

double NxBoxShape::getVolumeDouble() const
{
    // The leading 8.0 makes the whole product double, so large float sizes do not overflow on the
    // way.
    return 8.0 * m_Dimensions.x * m_Dimensions.y * m_Dimensions.z;
}

void NxBoxShape::getUnitDensityInertiaDouble(double inertia[3]) const
{
    const double x2 = static_cast<double>(m_Dimensions.x) * m_Dimensions.x;
    const double y2 = static_cast<double>(m_Dimensions.y) * m_Dimensions.y;
    const double z2 = static_cast<double>(m_Dimensions.z) * m_Dimensions.z;
    // At density 1 the mass equals the volume, and a solid box with half extents has mass / 3
    // times the sum of the other two squares. For (1, 2, 3) the volume is 48 and third is 16,
    // which gives 208, 160 and 80.
    const double third = getVolumeDouble() / 3.0;
    inertia[0] = third * (y2 + z2);
    inertia[1] = third * (x2 + z2);
    inertia[2] = third * (x2 + y2);
}

void NxSphereShape::setRadius(float radius)
{
    if (!NxIsSize(radius))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setRadius: the radius must be finite and not negative", __FILE__,
                      __LINE__);
        return;
    }
    if (NxKit::replaceBulletShape(*this, std::make_unique<btSphereShape>(radius),
                                  "setRadius: a moving actor may not span 1e6 or more"))
    {
        m_Radius = radius;
    }
}

double NxSphereShape::getVolumeDouble() const
{
    const double r = m_Radius;
    return 4.0 / 3.0 * kPi * r * r * r;
}

void NxSphereShape::getUnitDensityInertiaDouble(double inertia[3]) const
{
    const double r = m_Radius;
    // A solid sphere has 2/5 * mass * r * r about any axis through its centre, with the volume as
    // mass.
    inertia[0] = inertia[1] = inertia[2] = 0.4 * getVolumeDouble() * r * r;
}

void NxCapsuleShape::setRadius(float radius)
{
    if (!NxIsSize(radius))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setRadius: the radius must be finite and not negative", __FILE__,
                      __LINE__);
        return;
    }
    // A whole new Bullet shape is built from the new radius and the stored height and flags.
    // setHeight does the same with the stored radius.
    if (NxKit::replaceBulletShape(*this, NxMakeCapsuleBulletShape(radius, m_Height, m_CapsuleFlags),
                                  "setRadius: a moving actor may not span 1e6 or more"))
    {
        m_Radius = radius;
    }
}

void NxCapsuleShape::setHeight(float height)
{
    if (!NxIsSize(height))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setHeight: the height must be finite and not negative", __FILE__,
                      __LINE__);
        return;
    }
    if (NxKit::replaceBulletShape(*this, NxMakeCapsuleBulletShape(m_Radius, height, m_CapsuleFlags),
                                  "setHeight: a moving actor may not span 1e6 or more"))
    {
        m_Height = height;
    }
}

double NxCapsuleShape::getVolumeDouble() const
{
    const double r = m_Radius;
    // The cylinder between the cap centres plus two half spheres, which make one whole sphere.
    // Radius 1 and height 2 give about 6.28 + 4.19 = 10.47.
    return kPi * r * r * m_Height + 4.0 / 3.0 * kPi * r * r * r;
}

void NxCapsuleShape::getUnitDensityInertiaDouble(double inertia[3]) const
{
    // The cylinder plus the two half spheres moved out to the segment's ends.
    const double r = m_Radius;
    const double h = m_Height;
    const double cylinder = kPi * r * r * h;
    const double spheres = 4.0 / 3.0 * kPi * r * r * r;
    // Moving the half spheres along the axis does not change their inertia about it, so the height
    // matters here only through the cylinder's mass.
    const double axial = cylinder * r * r / 2.0 + spheres * 2.0 * r * r / 5.0;
    // A half sphere's centre of mass lies 3r/8 from its flat side, and shifting it by h/2 adds the
    // terms h*h/4 and 3*h*r/8. Radius 1 and height 2 give about 12.67 across against 4.82 along
    // the axis; with height 0 both become the sphere's value.
    const double across =
        cylinder * (h * h / 12.0 + r * r / 4.0) + spheres * (2.0 * r * r / 5.0 + h * h / 4.0 + 3.0 * h * r / 8.0);
    inertia[0] = across;
    inertia[1] = axial;
    inertia[2] = across;
}

float NxShape::getVolume() const
{
    // The double stays available inside the kit through getVolumeDouble; only this public answer
    // can turn into infinity for huge shapes.
    return NarrowToFloat(getVolumeDouble());
}

NxVec3 NxShape::getUnitDensityInertia() const
{
    double inertia[3];
    getUnitDensityInertiaDouble(inertia);
    // The three values are the moments about the shape's own axes through its centre. Each is
    // narrowed on its own, so one can be infinite while the others are not.
    return NxVec3(NarrowToFloat(inertia[0]), NarrowToFloat(inertia[1]), NarrowToFloat(inertia[2]));
}
