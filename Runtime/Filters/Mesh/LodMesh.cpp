/*
 * Implements the mesh's lifetime, its messages to users, its stored form and the cooking of its
 * physics meshes. Loading runs Transfer, which upgrades the oldest layout, repairs the data
 * through ValidateLoadedData and marks the device buffers dirty. Cooking can happen ahead in
 * AwakeFromLoadThreaded, which leaves streams for AwakeFromLoad to turn into kit meshes, or on
 * demand in the GetShared functions. Both routes build their input from the collision triangle
 * list in CreateTriangleMeshStream. Changes are announced through SetChannelsDirty and SetBounds,
 * which update the mesh's state before they send a message.
 */
#include "Runtime/Filters/Mesh/LodMesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/MemoryStream.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Filters/Mesh/MeshIndices.h"
#include "Runtime/Filters/Mesh/Stripify.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

MessageIdentifier kDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNoOptions);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", MessageIdentifier::kNoOptions);
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions);
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity", MessageIdentifier::kNoOptions);

// ---------------------------------------------------------------------------
// The oldest stored form: index data kept per level of detail. Only read while
// upgrading.

struct Face
{
    std::uint16_t v1 = 0, v2 = 0, v3 = 0;
};

// One submesh of the old form, as a face list or as a strip. The upgrade takes the faces when
// there are some and the strip otherwise; triangleCount is read only because it is part of the
// stored layout.
struct DeprecatedMeshData
{
    std::vector<Face> faces;
    std::vector<std::uint16_t> strips;
    std::int32_t triangleCount = 0;
};

// One level of detail, with one m_MeshData entry for each submesh. The upgrade uses the first
// level and ignores the rest.
struct DeprecatedLOD
{
    std::vector<DeprecatedMeshData> m_MeshData;
};

// The names and the order of the transferred fields in these three traits describe data that is
// already stored, so they must stay as they are even if the structs change.
template<>
struct SerializeTraits<Face> : SerializeTraitsBase<Face>
{
    static const char* GetTypeString(const void* = nullptr) { return "Face"; }
    static bool MightContainPPtr() { return false; }
    // Three 16-bit indices of two bytes each.
    static int MinimumByteSize() { return 6; }

    template<class TransferFunction>
    static void Transfer(Face& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.v1, "v1");
        transfer.Transfer(data.v2, "v2");
        transfer.Transfer(data.v3, "v3");
    }
};

template<>
struct SerializeTraits<DeprecatedMeshData> : SerializeTraitsBase<DeprecatedMeshData>
{
    static const char* GetTypeString(const void* = nullptr) { return "MeshData"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 12; }

    template<class TransferFunction>
    static void Transfer(DeprecatedMeshData& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.faces, "faces");
        transfer.Transfer(data.strips, "strips");
        transfer.Transfer(data.triangleCount, "triangleCount");
    }
};

template<>
struct SerializeTraits<DeprecatedLOD> : SerializeTraitsBase<DeprecatedLOD>
{
    static const char* GetTypeString(const void* = nullptr) { return "LOD"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(DeprecatedLOD& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_MeshData, "m_MeshData");
    }
};

// ---------------------------------------------------------------------------

Mesh::Mesh(ObjectCreationMode mode)
    : NamedObject(mode)
    , m_Use16BitIndices(1)
    , m_MeshUsageFlags(0)
    , m_SubMeshes(1)
    , m_LocalAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
    , m_CollisionVertexCount(0)
    , m_Owner(0)
    , m_VBO(nullptr)
    , m_NxConvexMesh(nullptr)
    , m_NxTriangleMesh(nullptr)
    , m_CookedConvexStream(nullptr)
    , m_CookedTriangleStream(nullptr)
    , m_ChannelsInVBO(0)
    , m_UnavailableChannels(0)
    , m_VerticesDirty(true)
    , m_IndicesDirty(true)
    , m_MaxBoneIndex(-2)
{
    // Tools and tests run without a device; the buffer is made on first use then.
    if (GfxDevice* device = GetGfxDevicePtr())
        m_VBO = device->CreateVBO();
}

