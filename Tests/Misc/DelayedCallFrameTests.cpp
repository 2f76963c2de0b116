#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Misc/DelayedCallProbe.h"
#include "Tests/Misc/MiscTestSupport.h"

// Where calls run within the frames of the player loop. Frames are 0.02 s of
// game time apart (frame k is at time 0.02 k) and each frame from the second
// on has exactly one fixed step.
namespace
{
typedef FrameDriver::Point Point;

class DelayedCallFrameTest : public ManagersTest
{
protected:
    void SetUp() override
    {
        ManagersTest::SetUp();
        m_Object = new ScheduledObject(kCreateObjectDefault);
        m_ObjectID = m_Object->GetInstanceID();
    }

    void TearDown() override
    {
        ManagersTest::TearDown();
        DestroyObject(Object::IDToPointer(m_ObjectID));
    }

    // Records "frame:point" for every run of the probe.
    void Track(FrameDriver& driver, DelayedCallProbe& probe, std::vector<std::string>& runs)
    {
        probe.action = [&driver, &runs](Object*)
        { runs.push_back(std::to_string(driver.GetFrame()) + ":" + FrameDriver::PointName(driver.GetPoint())); };
    }

    void Schedule(DelayedCallProbe& probe, float delay, int mode, float repeatRate = 0.0f)
    {
        CallDelayed(&DelayedCallProbe::Call, PPtr<Object>(m_Object), delay, &probe, repeatRate,
                    &DelayedCallProbe::Cleanup, mode);
    }

    ScheduledObject* m_Object = nullptr;
    int m_ObjectID = 0;
    DelayedCallProbes m_Probes;
};

struct WhereCase
{
    int mode;
    float delay;
    int frame;            // where it is scheduled: frame ...
    Point point;          // ... and point; at a pass point, by a call running in that pass
    const char* expected; // "frame:point" of its run, or "never"
};

std::string Describe(const WhereCase& c)
{
    return "mode " + std::to_string(c.mode) + ", delay " + std::to_string(c.delay) + ", scheduled at " +
           std::to_string(c.frame) + ":" + FrameDriver::PointName(c.point);
}
} // namespace

TEST_F(DelayedCallFrameTest, WhereACallRunsByModeDelayAndWhereItWasScheduled)
{
    const WhereCase cases[] = {
        // From a script's Update, due at once.
        {2, 0.0f, 2, FrameDriver::kScriptUpdate, "2:AfterUpdate"},
        {10, 0.0f, 2, FrameDriver::kScriptUpdate, "3:AfterUpdate"},
        {1, 0.0f, 2, FrameDriver::kScriptUpdate, "3:Fixed"},
        {4, 0.0f, 2, FrameDriver::kScriptUpdate, "3:Start"},
        {4, -1.0f, 2, FrameDriver::kScriptUpdate, "3:Start"},
        {32, 0.0f, 2, FrameDriver::kScriptUpdate, "2:EndOfFrame"},
        {7, -1000.0f, 2, FrameDriver::kScriptUpdate, "2:AfterUpdate"},
        {16, 0.0f, 2, FrameDriver::kScriptUpdate, "never"},
        {8, 0.0f, 2, FrameDriver::kScriptUpdate, "never"},
        // From a script's LateUpdate.
        {3, 0.0f, 2, FrameDriver::kScriptLateUpdate, "2:AfterLateUpdate"},
        {10, 0.0f, 2, FrameDriver::kScriptLateUpdate, "3:AfterUpdate"},
        // By a call running in a pass.
        {2, 0.0f, 2, FrameDriver::kAfterUpdate, "2:AfterLateUpdate"},
        {3, 0.0f, 2, FrameDriver::kAfterUpdate, "2:AfterLateUpdate"},
        {10, 0.0f, 2, FrameDriver::kAfterUpdate, "3:AfterUpdate"},
        {2, 0.0f, 2, FrameDriver::kAfterLateUpdate, "3:AfterUpdate"},
        {1, -1.0f, 2, FrameDriver::kAfterLateUpdate, "3:Fixed"},
        {32, 0.0f, 2, FrameDriver::kAfterLateUpdate, "2:EndOfFrame"},
        {1, 0.0f, 2, FrameDriver::kStart, "2:Fixed"},
        {10, 0.0f, 2, FrameDriver::kStart, "3:AfterUpdate"},
        {4, 0.0f, 2, FrameDriver::kStart, "3:Start"},
        {1, 0.0f, 2, FrameDriver::kFixed, "3:Fixed"},
        {3, 0.0f, 2, FrameDriver::kFixed, "2:AfterUpdate"},
        {32, 0.0f, 2, FrameDriver::kEndOfFrame, "3:EndOfFrame"},
        {3, 0.0f, 2, FrameDriver::kEndOfFrame, "3:Fixed"},
        {7, -10.0f, 2, FrameDriver::kEndOfFrame, "3:Start"},
        // Delays in game time: made at time 0.04, due at 0.09, first reached
        // in frame 5 (time 0.10).
        {3, 0.05f, 2, FrameDriver::kScriptUpdate, "5:Fixed"},
        {2, 0.05f, 2, FrameDriver::kScriptUpdate, "5:AfterUpdate"},
        {10, 0.05f, 2, FrameDriver::kAfterUpdate, "5:AfterUpdate"},
        {4, 0.05f, 2, FrameDriver::kEndOfFrame, "5:Start"},
        {32, 0.05f, 2, FrameDriver::kScriptUpdate, "5:EndOfFrame"},
    };

    for (const WhereCase& c : cases)
    {
        SCOPED_TRACE(Describe(c));
        GetDelayedCallManager()->ClearAll();
        Time().ResetTime();
        FrameDriver driver(Time());
        std::vector<std::string> runs;
        DelayedCallProbe& probe = m_Probes.Add("tested");
        Track(driver, probe, runs);

        DelayedCallProbe& trigger = m_Probes.Add("trigger");
        trigger.action = [&](Object*) { Schedule(probe, c.delay, c.mode); };

        bool scheduled = false;
        driver.beforePoint = [&](int frame, Point point)
        {
            if (frame != c.frame || point != c.point || scheduled)
                return;
            scheduled = true;
            if (FrameDriver::PointMask(point) == 0)
                Schedule(probe, c.delay, c.mode);
            else
                // Sorts first, and runs in this very pass because it is made outside it.
                Schedule(trigger, -10000.0f, FrameDriver::PointMask(point));
        };

        for (int i = 0; i < 8; i++)
            driver.RunFrame();

        if (std::string(c.expected) == "never")
        {
            EXPECT_TRUE(runs.empty()) << runs[0];
            EXPECT_EQ(0, probe.cleanups);
        }
        else
        {
            ASSERT_EQ(1u, runs.size());
            EXPECT_EQ(c.expected, runs[0]);
            EXPECT_EQ(1, probe.cleanups);
        }
    }
}

