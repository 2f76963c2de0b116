/*
 * Collects per-frame timings and prints them as a report when the player ends. PlayerShell::Tick
 * hands in a frame's begin and end, thread time and loop statistics after the frame; running sums,
 * maxima and two histograms absorb them, so storage for frame times does not grow with the length
 * of the run. Level loads are kept per level number and the slowest frames in a short sorted list.
 * Print then reads it all back through the getters. Times are nanosecond ticks until the getters
 * and Print multiply by 1e-6 to give milliseconds.
 */
#include "PlatformDependent/LinuxPlayer/PlayerStats.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sys/resource.h>

#include "Runtime/Player/PlayerLoop.h"

namespace
{
// Below 128 ns a bucket per nanosecond; above, 64 per power of two.
const int kSubBuckets = 64;
// Must stay the base-2 logarithm of kSubBuckets: the shifts below use one and the masks and
// products the other.
const int kSubBucketBits = 6;
// 128 exact buckets, then 64 for each of the 57 octaves 7 to 63: 3776 in all, enough for any
// 64-bit time.
const int kBucketCount = 2 * kSubBuckets + (63 - kSubBucketBits) * kSubBuckets;

// Keeps the top seven bits of a long time, so a bucket is at most 1/64 of its own start wide.
// Example: 1000 has its highest bit at octave 9, so shift is 3, 1000 >> 3 is 125, sub is 61 and
// the bucket is 128 + 2 * 64 + 61 = 317.
int GetBucket(uint64_t ticks)
{
    if (ticks < 2 * kSubBuckets)
        return static_cast<int>(ticks);
    int octave = 63;
    // Ends at octave 7 or above, because smaller times have returned already; a zero here would
    // never end the loop properly.
    while ((ticks >> octave) == 0)
        octave--;
    const int shift = octave - kSubBucketBits;
    const int sub = static_cast<int>((ticks >> shift) & (kSubBuckets - 1));
    return 2 * kSubBuckets + (octave - kSubBucketBits - 1) * kSubBuckets + sub;
}

// The largest time that falls in `bucket`.
uint64_t GetBucketEnd(int bucket)
{
    if (bucket < 2 * kSubBuckets)
        return static_cast<uint64_t>(bucket);
    // Undoes GetBucket: bucket 317 gives octave 9, sub 61 and shift 3, so it starts at 125 << 3 =
    // 1000 and ends at 1007.
    const int octave = (bucket - 2 * kSubBuckets) / kSubBuckets + kSubBucketBits + 1;
    const uint64_t sub = static_cast<uint64_t>((bucket - 2 * kSubBuckets) % kSubBuckets);
    const int shift = octave - kSubBucketBits;
    const uint64_t start = (uint64_t(kSubBuckets) + sub) << shift;
    // The parentheses matter little to the result but keep the sum in range: the last bucket ends
    // exactly at the largest 64-bit value.
    return start + ((uint64_t(1) << shift) - 1);
}
} // namespace

FrameTimeHistogram::FrameTimeHistogram()
    : m_Buckets(kBucketCount, 0)
{
}

void FrameTimeHistogram::Add(uint64_t ticks)
{
    uint32_t& bucket = m_Buckets[GetBucket(ticks)];
    // A full counter stays at its maximum instead of wrapping to 0, which would drop its samples
    // from the percentiles.
    if (bucket != UINT32_MAX)
        bucket++;
    m_Count++;
    m_Max = std::max(m_Max, ticks);
}

// Nearest-rank percentile: walks the buckets from the shortest time until the running count
// reaches the wanted rank. With 150 samples, 0.99 gives 148.5, rounded up to rank 149. An empty
// histogram gives 0.
double FrameTimeHistogram::GetPercentileMilliseconds(double fraction) const
{
    if (m_Count == 0)
        return 0.0;
    fraction = std::min(std::max(fraction, 0.0), 1.0);
    const double wanted = std::ceil(fraction * static_cast<double>(m_Count));
    // Fraction 0 would ask for rank 0, which the first bucket meets even when empty; rank 1 is the
    // shortest sample.
    const uint64_t rank = wanted < 1.0 ? 1 : static_cast<uint64_t>(wanted);
    uint64_t seen = 0;
    for (int i = 0; i < kBucketCount; i++)
    {
        seen += m_Buckets[i];
        // The bucket's end may lie beyond anything measured, so the maximum caps it: a single
        // sample of 1000 reports 1000, not 1007.
        if (seen >= rank)
            return std::min(GetBucketEnd(i), m_Max) * 1e-6;
    }
    // Reached only if the buckets add up to less than the rank, as when a counter has stopped at
    // its maximum.
    return m_Max * 1e-6;
}

