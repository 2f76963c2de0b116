/*
 * Checks the mesh's data calls: vertices and their channels, submesh index ranges, strips,
 * normals, bounds, copies and messages to users. Most tests set vertices first and triangles or
 * channels afterwards, because the mesh checks indices and channel sizes against the vertex count
 * it has at that moment. A refusal is seen in the false return and in the exact message a
 * LogCapture collected. Holders destroy their meshes at the end of the scope, while objects kept
 * as raw pointers are destroyed by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Tests/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Filters/Mesh/MeshUserProbe.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Puts vertex i at (i, 0, 0), so Line(3) gives x = 0, 1, 2. Triangles over these points have no
// area: fit for tests of counts and indices, not of normals.
std::vector<Vector3f> Line(int count)
{
    std::vector<Vector3f> v;
    for (int i = 0; i < count; i++)
        v.push_back(Vector3f(static_cast<float>(i), 0, 0));
    return v;
}

void MakeProbeUser(MeshUserProbe*& probe, Mesh& mesh)
{
    probe = static_cast<MeshUserProbe*>(Object::Produce(MeshUserProbe::GetClassIDStatic()));
    probe->Use(mesh);
}
} // namespace

TEST(Mesh, FreshMeshHasOneEmptySubmeshAndSixteenBitIndices)
{
    MeshHolder mesh = MakeMesh();
    ASSERT_EQ(1, mesh->GetSubMeshCount());
    const SubMesh& s = mesh->GetSubMesh(0);
    // The fields are added up so that one comparison covers all four: short of a wraparound, a
    // nonzero field shows in the sum.
    EXPECT_EQ(0u, s.firstByte + s.indexCount + s.isTriStrip + s.triangleCount);
    EXPECT_TRUE(mesh->GetUse16BitIndices());
    EXPECT_EQ(0, mesh->GetVertexCount());
    EXPECT_TRUE(mesh->AreVerticesDirty());
    EXPECT_TRUE(mesh->AreIndicesDirty());
}

// The limit is inclusive: 65001 vertices are refused and 65000 taken. One array serves both calls,
// since the count argument says how many points are used.
TEST(Mesh, SetVerticesAcceptsUpTo65000)
{
    MeshHolder mesh = MakeMesh();
    LogCapture log;
    std::vector<Vector3f> v(65001, Vector3f(1, 2, 3));
    EXPECT_FALSE(mesh->SetVertices(v.data(), 65001));
    EXPECT_EQ(1, log.CountExact("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", kError));
    EXPECT_EQ(0, mesh->GetVertexCount());
    EXPECT_TRUE(mesh->SetVertices(v.data(), 65000));
    EXPECT_EQ(65000, mesh->GetVertexCount());
    EXPECT_EQ(1u, log.Count()) << log.Dump();
}

// The quad's second triangle (2, 1, 3) uses index 3, so four vertices must remain. With three,
// that index would point past the array, so the old four stay.
TEST(Mesh, SetVerticesRefusesFewerVerticesThanTheIndicesUse)
{
    MeshHolder mesh = MakeQuad();
    LogCapture log;
    const std::vector<Vector3f> three = Line(3);
    EXPECT_FALSE(mesh->SetVertices(three.data(), 3));
    EXPECT_EQ(1, log.CountExact("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                "referenced by the triangles array.",
                                kError));
    EXPECT_EQ(4, mesh->GetVertexCount());
}

// Channels that exist must keep the size of the vertex array, so growing from two to four vertices
// extends them: white for colours, a repeat of the last entry for bone influences.
TEST(Mesh, GrowingVerticesFillsWhiteColoursAndCopiesTheLastInfluence)
{
    MeshHolder mesh = MakeMesh();
    const std::vector<Vector3f> two = Line(2);
    ASSERT_TRUE(mesh->SetVertices(two.data(), 2));
    const ColorRGBAf colors[] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 0.5f)};
    ASSERT_TRUE(mesh->SetColors(colors, 2));
    BoneInfluence weights[2];
    weights[1].weight[0] = 0.75f;
    weights[1].boneIndex[0] = 3;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 2));
    const std::vector<Vector3f> four = Line(4);
    ASSERT_TRUE(mesh->SetVertices(four.data(), 4));
    ASSERT_EQ(4u, mesh->GetColors().size());
    // Vertex 3 is new and so white; vertex 1 keeps its colour, with alpha 0.5 * 255 = 127.5 stored
    // as 128.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), mesh->GetColors()[3]);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 128), mesh->GetColors()[1]);
    ASSERT_EQ(4u, mesh->GetSkin().size());
    EXPECT_EQ(0.75f, mesh->GetSkin()[3].weight[0]);
    EXPECT_EQ(3, mesh->GetSkin()[3].boneIndex[0]);
    EXPECT_TRUE(mesh->GetUV().empty()) << "an empty channel stays empty";
}

// The one- and two-bone tables skinning reads follow the vertex count: a
// table made before the mesh grew would be read past its end.
TEST(Mesh, SkinTablesFollowGrowingVertices)
{
    MeshHolder mesh = MakeMesh();
    const std::vector<Vector3f> two = Line(2);
    ASSERT_TRUE(mesh->SetVertices(two.data(), 2));
    BoneInfluence weights[2];
    weights[0].weight[0] = 1.0f;
    weights[1].weight[0] = 1.0f;
    weights[1].boneIndex[0] = 1;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 2));
    ASSERT_NE(nullptr, mesh->GetSkinInfluence(1));
    ASSERT_NE(nullptr, mesh->GetSkinInfluence(2));
    const std::vector<Vector3f> many = Line(64);
    ASSERT_TRUE(mesh->SetVertices(many.data(), 64));
    // The one-bone table holds a bare bone index per vertex, the two-bone table a BoneInfluence2.
    // Both are asked for again after SetVertices, since the first requests were answered for two
    // vertices.
    const std::int32_t* one = static_cast<const std::int32_t*>(mesh->GetSkinInfluence(1));
    const BoneInfluence2* pairs = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
    ASSERT_NE(nullptr, one);
    ASSERT_NE(nullptr, pairs);
    // The grown vertices copy the last influence, so the tables must too.
    EXPECT_EQ(1, one[63]);
    EXPECT_EQ(1, pairs[63].boneIndex[0]);
    EXPECT_EQ(1.0f, pairs[63].weight[0]);
}

// The box is computed when an empty mesh gets its first vertices and then stays until
// RecalculateBounds. Code that moves vertices has to ask for the new box itself.
TEST(Mesh, FirstVerticesSetTheBoundsLaterOnesDoNot)
{
    MeshHolder mesh = MakeMesh();
    const Vector3f first[] = {Vector3f(-1, 0, 0), Vector3f(3, 2, 0)};
    ASSERT_TRUE(mesh->SetVertices(first, 2));
    // With x from -1 to 3 and y from 0 to 2, the centre is ((-1 + 3) / 2, (0 + 2) / 2, 0) = (1, 1,
    // 0). The extent is half the size: (4 / 2, 2 / 2, 0) = (2, 1, 0).
    EXPECT_EQ(Vector3f(1, 1, 0), mesh->GetBounds().GetCenter());
    EXPECT_EQ(Vector3f(2, 1, 0), mesh->GetBounds().GetExtent());
    const Vector3f later[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(10, 10, 10)};
    ASSERT_TRUE(mesh->SetVertices(later, 3));
    EXPECT_EQ(Vector3f(1, 1, 0), mesh->GetBounds().GetCenter());
    mesh->RecalculateBounds();
    EXPECT_EQ(Vector3f(5, 5, 5), mesh->GetBounds().GetCenter());
}

TEST(Mesh, ChannelSettersCheckTheSizeWithTheirOwnMessage)
{
    MeshHolder mesh = MakeQuad();
    const Vector3f v3[3];
    const Vector2f v2[3];
    const float f4[12] = {};
    const ColorRGBAf c[3];
    const BoneInfluence b[3];
    struct Case
    {
        const char* text;
        // Lambdas without captures convert to this plain function pointer, so setters of different
        // element types fit in one table. Each lambda casts the data back to the type its setter
        // takes.
        bool (*set)(Mesh&, const void*);
        const void* data;
    };
    const Case cases[] = {
        {"Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         [](Mesh& m, const void* d) { return m.SetNormals(static_cast<const Vector3f*>(d), 3); }, v3},
        {"Mesh.tangents is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         [](Mesh& m, const void* d) { return m.SetTangents(static_cast<const float*>(d), 3); }, f4},
        {"Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         [](Mesh& m, const void* d) { return m.SetUV(static_cast<const Vector2f*>(d), 3); }, v2},
        {"Mesh.uv1 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         [](Mesh& m, const void* d) { return m.SetUV1(static_cast<const Vector2f*>(d), 3); }, v2},
        {"Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         [](Mesh& m, const void* d) { return m.SetColors(static_cast<const ColorRGBAf*>(d), 3); }, c},
        {"Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         [](Mesh& m, const void* d) { return m.SetBoneWeights(static_cast<const BoneInfluence*>(d), 3); }, b},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture log;
        EXPECT_FALSE(c.set(*mesh, c.data));
        EXPECT_EQ(1, log.CountExact(c.text, kError)) << log.Dump();
    }
    EXPECT_TRUE(mesh->GetTangentSpace().empty());
    EXPECT_TRUE(mesh->GetUV().empty());
    EXPECT_TRUE(mesh->GetColors().empty());
    EXPECT_TRUE(mesh->GetSkin().empty());
}

// Normal, tangent and handedness share one record per vertex. Either setter creates missing
// records and leaves the other's fields alone, while clearing the normals removes the records and
// the tangents with them.
TEST(Mesh, NormalsAndTangentsShareTheirRecords)
{
    MeshHolder mesh = MakeQuad();
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const float tangents[16] = {1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1};
    ASSERT_TRUE(mesh->SetTangents(tangents, 4));
    EXPECT_EQ(Vector3f(0, 1, 0), mesh->GetTangentSpace()[0].normal) << "new records start pointing up";
    ASSERT_TRUE(mesh->SetNormals(normals, 4));
    EXPECT_EQ(Vector3f(0, 0, 1), mesh->GetTangentSpace()[2].normal);
    EXPECT_EQ(-1.0f, mesh->GetTangentSpace()[2].handedness) << "setting normals keeps the tangents";
    ASSERT_TRUE(mesh->SetNormals(nullptr, 0));
    EXPECT_TRUE(mesh->GetTangentSpace().empty()) << "no normals means no tangents either";
}

// One bad index refuses the whole array. It sits in the second slot of the third vertex, where a
// check of the first vertex or first bone alone would miss it.
TEST(Mesh, NegativeBoneIndicesFromScriptsAreRefused)
{
    MeshHolder mesh = MakeQuad();
    BoneInfluence weights[4];
    weights[2].boneIndex[1] = -1;
    LogCapture log;
    EXPECT_FALSE(mesh->SetBoneWeights(weights, 4));
    EXPECT_EQ(1, log.CountExact("Mesh.boneWeights has a negative bone index.", kError));
    EXPECT_TRUE(mesh->GetSkin().empty());
}

// Seven indices leave a remainder of 1 when divided by 3, so they are no list. In a strip each
// index after the second adds a triangle, which gives 7 - 2 = 5.
TEST(Mesh, TriangleListsMustBeWholeTrianglesStripsNeedNot)
{
    MeshHolder mesh = MakeMesh();
    const std::vector<Vector3f> v = Line(7);
    ASSERT_TRUE(mesh->SetVertices(v.data(), 7));
    const std::uint32_t seven[] = {0, 1, 2, 3, 4, 5, 6};
    LogCapture log;
    EXPECT_FALSE(mesh->SetTriangles(seven, 7, 0, false));
    EXPECT_EQ(1, log.CountExact("Failed setting triangles. The number of supplied triangle indices must be a "
                                "multiple of 3.",
                                kError));
    EXPECT_TRUE(mesh->SetTriangles(seven, 7, 0, true));
    EXPECT_EQ(2u, mesh->GetSubMesh(0).isTriStrip);
    EXPECT_EQ(5u, mesh->GetSubMesh(0).triangleCount);
    const std::uint32_t outside[] = {0, 1, 7};
    EXPECT_FALSE(mesh->SetTriangles(outside, 3, 0, false));
    EXPECT_EQ(1,
              log.CountExact("Failed setting triangles. Some indices are referencing out of bounds vertices.", kError));
    // A new mesh has submesh 0 alone, and SetTriangles adds none: SetSubMeshCount has to make room
    // for submesh 1 first.
    EXPECT_FALSE(mesh->SetTriangles(seven, 3, 1, false));
    EXPECT_EQ(1, log.CountExact("Failed setting triangles. Submesh index is out of bounds.", kError));
    EXPECT_EQ(7u, mesh->GetSubMesh(0).indexCount) << "a refused call changes nothing";
}

// Submeshes lie one after another in a shared index buffer. When submesh 0 grows, the bytes and
// the firstByte of submesh 1 must move together, or it would read indices of submesh 0.
TEST(Mesh, GrowingASubmeshMovesTheFollowingOnes)
{
    MeshHolder mesh = MakeMesh();
    const std::vector<Vector3f> v = Line(6);
    ASSERT_TRUE(mesh->SetVertices(v.data(), 6));
    mesh->SetSubMeshCount(2);
    const std::uint16_t first[] = {0, 1, 2};
    const std::uint16_t second[] = {3, 4, 5};
    ASSERT_TRUE(mesh->SetTriangles(first, 3, 0, false));
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1, false));
    // Indices are 16 bits wide, so three of them take 3 * 2 = 6 bytes. Six in submesh 0 push the
    // start of submesh 1 to 12.
    ASSERT_EQ(6u, mesh->GetSubMesh(1).firstByte);
    const std::uint16_t six[] = {0, 1, 2, 2, 1, 0};
    ASSERT_TRUE(mesh->SetTriangles(six, 6, 0, false));
    EXPECT_EQ(12u, mesh->GetSubMesh(1).firstByte);
    Mesh::TemporaryIndexContainer triangles;
    mesh->GetTriangles(triangles, 1);
    EXPECT_EQ((Mesh::TemporaryIndexContainer{3, 4, 5}), triangles) << "the second submesh's indices moved along";

    // Submesh 2 starts at byte 18 and brings the buffer to 24 bytes; cutting back to one submesh
    // drops everything from byte 12 on.
    mesh->SetSubMeshCount(3);
    ASSERT_TRUE(mesh->SetTriangles(first, 3, 2, false));
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(12u, mesh->GetIndexBuffer().size()) << "cut at the start of the old second submesh";
}

TEST(Mesh, StripsAndTriangleExtraction)
{
    MeshHolder mesh = MakeQuad();
    LogCapture log;
    // The 99 is there to be removed: a refused GetStrips still empties its output, so no stale
    // index is left.
    Mesh::TemporaryIndexContainer strip{99};
    mesh->GetStrips(strip, 0);
    EXPECT_TRUE(strip.empty());
    EXPECT_EQ(1, log.CountExact("Failed getting triangle strip, triangle indices are not stripified. use Optimize "
                                "to stripify them.",
                                kError));
    unsigned long triangle[3] = {};
    EXPECT_TRUE(mesh->ExtractTriangle(1, triangle));
    EXPECT_EQ(2u, triangle[0]);
    EXPECT_EQ(3u, triangle[2]);
    EXPECT_FALSE(mesh->ExtractTriangle(2, triangle)) << "n equal to the triangle count";

    const std::uint16_t zigzag[] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(zigzag, 4, 0, true));
    // The strip comes back as stored, but every second triangle in it is wound the other way
    // round. GetTriangles swaps that triangle's first two indices: (1, 2, 3) becomes (2, 1, 3).
    mesh->GetStrips(strip, 0);
    EXPECT_EQ((Mesh::TemporaryIndexContainer{0, 1, 2, 3}), strip);
    Mesh::TemporaryIndexContainer triangles;
    mesh->GetTriangles(triangles);
    EXPECT_EQ((Mesh::TemporaryIndexContainer{0, 1, 2, 2, 1, 3}), triangles);
    mesh->GetTriangles(triangles, 4);
    EXPECT_EQ(1, log.CountExact("Failed getting triangles. Submesh index is out of bounds.", kError));
    EXPECT_EQ((Mesh::TemporaryIndexContainer{0, 1, 2, 2, 1, 3}), mesh->GetCollisionTriangles());
    EXPECT_EQ(4, mesh->GetCollisionVertexCount());
}

// Edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1). Recalculating also zeroes the
// tangents set before, so a caller that wants tangents must set them after the normals.
TEST(Mesh, RecalculateNormalsOfTheTestTriangle)
{
    MeshHolder mesh = MakeMesh();
    const Vector3f v[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 5)};
    ASSERT_TRUE(mesh->SetVertices(v, 4));
    const float tangents[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(mesh->SetTangents(tangents, 4));
    const std::uint16_t t[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(t, 3, 0, false));
    mesh->RecalculateNormals();
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(Vector3f(0, 0, 1), mesh->GetTangentSpace()[i].normal);
        EXPECT_EQ(Vector3f(0, 0, 0), mesh->GetTangentSpace()[i].tangent);
        EXPECT_EQ(0.0f, mesh->GetTangentSpace()[i].handedness);
    }
    EXPECT_EQ(Vector3f(0, 0, 0), mesh->GetTangentSpace()[3].normal) << "a vertex of no triangle";
}

// Face normals are added up at the length of their cross product, twice the triangle's area, and
// normalised at the end. A large face thus pulls the shared normal towards itself.
TEST(Mesh, NormalsAreWeightedByTriangleArea)
{
    MeshHolder mesh = MakeMesh();
    // A big triangle facing +z and a small one facing +x share vertex 0.
    const Vector3f v[] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 4, 0), Vector3f(0, 1, 0),
                          Vector3f(0, 0, 1)};
    ASSERT_TRUE(mesh->SetVertices(v, 5));
    const std::uint16_t t[] = {0, 1, 2, 0, 3, 4};
    ASSERT_TRUE(mesh->SetTriangles(t, 6, 0, false));
    mesh->RecalculateNormals();
    // The faces contribute (4, 0, 0) x (0, 4, 0) = (0, 0, 16) and (0, 1, 0) x (0, 0, 1) = (1, 0,
    // 0). Their sum (1, 0, 16) has the length sqrt(1 + 256).
    const Vector3f n = mesh->GetTangentSpace()[0].normal;
    EXPECT_NEAR(16.0f / std::sqrt(257.0f), n.z, 1e-5f);
    EXPECT_NEAR(1.0f / std::sqrt(257.0f), n.x, 1e-5f);
}

// The triangles share the edge between 1 and 2, so a strip of four indices can replace a list of
// six. Optimize rewrites the submesh in place.
TEST(Mesh, OptimizeJoinsTwoTrianglesIntoOneStrip)
{
    MeshHolder mesh = MakeMesh();
    const std::vector<Vector3f> v = Line(4);
    ASSERT_TRUE(mesh->SetVertices(v.data(), 4));
    const std::uint16_t t[] = {0, 1, 2, 1, 3, 2};
    ASSERT_TRUE(mesh->SetTriangles(t, 6, 0, false));
    mesh->Optimize();
    EXPECT_EQ(2u, mesh->GetSubMesh(0).isTriStrip);
    EXPECT_EQ(2u, mesh->GetSubMesh(0).triangleCount);
    Mesh::TemporaryIndexContainer strip;
    mesh->GetStrips(strip, 0);
    EXPECT_EQ((Mesh::TemporaryIndexContainer{3, 2, 1, 0}), strip);
    // The strip 3 2 1 0 unfolds to (3, 2, 1) and, with its first two indices swapped, (1, 2, 0).
    // These are rotations of the input triangles (1, 3, 2) and (0, 1, 2), so both still face the
    // same way.
    Mesh::TemporaryIndexContainer triangles;
    mesh->GetTriangles(triangles);
    EXPECT_EQ((Mesh::TemporaryIndexContainer{3, 2, 1, 1, 2, 0}), triangles) << "windings kept";
}

// The probe is declared outside the inner block so that it outlives the mesh and can receive the
// message about its end.
TEST(Mesh, UsersHearOfChangesAndOfTheMeshsEnd)
{
    std::vector<std::string> deleted;
    MeshUserProbe* probe = nullptr;
    {
        MeshHolder mesh = MakeQuad();
        MakeProbeUser(probe, *mesh);
        probe->m_Shared = &deleted;
        // Clearing a channel that is already empty still counts as a change. The single entry also
        // shows that joining as a user sent the probe no message.
        mesh->SetUV(nullptr, 0);
        EXPECT_EQ((std::vector<std::string>{"OnDidModifyMesh"}), probe->m_Messages);
        mesh->RecalculateBounds();
        EXPECT_EQ("OnDidModifyMeshBounds", probe->m_Messages.back());
    }
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMeshDelete"}), deleted);
    DestroyObject(probe);
}

// Positions go through the full matrix: the quad's vertex 3, (1, 1, 0), becomes (1 * 2, 1 + 5, 0)
// = (2, 6, 0). A caller that needs a box around the moved points must recalculate it.
TEST(Mesh, CopyMeshTransformsPointsAndNormals)
{
    MeshHolder source = MakeQuad();
    const Vector3f normals[4] = {Vector3f(1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 1, 0)};
    ASSERT_TRUE(source->SetNormals(normals, 4));
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 2.0f; // scale x by 2
    m.Get(1, 3) = 5.0f; // move up by 5
    MeshHolder copy = MakeMesh();
    Mesh::CopyMesh(*source, m, *copy);
    EXPECT_EQ(Vector3f(2, 6, 0), copy->GetVertices()[3]);
    // The inverse transpose halves x, so (1, 1, 0) becomes (0.5, 1, 0), which normalises to (1, 2,
    // 0) / sqrt(5). The matrix itself would give (2, 1, 0) / sqrt(5), no longer at right angles to
    // the scaled surface.
    const Vector3f n = copy->GetTangentSpace()[0].normal;
    EXPECT_NEAR(1.0f / std::sqrt(5.0f), n.x, 1e-5f) << "normals go through the inverse transpose";
    EXPECT_NEAR(2.0f / std::sqrt(5.0f), n.y, 1e-5f);
    EXPECT_EQ(source->GetIndexBuffer(), copy->GetIndexBuffer());
    EXPECT_EQ(source->GetBounds().GetCenter(), copy->GetBounds().GetCenter()) << "bounds are copied as they are";
}

// The first request copies the shared mesh for the owner. Passing that copy in again returns the
// same pointer, so repeated requests do not pile up copies.
TEST(Mesh, InstantiatedMeshIsMadeOncePerOwner)
{
    MeshHolder shared = MakeQuad();
    shared->SetName("Quad");
    Object* owner = Object::Produce(MeshUserProbe::GetClassIDStatic());
    LogCapture log;
    Mesh* first = Mesh::GetInstantiatedMesh(shared.get(), *owner);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(shared.get(), first);
    EXPECT_STREQ("Quad Instance", first->GetName());
    EXPECT_EQ(shared->GetIndexBuffer(), first->GetIndexBuffer());
    EXPECT_EQ(first, Mesh::GetInstantiatedMesh(first, *owner));
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    // Edit mode is a global flag here, set back right after the call because other tests in the
    // process share it.
    gIsWorldPlaying = false;
    Mesh* edit = Mesh::GetInstantiatedMesh(nullptr, *owner);
    gIsWorldPlaying = true;
    EXPECT_EQ(1, log.CountExact("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak "
                                "meshes. Please use MeshFilter.sharedMesh instead.",
                                kError));
    EXPECT_EQ(owner, log.Entries().back().context);
    DestroyObject(edit);
    DestroyObject(first);
    DestroyObject(owner);
}

// Clear goes back to no vertices, no indices and one submesh, but the box is not reset: its centre
// (0.5, 0.5, 0) is still that of the quad's vertices.
TEST(Mesh, ClearKeepsBindPosesAndBounds)
{
    MeshHolder mesh = MakeQuad();
    Matrix4x4f pose;
    pose.SetIdentity();
    mesh->SetBindposes(&pose, 1);
    mesh->Clear();
    EXPECT_EQ(0, mesh->GetVertexCount());
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    EXPECT_EQ(1u, mesh->GetBindposes().size());
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), mesh->GetBounds().GetCenter());
}
