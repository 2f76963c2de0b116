#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"

// Turns the real clock into game time. A dynamic time advances once per frame
// by the scaled real elapsed time; a fixed time follows it in whole fixed steps
// so that physics runs at a constant rate however fast frames come. Readers
// see the active time: the fixed time inside a fixed step, the dynamic time
// everywhere else.
class TimeManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct TimeHolder
    {
        double m_CurFrameTime;
        double m_LastFrameTime;
        float m_DeltaTime; // current - last
        float m_SmoothDeltaTime;
        float m_InvDeltaTime; // 1 / delta, or 1 for a vanishing delta
    };

    explicit TimeManager(ObjectCreationMode mode);
    virtual ~TimeManager();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // One frame's time step; the player loop calls it at the start of a frame.
    void Update();
    // True while another fixed step is due; called until it answers false.
    bool StepFixedTime();

    void SetTime(double time);
    void ResetTime();
    // Whatever the argument, the next Update takes the default step instead of
    // the real time that passed (the length of a pause is not game time).
    void SetPause(bool pause);
    void DidFinishLoadingLevel();

    // Refuses 100 and above (and NaN) with an error, and negative scales with a
    // warning; 0 stops game time and is how the game pauses itself.
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float fixedDeltaTime);

    // Seconds of real time since the last ResetTime.
    double GetRealtime() const;

    // A clock of frames instead of the machine's: with a step above 0 every
    // frame is exactly that long, in real time and (times the time scale) in
    // game time, however long it took to make, so that the same input gives
    // the same run. 0 (the default) goes back to the machine's clock. One
    // setting for the process, kept across resets and level loads.
    static void SetFixedFrameClock(double seconds);
    static double GetFixedFrameClock();

    // What readers see.
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    float GetTimeScale() const { return m_CurrentTimeScale; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    void SetCaptureFramerate(int framerate) { m_CaptureFramerate = framerate; }
    bool IsUsingFixedTimeStep() const { return m_UseFixedTimeStep; }

    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }
    const TimeHolder& GetActiveTimeHolder() const { return m_ActiveTime; }

    // Serialized settings.
    float GetSerializedTimeScale() const { return m_TimeScale; }
    float GetSerializedFixedTimestep() const { return m_FixedTimestep; }

private:
    // Delta, inverse delta and smooth delta of the dynamic time after its
    // current time moved by `delta`.
    void UpdateDynamicDeltas(float delta);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;

    bool m_FirstFrame;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;

    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    int32_t m_CaptureFramerate;

    double m_ZeroTime;           // real time minus dynamic time at the last time change
    double m_RealZeroTime;       // real time at the last reset
    double m_LevelLoadOffset;    // minus the dynamic time at the last level load
    double m_FrameClockRealtime; // real time since the last reset on the fixed frame clock

    bool m_UseFixedTimeStep;
    float m_CurrentTimeScale;

    // Serialized fields, in this order: "Fixed Timestep", "m_TimeScale".
    float m_FixedTimestep; // "Fixed Timestep"
    float m_TimeScale;
};

TimeManager* GetTimeManager();
