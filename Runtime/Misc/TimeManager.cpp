#include "Runtime/Misc/TimeManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// No frame counts as longer than a third of a second: a long stall (loading,
// a breakpoint, the device sleeping) must not throw physics a huge step.
const float kMaximumDeltaTime = 1.0f / 3.0f;
// Two frames never share a time stamp: the time always moves by at least this.
const float kMinimumDeltaTime = 0.00001f;
// The step of the first frame after a reset or a pause.
const float kStartupDeltaTime = 0.02f;
const float kMinimumFixedTimestep = 0.0001f;
const float kMaximumFixedTimestep = 10.0f;
const float kMaximumTimeScale = 100.0f;

// Players' logs have always carried this location for the message.
const char* const kTimeScaleErrorFile = "Runtime/Input/TimeManager";
const int kTimeScaleErrorLine = 280;

float ClampFixedTimestep(float step)
{
    if (!(step >= kMinimumFixedTimestep))
        return kMinimumFixedTimestep;
    if (step > kMaximumFixedTimestep)
        return kMaximumFixedTimestep;
    return step;
}

void SetFixedStep(TimeManager::TimeHolder& fixed, float step)
{
    fixed.m_DeltaTime = step;
    fixed.m_SmoothDeltaTime = step;
    fixed.m_InvDeltaTime = 1.0f / step;
}

// Meta flags of the stored settings.
const int kSettingsMetaFlags = 0x800;

// A negative scale would run game time backwards (and due times of scheduled
// calls with it); NaN would poison every time value for good.
bool IsRunnableTimeScale(float scale)
{
    return scale >= 0.0f;
}

// The fixed frame clock's step in seconds; 0 while the machine's clock counts.
double gFixedFrameSeconds = 0.0;
} // namespace

IMPLEMENT_CLASS(TimeManager, nullptr, nullptr)

// Only the settings are stored; AwakeFromLoad checks them and applies them.
template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTimestep, "Fixed Timestep", kSettingsMetaFlags);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kSettingsMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager::TimeManager(ObjectCreationMode mode)
    : Super(mode)
    , m_FixedTime()
    , m_DynamicTime()
    , m_ActiveTime()
    , m_FirstFrame(true)
    , m_FirstFrameAfterPause(true)
    , m_FirstFixedFrameAfterReset(true)
    , m_FrameCount(0)
    , m_RenderFrameCount(0)
    , m_CaptureFramerate(0)
    , m_ZeroTime(0.0)
    , m_RealZeroTime(0.0)
    , m_LevelLoadOffset(0.0)
    , m_FrameClockRealtime(0.0)
    , m_UseFixedTimeStep(false)
    , m_CurrentTimeScale(1.0f)
    , m_FixedTimestep(0.02f)
    , m_TimeScale(1.0f)
{
    ResetTime();
}

TimeManager::~TimeManager()
{
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);

    if (!IsRunnableTimeScale(m_TimeScale))
    {
        WarningString(
            Format("Time scale %f of the time settings can't be used; the time scale is set to 1.", m_TimeScale));
        m_TimeScale = 1.0f;
    }
    m_CurrentTimeScale = m_TimeScale;

    m_FixedTimestep = ClampFixedTimestep(m_FixedTimestep);
    SetFixedStep(m_FixedTime, m_FixedTimestep);
}

void TimeManager::ResetTime()
{
    m_CurrentTimeScale = m_TimeScale;
    SetFixedStep(m_FixedTime, m_FixedTimestep);

    m_DynamicTime.m_CurFrameTime = 0.0;
    m_DynamicTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;

    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    if (IsWorldPlaying())
    {
        m_DynamicTime.m_DeltaTime = kStartupDeltaTime;
        m_DynamicTime.m_InvDeltaTime = 1.0f / kStartupDeltaTime;
    }
    else
    {
        m_DynamicTime.m_DeltaTime = 0.0f;
        m_DynamicTime.m_InvDeltaTime = 0.0f;
    }
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;

    m_ActiveTime = m_DynamicTime;

    m_FirstFrame = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;

    m_LevelLoadOffset = 0.0;
    m_FrameClockRealtime = 0.0;
    m_CaptureFramerate = 0;
    m_ZeroTime = GetTimeSinceStartup();
    m_RealZeroTime = m_ZeroTime;
}

void TimeManager::UpdateDynamicDeltas(float delta)
{
    TimeHolder& time = m_DynamicTime;
    time.m_DeltaTime = delta;
    time.m_InvDeltaTime = delta > kMinimumDeltaTime ? 1.0f / delta : 1.0f;
    if (time.m_SmoothDeltaTime != 0.0f)
        time.m_SmoothDeltaTime = 0.8f * time.m_SmoothDeltaTime + 0.2f * delta;
    else
        time.m_SmoothDeltaTime = delta;
}

