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
    stats.AddFrame(30000000, 31000000, nullptr);

    EXPECT_EQ(3, stats.GetFrameCount());
    // Start-up runs from the start of the process to the end of the first frame.
    EXPECT_DOUBLE_EQ(6.0, stats.GetStartupMilliseconds());
    EXPECT_DOUBLE_EQ(3.0, stats.GetMeanFrameMilliseconds());
    EXPECT_DOUBLE_EQ(6.0, stats.GetMaxFrameMilliseconds());
    EXPECT_DOUBLE_EQ(0.4, stats.GetMeanScriptMilliseconds());
    EXPECT_DOUBLE_EQ(0.8, stats.GetMaxScriptMilliseconds());
}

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
    EXPECT_EQ(0.0, stats.GetMeanLoopGroupMilliseconds(PlayerStats::kLoopGroupCount));
    EXPECT_EQ(0.0, stats.GetMeanLoopGroupMilliseconds(-1));
}

TEST(PlayerStats, NoFramesReportsZeros)
{
    PlayerStats stats(0);
    EXPECT_EQ(0, stats.GetFrameCount());
    EXPECT_EQ(0.0, stats.GetStartupMilliseconds());
    EXPECT_EQ(0.0, stats.GetMeanFrameMilliseconds());
    EXPECT_EQ(0.0, stats.GetMeanScriptMilliseconds());
    EXPECT_GT(PlayerStats::GetPeakResidentKiB(), 0);
}

TEST(PlayerStats, ClockGoingBackwardsCountsNothing)
{
    PlayerStats stats(10);
    stats.AddFrame(100, 50, nullptr);
    EXPECT_EQ(1, stats.GetFrameCount());
    EXPECT_EQ(0.0, stats.GetMaxFrameMilliseconds());
}
