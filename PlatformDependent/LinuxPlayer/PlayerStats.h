#pragma once

#include <cstdint>
#include <cstdio>

struct FrameStats;

// What --stats prints at exit: per-frame CPU time of the shell's tick (input
// and frame, on the monotonic clock), the scripts' share from the player
// loop's frame statistics, the time from process start to the end of the
// first frame and the peak resident set.
class PlayerStats
{
public:
    // `startTicks`: the monotonic clock (nanoseconds) when the process began.
    explicit PlayerStats(uint64_t startTicks)
        : m_StartTicks(startTicks)
    {
    }

    // One tick that ran a frame: its start and end on the monotonic clock and
    // the frame's statistics (null when there are none).
    void AddFrame(uint64_t beginTicks, uint64_t endTicks, const FrameStats* frame);

    int GetFrameCount() const { return m_Frames; }
    double GetStartupMilliseconds() const;
    double GetMeanFrameMilliseconds() const;
    double GetMaxFrameMilliseconds() const { return m_MaxFrameTicks * 1e-6; }
    double GetMeanScriptMilliseconds() const;
    double GetMaxScriptMilliseconds() const { return m_MaxScriptTicks * 1e-6; }
    // Mean per frame of each group of the player loop's frame statistics, in
    // the record's order (fixed behaviours, fixed physics, dynamic behaviours,
    // delayed calls, skinned meshes, animation, rendering).
    enum
    {
        kLoopGroupCount = 7
    };
    double GetMeanLoopGroupMilliseconds(int group) const;

    // Peak resident set of the process in KiB (getrusage).
    static long GetPeakResidentKiB();

    void Print(FILE* out) const;

private:
    uint64_t m_StartTicks;
    uint64_t m_FirstFrameEndTicks = 0;
    int m_Frames = 0;
    uint64_t m_TotalFrameTicks = 0;
    uint64_t m_MaxFrameTicks = 0;
    uint64_t m_TotalScriptTicks = 0;
    uint64_t m_MaxScriptTicks = 0;
    uint64_t m_LoopGroupTicks[kLoopGroupCount] = {};
};
