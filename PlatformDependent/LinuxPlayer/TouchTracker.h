#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Runtime/Input/TouchInput.h"

// Turns pointer reports (mouse button, touch-screen finger) into the records
// the engine's touch entry points take: each finger keeps its id from down to
// up, remembers where it was last reported and counts quick repeated taps at
// one spot, as the phone's touch objects did.
class TouchTracker
{
public:
    // Taps closer than this in time and space count as one multi-tap.
    static constexpr double kMultiTapSeconds = 0.3;
    static constexpr float kMultiTapDistance = 20.0F;

    // One report. False when it makes no sense for the finger (a second down,
    // or a move or up of a finger that is not down), or when it is held back
    // for the next frame: nothing is to be sent now. Otherwise fills `touch`
    // and `allTouches` (every finger down, including this one even when it
    // just lifted).
    // A finger that lifts in the frame it came down in would begin and end
    // inside one input frame, and the engine would never see it: its up (and
    // whatever else that finger reports in the frame) waits for the next
    // frame, so that a quick click still reaches the game as a tap.
    bool Update(uint64_t id, iphone::TouchPhase phase, float x, float y, double timestamp, TorvuPlatformTouch& touch,
                std::vector<uint64_t>& allTouches);

    struct Delivery
    {
        TorvuPlatformTouch touch;
        std::vector<uint64_t> allTouches;
    };
    // Starts a new input frame, before its reports: gives the records held
    // back from the previous frame, in the order they came.
    std::vector<Delivery> BeginFrame();

    // Lifts every finger (focus lost, window gone): records to send as cancelled.
    // Held-back reports are dropped: their fingers are cancelled with the rest.
    std::vector<TorvuPlatformTouch> CancelAll(double timestamp);

    bool IsDown(uint64_t id) const { return m_Fingers.count(id) != 0; }

private:
    struct Finger
    {
        float x;
        float y;
        int32_t tapCount;
        bool beganThisFrame;
    };

    struct Report
    {
        uint64_t id;
        iphone::TouchPhase phase;
        float x;
        float y;
        double timestamp;
    };

    bool IsHeldBack(uint64_t id) const;

    std::map<uint64_t, Finger> m_Fingers;
    std::deque<Report> m_HeldBack;
    bool m_HasLastTap = false;
    double m_LastTapTime = 0.0;
    float m_LastTapX = 0.0F;
    float m_LastTapY = 0.0F;
    int32_t m_LastTapCount = 0;
};

// Hands one record to the entry point of its phase.
void SendPlatformTouch(const TorvuPlatformTouch& touch, const std::vector<uint64_t>& allTouches);
