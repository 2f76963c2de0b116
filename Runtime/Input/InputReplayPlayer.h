#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Input/InputReplay.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// Feeds a replay into the input system as the shell would: the records due by
// a tick go through the shell's touch and tilt entry points, grouped into one
// callback per time and phase kind, and then the tick closes the event frame.
class InputReplayPlayer
{
public:
    // `timestampOrigin` is added to every replay time to make the platform
    // time stamps the input system sees.
    explicit InputReplayPlayer(const InputReplay& replay, double frameInterval = 1.0 / 60.0,
                               double timestampOrigin = 0.0);

    // One tick: delivers every record whose time is not after the tick's time,
    // closes the event frame (iphone::InputProcess) and advances the clock by
    // one frame interval. The first tick is at time 0.
    void Tick();
    // Delivers the records due by `time` without closing the event frame;
    // called once per frame. A finger that would begin and end within one
    // frame (a tap written with one time for down and up) would never be seen
    // by the input system: delivery stops before its end, and the rest follows
    // on the next frame.
    void DeliverUntil(double time);

    bool IsFinished() const { return m_Next >= m_Replay.events.size(); }
    double GetTime() const { return m_Time; }
    int GetTickCount() const { return m_Ticks; }
    // Tilt samples delivered so far, and the last of them.
    int GetTiltSampleCount() const { return m_TiltSamples; }
    Vector3f GetLastTilt() const { return m_LastTilt; }

private:
    void DeliverTouchGroup(size_t begin, size_t end);

    const InputReplay& m_Replay;
    double m_FrameInterval;
    double m_TimestampOrigin;
    double m_Time;
    int m_Ticks;
    size_t m_Next;
    int m_TiltSamples;
    Vector3f m_LastTilt;
    // Fingers down and where each was last reported.
    std::map<uint64_t, Vector2f> m_Fingers;
};
