// CPU skinning: every compiled variant against a plain reference, the palette
// (stack and heap), layouts, copy blocks and the degenerate inputs.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Filters/Deformation/SkinGeneric.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Destination buffers are filled with this byte before a run, so a byte that still holds it
// afterwards counts as not written.
const std::uint8_t kSentinel = 0xCD;

// Where the attributes of one vertex live.
struct Layout
{
    // Strides and offsets are in bytes from the start of a vertex, and the position is taken to be
    // at offset 0. A tangentOffset of -1 means the layout has no tangent; otherwise the tangent
    // takes 16 bytes, three floats and then w.
    int inStride;
    int outStride;
    int normalOffset;
    int tangentOffset;
    int copyOffset;
    int copySize;
};

// Position, normal, uv: the common layout, and with a tangent behind it. The
// destinations have a spare word at the end that nothing may touch.
const Layout kFixedLayout = {32, 36, 12, -1, 24, 8};
// The tangent fills bytes 32 to 47, which ends the 48-byte source vertex; destination bytes 48 to
// 51 are the spare word.
const Layout kFixedTangentLayout = {48, 52, 12, 32, 24, 8};
// Position, normal, a 12-byte block (uv and colour), tangent.
const Layout kGeneralLayout = {52, 56, 12, 36, 24, 12};

// The vertices live in plain byte buffers, so floats are moved with memcpy instead of through a
// cast pointer, which would break the aliasing rules.
Vector3f ReadVector3(const std::uint8_t* p)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

void WriteVector3(std::uint8_t* p, const Vector3f& value)
{
    const float v[3] = {value.x, value.y, value.z};
    std::memcpy(p, v, sizeof(v));
}

// The angle is in radians. The axis is normalised here, so callers may pass one of any length
// except zero.
Matrix4x4f TRS(const Vector3f& position, const Vector3f& axis, float angle, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(position, AxisAngleToQuaternion(Normalize(axis), angle), scale);
    return m;
}

Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f inverse = m;
    // A non-fatal check is used because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A matrix that can't be inverted fails the test, but the test still runs on.
    EXPECT_TRUE(inverse.Invert_Full());
    return inverse;
}

// One skinning job with everything it points at.
struct SkinJob
{
    Layout layout{};
    int bonesPerVertex = 4;
    int vertexCount = 0;
    Matrix4x4f worldToLocal;
    // bones and bindPoses are parallel arrays and must stay the same length: Info takes the bone
    // count from bones alone.
    std::vector<Matrix4x4f> bones;
    std::vector<Matrix4x4f> bindPoses;
    // MakeRandomJob fills all three influence arrays with one entry per vertex; bonesPerVertex
    // decides which of them a run gets to see.
    std::vector<std::int32_t> influences1;
    std::vector<BoneInfluence2> influences2;
    std::vector<BoneInfluence> influences4;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;

    std::uint8_t* InVertex(int v) { return in.data() + v * layout.inStride; }
    const std::uint8_t* OutVertex(int v) const { return out.data() + v * layout.outStride; }

    // The default case serves 4 and also any unsupported count, so a job set to 3 bones per vertex
    // still hands over a valid array.
    const void* Influences() const
    {
        switch (bonesPerVertex)
        {
        case 1: return influences1.data();
        case 2: return influences2.data();
        default: return influences4.data();
        }
    }

    // The result holds raw pointers into this job's vectors. The job must outlive the call that
    // uses it, and none of the vectors may be resized in between. Offsets are passed on even when
    // the matching skin flag is off.
    SkinMeshInfo Info(bool skinNormals, bool skinTangents, AABB* bounds)
    {
        SkinMeshInfo info;
        info.worldToLocal = worldToLocal;
        info.boneMatrices = bones.data();
        info.bindPoses = bindPoses.data();
        info.bonesPerVertex = bonesPerVertex;
        info.influences = Influences();
        info.boneCount = static_cast<std::int32_t>(bones.size());
        info.inVertices = in.data();
        info.outVertices = out.data();
        info.inStride = layout.inStride;
        info.outStride = layout.outStride;
        info.copyOffset = layout.copyOffset;
        info.copySize = layout.copySize;
        info.normalOffset = layout.normalOffset;
        info.tangentOffset = layout.tangentOffset;
        info.skinNormals = skinNormals;
        info.skinTangents = skinTangents;
        info.bounds = bounds;
        info.vertexCount = vertexCount;
        return info;
    }
};

