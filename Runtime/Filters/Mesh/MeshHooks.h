#pragma once

#include <cstdint>

// Where meshes reach the layers above them: the physics kit (cooking and the
// kit's own mesh objects) and the renderers. The mesh keeps its side complete
// and calls these services (Runtime/Utilities/Service.h); until the physics
// and renderer layers install theirs, cooking answers false and nothing is
// forwarded. The mesh filter hands its mesh on with a message
// (kMeshFromFilter).

class AABB;
class MemoryStream;
class IntermediateRenderer;
class NxTriangleMesh; // the kit's cooked triangle mesh, opaque here
class NxConvexMesh;   // the kit's cooked convex mesh, opaque here
namespace Torvu
{
class Component;
}

// The fields a mesh fills in the kit's triangle and convex mesh descriptors.
struct KitMeshDescription
{
    enum Flags
    {
        kFlipNormals = 1,
        kComputeConvex = 4
    };

    bool convex = false;
    std::uint32_t numVertices = 0;
    std::uint32_t numTriangles = 0;
    std::uint32_t pointStrideBytes = 12;
    std::uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    std::uint32_t flags = 0;
    // Triangle meshes only.
    std::uint32_t materialIndexStride = 0;
    const void* materialIndices = nullptr;
    std::uint8_t heightFieldVerticalAxis = 255;
    float heightFieldVerticalExtent = 0;
    const void* pmap = nullptr;
    float convexEdgeThreshold = 0.001f;
};

// Installed by the physics layer once its kit and cooking are up, a service
// (Runtime/Utilities/Service.h): its own members are what happens without the
// physics layer (tools, tests that link only meshes): nothing cooks, no kit
// mesh is made, and there is none to release.
class MeshPhysics
{
public:
    virtual ~MeshPhysics() = default;
    // Cooks the description into the stream; false when cooking fails.
    virtual bool CookMesh(const KitMeshDescription&, MemoryStream&) { return false; }
    virtual NxTriangleMesh* CreateTriangleMesh(MemoryStream&) { return nullptr; }
    virtual NxConvexMesh* CreateConvexMesh(MemoryStream&) { return nullptr; }
    virtual void ReleaseTriangleMesh(NxTriangleMesh*) {}
    virtual void ReleaseConvexMesh(NxConvexMesh*) {}
};

// Installed by the renderers' layer, a service like MeshPhysics: without
// renderers no component has a renderer's bounds, and there is no one-frame
// renderer to tell.
class MeshRenderers
{
public:
    virtual ~MeshRenderers() = default;
    // A one-frame renderer forgets the mesh it was drawing.
    virtual void IntermediateMeshDeleted(IntermediateRenderer&) {}
    // A renderer's (class 25) bounds when it has any (it is attached to an
    // active game object and visible); false otherwise.
    virtual bool GetRendererLocalAABB(Torvu::Component&, AABB&) { return false; }
    virtual bool GetRendererWorldAABB(Torvu::Component&, AABB&) { return false; }
};