Mesh::~Mesh()
{
    // Users are told first, while the channels, kit meshes and device buffer still exist, because
    // a receiver may look at the mesh while it lets go of it.
    NotifyObjectUsers(kDidDeleteMesh);
    NotifyIntermediateUsers(kIntermediateMeshDeleted);

    MeshPhysics& physics = GetService<MeshPhysics>();
    // Kit meshes go back through the service that made them. Either pointer is null when no kit
    // mesh was made or when ForgetKitMeshes dropped it.
    if (m_NxTriangleMesh != nullptr)
        physics.ReleaseTriangleMesh(m_NxTriangleMesh);
    if (m_NxConvexMesh != nullptr)
        physics.ReleaseConvexMesh(m_NxConvexMesh);
    delete m_CookedTriangleStream;
    delete m_CookedConvexStream;

    if (m_VBO != nullptr)
    {
        // A buffer is returned to the device while there is one; after the device is gone the mesh
        // deletes it directly.
        if (GfxDevice* device = GetGfxDevicePtr())
            device->DeleteVBO(m_VBO);
        else
            delete m_VBO;
    }
    m_ObjectUsers.clear();
    m_IntermediateUsers.clear();
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Both tables and the largest bone index are derived from the bone weights, which loading may
    // just have replaced.
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -2;

    // Without this bit in the mode no kit mesh is made here, and cooked streams stay with the mesh
    // until a later call that has it.
    if ((mode & 2) == 0)
        return;
    MeshPhysics& physics = GetService<MeshPhysics>();
    if (m_CookedTriangleStream != nullptr)
    {
        // A kit mesh that already exists is kept and the stream is discarded. The stream is used
        // up either way, so a failed creation is not repeated from it; GetSharedNxMesh cooks again
        // instead.
        if (m_NxTriangleMesh == nullptr)
            m_NxTriangleMesh = physics.CreateTriangleMesh(*m_CookedTriangleStream);
        delete m_CookedTriangleStream;
        m_CookedTriangleStream = nullptr;
    }
    if (m_CookedConvexStream != nullptr)
    {
        if (m_NxConvexMesh == nullptr)
            m_NxConvexMesh = physics.CreateConvexMesh(*m_CookedConvexStream);
        delete m_CookedConvexStream;
        m_CookedConvexStream = nullptr;
    }
}

// Only cooks, as the usage flags ask, and stores the bytes. The kit meshes themselves are made
// later by AwakeFromLoad, so this step leaves the kit mesh pointers alone.
void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    Matrix4x4f identity;
    identity.SetIdentity();
    if ((m_MeshUsageFlags & kCookTriangleMeshOnThreadedLoad) != 0)
    {
        // A stream left from an earlier load that was never turned into a kit mesh is replaced,
        // not appended to.
        delete m_CookedTriangleStream;
        m_CookedTriangleStream = new MemoryStream(nullptr, 0);
        CreateTriangleMeshStream(this, false, identity, kNoScaleTransform, *m_CookedTriangleStream);
    }
    if ((m_MeshUsageFlags & kCookConvexOnThreadedLoad) != 0)
    {
        delete m_CookedConvexStream;
        m_CookedConvexStream = new MemoryStream(nullptr, 0);
        CreateTriangleMeshStream(this, true, identity, kNoScaleTransform, *m_CookedConvexStream);
    }
}

// ---------------------------------------------------------------------------
// Users and messages

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    MeshUsersList::iterator i = m_ObjectUsers.begin();
    while (i != m_ObjectUsers.end())
    {
        // The receiver may unlink its own node.
        MeshUsersList::iterator next = i;
        // The step is taken before the message goes out. This covers a receiver that removes its
        // own node, but not one that removes the node after it, which next already points to.
        ++next;
        if (Object* user = i->GetData())
            Torvu::SendMessageDirect(*user, message, data);
        i = next;
    }
}

