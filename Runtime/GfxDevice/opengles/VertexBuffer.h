#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstdint>

// Where one mesh's vertices are: a pointer per channel (null when absent) with
// its stride in bytes (0: tightly packed), and the mesh's 16-bit indices.
struct VertexBufferData
{
    void* channel[kShaderChannelCount];
    int16_t channelStrides[kShaderChannelCount];
    uint16_t* indices;
    // 2 or 4, set by the mesh; the device only ever draws 16-bit indices.
    int32_t indexFormat;
    int32_t vertexCount;
    int32_t indexCount;

    VertexBufferData();
};

// A mesh's vertex buffer. Vertex data stays in client memory and is handed to
// GL by pointer at each draw; no GL buffer objects are used.
class VBO
{
public:
    virtual ~VBO() {}

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const VertexBufferData& buffer) = 0;
    virtual void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, bool strip,
                      uint32_t triangleCount, uint32_t vertexCount, uint32_t disabledComponents) = 0;
    virtual bool MapVertexBuffer(VertexBufferData* buffer) = 0;
    virtual void UnmapVertexBuffer() = 0;
    virtual bool IsVertexBufferLost() const = 0;

    static int GetChannelByteSize(int channel);
};

// The per-frame buffer that renderers write generated geometry into:
// GetChunk, write at most the requested counts, ReleaseChunk with the actual
// counts, then DrawChunk once per pass.
class DynamicVBO
{
public:
    enum RenderMode
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1,
        // Four vertices per quad; the indices come from a shared buffer.
        kDrawQuads = 2,
    };

    virtual ~DynamicVBO() {}

    virtual bool GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode,
                          void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;

    uint32_t GetLastChunkShaderChannelMask() const { return m_LastChunkShaderChannelMask; }
    uint32_t GetLastChunkStride() const { return m_LastChunkStride; }
    uint32_t GetLastChunkVertices() const { return m_LastChunkVertices; }
    uint32_t GetLastChunkIndices() const { return m_LastChunkIndices; }
    bool IsChunkBeingWritten() const { return m_LendedChunk; }

protected:
    uint32_t m_LastChunkShaderChannelMask = 0;
    uint32_t m_LastChunkStride = 0;
    uint32_t m_LastChunkVertices = 0;
    uint32_t m_LastChunkIndices = 0;
    bool m_LendedChunk = false;
};

// Sum over the present channels of channel size x vertex count.
int CalculateVertexBufferSize(const VertexBufferData& buffer);

// Interleaves the present channels, in channel order, into `destination` and
// returns the stride (the sum of their sizes). Position must come first and
// only the layouts a copy routine exists for are taken; anything else copies
// nothing and returns 0.
int CopyVertexDataIntoStridedBuffer(const VertexBufferData& buffer, unsigned char* destination);
