/*
 * Drives the watchdog tick by tick and checks on which ticks it asks for accelerometer
 * registration. ForcedTicks turns a run of ticks into the list of those that returned true, so a
 * whole schedule compares at once. Output is captured throughout because each request also prints
 * a line.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlatformDependent/LinuxPlayer/AccelerometerWatchdog.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// The ticks (from 1) on which the watchdog asked for registration.
std::vector<int> ForcedTicks(AccelerometerWatchdog& watchdog, int ticks, bool registered)
{
    std::vector<int> forced;
    for (int tick = 1; tick <= ticks; tick++)
    {
        if (watchdog.Tick(registered))
            forced.push_back(tick);
    }
    return forced;
}
} // namespace

TEST(AccelerometerWatchdog, SilentSourceIsForcedOnFirstTickThenEveryNinety)
{
    AccelerometerWatchdog watchdog;
    StdoutCapture output;
    // Ninety ticks lie between requests, so 200 ticks hold 1, 91 and 181; the next would be 271.
    EXPECT_EQ((std::vector<int>{1, 91, 181}), ForcedTicks(watchdog, 200, true));
    const std::string printed = output.Stop();
    size_t count = 0;
    for (size_t at = printed.find("-> force accelerometer registration\n"); at != std::string::npos;
         at = printed.find("-> force accelerometer registration\n", at + 1))
        count++;
    EXPECT_EQ(3u, count);
}

TEST(AccelerometerWatchdog, StandsDownOnceASampleArrivedWhileRegistered)
{
    AccelerometerWatchdog watchdog;
    StdoutCapture output;
    watchdog.OnSample();
    EXPECT_TRUE(watchdog.IsAccelerometerActive());
    EXPECT_TRUE(ForcedTicks(watchdog, 200, true).empty());
    EXPECT_EQ("", output.Stop());
}

TEST(AccelerometerWatchdog, SampleWithoutRegistrationKeepsItArmed)
{
    AccelerometerWatchdog watchdog;
    StdoutCapture output;
    EXPECT_EQ((std::vector<int>{1}), ForcedTicks(watchdog, 10, true));
    // Ten ticks are already spent, so the request due at overall tick 91 falls on tick 81 of the
    // second run, which counts from 1 again.
    watchdog.OnSample();
    // Losing the receiver re-arms the countdown from where it stood.
    EXPECT_EQ((std::vector<int>{81}), ForcedTicks(watchdog, 90, false));
    output.Stop();
}
