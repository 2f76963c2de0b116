#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/TransformType.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class IntermediateRenderer;
class MemoryStream;
class MessageIdentifier;
class NxConvexMesh;
class NxTriangleMesh;
class VBO;
struct VertexBufferData;

// Sent to the mesh's users (by direct send, not through game objects).
extern MessageIdentifier kDidModifyMesh;     // "OnDidModifyMesh"
extern MessageIdentifier kDidModifyBounds;   // "OnDidModifyMeshBounds"
extern MessageIdentifier kDidDeleteMesh;     // "OnDidModifyMeshDelete"
extern MessageIdentifier kDidModifyValidity; // "OnDidModifyMeshValidity", never sent

// The geometry asset: per-vertex channels, one shared index buffer cut into
// submeshes, bind poses, local bounds, and the triangle list prepared for
// physics. It owns what it derives for others: the device vertex buffer and
// the shared physics-kit meshes, refreshed lazily from dirty flags.
//
// Invariants every operation keeps, and loading restores: submeshes lie back
// to back in the index buffer, every non-empty channel has one element per
// vertex, and every index is below the vertex count.
class Mesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<std::uint32_t> TemporaryIndexContainer;
    typedef List<ListNode<Object>> MeshUsersList;
    typedef List<ListNode<IntermediateRenderer>> IntermediateUsersList;

    enum
    {
        kMaxVertexCount = 65000
    };

    // Flags of SetTrianglesComplex.
    enum
    {
        k16BitIndices = 1,
        kTriangleStrip = 2,
        kRebuildCollisionTriangles = 4
    };

    // Bits of m_MeshUsageFlags.
    enum
    {
        kCookConvexOnThreadedLoad = 2,
        kCookTriangleMeshOnThreadedLoad = 4
    };

    enum IntermediateNotify
    {
        kIntermediateMeshDeleted = 0,
        kIntermediateBoundsChanged = 1
    };

    explicit Mesh(ObjectCreationMode mode);
    virtual ~Mesh();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void AwakeFromLoadThreaded() override;

    // --- Users and messages
    MeshUsersList& GetObjectUsers() { return m_ObjectUsers; }
    IntermediateUsersList& GetIntermediateUsers() { return m_IntermediateUsers; }
    void NotifyObjectUsers(const MessageIdentifier& message);
    void NotifyIntermediateUsers(IntermediateNotify kind);
    void SetChannelsDirty(bool vertices, bool indices);

    // --- Channels
    int GetVertexCount() const { return static_cast<int>(m_Vertices.size()); }
    const Vector3f* GetVertexBegin() const { return m_Vertices.data(); }
    Vector3f* GetVertexBegin() { return m_Vertices.data(); }
    const std::vector<Vector3f>& GetVertices() const { return m_Vertices; }
    const std::vector<Tangent>& GetTangentSpace() const { return m_TangentSpace; }
    const std::vector<Vector2f>& GetUV() const { return m_UV; }
    const std::vector<Vector2f>& GetUV1() const { return m_UV1; }
    const std::vector<ColorRGBA32>& GetColors() const { return m_Colors; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }

    bool SetVertices(const Vector3f* vertices, unsigned count);
    bool SetNormals(const Vector3f* normals, int count);
    // Four floats per vertex: tangent x, y, z and handedness.
    bool SetTangents(const float* tangents, int count);
    bool SetUV(const Vector2f* uv, int count);
    bool SetUV1(const Vector2f* uv, int count);
    bool SetColors(const ColorRGBAf* colors, int count);
    bool SetBoneWeights(const BoneInfluence* weights, int count);
    void SetBindposes(const Matrix4x4f* poses, int count);

    // --- Indices and submeshes
    bool GetUse16BitIndices() const { return m_Use16BitIndices != 0; }
    int GetIndexSize() const { return m_Use16BitIndices != 0 ? 2 : 4; }
    const std::vector<std::uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    int GetSubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SubMeshes[index]; }
    int GetTotalndexCount() const { return static_cast<int>(m_IndexBuffer.size()) / GetIndexSize(); }
    const std::uint16_t* GetSubMeshBuffer16(int submesh) const;

    bool SetTrianglesComplex(const void* indices, unsigned count, unsigned submesh, int flags);
    bool SetTriangles(const std::uint16_t* indices, unsigned count, unsigned submesh, bool strip);
    bool SetTriangles(const std::uint32_t* indices, unsigned count, unsigned submesh, bool strip);
    void SetSubMeshCount(int count);
    void AppendTriangles(TemporaryIndexContainer& triangles, unsigned submesh) const;
    void GetTriangles(TemporaryIndexContainer& triangles, unsigned submesh) const;
    void GetTriangles(TemporaryIndexContainer& triangles) const;
    void GetStrips(TemporaryIndexContainer& strip, unsigned submesh) const;
    bool ExtractTriangle(unsigned long index, unsigned long* outIndices) const;
    void RebuildCollisionTriangles();
    const std::vector<std::uint32_t>& GetCollisionTriangles() const { return m_CollisionTriangles; }
    int GetCollisionVertexCount() const { return m_CollisionVertexCount; }

    // --- Bounds, normals, optimisation, copies
    const AABB& GetBounds() const { return m_LocalAABB; }
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateNormals();
    void Optimize();
    void Clear();
    static void CopyMesh(Mesh& source, const Matrix4x4f& matrix, Mesh& destination);
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);
    int GetOwner() const { return m_Owner; }

    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }

    // --- Render data
    void GetVertexBufferData(VertexBufferData& out, unsigned long wanted, unsigned long& unavailable);
    VBO* GetSharedVBO(unsigned long wanted, unsigned long& unavailable);
    bool CopyToVBO(unsigned long wanted, unsigned long& unavailable, VBO& vbo);
    VBO* GetVBO() const { return m_VBO; }
    unsigned long GetChannelsInVBO() const { return m_ChannelsInVBO; }
    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }

    // 4: the BoneInfluence records; 2: BoneInfluence2; else one bone index
    // per vertex. Null without bone weights.
    const void* GetSkinInfluence(int bonesPerVertex);
    // The largest bone index of any influence slot, -1 without bone weights;
    // renderers with fewer bones refuse to skin the mesh.
    int GetMaxBoneIndex();

    // --- Physics-kit meshes (cooking goes through the MeshPhysics service)
    static bool CreateTriangleMeshStream(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type,
                                         MemoryStream& out);
    // Null without the physics layer or when cooking fails. The caller owns
    // the result: an NxConvexMesh* when convex, else an NxTriangleMesh*.
    static void* CreateTriangleMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type);
    NxTriangleMesh* GetSharedNxMesh();
    NxConvexMesh* GetSharedNxConvexMesh();
    // The SDK that made the shared kit meshes is being released and frees
    // them itself: forget them (a later SDK makes new ones on next use).
    void ForgetKitMeshes()
    {
        m_NxTriangleMesh = nullptr;
        m_NxConvexMesh = nullptr;
    }
    // Cooked ahead by AwakeFromLoadThreaded and not yet made into kit meshes.
    const MemoryStream* GetCookedTriangleStream() const { return m_CookedTriangleStream; }
    const MemoryStream* GetCookedConvexStream() const { return m_CookedConvexStream; }

