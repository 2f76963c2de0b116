#pragma once

// Shapes an actor carries: their descriptions, the common shape, and the box,
// sphere and capsule.

#include "External/PhysicsKit/PhysicsKitMath.h"
#include "External/PhysicsKit/PhysicsKitQueries.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"

#include <cstdint>
#include <memory>

class NxActor;
struct NxShapeBullet;
class NxBoxShape;
class NxSphereShape;
class NxCapsuleShape;
class NxTriangleMeshShape;
class NxConvexShape;
class NxWheelShape;

struct NxShapeDesc
{
    const NxShapeType type;
    NxMat34 localPose; // relative to the actor's frame
    NxU32 shapeFlags = 0;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    float density = 1.0F;
    void* userData = nullptr;

protected:
    explicit NxShapeDesc(NxShapeType t)
        : type(t)
    {
    }
};

struct NxBoxShapeDesc : NxShapeDesc
{
    NxVec3 dimensions; // half extents
    NxBoxShapeDesc()
        : NxShapeDesc(NX_SHAPE_BOX)
    {
    }
};

struct NxSphereShapeDesc : NxShapeDesc
{
    float radius = 1.0F;
    NxSphereShapeDesc()
        : NxShapeDesc(NX_SHAPE_SPHERE)
    {
    }
};

// Along the shape's local Y axis; height is the length of the segment
// between the cap centres.
struct NxCapsuleShapeDesc : NxShapeDesc
{
    float radius = 1.0F;
    float height = 1.0F;
    NxU32 flags = 0;
    NxCapsuleShapeDesc()
        : NxShapeDesc(NX_SHAPE_CAPSULE)
    {
    }
};

// NxCapsuleShapeDesc::flags.
enum NxCapsuleShapeFlag
{
    // The capsule collides as a ray along its local +Y axis, from the end at
    // -height/2 to the end at +height/2 (its radius takes no part): contacts
    // sit where the ray enters the other shape, with that shape's surface
    // normal and the depth the ray's end has passed beneath the surface.
    NX_SWEPT_SHAPE = 1
};

// NxWheelShapeDesc::wheelFlags. Without them the tire functions take the

class NxShape
{
public:
    virtual ~NxShape();

    NxActor& getActor() const { return *m_Actor; }
    NxShapeType getType() const { return m_Type; }
    virtual NxBoxShape* isBox() { return nullptr; }
    virtual NxSphereShape* isSphere() { return nullptr; }
    virtual NxCapsuleShape* isCapsule() { return nullptr; }
    virtual NxTriangleMeshShape* isTriangleMesh() { return nullptr; }
    virtual NxConvexShape* isConvexMesh() { return nullptr; }
    virtual NxWheelShape* isWheel() { return nullptr; }

    // The pose in the actor's frame.
    void setLocalPose(const NxMat34& pose);
    NxMat34 getLocalPose() const { return m_LocalPose; }
    // The world pose; setting it changes the local pose, not the actor.
    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;

    void setGroup(NxCollisionGroup group);
    NxCollisionGroup getGroup() const { return m_Group; }
    // Raises or clears the given flag bits. Changing the trigger bits turns
    // the shape into a trigger or back into a solid shape.
    void setFlag(NxU32 flag, bool value);
    bool getFlag(NxU32 flag) const { return (m_Flags & flag) != 0; }
    NxU32 getFlags() const { return m_Flags; }
    bool isTrigger() const { return (m_Flags & NX_TRIGGER_ENABLE) != 0; }
    void setMaterial(NxMaterialIndex index) { m_MaterialIndex = index; }
    NxMaterialIndex getMaterial() const { return m_MaterialIndex; }

    void getWorldBounds(NxBounds3& bounds) const;
    // The ray against this shape alone; fills the hit with the closest
    // impact within maxDistance.
    bool raycast(const NxRay& ray, float maxDistance, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const;
    // Whether the world sphere overlaps the shape's geometry (not just its
    // bounds); touching counts (PhysicsKitQueries.cpp).
    bool checkOverlapSphere(const NxSphere& worldSphere) const;

    // Volume, for mass from shapes (infinity when it exceeds a float).
    float getVolume() const;
    // Inertia tensor diagonal of the solid shape with unit density, in the
    // shape's frame (infinite components where they exceed a float).
    NxVec3 getUnitDensityInertia() const;
    // The same in double precision, which mass from shapes works in.
    virtual double getVolumeDouble() const = 0;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const = 0;
    // The frame of the solid's centre of mass and principal axes within the
    // shape's frame, which the inertia above is given in: the identity for
    // the primitives, the centroid and principal axes for meshes.
    virtual NxMat34 getMassLocalPose() const { return NxMat34(); }

    void* userData = nullptr;

protected:
    friend class NxActor;
    friend class NxScene;
    friend struct NxKit;
    // bullet holds the shape's Bullet shape.
    NxShape(NxActor& actor, const NxShapeDesc& desc, std::unique_ptr<NxShapeBullet> bullet);

    NxActor* m_Actor;
    // Tells this shape from any other made in the process, including a later
    // one at the same address.
    uint64_t m_Serial;
    NxShapeType m_Type;
    std::unique_ptr<NxShapeBullet> m_Bullet; // PhysicsKitInternal.h
    NxMat34 m_LocalPose;
    NxU32 m_Flags;
    NxCollisionGroup m_Group;
    NxMaterialIndex m_MaterialIndex;
};

class NxBoxShape : public NxShape
{
public:
    virtual NxBoxShape* isBox() override { return this; }
    void setDimensions(const NxVec3& halfExtents);
    NxVec3 getDimensions() const { return m_Dimensions; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

private:
    friend class NxActor;
    NxBoxShape(NxActor& actor, const NxBoxShapeDesc& desc);
    NxVec3 m_Dimensions;
};

class NxSphereShape : public NxShape
{
public:
    virtual NxSphereShape* isSphere() override { return this; }
    void setRadius(float radius);
    float getRadius() const { return m_Radius; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

private:
    friend class NxActor;
    NxSphereShape(NxActor& actor, const NxSphereShapeDesc& desc);
    float m_Radius;
};

class NxCapsuleShape : public NxShape
{
public:
    virtual NxCapsuleShape* isCapsule() override { return this; }
    void setRadius(float radius);
    float getRadius() const { return m_Radius; }
    void setHeight(float height);
    float getHeight() const { return m_Height; }
    // NxCapsuleShapeFlag bits of the description.
    NxU32 getCapsuleFlags() const { return m_CapsuleFlags; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;

private:
    friend class NxActor;
    NxCapsuleShape(NxActor& actor, const NxCapsuleShapeDesc& desc);
    float m_Radius;
    float m_Height;
    NxU32 m_CapsuleFlags;
};