void Mesh::NotifyIntermediateUsers(IntermediateNotify kind)
{
    // A changed bounding box needs nothing of a one-frame renderer.
    if (kind != kIntermediateMeshDeleted)
        return;
    // Tested before the service is looked up, so a mesh without one-frame renderers can be deleted
    // when no renderer layer is installed.
    if (m_IntermediateUsers.empty())
        return;
    // One-frame renderers come from the renderers' layer, which installs the
    // service that tells them.
    AssertReturnMsg(IsServiceInstalled<MeshRenderers>(),
                    "A mesh drawn by one-frame renderers is deleted, and no renderer layer is installed to tell them");
    MeshRenderers& renderers = GetService<MeshRenderers>();
    IntermediateUsersList::iterator i = m_IntermediateUsers.begin();
    while (i != m_IntermediateUsers.end())
    {
        IntermediateUsersList::iterator next = i;
        ++next;
        if (i->GetData() != nullptr)
            renderers.IntermediateMeshDeleted(*i->GetData());
        i = next;
    }
}

// Called after the channels or indices have changed. The arguments only choose which device data
// is refreshed; the derived bone tables are dropped and users are told even when both are false.
void Mesh::SetChannelsDirty(bool vertices, bool indices)
{
    SetDirty();
    // Every change of the bone weights (and of the vertex count, which
    // resizes them) comes through here: the derived tables go with them.
    m_MaxBoneIndex = -2;
    m_CachedSkin1.clear();
    m_CachedSkin2.clear();
    if (vertices)
        m_VerticesDirty = true;
    if (indices)
        m_IndicesDirty = true;
    // Sent last, so a receiver that asks for render data or bone tables at once already finds the
    // dirty flags set and the old tables gone.
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    SetDirty();
    NotifyObjectUsers(kDidModifyBounds);
    NotifyIntermediateUsers(kIntermediateBoundsChanged);
}

// Null for a submesh number out of range or an empty index buffer. The bytes are viewed as 16-bit
// whatever the mesh's index width is, so callers must check GetUse16BitIndices first. The pointer
// lasts only until the index buffer changes.
const std::uint16_t* Mesh::GetSubMeshBuffer16(int submesh) const
{
    if (submesh < 0 || submesh >= GetSubMeshCount() || m_IndexBuffer.empty())
        return nullptr;
    return reinterpret_cast<const std::uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[submesh].firstByte);
}

// ---------------------------------------------------------------------------
// Stored form

