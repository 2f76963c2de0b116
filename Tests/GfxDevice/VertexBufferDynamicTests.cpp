#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Calls;

const uint32_t kPosition = 1 << kShaderChannelVertex;
const uint32_t kColor = 1 << kShaderChannelColor;
const uint32_t kUV0 = 1 << kShaderChannelTexCoord0;

std::vector<uint16_t>* gDrawnIndices = nullptr;

// Keeps a copy of the indices of every indexed draw.
void GL_APIENTRY CaptureDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    RecordingGL::Current()->Record(GLCall("glDrawElements", mode, count, type, indices));
    const uint16_t* first = static_cast<const uint16_t*>(indices);
    gDrawnIndices->assign(first, first + count);
}

class DynamicBuffer : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        gGL.glDrawElements = CaptureDrawElements;
        gDrawnIndices = &drawnIndices;
        vbo = &static_cast<DynamicGLESVBO&>(device->GetDynamicVBO());
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }

    void TearDown() override
    {
        gDrawnIndices = nullptr;
        RecordedDeviceTest::TearDown();
    }

    // Gets a chunk, writes `vertices` positions (vertex v at x = v) and
    // releases it.
    void WriteChunk(DynamicVBO::RenderMode mode, uint32_t maxVertices, uint32_t vertices, uint32_t indices = 0,
                    const std::vector<uint16_t>& indexData = {})
    {
        void* vertexOut = nullptr;
        void* indexOut = nullptr;
        ASSERT_TRUE(vbo->GetChunk(kPosition, maxVertices, uint32_t(indexData.size()), mode, &vertexOut, &indexOut));
        float* positions = static_cast<float*>(vertexOut);
        for (uint32_t v = 0; v < vertices; ++v)
        {
            positions[v * 3] = float(v);
            positions[v * 3 + 1] = 0.0F;
            positions[v * 3 + 2] = 0.0F;
        }
        if (!indexData.empty())
            std::memcpy(indexOut, indexData.data(), indexData.size() * sizeof(uint16_t));
        vbo->ReleaseChunk(vertices, indices);
    }

    const GfxDeviceStats& Stats() { return device->GetFrameStats(); }

    DynamicGLESVBO* vbo = nullptr;
    ChannelAssigns channels;
    std::vector<uint16_t> drawnIndices;
};
} // namespace

TEST(QuadIndexBuffer, HoldsTwoTrianglesPerQuadUpToTheLast16BitVertex)
{
    std::vector<uint16_t> indices(kQuadIndexBufferIndices);
    FillQuadIndexBuffer(indices.data());
    EXPECT_EQ(kQuadIndexBufferIndices * 2, 196560);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 12),
              (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()),
              (std::vector<uint16_t>{65517, 65518, 65516, 65518, 65519, 65516}));
}

TEST_F(DynamicBuffer, DeviceHandsOutOneBuffer)
{
    EXPECT_EQ(&device->GetDynamicVBO(), vbo);
    device->InvalidateState();
    EXPECT_EQ(&device->GetDynamicVBO(), vbo);
}

TEST_F(DynamicBuffer, ChunkStrideIsTheSumOfItsChannels)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition | kColor | kUV0, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    EXPECT_TRUE(vbo->IsChunkBeingWritten());
    EXPECT_EQ(vbo->GetLastChunkStride(), 24u);
    EXPECT_EQ(indices, nullptr);
    vbo->ReleaseChunk(4, 0);
    EXPECT_FALSE(vbo->IsChunkBeingWritten());
    EXPECT_EQ(vbo->GetLastChunkVertices(), 4u);

    ChannelAssigns all;
    all.Bind(kShaderChannelVertex, kVertexCompVertex);
    all.Bind(kShaderChannelColor, kVertexCompColor);
    all.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    vbo->DrawChunk(all);
    const uint8_t* base = static_cast<const uint8_t*>(vertices);
    EXPECT_EQ(gl.Count(GLCall("glVertexPointer", 3, GL_FLOAT, 24, static_cast<const void*>(base))), 1) << gl.Dump();
    EXPECT_EQ(gl.Count(GLCall("glColorPointer", 4, GL_UNSIGNED_BYTE, 24, static_cast<const void*>(base + 12))), 1)
        << gl.Dump();
    EXPECT_EQ(gl.Count(GLCall("glTexCoordPointer", 2, GL_FLOAT, 24, static_cast<const void*>(base + 16))), 1)
        << gl.Dump();
}

