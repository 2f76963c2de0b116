#pragma once

// Cooked triangle and convex meshes, cooking, and the shapes made of them.

#include "External/PhysicsKit/PhysicsKitShape.h"
#include "External/PhysicsKit/PhysicsKitStream.h"

#include <memory>
#include <vector>

struct NxTriangleMeshBullet;

// Flags of a triangle mesh description.
enum NxMeshFlags
{
    NX_MF_FLIPNORMALS = 1,    // the triangles are wound the other way round
    NX_MF_16_BIT_INDICES = 2, // three 16-bit indices per triangle
    NX_MF_HARDWARE_MESH = 4   // no meaning to this kit
};

// Flags of a convex mesh description.
enum NxConvexFlags
{
    NX_CF_FLIPNORMALS = 1,
    NX_CF_16_BIT_INDICES = 2,
    NX_CF_COMPUTE_CONVEX = 4 // the hull is computed from the points alone
};

// Flags of a mesh shape.
enum NxMeshShapeFlag
{
    // Kept and reported; contacts on meshes are Bullet's as they are (no
    // smoothing across inner edges).
    NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1,
    // Ray casts against the shape hit back faces too (else front faces
    // only). Contacts are two-sided either way.
    NX_MESH_DOUBLE_SIDED = 2
};

// The height-field vertical axis of a mesh that is not a height field.
const NxU32 NX_NOT_HEIGHTFIELD = 255;

// Geometry handed to cooking: points of pointStrideBytes each (three
// floats first), triangles of triangleStrideBytes each (three 32-bit
// indices, or 16-bit ones with the 16-bit flag).
struct NxTriangleMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0; // NxMeshFlags
    // Per-triangle materials, height fields and pmaps are not supported:
    // cooking refuses a description that asks for them.
    NxU32 materialIndexStride = 0;
    const void* materialIndices = nullptr;
    NxU32 heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    float heightFieldVerticalExtent = 0.0F;
    const void* pmap = nullptr;
    float convexEdgeThreshold = 0.001F;
};

// A convex mesh is the convex hull of its points. Without
// NX_CF_COMPUTE_CONVEX the triangles are taken to describe that hull; the
// kit computes the hull from the points either way.
struct NxConvexMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0; // NxConvexFlags
};

// Cooking (between NxInitCooking and NxCloseCooking) writes a description
// into the stream in the kit's own format; NxPhysicsSDK::createTriangleMesh
// and createConvexMesh read it back. False (the cooking output stream told
// why) for a description that is not valid geometry: indices out of range,
// points that are not finite or beyond 1e18, no triangle with an area, a
// hull without volume. Nothing is written then.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);

class NxTriangleMesh;
class NxConvexMesh;

struct NxTriangleMeshShapeDesc : NxShapeDesc
{
    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0; // NxMeshShapeFlag
    NxU32 meshPagingMode = 0;
    NxTriangleMeshShapeDesc()
        : NxShapeDesc(NX_SHAPE_MESH)
    {
    }
};

struct NxConvexShapeDesc : NxShapeDesc
{
    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0; // NxMeshShapeFlag
    NxConvexShapeDesc()
        : NxShapeDesc(NX_SHAPE_CONVEX)
    {
    }
};

// The mass distribution of a closed solid of unit density in its mesh's
// frame: volume, centroid, principal moments and the axes they are about.
struct NxMeshMass
{
    double volume = 0.0;
    NxVec3 centroid;
    double principalInertia[3] = {0.0, 0.0, 0.0};
    NxMat33 principalAxes;
};

// A cooked triangle mesh: points and triangles (flipped already when cooked
// with NX_MF_FLIPNORMALS), in the order cooking was given them, so a
// triangle's index is the face index ray hits report. Made and released by
// the SDK; shapes hold references, and a mesh released while shapes still
// use it goes with the last of them.
class NxTriangleMesh
{
public:
    NxU32 getNbVertices() const { return static_cast<NxU32>(m_Points.size() / 3); }
    NxVec3 getVertex(NxU32 index) const;
    NxU32 getNbTriangles() const { return static_cast<NxU32>(m_Triangles.size() / 3); }
    // Three indices per triangle.
    const NxU32* getTriangles() const { return m_Triangles.data(); }
    // The corners of a triangle; false for an index out of range.
    bool getTriangle(NxU32 triangleIndex, NxVec3 corners[3]) const;
    // The shapes using the mesh.
    NxU32 getReferenceCount() const { return m_ReferenceCount; }
    // Of a closed mesh; an open one (no enclosed volume) gets its box's.
    const NxMeshMass& getMass() const { return m_Mass; }
    // Cooked with NX_MF_FLIPNORMALS. Hits' u, v still refer to the corners in
    // the order cooking was given them (corner 1 weighted by u, 2 by v).
    bool isFlipped() const { return m_Flipped; }

private:
    friend class NxPhysicsSDK;
    friend class NxTriangleMeshShape;
    friend struct NxKit;
    NxTriangleMesh(std::vector<float>& points, std::vector<NxU32>& triangles, bool flipped);
    ~NxTriangleMesh();
    NxTriangleMesh(const NxTriangleMesh&) = delete;
    NxTriangleMesh& operator=(const NxTriangleMesh&) = delete;
    void addReference() { ++m_ReferenceCount; }
    // Frees a released mesh with its last shape.
    void removeReference();

