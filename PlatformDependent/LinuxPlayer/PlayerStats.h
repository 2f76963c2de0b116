#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct FrameStats;

// Frame times in nanoseconds, counted in buckets a sixty-fourth of a power of
// two wide, so that percentiles of runs of any length cost a fixed few KiB.
class FrameTimeHistogram
{
public:
    FrameTimeHistogram();
    void Add(uint64_t ticks);
    uint64_t GetCount() const { return m_Count; }
    // The smallest time that `fraction` (0 to 1) of the frames do not exceed,
    // rounded up to its bucket's end (at most 1/64 over), never beyond the
    // longest frame; 0 with no frames.
    double GetPercentileMilliseconds(double fraction) const;
    double GetMaxMilliseconds() const { return m_Max * 1e-6; }

private:
    std::vector<uint32_t> m_Buckets;
    uint64_t m_Count = 0;
    uint64_t m_Max = 0;
};

// What --stats prints at exit: per-frame CPU time of the shell's tick (input
// and frame, on the monotonic clock) with its percentiles, the main thread's
// own CPU time in those ticks (the engine's work: the wall time also holds
// waits for the rasteriser and for a processor on a busy machine), the
// scripts' share from the player loop's frame statistics, the time from
// process start to the end of the first frame and the peak resident set.
class PlayerStats
{
public:
    // `startTicks`: the monotonic clock (nanoseconds) when the process began.
    explicit PlayerStats(uint64_t startTicks)
        : m_StartTicks(startTicks)
    {
    }

    // One tick that ran a frame: its start and end on the monotonic clock and
    // the frame's statistics (null when there are none); `threadTicks`, the
    // CPU time the main thread spent in the tick.
    void AddFrame(uint64_t beginTicks, uint64_t endTicks, const FrameStats* frame, uint64_t threadTicks = 0);

    int GetFrameCount() const { return m_Frames; }
    double GetStartupMilliseconds() const;
    double GetMeanFrameMilliseconds() const;
    double GetMaxFrameMilliseconds() const { return m_MaxFrameTicks * 1e-6; }
    double GetMeanScriptMilliseconds() const;
    double GetMaxScriptMilliseconds() const { return m_MaxScriptTicks * 1e-6; }
    const FrameTimeHistogram& GetFrameTimes() const { return m_FrameTimes; }
    const FrameTimeHistogram& GetThreadTimes() const { return m_ThreadTimes; }
    double GetMeanThreadMilliseconds() const;
    // Mean per frame of each group of the player loop's frame statistics, in
    // the record's order (fixed behaviours, fixed physics, dynamic behaviours,
    // delayed calls, skinned meshes, animation, rendering).
    enum
    {
        kLoopGroupCount = 7
    };
    double GetMeanLoopGroupMilliseconds(int group) const;
    // The fixed steps the frames ran, and the physics' mean time per step
    // (a frame may run none or several): comparable with a bare physics
    // engine's step.
    long long GetFixedStepCount() const { return m_FixedSteps; }
    double GetPhysicsMillisecondsPerStep() const;
    // Of the rendering: the cameras' culling and render queue building, mean
    // per frame.
    double GetMeanCullingMilliseconds() const;

    // CPU time of the calling thread on its own clock, in nanoseconds.
    static uint64_t GetThreadCpuTicks();

    // Peak resident set of the process in KiB (getrusage).
    static long GetPeakResidentKiB();

    // The managed bytes the main thread has allocated so far
    // (GetManagedBytesAllocatedOnThisThread), sampled after each frame; a
    // negative count means the runtime cannot say. Print reports the growth
    // after the first frame, which alone starts the scene's scripts.
    void AddManagedAllocationSample(long long bytes);

    // The tick numbered `frame` (from 1) was the first of level `level` after
    // a load: it ended at `endTicks` on the monotonic clock and took
    // `frameTicks`, the load included. Each level keeps when it was first
    // shown and how long its loads took (start-up to the menu's first frame,
    // and a level's load from the frame that asked for it).
    void AddLevelFirstFrame(int frame, int level, const std::string& name, uint64_t endTicks, uint64_t frameTicks);

    struct LevelLoads
    {
        std::string name;
        int firstFrame = 0;
        uint64_t firstEndTicks = 0;
        int loads = 0;
        uint64_t totalTicks = 0;
        uint64_t maxTicks = 0;
    };
    // Milliseconds from process start to the end of the level's first frame
    // (its first load); negative when it was never shown.
    double GetLevelFirstFrameMilliseconds(int level) const;
    const std::map<int, LevelLoads>& GetLevelLoads() const { return m_Levels; }

    // The frames with the most main-thread CPU time, kept to explain a
    // percentile: which frame, in which level, whether it loaded one, and
    // where its time went.
    struct SlowFrame
    {
        int frame = 0;
        std::string level;
        bool load = false;
        uint64_t threadTicks = 0;
        uint64_t scriptTicks = 0;
        uint64_t physicsTicks = 0;
        uint64_t renderTicks = 0;
        long long managedBytes = 0;
    };
    enum
    {
        kSlowFrameCount = 12
    };
    // Offers a frame to the slowest frames (frame statistics may be null;
    // `managedBytes`, what the frame allocated on the script heap).
    void AddSlowFrameCandidate(int frame, const std::string& level, bool load, uint64_t threadTicks,
                               const FrameStats* stats, long long managedBytes);
    // Slowest first.
    const std::vector<SlowFrame>& GetSlowFrames() const { return m_SlowFrames; }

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
    long long m_FixedSteps = 0;
    uint64_t m_CullingTicks = 0;
    uint64_t m_TotalThreadTicks = 0;
    FrameTimeHistogram m_FrameTimes;
    FrameTimeHistogram m_ThreadTimes;
    long long m_FirstAllocatedBytes = -1;
    long long m_LastAllocatedBytes = -1;
    int m_AllocationSamples = 0;
    std::map<int, LevelLoads> m_Levels;
    std::vector<SlowFrame> m_SlowFrames;
};
