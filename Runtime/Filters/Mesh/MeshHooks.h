#pragma once

#include <cstdint>

// Where meshes reach the layers above them: the physics kit (cooking and the
// kit's own mesh objects) and the renderers' bounds. The mesh keeps its side
// complete and calls through these tables (Runtime/Utilities/Hooks.h); until
// the physics and renderer layers install them, cooking answers false and
// nothing is forwarded. The mesh filter hands its mesh on with a message
// (kMeshFromFilter), not through a table.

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

// Installed by the physics layer once its kit and cooking are up.
struct MeshPhysicsHooks
{
    // Cooks the description into the stream; false when cooking fails.
    bool (*cookMesh)(const KitMeshDescription& description, MemoryStream& out);
    NxTriangleMesh* (*createTriangleMesh)(MemoryStream& cooked);
    NxConvexMesh* (*createConvexMesh)(MemoryStream& cooked);
    void (*releaseTriangleMesh)(NxTriangleMesh* mesh);
    void (*releaseConvexMesh)(NxConvexMesh* mesh);
};

// Installed by the renderers' layer.
struct MeshRendererHooks
{
    // A one-frame renderer forgets the mesh it was drawing.
    void (*intermediateMeshDeleted)(IntermediateRenderer* renderer);
    // A renderer's (class 25) bounds when it has any (it is attached to an
    // active game object and visible); false otherwise.
    bool (*getRendererLocalAABB)(Torvu::Component& renderer, AABB& out);
    bool (*getRendererWorldAABB)(Torvu::Component& renderer, AABB& out);
};
