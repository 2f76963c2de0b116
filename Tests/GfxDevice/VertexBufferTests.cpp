/*
 * Follows mesh data from separate channels into a static vertex buffer and on to the GL client
 * arrays. The first tests check the channel sizes and the copy that interleaves channels in
 * channel order, using source bytes computed from channel, vertex and byte number. The GLESVBO
 * tests check the buffer's own description of that copy, its pointers and strides. The VertexInput
 * tests compare the GL calls recorded from SetupVertexInput and Draw. A stride of 0 returned by
 * the copy means that the layout is not supported, while a source stride of 0 means packed data;
 * Draw needs both vertex and index data set beforehand.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace vertex_buffer_tests
{
namespace
{
typedef std::vector<std::string> Calls;

// Source data for every channel of `vertexCount` vertices: byte b of vertex v
// in channel c holds (c + 1) * 16 + v * 4 + b, truncated, so every copied
// byte tells where it came from.
struct MeshChannels
{
    explicit MeshChannels(int vertexCount)
        : count(vertexCount)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const int size = VBO::GetChannelByteSize(c);
            // Every channel gets its bytes here, whatever mask is asked for later, and the vectors
            // are not resized again, so pointers from Data() last as long as this object.
            bytes[c].resize(size_t(size) * vertexCount);
            for (int v = 0; v < vertexCount; ++v)
                for (int b = 0; b < size; ++b)
                    bytes[c][v * size + b] = Expected(c, v, b);
        }
    }

    static uint8_t Expected(int channel, int vertex, int byte)
    {
        // Channel 2, vertex 1, byte 3 gives 48 + 4 + 3 = 55.
        return uint8_t((channel + 1) * 16 + vertex * 4 + byte);
    }

    // Describes the channels of `mask` without copying them, so the result must not outlive this
    // object. Channels outside the mask and all strides keep their defaults, which the copy reads
    // as missing and packed.
    VertexBufferData Data(uint32_t mask)
    {
        VertexBufferData data;
        data.vertexCount = count;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (mask & (1u << c))
                data.channel[c] = bytes[c].data();
        }
        return data;
    }

    int count;
    std::vector<uint8_t> bytes[kShaderChannelCount];
};

// One bit per channel, the bit number being the channel number. The same order decides where a
// channel lies within an interleaved vertex.
const uint32_t kPos = 1 << kShaderChannelVertex;
const uint32_t kNormal = 1 << kShaderChannelNormal;
const uint32_t kColor = 1 << kShaderChannelColor;
const uint32_t kUV0 = 1 << kShaderChannelTexCoord0;
const uint32_t kUV1 = 1 << kShaderChannelTexCoord1;
const uint32_t kTangent = 1 << kShaderChannelTangent;

// Checks that `buffer` holds the channels of `mask` interleaved in channel
// order with the given stride.
void ExpectInterleaved(const std::vector<uint8_t>& buffer, uint32_t mask, int stride, int vertexCount)
{
    // ASSERT leaves this helper at the first wrong byte, so one bad layout does not report every
    // byte after it.
    for (int v = 0; v < vertexCount; ++v)
    {
        // Only channels in the mask take up room: with position and colour the colour starts at
        // 12, with normals between them at 24.
        int offset = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            const int size = VBO::GetChannelByteSize(c);
            for (int b = 0; b < size; ++b)
                ASSERT_EQ(buffer[v * stride + offset + b], MeshChannels::Expected(c, v, b))
                    << "mask " << mask << " vertex " << v << " channel " << c << " byte " << b;
            offset += size;
        }
    }
}

// A channel mask and the stride the copy must return for it, 0 for a layout it must refuse.
struct LayoutCase
{
    uint32_t mask;
    int stride;
};

class StridedCopy : public ::testing::TestWithParam<LayoutCase>
{
};
} // namespace

TEST(VertexBuffer, ChannelByteSizes)
{
    // Positions and normals are three floats, colours four bytes, the two coordinate sets two
    // floats each and tangents four floats.
    const int sizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
    for (int c = 0; c < kShaderChannelCount; ++c)
        EXPECT_EQ(VBO::GetChannelByteSize(c), sizes[c]);
    // Numbers just outside the channel range, below and above, give 0 instead of reading past a
    // table.
    EXPECT_EQ(VBO::GetChannelByteSize(-1), 0);
    EXPECT_EQ(VBO::GetChannelByteSize(6), 0);
}

TEST(VertexBuffer, SizeIsChannelSizesTimesVertexCount)
{
    MeshChannels mesh(5);
    // 24 bytes for each of five vertices, 120 in all.
    EXPECT_EQ(CalculateVertexBufferSize(mesh.Data(kPos | kColor | kUV1)), (12 + 4 + 8) * 5);
    // No channels means no bytes, even though the vertex count is still 5.
    EXPECT_EQ(CalculateVertexBufferSize(mesh.Data(0)), 0);
}

TEST_P(StridedCopy, InterleavesEveryLayoutOfTheTable)
{
    const LayoutCase c = GetParam();
    MeshChannels mesh(3);
    // Three vertices plus one guard byte: a stride of 24 gives 73 bytes, with byte 72 as the
    // guard. The lower limit of 1 leaves a few bytes to look at when the expected stride is 0.
    std::vector<uint8_t> buffer(size_t(std::max(c.stride, 1)) * 3 + 1, 0xCD);
    const int stride = CopyVertexDataIntoStridedBuffer(mesh.Data(c.mask), buffer.data());
    // Has to stop the test on a mismatch, as the checks below use the stride to index the buffer.
    ASSERT_EQ(stride, c.stride);
    if (stride == 0)
    {
        EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0xCD)) << "an unsupported layout copied something";
        return;
    }
    ExpectInterleaved(buffer, c.mask, stride, 3);
    EXPECT_EQ(buffer.back(), 0xCD) << "wrote past the last vertex";
}

// Each stride is the sum of its channel sizes; all six give 12 + 12 + 4 + 8 + 8 + 16 = 60. Support
// does not carry over to subsets: position, both coordinate sets and tangent are refused, while
// the same layout with normals is copied at 56.
INSTANTIATE_TEST_SUITE_P(
    VertexBuffer, StridedCopy,
    ::testing::Values(LayoutCase{kPos, 12}, LayoutCase{kPos | kNormal, 24}, LayoutCase{kPos | kColor, 16},
                      LayoutCase{kPos | kUV0, 20}, LayoutCase{kPos | kUV1, 20}, LayoutCase{kPos | kTangent, 28},
                      LayoutCase{kPos | kNormal | kColor, 28}, LayoutCase{kPos | kNormal | kUV0, 32},
                      LayoutCase{kPos | kNormal | kTangent, 40}, LayoutCase{kPos | kColor | kUV0, 24},
                      LayoutCase{kPos | kColor | kTangent, 32}, LayoutCase{kPos | kUV0 | kUV1, 28},
                      LayoutCase{kPos | kUV1 | kTangent, 36}, LayoutCase{kPos | kNormal | kColor | kUV0, 36},
                      LayoutCase{kPos | kNormal | kColor | kTangent, 44}, LayoutCase{kPos | kNormal | kUV0 | kUV1, 40},
                      LayoutCase{kPos | kNormal | kUV0 | kTangent, 48}, LayoutCase{kPos | kColor | kUV0 | kUV1, 32},
                      LayoutCase{kPos | kColor | kUV1 | kTangent, 40},
                      LayoutCase{kPos | kNormal | kColor | kUV0 | kUV1, 44},
                      LayoutCase{kPos | kNormal | kColor | kUV0 | kTangent, 52},
                      LayoutCase{kPos | kNormal | kUV0 | kUV1 | kTangent, 56},
                      LayoutCase{kPos | kNormal | kColor | kUV0 | kUV1 | kTangent, 60},
                      // Layouts no copy routine exists for, and those without a position.
                      LayoutCase{kPos | kUV0 | kUV1 | kTangent, 0},
                      LayoutCase{kPos | kColor | kUV0 | kUV1 | kTangent, 0}, LayoutCase{kNormal, 0},
                      LayoutCase{kNormal | kColor | kUV0, 0}, LayoutCase{kColor | kUV0, 0}, LayoutCase{0, 0}));

TEST(VertexBuffer, SourceStridesAreFollowed)
{
    // Positions every 20 bytes, colours packed (stride 0).
    const int kCount = 4;
    // Each position is followed by 8 bytes that belong to no channel and must not turn up in the
    // result.
    std::vector<uint8_t> positions(20 * kCount);
    std::vector<uint8_t> colors(4 * kCount);
    for (int v = 0; v < kCount; ++v)
    {
        // Position bytes run from 0 to 47 and colour bytes from 200 to 215, so a byte from the
        // wrong source cannot pass for the right one.
        for (int b = 0; b < 12; ++b)
            positions[v * 20 + b] = uint8_t(v * 12 + b);
        for (int b = 0; b < 4; ++b)
            colors[v * 4 + b] = uint8_t(200 + v * 4 + b);
    }
    VertexBufferData data;
    data.vertexCount = kCount;
    data.channel[kShaderChannelVertex] = positions.data();
    data.channelStrides[kShaderChannelVertex] = 20;
    data.channel[kShaderChannelColor] = colors.data();
    std::vector<uint8_t> buffer(16 * kCount);
    // The result is packed at 12 + 4 = 16 bytes per vertex, whatever the stride of the source.
    ASSERT_EQ(CopyVertexDataIntoStridedBuffer(data, buffer.data()), 16);
    for (int v = 0; v < kCount; ++v)
    {
        for (int b = 0; b < 12; ++b)
            EXPECT_EQ(buffer[v * 16 + b], uint8_t(v * 12 + b));
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(buffer[v * 16 + 12 + b], uint8_t(200 + v * 4 + b));
    }
}

TEST(VertexBuffer, ColorSwapExchangesRedAndBlue)
{
    // The flag is global and the copy reads it, so the old value is put back once the copy is
    // done, to keep other tests unaffected.
    const bool saved = gGraphicsCaps.needsColorSwap;
    gGraphicsCaps.needsColorSwap = true;
    MeshChannels mesh(2);
    std::vector<uint8_t> buffer(28 * 2);
    ASSERT_EQ(CopyVertexDataIntoStridedBuffer(mesh.Data(kPos | kNormal | kColor), buffer.data()), 28);
    gGraphicsCaps.needsColorSwap = saved;
    for (int v = 0; v < 2; ++v)
    {
        // The colour follows 12 bytes of position and 12 of normal.
        const uint8_t* color = &buffer[v * 28 + 24];
        // Bytes 0 and 2 change places while 1 and 3 stay: source bytes 48, 49, 50, 51 of vertex 0
        // arrive as 50, 49, 48, 51.
        EXPECT_EQ(color[0], MeshChannels::Expected(kShaderChannelColor, v, 2));
        EXPECT_EQ(color[1], MeshChannels::Expected(kShaderChannelColor, v, 1));
        EXPECT_EQ(color[2], MeshChannels::Expected(kShaderChannelColor, v, 0));
        EXPECT_EQ(color[3], MeshChannels::Expected(kShaderChannelColor, v, 3));
        // Positions and normals are not touched by the swap.
        EXPECT_EQ(buffer[v * 28], MeshChannels::Expected(kShaderChannelVertex, v, 0));
        EXPECT_EQ(buffer[v * 28 + 12], MeshChannels::Expected(kShaderChannelNormal, v, 0));
    }
}

TEST(GLESVBO, UploadDropsTangentsAndPointsChannelsIntoItsOwnMemory)
{
    MeshChannels mesh(3);
    GLESVBO vbo;
    // All six channels go in, but tangents are left out of the copy, which takes the vertex from
    // 60 bytes to 44.
    vbo.UpdateVertexData(mesh.Data(kPos | kNormal | kColor | kUV0 | kUV1 | kTangent));
    // A reference to the buffer's own description, valid only as long as `vbo` lives.
    const VertexBufferData& data = vbo.GetBufferData();
    const uint8_t* base = static_cast<const uint8_t*>(data.channel[kShaderChannelVertex]);
    ASSERT_NE(base, nullptr);
    // Running sums of the sizes 12, 12, 4 and 8, in channel order.
    const int offsets[5] = {0, 12, 24, 28, 36};
    for (int c = 0; c < 5; ++c)
    {
        EXPECT_EQ(data.channel[c], base + offsets[c]) << c;
        EXPECT_EQ(data.channelStrides[c], 44) << c;
    }
    // A dropped channel must look absent, with neither pointer nor stride, so that it is not fed
    // to GL later.
    EXPECT_EQ(data.channel[kShaderChannelTangent], nullptr);
    EXPECT_EQ(data.channelStrides[kShaderChannelTangent], 0);
    EXPECT_EQ(data.vertexCount, 3);
    // Compares the bytes as well as the pointers: 3 vertices of 44 bytes, 132 in all.
    ExpectInterleaved(std::vector<uint8_t>(base, base + 44 * 3), kPos | kNormal | kColor | kUV0 | kUV1, 44, 3);
}

TEST(GLESVBO, MemoryIsKeptWhileTheSizeStaysTheSame)
{
    MeshChannels mesh(4);
    GLESVBO vbo;
    // Position and one coordinate set take 20 bytes a vertex, 80 for the four, with either set.
    vbo.UpdateVertexData(mesh.Data(kPos | kUV0));
    const void* first = vbo.GetBufferData().channel[kShaderChannelVertex];
    // Same size, other layout: the block is reused and rewritten.
    vbo.UpdateVertexData(mesh.Data(kPos | kUV1));
    EXPECT_EQ(vbo.GetBufferData().channel[kShaderChannelVertex], first);
    // The pointer of the first layout must be cleared, or the channel would seem to be there still
    // and show the other set's data.
    EXPECT_EQ(vbo.GetBufferData().channel[kShaderChannelTexCoord0], nullptr);
    EXPECT_EQ(vbo.GetBufferData().channel[kShaderChannelTexCoord1], static_cast<const uint8_t*>(first) + 12);
    const uint8_t* uv1 = static_cast<const uint8_t*>(vbo.GetBufferData().channel[kShaderChannelTexCoord1]);
    // The second set begins with (4 + 1) * 16 = 80; a block that was not rewritten would still
    // hold 64 from the first set.
    EXPECT_EQ(uv1[0], MeshChannels::Expected(kShaderChannelTexCoord1, 0, 0));
}

TEST(GLESVBO, LayoutWithoutCopyRoutineLeavesStridesZero)
{
    MeshChannels mesh(2);
    GLESVBO vbo;
    // Without a position there is no copy routine for the layout.
    vbo.UpdateVertexData(mesh.Data(kNormal | kColor));
    const VertexBufferData& data = vbo.GetBufferData();
    for (int c = 0; c < kShaderChannelCount; ++c)
        EXPECT_EQ(data.channelStrides[c], 0) << c;
    // The pointers are set even though nothing was copied, so a non-null pointer alone does not
    // show that a channel holds data; the stride has to be looked at too.
    EXPECT_NE(data.channel[kShaderChannelNormal], nullptr);
    EXPECT_EQ(data.channel[kShaderChannelVertex], nullptr);
}

TEST(GLESVBO, IndexUpdateCopiesOnlyThePointerAndCounts)
{
    std::vector<uint16_t> indices = {0, 1, 2};
    VertexBufferData source;
    source.indices = indices.data();
    source.indexFormat = 2;
    source.indexCount = 3;
    // A count that must not come through: an index update leaves the vertex count alone, checked
    // below as 0.
    source.vertexCount = 99;
    GLESVBO vbo;
    vbo.UpdateIndexData(source);
    // The very same address: the buffer does not copy the indices, so their owner must keep them
    // alive and in place until the last draw.
    EXPECT_EQ(vbo.GetBufferData().indices, indices.data());
    EXPECT_EQ(vbo.GetBufferData().indexCount, 3);
    EXPECT_EQ(vbo.GetBufferData().indexFormat, 2);
    EXPECT_EQ(vbo.GetBufferData().vertexCount, 0);
}

TEST(GLESVBO, MapHandsOutTheInterleavedDescription)
{
    MeshChannels mesh(2);
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.Data(kPos | kColor));
    // Filled by the call with the same pointers and strides that the buffer uses itself, so mapped
    // memory is the live copy and not a duplicate.
    VertexBufferData mapped;
    EXPECT_TRUE(vbo.MapVertexBuffer(&mapped));
    EXPECT_TRUE(vbo.IsMapped());
    EXPECT_EQ(mapped.channel[kShaderChannelColor], vbo.GetBufferData().channel[kShaderChannelColor]);
    // 12 bytes of position and 4 of colour.
    EXPECT_EQ(mapped.channelStrides[kShaderChannelColor], 16);
    vbo.UnmapVertexBuffer();
    EXPECT_FALSE(vbo.IsMapped());
    EXPECT_FALSE(vbo.IsVertexBufferLost());
}

// Gives the tests below a suite name of their own on the shared fixture, without a new class.
typedef RecordedDeviceTest VertexInput;

TEST_F(VertexInput, FeedsConsumedComponentsAndSwitchesOffTheRest)
{
    MeshChannels mesh(3);
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.Data(kPos | kNormal | kColor | kUV0 | kUV1));
    const VertexBufferData& data = vbo.GetBufferData();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    // The second set feeds the first unit.
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord0);
    // Drops whatever was recorded earlier, because the complete list of calls is compared.
    gl.Clear();
    // The last argument is a mask of components to switch off; 0 switches off none.
    SetupVertexInput(channels, data.channel, data.channelStrides, 0);
    // The order counts: glClientActiveTexture selects the unit that the coordinate calls after it
    // apply to. Normals are in the mesh but bound to nothing, so their array is switched off, as
    // is unit 1. Each switch-off is sent explicitly, since GL would otherwise keep an array
    // enabled from an earlier draw.
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glVertexPointer", 3, GL_FLOAT, 44, data.channel[kShaderChannelVertex]),
                              GLCall("glEnableClientState", GL_VERTEX_ARRAY),
                              GLCall("glColorPointer", 4, GL_UNSIGNED_BYTE, 44, data.channel[kShaderChannelColor]),
                              GLCall("glEnableClientState", GL_COLOR_ARRAY),
                              GLCall("glDisableClientState", GL_NORMAL_ARRAY),
                              GLCall("glClientActiveTexture", GL_TEXTURE0),
                              GLCall("glEnableClientState", GL_TEXTURE_COORD_ARRAY),
                              GLCall("glTexCoordPointer", 2, GL_FLOAT, 44, data.channel[kShaderChannelTexCoord1]),
                              GLCall("glClientActiveTexture", GL_TEXTURE1),
                              GLCall("glDisableClientState", GL_TEXTURE_COORD_ARRAY),
                          }))
        << gl.Dump();
}

TEST_F(VertexInput, DisabledComponentsAreSwitchedOffAndPackedStridesUseTheElementSize)
{
    // Three vertices of three floats.
    std::vector<float> positions(9);
    std::vector<float> normals(9);
    void* channelData[kShaderChannelCount] = {positions.data(), normals.data(), nullptr, nullptr, nullptr, nullptr};
    // All zero, meaning packed data. GL is given the element size instead, 12 for the normals
    // below.
    const int16_t strides[kShaderChannelCount] = {};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    // The mask has one bit per component, not per channel. Positions are bound and have data, yet
    // they are switched off and no glVertexPointer is sent.
    SetupVertexInput(channels, channelData, strides, 1u << kVertexCompVertex);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glDisableClientState", GL_VERTEX_ARRAY),
                              GLCall("glDisableClientState", GL_COLOR_ARRAY),
                              GLCall("glNormalPointer", GL_FLOAT, 12, static_cast<void*>(normals.data())),
                              GLCall("glEnableClientState", GL_NORMAL_ARRAY),
                              GLCall("glClientActiveTexture", GL_TEXTURE0),
                              GLCall("glDisableClientState", GL_TEXTURE_COORD_ARRAY),
                              GLCall("glClientActiveTexture", GL_TEXTURE1),
                              GLCall("glDisableClientState", GL_TEXTURE_COORD_ARRAY),
                          }))
        << gl.Dump();
}

TEST_F(VertexInput, ComponentsThisDeviceCannotFeedAreReportedAndSkipped)
{
    std::vector<float> positions(9);
    // Positions double as the coordinate set: only a coordinate channel may
    // feed a coordinate set, and a binding needs data to reach the switch.
    void* channelData[kShaderChannelCount] = {positions.data(), nullptr, nullptr, positions.data(), nullptr, nullptr};
    const int16_t strides[kShaderChannelCount] = {};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // A generic attribute, for which this fixed-function path has no array.
    channels.Bind(kShaderChannelVertex, VertexComponent(kVertexCompAttrib0 + 2));
    // A fourth coordinate set, beyond the two units that the other tests see being set up.
    channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + 3));
    StdoutCapture out;
    SetupVertexInput(channels, channelData, strides, 0);
    // One line for each component that cannot be fed, so a repeated message means two bindings
    // were refused.
    EXPECT_EQ(out.Stop(), "Unsupported vertex component\nUnsupported vertex component\n");
    // The refused bindings must not keep the position, which is bound beside them, from being fed.
    EXPECT_EQ(gl.Count(GLCall("glEnableClientState", GL_VERTEX_ARRAY)), 1);
}

TEST_F(VertexInput, ChannelsTheMeshLacksAreNotFed)
{
    std::vector<float> positions(9);
    // Only positions have data; colour and coordinates are bound below without any, and a null
    // pointer must not reach GL for them.
    void* channelData[kShaderChannelCount] = {positions.data(), nullptr, nullptr, nullptr, nullptr, nullptr};
    const int16_t strides[kShaderChannelCount] = {};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    SetupVertexInput(channels, channelData, strides, 0);
    EXPECT_TRUE(gl.CallsNamed("glColorPointer").empty()) << gl.Dump();
    EXPECT_TRUE(gl.CallsNamed("glTexCoordPointer").empty()) << gl.Dump();
    EXPECT_EQ(gl.Count(GLCall("glDisableClientState", GL_COLOR_ARRAY)), 1);
    // Once for each unit: unit 0 because its channel has no data, unit 1 because nothing is bound
    // to it.
    EXPECT_EQ(gl.Count(GLCall("glDisableClientState", GL_TEXTURE_COORD_ARRAY)), 2);
}

TEST_F(VertexInput, GeneratedCoordinatesTakePositionsOrNormals)
{
    MeshChannels mesh(3);
    GLESVBO vbo;
    // 12 + 12 + 8 = 32 bytes per vertex, the stride expected in the calls below.
    vbo.UpdateVertexData(mesh.Data(kPos | kNormal | kUV0));
    const VertexBufferData& data = vbo.GetBufferData();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    // Unit 0 object-linear (from positions), unit 1 sphere map (from normals).
    device->SetTextureTransform(0, kTexDim2D, kTexGenObject, true, nullptr);
    device->SetTextureTransform(1, kTexDim2D, kTexGenSphereMap, true, nullptr);
    gl.Clear();
    SetupVertexInput(channels, data.channel, data.channelStrides, 0);
    const Calls calls = gl.Calls();
    // Must stop the test if it fails: stepping back six entries from the end of a shorter list is
    // undefined.
    ASSERT_GE(calls.size(), 6u);
    // Only the calls for the two units matter here. Both send three components instead of two,
    // unit 0 from the positions in spite of its bound coordinate set, and unit 1 from the normals
    // although no set is bound to it.
    EXPECT_EQ(Calls(calls.end() - 6, calls.end()),
              (Calls{
                  GLCall("glClientActiveTexture", GL_TEXTURE0),
                  GLCall("glEnableClientState", GL_TEXTURE_COORD_ARRAY),
                  GLCall("glTexCoordPointer", 3, GL_FLOAT, 32, data.channel[kShaderChannelVertex]),
                  GLCall("glClientActiveTexture", GL_TEXTURE1),
                  GLCall("glEnableClientState", GL_TEXTURE_COORD_ARRAY),
                  GLCall("glTexCoordPointer", 3, GL_FLOAT, 32, data.channel[kShaderChannelNormal]),
              }))
        << gl.Dump();
}

TEST_F(VertexInput, StaticDrawSendsIndicesFromTheByteOffsetAndCounts)
{
    MeshChannels mesh(4);
    std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    VertexBufferData source = mesh.Data(kPos);
    source.indices = indices.data();
    source.indexCount = 6;
    GLESVBO vbo;
    // Vertices and indices are uploaded separately; the index call keeps only the pointer, so
    // `indices` has to live until after the draws.
    vbo.UpdateVertexData(source);
    vbo.UpdateIndexData(source);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    gl.Clear();
    // The offset is in bytes: 6 bytes are three 16-bit indices, so the draw starts at the fourth
    // one.
    vbo.Draw(channels, 6, 3, false, 1, 4, 0);
    // The flag selects a strip, where four indices make two triangles.
    vbo.Draw(channels, 0, 4, true, 2, 4, 0);
    const Calls draws = gl.CallsNamed("glDrawElements");
    EXPECT_EQ(draws,
              (Calls{
                  GLCall("glDrawElements", GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, static_cast<void*>(indices.data() + 3)),
                  GLCall("glDrawElements", GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, static_cast<void*>(indices.data())),
              }));
    EXPECT_EQ(device->GetFrameStats().GetDrawCalls(), 2u);
    // The triangle and vertex counts are taken from the arguments of the draws: 1 + 2 triangles
    // and 4 + 4 vertices.
    EXPECT_EQ(device->GetFrameStats().GetTriangles(), 3u);
    EXPECT_EQ(device->GetFrameStats().GetVertices(), 8u);
}

TEST_F(VertexInput, StaticDrawStaysInsideTheIndices)
{
    MeshChannels mesh(3);
    std::vector<uint16_t> indices = {0, 1, 2};
    VertexBufferData source = mesh.Data(kPos);
    GLESVBO vbo;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    vbo.UpdateVertexData(source);
    // No indices yet: nothing happens.
    vbo.Draw(channels, 0, 3, false, 1, 3, 0);
    // The whole log is empty, so Draw returns before it sets up any arrays.
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();

    source.indices = indices.data();
    source.indexCount = 3;
    vbo.UpdateIndexData(source);
    // Byte offset 2 skips one of the three indices, so the count of 30 is cut to the 2 that are
    // left.
    vbo.Draw(channels, 2, 30, false, 1, 3, 0);
    // Byte offset 6 is the very end of the three indices. Nothing is left, and no call is made.
    vbo.Draw(channels, 6, 3, false, 1, 3, 0);
    EXPECT_EQ(gl.CallsNamed("glDrawElements"),
              (Calls{
                  GLCall("glDrawElements", GL_TRIANGLES, 2, GL_UNSIGNED_SHORT, static_cast<void*>(indices.data() + 1)),
              }));
}

TEST_F(VertexInput, DeviceCreatesAndDeletesStaticBuffers)
{
    VBO* vbo = device->CreateVBO();
    // CreateVBO returns the base type, so the cast checks which class the device really built.
    ASSERT_NE(dynamic_cast<GLESVBO*>(vbo), nullptr);
    // The buffer came from the device and goes back to it, not to a plain delete.
    device->DeleteVBO(vbo);
    // Deleting null must be accepted and do no harm, as with the delete operator.
    device->DeleteVBO(nullptr);
}

} // namespace vertex_buffer_tests
