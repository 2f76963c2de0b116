/*
 * Checks the time since start-up against a nanosecond counter the tests set by hand. TestClock
 * returns gTicks, and TestClockScope keeps it installed for one test. The first
 * GetTimeSinceStartup call after an install fixes the origin, so gTicks must have its starting
 * value before that call.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/MonotonicClock.h"

namespace
{
uint64_t gTicks = 0;
uint64_t TestClock()
{
    return gTicks;
}
const MonotonicClockHooks kTestClock = {&TestClock};

// Installs TestClock for one test and puts back whatever was there.
struct TestClockScope
{
    TestClockScope()
        : previous(InstallMonotonicClock(&kTestClock))
    {
    }
    ~TestClockScope() { InstallMonotonicClock(previous); }
    const MonotonicClockHooks* previous;
};
} // namespace

TEST(GetTimeSinceStartup, CountsFromTheFirstCallInSeconds)
{
    gTicks = 5000000000ull;
    TestClockScope scope;
    EXPECT_EQ(0.0, GetTimeSinceStartup());
    gTicks += 1500000000ull;
    EXPECT_DOUBLE_EQ(1.5, GetTimeSinceStartup());
    EXPECT_EQ(6500000000ull, GetMonotonicClockTicks());
}

TEST(GetTimeSinceStartup, AClockStartingAtZeroStillSetsTheOrigin)
{
    gTicks = 0;
    TestClockScope scope;
    EXPECT_EQ(0.0, GetTimeSinceStartup());
    gTicks = 250000000ull;
    EXPECT_DOUBLE_EQ(0.25, GetTimeSinceStartup());
}

TEST(GetTimeSinceStartup, InstallingAClockRestartsTheOrigin)
{
    gTicks = 100;
    TestClockScope scope;
    GetTimeSinceStartup();
    gTicks = 3000000100ull;
    EXPECT_DOUBLE_EQ(3.0, GetTimeSinceStartup());
    // Even the same hooks drop the origin: the next read is 0 although gTicks has not moved.
    InstallMonotonicClock(&kTestClock);
    EXPECT_EQ(0.0, GetTimeSinceStartup());
}

TEST(GetTimeSinceStartup, AClockSteppingBackReadsAsNoTimePassed)
{
    gTicks = 1000000000ull;
    TestClockScope scope;
    GetTimeSinceStartup();
    // The counter is now below the origin of 1000000000, where a plain unsigned difference would
    // wrap to a huge time.
    gTicks = 10;
    EXPECT_EQ(0.0, GetTimeSinceStartup());
}

TEST(InstallMonotonicClock, ReturnsNullForTheSystemClockAndRestoresIt)
{
    const MonotonicClockHooks* previous = InstallMonotonicClock(&kTestClock);
    // Null stands for the system clock, so this holds only if no earlier test left its own clock
    // installed.
    EXPECT_EQ(nullptr, previous);
    EXPECT_EQ(&kTestClock, InstallMonotonicClock(nullptr));

    // The system clock is monotonic.
    uint64_t first = GetMonotonicClockTicks();
    uint64_t second = GetMonotonicClockTicks();
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, second);
    double a = GetTimeSinceStartup();
    double b = GetTimeSinceStartup();
    EXPECT_LE(0.0, a);
    EXPECT_LE(a, b);
}
