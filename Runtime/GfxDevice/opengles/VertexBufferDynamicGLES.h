#pragma once

#include "Runtime/GfxDevice/opengles/VertexBuffer.h"

#include <cstddef>
#include <vector>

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

// The device's one dynamic buffer. Every chunk gets a block of its own: the
// block it replaces is retired, since GL may still read it for draws of this
// frame, and only once the device has presented the frame does it join the
// free pool that later chunks draw from (the smallest block large enough;
// a new one when none is). The pool keeps at most kPoolMaxBytes and drops
// blocks that no chunk took for kPoolMaxIdleFrames frames.
class DynamicGLESVBO : public DynamicVBO
{
public:
    enum
    {
        kPoolMaxBytes = 4 * 1024 * 1024,
        kPoolMaxIdleFrames = 60,
    };

    DynamicGLESVBO();
    ~DynamicGLESVBO() override;
    DynamicGLESVBO(const DynamicGLESVBO&) = delete;
    DynamicGLESVBO& operator=(const DynamicGLESVBO&) = delete;

    bool GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    // Called by the device once the frame has been presented: the blocks
    // retired during it go to the pool, which is then trimmed.
    void OnFramePresented();

    const uint16_t* GetQuadIndexBuffer() const { return m_QuadIndices; }
    size_t GetRetiredBlockCount() const { return m_Retired.size(); }
    size_t GetPooledBlockCount() const { return m_Pool.size(); }
    size_t GetPooledBytes() const { return m_PooledBytes; }

private:
    struct Block
    {
        void* memory;
        size_t size;
        // The frame the block was last retired in.
        uint32_t frame;
    };

    void DrawQuads(const ChannelAssigns& channels);
    // A block of at least `bytes`, from the pool when one fits; null when
    // memory runs out.
    void* AcquireBlock(size_t bytes, size_t* outSize);
    void RetireBlock(void* memory, size_t size);
    void TrimPool();
    void ReleasePool();

    void* m_Channels[kShaderChannelCount];
    int16_t m_Strides[kShaderChannelCount];
    uint16_t* m_QuadIndices;
    uint8_t* m_VertexChunk;
    uint16_t* m_IndexChunk;
    size_t m_VertexBlockSize;
    size_t m_IndexBlockSize;
    RenderMode m_RenderMode;
    // What the current chunk's memory holds, so that a caller claiming to
    // have written more cannot make GL read past it.
    uint32_t m_VertexCapacity;
    uint32_t m_IndexCapacity;
    // Blocks retired this frame, which GL may still read, and blocks free to
    // hand out again.
    std::vector<Block> m_Retired;
    std::vector<Block> m_Pool;
    size_t m_PooledBytes;
    uint32_t m_Frame;
};