TEST_F(DynamicBuffer, QuadChunkDrawsTwoTrianglesPerQuad)
{
    WriteChunk(DynamicVBO::kDrawQuads, 4, 4);
    vbo->DrawChunk(channels);
    EXPECT_EQ(gl.CallsNamed("glDrawElements"), (Calls{GLCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                                             static_cast<const void*>(vbo->GetQuadIndexBuffer()))}));
    EXPECT_EQ(drawnIndices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0}));
    EXPECT_EQ(Stats().GetDrawCalls(), 1u);
    EXPECT_EQ(Stats().GetTriangles(), 2u);
    EXPECT_EQ(Stats().GetVertices(), 4u);
}

TEST_F(DynamicBuffer, QuadChunkDrawsOnlyWholeQuads)
{
    const struct
    {
        uint32_t vertices;
        int indices;
    } cases[] = {{6, 6}, {7, 6}, {9, 12}, {3, 0}};
    for (const auto& c : cases)
    {
        gl.Clear();
        drawnIndices.clear();
        WriteChunk(DynamicVBO::kDrawQuads, c.vertices, c.vertices);
        vbo->DrawChunk(channels);
        if (c.indices == 0)
        {
            EXPECT_TRUE(gl.CallsNamed("glDrawElements").empty()) << c.vertices;
            continue;
        }
        ASSERT_EQ(drawnIndices.size(), size_t(c.indices)) << c.vertices;
        for (uint16_t index : drawnIndices)
            EXPECT_LT(index, c.vertices);
    }
}

TEST_F(DynamicBuffer, QuadChunksBeyondTheIndexBufferAreDrawnInPieces)
{
    const uint32_t kVertices = kQuadIndexBufferVertices + 8;
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition, kVertices, 0, DynamicVBO::kDrawQuads, &vertexOut, &indexOut));
    vbo->ReleaseChunk(kVertices, 0);
    gl.Clear();
    vbo->DrawChunk(channels);
    const uint8_t* base = static_cast<const uint8_t*>(vertexOut);
    const Calls pointers = gl.CallsNamed("glVertexPointer");
    ASSERT_EQ(pointers.size(), 2u) << gl.Dump();
    EXPECT_EQ(pointers[0], GLCall("glVertexPointer", 3, GL_FLOAT, 12, static_cast<const void*>(base)));
    EXPECT_EQ(pointers[1], GLCall("glVertexPointer", 3, GL_FLOAT, 12,
                                  static_cast<const void*>(base + size_t(kQuadIndexBufferVertices) * 12)));
    EXPECT_EQ(gl.CallsNamed("glDrawElements"),
              (Calls{
                  GLCall("glDrawElements", GL_TRIANGLES, kQuadIndexBufferIndices, GL_UNSIGNED_SHORT,
                         static_cast<const void*>(vbo->GetQuadIndexBuffer())),
                  GLCall("glDrawElements", GL_TRIANGLES, 12, GL_UNSIGNED_SHORT,
                         static_cast<const void*>(vbo->GetQuadIndexBuffer())),
              }));
    EXPECT_EQ(Stats().GetDrawCalls(), 2u);
    EXPECT_EQ(Stats().GetTriangles(), uint32_t(kVertices / 2));
    EXPECT_EQ(Stats().GetVertices(), kVertices);
}

TEST_F(DynamicBuffer, StripChunkCountsVerticesLessTwoTriangles)
{
    WriteChunk(DynamicVBO::kDrawTriangleStrip, 4, 4);
    vbo->DrawChunk(channels);
    EXPECT_EQ(gl.CallsNamed("glDrawArrays"), (Calls{GLCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, 4)}));
    EXPECT_EQ(Stats().GetTriangles(), 2u);
    EXPECT_EQ(Stats().GetVertices(), 4u);
    EXPECT_EQ(Stats().GetDrawCalls(), 1u);
}

TEST_F(DynamicBuffer, IndexedChunkDrawsItsOwnIndices)
{
    WriteChunk(DynamicVBO::kDrawIndexedTriangles, 4, 4, 6, {0, 1, 2, 2, 1, 3});
    vbo->DrawChunk(channels);
    // One pass may draw the same chunk again.
    vbo->DrawChunk(channels);
    EXPECT_EQ(drawnIndices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(Stats().GetDrawCalls(), 2u);
    EXPECT_EQ(Stats().GetTriangles(), 4u);
    EXPECT_EQ(Stats().GetVertices(), 8u);
}

TEST_F(DynamicBuffer, EmptyReleasesDrawNothing)
{
    const struct
    {
        DynamicVBO::RenderMode mode;
        uint32_t vertices, indices;
    } cases[] = {
        {DynamicVBO::kDrawQuads, 0, 0},
        {DynamicVBO::kDrawTriangleStrip, 0, 0},
        {DynamicVBO::kDrawIndexedTriangles, 4, 0},
    };
    for (const auto& c : cases)
    {
        WriteChunk(c.mode, 4, c.vertices, c.indices, {0, 1, 2});
        EXPECT_EQ(vbo->GetLastChunkShaderChannelMask(), 0u);
        gl.Clear();
        vbo->DrawChunk(channels);
        EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
        EXPECT_EQ(Stats().GetDrawCalls(), 0u);
        EXPECT_EQ(Stats().GetVertices(), 0u);
    }
}

TEST_F(DynamicBuffer, ZeroVerticesStillGetsRoomForEight)
{
    WriteChunk(DynamicVBO::kDrawTriangleStrip, 0, 8);
    vbo->DrawChunk(channels);
    EXPECT_EQ(gl.CallsNamed("glDrawArrays"), (Calls{GLCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, 8)}));
}