// Random bones (rotated, translated, some non-uniformly scaled), bind poses,
// influences and vertex data; the destination is filled with the sentinel.
SkinJob MakeRandomJob(const Layout& layout, int bonesPerVertex, int boneCount, int vertexCount, unsigned seed)
{
    // A fixed seed gives the same job on every run of one build. The standard leaves the
    // distributions' algorithms open, so another library may give other numbers; tests compare
    // with values computed from the job instead of fixed literals.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
    // The lower limit keeps each drawn weight above zero, so the sum of four is at least about 0.2
    // and can be divided by.
    std::uniform_real_distribution<float> positive(0.05F, 1.0F);
    std::uniform_int_distribution<int> bone(0, boneCount - 1);
    auto randomVector = [&]() { return Vector3f(unit(random), unit(random), unit(random)); };
    // The constant z keeps the axis away from zero length, which TRS could not normalise.
    auto randomAxis = [&]() { return Vector3f(unit(random), unit(random), 1.5F); };

    SkinJob job;
    job.layout = layout;
    job.bonesPerVertex = bonesPerVertex;
    job.vertexCount = vertexCount;
    job.worldToLocal = Inverse(TRS(randomVector() * 5.0F, randomAxis(), 0.7F, Vector3f(1, 1, 1)));
    for (int b = 0; b < boneCount; ++b)
    {
        // Odd-numbered bones get a non-uniform scale, so directions skinned by them change length
        // and have to be normalised again.
        const Vector3f scale = (b % 2) ? Vector3f(1.0F, 2.0F, 0.5F) : Vector3f(1, 1, 1);
        job.bones.push_back(TRS(randomVector() * 3.0F, randomAxis(), unit(random) * 3.0F, scale));
        job.bindPoses.push_back(Inverse(TRS(randomVector(), randomAxis(), unit(random), Vector3f(1, 1, 1))));
    }
    // Influences of all three kinds are drawn whatever bonesPerVertex is. The count therefore has
    // no effect on the random sequence, and the same seed gives the same bones and vertices for 1,
    // 2 and 4.
    for (int v = 0; v < vertexCount; ++v)
    {
        job.influences1.push_back(bone(random));
        BoneInfluence2 two;
        two.weight[0] = positive(random);
        two.weight[1] = 1.0F - two.weight[0];
        // Both indices may name the same bone; the weights still add up to 1, so the blend is then
        // that bone's matrix up to rounding.
        two.boneIndex[0] = bone(random);
        two.boneIndex[1] = bone(random);
        job.influences2.push_back(two);
        BoneInfluence four;
        float sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            four.weight[k] = positive(random);
            four.boneIndex[k] = bone(random);
            sum += four.weight[k];
        }
        // Dividing by the sum makes the four weights add up to 1 within rounding, which keeps the
        // blended matrix affine.
        for (float& w : four.weight)
            w /= sum;
        job.influences4.push_back(four);
    }
    job.in.resize(static_cast<size_t>(layout.inStride) * vertexCount);
    // Random bytes go in first and the real vectors are written over them below; the other order
    // would destroy the vectors. What stays random is the copy block, whose bits need not form
    // sensible floats and so must be copied unchanged.
    for (auto& byte : job.in)
        byte = static_cast<std::uint8_t>(random());
    for (int v = 0; v < vertexCount; ++v)
    {
        std::uint8_t* vertex = job.InVertex(v);
        WriteVector3(vertex, randomVector() * 2.0F);
        // Adding 2 to z leaves it at 1 or more, so the vector can't have zero length when it is
        // normalised. The tangent below does the same with x.
        WriteVector3(vertex + layout.normalOffset, Normalize(randomVector() + Vector3f(0, 0, 2)));
        if (layout.tangentOffset >= 0)
        {
            WriteVector3(vertex + layout.tangentOffset, Normalize(randomVector() + Vector3f(2, 0, 0)));
            // The sign of w alternates between vertices, starting with -1, so a constant written
            // in its place would be noticed.
            const float w = (v % 2) ? 1.0F : -1.0F;
            std::memcpy(vertex + layout.tangentOffset + 12, &w, 4);
        }
    }
    job.out.assign(static_cast<size_t>(layout.outStride) * vertexCount, kSentinel);
    return job;
}

