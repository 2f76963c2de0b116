/*
 * Drives the dynamic vertex buffer through its cycle of get, write, release and draw, and checks
 * both the GL calls it makes and the memory it hands out. The fixture binds a position channel and
 * puts a hook in place of glDrawElements that records the call and copies the indices, so index
 * contents can be compared too. Drawing tests read the recorded calls and the frame statistics.
 * Memory tests follow a block from the current chunk to retired, at PresentFrame to pooled, and
 * from there to a later chunk or out of the pool.
 */
#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

#include <cstring>
#include <string>
#include <vector>

namespace vertex_buffer_dynamic_tests
{
namespace
{
typedef std::vector<std::string> Calls;

// Channel masks as GetChunk takes them: the bit number is the channel number.
const uint32_t kPosition = 1 << kShaderChannelVertex;
const uint32_t kColor = 1 << kShaderChannelColor;
const uint32_t kUV0 = 1 << kShaderChannelTexCoord0;

// The GL entry point is a plain function with no user argument, so the hook reaches the running
// fixture's vector through this pointer. It is set in SetUp and null outside a test.
std::vector<uint16_t>* gDrawnIndices = nullptr;

// Keeps a copy of the indices of every indexed draw.
void GL_APIENTRY CaptureDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    // The hook stands in for the entry the tests read back, so it has to record the call itself or
    // CallsNamed("glDrawElements") would stay empty.
    RecordingGL::Current()->Record(GLCall("glDrawElements", mode, count, type, indices));
    // Holds only for 16-bit indices in client memory, where the last argument is a real address
    // and not an offset into a bound buffer object.
    const uint16_t* first = static_cast<const uint16_t*>(indices);
    // assign replaces the old contents, so after several draws the vector holds the indices of the
    // last one.
    gDrawnIndices->assign(first, first + count);
}

class DynamicBuffer : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the device is used below, and the hook is installed afterwards so
        // that the base setup cannot replace it.
        RecordedDeviceTest::SetUp();
        gGL.glDrawElements = CaptureDrawElements;
        gDrawnIndices = &drawnIndices;
        // An unchecked downcast: it relies on the device under test handing out a DynamicGLESVBO.
        // The device keeps ownership.
        vbo = &static_cast<DynamicGLESVBO&>(device->GetDynamicVBO());
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }

    void TearDown() override
    {
        // The vector dies with the fixture, so the global must not keep pointing at it.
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
        // Room is asked for as many indices as indexData holds, so an empty list asks for none. A
        // failed ASSERT leaves this helper only, not the calling test.
        ASSERT_TRUE(vbo->GetChunk(kPosition, maxVertices, uint32_t(indexData.size()), mode, &vertexOut, &indexOut));
        float* positions = static_cast<float*>(vertexOut);
        // The loop runs to `vertices`, not `maxVertices`; a caller passing more than it reserves
        // relies on the chunk having that room.
        for (uint32_t v = 0; v < vertices; ++v)
        {
            positions[v * 3] = float(v);
            positions[v * 3 + 1] = 0.0F;
            positions[v * 3 + 2] = 0.0F;
        }
        if (!indexData.empty())
            std::memcpy(indexOut, indexData.data(), indexData.size() * sizeof(uint16_t));
        // The counts given here, not the reserved ones, say how much of the chunk is to be drawn.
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
    // In numbers: 196560 bytes are 98280 indices, at six per quad 16380 quads, at four vertices
    // each 65520 vertices. The highest index is 65519, which fits 16 bits.
    EXPECT_EQ(kQuadIndexBufferIndices * 2, 196560);
    // Quad q uses vertices 4q to 4q + 3 as triangles (4q+1, 4q+2, 4q) and (4q+2, 4q+3, 4q), so the
    // second quad starts with 5, 6, 4.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 12),
              (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    // The last quad is number 16379, whose first vertex is 4 * 16379 = 65516.
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()),
              (std::vector<uint16_t>{65517, 65518, 65516, 65518, 65519, 65516}));
}

TEST_F(DynamicBuffer, DeviceHandsOutOneBuffer)
{
    EXPECT_EQ(&device->GetDynamicVBO(), vbo);
    // A state reset must not replace the buffer, or pointers to it such as the fixture's would
    // dangle.
    device->InvalidateState();
    EXPECT_EQ(&device->GetDynamicVBO(), vbo);
}