void PlayerStats::AddFrame(uint64_t beginTicks, uint64_t endTicks, const FrameStats* frame, uint64_t threadTicks)
{
    const uint64_t ticks = endTicks >= beginTicks ? endTicks - beginTicks : 0;
    // Has to run before m_Frames goes up, since a count of 0 is what marks the first frame.
    if (m_Frames == 0)
        m_FirstFrameEndTicks = endTicks;
    m_Frames++;
    m_TotalFrameTicks += ticks;
    m_MaxFrameTicks = std::max(m_MaxFrameTicks, ticks);
    m_FrameTimes.Add(ticks);
    m_TotalThreadTicks += threadTicks;
    m_ThreadTimes.Add(threadTicks);
    // Without loop statistics the frame still counts in m_Frames, so it lowers the script, group
    // and culling means.
    if (frame != nullptr)
    {
        // Update and LateUpdate, with the fixed steps' FixedUpdate.
        const uint64_t scripts = frame->dynamicBehaviourManagerTime + frame->fixedBehaviourManagerTime;
        m_TotalScriptTicks += scripts;
        m_MaxScriptTicks = std::max(m_MaxScriptTicks, scripts);
        // The order is a contract: Print labels the groups by index, and
        // GetPhysicsMillisecondsPerStep takes index 1 as physics.
        const uint64_t groups[kLoopGroupCount] = {frame->fixedBehaviourManagerTime,
                                                  frame->fixedPhysicsTime,
                                                  frame->dynamicBehaviourManagerTime,
                                                  frame->delayedCallsTime,
                                                  frame->skinnedMeshTime,
                                                  frame->animationTime,
                                                  frame->renderTime};
        for (int i = 0; i < kLoopGroupCount; i++)
            m_LoopGroupTicks[i] += groups[i];
        m_CullingTicks += frame->cullingTime;
        if (frame->fixedUpdateCount > 0)
            m_FixedSteps += frame->fixedUpdateCount;
    }
}

// Runs from the start ticks given to the constructor to the end of the first frame added; Tick
// does not add frames that began paused.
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

double PlayerStats::GetMeanThreadMilliseconds() const
{
    return m_Frames == 0 ? 0.0 : m_TotalThreadTicks * 1e-6 / m_Frames;
}

// CPU time of the calling thread, so two readings can be subtracted only when the same thread took
// both. A failed clock reads 0, and Tick turns a backward difference into 0.
uint64_t PlayerStats::GetThreadCpuTicks()
{
    struct timespec now;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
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

double PlayerStats::GetMeanCullingMilliseconds() const
{
    return m_Frames == 0 ? 0.0 : m_CullingTicks * 1e-6 / m_Frames;
}

// Divides by fixed steps rather than frames, as a frame may run several steps or none.
double PlayerStats::GetPhysicsMillisecondsPerStep() const
{
    return m_FixedSteps == 0 ? 0.0 : m_LoopGroupTicks[1] * 1e-6 / static_cast<double>(m_FixedSteps);
}

long PlayerStats::GetPeakResidentKiB()
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    // Linux gives this value in KiB already.
    return usage.ru_maxrss;
}

// Takes a running total, not a per-frame amount. Samples of 100, 150 and 180 print as 80 bytes
// over 2 frames, as the first is only the baseline. Negative totals are skipped.
void PlayerStats::AddManagedAllocationSample(long long bytes)
{
    if (bytes < 0)
        return;
    if (m_AllocationSamples == 0)
        m_FirstAllocatedBytes = bytes;
    m_LastAllocatedBytes = bytes;
    m_AllocationSamples++;
}

void PlayerStats::AddLevelFirstFrame(int frame, int level, const std::string& name, uint64_t endTicks,
                                     uint64_t frameTicks)
{
    LevelLoads& loads = m_Levels[level];
    // Name, frame number and end time stay those of the first load; later loads only add to the
    // count, sum and maximum.
    if (loads.loads == 0)
    {
        loads.name = name;
        loads.firstFrame = frame;
        loads.firstEndTicks = endTicks;
    }
    loads.loads++;
    loads.totalTicks += frameTicks;
    loads.maxTicks = std::max(loads.maxTicks, frameTicks);
}

// Gives -1 for a level that was never recorded, to tell it from a time of 0.
double PlayerStats::GetLevelFirstFrameMilliseconds(int level) const
{
    const auto found = m_Levels.find(level);
    if (found == m_Levels.end())
        return -1.0;
    const uint64_t end = found->second.firstEndTicks;
    return end >= m_StartTicks ? (end - m_StartTicks) * 1e-6 : 0.0;
}

