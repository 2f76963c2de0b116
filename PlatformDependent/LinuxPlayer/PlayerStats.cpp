#include "PlatformDependent/LinuxPlayer/PlayerStats.h"

#include <algorithm>
#include <sys/resource.h>

#include "Runtime/Player/PlayerLoop.h"

void PlayerStats::AddFrame(uint64_t beginTicks, uint64_t endTicks, const FrameStats* frame)
{
    const uint64_t ticks = endTicks >= beginTicks ? endTicks - beginTicks : 0;
    if (m_Frames == 0)
        m_FirstFrameEndTicks = endTicks;
    m_Frames++;
    m_TotalFrameTicks += ticks;
    m_MaxFrameTicks = std::max(m_MaxFrameTicks, ticks);
    if (frame != nullptr)
    {
        // Update and LateUpdate, with the fixed steps' FixedUpdate.
        const uint64_t scripts = frame->dynamicBehaviourManagerTime + frame->fixedBehaviourManagerTime;
        m_TotalScriptTicks += scripts;
        m_MaxScriptTicks = std::max(m_MaxScriptTicks, scripts);
        const uint64_t groups[kLoopGroupCount] = {frame->fixedBehaviourManagerTime,
                                                  frame->fixedPhysicsTime,
                                                  frame->dynamicBehaviourManagerTime,
                                                  frame->delayedCallsTime,
                                                  frame->skinnedMeshTime,
                                                  frame->animationTime,
                                                  frame->renderTime};
        for (int i = 0; i < kLoopGroupCount; i++)
            m_LoopGroupTicks[i] += groups[i];
    }
}

double PlayerStats::GetStartupMilliseconds() const
{
    if (m_Frames == 0 || m_FirstFrameEndTicks < m_StartTicks)
        return 0.0;
    return (m_FirstFrameEndTicks - m_StartTicks) * 1e-6;
}

double PlayerStats::GetMeanFrameMilliseconds() const
{
    return m_Frames == 0 ? 0.0 : m_TotalFrameTicks * 1e-6 / m_Frames;
}

double PlayerStats::GetMeanScriptMilliseconds() const
{
    return m_Frames == 0 ? 0.0 : m_TotalScriptTicks * 1e-6 / m_Frames;
}

double PlayerStats::GetMeanLoopGroupMilliseconds(int group) const
{
    if (m_Frames == 0 || group < 0 || group >= kLoopGroupCount)
        return 0.0;
    return m_LoopGroupTicks[group] * 1e-6 / m_Frames;
}

long PlayerStats::GetPeakResidentKiB()
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return usage.ru_maxrss;
}

void PlayerStats::Print(FILE* out) const
{
    fprintf(out, "frame statistics:\n");
    fprintf(out, "  frames: %d\n", m_Frames);
    fprintf(out, "  startup to first frame: %.3f ms\n", GetStartupMilliseconds());
    fprintf(out, "  frame cpu: mean %.4f ms, max %.4f ms\n", GetMeanFrameMilliseconds(), GetMaxFrameMilliseconds());
    fprintf(out, "  scripts: mean %.4f ms, max %.4f ms\n", GetMeanScriptMilliseconds(), GetMaxScriptMilliseconds());
    fprintf(out,
            "  player loop means: fixed update %.4f ms, physics %.4f ms, update %.4f ms, delayed calls %.4f ms, "
            "skinning %.4f ms, animation %.4f ms, render %.4f ms\n",
            GetMeanLoopGroupMilliseconds(0), GetMeanLoopGroupMilliseconds(1), GetMeanLoopGroupMilliseconds(2),
            GetMeanLoopGroupMilliseconds(3), GetMeanLoopGroupMilliseconds(4), GetMeanLoopGroupMilliseconds(5),
            GetMeanLoopGroupMilliseconds(6));
    fprintf(out, "  peak rss: %ld KiB\n", GetPeakResidentKiB());
    fflush(out);
}