// The plain form: full palette products, the whole blended matrix, and each
// attribute transformed once by it.
struct Reference
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    // Stays empty when the layout has no tangent.
    std::vector<Vector3f> tangents;
};

// A zero vector gives zero instead of the NaN that a division by zero would produce.
Vector3f ReferenceNormalize(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length == 0.0F ? Vector3f(0, 0, 0) : v / length;
}

// Only the job's inputs are read and its out buffer is left alone, so the same job can be deformed
// afterwards and compared with the result.
Reference ComputeReference(SkinJob& job)
{
    std::vector<Matrix4x4f> palette;
    // The bind pose is the rightmost factor and so acts on the vertex first, then the bone, then
    // the world-to-local matrix.
    for (size_t b = 0; b < job.bones.size(); ++b)
        palette.push_back(job.worldToLocal * job.bones[b] * job.bindPoses[b]);

    Reference reference;
    for (int v = 0; v < job.vertexCount; ++v)
    {
        // The three influence formats are brought to one list of weight and bone index pairs, so
        // the blend below needs a single loop. One bone per vertex becomes a single pair of weight
        // 1.
        std::vector<std::pair<float, int>> weights;
        if (job.bonesPerVertex == 1)
            weights.push_back({1.0F, job.influences1[v]});
        else if (job.bonesPerVertex == 2)
            for (int k = 0; k < 2; ++k)
                weights.push_back({job.influences2[v].weight[k], job.influences2[v].boneIndex[k]});
        else
            for (int k = 0; k < 4; ++k)
                weights.push_back({job.influences4[v].weight[k], job.influences4[v].boneIndex[k]});

        Matrix4x4f m;
        // The loop below adds to the matrix, so it has to start from zero and not from identity.
        m.SetZero();
        for (const auto& weight : weights)
            for (int i = 0; i < 16; ++i)
                m.m_Data[i] += palette[weight.second].m_Data[i] * weight.first;

        const std::uint8_t* vertex = job.InVertex(v);
        reference.positions.push_back(m.MultiplyPoint3(ReadVector3(vertex)));
        // Directions are normalised after the transform because blending and scaled bones change
        // their length. The blended matrix itself is used, not its inverse transpose, so a variant
        // must treat normals the same way to match.
        reference.normals.push_back(
            ReferenceNormalize(m.MultiplyVector3(ReadVector3(vertex + job.layout.normalOffset))));
        if (job.layout.tangentOffset >= 0)
            reference.tangents.push_back(
                ReferenceNormalize(m.MultiplyVector3(ReadVector3(vertex + job.layout.tangentOffset))));
    }
    return reference;
}

// The tolerance is absolute and applies to each component on its own.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Marks the destination bytes a variant is expected to write.
void MarkWritten(std::vector<bool>& written, int offset, int size)
{
    // Offsets count from the start of one vertex. The range isn't checked, so offset + size must
    // not exceed the size of the map, which is the output stride.
    for (int i = 0; i < size; ++i)
        written[offset + i] = true;
}