    std::vector<float> m_Points;    // three per vertex
    std::vector<NxU32> m_Triangles; // three per triangle
    NxMeshMass m_Mass;
    // Bullet's view of the arrays, and a shape that owns the bounding-volume
    // tree every mesh shape of this mesh shares (PhysicsKitInternal.h).
    std::unique_ptr<NxTriangleMeshBullet> m_Bullet;
    NxU32 m_ReferenceCount = 0;
    bool m_Released = false;
    bool m_Flipped = false;
};

// A cooked convex mesh: the hull's points and its faces as triangles, wound
// outwards. Ownership as for triangle meshes.
class NxConvexMesh
{
public:
    NxU32 getNbVertices() const { return static_cast<NxU32>(m_Points.size() / 3); }
    NxVec3 getVertex(NxU32 index) const;
    NxU32 getNbTriangles() const { return static_cast<NxU32>(m_Triangles.size() / 3); }
    const NxU32* getTriangles() const { return m_Triangles.data(); }
    bool getTriangle(NxU32 triangleIndex, NxVec3 corners[3]) const;
    NxU32 getReferenceCount() const { return m_ReferenceCount; }
    const NxMeshMass& getMass() const { return m_Mass; }

private:
    friend class NxPhysicsSDK;
    friend class NxConvexShape;
    friend struct NxKit;
    NxConvexMesh(std::vector<float>& points, std::vector<NxU32>& triangles);
    ~NxConvexMesh() = default;
    NxConvexMesh(const NxConvexMesh&) = delete;
    NxConvexMesh& operator=(const NxConvexMesh&) = delete;
    void addReference() { ++m_ReferenceCount; }
    void removeReference();

    std::vector<float> m_Points;
    std::vector<NxU32> m_Triangles;
    // The hull Bullet collides with, shrunk by its margin (Bullet grows
    // convex hulls by the margin again), and that margin.
    std::vector<float> m_BulletPoints;
    float m_BulletMargin = 0.0F;
    NxMeshMass m_Mass;
    NxU32 m_ReferenceCount = 0;
    bool m_Released = false;
};

// A triangle mesh in the actor's frame. A triangle's front is the side
// (p1 - p0) x (p2 - p0) points to. Ray hits name the triangle (face index)
// and the barycentric u, v of the impact: point = (1 - u - v) * p0 +
// u * p1 + v * p2 with p0..p2 the triangle's corners. It collides with
// convex shapes; two mesh shapes do not collide with each other.
class NxTriangleMeshShape : public NxShape
{
public:
    virtual ~NxTriangleMeshShape();
    virtual NxTriangleMeshShape* isTriangleMesh() override { return this; }
    NxTriangleMesh& getTriangleMesh() const { return *m_Mesh; }
    NxU32 getMeshFlags() const { return m_MeshFlags; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;
    virtual NxMat34 getMassLocalPose() const override;

private:
    friend class NxActor;
    NxTriangleMeshShape(NxActor& actor, const NxTriangleMeshShapeDesc& desc);
    NxTriangleMesh* m_Mesh;
    NxU32 m_MeshFlags;
};

// The convex hull of a convex mesh in the actor's frame.
class NxConvexShape : public NxShape
{
public:
    virtual ~NxConvexShape();
    virtual NxConvexShape* isConvexMesh() override { return this; }
    NxConvexMesh& getConvexMesh() const { return *m_Mesh; }
    NxU32 getMeshFlags() const { return m_MeshFlags; }
    virtual double getVolumeDouble() const override;
    virtual void getUnitDensityInertiaDouble(double inertia[3]) const override;
    virtual NxMat34 getMassLocalPose() const override;

private:
    friend class NxActor;
    NxConvexShape(NxActor& actor, const NxConvexShapeDesc& desc);
    NxConvexMesh* m_Mesh;
    NxU32 m_MeshFlags;
};
