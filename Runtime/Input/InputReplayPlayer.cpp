/*
 * Turns a recorded replay into calls on the touch and tilt entry points, one frame per Tick. Tick
 * passes its clock to DeliverUntil, which moves m_Next forward over the due records and hands runs
 * of touches to DeliverTouchGroup; InputProcess then closes the frame. m_Fingers carries the last
 * position of each finger that is down from one callback to the next. The replay is held by
 * reference, so it must outlive the player.
 */
#include "Runtime/Input/InputReplayPlayer.h"

#include <set>
#include <vector>

#include "Runtime/Input/TouchEntryPoints.h"
#include "Runtime/Input/TouchInput.h"

namespace
{
// The platform reports fingers in one callback per kind of change.
int CallbackKind(int phase)
{
    // Stationary touches travel in the moved callback, though each touch keeps its own phase
    // there.
    return phase == iphone::kTouchStationary ? iphone::kTouchMoved : phase;
}
} // namespace

InputReplayPlayer::InputReplayPlayer(const InputReplay& replay, double frameInterval, double timestampOrigin)
    : m_Replay(replay)
    , m_FrameInterval(frameInterval > 0.0 ? frameInterval : 1.0 / 60.0)
    , m_TimestampOrigin(timestampOrigin)
    , m_Time(0.0)
    , m_Ticks(0)
    , m_Next(0)
    , m_TiltSamples(0)
    , m_LastTilt(0.0F, 0.0F, -1.0F)
{
}

void InputReplayPlayer::Tick()
{
    // Delivery comes before InputProcess so that the records land in the frame being closed.
    DeliverUntil(m_Time);
    iphone::InputProcess();
    m_Ticks++;
    // Counted from the start so that long replays do not drift.
    m_Time = m_Ticks * m_FrameInterval;
}

void InputReplayPlayer::DeliverUntil(double time)
{
    const std::vector<InputReplayEvent>& events = m_Replay.events;
    // The set lives for one call, which is why a second call in the same frame would no longer
    // hold back a finger's end.
    std::set<uint64_t> beganThisFrame;
    while (m_Next < events.size() && events[m_Next].time <= time)
    {
        const InputReplayEvent& event = events[m_Next];
        if (event.kind == InputReplayEvent::kTilt)
        {
            TorvuDidAccelerate(event.acceleration.x, event.acceleration.y, event.acceleration.z,
                               event.time + m_TimestampOrigin);
            m_TiltSamples++;
            m_LastTilt = event.acceleration;
            m_Next++;
            continue;
        }
        size_t end = m_Next + 1;
        while (end < events.size() && events[end].kind == InputReplayEvent::kTouch && events[end].time == event.time &&
               CallbackKind(events[end].phase) == CallbackKind(event.phase))
            end++;
        // The whole group is checked before any of it is sent. Returning here leaves m_Next at the
        // group's start, so the next call resumes with it and an empty set. At 60 ticks a second,
        // a tap with down and up both at 0.010 begins on the tick at 0.0167 and ends on the one at
        // 0.0333.
        for (size_t i = m_Next; i < end; i++)
        {
            if ((events[i].phase == iphone::kTouchEnded || events[i].phase == iphone::kTouchCanceled) &&
                beganThisFrame.count(events[i].finger) != 0)
                return;
        }
        for (size_t i = m_Next; i < end; i++)
        {
            if (events[i].phase == iphone::kTouchBegan)
                beganThisFrame.insert(events[i].finger);
        }
        DeliverTouchGroup(m_Next, end);
        m_Next = end;
    }
}

void InputReplayPlayer::DeliverTouchGroup(size_t begin, size_t end)
{
    std::vector<TorvuPlatformTouch> touches;
    for (size_t i = begin; i < end; i++)
    {
        const InputReplayEvent& event = m_Replay.events[i];
        TorvuPlatformTouch touch;
        touch.id = event.finger;
        touch.phase = event.phase;
        touch.x = event.x;
        touch.y = event.y;
        std::map<uint64_t, Vector2f>::iterator previous = m_Fingers.find(event.finger);
        // A beginning touch has no past, so its previous position is its own, even if an entry for
        // that finger is still in the map.
        const Vector2f from = previous != m_Fingers.end() && event.phase != iphone::kTouchBegan
                                  ? previous->second
                                  : Vector2f(event.x, event.y);
        touch.previousX = from.x;
        touch.previousY = from.y;
        touch.tapCount = event.tapCount;
        touch.timestamp = event.time + m_TimestampOrigin;
        touches.push_back(touch);
        m_Fingers[event.finger] = Vector2f(event.x, event.y);
    }

    // Fingers that lift in this callback are still part of the event.
    std::vector<uint64_t> all;
    for (std::map<uint64_t, Vector2f>::const_iterator i = m_Fingers.begin(); i != m_Fingers.end(); ++i)
        all.push_back(i->first);

    const int count = static_cast<int>(touches.size());
    const int allCount = static_cast<int>(all.size());
    // The first touch can choose the callback because DeliverUntil groups touches of one callback
    // kind and never passes an empty group.
    switch (CallbackKind(touches.front().phase))
    {
    case iphone::kTouchBegan: TorvuSendTouchesBegin(touches.data(), count, all.data(), allCount); break;
    case iphone::kTouchMoved: TorvuSendTouchesMoved(touches.data(), count, all.data(), allCount); break;
    case iphone::kTouchEnded: TorvuSendTouchesEnded(touches.data(), count, all.data(), allCount); break;
    default: TorvuSendTouchesCancelled(touches.data(), count, all.data(), allCount); break;
    }

    for (const TorvuPlatformTouch& touch : touches)
    {
        if (touch.phase == iphone::kTouchEnded || touch.phase == iphone::kTouchCanceled)
            m_Fingers.erase(touch.id);
    }
}