// One row of the variant table.
struct VariantCase
{
    int bonesPerVertex;
    bool normals;
    bool tangents;
    // Selects the layout the test builds: the common ones when true, with or without a tangent,
    // and kGeneralLayout when false.
    bool fixedLayout;
    bool bounds;
};

// gtest needs a unique name made of letters and digits for each case. For example, {4, true, true,
// true, false} becomes FullTangentsFixedNoBounds4Bones.
std::string VariantName(const testing::TestParamInfo<VariantCase>& info)
{
    const VariantCase& c = info.param;
    std::string name = c.normals ? "Full" : "Positions";
    if (c.tangents)
        name += "Tangents";
    name += c.fixedLayout ? "Fixed" : "General";
    name += c.bounds ? "Bounds" : "NoBounds";
    return name + std::to_string(c.bonesPerVertex) + "Bones";
}

// All 30 compiled loops: positions only (general layout) and the four full
// forms, each with and without bounds, for 4, 2 and 1 bones per vertex.
std::vector<VariantCase> AllVariants()
{
    std::vector<VariantCase> cases;
    for (bool bounds : {false, true})
    {
        for (int bones : {4, 2, 1})
        {
            // Each pass adds this one row and then 2 x 2 full rows, five in all; 2 bounds settings
            // x 3 bone counts x 5 makes the 30. Tangents are never asked for without normals.
            cases.push_back({bones, false, false, false, bounds});
            for (bool fixed : {false, true})
                for (bool tangents : {false, true})
                    cases.push_back({bones, true, tangents, fixed, bounds});
        }
    }
    return cases;
}

class SkinVariantTest : public testing::TestWithParam<VariantCase>
{
};

TEST_P(SkinVariantTest, MatchesThePlainReferenceAndWritesOnlyItsAttributes)
{
    const VariantCase c = GetParam();
    const Layout layout = c.fixedLayout ? (c.tangents ? kFixedTangentLayout : kFixedLayout) : kGeneralLayout;
    SkinJob job = MakeRandomJob(layout, c.bonesPerVertex, 6, 41, 1234u + c.bonesPerVertex);
    const Reference reference = ComputeReference(job);

    // An impossible centre is set beforehand so that a run without bounds can be seen to have left
    // the box alone.
    AABB bounds(Vector3f(-99, -99, -99), Vector3f(-99, -99, -99));
    DeformSkinnedMesh(job.Info(c.normals, c.tangents, c.bounds ? &bounds : nullptr));

    // One map serves every vertex, since all share the layout. With positions only in the general
    // layout, bytes 0 to 11 and 24 to 35 are marked, and 12 to 23 and 36 to 55 must keep the
    // sentinel.
    std::vector<bool> written(layout.outStride, false);
    MarkWritten(written, 0, 12);
    MarkWritten(written, layout.copyOffset, layout.copySize);
    if (c.normals)
        MarkWritten(written, layout.normalOffset, 12);
    if (c.tangents)
        MarkWritten(written, layout.tangentOffset, 16);

    MinMaxAABB expectedBounds;
    for (int v = 0; v < job.vertexCount; ++v)
    {
        SCOPED_TRACE("vertex " + std::to_string(v));
        const std::uint8_t* in = job.InVertex(v);
        const std::uint8_t* out = job.OutVertex(v);
        const Vector3f position = ReadVector3(out);
        // Positions get a wider tolerance than the unit vectors below because their components can
        // be several units large, and float rounding grows with them.
        ExpectNear(reference.positions[v], position, 1e-4F, "position");
        // The expected box is built from the written positions, not the reference ones, so it can
        // be compared for equality without a tolerance.
        expectedBounds.Encapsulate(position);
        if (c.normals)
        {
            const Vector3f normal = ReadVector3(out + layout.normalOffset);
            ExpectNear(reference.normals[v], normal, 1e-5F, "normal");
            EXPECT_NEAR(1.0F, Magnitude(normal), 1e-5F);
        }
        if (c.tangents)
        {
            ExpectNear(reference.tangents[v], ReadVector3(out + layout.tangentOffset), 1e-5F, "tangent");
            // Comparing the bytes checks that w is carried over bit for bit, without passing
            // through the matrix.
            EXPECT_EQ(0, std::memcmp(in + layout.tangentOffset + 12, out + layout.tangentOffset + 12, 4))
                << "tangent w is kept";
        }
        EXPECT_EQ(0, std::memcmp(in + layout.copyOffset, out + layout.copyOffset, layout.copySize)) << "copied block";
        for (int i = 0; i < layout.outStride; ++i)
        {
            if (!written[i])
            {
                EXPECT_EQ(kSentinel, out[i]) << "byte " << i << " is not written";
            }
        }
    }

    if (c.bounds)
    {
        // The bounds are of exactly the positions written.
        EXPECT_EQ(expectedBounds.GetCenter(), bounds.GetCenter());
        EXPECT_EQ(expectedBounds.GetExtent(), bounds.GetExtent());
    }
    else
    {
        EXPECT_EQ(Vector3f(-99, -99, -99), bounds.GetCenter()) << "no bounds were asked for";
    }
}

