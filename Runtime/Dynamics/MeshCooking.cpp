// The physics layer's half of mesh cooking: meshes cook into a MemoryStream
// and the kit reads its meshes back out of one, through an NxStream over it.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/MemoryStream.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

#include <cstdint>

namespace
{
// The kit's stream over a MemoryStream: the same operations, the same
// bounded reads.
class MemoryNxStream : public NxStream
{
public:
    // Keeps only a reference, so the MemoryStream must outlive this object. The functions below
    // hold the adapter as a local for the length of one kit call.
    explicit MemoryNxStream(MemoryStream& stream)
        : m_Stream(stream)
    {
    }

    // The reads are const by the kit's interface but can still advance the read position, since
    // constness does not extend through the m_Stream reference.
    virtual NxU8 readByte() const override { return m_Stream.readByte(); }
    virtual NxU16 readWord() const override { return m_Stream.readWord(); }
    virtual NxU32 readDword() const override { return m_Stream.readDword(); }
    virtual float readFloat() const override { return m_Stream.readFloat(); }
    virtual double readDouble() const override { return m_Stream.readDouble(); }
    virtual void readBuffer(void* buffer, NxU32 size) const override { m_Stream.readBuffer(buffer, size); }
    // Returning this adapter instead of the inner stream keeps chained stores on the virtual
    // methods, so the counting subclass below sees each of them.
    virtual NxStream& storeByte(NxU8 value) override
    {
        m_Stream.storeByte(value);
        return *this;
    }
    virtual NxStream& storeWord(NxU16 value) override
    {
        m_Stream.storeWord(value);
        return *this;
    }
    virtual NxStream& storeDword(NxU32 value) override
    {
        m_Stream.storeDword(value);
        return *this;
    }
    virtual NxStream& storeFloat(float value) override
    {
        m_Stream.storeFloat(value);
        return *this;
    }
    virtual NxStream& storeDouble(double value) override
    {
        m_Stream.storeDouble(value);
        return *this;
    }
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) override
    {
        m_Stream.storeBuffer(buffer, size);
        return *this;
    }

private:
    MemoryStream& m_Stream;
};

// The geometry both kinds of mesh description share.
template<class Desc>
Desc GeometryDesc(const KitMeshDescription& description)
{
    Desc desc;
    desc.numVertices = description.numVertices;
    desc.numTriangles = description.numTriangles;
    desc.pointStrideBytes = description.pointStrideBytes;
    desc.triangleStrideBytes = description.triangleStrideBytes;
    // Points and triangles are handed over by pointer, so the description's arrays must stay alive
    // until the cooking call has returned.
    desc.points = description.points;
    desc.triangles = description.triangles;
    desc.flags = description.flags;
    return desc;
}

bool CookInto(const KitMeshDescription& description, MemoryNxStream& stream)
{
    // A convex mesh is cooked from the shared geometry alone; material indices, the height field
    // settings, pmap and the edge threshold reach the kit only for triangle meshes.
    if (description.convex)
        return NxCookConvexMesh(GeometryDesc<NxConvexMeshDesc>(description), stream);
    NxTriangleMeshDesc desc = GeometryDesc<NxTriangleMeshDesc>(description);
    desc.materialIndexStride = description.materialIndexStride;
    desc.materialIndices = description.materialIndices;
    desc.heightFieldVerticalAxis = description.heightFieldVerticalAxis;
    desc.heightFieldVerticalExtent = description.heightFieldVerticalExtent;
    desc.pmap = description.pmap;
    desc.convexEdgeThreshold = description.convexEdgeThreshold;
    return NxCookTriangleMesh(desc, stream);
}

// The stream drops a store it cannot grow for; the cooked mesh is only
// whole when every byte stored arrived.
class CountingNxStream : public MemoryNxStream
{
public:
    explicit CountingNxStream(MemoryStream& stream)
        : MemoryNxStream(stream)
    {
    }
    virtual NxStream& storeByte(NxU8 value) override { return Count(MemoryNxStream::storeByte(value), 1); }
    virtual NxStream& storeWord(NxU16 value) override { return Count(MemoryNxStream::storeWord(value), 2); }
    virtual NxStream& storeDword(NxU32 value) override { return Count(MemoryNxStream::storeDword(value), 4); }
    virtual NxStream& storeFloat(float value) override { return Count(MemoryNxStream::storeFloat(value), 4); }
    virtual NxStream& storeDouble(double value) override { return Count(MemoryNxStream::storeDouble(value), 8); }
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) override
    {
        return Count(MemoryNxStream::storeBuffer(buffer, size), size);
    }
    std::uint64_t GetStored() const { return m_Stored; }

