/*
 * Drives the time manager with a clock that the tests set by hand, and checks the frame time,
 * fixed time and real time that come out. A frame is one Update followed by StepFixedTime until it
 * returns false; during a fixed step the time getters report fixed time, afterwards frame time
 * again. Unless a capture rate or the fixed frame clock is set, the first update after ResetTime
 * stays at 0 and the second takes the default step, so tests of ordinary frames run past both
 * first.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Tests/Misc/MiscTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Adds frame-stepping helpers to the shared fixture, whose clock and manager they work on.
class TimeManagerTest : public ManagersTest
{
protected:
    // Runs fixed steps until none is due; returns how many ran.
    int DrainFixedSteps()
    {
        int steps = 0;
        while (Time().StepFixedTime())
        {
            steps++;
            // A manager that always had a step due would loop forever; the cap ends the run with
            // 100001, a count that no test expects.
            if (steps > 100000)
                break;
        }
        return steps;
    }

    // Update followed by all the fixed steps it makes due, as a frame does.
    int Frame()
    {
        Time().Update();
        return DrainFixedSteps();
    }

    // First frame, second (default-step) frame, and one real frame of 0.05 s.
    void RunToSteadyState()
    {
        // At scale 1 the frame time goes 0, 0.02, 0.07, and the fixed steps stop at 0.06, since
        // the next one would pass 0.07.
        Frame();
        m_Clock.Advance(0.02);
        Frame();
        m_Clock.Advance(0.05);
        Frame();
    }
};

// All are powers of two, so scaling a float by them loses no precision.
const float kScales[] = {1.0f, 0.5f, 2.0f, 0.25f};
} // namespace

TEST_F(TimeManagerTest, ConstructionResetsToTimeZeroWithTheDefaultStep)
{
    EXPECT_EQ(0.0, Time().GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, Time().GetDeltaTime());
    EXPECT_FLOAT_EQ(50.0f, Time().GetInvDeltaTime());
    EXPECT_EQ(0.0f, Time().GetSmoothDeltaTime());
    EXPECT_FLOAT_EQ(0.02f, Time().GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(50.0f, Time().GetFixedTimeHolder().m_InvDeltaTime);
    EXPECT_EQ(1.0f, Time().GetTimeScale());
    EXPECT_EQ(1.0f, Time().GetSerializedTimeScale());
    EXPECT_FLOAT_EQ(0.02f, Time().GetSerializedFixedTimestep());
    EXPECT_EQ(0, Time().GetFrameCount());
    EXPECT_EQ(0, Time().GetCaptureFramerate());
    EXPECT_FALSE(Time().IsUsingFixedTimeStep());
}

TEST_F(TimeManagerTest, FirstFrameStaysAtZeroAndRunsOneFixedStepAtZero)
{
    // The 7 seconds must leave no trace, because the first update after a reset ignores the clock.
    m_Clock.Advance(7.0);
    Time().Update();
    EXPECT_EQ(0.0, Time().GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, Time().GetDeltaTime());
    EXPECT_EQ(1, Time().GetFrameCount());
    EXPECT_EQ(1, Time().GetRenderFrameCount());

    ASSERT_TRUE(Time().StepFixedTime());
    EXPECT_TRUE(Time().IsUsingFixedTimeStep());
    EXPECT_EQ(0.0, Time().GetFixedTime());
    EXPECT_EQ(0.0, Time().GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, Time().GetDeltaTime());

    // The call that returns false is also the one that switches the getters back from fixed to
    // frame time.
    EXPECT_FALSE(Time().StepFixedTime());
    EXPECT_FALSE(Time().IsUsingFixedTimeStep());
    EXPECT_EQ(0.0, Time().GetCurTime());
}

TEST_F(TimeManagerTest, SecondFrameTakesTheDefaultStepAndTheThirdFollowsTheClock)
{
    for (float scale : kScales)
    {
        SCOPED_TRACE(scale);
        // Set before ResetTime, which takes the clock's present value as its starting point.
        m_Clock.SetSeconds(1.0);
        Time().ResetTime();
        Time().SetTimeScale(scale);

        m_Clock.Advance(0.1);
        Time().Update();
        EXPECT_EQ(0.0, Time().GetCurTime());

        // However long the first frame took.
        m_Clock.Advance(2.0);
        Time().Update();
        // Widened from the float 0.02f, whose value differs from the double 0.02 by more than
        // EXPECT_DOUBLE_EQ allows.
        double second = static_cast<double>(scale * 0.02f);
        EXPECT_DOUBLE_EQ(second, Time().GetCurTime());
        EXPECT_FLOAT_EQ(scale * 0.02f, Time().GetDeltaTime());

        // At scale 0.5 the second frame ended at 0.01 and this one adds 0.025, which gives 0.035.
        m_Clock.Advance(0.05);
        Time().Update();
        EXPECT_NEAR(second + scale * 0.05, Time().GetCurTime(), 1e-6);
        EXPECT_NEAR(scale * 0.05f, Time().GetDeltaTime(), 1e-6);
        EXPECT_NEAR(1.0f / (scale * 0.05f), Time().GetInvDeltaTime(), 1e-2);
        EXPECT_EQ(3, Time().GetFrameCount());
    }
}

TEST_F(TimeManagerTest, ScaleOneFollowsTheClockWithoutDrift)
{
    Time().Update();
    m_Clock.SetSeconds(3.0);
    Time().Update();
    // From here on, game time is real time minus (3.0 - 0.02).
    const double offset = 3.0 - static_cast<double>(0.02f);
    // Each step lies between the minimum step of 0.00001 and the stall limit of a third of a
    // second, so none is altered.
    const double jitter[] = {0.016, 0.017, 0.031, 0.0001, 0.2, 0.016};
    for (double step : jitter)
    {
        m_Clock.Advance(step);
        Time().Update();
        // A clock at 3.016 must give 0.036, and so on. The tight comparison after every step
        // leaves no room for rounding errors that build up from adding float deltas.
        EXPECT_DOUBLE_EQ(m_Clock.GetSeconds() - offset, Time().GetCurTime());
    }
}

TEST_F(TimeManagerTest, LongStallAdvancesAThirdOfASecondScaled)
{
    for (float scale : {1.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        m_Clock.SetSeconds(0.0);
        Time().ResetTime();
        Time().SetTimeScale(scale);
        RunToSteadyState();

        double before = Time().GetCurTime();
        double fixedBefore = Time().GetFixedTime();
        // Two seconds exceed the stall limit, so the frame counts as 0.33333334 s before scaling.
        m_Clock.Advance(2.0);
        Time().Update();
        EXPECT_NEAR(before + scale * 0.33333334f, Time().GetCurTime(), 1e-9);
        EXPECT_FLOAT_EQ(scale * 0.33333334f, Time().GetDeltaTime());

        int steps = DrainFixedSteps();
        // At scale 1 the frame time is about 0.4033 and fixed time stood at 0.06, so 0.3433 / 0.02
        // lets 17 steps fit. The 1e-6 keeps a quotient that lands a hair below a whole number from
        // losing a step.
        int fitting =
            static_cast<int>(std::floor((Time().GetCurTime() - fixedBefore) / static_cast<double>(0.02f) + 1e-6));
        EXPECT_EQ(fitting, steps);
        EXPECT_LE(Time().GetFixedTime(), Time().GetCurTime());
        EXPECT_GT(Time().GetFixedTime() + 0.02, Time().GetCurTime());
    }
}

TEST_F(TimeManagerTest, UpdatesCloserThanTheMinimumStepAdvanceByItUnscaled)
{
    for (float scale : {1.0f, 0.5f, 0.0f, 3.0f})
    {
        SCOPED_TRACE(scale);
        m_Clock.SetSeconds(0.0);
        Time().ResetTime();
        Time().SetTimeScale(scale);
        RunToSteadyState();
        for (int i = 0; i < 3; i++)
        {
            double before = Time().GetCurTime();
            // One microsecond is under the minimum step, so the frame advances by 0.00001 instead.
            // The scale is not applied to that, so time moves even at scale 0.
            m_Clock.Advance(0.000001);
            Time().Update();
            EXPECT_NEAR(0.00001, Time().GetCurTime() - before, 1e-11);
            EXPECT_NEAR(0.00001f, Time().GetDeltaTime(), 1e-11);
        }
    }
}

TEST_F(TimeManagerTest, TimeScaleZeroStandsStillWithoutFixedSteps)
{
    RunToSteadyState();
    Time().SetTimeScale(0.0f);
    double frozen = Time().GetCurTime();
    for (int i = 0; i < 5; i++)
    {
        m_Clock.Advance(0.1);
        // RunToSteadyState has used up the fixed steps that were due, and a standing frame time
        // makes no new ones due.
        EXPECT_EQ(0, Frame());
        EXPECT_EQ(frozen, Time().GetCurTime());
        EXPECT_EQ(0.0f, Time().GetDeltaTime());
        // The inverse is 1 here, since dividing by the zero delta would give no finite value.
        EXPECT_EQ(1.0f, Time().GetInvDeltaTime());
    }
    // And time resumes from where it stood.
    Time().SetTimeScale(1.0f);
    // The half second spent frozen must not be caught up: the next delta is 0.05 alone.
    m_Clock.Advance(0.05);
    Time().Update();
    EXPECT_NEAR(0.05f, Time().GetDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, ResumingFromAPauseTakesTheDefaultStep)
{
    for (float scale : {1.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        m_Clock.SetSeconds(0.0);
        Time().ResetTime();
        Time().SetTimeScale(scale);
        RunToSteadyState();

        Time().SetPause(true);
        // The 30 seconds are dropped: the frame after the pause moves by 0.02 times the scale.
        m_Clock.Advance(30.0);
        Time().SetPause(false);
        double before = Time().GetCurTime();
        Frame();
        EXPECT_FLOAT_EQ(scale * 0.02f, Time().GetDeltaTime());
        EXPECT_NEAR(before + scale * 0.02f, Time().GetCurTime(), 1e-9);

        // The next frame measures real time again, from the resumed frame on.
        m_Clock.Advance(0.04);
        Frame();
        EXPECT_NEAR(scale * 0.04f, Time().GetDeltaTime(), 1e-6);
    }
}

TEST_F(TimeManagerTest, SetPauseEitherWayArmsTheDefaultStep)
{
    RunToSteadyState();
    // No pause came before, yet the call arms the default step. The 0.25 s below stay under the
    // stall limit, so an ordinary frame would have had a delta of 0.25.
    Time().SetPause(false);
    m_Clock.Advance(0.25);
    Time().Update();
    EXPECT_FLOAT_EQ(0.02f, Time().GetDeltaTime());
}

TEST_F(TimeManagerTest, CaptureFramerateStepsByTheSameSliceWhateverTheClock)
{
    for (float scale : {1.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        m_Clock.SetSeconds(0.0);
        Time().ResetTime();
        Time().SetTimeScale(scale);
        // Has to follow ResetTime, which sets the rate back to 0.
        Time().SetCaptureFramerate(25);
        // This is 0.04 at scale 1 and 0.02 at scale 0.5.
        const float slice = scale * (1.0f / 25.0f);
        double expected = 0.0;
        // Even the first frame after the reset moves by the slice.
        for (double realStep : {0.0, 1.0, 0.001, 0.5, 0.0})
        {
            m_Clock.Advance(realStep);
            Time().Update();
            expected += static_cast<double>(slice);
            EXPECT_DOUBLE_EQ(expected, Time().GetCurTime());
            EXPECT_NEAR(slice, Time().GetDeltaTime(), 1e-7);
        }
    }
}

// The fixed frame clock: every frame is the same step of real time and, times
// the scale, of game time, whatever the machine's clock does, across pauses,
// captures and resets; one fixed step of the same length runs per frame.
TEST_F(TimeManagerTest, TheFixedFrameClockStepsEveryFrameWhateverTheClock)
{
    struct ClockOff
    {
        // The frame clock is static and outlives the test's manager, so a destructor switches it
        // off however the test ends.
        ~ClockOff() { TimeManager::SetFixedFrameClock(0.0); }
    } clockOff;
    const double step = 1.0 / 60.0;
    TimeManager::SetFixedFrameClock(step);
    EXPECT_EQ(step, TimeManager::GetFixedFrameClock());
    for (float scale : {1.0f, 0.5f, 0.0f})
    {
        SCOPED_TRACE(scale);
        m_Clock.SetSeconds(3.0);
        Time().ResetTime();
        // Makes the fixed step as long as the scaled frame step, so that one falls due per frame.
        // Scale 0 uses the unscaled step, because a step of 0 would be clamped to 0.0001.
        // ResetTime restores the serialized step, so this has to come after it.
        Time().SetFixedDeltaTime(static_cast<float>(step) * (scale > 0.0f ? scale : 1.0f));
        Time().SetTimeScale(scale);
        // A rate of 25 alone would give slices of 0.04; the frame clock must win with its 1/60.
        Time().SetCaptureFramerate(25);
        const float slice = scale * static_cast<float>(step);
        double expected = 0.0;
        int frames = 0;
        // Machine time that stands, crawls, stalls or runs back counts for nothing.
        for (double realStep : {0.0, 1.0, 0.001, 0.5, -2.0, 0.0, 10.0})
        {
            m_Clock.Advance(realStep);
            // The fourth frame follows a pause, which must not change its step.
            if (frames == 3)
                Time().SetPause(true);
            const int fixedSteps = Frame();
            frames++;
            expected += static_cast<double>(slice);
            EXPECT_DOUBLE_EQ(expected, Time().GetCurTime());
            EXPECT_EQ(slice, Time().GetDeltaTime());
            // Real time is counted in frames too and ignores the scale: after 3 frames it is 0.05,
            // whatever m_Clock says.
            EXPECT_DOUBLE_EQ(frames * step, Time().GetRealtime());
            // The first frame also runs the step at time 0 that follows a reset.
            const int due = (scale > 0.0f ? 1 : 0) + (frames == 1 ? 1 : 0);
            // At scales 1 and 0.5 the frames run 2 steps, then 1 each; at scale 0 they run 1, then
            // none.
            EXPECT_EQ(due, fixedSteps) << "frame " << frames;
        }
    }
    // A reset starts real time again from 0, and the clock stays fixed.
    Time().ResetTime();
    EXPECT_EQ(0.0, Time().GetRealtime());
    Time().Update();
    EXPECT_DOUBLE_EQ(step, Time().GetRealtime());

    // Switched off, the machine's clock counts again.
    TimeManager::SetFixedFrameClock(0.0);
    m_Clock.SetSeconds(0.0);
    Time().ResetTime();
    m_Clock.Advance(0.25);
    EXPECT_DOUBLE_EQ(0.25, Time().GetRealtime());
}

TEST_F(TimeManagerTest, ResetTimeTurnsCaptureOff)
{
    Time().SetCaptureFramerate(30);
    Time().ResetTime();
    EXPECT_EQ(0, Time().GetCaptureFramerate());
}

TEST_F(TimeManagerTest, FixedTimeTrailsTheFrameTimeByLessThanAStep)
{
    RunToSteadyState();
    const double realSteps[] = {0.016, 0.033, 0.001, 0.07, 0.0166, 0.1, 0.019, 0.021};
    for (double step : realSteps)
    {
        m_Clock.Advance(step);
        double fixedBefore = Time().GetFixedTime();
        // The first entry, 0.016, takes the frame time from 0.07 to 0.086. One step brings fixed
        // time from 0.06 to 0.08, and a second would overshoot.
        int steps = Frame();
        EXPECT_NEAR(fixedBefore + steps * static_cast<double>(0.02f), Time().GetFixedTime(), 1e-9);
        EXPECT_LE(Time().GetFixedTime(), Time().GetCurTime());
        EXPECT_GT(Time().GetFixedTime() + 0.02f, Time().GetCurTime());
        // Outside the steps, readers see the frame time again.
        EXPECT_FALSE(Time().IsUsingFixedTimeStep());
        EXPECT_EQ(Time().GetDynamicTimeHolder().m_CurFrameTime, Time().GetCurTime());
    }
}

TEST_F(TimeManagerTest, SetTimeScaleRangeTable)
{
    struct Case
    {
        float scale;
        bool accepted;
        int mode; // of the refusal
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values from 0 up to but not including 100 are accepted. NaN and anything from 100 upwards is
    // refused with an error, negative values down to -inf with a warning.
    const Case cases[] = {
        {100.0f, false, kError},  {1000.0f, false, kError},  {inf, false, kError},    {nan, false, kError},
        {99.9f, true, 0},         {0.0f, true, 0},           {0.005f, true, 0},       {1.0f, true, 0},
        {-1.0f, false, kWarning}, {-0.01f, false, kWarning}, {-inf, false, kWarning},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // No row uses 2.0, so a refused call can be seen to keep the old scale.
        Time().SetTimeScale(2.0f);
        // Marks from the setup call are cleared, so a mark found later comes from the call under
        // test.
        Time().ClearDirtyMarksInternal();
        LogCapture log;
        Time().SetTimeScale(c.scale);
        if (c.accepted)
        {
            EXPECT_EQ(c.scale, Time().GetTimeScale());
            EXPECT_NE(0, Time().GetDirtyMarks());
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            continue;
        }
        EXPECT_EQ(2.0f, Time().GetTimeScale());
        EXPECT_EQ(0, Time().GetDirtyMarks());
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        const LogCapture::Entry& entry = log.Entries()[0];
        EXPECT_EQ(c.mode, entry.mode);
        if (c.mode == kError)
        {
            EXPECT_EQ("Time.timeScale is out of range. Needs to be between 0.01 and 100.", entry.message);
            EXPECT_EQ("Runtime/Input/TimeManager", entry.file);
            EXPECT_EQ(280, entry.line);
        }
        else
        {
            EXPECT_TRUE(log.Contains("Time.timeScale can't be negative")) << log.Dump();
        }
        // The serialized setting is untouched either way.
        EXPECT_EQ(1.0f, Time().GetSerializedTimeScale());
    }
}

TEST_F(TimeManagerTest, RefusedNegativeScaleNeverRunsTimeBackwards)
{
    RunToSteadyState();
    LogCapture log;
    // The refusal leaves the scale at 1, so each frame below still moves forward by 0.05.
    Time().SetTimeScale(-1.0f);
    double before = Time().GetCurTime();
    for (int i = 0; i < 4; i++)
    {
        m_Clock.Advance(0.05);
        Frame();
        EXPECT_GT(Time().GetCurTime(), before);
        EXPECT_GT(Time().GetDeltaTime(), 0.0f);
        before = Time().GetCurTime();
    }
}

TEST_F(TimeManagerTest, SetFixedDeltaTimeClampsTheStep)
{
    struct Case
    {
        float requested;
        float expected;
    };
    // The step is held between 0.0001 and 10, and NaN falls to the lower end.
    const Case cases[] = {
        {0.0f, 0.0001f},     {-3.0f, 0.0001f}, {std::numeric_limits<float>::quiet_NaN(), 0.0001f},
        {0.00005f, 0.0001f}, {0.05f, 0.05f},   {10.0f, 10.0f},
        {20.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        Time().SetFixedDeltaTime(c.requested);
        EXPECT_EQ(c.expected, Time().GetFixedDeltaTime());
        // The smooth delta and the inverse in the holder must follow the step. The serialized
        // value stays at 0.02, which is what ResetTime returns to.
        EXPECT_EQ(c.expected, Time().GetFixedTimeHolder().m_SmoothDeltaTime);
        EXPECT_EQ(1.0f / c.expected, Time().GetFixedTimeHolder().m_InvDeltaTime);
        EXPECT_FLOAT_EQ(0.02f, Time().GetSerializedFixedTimestep());
    }
    // A reset goes back to the serialized step.
    Time().ResetTime();
    EXPECT_FLOAT_EQ(0.02f, Time().GetFixedDeltaTime());
}

TEST_F(TimeManagerTest, AwakeFromLoadAppliesTheSettings)
{
    Time().SetTimeScale(3.0f);
    Time().SetFixedDeltaTime(0.5f);
    // The active 3.0 and 0.5 are overwritten with the serialized 1.0 and 0.02.
    Time().AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1.0f, Time().GetTimeScale());
    EXPECT_FLOAT_EQ(0.02f, Time().GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(50.0f, Time().GetFixedTimeHolder().m_InvDeltaTime);
}

TEST_F(TimeManagerTest, TimeSinceLevelLoadStartsAtZeroAfterALoad)
{
    RunToSteadyState();
    m_Clock.Advance(0.3);
    Frame();
    double loadedAt = Time().GetCurTime();
    Time().DidFinishLoadingLevel();
    EXPECT_EQ(0.0, Time().GetTimeSinceLevelLoad());
    for (int i = 0; i < 3; i++)
    {
        m_Clock.Advance(0.05);
        Frame();
        EXPECT_DOUBLE_EQ(Time().GetCurTime() - loadedAt, Time().GetTimeSinceLevelLoad());
    }
    // Three frames of 0.05 s have passed since the load.
    EXPECT_NEAR(0.15, Time().GetTimeSinceLevelLoad(), 1e-6);

    // Inside a fixed step it follows the active (fixed) time.
    m_Clock.Advance(0.05);
    Time().Update();
    // The 0.05 s frame is longer than a fixed step of 0.02, so at least one is due.
    ASSERT_TRUE(Time().StepFixedTime());
    EXPECT_DOUBLE_EQ(Time().GetFixedTime() - loadedAt, Time().GetTimeSinceLevelLoad());
    // Runs out the remaining steps so that the manager leaves fixed time.
    DrainFixedSteps();
}

TEST_F(TimeManagerTest, ResetTimeInAStoppedWorldHasNoDelta)
{
    // ResetTime picks its starting delta by this global flag, which must be true again before the
    // test ends because other tests rely on a playing world.
    gIsWorldPlaying = false;
    Time().ResetTime();
    EXPECT_EQ(0.0f, Time().GetDeltaTime());
    // The inverse is 0 here, not the 1 that a frame at scale 0 reports.
    EXPECT_EQ(0.0f, Time().GetInvDeltaTime());
    gIsWorldPlaying = true;
    Time().ResetTime();
    EXPECT_FLOAT_EQ(0.02f, Time().GetDeltaTime());
}

TEST_F(TimeManagerTest, RealtimeCountsFromTheLastResetWhateverTheGameTime)
{
    m_Clock.SetSeconds(5.0);
    Time().ResetTime();
    EXPECT_EQ(0.0, Time().GetRealtime());
    Time().SetTimeScale(0.0f);
    Time().SetPause(true);
    // Neither scale 0 nor the pause holds real time back: the clock goes from 5.0 to 7.5, so 2.5 s
    // have passed.
    m_Clock.Advance(2.5);
    Time().Update();
    EXPECT_DOUBLE_EQ(2.5, Time().GetRealtime());
}

TEST_F(TimeManagerTest, SetTimeMovesTheFrameTime)
{
    RunToSteadyState();
    double before = Time().GetCurTime();
    // The jump is treated like a frame: the old time becomes m_LastFrameTime, the delta is 0.5 and
    // its inverse 2.
    Time().SetTime(before + 0.5);
    EXPECT_DOUBLE_EQ(before + 0.5, Time().GetCurTime());
    EXPECT_FLOAT_EQ(0.5f, Time().GetDeltaTime());
    EXPECT_FLOAT_EQ(2.0f, Time().GetInvDeltaTime());
    EXPECT_DOUBLE_EQ(before, Time().GetDynamicTimeHolder().m_LastFrameTime);
    // The real clock is picked up from the new time on.
    m_Clock.Advance(0.05);
    Time().Update();
    EXPECT_NEAR(before + 0.55, Time().GetCurTime(), 1e-9);
}

TEST_F(TimeManagerTest, SmoothDeltaBlendsFrameDeltas)
{
    Time().Update();
    m_Clock.Advance(0.02);
    Time().Update();
    // The reset left it at 0, so the first delta is taken as it is.
    EXPECT_FLOAT_EQ(0.02f, Time().GetSmoothDeltaTime());
    m_Clock.Advance(0.1);
    Time().Update();
    // Four fifths of the old value plus one fifth of the new delta: 0.016 + 0.02 = 0.036.
    EXPECT_NEAR(0.8f * 0.02f + 0.2f * 0.1f, Time().GetSmoothDeltaTime(), 1e-7);
}

TEST_F(TimeManagerTest, AccessorReadsSlotSevenAndTheSlotClearsWithTheManager)
{
    EXPECT_EQ(m_Time, GetTimeManager());
    EXPECT_STREQ("TimeManager", m_Time->GetName());
    TimeManager* other = new TimeManager(kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kTimeManager, other);
    EXPECT_EQ(other, GetTimeManager());
    // Destroying a manager empties the slot it occupies, so the accessor returns null and not a
    // dangling pointer.
    DestroyObject(other);
    EXPECT_EQ(nullptr, GetTimeManager());
    // Gives the slot back to the fixture's own manager.
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
}