namespace
{
// Reverses each index in place: at size 2 the bytes 34 12 become 12 34. Bytes at the end that do
// not fill a whole index are left alone.
void ByteSwapIndices(std::vector<std::uint8_t>& buffer, int indexSize)
{
    const size_t count = buffer.size() / indexSize;
    std::uint8_t* p = buffer.data();
    for (size_t i = 0; i < count; i++, p += indexSize)
        std::reverse(p, p + indexSize);
}

// Colour words keep their bytes in stored order (r, g, b, a) in either byte
// order, but a swapping transfer reverses every 32-bit word; undo that.
void ReverseColorBytes(std::vector<ColorRGBA32>& colors)
{
    // A colour stored as 1, 2, 3, 4 arrives from a swapping read as 4, 3, 2, 1 and is turned back
    // here. When writing, the reversal comes first and the transfer's own swap cancels it.
    for (ColorRGBA32& c : colors)
        c = ColorRGBA32(c.a, c.b, c.g, c.r);
}
} // namespace

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    // Must come before the index buffer, since GetIndexSize depends on it when the bytes are
    // swapped after reading.
    transfer.Transfer(m_Use16BitIndices, "m_Use16BitIndices", kHideInEditorMask);

    // The index buffer travels as bytes, so no transfer swaps it: a writer that
    // produces the other byte order stores a swapped copy, and readers of the
    // other byte order swap it back at the width read just before.
    if (transfer.IsWriting() && transfer.ConvertEndianess())
    {
        // The swap works on a copy, because the mesh stays in use after it is written and its own
        // indices must keep the native byte order.
        std::vector<std::uint8_t> swapped = m_IndexBuffer;
        ByteSwapIndices(swapped, GetIndexSize());
        transfer.Transfer(swapped, "m_IndexBuffer", kHideInEditorMask);
    }
    else
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
    // The byte array may end off a four-byte boundary: three 16-bit indices take 6 bytes.
    transfer.Align();
    if (transfer.IsReading() && transfer.ConvertEndianess())
        ByteSwapIndices(m_IndexBuffer, GetIndexSize());

    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    transfer.Transfer(m_Vertices, "m_Vertices", kHideInEditorMask);
    transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
    transfer.Transfer(m_UV, "m_UV", kHideInEditorMask);
    transfer.Transfer(m_UV1, "m_UV1", kHideInEditorMask);
    transfer.Transfer(m_TangentSpace, "m_TangentSpace", kHideInEditorMask);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);

    if (transfer.IsWriting() && transfer.ConvertEndianess())
    {
        std::vector<ColorRGBA32> reversed = m_Colors;
        ReverseColorBytes(reversed);
        transfer.Transfer(reversed, "m_Colors", kHideInEditorMask);
    }
    else
        transfer.Transfer(m_Colors, "m_Colors", kHideInEditorMask);
    if (transfer.IsReading() && transfer.ConvertEndianess())
        ReverseColorBytes(m_Colors);

    transfer.Transfer(m_CollisionTriangles, "m_CollisionTriangles", kHideInEditorMask);
    transfer.Transfer(m_CollisionVertexCount, "m_CollisionVertexCount", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);

    // The old layout has its indices in m_LODData, so whatever the index buffer and submeshes hold
    // at this point is replaced from there.
    if (transfer.IsOldVersion(1))
    {
        std::vector<DeprecatedLOD> lods;
        transfer.Transfer(lods, "m_LODData", kHideInEditorMask);
        LoadDeprecatedMeshData(lods);
    }

    if (transfer.IsReading())
    {
        // Runs after the upgrade, so that submeshes built from old data pass the same checks as
        // those read directly.
        ValidateLoadedData();
        // The device may still hold the old index pointer: hand the new data
        // over at the next draw.
        m_VerticesDirty = true;
        m_IndicesDirty = true;
    }
}

void Mesh::LoadDeprecatedMeshData(std::vector<DeprecatedLOD>& lods)
{
    // Old faces and strips hold 16-bit indices only, so the width is set before anything is
    // stored. Without any level of detail the mesh ends up with no submeshes.
    m_Use16BitIndices = 1;
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
    if (lods.empty())
        return;

    std::vector<DeprecatedMeshData>& meshData = lods[0].m_MeshData;
    // The submeshes have to exist before the loop fills them by number.
    SetSubMeshCount(static_cast<int>(meshData.size()));
    for (size_t i = 0; i < meshData.size(); i++)
    {
        DeprecatedMeshData& data = meshData[i];
        if (!data.faces.empty())
        {
            // Faces are flattened into a plain index list: (0, 1, 2) and (2, 1, 3) become 0, 1, 2,
            // 2, 1, 3.
            std::vector<std::uint16_t> indices;
            indices.reserve(data.faces.size() * 3);
            for (const Face& face : data.faces)
            {
                indices.push_back(face.v1);
                indices.push_back(face.v2);
                indices.push_back(face.v3);
            }
            SetTrianglesComplex(indices.data(), static_cast<unsigned>(indices.size()), static_cast<unsigned>(i),
                                k16BitIndices);
        }
        else
        {
            // An entry with neither faces nor strips also comes here and passes a count of zero,
            // which keeps the later entries at their own submesh numbers.
            SetTrianglesComplex(data.strips.data(), static_cast<unsigned>(data.strips.size()), static_cast<unsigned>(i),
                                k16BitIndices | kTriangleStrip);
        }
    }
}

