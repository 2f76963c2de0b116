/*
 * Writes meshes to serialized files in memory, reads them back and compares the result. Input
 * comes in three kinds: real meshes written by the class itself, hand-made layouts written with
 * their own type tree by WriteStored, and good files whose bytes are then damaged. ReadBack turns
 * the bytes into a mesh again, and a LogCapture made before the read tells whether loading was
 * silent or reported what it dropped. The parameterised tests run once for each byte order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Fixtures/Mesh/OldMeshLayout.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tests/Filters/Mesh/MeshTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Each mesh read gets an instance ID of its own: 300002, 300004 and so on.
int NextInstanceID()
{
    static int next = 300000;
    next += 2;
    return next;
}

// Marks where the mesh's own fields start: a four-letter name needs no padding.
const char kMarker[] = "msh!";

// Offsets from the end of the name in the quad's streamed form.
enum QuadOffset
{
    // The quad's six 16-bit indices fill 12 bytes, from 8 to 19, so the submesh count follows at
    // 20. The one submesh has four fields of 4 bytes from 24 to 39, with firstByte at 24 and
    // indexCount at 28, and the vertex count comes at 40. A change to the stored layout or to the
    // quad must be followed here.
    kIndexByteCount = 4,
    kFirstIndex = 8,
    kSubMeshCount = 20,
    kIndexCount = 28,
    kVertexCount = 40,
};

std::vector<std::uint8_t> Write(Mesh& mesh, SerializedFileWriter::ByteOrder order)
{
    SerializedFileWriter writer;
    // The first object of a file gets the ID 1, which ReadBack uses as its default.
    EXPECT_EQ(1, writer.AddObject(mesh));
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, order));
    return bytes;
}

// The bytes must stay alive during the call, while the file object ends with it and the mesh
// passes to the caller's holder. The result can be null, so callers check before using it.
MeshHolder ReadBack(const std::vector<std::uint8_t>& bytes, int fileID = 1)
{
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("mesh", bytes.data(), static_cast<int>(bytes.size()), 0)) << file.GetLastError();
    return MeshHolder(static_cast<Mesh*>(file.ReadObject(fileID, NextInstanceID(), kCreateObjectDefault)));
}

size_t FieldsStart(const std::vector<std::uint8_t>& bytes)
{
    const std::uint8_t* marker = reinterpret_cast<const std::uint8_t*>(kMarker);
    // Finds the first place where the name's letters occur; the fields begin right behind its four
    // bytes.
    const auto found = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
    EXPECT_NE(found, bytes.end());
    return static_cast<size_t>(found - bytes.begin()) + 4;
}

// Overwrites four bytes in the host's order and keeps the file's size, so it suits files written
// in that same order.
void PutInt(std::vector<std::uint8_t>& bytes, size_t at, std::int32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

MeshHolder MakeFullMesh(bool use16Bit)
{
    MeshHolder mesh = MakeMesh();
    mesh->SetName(kMarker);
    const Vector3f v[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 2)};
    EXPECT_TRUE(mesh->SetVertices(v, 4));
    mesh->SetSubMeshCount(2);
    const std::uint32_t list[] = {0, 1, 2};
    // 0x0102 is 258 and 258 % 4 is 2, so the strip is 2, 1, 2, 3 and stays within the four
    // vertices.
    const std::uint32_t strip[] = {0x0102 % 4, 1, 2, 3};
    EXPECT_TRUE(mesh->SetTriangles(list, 3, 0, false));
    EXPECT_TRUE(mesh->SetTriangles(strip, 4, 1, true));
    const Vector2f uv[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    const Vector2f uv1[] = {Vector2f(0.5f, 0), Vector2f(1, 0.5f), Vector2f(0, 1), Vector2f(0.25f, 1)};
    EXPECT_TRUE(mesh->SetUV(uv, 4));
    EXPECT_TRUE(mesh->SetUV1(uv1, 4));
    const ColorRGBAf colors[] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                 ColorRGBAf(1, 1, 1, 0)};
    EXPECT_TRUE(mesh->SetColors(colors, 4));
    // Normals come before tangents, because recalculating them would zero tangents that were
    // already set.
    mesh->RecalculateNormals();
    const float tangents[16] = {1, 0, 0, -1, 1, 0, 0, 1, 0, 1, 0, -1, 0, 0, 1, 1};
    EXPECT_TRUE(mesh->SetTangents(tangents, 4));
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    poses[1].Get(0, 3) = 7;
    mesh->SetBindposes(poses, 2);
    BoneInfluence weights[4];
    for (int i = 0; i < 4; i++)
    {
        weights[i].weight[0] = 0.75f;
        weights[i].weight[1] = 0.25f;
        // Bones alternate between 0 and 1, both covered by the two bind poses; on reading, an
        // index past the poses would cost the mesh its whole skin.
        weights[i].boneIndex[1] = i % 2;
    }
    EXPECT_TRUE(mesh->SetBoneWeights(weights, 4));
    mesh->SetMeshUsageFlags(4);
    (void)use16Bit;
    return mesh;
}

// Expects a mesh from MakeFullMesh on the left: it reads four tangent records and the 7 in the
// second bind pose. The sizes are asserted before the loops and raw comparisons that rely on them.
void ExpectSameMesh(const Mesh& a, const Mesh& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetUse16BitIndices(), b.GetUse16BitIndices());
    EXPECT_EQ(a.GetIndexBuffer(), b.GetIndexBuffer());
    ASSERT_EQ(a.GetSubMeshCount(), b.GetSubMeshCount());
    for (int i = 0; i < a.GetSubMeshCount(); i++)
        EXPECT_EQ(0, std::memcmp(&a.GetSubMesh(i), &b.GetSubMesh(i), sizeof(SubMesh)));
    EXPECT_EQ(a.GetVertices(), b.GetVertices());
    EXPECT_EQ(0, std::memcmp(a.GetTangentSpace().data(), b.GetTangentSpace().data(), 4 * sizeof(Tangent)));
    EXPECT_EQ(a.GetUV(), b.GetUV());
    EXPECT_EQ(a.GetUV1(), b.GetUV1());
    EXPECT_EQ(a.GetColors(), b.GetColors());
    ASSERT_EQ(a.GetSkin().size(), b.GetSkin().size());
    EXPECT_EQ(0, std::memcmp(a.GetSkin().data(), b.GetSkin().data(), a.GetSkin().size() * sizeof(BoneInfluence)));
    ASSERT_EQ(a.GetBindposes().size(), b.GetBindposes().size());
    EXPECT_EQ(7.0f, b.GetBindposes()[1].Get(0, 3));
    EXPECT_EQ(a.GetBounds().GetCenter(), b.GetBounds().GetCenter());
    EXPECT_EQ(a.GetBounds().GetExtent(), b.GetBounds().GetExtent());
    EXPECT_EQ(a.GetCollisionTriangles(), b.GetCollisionTriangles());
    EXPECT_EQ(a.GetCollisionVertexCount(), b.GetCollisionVertexCount());
    EXPECT_EQ(a.GetMeshUsageFlags(), b.GetMeshUsageFlags());
}

// A mesh layout of another shape than the class's own, so that the
// type-tree reader takes it; its fields are stored exactly as given.
struct StoredMesh
{
    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 2 keeps the data on the direct path; version 1 would be rebuilt from the old
        // level layout. The width flag is stored ahead of the index bytes because the reader needs
        // it to swap them.
        transfer.SetVersion(2);
        TRANSFER(m_Name);
        TRANSFER(m_Use16BitIndices);
        TRANSFER(m_IndexBuffer);
        // The index buffer is an array of bytes and may end anywhere: 9 bytes, for example, are
        // padded to 12 before the submeshes start.
        transfer.Align();
        TRANSFER(m_SubMeshes);
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
        TRANSFER(m_Colors);
    }
    std::string m_Name = "stored";
    std::int32_t m_Use16BitIndices = 1;
    std::vector<std::uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Vector3f> m_Vertices;
    std::vector<Vector2f> m_UV;
    std::vector<ColorRGBA32> m_Colors;
};

// The tree and the data come from the same Transfer function, so the file describes exactly the
// fields it holds. They are filed under the Mesh class ID, which makes the reader build a Mesh
// from them.
template<class T>
std::vector<std::uint8_t> WriteStored(T& stored, SerializedFileWriter::ByteOrder order)
{
    TypeTree tree;
    GenerateTypeTreeForData(stored, "Mesh", tree, kSerializedFileTypeTree);
    std::vector<std::uint8_t> data;
    WriteDataToVector(stored, data);
    SerializedFileWriter writer;
    EXPECT_EQ(1, writer.AddObjectData(ClassID(Mesh), tree, data));
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, order));
    return bytes;
}
} // namespace

class MeshTransfer : public testing::TestWithParam<SerializedFileWriter::ByteOrder>
{
};

TEST_P(MeshTransfer, WrittenMeshReadsBackWithEveryChannel)
{
    MeshHolder mesh = MakeFullMesh(true);
    // Made after the mesh is built, so what it counts comes from writing and reading.
    LogCapture log;
    MeshHolder read = ReadBack(Write(*mesh, GetParam()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    ExpectSameMesh(*mesh, *read);
}

TEST_P(MeshTransfer, StoredIndicesAreSwappedAtTheWidthReadBeforeThem)
{
    // A file of the other byte order holds index 0x0102 as the bytes 01 02.
    const bool big = GetParam() == SerializedFileWriter::kBigEndian;
    StoredMesh stored;
    // 0x0103 is 259 vertices, which makes 0x0102 = 258 the last valid index.
    stored.m_Vertices.assign(0x0103, Vector3f(0, 0, 0));
    // The buffer is stored as plain bytes that the writer does not swap, so the indices 0x0102, 0
    // and 1 are spelled out here in the file's own byte order.
    stored.m_IndexBuffer = big ? std::vector<std::uint8_t>{0x01, 0x02, 0x00, 0x00, 0x00, 0x01}
                               : std::vector<std::uint8_t>{0x02, 0x01, 0x00, 0x00, 0x01, 0x00};
    SubMesh submesh;
    submesh.indexCount = 3;
    submesh.triangleCount = 1;
    stored.m_SubMeshes.push_back(submesh);
    // Colour words keep their bytes r, g, b, a in either byte order.
    stored.m_Colors.assign(0x0103, ColorRGBA32(1, 2, 3, 4));
    if (big)
    {
        // Giving the word reversed, 4 3 2 1, puts 1 2 3 4 into the file, the same bytes as in the
        // little-endian case.
        for (ColorRGBA32& c : stored.m_Colors)
            c = ColorRGBA32(4, 3, 2, 1); // the writer reverses the word again
    }
    LogCapture log;
    MeshHolder read = ReadBack(WriteStored(stored, GetParam()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    Mesh::TemporaryIndexContainer triangles;
    read->GetTriangles(triangles);
    // Without the swap the first index of a big-endian file would read as 0x0201 = 513, past the
    // 259 vertices.
    EXPECT_EQ((Mesh::TemporaryIndexContainer{0x0102, 0, 1}), triangles);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), read->GetColors()[7]);
}

// Version 1 keeps per-level lists of faces or strips instead of one index buffer. Each mesh data
// entry of the first level becomes a submesh, in the same order.
TEST_P(MeshTransfer, VersionOneIndexDataIsRebuiltIntoSubmeshes)
{
    OldMesh old;
    for (int i = 0; i < 5; i++)
        old.m_Vertices.push_back(Vector3f(static_cast<float>(i), 0, 0));
    OldLOD lod;
    OldMeshData faces;
    faces.faces.push_back(OldFace{0, 1, 2});
    faces.faces.push_back(OldFace{2, 1, 3});
    OldMeshData strip;
    strip.strips = {1, 2, 3, 4};
    lod.m_MeshData = {faces, strip};
    old.m_LODData.push_back(lod);
    old.m_LODData.push_back(OldLOD()); // later levels are ignored

    LogCapture log;
    MeshHolder read = ReadBack(WriteStored(old, GetParam()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_TRUE(read->GetUse16BitIndices());
    ASSERT_EQ(2, read->GetSubMeshCount());
    EXPECT_EQ(0u, read->GetSubMesh(0).isTriStrip);
    EXPECT_EQ(2u, read->GetSubMesh(0).triangleCount);
    EXPECT_EQ(2u, read->GetSubMesh(1).isTriStrip);
    // Two faces make six 16-bit indices, 6 * 2 = 12 bytes, before the strip begins.
    EXPECT_EQ(12u, read->GetSubMesh(1).firstByte) << "contiguous after the first submesh";
    EXPECT_EQ(2u, read->GetSubMesh(1).triangleCount) << "the stored triangle count is not used";
    Mesh::TemporaryIndexContainer triangles;
    read->GetTriangles(triangles);
    // The strip 1 2 3 4 adds (1, 2, 3) and, with the first two indices of (2, 3, 4) swapped, (3,
    // 2, 4).
    EXPECT_EQ((Mesh::TemporaryIndexContainer{0, 1, 2, 2, 1, 3, 1, 2, 3, 3, 2, 4}), triangles);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, MeshTransfer,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

// A new mesh starts with one submesh, so the upgrade has to take that one away as well.
TEST(MeshTransferUpgrade, VersionOneWithoutLevelsHasNoSubmesh)
{
    OldMesh old;
    old.m_Vertices.assign(3, Vector3f(0, 0, 0));
    MeshHolder read = ReadBack(WriteStored(old, SerializedFileWriter::kLittleEndian));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, read->GetSubMeshCount());
}

// The message is the one SetTriangles logs. The refused entry still keeps its place as an empty
// submesh, so the numbering of submeshes matches that of the stored entries.
TEST(MeshTransferUpgrade, VersionOneFacesPastTheVerticesLeaveTheirSubmeshEmpty)
{
    OldMesh old;
    old.m_Vertices.assign(3, Vector3f(0, 0, 0));
    OldLOD lod;
    OldMeshData faces;
    faces.faces.push_back(OldFace{0, 1, 5});
    lod.m_MeshData = {faces};
    old.m_LODData.push_back(lod);
    LogCapture log;
    MeshHolder read = ReadBack(WriteStored(old, SerializedFileWriter::kLittleEndian));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1,
              log.CountExact("Failed setting triangles. Some indices are referencing out of bounds vertices.", kError));
    ASSERT_EQ(1, read->GetSubMeshCount());
    EXPECT_EQ(0u, read->GetSubMesh(0).indexCount);
}

TEST(MeshTransferDamage, HostileGeometryIsRefusedWithAMessage)
{
    MeshHolder quad = MakeQuad();
    quad->SetName(kMarker);
    const std::vector<std::uint8_t> good = Write(*quad, SerializedFileWriter::kLittleEndian);
    const size_t fields = FieldsStart(good);
    // The index case writes two 16-bit indices at once: 0x00010009 gives 9, outside the four
    // vertices, and then 1, the value that was there before. The range case claims 100 * 2 = 200
    // bytes of a 12-byte buffer. The count cases name far more elements than the file has bytes
    // for.
    struct Damage
    {
        const char* what;
        int offset;
        std::int32_t value;
        const char* expected;
    };
    const Damage cases[] = {
        {"an index past the vertex count", kFirstIndex, 0x00010009, "refers to vertices outside its 4 vertices"},
        {"a submesh range past the index buffer", kIndexCount, 100, "lies outside its index buffer"},
        {"a submesh count beyond the remaining bytes", kSubMeshCount, 0x10000000, ""},
        {"a vertex count beyond the remaining bytes", kVertexCount, 0x7FFFFFFF, ""},
        {"an index byte count beyond the remaining bytes", kIndexByteCount, 0x40000000, ""},
    };
    for (const Damage& damage : cases)
    {
        SCOPED_TRACE(damage.what);
        // Each case starts from the good bytes, so damage does not add up.
        std::vector<std::uint8_t> bytes = good;
        PutInt(bytes, fields + damage.offset, damage.value);
        LogCapture log;
        MeshHolder read = ReadBack(bytes);
        // Loading may give up or keep a reduced mesh, but it must report something in either case.
        EXPECT_GT(log.Count(), 0u);
        EXPECT_TRUE(log.Contains(damage.expected)) << log.Dump();
        if (read == nullptr)
            continue;
        // Whatever was kept keeps the invariants.
        const int width = read->GetIndexSize();
        // GetTriangles runs over all submeshes, so an index left outside the vertices in one of
        // them is found here.
        Mesh::TemporaryIndexContainer triangles;
        read->GetTriangles(triangles);
        for (std::uint32_t index : triangles)
            EXPECT_LT(index, static_cast<std::uint32_t>(read->GetVertexCount()));
        for (int i = 0; i < read->GetSubMeshCount(); i++)
            EXPECT_LE(read->GetSubMesh(i).firstByte + read->GetSubMesh(i).indexCount * width,
                      read->GetIndexBuffer().size());
    }
}

TEST(MeshTransferDamage, BadChannelsAndBoneIndicesAreDropped)
{
    StoredMesh stored;
    stored.m_Vertices.assign(3, Vector3f(0, 0, 0));
    stored.m_UV.assign(2, Vector2f(0, 0));
    // Nine bytes: the indices 0, 1 and 2 in the first six, then three stray ones.
    stored.m_IndexBuffer = {0, 0, 1, 0, 2, 0, 0, 0, 1};
    SubMesh good;
    good.indexCount = 3;
    SubMesh unaligned;
    // Byte 3 lies in the middle of an index. The range from 3 to 5 would fit into the nine bytes,
    // so its odd start is what speaks against it.
    unaligned.firstByte = 3;
    unaligned.indexCount = 1;
    stored.m_SubMeshes = {good, unaligned};
    LogCapture log;
    MeshHolder read = ReadBack(WriteStored(stored, SerializedFileWriter::kLittleEndian));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, log.CountExact("Mesh 'stored': the stored uv has 2 elements for 3 vertices; it is dropped.", kError))
        << log.Dump();
    EXPECT_TRUE(log.Contains("submesh 1 (first byte 3, 1 indices)")) << log.Dump();
    EXPECT_TRUE(read->GetUV().empty());
    ASSERT_EQ(2, read->GetSubMeshCount());
    EXPECT_EQ(3u, read->GetSubMesh(0).indexCount);
    // The refused submesh is kept but emptied, and it starts where the good one ends: 3 * 2 = 6.
    EXPECT_EQ(6u, read->GetSubMesh(1).firstByte);
    EXPECT_EQ(0u, read->GetSubMesh(1).indexCount);
    EXPECT_EQ(6u, read->GetIndexBuffer().size()) << "the stray bytes are gone";
}

TEST(MeshTransferDamage, BoneIndicesOutsideTheBindPosesAreDropped)
{
    MeshHolder mesh = MakeFullMesh(true);
    const Matrix4x4f pose = Matrix4x4f::identity;
    // The weights use bones 0 and 1, and one pose covers bone 0 alone. Setting fewer poses leaves
    // the skin in place, so the mismatch is written out and found on reading, where the whole skin
    // is dropped.
    mesh->SetBindposes(&pose, 1);
    LogCapture log;
    MeshHolder read = ReadBack(Write(*mesh, SerializedFileWriter::kLittleEndian));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, log.CountExact("Mesh 'msh!': bone weights refer to bones outside its 1 bind poses; they are dropped.",
                                kError))
        << log.Dump();
    EXPECT_TRUE(read->GetSkin().empty());
}

// Without bind poses of its own the mesh takes its skinned renderer's, which
// checks the indices against its bones before skinning.
TEST(MeshTransferDamage, BoneWeightsOfAMeshWithoutBindPosesAreKept)
{
    MeshHolder mesh = MakeFullMesh(true);
    // With no poses there is no count to check the bones against, so this case must not be treated
    // like too few poses.
    mesh->SetBindposes(nullptr, 0);
    LogCapture log;
    MeshHolder read = ReadBack(Write(*mesh, SerializedFileWriter::kLittleEndian));
    ASSERT_NE(nullptr, read);
    EXPECT_FALSE(log.Contains("bone weights refer to bones")) << log.Dump();
    EXPECT_EQ(mesh->GetSkin().size(), read->GetSkin().size());
}