// Keeps m_SlowFrames sorted from slowest to fastest and at most kSlowFrameCount long, so back() is
// the one to beat.
void PlayerStats::AddSlowFrameCandidate(int frame, const std::string& level, bool load, uint64_t threadTicks,
                                        const FrameStats* stats, long long managedBytes)
{
    if (m_SlowFrames.size() == kSlowFrameCount && m_SlowFrames.back().threadTicks >= threadTicks)
        return;
    SlowFrame slow;
    slow.frame = frame;
    slow.level = level;
    slow.load = load;
    slow.threadTicks = threadTicks;
    if (stats != nullptr)
    {
        slow.scriptTicks = stats->dynamicBehaviourManagerTime + stats->fixedBehaviourManagerTime;
        slow.physicsTicks = stats->fixedPhysicsTime;
        slow.renderTicks = stats->renderTime;
    }
    slow.managedBytes = managedBytes;
    // Finds the first entry faster than the new frame, so equal times stay in order of arrival: 7
    // going into 9, 7, 4 lands just before the 4.
    const auto at = std::upper_bound(m_SlowFrames.begin(), m_SlowFrames.end(), threadTicks,
                                     [](uint64_t ticks, const SlowFrame& other) { return ticks > other.threadTicks; });
    m_SlowFrames.insert(at, slow);
    if (m_SlowFrames.size() > kSlowFrameCount)
        m_SlowFrames.pop_back();
}

void PlayerStats::Print(FILE* out) const
{
    fprintf(out, "frame statistics:\n");
    fprintf(out, "  frames: %d\n", m_Frames);
    fprintf(out, "  startup to first frame: %.3f ms\n", GetStartupMilliseconds());
    fprintf(out, "  frame cpu: mean %.4f ms, max %.4f ms\n", GetMeanFrameMilliseconds(), GetMaxFrameMilliseconds());
    fprintf(out, "  frame cpu percentiles: 99th %.4f ms, 99.9th %.4f ms\n",
            m_FrameTimes.GetPercentileMilliseconds(0.99), m_FrameTimes.GetPercentileMilliseconds(0.999));
    fprintf(out, "  main thread cpu: mean %.4f ms, 99th %.4f ms, 99.9th %.4f ms, max %.4f ms\n",
            GetMeanThreadMilliseconds(), m_ThreadTimes.GetPercentileMilliseconds(0.99),
            m_ThreadTimes.GetPercentileMilliseconds(0.999), m_ThreadTimes.GetMaxMilliseconds());
    fprintf(out, "  scripts: mean %.4f ms, max %.4f ms\n", GetMeanScriptMilliseconds(), GetMaxScriptMilliseconds());
    fprintf(out,
            "  player loop means: fixed update %.4f ms, physics %.4f ms, update %.4f ms, delayed calls %.4f ms, "
            "skinning %.4f ms, animation %.4f ms, render %.4f ms\n",
            GetMeanLoopGroupMilliseconds(0), GetMeanLoopGroupMilliseconds(1), GetMeanLoopGroupMilliseconds(2),
            GetMeanLoopGroupMilliseconds(3), GetMeanLoopGroupMilliseconds(4), GetMeanLoopGroupMilliseconds(5),
            GetMeanLoopGroupMilliseconds(6));
    fprintf(out, "  fixed steps: %lld, physics per step %.4f ms\n", m_FixedSteps, GetPhysicsMillisecondsPerStep());
    fprintf(out, "  culling and render queues: mean %.4f ms (of render)\n", GetMeanCullingMilliseconds());
    // One sample is only a baseline; a difference needs two.
    if (m_AllocationSamples > 1)
        fprintf(out, "  managed allocations: %lld bytes over the last %d frames\n",
                m_LastAllocatedBytes - m_FirstAllocatedBytes, m_AllocationSamples - 1);
    for (const auto& entry : m_Levels)
    {
        // An entry is made only by AddLevelFirstFrame, which counts a load at once, so the mean
        // below never divides by 0.
        const LevelLoads& loads = entry.second;
        fprintf(out,
                "  level %d \"%s\": first frame %d at %.3f ms, loads %d, load and first frame mean %.3f ms, max "
                "%.3f ms\n",
                entry.first, loads.name.c_str(), loads.firstFrame, GetLevelFirstFrameMilliseconds(entry.first),
                loads.loads, loads.totalTicks * 1e-6 / loads.loads, loads.maxTicks * 1e-6);
    }
    for (const SlowFrame& slow : m_SlowFrames)
        fprintf(out,
                "  slow frame %d \"%s\"%s: main thread %.3f ms, scripts %.3f ms, physics %.3f ms, render %.3f ms, "
                "managed %lld bytes\n",
                slow.frame, slow.level.c_str(), slow.load ? " (its load)" : "", slow.threadTicks * 1e-6,
                slow.scriptTicks * 1e-6, slow.physicsTicks * 1e-6, slow.renderTicks * 1e-6, slow.managedBytes);
    fprintf(out, "  peak rss: %ld KiB\n", GetPeakResidentKiB());
    fflush(out);
}
