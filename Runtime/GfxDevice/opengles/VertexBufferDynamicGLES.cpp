/*
 * Lends blocks of client memory to code that generates geometry and draws straight from them, so a
 * block must stay unchanged for as long as GL may read it. GetChunk retires the previous blocks
 * and takes new ones, ReleaseChunk clamps the counts and works out where each channel starts, and
 * DrawChunk can then run several times on the same chunk. A block passes from the chunk to
 * m_Retired, to m_Pool in OnFramePresented, and then to a later chunk or to free. A zero
 * m_LastChunkShaderChannelMask marks a chunk with nothing to draw.
 */
#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Block sizes are rounded up, to whole pages from a page on, so that a chunk
// a little larger than last frame's (one more particle) still fits its block.
size_t RoundBlockSize(size_t bytes)
{
    const size_t kPage = 4096;
    const size_t kGrain = 64;
    if (bytes >= kPage)
        return (bytes + kPage - 1) / kPage * kPage;
    // Zero bytes still give 64, because malloc(0) may return null and would then look like a
    // failed allocation. 100 bytes become 128, and 5000, handled above, become 8192.
    return bytes == 0 ? kGrain : (bytes + kGrain - 1) / kGrain * kGrain;
}

// Bit i of the mask stands for channel i. ReleaseChunk adds up the same sizes in the same order
// for its offsets, so the two must change together.
uint32_t StrideOfChannels(uint32_t mask)
{
    uint32_t stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (mask & (1u << i))
            stride += VBO::GetChannelByteSize(i);
    }
    return stride;
}
} // namespace

// Both triangles of a quad wind the same way and share the edge from v to v+2. Quad 1 gives 5, 6,
// 4 and 6, 7, 4; the last quad starts at vertex 65516 and ends at 65519, which still fits in 16
// bits.
void FillQuadIndexBuffer(uint16_t* indices)
{
    for (int q = 0; q < kQuadIndexBufferQuads; ++q, indices += 6)
    {
        const uint16_t v = uint16_t(q * 4);
        indices[0] = uint16_t(v + 1);
        indices[1] = uint16_t(v + 2);
        indices[2] = v;
        indices[3] = uint16_t(v + 2);
        indices[4] = uint16_t(v + 3);
        indices[5] = v;
    }
}

DynamicGLESVBO::DynamicGLESVBO()
    : m_QuadIndices(nullptr)
    , m_VertexChunk(nullptr)
    , m_IndexChunk(nullptr)
    , m_VertexBlockSize(0)
    , m_IndexBlockSize(0)
    , m_RenderMode(kDrawIndexedTriangles)
    , m_VertexCapacity(0)
    , m_IndexCapacity(0)
    , m_PooledBytes(0)
    , m_Frame(0)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        m_Channels[i] = nullptr;
        m_Strides[i] = 0;
    }
}

DynamicGLESVBO::~DynamicGLESVBO()
{
    std::free(m_QuadIndices);
    std::free(m_VertexChunk);
    std::free(m_IndexChunk);
    for (const Block& block : m_Retired)
        std::free(block.memory);
    ReleasePool();
}

void* DynamicGLESVBO::AcquireBlock(size_t bytes, size_t* outSize)
{
    const size_t size = RoundBlockSize(bytes);
    // An index equal to the pool's size means that no block fits yet.
    size_t best = m_Pool.size();
    for (size_t i = 0; i < m_Pool.size(); ++i)
    {
        if (m_Pool[i].size >= size && (best == m_Pool.size() || m_Pool[i].size < m_Pool[best].size))
            best = i;
    }
    if (best != m_Pool.size())
    {
        const Block block = m_Pool[best];
        m_Pool[best] = m_Pool.back();
        m_Pool.pop_back();
        m_PooledBytes -= block.size;
        *outSize = block.size;
        return block.memory;
    }

    void* memory = std::malloc(size);
    if (memory == nullptr && !m_Pool.empty())
    {
        // The pooled blocks are all too small: give them back and try again.
        ReleasePool();
        memory = std::malloc(size);
    }
    *outSize = memory != nullptr ? size : 0;
    return memory;
}

// Null is skipped, so the first chunk, or one after a failed allocation, retires nothing.
void DynamicGLESVBO::RetireBlock(void* memory, size_t size)
{
    if (memory != nullptr)
        m_Retired.push_back(Block{memory, size, m_Frame});
}

