#pragma once

#include "Runtime/GfxDevice/opengles/VertexBuffer.h"

// Quads drawn from the shared index buffer: each quad of four vertices is two
// triangles (v+1, v+2, v) and (v+2, v+3, v). The buffer covers 16,380 quads,
// all that 16-bit indices can address.
enum
{
    kQuadIndexBufferQuads = 16380,
    kQuadIndexBufferVertices = kQuadIndexBufferQuads * 4,
    kQuadIndexBufferIndices = kQuadIndexBufferQuads * 6,
};

// Fills `indices` (room for kQuadIndexBufferIndices) with the quad pattern.
void FillQuadIndexBuffer(uint16_t* indices);

// The device's one dynamic buffer. Every chunk gets fresh memory; the memory
// it replaces goes to the device to be freed after the frame is presented,
// since GL may still read it for draws of this frame.
class DynamicGLESVBO : public DynamicVBO
{
public:
    DynamicGLESVBO();
    ~DynamicGLESVBO() override;
    DynamicGLESVBO(const DynamicGLESVBO&) = delete;
    DynamicGLESVBO& operator=(const DynamicGLESVBO&) = delete;

    bool GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    const uint16_t* GetQuadIndexBuffer() const { return m_QuadIndices; }

private:
    void DrawQuads(const ChannelAssigns& channels);

    void* m_Channels[kShaderChannelCount];
    int16_t m_Strides[kShaderChannelCount];
    uint16_t* m_QuadIndices;
    uint8_t* m_VertexChunk;
    uint16_t* m_IndexChunk;
    RenderMode m_RenderMode;
    // What the current chunk's memory holds, so that a caller claiming to
    // have written more cannot make GL read past it.
    uint32_t m_VertexCapacity;
    uint32_t m_IndexCapacity;
};