INSTANTIATE_TEST_SUITE_P(AllThirty, SkinVariantTest, testing::ValuesIn(AllVariants()), VariantName);

// A job whose bones are simple enough for exact expectations: identity
// world-to-local and bind poses.
SkinJob MakePlainJob(const Layout& layout, int bonesPerVertex, int boneCount, int vertexCount)
{
    SkinJob job = MakeRandomJob(layout, bonesPerVertex, boneCount, vertexCount, 99u);
    job.worldToLocal = Matrix4x4f::identity;
    for (auto& bindPose : job.bindPoses)
        bindPose = Matrix4x4f::identity;
    return job;
}

TEST(SkinningTest, OneBonePerVertexFollowsItsBoneExactly)
{
    for (bool normals : {false, true})
    {
        SCOPED_TRACE(normals ? "full" : "positions only");
        SkinJob job = MakePlainJob(kFixedLayout, 1, 5, 4);
        // Every vertex is tied to bone 3 of 5, so using the wrong index, such as the vertex
        // number, would give another position.
        for (auto& index : job.influences1)
            index = 3;
        DeformSkinnedMesh(job.Info(normals, false, nullptr));
        for (int v = 0; v < job.vertexCount; ++v)
            EXPECT_EQ(job.bones[3].MultiplyPoint3(ReadVector3(job.InVertex(v))), ReadVector3(job.OutVertex(v)));
    }
}

TEST(SkinningTest, HalfAndHalfBlendRenormalisesTheNormalAndTangent)
{
    // Bones turned +60 and -60 degrees about z: the blended matrix halves x.
    SkinJob job = MakePlainJob(kFixedTangentLayout, 2, 2, 1);
    const float angle = 3.14159265F / 3.0F;
    job.bones[0] = TRS(Vector3f(0, 0, 0), Vector3f(0, 0, 1), angle, Vector3f(1, 1, 1));
    job.bones[1] = TRS(Vector3f(0, 0, 0), Vector3f(0, 0, 1), -angle, Vector3f(1, 1, 1));
    job.influences2[0].weight[0] = 0.5F;
    job.influences2[0].weight[1] = 0.5F;
    job.influences2[0].boneIndex[0] = 0;
    job.influences2[0].boneIndex[1] = 1;
    // The cosine of 60 degrees is 0.5 and the sines cancel, so x is halved: the position (2, 0, 0)
    // becomes (1, 0, 0). The normal and tangent (1, 0, 0) shrink to (0.5, 0, 0) and must come back
    // to length 1.
    WriteVector3(job.InVertex(0), Vector3f(2, 0, 0));
    WriteVector3(job.InVertex(0) + 12, Vector3f(1, 0, 0));
    WriteVector3(job.InVertex(0) + 32, Vector3f(1, 0, 0));

    DeformSkinnedMesh(job.Info(true, true, nullptr));

    ExpectNear(Vector3f(1, 0, 0), ReadVector3(job.OutVertex(0)), 1e-5F, "the position is blended, not renormalised");
    ExpectNear(Vector3f(1, 0, 0), ReadVector3(job.OutVertex(0) + 12), 1e-5F, "unit normal");
    ExpectNear(Vector3f(1, 0, 0), ReadVector3(job.OutVertex(0) + 32), 1e-5F, "unit tangent");
}

