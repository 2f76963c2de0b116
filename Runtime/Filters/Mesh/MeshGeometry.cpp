// The operations that change or read a mesh's geometry.

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshIndices.h"
#include "Runtime/Filters/Mesh/Stripify.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/SerializeFiles/ObjectCopyUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kSourceFile = "Runtime/Filters/Mesh/LodMesh";

// Each refusal is reported with its own line.
#define MeshError(message) DebugStringToFile(message, 0, kSourceFile, __LINE__, kError, nullptr)
#define MeshErrorObject(message, context) DebugStringToFile(message, 0, kSourceFile, __LINE__, kError, context)

// Widens either index format to 32 bits, so callers need only one loop. The index i counts
// elements, not bytes.
std::uint32_t ReadIndex(const void* indices, bool sixteenBit, size_t i)
{
    if (sixteenBit)
        return static_cast<const std::uint16_t*>(indices)[i];
    return static_cast<const std::uint32_t*>(indices)[i];
}

template<class T>
void AssignChannel(std::vector<T>& channel, const T* data, int count)
{
    channel.assign(data, data + count);
}
} // namespace

// ---------------------------------------------------------------------------
// Channels

bool Mesh::CheckChannelSize(int count, const char* message) const
{
    // Every non-empty per-vertex channel has to match the vertex count, so vertices must be set
    // before the channels.
    if (count == GetVertexCount())
        return true;
    MeshError(message);
    return false;
}

// Replaces the positions and keeps the other per-vertex channels at the same length. All refusals
// come before the first change, so a call that returns false leaves the mesh as it was.
bool Mesh::SetVertices(const Vector3f* vertices, unsigned count)
{
    // With an unchanged count the indices and channels still fit, so the positions are overwritten
    // in place. The bounds are not recomputed on this path.
    if (count == m_Vertices.size())
    {
        if (count > 0)
            std::memcpy(m_Vertices.data(), vertices, count * sizeof(Vector3f));
        SetChannelsDirty(true, false);
        return true;
    }
    if (count > kMaxVertexCount)
    {
        MeshError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return false;
    }
    const int width = GetIndexSize();
    const size_t indexCount = m_IndexBuffer.size() / width;
    // Shrinking must not leave a triangle pointing past the end: going from 100 vertices to 50 is
    // refused while any index is 50 or more.
    if (!IndicesBelow(m_IndexBuffer.data(), width == 2, indexCount, count))
    {
        MeshError("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced "
                  "by the triangles array.");
        return false;
    }

    // Only channels in use are resized; an empty one stays empty, meaning absent. Added vertices
    // get zero UVs and white, or repeat the last vertex's weights and tangent space: growing from
    // 4 to 6 gives vertices 4 and 5 the values of vertex 3.
    if (!m_UV.empty())
        m_UV.resize(count, Vector2f(0, 0));
    if (!m_UV1.empty())
        m_UV1.resize(count, Vector2f(0, 0));
    if (!m_Colors.empty())
        m_Colors.resize(count, ColorRGBA32(255, 255, 255, 255));
    if (!m_Skin.empty())
    {
        const BoneInfluence last = m_Skin.back();
        m_Skin.resize(count, last);
    }
    if (!m_TangentSpace.empty())
    {
        const Tangent last = m_TangentSpace.back();
        m_TangentSpace.resize(count, last);
    }

    // Must be read before the assignment. Only the first fill computes the bounds here; later
    // changes keep the present ones until RecalculateBounds is called.
    const bool wasEmpty = m_Vertices.empty();
    m_Vertices.assign(vertices, vertices + count);
    if (wasEmpty)
        RecalculateBounds();
    SetChannelsDirty(true, true);
    return true;
}

namespace
{
// Normals and tangents share one array. When only one of them is supplied, this value fills the
// other for newly created elements.
const Tangent kDefaultTangent(Vector3f(0, 1, 0), Vector3f(1, 0, 0), 1.0f);
}