namespace
{
// An empty channel means that the mesh does not have it, which is valid. Any other size than the
// vertex count breaks the rule of one element per vertex, so the whole channel goes rather than
// being cut or padded.
template<class T>
void DropBadChannel(std::vector<T>& channel, size_t vertexCount, const char* channelName, const Mesh& mesh)
{
    if (channel.empty() || channel.size() == vertexCount)
        return;
    ErrorStringObject(Format("Mesh '%s': the stored %s has %d elements for %d vertices; it is dropped.", mesh.GetName(),
                             channelName, static_cast<int>(channel.size()), static_cast<int>(vertexCount)),
                      &mesh);
    channel.clear();
}
} // namespace

// Takes the vertex count as given and fits everything else to it. The order matters: submeshes are
// repaired before the triangle counts are derived from them, and before the collision list may be
// rebuilt from them.
void Mesh::ValidateLoadedData()
{
    const size_t vertexCount = m_Vertices.size();
    DropBadChannel(m_Skin, vertexCount, "bone weights", *this);
    DropBadChannel(m_UV, vertexCount, "uv", *this);
    DropBadChannel(m_UV1, vertexCount, "uv1", *this);
    DropBadChannel(m_Colors, vertexCount, "colors", *this);
    DropBadChannel(m_TangentSpace, vertexCount, "normals and tangents", *this);

    // Bone indices address the bind poses (and the renderer's bones, one per
    // bind pose). A mesh without bind poses takes its skinned renderer's, so
    // only that renderer can check its indices, which it does before every
    // skinning.
    const std::int32_t boneCount = static_cast<std::int32_t>(m_BindPose.size());
    if (!m_BindPose.empty())
    {
        for (const BoneInfluence& influence : m_Skin)
        {
            bool valid = true;
            // All four slots are checked, whatever their weights are. With 20 bind poses the valid
            // indices are 0 to 19.
            for (int j = 0; j < 4; j++)
                valid = valid && influence.boneIndex[j] >= 0 && influence.boneIndex[j] < boneCount;
            if (!valid)
            {
                ErrorStringObject(Format("Mesh '%s': bone weights refer to bones outside its %d bind poses; they are "
                                         "dropped.",
                                         GetName(), boneCount),
                                  this);
                // One bad influence drops the bone weights of the whole mesh, since the channel
                // must be full or empty. The loop has to stop here because clearing the vector
                // invalidates its iterators.
                m_Skin.clear();
                break;
            }
        }
    }

    // Every submesh must lie inside the index buffer, on whole indices, and
    // refer only to existing vertices. A bad one is left empty; the good
    // ones are packed back to back again.
    const std::uint32_t width = static_cast<std::uint32_t>(GetIndexSize());
    const std::uint64_t bufferSize = m_IndexBuffer.size();
    bool rebuild = false;
    std::vector<bool> keep(m_SubMeshes.size(), true);
    // Where the next submesh must start if the buffer is tightly packed. With 16-bit indices, a
    // first submesh of 6 indices ends at byte 12; a second one starting at byte 16 leaves a gap
    // and causes a rebuild. A rejected submesh does not move this value.
    std::uint64_t expectedFirstByte = 0;
    for (size_t i = 0; i < m_SubMeshes.size(); i++)
    {
        const SubMesh& submesh = m_SubMeshes[i];
        // Computed in 64 bits because a stored count can wrap 32: 0x80000000 indices of two bytes
        // would come out as 0 bytes and pass the range test.
        const std::uint64_t end =
            static_cast<std::uint64_t>(submesh.firstByte) + static_cast<std::uint64_t>(submesh.indexCount) * width;
        bool valid = submesh.firstByte % width == 0 && end <= bufferSize;
        if (valid)
        {
            // The indices are read only once the range is known to lie inside the buffer. The
            // limit is exclusive, so a mesh of 8 vertices allows 0 to 7.
            const std::uint8_t* first = m_IndexBuffer.data() + submesh.firstByte;
            const std::uint32_t limit = static_cast<std::uint32_t>(vertexCount);
            valid = IndicesBelow(first, width == 2, submesh.indexCount, limit);
        }
        if (!valid)
        {
            ErrorStringObject(Format("Mesh '%s': submesh %d (first byte %u, %u indices) lies outside its index "
                                     "buffer of %d bytes or refers to vertices outside its %d vertices; it is left "
                                     "empty.",
                                     GetName(), static_cast<int>(i), submesh.firstByte, submesh.indexCount,
                                     static_cast<int>(bufferSize), static_cast<int>(vertexCount)),
                              this);
            keep[i] = false;
            rebuild = true;
        }
        else if (submesh.firstByte != expectedFirstByte)
            rebuild = true;
        if (keep[i])
            expectedFirstByte = end;
    }
    // Bytes left over after the last kept submesh also cause a rebuild, which drops them.
    if (expectedFirstByte != bufferSize)
        rebuild = true;

    if (rebuild)
    {
        // Packing goes into a new buffer because stored submeshes may overlap or be out of order,
        // and moving them in place could overwrite bytes that are still to be copied.
        std::vector<std::uint8_t> packed;
        packed.reserve(static_cast<size_t>(expectedFirstByte));
        for (size_t i = 0; i < m_SubMeshes.size(); i++)
        {
            SubMesh& submesh = m_SubMeshes[i];
            const std::uint32_t firstByte = static_cast<std::uint32_t>(packed.size());
            if (keep[i])
            {
                const std::uint8_t* first = m_IndexBuffer.data() + submesh.firstByte;
                packed.insert(packed.end(), first, first + static_cast<size_t>(submesh.indexCount) * width);
            }
            else
            {
                // The rejected submesh keeps its slot, so the numbers of those after it do not
                // shift. It gets the current end of the packed data as its start, the same place
                // where the next submesh begins.
                submesh.indexCount = 0;
                submesh.isTriStrip = 0;
            }
            // Written only after the copy above, which still needs the old start in the old
            // buffer.
            submesh.firstByte = firstByte;
        }
        m_IndexBuffer.swap(packed);
    }

    // Derived counts are recomputed rather than trusted: drawing a strip
    // goes by its triangle count.
    for (SubMesh& submesh : m_SubMeshes)
    {
        const std::uint8_t* first = m_IndexBuffer.data() + submesh.firstByte;
        submesh.triangleCount = SubMeshTriangleCount(first, width == 2, submesh.indexCount, submesh.isTriStrip != 0);
    }

    // The collision list goes straight to the kit: whole triangles of
    // existing vertices only, with its vertex count matching.
    const bool collisionValid = m_CollisionTriangles.size() % 3 == 0 &&
                                IndicesBelow(m_CollisionTriangles.data(), false, m_CollisionTriangles.size(),
                                             static_cast<std::uint32_t>(vertexCount));
    // Compared with the stored count even when the list itself is sound, since cooking passes that
    // count to the kit as the number of points.
    const std::int32_t expectedCount = ReferencedVertexCount(m_CollisionTriangles);
    if (!collisionValid || m_CollisionVertexCount != expectedCount)
    {
        if (!collisionValid)
            ErrorStringObject(Format("Mesh '%s': the stored collision triangles refer to vertices outside its %d "
                                     "vertices; they are rebuilt from the submeshes.",
                                     GetName(), static_cast<int>(vertexCount)),
                              this);
        // A sound list with a wrong count needs only the count corrected. A bad list is rebuilt
        // from the submeshes, which have been repaired by now.
        if (collisionValid)
            m_CollisionVertexCount = expectedCount;
        else
            RebuildCollisionTriangles();
    }
}