TEST_F(DynamicBuffer, ReleasedCountsAreHeldToTheChunk)
{
    WriteChunk(DynamicVBO::kDrawTriangleStrip, 5, 5);
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition, 5, 0, DynamicVBO::kDrawTriangleStrip, &vertexOut, &indexOut));
    vbo->ReleaseChunk(500, 0);
    vbo->DrawChunk(channels);
    EXPECT_EQ(gl.CallsNamed("glDrawArrays"), (Calls{GLCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, 5)}));
}

TEST_F(DynamicBuffer, ReplacedChunksStayReadableUntilPresent)
{
    void* first = nullptr;
    void* firstIndices = nullptr;
    void* unused = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition, 4, 6, DynamicVBO::kDrawIndexedTriangles, &first, &firstIndices));
    std::memset(first, 0x5A, 4 * 12);
    vbo->ReleaseChunk(4, 6);
    EXPECT_EQ(device->GetPendingFreeCount(), 0u);

    void* second = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition, 4, 6, DynamicVBO::kDrawIndexedTriangles, &second, &unused));
    EXPECT_EQ(device->GetPendingFreeCount(), 2u);
    // Still valid memory: a draw of this frame may read it.
    EXPECT_EQ(static_cast<uint8_t*>(first)[47], 0x5A);

    // Without new indices the previous index memory is kept.
    void* third = nullptr;
    void* indexOut = &unused;
    ASSERT_TRUE(vbo->GetChunk(kPosition, 4, 0, DynamicVBO::kDrawQuads, &third, &indexOut));
    EXPECT_EQ(indexOut, &unused);
    EXPECT_EQ(device->GetPendingFreeCount(), 3u);

    device->PresentFrame();
    EXPECT_EQ(device->GetPendingFreeCount(), 0u);
    vbo->ReleaseChunk(4, 0);
}

TEST_F(DynamicBuffer, ChannelsOutsideTheChunkAreNotFed)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition | kColor, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    vbo->ReleaseChunk(4, 0);
    ASSERT_TRUE(vbo->GetChunk(kPosition, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    vbo->ReleaseChunk(4, 0);
    device->PresentFrame();

    ChannelAssigns withColor;
    withColor.Bind(kShaderChannelVertex, kVertexCompVertex);
    withColor.Bind(kShaderChannelColor, kVertexCompColor);
    gl.Clear();
    vbo->DrawChunk(withColor);
    EXPECT_TRUE(gl.CallsNamed("glColorPointer").empty()) << gl.Dump();
    EXPECT_EQ(gl.Count(GLCall("glDisableClientState", GL_COLOR_ARRAY)), 1);
    EXPECT_EQ(gl.CallsNamed("glDrawElements").size(), 1u);
}

TEST_F(DynamicBuffer, DrawLoadsTextureMatricesAfterTheVertexInput)
{
    device->SetTexture(0, 5, kTexDim2D, false);
    device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, nullptr);
    WriteChunk(DynamicVBO::kDrawTriangleStrip, 3, 3);
    gl.Clear();
    vbo->DrawChunk(channels);
    const Calls calls = gl.Calls();
    size_t pointer = calls.size();
    size_t matrix = calls.size();
    size_t draw = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i].rfind("glVertexPointer", 0) == 0)
            pointer = i;
        else if (calls[i].rfind("glLoadMatrixf", 0) == 0 && matrix == calls.size())
            matrix = i;
        else if (calls[i].rfind("glDrawArrays", 0) == 0)
            draw = i;
    }
    ASSERT_LT(draw, calls.size()) << gl.Dump();
    EXPECT_LT(pointer, matrix) << gl.Dump();
    EXPECT_LT(matrix, draw) << gl.Dump();
}