private:
    // The base class store runs first, as the argument of this call, and its size is added whether
    // or not the bytes arrived. A dropped dword still adds 4, which leaves the stream's write
    // position 4 short of the count and so reveals the loss.
    NxStream& Count(NxStream& stream, std::uint64_t bytes)
    {
        m_Stored += bytes;
        return stream;
    }
    std::uint64_t m_Stored = 0;
};

// Returns true only when the kit reports success and the stream grew by exactly the number of
// bytes stored. On failure nothing here rewinds the stream, so bytes already written remain in out
// and the caller must not use them as a mesh.
bool CookKitMesh(const KitMeshDescription& description, MemoryStream& out)
{
    // The stream may already hold data, so only its growth is compared. With a start of 100 and
    // 240 bytes stored, the write position has to end at 340; an end of 300 means 40 bytes were
    // lost.
    const unsigned start = out.GetWritePosition();
    CountingNxStream stream(out);
    if (!CookInto(description, stream))
        return false;
    if (static_cast<std::uint64_t>(out.GetWritePosition()) - start != stream.GetStored())
    {
        ErrorString("Cooking a mesh failed: out of memory for the cooked data");
        return false;
    }
    return true;
}

NxTriangleMesh* CreateKitTriangleMesh(MemoryStream& cooked)
{
    // Callers have to expect null here as well as from the kit; MeshCollider::Create answers a
    // null mesh by making no shape.
    if (!IsDynamicsAvailable())
        return nullptr;
    // Only stores need counting, so the plain adapter is enough for reading.
    MemoryNxStream stream(cooked);
    return GetDynamicsSDK().createTriangleMesh(stream);
}

NxConvexMesh* CreateKitConvexMesh(MemoryStream& cooked)
{
    if (!IsDynamicsAvailable())
        return nullptr;
    MemoryNxStream stream(cooked);
    return GetDynamicsSDK().createConvexMesh(stream);
}

// After the SDK is gone its meshes went with it.
void ReleaseKitTriangleMesh(NxTriangleMesh* mesh)
{
    if (mesh != nullptr && IsDynamicsAvailable())
        GetDynamicsSDK().releaseTriangleMesh(*mesh);
}

void ReleaseKitConvexMesh(NxConvexMesh* mesh)
{
    if (mesh != nullptr && IsDynamicsAvailable())
        GetDynamicsSDK().releaseConvexMesh(*mesh);
}

// Holds no state of its own and forwards to the functions above, so a single instance can serve
// every mesh.
class KitMeshPhysics final : public MeshPhysics
{
public:
    bool CookMesh(const KitMeshDescription& description, MemoryStream& out) override
    {
        return CookKitMesh(description, out);
    }
    NxTriangleMesh* CreateTriangleMesh(MemoryStream& cooked) override { return CreateKitTriangleMesh(cooked); }
    NxConvexMesh* CreateConvexMesh(MemoryStream& cooked) override { return CreateKitConvexMesh(cooked); }
    void ReleaseTriangleMesh(NxTriangleMesh* mesh) override { ReleaseKitTriangleMesh(mesh); }
    void ReleaseConvexMesh(NxConvexMesh* mesh) override { ReleaseKitConvexMesh(mesh); }
};

// The service is installed by address, which is why this object has static lifetime.
KitMeshPhysics gKitMeshPhysics;
} // namespace

void InstallMeshCookingHooks()
{
    InstallService<MeshPhysics>(&gKitMeshPhysics);
}

void UninstallMeshCookingHooks()
{
    // Removes the service only if it is still this one, so another implementation installed in the
    // meantime stays in place. The installed check comes first because GetService yields a
    // reference and needs a service to refer to.
    if (IsServiceInstalled<MeshPhysics>() && &GetService<MeshPhysics>() == &gKitMeshPhysics)
        InstallService<MeshPhysics>(nullptr);
}