private:
    friend class MeshSerializationAccess;

    void LoadDeprecatedMeshData(std::vector<struct DeprecatedLOD>& lods);
    // Brings stored data into the invariants, logging and dropping what
    // would make later readers go out of bounds.
    void ValidateLoadedData();
    bool CheckChannelSize(int count, const char* message) const;

    // Serialized.
    std::int32_t m_Use16BitIndices;
    std::int32_t m_MeshUsageFlags;
    std::vector<std::uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<Vector3f> m_Vertices;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_CachedSkin2;
    std::vector<std::int32_t> m_CachedSkin1;
    std::vector<Vector2f> m_UV;
    std::vector<Vector2f> m_UV1;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<Tangent> m_TangentSpace;
    AABB m_LocalAABB;
    std::int32_t m_CollisionVertexCount;
    std::vector<std::uint32_t> m_CollisionTriangles;

    // Run-time.
    MeshUsersList m_ObjectUsers;
    IntermediateUsersList m_IntermediateUsers;
    int m_Owner;
    VBO* m_VBO;
    NxConvexMesh* m_NxConvexMesh;
    NxTriangleMesh* m_NxTriangleMesh;
    // Kept apart from the kit meshes, so that a stream is never handed to the
    // kit's release or shape calls.
    MemoryStream* m_CookedConvexStream;
    MemoryStream* m_CookedTriangleStream;
    unsigned long m_ChannelsInVBO;
    unsigned long m_UnavailableChannels;
    bool m_VerticesDirty;
    bool m_IndicesDirty;
    // -2 until asked after a change of the channels.
    std::int32_t m_MaxBoneIndex;
};

// Area-weighted vertex normals over a triangle list; tangents and handedness
// are cleared.
void CalculateNormals(const Vector3f* vertices, const std::uint32_t* triangles, int vertexCount, int triangleCount,
                      Tangent* out);
