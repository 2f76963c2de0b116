/*
 * Checks what a mesh hands to its consumers: channel pointers and strides for a vertex buffer, the
 * shared buffer itself, bone tables for skinning and geometry for the physics cooker. The device
 * tests install a GfxDevice, request data from a mesh and read the buffer's own copy back to see
 * what was uploaded and when. The cooker tests replace the MeshPhysics service with a recorder
 * that keeps the arguments in a global. Two last tests cover the MemoryStream that receives the
 * cooked bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MemoryStream.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Filters/Mesh/MeshTestSupport.h"

namespace
{
// A device for the scope of a test; its vertex buffers keep interleaved
// copies that the tests read back. No GL call is made.
class MeshDeviceTest : public testing::Test
{
protected:
    // SetGfxDevice returns the device it replaces, and TearDown puts that one back before m_Device
    // is destroyed, so the global does not keep pointing at a dead member. Meshes local to a test
    // body are gone by then.
    void SetUp() override { m_Previous = SetGfxDevice(&m_Device); }
    void TearDown() override { SetGfxDevice(m_Previous); }

    GfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

// The cast is unchecked: it holds only for buffers made by the GLES device of the fixture above.
// The result belongs to the buffer.
const VertexBufferData& Uploaded(VBO* vbo)
{
    return static_cast<GLESVBO*>(vbo)->GetBufferData();
}

// The x of one vertex as the buffer holds it.
float UploadedX(VBO* vbo, int vertex)
{
    const VertexBufferData& data = Uploaded(vbo);
    // A stride of 0 means tightly packed, which for three floats is 12 bytes: vertex 2 then starts
    // at byte 24.
    const int stride = data.channelStrides[kShaderChannelVertex] != 0 ? data.channelStrides[kShaderChannelVertex] : 12;
    const unsigned char* base = static_cast<const unsigned char*>(data.channel[kShaderChannelVertex]);
    float x;
    std::memcpy(&x, base + stride * vertex, sizeof(x));
    return x;
}
} // namespace

TEST_F(MeshDeviceTest, VertexBufferDataPointsIntoTheMeshWithItsStrides)
{
    MeshHolder mesh = MakeQuad();
    // This creates the normal and tangent records. The quad has no texture coordinates, so the two
    // UV channels are the ones reported as unavailable.
    mesh->RecalculateNormals();
    VertexBufferData data;
    unsigned long unavailable = 0;
    mesh->GetVertexBufferData(data, kVertexChannelsAll, unavailable);
    EXPECT_EQ(static_cast<unsigned long>(kVertexChannelUV0 | kVertexChannelUV1), unavailable);
    EXPECT_EQ(mesh->GetVertexBegin(), data.channel[kShaderChannelVertex]);
    EXPECT_EQ(&mesh->GetTangentSpace()[0].normal, data.channel[kShaderChannelNormal]);
    EXPECT_EQ(&mesh->GetTangentSpace()[0].tangent, data.channel[kShaderChannelTangent]);
    // Normal and tangent are interleaved in one record of 12 + 12 + 4 = 28 bytes, the last four
    // being the handedness. Both channels therefore step by the whole record.
    EXPECT_EQ(28, data.channelStrides[kShaderChannelNormal]);
    EXPECT_EQ(28, data.channelStrides[kShaderChannelTangent]);
    EXPECT_EQ(4, data.channelStrides[kShaderChannelColor]);
    EXPECT_EQ(0, data.channelStrides[kShaderChannelVertex]);
    EXPECT_EQ(2, data.indexFormat);
    EXPECT_EQ(6, data.indexCount);
    EXPECT_EQ(4, data.vertexCount);
    // Colours were asked for: the mesh now has white ones.
    ASSERT_EQ(4u, mesh->GetColors().size());
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), mesh->GetColors()[2]);
}

TEST_F(MeshDeviceTest, SecondCoordinatesFallBackToTheFirst)
{
    MeshHolder mesh = MakeQuad();
    const Vector2f uv[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    ASSERT_TRUE(mesh->SetUV(uv, 4));
    VertexBufferData data;
    unsigned long unavailable = 0;
    // The mesh has no second set, but the request is met by pointing at the first, so nothing
    // counts as unavailable.
    mesh->GetVertexBufferData(data, kVertexChannelUV1, unavailable);
    EXPECT_EQ(0u, unavailable);
    EXPECT_EQ(mesh->GetUV().data(), data.channel[kShaderChannelTexCoord1]);
    EXPECT_TRUE(mesh->GetColors().empty()) << "colours are only made when asked for";
}

// The shared buffer is filled on request and clears the dirty flags. Later requests upload again
// after a setter has marked the mesh as changed; writing through GetVertexBegin marks nothing.
TEST_F(MeshDeviceTest, SharedBufferUploadsOnlyWhatChanged)
{
    MeshHolder empty = MakeMesh();
    unsigned long unavailable = 0;
    EXPECT_EQ(nullptr, empty->GetSharedVBO(kVertexChannelPosition, unavailable)) << "no index data, no buffer";

    MeshHolder mesh = MakeQuad();
    VBO* vbo = mesh->GetSharedVBO(kVertexChannelPosition | kVertexChannelNormal, unavailable);
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(static_cast<unsigned long>(kVertexChannelNormal), unavailable);
    EXPECT_FALSE(mesh->AreVerticesDirty());
    EXPECT_FALSE(mesh->AreIndicesDirty());
    ASSERT_NE(nullptr, Uploaded(vbo).channel[kShaderChannelVertex]);
    EXPECT_EQ(1.0f, UploadedX(vbo, 1));

    // A change the mesh was not told of is not uploaded by an unchanged request.
    mesh->GetVertexBegin()[1] = Vector3f(9, 9, 9);
    // Reset so that the mask checked below must come from this call and not from the one before.
    unavailable = 0;
    EXPECT_EQ(vbo, mesh->GetSharedVBO(kVertexChannelPosition | kVertexChannelNormal, unavailable));
    EXPECT_EQ(static_cast<unsigned long>(kVertexChannelNormal), unavailable) << "the same mask as before";
    EXPECT_EQ(1.0f, UploadedX(vbo, 1));

    // Channels only grow: a smaller request after a vertex change refills them all.
    const Vector2f uv[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    // SetUV marks the vertices dirty, so the next request refills the buffer and also carries
    // along the 9 that was written behind the mesh's back.
    ASSERT_TRUE(mesh->SetUV(uv, 4));
    mesh->GetSharedVBO(kVertexChannelUV0, unavailable);
    // The mask adds up what was requested, not what was found: normals stay in it although the
    // mesh has none.
    EXPECT_EQ(static_cast<unsigned long>(kVertexChannelPosition | kVertexChannelNormal | kVertexChannelUV0),
              mesh->GetChannelsInVBO());
    EXPECT_EQ(0u, unavailable) << "reported for what was asked only";
    EXPECT_EQ(9.0f, UploadedX(vbo, 1));
    EXPECT_NE(nullptr, Uploaded(vbo).channel[kShaderChannelTexCoord0]);

    // Same vertex count: indices stay as they were.
    ASSERT_TRUE(mesh->SetVertices(mesh->GetVertexBegin(), 4));
    EXPECT_TRUE(mesh->AreVerticesDirty());
    EXPECT_FALSE(mesh->AreIndicesDirty());
}

TEST_F(MeshDeviceTest, SkinInfluencesForOneTwoAndFourBones)
{
    MeshHolder mesh = MakeQuad();
    EXPECT_EQ(nullptr, mesh->GetSkinInfluence(2));
    BoneInfluence weights[4];
    for (int i = 0; i < 4; i++)
    {
        weights[i].boneIndex[0] = i;
        // Bone 5 in the second slot cannot be mistaken for a first-slot bone, which runs from 0 to
        // 3.
        weights[i].boneIndex[1] = 5;
    }
    weights[0].weight[0] = 0.5f;
    weights[0].weight[1] = 0.25f;
    weights[0].weight[2] = 0.25f;
    // Vertex 1 has no weight on its first two bones at all.
    weights[1].weight[2] = 1.0f;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 4));
    EXPECT_EQ(mesh->GetSkin().data(), mesh->GetSkinInfluence(4));
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
    // The two-bone table drops the third weight and rescales the rest to a sum of one: 0.5 / 0.75
    // = 2/3 and 0.25 / 0.75 = 1/3.
    EXPECT_FLOAT_EQ(2.0f / 3.0f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, two[0].weight[1]);
    EXPECT_EQ(5, two[0].boneIndex[1]);
    EXPECT_EQ(1.0f, two[1].weight[0]) << "the first bone takes a vertex whose two weights sum to zero";
    EXPECT_EQ(0.0f, two[1].weight[1]);
    const std::int32_t* one = static_cast<const std::int32_t*>(mesh->GetSkinInfluence(1));
    EXPECT_EQ(3, one[3]);
}

namespace
{
// Keeps copies of the points and triangles, because the pointers in the description may lead to
// storage that does not outlive the call.
struct CookRecord
{
    int calls = 0;
    KitMeshDescription description;
    std::vector<Vector3f> points;
    std::vector<std::uint32_t> triangles;
};
CookRecord gCook;

class RecordCook : public MeshPhysics
{
public:
    bool CookMesh(const KitMeshDescription& description, MemoryStream& out) override
    {
        gCook.calls++;
        gCook.description = description;
        // Reads the points as packed Vector3f, which is right for a stride of 12 bytes; the test
        // checks that stride. Triangles arrive as 32-bit indices even for a 16-bit mesh.
        const Vector3f* points = static_cast<const Vector3f*>(description.points);
        gCook.points.assign(points, points + description.numVertices);
        const std::uint32_t* triangles = static_cast<const std::uint32_t*>(description.triangles);
        gCook.triangles.assign(triangles, triangles + description.numTriangles * 3);
        out.storeDword(0xC00C);
        return true;
    }
};
RecordCook gRecordCook;
} // namespace

TEST(MeshKitStream, OneTriangleIsHandedOverTwiceWithScaledPoints)
{
    ScopedService<MeshPhysics> physics(&gRecordCook);
    // The record is global, so it is emptied before use.
    gCook = CookRecord();
    MeshHolder mesh = MakeMesh();
    const Vector3f v[] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    ASSERT_TRUE(mesh->SetVertices(v, 3));
    const std::uint16_t t[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(t, 3, 0, false));

    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 2;
    m.Get(0, 3) = 100; // translation is not applied
    MemoryStream out(nullptr, 0);
    ASSERT_TRUE(Mesh::CreateTriangleMeshStream(mesh.get(), false, m,
                                               kNonUniformScaleTransform | kOddNegativeScaleTransform, out));
    // A single triangle is passed on as two equal ones, hence six indices for a mesh that has
    // three.
    EXPECT_EQ(2u, gCook.description.numTriangles);
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2}), gCook.triangles);
    // Only the scale reaches the point: 1 * 2 = 2, where the translation would have made it 102.
    // The normals flip because the caller passed the negative-scale flag, although this matrix
    // does not mirror.
    EXPECT_EQ(Vector3f(2, 0, 0), gCook.points[0]);
    EXPECT_EQ(static_cast<std::uint32_t>(KitMeshDescription::kFlipNormals), gCook.description.flags);
    EXPECT_EQ(12u, gCook.description.pointStrideBytes);
    EXPECT_EQ(4u, out.GetWritePosition());

    ASSERT_TRUE(Mesh::CreateTriangleMeshStream(mesh.get(), true, m, kNoScaleTransform, out));
    EXPECT_EQ(static_cast<std::uint32_t>(KitMeshDescription::kComputeConvex), gCook.description.flags);
    EXPECT_EQ(Vector3f(1, 0, 0), gCook.points[0]) << "unscaled transforms use the mesh's own vertices";
}

TEST(MeshKitStream, WithoutThePhysicsLayerNothingIsCooked)
{
    ScopedService<MeshPhysics> physics(nullptr);
    MeshHolder mesh = MakeQuad();
    Matrix4x4f identity;
    identity.SetIdentity();
    MemoryStream out(nullptr, 0);
    EXPECT_FALSE(Mesh::CreateTriangleMeshStream(mesh.get(), false, identity, kNoScaleTransform, out));
    EXPECT_EQ(nullptr, mesh->GetSharedNxMesh());
}

TEST(MemoryStream, GrowsByPagesOrTwiceALargeStore)
{
    MemoryStream stream(nullptr, 0);
    stream.storeWord(0x1234);
    EXPECT_EQ(4096u, stream.GetCapacity());
    std::vector<std::uint8_t> big(5000, 7);
    stream.storeBuffer(big.data(), 5000);
    // The first word took one page of 4096 bytes. The next 5000 bytes need 5002 in all, so the
    // store grows by 2 * 5000 = 10000 to 14096.
    EXPECT_EQ(4096u + 10000u, stream.GetCapacity());
    EXPECT_EQ(5002u, stream.GetWritePosition());
    // Reading has a position of its own, so it starts at byte 0 without a rewind.
    EXPECT_EQ(0x1234, stream.readWord());
    EXPECT_EQ(7, stream.readByte());
}

TEST(MemoryStream, ReadsPastTheCapacityAnswerZeroAndStayPut)
{
    unsigned char bytes[6] = {1, 0, 0, 0, 9, 9};
    MemoryStream stream(bytes, 6);
    EXPECT_FALSE(stream.OwnsBuffer());
    EXPECT_EQ(1u, stream.readDword());
    // Only bytes 4 and 5 are left. A dword would need bytes 4 to 7, so it answers 0 and the
    // position stays at 4, where the word further down still fits.
    EXPECT_EQ(0u, stream.readDword());
    EXPECT_EQ(4u, stream.GetReadPosition());
    EXPECT_EQ(0.0, stream.readDouble());
    EXPECT_EQ(0x0909, stream.readWord());
}