// ---------------------------------------------------------------------------
// Physics-kit meshes

bool Mesh::CreateTriangleMeshStream(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type,
                                    MemoryStream& out)
{
    // Nothing can be cooked from a missing mesh, from fewer than three collision indices or from a
    // list that refers to no vertices; out is left untouched then.
    if (mesh == nullptr || mesh->m_CollisionTriangles.size() < 3 || mesh->m_CollisionVertexCount == 0)
        return false;
    // Loading keeps the count within the vertices; geometry changes after the
    // last rebuild may not have.
    const std::uint32_t vertexCount =
        std::min<std::uint32_t>(mesh->m_CollisionVertexCount, static_cast<std::uint32_t>(mesh->m_Vertices.size()));
    // True exactly when the minimum above cut the count down. With a collision count of 10 and 8
    // vertices left, 8 is less than 10 and cooking is refused, because the triangles could point
    // past the vertices.
    if (vertexCount < static_cast<std::uint32_t>(mesh->m_CollisionVertexCount))
        return false;

    // Declared outside the branch because the description points into it until CookMesh returns.
    std::vector<Vector3f> scaled;
    const Vector3f* points = mesh->m_Vertices.data();
    // The matrix matters only for the scaled types; otherwise the kit reads the mesh's own
    // vertices without a copy.
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
    {
        scaled.resize(vertexCount);
        TransformPoints3x3(matrix, mesh->m_Vertices.data(), scaled.data(), static_cast<int>(vertexCount));
        points = scaled.data();
    }

    KitMeshDescription description;
    description.convex = convex;
    description.numVertices = vertexCount;
    description.numTriangles = static_cast<std::uint32_t>(mesh->m_CollisionTriangles.size() / 3);
    description.points = points;
    description.triangles = mesh->m_CollisionTriangles.data();
    description.flags = convex ? KitMeshDescription::kComputeConvex : 0;

    // The kit refuses a mesh of one triangle: hand it the triangle twice.
    static std::uint32_t sSingleTriangle[6];
    static std::uint32_t sSingleConvexTriangle[6];
    if (mesh->m_CollisionTriangles.size() == 3)
    {
        std::uint32_t* six = convex ? sSingleConvexTriangle : sSingleTriangle;
        // The index wraps after three, so a triangle (4, 7, 9) is written as 4, 7, 9, 4, 7, 9 and
        // counts as two.
        for (int i = 0; i < 6; i++)
            six[i] = mesh->m_CollisionTriangles[i % 3];
        description.triangles = six;
        description.numTriangles = 2;
    }
    // An odd number of negative axes mirrors the points and so reverses each triangle's winding;
    // the flag turns the normals back to the outer side.
    if ((type & kOddNegativeScaleTransform) != 0)
        description.flags |= KitMeshDescription::kFlipNormals;
    return GetService<MeshPhysics>().CookMesh(description, out);
}