TEST(SkinningTest, ZeroLengthNormalAndTangentStayZero)
{
    for (int bones : {1, 2, 4})
    {
        SCOPED_TRACE(bones);
        SkinJob job = MakeRandomJob(kFixedTangentLayout, bones, 4, 3, 7u);
        for (int v = 0; v < job.vertexCount; ++v)
        {
            // 12 and 32 are the normal and tangent offsets of kFixedTangentLayout. A zero
            // direction stays zero under any bone, so this reaches the normalisation with length
            // 0; a NaN from it would fail the comparisons below, as NaN equals nothing.
            WriteVector3(job.InVertex(v) + 12, Vector3f(0, 0, 0));
            WriteVector3(job.InVertex(v) + 32, Vector3f(0, 0, 0));
        }
        DeformSkinnedMesh(job.Info(true, true, nullptr));
        for (int v = 0; v < job.vertexCount; ++v)
        {
            EXPECT_EQ(Vector3f(0, 0, 0), ReadVector3(job.OutVertex(v) + 12));
            EXPECT_EQ(Vector3f(0, 0, 0), ReadVector3(job.OutVertex(v) + 32));
        }
    }
}

TEST(SkinningTest, FastInvSqrt)
{
    // Zero of either sign must give 0 and not infinity, which is what lets zero-length vectors
    // stay zero. The other rows are plain values of 1/sqrt(x), such as 4 giving 0.5.
    const struct
    {
        float x;
        float expected;
    } cases[] = {{0.0F, 0.0F}, {-0.0F, 0.0F}, {1.0F, 1.0F}, {4.0F, 0.5F}, {0.25F, 2.0F}, {100.0F, 0.1F}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, FastInvSqrt(c.x), 1e-6F) << c.x;
}

TEST(SkinningTest, CopySizeNotAMultipleOfFourCopiesWholeWordsOnly)
{
    for (bool normals : {false, true})
    {
        SCOPED_TRACE(normals ? "full" : "positions only");
        Layout layout = kGeneralLayout;
        // Six bytes hold one whole word, so bytes 24 to 27 are copied and the remaining two, 28
        // and 29, must keep the sentinel.
        layout.copySize = 6;
        SkinJob job = MakeRandomJob(layout, 2, 3, 5, 11u);
        DeformSkinnedMesh(job.Info(normals, false, nullptr));
        for (int v = 0; v < job.vertexCount; ++v)
        {
            EXPECT_EQ(0, std::memcmp(job.InVertex(v) + 24, job.OutVertex(v) + 24, 4));
            EXPECT_EQ(kSentinel, job.OutVertex(v)[28]);
            EXPECT_EQ(kSentinel, job.OutVertex(v)[29]);
        }
    }
}

TEST(SkinningTest, ThirtyTwoBonesUseTheHeapAndGiveTheSameResult)
{
    for (bool normals : {false, true})
    {
        SCOPED_TRACE(normals ? "full" : "positions only");
        // 31 bones fit the stack palette; a 32nd, unused bone moves it to the heap.
        SkinJob stack = MakeRandomJob(kFixedLayout, 4, 31, 50, 5u);
        // The copy is taken before either run, so both jobs start from equal input and own
        // separate output buffers.
        SkinJob heap = stack;
        // The influences were drawn for bones 0 to 30, so no vertex refers to this one and the
        // results have to agree.
        heap.bones.push_back(TRS(Vector3f(9, 9, 9), Vector3f(1, 0, 0), 1.0F, Vector3f(1, 1, 1)));
        heap.bindPoses.push_back(Matrix4x4f::identity);
        AABB stackBounds, heapBounds;
        DeformSkinnedMesh(stack.Info(normals, false, &stackBounds));
        DeformSkinnedMesh(heap.Info(normals, false, &heapBounds));
        // Whole buffers are compared, including the sentinel bytes that neither run should write.
        EXPECT_EQ(stack.out, heap.out);
        EXPECT_EQ(stackBounds.GetCenter(), heapBounds.GetCenter());
        EXPECT_EQ(stackBounds.GetExtent(), heapBounds.GetExtent());
    }
}

