#pragma once

#include "Runtime/GfxDevice/opengles/VertexBuffer.h"

// Binds the client-side vertex arrays for one draw: each vertex component the
// shader consumes (less the disabled ones) is fed from its source channel;
// the others are switched off. Texture units whose coordinates are generated
// from position or normal get that channel as their coordinates.
void SetupVertexInput(const ChannelAssigns& channels, void* const* channelData, const int16_t* channelStrides,
                      uint32_t disabledComponents);

// Machine-clock ticks for the draw-time statistics.
uint64_t GetDrawClockTicks();

// A mesh's vertices interleaved into one block it owns, so a draw only passes
// pointers. Tangents are never uploaded: no fixed-function input takes them.
class GLESVBO : public VBO
{
public:
    GLESVBO();
    ~GLESVBO() override;
    GLESVBO(const GLESVBO&) = delete;
    GLESVBO& operator=(const GLESVBO&) = delete;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const VertexBufferData& buffer) override;
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, bool strip,
              uint32_t triangleCount, uint32_t vertexCount, uint32_t disabledComponents) override;
    bool MapVertexBuffer(VertexBufferData* buffer) override;
    void UnmapVertexBuffer() override;
    bool IsVertexBufferLost() const override { return false; }

    const VertexBufferData& GetBufferData() const { return m_Data; }
    bool IsMapped() const { return m_Mapped; }

private:
    bool m_Mapped;
    VertexBufferData m_Data;
    unsigned char* m_VertexMemory;
    int m_VertexMemorySize;
};