bool Mesh::SetNormals(const Vector3f* normals, int count)
{
    if (normals == nullptr || count == 0)
    {
        // Removing the normals removes the tangents too, since both live in the same elements.
        m_TangentSpace.clear();
        SetChannelsDirty(true, false);
        return true;
    }
    if (!CheckChannelSize(count, "Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                                 "Mesh.vertices array."))
        return false;
    // Elements that already exist keep their tangent and handedness; only the normal is replaced
    // below.
    m_TangentSpace.resize(count, kDefaultTangent);
    for (int i = 0; i < count; i++)
        m_TangentSpace[i].normal = normals[i];
    SetChannelsDirty(true, false);
    return true;
}

// Takes four floats per vertex, x, y, z and handedness, with count in vertices: vertex 2 is read
// from floats 8 to 11. Normals already set are kept, but passing null or a count of 0 clears them
// along with the tangents.
bool Mesh::SetTangents(const float* tangents, int count)
{
    if (tangents == nullptr || count == 0)
    {
        m_TangentSpace.clear();
        SetChannelsDirty(true, false);
        return true;
    }
    if (!CheckChannelSize(count, "Mesh.tangents is out of bounds. The supplied array needs to be the same size as "
                                 "the Mesh.vertices array."))
        return false;
    m_TangentSpace.resize(count, kDefaultTangent);
    for (int i = 0; i < count; i++)
    {
        m_TangentSpace[i].tangent = Vector3f(tangents[i * 4 + 0], tangents[i * 4 + 1], tangents[i * 4 + 2]);
        m_TangentSpace[i].handedness = tangents[i * 4 + 3];
    }
    SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetUV(const Vector2f* uv, int count)
{
    // Null or a count of 0 removes the channel and still counts as success, so the size check
    // applies only to real data.
    if (uv == nullptr || count == 0)
        m_UV.clear();
    else if (!CheckChannelSize(count, "Mesh.uv is out of bounds. The supplied array needs to be the same size as the "
                                      "Mesh.vertices array."))
        return false;
    else
        AssignChannel(m_UV, uv, count);
    SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetUV1(const Vector2f* uv, int count)
{
    if (uv == nullptr || count == 0)
        m_UV1.clear();
    else if (!CheckChannelSize(count, "Mesh.uv1 is out of bounds. The supplied array needs to be the same size as "
                                      "the Mesh.vertices array."))
        return false;
    else
        AssignChannel(m_UV1, uv, count);
    SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetColors(const ColorRGBAf* colors, int count)
{
    if (colors == nullptr || count == 0)
        m_Colors.clear();
    else if (!CheckChannelSize(count, "Mesh.colors is out of bounds. The supplied array needs to be the same size as "
                                      "the Mesh.vertices array."))
        return false;
    else
    {
        // The channel stores packed ColorRGBA32 values, so each float colour is converted rather
        // than copied as a block.
        m_Colors.resize(count);
        for (int i = 0; i < count; i++)
            m_Colors[i] = ColorRGBA32(colors[i]);
    }
    SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, int count)
{
    if (weights == nullptr || count == 0)
        m_Skin.clear();
    else if (!CheckChannelSize(count, "Mesh.boneWeights is out of bounds. The supplied array needs to be the same "
                                      "size as the Mesh.vertices array."))
        return false;
    else
    {
        // The skinning indexes its bone matrices with these; a negative one
        // would read before them.
        for (int i = 0; i < count; i++)
        {
            // All weights are checked before any is stored, so a bad index in the last vertex
            // still leaves the old skin intact.
            for (int j = 0; j < 4; j++)
            {
                if (weights[i].boneIndex[j] < 0)
                {
                    MeshError("Mesh.boneWeights has a negative bone index.");
                    return false;
                }
            }
        }
        AssignChannel(m_Skin, weights, count);
    }
    // These tables are derived from m_Skin and would otherwise go on describing the old weights,
    // even after the skin is removed.
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    SetChannelsDirty(false, false);
    return true;
}

// The count is not compared with the vertex count, as bind poses belong to bones and not to
// vertices.
void Mesh::SetBindposes(const Matrix4x4f* poses, int count)
{
    if (poses == nullptr || count <= 0)
        m_BindPose.clear();
    else
        m_BindPose.assign(poses, poses + count);
    SetDirty();
}

// ---------------------------------------------------------------------------
// Triangles and submeshes

bool Mesh::SetTrianglesComplex(const void* indices, unsigned count, unsigned submeshIndex, int flags)
{
    // Replaces one submesh's indices inside the shared index buffer and shifts the submeshes
    // behind it. Everything is validated before the buffer is touched. The input must not point
    // into m_IndexBuffer, because resizing it can move or overwrite those bytes.
    if (submeshIndex >= m_SubMeshes.size())
    {
        MeshError("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    const bool strip = (flags & kTriangleStrip) != 0;
    // A list needs three indices per triangle; a strip may have any length.
    if (!strip && count % 3 != 0)
    {
        MeshError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    const bool input16 = (flags & k16BitIndices) != 0;
    if (count > 0 && indices == nullptr)
    {
        MeshError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return false;
    }
    const std::uint32_t vertexCount = static_cast<std::uint32_t>(m_Vertices.size());
    if (!IndicesBelow(indices, input16, count, vertexCount))
    {
        MeshError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return false;
    }

    // The stored width belongs to the mesh and may differ from the width of the input.
    const int width = GetIndexSize();
    SubMesh& submesh = m_SubMeshes[submeshIndex];
    // Byte difference between the new and old contents, signed so that shrinking comes out
    // negative. With 16-bit storage, going from 6 indices to 12 gives 2 * (12 - 6) = 12 bytes to
    // insert; going back gives -12 to erase.
    const std::int64_t delta =
        static_cast<std::int64_t>(width) * (static_cast<std::int64_t>(count) - submesh.indexCount);
    // The room is made or removed at the submesh's start. Which of its old bytes survive does not
    // matter, as the loop below overwrites them all.
    std::vector<std::uint8_t>::iterator at = m_IndexBuffer.begin() + submesh.firstByte;
    if (delta <= 0)
        m_IndexBuffer.erase(at, at + static_cast<size_t>(-delta));
    else
        m_IndexBuffer.insert(at, static_cast<size_t>(delta), 0);

    submesh.indexCount = count;
    // The code here tests this only against zero, so any non-zero value means a strip.
    submesh.isTriStrip = strip ? 2 : 0;
    // Submeshes lie back to back in order, so each start follows from the one before it. This
    // needs the new indexCount to be in place already.
    for (size_t i = submeshIndex + 1; i < m_SubMeshes.size(); i++)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + width * m_SubMeshes[i - 1].indexCount;

    // Taken only after the insert or erase, since growing the vector may move its storage.
    std::uint8_t* destination = m_IndexBuffer.data() + submesh.firstByte;
    for (unsigned i = 0; i < count; i++)
    {
        const std::uint32_t index = ReadIndex(indices, input16, i);
        if (width == 2)
        {
            // Narrowing loses nothing as long as the vertex count fits 16 bits: the index was
            // checked against that count, and SetVertices holds it to kMaxVertexCount.
            const std::uint16_t narrow = static_cast<std::uint16_t>(index);
            std::memcpy(destination + i * 2, &narrow, 2);
        }
        else
            std::memcpy(destination + i * 4, &index, 4);
    }

    submesh.triangleCount = SubMeshTriangleCount(destination, width == 2, count, strip);

    // Has to come after the index data and submesh records are complete, because the rebuild reads
    // all submeshes back.
    if ((flags & kRebuildCollisionTriangles) != 0)
        RebuildCollisionTriangles();
    SetChannelsDirty(false, true);
    return true;
}

bool Mesh::SetTriangles(const std::uint16_t* indices, unsigned count, unsigned submesh, bool strip)
{
    // The flags differ from the 32-bit overload by the 16-bit input bit, and 7 differs from 5 by
    // the strip bit. Collision triangles are rebuilt in both overloads.
    return SetTrianglesComplex(indices, count, submesh, strip ? 7 : 5);
}

bool Mesh::SetTriangles(const std::uint32_t* indices, unsigned count, unsigned submesh, bool strip)
{
    return SetTrianglesComplex(indices, count, submesh, strip ? 6 : 4);
}

void Mesh::SetSubMeshCount(int count)
{
    if (count < 0)
        return;
    const size_t n = static_cast<size_t>(count);
    if (n == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (n < m_SubMeshes.size())
    {
        // The first dropped submesh marks where the kept data ends, so its start is read before
        // the record goes. With starts 0, 12 and 36, reducing to one submesh leaves 12 bytes.
        m_IndexBuffer.resize(m_SubMeshes[n].firstByte);
        m_SubMeshes.resize(n);
    }
    else if (n > m_SubMeshes.size())
    {
        SubMesh added;
        // New submeshes are empty and all start at the end of the buffer. Filling one later moves
        // the starts of those behind it.
        added.firstByte = static_cast<std::uint32_t>(m_IndexBuffer.size());
        m_SubMeshes.resize(n, added);
    }
}

void Mesh::AppendTriangles(TemporaryIndexContainer& triangles, unsigned submeshIndex) const
{
    // Adds to the container without clearing it, which lets GetTriangles join several submeshes. A
    // bad submesh index is logged and adds nothing.
    if (submeshIndex >= m_SubMeshes.size())
    {
        MeshError("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& submesh = m_SubMeshes[submeshIndex];
    if (submesh.indexCount == 0)
        return;
    const std::uint8_t* first = m_IndexBuffer.data() + submesh.firstByte;
    const int count = static_cast<int>(submesh.indexCount);
    if (submesh.isTriStrip != 0)
    {
        // Strips are unfolded so that callers see plain triples. Joining submeshes relies on
        // Destripify adding to the container as the list path does.
        if (GetIndexSize() == 2)
            Destripify(reinterpret_cast<const std::uint16_t*>(first), count, triangles);
        else
            Destripify(reinterpret_cast<const std::uint32_t*>(first), count, triangles);
        return;
    }
    triangles.reserve(triangles.size() + count);
    for (int i = 0; i < count; i++)
        triangles.push_back(ReadIndex(first, GetIndexSize() == 2, i));
}

void Mesh::GetTriangles(TemporaryIndexContainer& triangles, unsigned submesh) const
{
    triangles.clear();
    AppendTriangles(triangles, submesh);
}

void Mesh::GetTriangles(TemporaryIndexContainer& triangles) const
{
    // Cleared once, before the loop; the result holds the submeshes in order, with no mark where
    // one ends.
    triangles.clear();
    for (size_t i = 0; i < m_SubMeshes.size(); i++)
        AppendTriangles(triangles, static_cast<unsigned>(i));
}

void Mesh::GetStrips(TemporaryIndexContainer& strip, unsigned submeshIndex) const
{
    // Cleared before the checks, so a refused call leaves an empty strip and not the caller's old
    // contents.
    strip.clear();
    if (submeshIndex >= m_SubMeshes.size())
    {
        MeshError("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& submesh = m_SubMeshes[submeshIndex];
    // The indices are handed out as stored, without unfolding, so a triangle list cannot be
    // answered here.
    if (submesh.isTriStrip == 0)
    {
        MeshError("Failed getting triangle strip, triangle indices are not stripified. use Optimize to stripify them.");
        return;
    }
    const std::uint8_t* first = m_IndexBuffer.data() + submesh.firstByte;
    strip.reserve(submesh.indexCount);
    for (std::uint32_t i = 0; i < submesh.indexCount; i++)
        strip.push_back(ReadIndex(first, GetIndexSize() == 2, i));
}

bool Mesh::ExtractTriangle(unsigned long index, unsigned long* outIndices) const
{
    // Builds the full triangle list of all submeshes on each call, which is costly inside a loop
    // over triangles.
    TemporaryIndexContainer triangles;
    GetTriangles(triangles);
    // Triangle 2 uses entries 6 to 8 and so needs at least 9. When out of range, outIndices is not
    // written.
    if (index * 3 + 3 > triangles.size())
        return false;
    outIndices[0] = triangles[index * 3 + 0];
    outIndices[1] = triangles[index * 3 + 1];
    outIndices[2] = triangles[index * 3 + 2];
    return true;
}

void Mesh::RebuildCollisionTriangles()
{
    // Keeps a flattened copy of all submeshes as plain triples. The vertex count is taken from
    // that copy, so the list must be refreshed first.
    GetTriangles(m_CollisionTriangles);
    m_CollisionVertexCount = ReferencedVertexCount(m_CollisionTriangles);
}

// ---------------------------------------------------------------------------
// Bounds, normals, optimisation, copies

void Mesh::RecalculateBounds()
{
    // A mesh without vertices gets a box of zero size at the origin.
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (!m_Vertices.empty())
    {
        MinMaxAABB minMax;
        for (const Vector3f& v : m_Vertices)
            minMax.Encapsulate(v);
        bounds.FromMinMaxAABB(minMax);
    }
    SetBounds(bounds);
}

// Sums the face normals at each vertex, then scales the sums to unit length. The out array must
// hold vertexCount elements, and the indices are used unchecked, so all must be below vertexCount.
void CalculateNormals(const Vector3f* vertices, const std::uint32_t* triangles, int vertexCount, int triangleCount,
                      Tangent* out)
{
    // Resets the whole element and not just its normal, so tangents set earlier do not survive.
    for (int i = 0; i < vertexCount; i++)
        out[i] = Tangent();
    for (int t = 0; t < triangleCount; t++)
    {
        const std::uint32_t a = triangles[t * 3 + 0];
        const std::uint32_t b = triangles[t * 3 + 1];
        const std::uint32_t c = triangles[t * 3 + 2];
        // Not normalised: larger triangles weigh more.
        const Vector3f n = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product's length is twice the triangle's area: right-angled legs of 1 and 1
        // add a normal of length 1, legs of 2 and 2 add one of length 4.
        out[a].normal += n;
        out[b].normal += n;
        out[c].normal += n;
    }
    for (int i = 0; i < vertexCount; i++)
    {
        const float sqr = SqrMagnitude(out[i].normal);
        // A vertex in no triangle, or one whose face normals cancel out, has a zero sum; the
        // factor 0 keeps it zero where a division would give infinity. A sum of (0, 0, 4) has
        // square 16 and factor 0.25.
        const float factor = sqr > 0.0f ? 1.0f / std::sqrt(sqr) : 0.0f;
        out[i].normal = out[i].normal * factor;
    }
}

void Mesh::RecalculateNormals()
{
    // Creates the channel if the mesh had none, giving CalculateNormals one element per vertex to
    // write. With no vertices it ends up empty.
    m_TangentSpace.resize(m_Vertices.size());
    if (!m_Vertices.empty())
    {
        TemporaryIndexContainer triangles;
        GetTriangles(triangles);
        CalculateNormals(m_Vertices.data(), triangles.data(), GetVertexCount(), static_cast<int>(triangles.size() / 3),
                         m_TangentSpace.data());
    }
    SetChannelsDirty(true, false);
}

// Recomputes the bounds and turns triangle lists into strips, one submesh at a time, so submesh
// numbers stay the same.
void Mesh::Optimize()
{
    RecalculateBounds();
    for (size_t i = 0; i < m_SubMeshes.size(); i++)
    {
        // Strips are left alone, so a second call does not convert them again.
        if (m_SubMeshes[i].isTriStrip != 0 || m_SubMeshes[i].indexCount == 0)
            continue;
        TemporaryIndexContainer triangles;
        AppendTriangles(triangles, static_cast<unsigned>(i));
        TemporaryIndexContainer strip;
        // When Stripify reports failure, the submesh simply remains a list. The flags 6 say strip
        // with 32-bit input, matching the container's element type, and also rebuild the collision
        // triangles.
        if (Stripify(triangles.data(), static_cast<int>(triangles.size()), strip))
            SetTrianglesComplex(strip.data(), static_cast<unsigned>(strip.size()), static_cast<unsigned>(i), 6);
    }
    SetChannelsDirty(false, true);
}

void Mesh::Clear()
{
    // One empty submesh remains, so triangles can be set for submesh 0 without calling
    // SetSubMeshCount first.
    m_SubMeshes.assign(1, SubMesh());
    m_IndexBuffer.clear();
    // With no vertices left, the next SetVertices that supplies some takes its first-fill path and
    // recomputes the bounds.
    m_Vertices.clear();
    m_UV.clear();
    m_UV1.clear();
    m_Colors.clear();
    m_TangentSpace.clear();
    m_Skin.clear();
    m_CollisionTriangles.clear();
    // The width can be reset without converting anything because the index buffer is already
    // empty.
    m_Use16BitIndices = 1;
    m_CollisionVertexCount = 0;
    SetChannelsDirty(true, true);
}

void Mesh::CopyMesh(Mesh& source, const Matrix4x4f& matrix, Mesh& destination)
{
    destination.m_Vertices.resize(source.m_Vertices.size());
    for (size_t i = 0; i < source.m_Vertices.size(); i++)
        destination.m_Vertices[i] = matrix.MultiplyPoint3(source.m_Vertices[i]);

    // Normals need the inverse transpose to stay perpendicular under uneven scaling: where the
    // matrix scales x by 2, this one scales it by 0.5.
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    destination.m_TangentSpace.resize(source.m_TangentSpace.size());
    for (size_t i = 0; i < source.m_TangentSpace.size(); i++)
    {
        const Tangent& from = source.m_TangentSpace[i];
        Tangent& to = destination.m_TangentSpace[i];
        // The matrix can change the length, so the result is brought back to unit length.
        to.normal = NormalizeSafe(normalMatrix.MultiplyVector3(from.normal));
        to.tangent = NormalizeSafe(normalMatrix.MultiplyVector3(from.tangent));
        to.handedness = from.handedness;
    }

    // The index buffer is raw bytes, readable only with its own width and submesh records, so
    // these three have to be copied together.
    destination.m_Use16BitIndices = source.m_Use16BitIndices;
    destination.m_IndexBuffer = source.m_IndexBuffer;
    destination.m_SubMeshes = source.m_SubMeshes;
    destination.m_Skin = source.m_Skin;
    destination.m_UV = source.m_UV;
    destination.m_UV1 = source.m_UV1;
    destination.m_Colors = source.m_Colors;
    destination.m_LocalAABB = source.m_LocalAABB;
    destination.m_CollisionVertexCount = source.m_CollisionVertexCount;
    destination.m_CollisionTriangles = source.m_CollisionTriangles;
    // The copy's skin tables come from its own weights.
    destination.m_CachedSkin2.clear();
    destination.m_CachedSkin1.clear();
    destination.SetChannelsDirty(true, true);
}

// Returns a mesh that belongs to the owner alone, copying the given one when needed. Ownership is
// matched by instance ID, so a mesh instanced for a different object is copied again.
Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    if (mesh != nullptr && mesh->m_Owner == owner.GetInstanceID())
        return mesh;
    // Outside play mode this is only logged; the copy is still made.
    if (!IsWorldPlaying())
        MeshErrorObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                        "Please use MeshFilter.sharedMesh instead.",
                        &owner);

    Mesh* instance = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kCreateObjectDefault));
    // Without a source the result is a fresh, empty mesh named after the owner, so the caller does
    // not get null merely for having no mesh.
    if (mesh != nullptr)
    {
        CopySerialized(*mesh, *instance);
        instance->SetName((std::string(mesh->GetName()) + " Instance").c_str());
    }
    else
        instance->SetName(owner.GetName());
    // Set after the copy, so that nothing carried over from the source can replace it. This mark
    // is what makes the next call return the same mesh.
    instance->m_Owner = owner.GetInstanceID();
    return instance;
}