TEST(SkinningTest, LargeSkeletonOnTheHeapMatchesTheReference)
{
    // Here the influences reach across all 80 bones, so palette entries beyond the stack size are
    // really used, unlike in the test above.
    SkinJob job = MakeRandomJob(kGeneralLayout, 4, 80, 60, 21u);
    const Reference reference = ComputeReference(job);
    DeformSkinnedMesh(job.Info(true, true, nullptr));
    for (int v = 0; v < job.vertexCount; ++v)
    {
        ExpectNear(reference.positions[v], ReadVector3(job.OutVertex(v)), 1e-4F, "position");
        ExpectNear(reference.normals[v], ReadVector3(job.OutVertex(v) + 12), 1e-5F, "normal");
        ExpectNear(reference.tangents[v], ReadVector3(job.OutVertex(v) + 36), 1e-5F, "tangent");
    }
}

TEST(SkinningTest, CommonCopyBlockWithTheNormalElsewhereSkinsTheNormalWhereItIs)
{
    // The copy block alone looks like the common layout; the normal sits
    // behind the uv, so the normal must be read and written at its offset.
    const Layout layout = {48, 48, 36, -1, 24, 8};
    SkinJob job = MakeRandomJob(layout, 4, 4, 6, 31u);
    const Reference reference = ComputeReference(job);
    DeformSkinnedMesh(job.Info(true, false, nullptr));
    for (int v = 0; v < job.vertexCount; ++v)
    {
        ExpectNear(reference.normals[v], ReadVector3(job.OutVertex(v) + 36), 1e-5F, "normal");
        // Bytes 12 to 23 are where the common layout keeps its normal; a loop that assumed that
        // place would overwrite the sentinel here.
        for (int i = 12; i < 24; ++i)
            EXPECT_EQ(kSentinel, job.OutVertex(v)[i]);
    }
}

TEST(SkinningTest, NoVerticesGiveAnEmptyBoxAtTheOrigin)
{
    SkinJob job = MakeRandomJob(kFixedLayout, 4, 3, 0, 3u);
    // The box starts with a non-zero centre and extent, so the zeros below show that it was
    // written even though there was nothing to enclose.
    AABB bounds(Vector3f(5, 5, 5), Vector3f(1, 1, 1));
    DeformSkinnedMesh(job.Info(true, false, &bounds));
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.GetExtent());
}

TEST(SkinningTest, UnsupportedBonesPerVertexIsReportedAndWritesNothing)
{
    SkinJob job = MakeRandomJob(kFixedLayout, 4, 3, 4, 3u);
    // The count is changed only after the job was built with 4, so every array is filled and the
    // count is the one thing wrong with the call.
    job.bonesPerVertex = 3;
    AABB bounds(Vector3f(5, 5, 5), Vector3f(1, 1, 1));
    // The capture has to exist before the call, or the message would not be counted.
    LogCapture log;
    DeformSkinnedMesh(job.Info(true, false, &bounds));
    EXPECT_EQ(1, log.CountExact("Skinning supports only 1, 2 or 4 bones per vertex.", kError)) << log.Dump();
    // ASSERT stops at the first changed byte instead of reporting each one.
    for (std::uint8_t byte : job.out)
        ASSERT_EQ(kSentinel, byte);
    EXPECT_EQ(Vector3f(5, 5, 5), bounds.GetCenter());
}
} // namespace
