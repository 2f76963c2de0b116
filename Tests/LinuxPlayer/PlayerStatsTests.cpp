/*
 * Feeds PlayerStats made-up frame times and checks the sums, means, percentiles and printed lines
 * that come out. Times go in as ticks of a nanosecond and are reported in milliseconds, so 1000000
 * ticks read as 1.0. Most tests add frames with a start, an end and an optional FrameStats, then
 * compare the results with figures worked out by hand. Level loads and slow frames are recorded
 * through calls of their own and are also checked in the printed report. Only the peak memory and
 * thread clock checks use real measurements.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "PlatformDependent/LinuxPlayer/PlayerStats.h"
#include "Runtime/Player/PlayerLoop.h"

TEST(PlayerStats, SumsFramesAndScriptTime)
{
    PlayerStats stats(1000000);
    FrameStats frame = {};
    frame.dynamicBehaviourManagerTime = 300000;
    frame.fixedBehaviourManagerTime = 100000;
    stats.AddFrame(5000000, 7000000, &frame);
    frame.dynamicBehaviourManagerTime = 800000;
    frame.fixedBehaviourManagerTime = 0;
    stats.AddFrame(20000000, 26000000, &frame);
    // A frame without FrameStats still counts in the means, with no script time.
    stats.AddFrame(30000000, 31000000, nullptr);

    EXPECT_EQ(3, stats.GetFrameCount());
    // Start-up runs from the start of the process to the end of the first frame.
    EXPECT_DOUBLE_EQ(6.0, stats.GetStartupMilliseconds());
    EXPECT_DOUBLE_EQ(3.0, stats.GetMeanFrameMilliseconds());
    EXPECT_DOUBLE_EQ(6.0, stats.GetMaxFrameMilliseconds());
    EXPECT_DOUBLE_EQ(0.4, stats.GetMeanScriptMilliseconds());
    EXPECT_DOUBLE_EQ(0.8, stats.GetMaxScriptMilliseconds());
}

// The fields are filled in group order, 1 ms for group 0 up to 7 ms for group 6. The second frame
// adds nothing but halves the means, so group g must read 0.5 * (g + 1); two groups swapped would
// show at once.
TEST(PlayerStats, EveryLoopGroupKeepsItsOwnMean)
{
    PlayerStats stats(0);
    FrameStats frame = {};
    frame.fixedBehaviourManagerTime = 1000000;
    frame.fixedPhysicsTime = 2000000;
    frame.dynamicBehaviourManagerTime = 3000000;
    frame.delayedCallsTime = 4000000;
    frame.skinnedMeshTime = 5000000;
    frame.animationTime = 6000000;
    frame.renderTime = 7000000;
    stats.AddFrame(0, 1, &frame);
    stats.AddFrame(1, 2, nullptr);
    for (int group = 0; group < PlayerStats::kLoopGroupCount; group++)
        EXPECT_DOUBLE_EQ(0.5 * (group + 1), stats.GetMeanLoopGroupMilliseconds(group)) << group;
    // An index just past the end or below zero gives 0 instead of reading outside the groups.
    EXPECT_EQ(0.0, stats.GetMeanLoopGroupMilliseconds(PlayerStats::kLoopGroupCount));
    EXPECT_EQ(0.0, stats.GetMeanLoopGroupMilliseconds(-1));
}

TEST(PlayerStats, PhysicsTimeIsSharedOverTheFixedStepsRun)
{
    PlayerStats stats(0);
    // With no steps run yet the answer is 0, not a division by zero.
    EXPECT_EQ(0.0, stats.GetPhysicsMillisecondsPerStep());
    FrameStats frame = {};
    // Frames of none, one and three fixed steps: 6 ms of physics over 4 steps.
    frame.fixedUpdateCount = 0;
    stats.AddFrame(0, 1, &frame);
    frame.fixedUpdateCount = 1;
    frame.fixedPhysicsTime = 1500000;
    stats.AddFrame(1, 2, &frame);
    frame.fixedUpdateCount = 3;
    frame.fixedPhysicsTime = 4500000;
    stats.AddFrame(2, 3, &frame);
    stats.AddFrame(3, 4, nullptr);
    EXPECT_EQ(4, stats.GetFixedStepCount());
    EXPECT_DOUBLE_EQ(1.5, stats.GetPhysicsMillisecondsPerStep());
    // The group's mean divides by frames, not steps. It comes to the same 6 / 4 = 1.5 ms only
    // because there are four of each here.
    EXPECT_DOUBLE_EQ(1.5, stats.GetMeanLoopGroupMilliseconds(1));
}

TEST(PlayerStats, NoFramesReportsZeros)
{
    PlayerStats stats(0);
    EXPECT_EQ(0, stats.GetFrameCount());
    EXPECT_EQ(0.0, stats.GetStartupMilliseconds());
    EXPECT_EQ(0.0, stats.GetMeanFrameMilliseconds());
    EXPECT_EQ(0.0, stats.GetMeanScriptMilliseconds());
    // Read from the process itself, so it is above zero even though no frame was added.
    EXPECT_GT(PlayerStats::GetPeakResidentKiB(), 0);
}

// The ticks are unsigned, so 50 - 100 would wrap round to an enormous time. The frame is counted,
// but with a length of 0.
TEST(PlayerStats, ClockGoingBackwardsCountsNothing)
{
    PlayerStats stats(10);
    stats.AddFrame(100, 50, nullptr);
    EXPECT_EQ(1, stats.GetFrameCount());
    EXPECT_EQ(0.0, stats.GetMaxFrameMilliseconds());
}

TEST(PlayerStats, PercentilesFollowTheSlowFrames)
{
    // 990 frames of 1 ms, 9 of 10 ms and one of 40 ms.
    PlayerStats stats(0);
    uint64_t clock = 0;
    for (int i = 0; i < 1000; i++)
    {
        // The frames come in rising order of length, and the thread time passed below is half of
        // each: 0.5, 5 and 20 ms.
        const uint64_t ticks = i < 990 ? 1000000 : (i < 999 ? 10000000 : 40000000);
        stats.AddFrame(clock, clock + ticks, nullptr, ticks / 2);
        clock += ticks;
    }
    const FrameTimeHistogram& frames = stats.GetFrameTimes();
    struct Case
    {
        double fraction;
        double milliseconds;
    };
    // The fractions sit on either side of the steps: 0.99 of 1000 is the 990th frame, the last of
    // 1 ms, and 0.991 is the 991st, the first of 10 ms. Only 1.0 reaches the single 40 ms frame.
    const Case cases[] = {{0.0, 1.0}, {0.5, 1.0}, {0.99, 1.0}, {0.991, 10.0}, {0.999, 10.0}, {1.0, 40.0}};
    for (const Case& c : cases)
    {
        // A bucket is at most a 64th of its time wide.
        EXPECT_GE(frames.GetPercentileMilliseconds(c.fraction), c.milliseconds) << c.fraction;
        // A percentile may be rounded up within its bucket but never down: 1 ms may read as up to
        // 1.015625 ms.
        EXPECT_LE(frames.GetPercentileMilliseconds(c.fraction), c.milliseconds * (1.0 + 1.0 / 64)) << c.fraction;
    }
    // Compared without the bucket's margin, as the maximum has to be exact.
    EXPECT_DOUBLE_EQ(40.0, frames.GetMaxMilliseconds());
    EXPECT_DOUBLE_EQ(20.0, stats.GetThreadTimes().GetMaxMilliseconds());
    // 495 + 45 + 20 = 560 ms over 1000 frames, so a mean of 0.56 ms.
    EXPECT_DOUBLE_EQ((990 * 0.5 + 9 * 5.0 + 20.0) / 1000, stats.GetMeanThreadMilliseconds());
}

// The ends of the range: an empty histogram gives 0, and both 0 and the largest 64-bit value must
// find a bucket. Of the three samples, 0.1 picks the first, 0.5 the second and 1.0 the last.
TEST(PlayerStats, PercentilesOfTinyAndHugeTimes)
{
    FrameTimeHistogram histogram;
    EXPECT_EQ(0.0, histogram.GetPercentileMilliseconds(0.999));
    histogram.Add(0);
    histogram.Add(100);
    histogram.Add(UINT64_MAX);
    EXPECT_EQ(0.0, histogram.GetPercentileMilliseconds(0.1));
    EXPECT_DOUBLE_EQ(100e-6, histogram.GetPercentileMilliseconds(0.5));
    EXPECT_DOUBLE_EQ(UINT64_MAX * 1e-6, histogram.GetPercentileMilliseconds(1.0));
}

TEST(PlayerStats, ThreadClockAdvancesWithWork)
{
    const uint64_t before = PlayerStats::GetThreadCpuTicks();
    // volatile makes the compiler carry out each addition; otherwise it could drop the loop, and
    // there would be no work to measure.
    volatile uint64_t sum = 0;
    for (uint64_t i = 0; i < 20000000; i++)
        sum = sum + i;
    EXPECT_GT(PlayerStats::GetThreadCpuTicks(), before);
}

// First frames are measured from the process start: 151000000 - 1000000 ticks is 150 ms. The last
// argument is the time of the load itself, which adds up over repeated loads of a level.
TEST(PlayerStats, LevelKeepsItsFirstFrameAndEveryLoad)
{
    PlayerStats stats(1000000);
    stats.AddLevelFirstFrame(1, 0, "Startup", 151000000, 20000000);
    stats.AddLevelFirstFrame(2, 1, "MainMenu", 201000000, 40000000);
    stats.AddLevelFirstFrame(300, 2, "Tutorial", 901000000, 50000000);
    // The menu again, later and slower: its first frame stays the first.
    stats.AddLevelFirstFrame(900, 1, "MainMenu", 1901000000, 60000000);

    EXPECT_DOUBLE_EQ(150.0, stats.GetLevelFirstFrameMilliseconds(0));
    EXPECT_DOUBLE_EQ(200.0, stats.GetLevelFirstFrameMilliseconds(1));
    EXPECT_DOUBLE_EQ(900.0, stats.GetLevelFirstFrameMilliseconds(2));
    // A level that was never loaded gives -1, which cannot be taken for a measured time.
    EXPECT_EQ(-1.0, stats.GetLevelFirstFrameMilliseconds(3));
    const PlayerStats::LevelLoads& menu = stats.GetLevelLoads().at(1);
    EXPECT_EQ("MainMenu", menu.name);
    EXPECT_EQ(2, menu.firstFrame);
    EXPECT_EQ(2, menu.loads);
    // The two menu loads took 40 and 60 ms, so 100 ms in all, and the mean of 50 ms in the printed
    // line follows from that.
    EXPECT_EQ(100000000u, menu.totalTicks);
    EXPECT_EQ(60000000u, menu.maxTicks);

    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_NE(nullptr, out);
    stats.Print(out);
    // Closing the stream brings text and size up to date, so it has to come before the copy. The
    // buffer belongs to the caller, who frees it.
    fclose(out);
    const std::string printed(text, size);
    free(text);
    EXPECT_NE(std::string::npos,
              printed.find("  level 1 \"MainMenu\": first frame 2 at 200.000 ms, loads 2, load and first frame mean "
                           "50.000 ms, max 60.000 ms\n"));
}

// Culling averages (0.3 + 0.1) / 2 = 0.2 ms, and the render group keeps its full 0.9 ms: culling
// is shown as well, not taken off.
TEST(PlayerStats, CullingAndQueuesAreTheirOwnFigure)
{
    PlayerStats stats(0);
    FrameStats frame = {};
    frame.renderTime = 900000;
    frame.cullingTime = 300000;
    stats.AddFrame(0, 1000000, &frame);
    frame.cullingTime = 100000;
    stats.AddFrame(0, 1000000, &frame);
    EXPECT_DOUBLE_EQ(0.2, stats.GetMeanCullingMilliseconds());
    EXPECT_DOUBLE_EQ(0.9, stats.GetMeanLoopGroupMilliseconds(6)) << "still part of the render group";
}

TEST(PlayerStats, SlowFramesKeepTheSlowestWithWhereTheirTimeWent)
{
    PlayerStats stats(0);
    FrameStats frame = {};
    frame.fixedPhysicsTime = 2000000;
    frame.renderTime = 3000000;
    frame.dynamicBehaviourManagerTime = 500000;
    // Frames 1..40 take 1..40 ms of the main thread, offered out of order.
    for (int i = 0; i < 40; i++)
    {
        // 17 and 40 share no factor, so each number from 1 to 40 comes up exactly once, starting
        // 1, 18, 35, 12. The list therefore has to sort what it keeps.
        const int number = (i * 17) % 40 + 1;
        stats.AddSlowFrameCandidate(number, number == 33 ? "Tutorial" : "MainMenu", number == 33, number * 1000000ULL,
                                    number == 40 ? &frame : nullptr, number);
    }
    const std::vector<PlayerStats::SlowFrame>& slow = stats.GetSlowFrames();
    ASSERT_EQ(static_cast<size_t>(PlayerStats::kSlowFrameCount), slow.size());
    for (size_t i = 0; i < slow.size(); i++)
        EXPECT_EQ(40 - static_cast<int>(i), slow[i].frame);
    EXPECT_EQ(2000000u, slow[0].physicsTicks);
    EXPECT_EQ(3000000u, slow[0].renderTicks);
    EXPECT_EQ(500000u, slow[0].scriptTicks);
    // Frame 39 came without FrameStats, so it is kept with its parts at 0.
    EXPECT_EQ(0u, slow[1].renderTicks);
    EXPECT_EQ("Tutorial", slow[7].level);
    EXPECT_TRUE(slow[7].load);
    EXPECT_EQ(33, slow[7].managedBytes);

    // A frame no slower than the twelfth changes nothing.
    stats.AddSlowFrameCandidate(99, "X", false, 29000000ULL, nullptr, 0);
    EXPECT_EQ(29, stats.GetSlowFrames().back().frame);

    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    stats.Print(out);
    fclose(out);
    const std::string printed(text, size);
    free(text);
    EXPECT_NE(std::string::npos, printed.find("  slow frame 40 \"MainMenu\": main thread 40.000 ms, scripts 0.500 ms, "
                                              "physics 2.000 ms, render 3.000 ms, managed 40 bytes\n"));
    // Only the start of the line is compared; what matters here is the note that the frame
    // included its level's load.
    EXPECT_NE(std::string::npos, printed.find("  slow frame 33 \"Tutorial\" (its load): main thread 33.000 ms"));
}
