/*
 * Clears the counters and adds up draw calls; triangles, vertices and ticks accumulate until
 * ResetFrame, so they are sums and not last values.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceStats.h"

void GfxDeviceStats::ResetFrame()
{
    for (int i = 0; i < kStateChangeCount; ++i)
    {
        m_StateChanges[i] = 0;
        m_SkippedStateChanges[i] = 0;
    }
    m_DrawCalls = 0;
    m_Triangles = 0;
    m_Vertices = 0;
    m_DrawTime = 0;
}

void GfxDeviceStats::AddDrawCall(uint32_t triangles, uint32_t vertices, uint64_t ticks)
{
    ++m_DrawCalls;
    m_Triangles += triangles;
    m_Vertices += vertices;
    m_DrawTime += ticks;
}