TEST_F(DynamicBuffer, ChunkStrideIsTheSumOfItsChannels)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition | kColor | kUV0, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    EXPECT_TRUE(vbo->IsChunkBeingWritten());
    // 12 bytes of position, 4 of colour and 8 of texture coordinates.
    EXPECT_EQ(vbo->GetLastChunkStride(), 24u);
    // No indices were asked for, so the pointer keeps the null it was given.
    EXPECT_EQ(indices, nullptr);
    vbo->ReleaseChunk(4, 0);
    EXPECT_FALSE(vbo->IsChunkBeingWritten());
    EXPECT_EQ(vbo->GetLastChunkVertices(), 4u);

    // The fixture's own assignment binds positions only; all three channels must be bound for
    // their pointers to reach GL.
    ChannelAssigns all;
    all.Bind(kShaderChannelVertex, kVertexCompVertex);
    all.Bind(kShaderChannelColor, kVertexCompColor);
    all.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    vbo->DrawChunk(all);
    // The GL pointers go straight into the chunk's memory: positions at 0, colours at 12 after
    // three floats, coordinates at 16 after the four colour bytes.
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
    // One quad takes six indices from the start of the shared quad index buffer; the chunk has no
    // indices of its own.
    EXPECT_EQ(gl.CallsNamed("glDrawElements"), (Calls{GLCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                                             static_cast<const void*>(vbo->GetQuadIndexBuffer()))}));
    EXPECT_EQ(drawnIndices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0}));
    EXPECT_EQ(Stats().GetDrawCalls(), 1u);
    EXPECT_EQ(Stats().GetTriangles(), 2u);
    EXPECT_EQ(Stats().GetVertices(), 4u);
}

TEST_F(DynamicBuffer, QuadChunkDrawsOnlyWholeQuads)
{
    // Vertices beyond the last whole quad are ignored: 9 / 4 gives 2 quads and 12 indices, 7 / 4
    // gives 1 quad and 6, and 3 gives none.
    const struct
    {
        uint32_t vertices;
        int indices;
    } cases[] = {{6, 6}, {7, 6}, {9, 12}, {3, 0}};
    for (const auto& c : cases)
    {
        // All cases run on one fixture, so the log and the captured indices of the previous case
        // have to go first.
        gl.Clear();
        drawnIndices.clear();
        WriteChunk(DynamicVBO::kDrawQuads, c.vertices, c.vertices);
        vbo->DrawChunk(channels);
        if (c.indices == 0)
        {
            // Less than one quad must make no draw call at all, not one with a count of zero.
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
    // Two quads more than the shared index buffer can address in one draw.
    const uint32_t kVertices = kQuadIndexBufferVertices + 8;
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition, kVertices, 0, DynamicVBO::kDrawQuads, &vertexOut, &indexOut));
    // The vertices are left unwritten, since only call arguments, indices and statistics are
    // looked at.
    vbo->ReleaseChunk(kVertices, 0);
    gl.Clear();
    vbo->DrawChunk(channels);
    const uint8_t* base = static_cast<const uint8_t*>(vertexOut);
    const Calls pointers = gl.CallsNamed("glVertexPointer");
    ASSERT_EQ(pointers.size(), 2u) << gl.Dump();
    EXPECT_EQ(pointers[0], GLCall("glVertexPointer", 3, GL_FLOAT, 12, static_cast<const void*>(base)));
    // The second piece starts again at index 0, so it is the vertex pointer that moves on, by the
    // vertices already drawn times the 12-byte stride.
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
    // Four vertices make two triangles, so the triangle count is half the vertex count, summed
    // over both pieces.
    EXPECT_EQ(Stats().GetTriangles(), uint32_t(kVertices / 2));
    EXPECT_EQ(Stats().GetVertices(), kVertices);
}

TEST_F(DynamicBuffer, StripChunkCountsVerticesLessTwoTriangles)
{
    WriteChunk(DynamicVBO::kDrawTriangleStrip, 4, 4);
    vbo->DrawChunk(channels);
    // Strips need no indices and go through glDrawArrays; n vertices give n - 2 triangles, here 4
    // - 2 = 2.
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
    // Statistics add up per draw: six indices are two triangles, and the four vertices count again
    // for the second draw.
    EXPECT_EQ(Stats().GetTriangles(), 4u);
    EXPECT_EQ(Stats().GetVertices(), 8u);
}