// Does at once what threaded loading splits in two: it cooks into a stream and makes the kit mesh
// from it. The result's type depends on convex, and void* does not carry it, so a caller must cast
// according to the flag it passed.
void* Mesh::CreateTriangleMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type)
{
    MemoryStream stream(nullptr, 0);
    if (!CreateTriangleMeshStream(mesh, convex, matrix, type, stream))
        return nullptr;
    MeshPhysics& physics = GetService<MeshPhysics>();
    if (convex)
        return physics.CreateConvexMesh(stream);
    return physics.CreateTriangleMesh(stream);
}

// Made on first use and then returned unchanged as long as the pointer is set. The mesh owns it
// and its destructor releases it, so callers must not. A failure is not remembered: the pointer
// stays null and the next call cooks again.
NxTriangleMesh* Mesh::GetSharedNxMesh()
{
    if (m_NxTriangleMesh != nullptr)
        return m_NxTriangleMesh;
    Matrix4x4f identity;
    identity.SetIdentity();
    m_NxTriangleMesh = static_cast<NxTriangleMesh*>(CreateTriangleMesh(this, false, identity, kNoScaleTransform));
    return m_NxTriangleMesh;
}

NxConvexMesh* Mesh::GetSharedNxConvexMesh()
{
    if (m_NxConvexMesh != nullptr)
        return m_NxConvexMesh;
    Matrix4x4f identity;
    identity.SetIdentity();
    // The cast relies on the true passed for convex, which makes CreateTriangleMesh return the
    // convex type. This pointer is cached separately from the triangle mesh, so one mesh can hold
    // both.
    m_NxConvexMesh = static_cast<NxConvexMesh*>(CreateTriangleMesh(this, true, identity, kNoScaleTransform));
    return m_NxConvexMesh;
}

IMPLEMENT_CLASS(Mesh, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Mesh)
