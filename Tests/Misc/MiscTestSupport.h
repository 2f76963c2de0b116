#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Misc/MonotonicClock.h"

class TimeManager;
class DelayedCallManager;

// A clock the test moves by hand.
class FakeClock
{
public:
    FakeClock();
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void SetSeconds(double seconds);
    void Advance(double seconds);
    double GetSeconds() const;

private:
    static uint64_t Now();
    static uint64_t ms_Nanoseconds;
    const MonotonicClockHooks* m_Previous;
};

// A plain engine object for calls to concern; counts its destructions.
class ScheduledObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS_WITH_ID(ScheduledObject, EditorExtension, 240)
public:
    explicit ScheduledObject(ObjectCreationMode mode);
    virtual ~ScheduledObject();

    static int ms_Destroyed;
};

// A fake clock, a fresh time manager in slot 7 and a fresh delayed-call
// manager in slot 9, removed again after the test.
class ManagersTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TimeManager& Time() { return *m_Time; }
    DelayedCallManager& Calls() { return *m_Calls; }

    FakeClock m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};

// One frame of the player loop as far as time and delayed calls go: each run
// point of the scheduler in order, with the points where scripts run between
// them. Frames advance by a fixed capture rate so each frame has exactly one
// fixed step (the first frame's at time 0).
class FrameDriver
{
public:
    enum Point
    {
        kStart,            // delayed calls, mask 4
        kFixed,            // delayed calls, mask 1, once per fixed step
        kScriptUpdate,     // scripts' Update (no scheduler pass)
        kAfterUpdate,      // delayed calls, mask 2
        kScriptLateUpdate, // scripts' LateUpdate (no scheduler pass)
        kAfterLateUpdate,  // delayed calls, mask 2
        kEndOfFrame,       // delayed calls, mask 32
        kPointCount
    };

    static const char* PointName(Point point);
    static int PointMask(Point point);

    explicit FrameDriver(TimeManager& time, int captureFramerate = 50);

    // Runs before the given point of every frame; `frame` counts from 1.
    std::function<void(int frame, Point point)> beforePoint;

    void RunFrame();
    int GetFrame() const { return m_Frame; }
    Point GetPoint() const { return m_Point; }
    int GetFixedStepsOfLastFrame() const { return m_FixedSteps; }

private:
    void Reach(Point point);
    void Pass(Point point);

    TimeManager& m_Time;
    int m_Frame;
    Point m_Point;
    int m_FixedSteps;
};

// Records where calls ran: "<frame>:<point>".
struct RunLog
{
    std::vector<std::string> runs;
    const FrameDriver* driver = nullptr;

    void Record(const std::string& what);
};