void TimeManager::SetTime(double time)
{
    m_DynamicTime.m_LastFrameTime = m_DynamicTime.m_CurFrameTime;
    m_DynamicTime.m_CurFrameTime = time;
    UpdateDynamicDeltas(static_cast<float>(time - m_DynamicTime.m_LastFrameTime));
    m_ActiveTime = m_DynamicTime;
    m_ZeroTime = GetTimeSinceStartup() - time;
}

void TimeManager::Update()
{
    m_FrameCount++;
    m_RenderFrameCount++;

    // The fixed frame clock: the same step every frame, the first included,
    // with no catching up after a pause or a slow frame.
    if (gFixedFrameSeconds > 0.0)
    {
        m_FrameClockRealtime += gFixedFrameSeconds;
        SetTime(m_DynamicTime.m_CurFrameTime + m_CurrentTimeScale * static_cast<float>(gFixedFrameSeconds));
        return;
    }

    // Frame capture: every frame is the same slice of game time, however long
    // it took to make.
    if (m_CaptureFramerate > 0)
    {
        float step = m_CurrentTimeScale * (1.0f / static_cast<float>(m_CaptureFramerate));
        SetTime(m_DynamicTime.m_CurFrameTime + step);
        return;
    }

    // The first frame keeps the deltas that ResetTime gave it.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        SetTime(m_DynamicTime.m_CurFrameTime + m_CurrentTimeScale * kStartupDeltaTime);
        return;
    }

    double now = GetTimeSinceStartup() - m_ZeroTime;
    double elapsed = now - m_DynamicTime.m_CurFrameTime;

    if (elapsed > static_cast<double>(kMaximumDeltaTime))
    {
        SetTime(m_DynamicTime.m_CurFrameTime + m_CurrentTimeScale * kMaximumDeltaTime);
        return;
    }

    if (elapsed < static_cast<double>(kMinimumDeltaTime))
    {
        SetTime(m_DynamicTime.m_CurFrameTime + kMinimumDeltaTime);
        return;
    }

    // At scale 1 the game time follows the real clock without drifting.
    if (std::fabs(m_CurrentTimeScale - 1.0f) < 0.000001f)
    {
        m_DynamicTime.m_LastFrameTime = m_DynamicTime.m_CurFrameTime;
        m_DynamicTime.m_CurFrameTime = now;
        UpdateDynamicDeltas(static_cast<float>(elapsed));
        m_ActiveTime = m_DynamicTime;
        return;
    }

    SetTime(m_DynamicTime.m_CurFrameTime + m_CurrentTimeScale * static_cast<float>(elapsed));
}

bool TimeManager::StepFixedTime()
{
    double next = m_FixedTime.m_CurFrameTime + static_cast<double>(m_FixedTime.m_DeltaTime);
    if (next > m_DynamicTime.m_CurFrameTime && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_UseFixedTimeStep = false;
        return false;
    }

    m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    // The first step after a reset runs at time 0.
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.m_CurFrameTime = next;
    m_ActiveTime = m_FixedTime;
    m_FirstFixedFrameAfterReset = false;
    m_UseFixedTimeStep = true;
    return true;
}

void TimeManager::SetPause(bool pause)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
}

void TimeManager::SetTimeScale(float scale)
{
    if (!(scale < kMaximumTimeScale))
    {
        DebugStringToFile("Time.timeScale is out of range. Needs to be between 0.01 and 100.", 0, kTimeScaleErrorFile,
                          kTimeScaleErrorLine, kError);
        return;
    }
    if (!IsRunnableTimeScale(scale))
    {
        WarningString(Format("Time.timeScale can't be negative (%f); it stays at %f.", scale, m_CurrentTimeScale));
        return;
    }
    m_CurrentTimeScale = scale;
    SetDirty();
}

void TimeManager::SetFixedDeltaTime(float fixedDeltaTime)
{
    SetFixedStep(m_FixedTime, ClampFixedTimestep(fixedDeltaTime));
}

double TimeManager::GetRealtime() const
{
    if (gFixedFrameSeconds > 0.0)
        return m_FrameClockRealtime;
    return GetTimeSinceStartup() - m_RealZeroTime;
}

void TimeManager::SetFixedFrameClock(double seconds)
{
    gFixedFrameSeconds = seconds > 0.0 ? seconds : 0.0;
}

double TimeManager::GetFixedFrameClock()
{
    return gFixedFrameSeconds;
}

TimeManager* GetTimeManager()
{
    return static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager));
}
