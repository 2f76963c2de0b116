/*
 * Drives time and delayed calls by hand, so a test can state exactly when a call runs. RunFrame
 * updates the time manager, then sends the points of a frame through Pass. Pass first notes the
 * point and calls beforePoint, then runs the delayed calls for the point's mask. A call scheduled
 * in beforePoint is therefore already known to the pass that follows. RunLog reads frame and point
 * back from the driver while a call runs.
 */
#include "Tests/Misc/MiscTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"

uint64_t FakeClock::ms_Nanoseconds = 0;

FakeClock::FakeClock()
{
    // Zeroed before the install, so the origin pinned below is 0 whatever time an earlier test
    // left behind.
    ms_Nanoseconds = 0;
    static const MonotonicClockHooks kFakeClock = {&FakeClock::Now};
    m_Previous = InstallMonotonicClock(&kFakeClock);
    // Pin the start-up origin at 0.
    GetTimeSinceStartup();
}

FakeClock::~FakeClock()
{
    InstallMonotonicClock(m_Previous);
}

void FakeClock::SetSeconds(double seconds)
{
    // Adding 0.5 rounds to the nearest nanosecond instead of cutting off. The value must not be
    // negative, as the counter is unsigned.
    ms_Nanoseconds = static_cast<uint64_t>(seconds * 1e9 + 0.5);
}

void FakeClock::Advance(double seconds)
{
    SetSeconds(GetSeconds() + seconds);
}

double FakeClock::GetSeconds() const
{
    return static_cast<double>(ms_Nanoseconds) * 1e-9;
}

uint64_t FakeClock::Now()
{
    return ms_Nanoseconds;
}

int ScheduledObject::ms_Destroyed = 0;

ScheduledObject::ScheduledObject(ObjectCreationMode mode)
    : Super(mode)
{
}

ScheduledObject::~ScheduledObject()
{
    ms_Destroyed++;
}

IMPLEMENT_CLASS(ScheduledObject, nullptr, nullptr)

void ManagersTest::SetUp()
{
    gIsWorldPlaying = true;
    ScheduledObject::ms_Destroyed = 0;
    m_Time = new TimeManager(kCreateObjectDefault);
    m_Calls = new DelayedCallManager(kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Calls);
}

void ManagersTest::TearDown()
{
    // Clean-ups of calls still pending run here, with the time manager alive.
    DestroyObject(m_Calls);
    DestroyObject(m_Time);
    gIsWorldPlaying = true;
}

const char* FrameDriver::PointName(Point point)
{
    static const char* const names[kPointCount] = {
        "Start", "Fixed", "ScriptUpdate", "AfterUpdate", "ScriptLateUpdate", "AfterLateUpdate", "EndOfFrame"};
    return names[point];
}

int FrameDriver::PointMask(Point point)
{
    // Indexed by Point, so the order must follow the enum. A 0 makes Pass skip the scheduler.
    static const int masks[kPointCount] = {4, 1, 0, 2, 0, 2, 32};
    return masks[point];
}

FrameDriver::FrameDriver(TimeManager& time, int captureFramerate)
    : m_Time(time)
    , m_Frame(0)
    , m_Point(kStart)
    , m_FixedSteps(0)
{
    m_Time.SetCaptureFramerate(captureFramerate);
}

void FrameDriver::Reach(Point point)
{
    m_Point = point;
    if (beforePoint)
        beforePoint(m_Frame, point);
}

void FrameDriver::Pass(Point point)
{
    Reach(point);
    if (PointMask(point) != 0)
        GetDelayedCallManager()->Update(PointMask(point));
}

void FrameDriver::RunFrame()
{
    m_Frame++;
    m_Time.Update();
    Pass(kStart);
    // Reset after the start point, so code running at kStart still sees the previous frame's
    // count.
    m_FixedSteps = 0;
    while (m_Time.StepFixedTime())
    {
        Pass(kFixed);
        m_FixedSteps++;
    }
    Pass(kScriptUpdate);
    Pass(kAfterUpdate);
    Pass(kScriptLateUpdate);
    Pass(kAfterLateUpdate);
    Pass(kEndOfFrame);
}

void RunLog::Record(const std::string& what)
{
    std::string where =
        driver ? std::to_string(driver->GetFrame()) + ":" + FrameDriver::PointName(driver->GetPoint()) : "";
    // In frame 2 at kAfterUpdate, "a" is logged as "a@2:AfterUpdate" and an empty text as
    // "2:AfterUpdate".
    runs.push_back(what.empty() ? where : what + "@" + where);
}