TEST_F(DynamicBuffer, EmptyReleasesDrawNothing)
{
    // An indexed chunk counts as empty when it has no indices, even though four vertices were
    // written.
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
        // A zero channel mask marks the empty chunk, and DrawChunk then makes no GL call, not even
        // to set up arrays.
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
    // Asks for 0 vertices but writes and releases 8, so both the room and the releasable count
    // must have been raised to eight.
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
    // The draw must stop at the 5 vertices asked for, since a larger count would read memory
    // nobody wrote.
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
    // Four positions of 12 bytes, so byte 47 checked below is the last one of the chunk.
    std::memset(first, 0x5A, 4 * 12);
    vbo->ReleaseChunk(4, 6);
    EXPECT_EQ(vbo->GetRetiredBlockCount(), 0u);

    void* second = nullptr;
    ASSERT_TRUE(vbo->GetChunk(kPosition, 4, 6, DynamicVBO::kDrawIndexedTriangles, &second, &unused));
    // Both the vertex block and the index block of the first chunk were replaced.
    EXPECT_EQ(vbo->GetRetiredBlockCount(), 2u);
    // Still valid memory: a draw of this frame may read it.
    EXPECT_EQ(static_cast<uint8_t*>(first)[47], 0x5A);

    // Without new indices the previous index memory is kept.
    void* third = nullptr;
    // Starts as a known non-null address, so any write to it, even of null, would show.
    void* indexOut = &unused;
    ASSERT_TRUE(vbo->GetChunk(kPosition, 4, 0, DynamicVBO::kDrawQuads, &third, &indexOut));
    EXPECT_EQ(indexOut, &unused);
    // Only the second vertex block joins the retired ones; its index block stays current.
    EXPECT_EQ(vbo->GetRetiredBlockCount(), 3u);

    device->PresentFrame();
    EXPECT_EQ(vbo->GetRetiredBlockCount(), 0u);
    // Presenting moves all three retired blocks to the pool. The third chunk is still being
    // written at this point, and its block stays out.
    EXPECT_EQ(vbo->GetPooledBlockCount(), 3u);
    vbo->ReleaseChunk(4, 0);
}

TEST_F(DynamicBuffer, NoBlockIsHandedOutTwiceBeforePresent)
{
    // Indexed chunks, so that vertex and index blocks share the frame; a
    // state reset in the middle of it changes nothing.
    std::vector<uint8_t*> blocks;
    for (int c = 0; c < 8; ++c)
    {
        if (c == 4)
            device->InvalidateState();
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo->GetChunk(kPosition, 64, 96, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
        // Vertex fills run from 0x10 to 0x17 and index fills from 0x80 to 0x87, so no two blocks
        // share a value.
        std::memset(vertices, 0x10 + c, 64 * 12);
        std::memset(indices, 0x80 + c, 96 * 2);
        vbo->ReleaseChunk(64, 96);
        vbo->DrawChunk(channels);
        blocks.push_back(static_cast<uint8_t*>(vertices));
        blocks.push_back(static_cast<uint8_t*>(indices));
    }
    // Eight chunks use 16 blocks, and the last chunk still holds two of them.
    EXPECT_EQ(vbo->GetRetiredBlockCount(), 14u);
    EXPECT_EQ(vbo->GetPooledBlockCount(), 0u);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        for (size_t j = i + 1; j < blocks.size(); ++j)
            EXPECT_NE(blocks[i], blocks[j]) << i << " " << j;
        // Even entries are vertex blocks and odd ones index blocks: entry 5 is the index block of
        // chunk 2, filled with 0x82.
        const uint8_t fill = uint8_t((i % 2 == 0 ? 0x10 : 0x80) + i / 2);
        const size_t bytes = i % 2 == 0 ? 64 * 12 : 96 * 2;
        // Checking the first and last byte after all the writes also catches blocks that overlap
        // without starting at the same address.
        EXPECT_EQ(blocks[i][0], fill) << i;
        EXPECT_EQ(blocks[i][bytes - 1], fill) << i;
    }
}

