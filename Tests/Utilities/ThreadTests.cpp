/*
 * Checks the thread wrapper's life cycle (run, wait, cancel, destroy) and how a sleep time is
 * split. Workers and tests talk through a Gate: a worker can raise a flag once it is running, wait
 * for the test to release it, and write a value for the test to read. The tests poll these flags
 * instead of guessing at times, and capture the log or standard output to show that orderly use
 * prints nothing while destroying a running thread does.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <unistd.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Thread.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
struct Gate
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    // Not atomic, so the tests read it only after they have seen the thread end.
    int value = 0;
};

void* WaitAtGate(void* data)
{
    Gate* gate = static_cast<Gate*>(data);
    gate->started = true;
    while (!gate->release)
        Thread::Sleep(0.0005);
    gate->value = 42;
    gate->finished = true;
    return nullptr;
}

void* SetValue(void* data)
{
    static_cast<Gate*>(data)->value = 7;
    return data;
}

// Blocks at a cancellation point. pause() rather than Thread::Sleep: a frame
// with stack locals left behind by cancellation's forced unwind keeps its
// AddressSanitizer poison, which then trips the next thread to reuse the stack.
void* BlockForever(void* data)
{
    static_cast<Gate*>(data)->started = true;
    for (;;)
        pause();
    return nullptr;
}

void WaitUntil(const std::atomic<bool>& flag)
{
    while (!flag)
        Thread::Sleep(0.0005);
}

// Sees the end through IsRunning alone, without WaitForExit, so that tests can look at a thread
// that has finished but was not waited for.
void WaitUntilStopped(const Thread& thread)
{
    while (thread.IsRunning())
        Thread::Sleep(0.0005);
}
} // namespace

TEST(Thread, RunsTheFunctionWithItsUserData)
{
    Gate gate;
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    LogCapture log;
    ASSERT_EQ(0, thread.Run(WaitAtGate, &gate));
    WaitUntil(gate.started);
    EXPECT_TRUE(thread.IsRunning());

    gate.release = true;
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(gate.finished);
    EXPECT_EQ(42, gate.value);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(Thread, WaitForExitAfterTheFunctionReturnedReportsNothing)
{
    Gate gate;
    Thread thread;
    LogCapture log;
    ASSERT_EQ(0, thread.Run(SetValue, &gate));
    WaitUntilStopped(thread);
    EXPECT_EQ(7, gate.value);

    thread.WaitForExit();
    // The second wait has nothing left to wait for and must stay silent too.
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(Thread, CanRunAgainAfterWaiting)
{
    Thread thread;
    LogCapture log;
    for (int i = 0; i < 3; ++i)
    {
        // A fresh gate starts at 0, so a 7 left from the last round cannot hide a run that did
        // nothing.
        Gate gate;
        ASSERT_EQ(0, thread.Run(SetValue, &gate));
        thread.WaitForExit();
        EXPECT_EQ(7, gate.value);
    }
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(Thread, WaitForExitAndCancelOnANeverStartedThreadDoNothing)
{
    LogCapture log;
    StdoutCapture out;
    {
        // The inner block ends the thread's life before the captures are read, so output from its
        // destructor would be caught.
        Thread thread;
        thread.WaitForExit();
        thread.Cancel();
        EXPECT_FALSE(thread.IsRunning());
    }
    EXPECT_EQ("", out.Stop());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(Thread, CancelStopsARunningThread)
{
    Gate gate;
    LogCapture log;
    StdoutCapture out;
    {
        Thread thread;
        ASSERT_EQ(0, thread.Run(BlockForever, &gate));
        // Cancelling only after the worker has started makes sure that its own endless loop is
        // what gets stopped.
        WaitUntil(gate.started);
        thread.Cancel();
        EXPECT_FALSE(thread.IsRunning());
        thread.WaitForExit();
    }
    EXPECT_EQ("", out.Stop());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(Thread, DestroyingAFinishedThreadSaysNothing)
{
    Gate gate;
    StdoutCapture out;
    {
        Thread thread;
        ASSERT_EQ(0, thread.Run(SetValue, &gate));
        WaitUntilStopped(thread);
    }
    EXPECT_EQ("", out.Stop());
}

TEST(Thread, DestroyingARunningThreadComplains)
{
    // The worker still clears its flag after the destructor ran, so the object
    // lives in storage that outlasts the test.
    alignas(Thread) static unsigned char storage[sizeof(Thread)];
    static Gate gate;
    Thread* thread = new (storage) Thread();
    ASSERT_EQ(0, thread->Run(WaitAtGate, &gate));
    WaitUntil(gate.started);

    StdoutCapture out;
    thread->~Thread();
    EXPECT_EQ("***Thread was not cleaned up!***", out.Stop());

    // The destructor did not stop the worker, so it is released by hand and its end awaited.
    gate.release = true;
    WaitUntil(gate.finished);
}

// Fractions of a microsecond are cut off, not rounded: 0.0928798 s is 92879.8 microseconds and
// gives 92879. Negative and NaN times give zero.
TEST(Thread, SleepSplitsIntoSecondsAndMicroseconds)
{
    struct Case
    {
        double seconds;
        time_t wholeSeconds;
        long microseconds;
    };
    const Case cases[] = {
        {0.0928798, 0, 92879}, {0.5, 0, 500000},
        {1.5, 1, 500000},      {2.0, 2, 0},
        {0.0000015, 0, 1},     {0.0000005, 0, 0},
        {0.0, 0, 0},           {-1.0, 0, 0},
        {-0.5, 0, 0},          {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases)
    {
        const Thread::SleepDuration duration = Thread::SplitSleepDuration(c.seconds);
        EXPECT_EQ(c.wholeSeconds, duration.seconds) << c.seconds;
        EXPECT_EQ(c.microseconds, duration.microseconds) << c.seconds;
    }
}

TEST(Thread, SleepSplitStaysWithinRange)
{
    // Just below a whole second the float rounds up; the remainder must not
    // go negative or past a second.
    const double values[] = {0.99999999, 1.99999999, 12345.678, 1e300, std::numeric_limits<double>::infinity()};
    for (double value : values)
    {
        const Thread::SleepDuration duration = Thread::SplitSleepDuration(value);
        EXPECT_GE(duration.seconds, 0) << value;
        EXPECT_GE(duration.microseconds, 0) << value;
        EXPECT_LE(duration.microseconds, 999999) << value;
    }
    // An ordinary value keeps its whole seconds, while infinity comes out as less than a second
    // instead of an endless wait.
    EXPECT_EQ(12345, Thread::SplitSleepDuration(12345.678).seconds);
    EXPECT_EQ(0, Thread::SplitSleepDuration(std::numeric_limits<double>::infinity()).seconds);
}

// There is nothing to compare; the test fails only by hanging or crashing.
TEST(Thread, SleepWithNothingToWaitReturns)
{
    Thread::Sleep(0.0);
    Thread::Sleep(-3.0);
    Thread::Sleep(std::numeric_limits<double>::quiet_NaN());
}