void DynamicGLESVBO::OnFramePresented()
{
    ++m_Frame;
    for (Block& block : m_Retired)
    {
        // Idle time counts from the block's entry into the pool, so the stamp RetireBlock gave is
        // replaced.
        block.frame = m_Frame;
        m_PooledBytes += block.size;
        m_Pool.push_back(block);
    }
    m_Retired.clear();
    TrimPool();
}

// Drops the blocks no chunk took for kPoolMaxIdleFrames frames, then, while
// the pool holds more than kPoolMaxBytes, the longest unused (the largest
// first among blocks retired in the same frame).
void DynamicGLESVBO::TrimPool()
{
    const uint32_t frame = m_Frame;
    // The unsigned difference stays right when the frame counter wraps. A block stamped 10 is
    // dropped once the counter reaches 70.
    auto idle = [frame](const Block& block) { return frame - block.frame >= uint32_t(kPoolMaxIdleFrames); };
    // Memory is freed in a pass before the erase, because remove_if leaves unspecified values
    // behind the kept entries and their pointers could no longer be relied on.
    for (const Block& block : m_Pool)
    {
        if (idle(block))
        {
            m_PooledBytes -= block.size;
            std::free(block.memory);
        }
    }
    m_Pool.erase(std::remove_if(m_Pool.begin(), m_Pool.end(), idle), m_Pool.end());
    if (m_PooledBytes <= size_t(kPoolMaxBytes))
        return;

    std::sort(m_Pool.begin(), m_Pool.end(),
              [](const Block& a, const Block& b) { return a.frame != b.frame ? a.frame > b.frame : a.size < b.size; });
    size_t kept = 0;
    size_t keptBytes = 0;
    for (const Block& block : m_Pool)
    {
        // A block that does not fit is freed, but the walk goes on, so a smaller and older one may
        // still be kept: of 3, 2 and 1 MB in this order, the 3 and the 1 stay. Writing never
        // overtakes reading, so the list is packed in place.
        if (keptBytes + block.size <= size_t(kPoolMaxBytes))
        {
            keptBytes += block.size;
            m_Pool[kept++] = block;
        }
        else
        {
            std::free(block.memory);
        }
    }
    m_Pool.resize(kept);
    m_PooledBytes = keptBytes;
}

void DynamicGLESVBO::ReleasePool()
{
    for (const Block& block : m_Pool)
        std::free(block.memory);
    m_Pool.clear();
    m_PooledBytes = 0;
}

// The old block is retired before a new one is acquired, and as it does not enter the pool yet,
// the new chunk cannot overwrite data of an earlier draw. When maxIndices is zero, outIndices is
// not written.
bool DynamicGLESVBO::GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices,
                              RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_RenderMode = renderMode;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastChunkStride = StrideOfChannels(shaderChannelMask);

    const uint32_t vertexRoom = maxVertices != 0 ? maxVertices : 8;
    RetireBlock(m_VertexChunk, m_VertexBlockSize);
    m_VertexChunk = static_cast<uint8_t*>(AcquireBlock(size_t(m_LastChunkStride) * vertexRoom, &m_VertexBlockSize));
    // The capacity is the requested room, not what the rounded-up block could hold.
    m_VertexCapacity = m_VertexChunk != nullptr ? vertexRoom : 0;
    if (m_VertexChunk == nullptr)
    {
        m_LastChunkShaderChannelMask = 0;
        return false;
    }
    *outVertices = m_VertexChunk;

    if (maxIndices != 0)
    {
        RetireBlock(m_IndexChunk, m_IndexBlockSize);
        m_IndexChunk = static_cast<uint16_t*>(AcquireBlock(size_t(maxIndices) * sizeof(uint16_t), &m_IndexBlockSize));
        m_IndexCapacity = m_IndexChunk != nullptr ? maxIndices : 0;
        if (m_IndexChunk == nullptr)
        {
            m_LastChunkShaderChannelMask = 0;
            return false;
        }
        *outIndices = m_IndexChunk;
    }
    return true;
}

void DynamicGLESVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_LendedChunk = false;
    m_LastChunkVertices = std::min(actualVertices, m_VertexCapacity);
    m_LastChunkIndices = std::min(actualIndices, m_IndexCapacity);

    // Strips and quads need no indices from the caller, so a zero index count empties the chunk
    // just for indexed triangles.
    if (m_LastChunkVertices == 0 || (m_RenderMode == kDrawIndexedTriangles && m_LastChunkIndices == 0))
    {
        m_LastChunkShaderChannelMask = 0;
        return;
    }

    // A channel the chunk does not carry must not keep pointing into an
    // earlier chunk, whose block is reused once that frame was presented: a
    // pass binding it then just goes without that input.
    uint32_t offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (m_LastChunkShaderChannelMask & (1u << i))
        {
            // Channels lie in each vertex in ascending order with no gaps, and the caller must
            // have written them that way.
            m_Channels[i] = m_VertexChunk + offset;
            offset += VBO::GetChannelByteSize(i);
        }
        else
        {
            m_Channels[i] = nullptr;
        }
        m_Strides[i] = int16_t(m_LastChunkStride);
    }
}

void DynamicGLESVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0 || GetGfxDevice().IsDrawingDiscarded())
        return;

    if (m_RenderMode == kDrawQuads)
    {
        DrawQuads(channels);
        return;
    }

    SetupVertexInput(channels, m_Channels, m_Strides, 0);
    GfxDevice& device = GetGfxDevice();
    device.BeforeDrawCall();
    const uint64_t start = GetDrawClockTicks();
    uint32_t triangles;
    switch (m_RenderMode)
    {
    case kDrawTriangleStrip:
        gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_LastChunkVertices));
        // A strip of n vertices has n - 2 triangles, five giving three; the test keeps a single
        // vertex from wrapping the unsigned subtraction.
        triangles = m_LastChunkVertices >= 2 ? m_LastChunkVertices - 2 : 0;
        break;
    case kDrawIndexedTriangles:
        gGL.glDrawElements(GL_TRIANGLES, GLsizei(m_LastChunkIndices), GL_UNSIGNED_SHORT, m_IndexChunk);
        triangles = m_LastChunkIndices / 3;
        break;
    default: return;
    }
    device.GetFrameStats().AddDrawCall(triangles, m_LastChunkVertices, GetDrawClockTicks() - start);
}

// Only whole quads are drawn, so no index refers to a vertex past the chunk,
// and a chunk larger than the shared index buffer is drawn in pieces with
// the arrays moved on to each piece's first vertex.
void DynamicGLESVBO::DrawQuads(const ChannelAssigns& channels)
{
    uint32_t quads = m_LastChunkVertices / 4;
    if (quads == 0)
        return;
    if (m_QuadIndices == nullptr)
    {
        m_QuadIndices = static_cast<uint16_t*>(std::malloc(kQuadIndexBufferIndices * sizeof(uint16_t)));
        AssertReturnMsg(m_QuadIndices != nullptr, "Out of memory for the quad index buffer; the quads are not drawn.");
        FillQuadIndexBuffer(m_QuadIndices);
    }

    GfxDevice& device = GetGfxDevice();
    void* pieceChannels[kShaderChannelCount];
    uint32_t firstVertex = 0;
    bool first = true;
    while (quads > 0)
    {
        // 20,000 quads are drawn as 16,380 and then 3,620, the second piece with its arrays moved
        // on by 65,520 vertices.
        const uint32_t pieceQuads = std::min<uint32_t>(quads, kQuadIndexBufferQuads);
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
            // An absent channel must stay null, since an offset added to it would get past the
            // null test in SetupVertexInput.
            pieceChannels[i] = m_Channels[i] != nullptr
                                   ? static_cast<uint8_t*>(m_Channels[i]) + size_t(firstVertex) * m_LastChunkStride
                                   : nullptr;
        }
        SetupVertexInput(channels, pieceChannels, m_Strides, 0);
        if (first)
            device.BeforeDrawCall();
        first = false;
        const uint64_t start = GetDrawClockTicks();
        gGL.glDrawElements(GL_TRIANGLES, GLsizei(pieceQuads * 6), GL_UNSIGNED_SHORT, m_QuadIndices);
        device.GetFrameStats().AddDrawCall(pieceQuads * 2, pieceQuads * 4, GetDrawClockTicks() - start);
        quads -= pieceQuads;
        firstVertex += pieceQuads * 4;
    }
}

// Creates the buffer on the first call; later calls return the same one while the state holds it.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
    DeviceStateGL& state = GetState();
    if (state.dynamicVBO == nullptr)
        state.dynamicVBO = new DynamicGLESVBO();
    return *state.dynamicVBO;
}