TEST_F(DynamicBuffer, PresentedBlocksServeLaterChunksThatFit)
{
    const auto chunk = [this](uint32_t vertices)
    {
        void* out = nullptr;
        void* unused = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns
        // one.
        EXPECT_TRUE(vbo->GetChunk(kPosition, vertices, 0, DynamicVBO::kDrawQuads, &out, &unused));
        vbo->ReleaseChunk(vertices, 0);
        return out;
    };
    void* large = chunk(4000);
    void* small = chunk(100);
    void* current = chunk(8);
    device->PresentFrame();
    // Two and not three: the chunk of 8 is still the current one and was not retired.
    ASSERT_EQ(vbo->GetPooledBlockCount(), 2u);

    // The smallest pooled block that holds the chunk, even one a little
    // larger than the block was first made for.
    EXPECT_EQ(chunk(90), small);
    // 4000 vertices take 48000 bytes, rounded up to 49152 in whole pages, so the 48048 bytes of
    // 4004 vertices still fit.
    EXPECT_EQ(chunk(4004), large);
    EXPECT_EQ(vbo->GetPooledBlockCount(), 0u);
    // Nothing pooled fits (the block drawn last is still retired): a new block.
    void* grown = chunk(5000);
    EXPECT_NE(grown, large);
    EXPECT_NE(grown, small);
    EXPECT_NE(grown, current);
    // Each of the three calls retired the block before it: `current`, then `small`, then `large`.
    EXPECT_EQ(vbo->GetRetiredBlockCount(), 3u);

    // The chunk drawn before present stays out of the pool until the next one.
    device->PresentFrame();
    EXPECT_EQ(vbo->GetPooledBlockCount(), 3u);
    // This chunk comes from the pool, while `grown` was current during the present and is only
    // retired now.
    EXPECT_NE(chunk(8), grown);
    EXPECT_EQ(vbo->GetPooledBlockCount(), 2u);
}

TEST_F(DynamicBuffer, PoolKeepsAFewMegabytesAtMost)
{
    // Blocks of a little over 1 MiB, and one larger than the whole pool.
    const uint32_t kMegabyteVertices = (1u << 20) / 12 + 1;
    const uint32_t kHugeVertices = uint32_t(DynamicGLESVBO::kPoolMaxBytes) / 12 + 100;
    const struct
    {
        uint32_t vertices;
        int chunks;
        size_t pooledLargeBlocks;
    } cases[] = {{kMegabyteVertices, 7, size_t(DynamicGLESVBO::kPoolMaxBytes) / (1 << 20) - 1}, {kHugeVertices, 1, 0}};
    for (const auto& c : cases)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        for (int i = 0; i < c.chunks; ++i)
        {
            ASSERT_TRUE(vbo->GetChunk(kPosition, c.vertices, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
            vbo->ReleaseChunk(c.vertices, 0);
        }
        // A small chunk takes over as the current one, so that every large block is retired when
        // the frame is presented.
        ASSERT_TRUE(vbo->GetChunk(kPosition, 4, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
        vbo->ReleaseChunk(4, 0);
        device->PresentFrame();
        EXPECT_LE(vbo->GetPooledBytes(), size_t(DynamicGLESVBO::kPoolMaxBytes)) << c.vertices;
        // The previous case's small block may be pooled beside them.
        EXPECT_EQ(vbo->GetPooledBytes() / (size_t(c.vertices) * 12), c.pooledLargeBlocks) << c.vertices;
        // Let the pool empty for the next case.
        for (int f = 0; f < DynamicGLESVBO::kPoolMaxIdleFrames; ++f)
            device->PresentFrame();
        EXPECT_EQ(vbo->GetPooledBlockCount(), 0u) << c.vertices;
    }
}

TEST_F(DynamicBuffer, PoolDropsBlocksNoChunkTakes)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    // The last chunk stays current, so the block of 4000 and the first block of 400 go to the
    // pool.
    for (uint32_t v : {4000u, 400u, 400u})
    {
        ASSERT_TRUE(vbo->GetChunk(kPosition, v, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
        vbo->ReleaseChunk(v, 0);
    }
    device->PresentFrame();
    ASSERT_EQ(vbo->GetPooledBlockCount(), 2u);

    // A chunk a frame takes the two small blocks in turn; the large one idles
    // until it is dropped.
    for (int f = 1; f <= DynamicGLESVBO::kPoolMaxIdleFrames; ++f)
    {
        // Takes the pooled small block and retires the other, which the present below returns to
        // the pool, so neither small block idles long enough to be dropped.
        ASSERT_TRUE(vbo->GetChunk(kPosition, 400, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
        vbo->ReleaseChunk(400, 0);
        device->PresentFrame();
        // Up to the last round the pool holds the large block and one small one; in the last round
        // the large one reaches the idle limit.
        ASSERT_EQ(vbo->GetPooledBlockCount(), f < DynamicGLESVBO::kPoolMaxIdleFrames ? 2u : 1u) << f;
    }
    // 400 * 12 = 4800 bytes, rounded up to 8192.
    EXPECT_EQ(vbo->GetPooledBytes(), 8192u) << "400 vertices of 12 bytes in whole pages";
}

} // namespace vertex_buffer_dynamic_tests
