#pragma once

#include <cstdint>

// Per-frame counters of the device. Texture binds and light switches count
// both what was sent and what the state cache saved, so their effect can be
// measured frame by frame.
class GfxDeviceStats
{
public:
    enum StateChange
    {
        kStateChangeTexture = 3,
        kStateChangeLight = 4,
        kStateChangeCount = 10
    };

    GfxDeviceStats() { ResetFrame(); }

    void ResetFrame();

    void AddStateChange(int kind) { ++m_StateChanges[kind]; }
    void AddSkippedStateChange(int kind) { ++m_SkippedStateChanges[kind]; }
    // One GL draw call, with the machine-clock ticks spent inside it.
    void AddDrawCall(uint32_t triangles, uint32_t vertices, uint64_t ticks);

    uint32_t GetStateChanges(int kind) const { return m_StateChanges[kind]; }
    uint32_t GetSkippedStateChanges(int kind) const { return m_SkippedStateChanges[kind]; }
    uint32_t GetDrawCalls() const { return m_DrawCalls; }
    uint32_t GetTriangles() const { return m_Triangles; }
    uint32_t GetVertices() const { return m_Vertices; }
    uint64_t GetDrawTime() const { return m_DrawTime; }

private:
    uint32_t m_StateChanges[kStateChangeCount];
    uint32_t m_SkippedStateChanges[kStateChangeCount];
    uint32_t m_DrawCalls;
    uint32_t m_Triangles;
    uint32_t m_Vertices;
    uint64_t m_DrawTime;
};
