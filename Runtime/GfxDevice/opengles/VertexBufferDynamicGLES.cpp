#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"

#include <algorithm>
#include <cstdlib>

namespace
{
void Retire(void* block)
{
    if (block == nullptr)
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->FreeAfterPresent(block);
    else
        std::free(block);
}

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
    , m_RenderMode(kDrawIndexedTriangles)
    , m_VertexCapacity(0)
    , m_IndexCapacity(0)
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
}

bool DynamicGLESVBO::GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices,
                              RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_RenderMode = renderMode;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastChunkStride = StrideOfChannels(shaderChannelMask);

    const uint32_t vertexRoom = maxVertices != 0 ? maxVertices : 8;
    Retire(m_VertexChunk);
    m_VertexChunk = static_cast<uint8_t*>(std::malloc(size_t(m_LastChunkStride) * vertexRoom));
    m_VertexCapacity = m_VertexChunk != nullptr ? vertexRoom : 0;
    if (m_VertexChunk == nullptr)
    {
        m_LastChunkShaderChannelMask = 0;
        return false;
    }
    *outVertices = m_VertexChunk;

    if (maxIndices != 0)
    {
        Retire(m_IndexChunk);
        m_IndexChunk = static_cast<uint16_t*>(std::malloc(size_t(maxIndices) * sizeof(uint16_t)));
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

    if (m_LastChunkVertices == 0 || (m_RenderMode == kDrawIndexedTriangles && m_LastChunkIndices == 0))
    {
        m_LastChunkShaderChannelMask = 0;
        return;
    }

    // A channel the chunk does not carry must not keep pointing into an
    // earlier chunk, whose memory is gone once that frame was presented: a
    // pass binding it then just goes without that input.
    uint32_t offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (m_LastChunkShaderChannelMask & (1u << i))
        {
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
    if (m_LastChunkShaderChannelMask == 0)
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
        if (m_QuadIndices == nullptr)
            return;
        FillQuadIndexBuffer(m_QuadIndices);
    }

    GfxDevice& device = GetGfxDevice();
    void* pieceChannels[kShaderChannelCount];
    uint32_t firstVertex = 0;
    bool first = true;
    while (quads > 0)
    {
        const uint32_t pieceQuads = std::min<uint32_t>(quads, kQuadIndexBufferQuads);
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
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

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    DeviceStateGL& state = GetState();
    if (state.dynamicVBO == nullptr)
        state.dynamicVBO = new DynamicGLESVBO();
    return *state.dynamicVBO;
}