TEST_F(DelayedCallFrameTest, FixedStepCallWaitsThroughFramesWithoutFixedSteps)
{
    FrameDriver driver(Time());
    std::vector<std::string> runs;
    DelayedCallProbe& probe = m_Probes.Add("fixed");
    Track(driver, probe, runs);
    driver.beforePoint = [&](int frame, Point point)
    {
        if (frame == 2 && point == FrameDriver::kScriptUpdate)
        {
            Schedule(probe, 0.0f, 1);
            Time().SetTimeScale(0.0f);
        }
        if (frame == 4 && point == FrameDriver::kEndOfFrame)
            Time().SetTimeScale(1.0f);
    };
    for (int i = 0; i < 5; i++)
    {
        driver.RunFrame();
        if (driver.GetFrame() == 3 || driver.GetFrame() == 4)
        {
            EXPECT_EQ(0, driver.GetFixedStepsOfLastFrame());
        }
    }
    EXPECT_EQ((std::vector<std::string>{"5:Fixed"}), runs);
}

TEST_F(DelayedCallFrameTest, InvokeRepeatingKeepsItsRateAcrossFrames)
{
    // 30 frames per second for 3 s, repeating every 0.1 s from 0.1 s on.
    FrameDriver driver(Time(), 30);
    std::vector<std::string> runs;
    DelayedCallProbe& probe = m_Probes.Add("repeat");
    Track(driver, probe, runs);
    Schedule(probe, 0.1f, 3, 0.1f);
    int mostInOneFrame = 0;
    for (int i = 0; i < 90; i++)
    {
        int before = probe.runs;
        driver.RunFrame();
        mostInOneFrame = std::max(mostInOneFrame, probe.runs - before);
    }
    EXPECT_NEAR(30, probe.runs, 1);
    EXPECT_EQ(1, mostInOneFrame);
    EXPECT_EQ(0, probe.cleanups);
}

TEST_F(DelayedCallFrameTest, InvokeRepeatingCatchesUpAfterAStall)
{
    // Real-time frames of 1/30 s, then one frame that took a whole second.
    FrameDriver driver(Time(), 0);
    DelayedCallProbe& probe = m_Probes.Add("repeat");
    for (int i = 0; i < 3; i++)
    {
        m_Clock.Advance(1.0 / 30.0);
        driver.RunFrame();
    }
    Schedule(probe, 0.1f, 3, 0.1f);
    for (int i = 0; i < 30; i++)
    {
        m_Clock.Advance(1.0 / 30.0);
        driver.RunFrame();
    }
    int beforeStall = probe.runs;
    double stallStart = Time().GetCurTime();
    m_Clock.Advance(1.0);
    driver.RunFrame();
    int inStallFrame = probe.runs - beforeStall;
    // The frame counts as a third of a second: about three periods are owed,
    // and the fixed-step passes of the frame pay them.
    EXPECT_GT(driver.GetFixedStepsOfLastFrame(), 10);
    EXPECT_NEAR(3, inStallFrame, 1);
    EXPECT_GT(Time().GetCurTime() - stallStart, 0.33);
    // Caught up: every period up to now has run.
    const DelayedCallManager::Callback& next = *GetDelayedCallManager()->GetCalls().begin();
    EXPECT_GT(next.time, Time().GetCurTime());
    EXPECT_LE(next.time, Time().GetCurTime() + 0.1f + 1e-5f);
}
