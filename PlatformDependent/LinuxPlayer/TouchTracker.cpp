/*
 * Keeps one entry per finger that is down, and from it gives each report its previous position,
 * its tap count and the list of fingers on the screen. Update takes the reports one at a time and
 * queues those that would end a touch in the frame it began. BeginFrame has to run before a
 * frame's reports: it ages the fingers and sends the queue through Update again. SendPlatformTouch
 * then passes a finished record to the engine.
 */
#include "PlatformDependent/LinuxPlayer/TouchTracker.h"

#include <cmath>

#include "Runtime/Input/TouchEntryPoints.h"

bool TouchTracker::Update(uint64_t id, iphone::TouchPhase phase, float x, float y, double timestamp,
                          TorvuPlatformTouch& touch, std::vector<uint64_t>& allTouches)
{
    std::map<uint64_t, Finger>::iterator finger = m_Fingers.find(id);
    const bool down = finger != m_Fingers.end();
    // A report after a held-back one of the same finger keeps its place behind it.
    if (IsHeldBack(id) ||
        (down && finger->second.beganThisFrame && (phase == iphone::kTouchEnded || phase == iphone::kTouchCanceled)))
    {
        // Nothing in the finger's entry changes here; the report is judged afresh when BeginFrame
        // replays it.
        m_HeldBack.push_back(Report{id, phase, x, y, timestamp});
        return false;
    }
    // A down needs a finger that is up, and the other phases need one that is down; equality
    // catches both mismatches.
    if ((phase == iphone::kTouchBegan) == down)
        return false;

    touch.id = id;
    touch.phase = phase;
    touch.x = x;
    touch.y = y;
    touch.timestamp = timestamp;
    if (phase == iphone::kTouchBegan)
    {
        // The time runs from the last lift to this down. With a lift at 1.0 s, a down at 1.2 s
        // within 20 units counts 2, while one at 1.4 s starts again at 1.
        int32_t tapCount = 1;
        if (m_HasLastTap && timestamp - m_LastTapTime <= kMultiTapSeconds &&
            std::hypot(x - m_LastTapX, y - m_LastTapY) <= kMultiTapDistance)
            tapCount = m_LastTapCount + 1;
        finger = m_Fingers.insert(std::make_pair(id, Finger{x, y, tapCount, true})).first;
        touch.previousX = x;
        touch.previousY = y;
    }
    else
    {
        touch.previousX = finger->second.x;
        touch.previousY = finger->second.y;
        finger->second.x = x;
        finger->second.y = y;
    }
    touch.tapCount = finger->second.tapCount;

    // Listed before the erase below, so that a lifting finger is still included.
    allTouches.clear();
    for (std::map<uint64_t, Finger>::const_iterator i = m_Fingers.begin(); i != m_Fingers.end(); ++i)
        allTouches.push_back(i->first);

    if (phase == iphone::kTouchEnded || phase == iphone::kTouchCanceled)
    {
        // A cancelled touch leaves the last tap as it was.
        if (phase == iphone::kTouchEnded)
        {
            m_HasLastTap = true;
            m_LastTapTime = timestamp;
            m_LastTapX = x;
            m_LastTapY = y;
            m_LastTapCount = finger->second.tapCount;
        }
        m_Fingers.erase(finger);
    }
    return true;
}

std::vector<TouchTracker::Delivery> TouchTracker::BeginFrame()
{
    for (std::map<uint64_t, Finger>::iterator i = m_Fingers.begin(); i != m_Fingers.end(); ++i)
        i->second.beganThisFrame = false;
    if (m_HeldBack.empty())
        return std::vector<Delivery>();
    // Taken out first: with the reports still queued, IsHeldBack would make Update queue them
    // again. Down, up, down, up in one frame is delivered as down, then up and down, then the last
    // up.
    std::deque<Report> heldBack;
    heldBack.swap(m_HeldBack);
    std::vector<Delivery> deliveries;
    for (const Report& report : heldBack)
    {
        Delivery delivery;
        if (Update(report.id, report.phase, report.x, report.y, report.timestamp, delivery.touch, delivery.allTouches))
            deliveries.push_back(delivery);
    }
    return deliveries;
}

bool TouchTracker::IsHeldBack(uint64_t id) const
{
    for (const Report& report : m_HeldBack)
    {
        if (report.id == id)
            return true;
    }
    return false;
}

std::vector<TorvuPlatformTouch> TouchTracker::CancelAll(double timestamp)
{
    m_HeldBack.clear();
    std::vector<TorvuPlatformTouch> cancelled;
    for (std::map<uint64_t, Finger>::const_iterator i = m_Fingers.begin(); i != m_Fingers.end(); ++i)
    {
        TorvuPlatformTouch touch;
        touch.id = i->first;
        touch.phase = iphone::kTouchCanceled;
        // Both positions are equal, so the cancel carries no movement.
        touch.x = touch.previousX = i->second.x;
        touch.y = touch.previousY = i->second.y;
        touch.tapCount = i->second.tapCount;
        touch.timestamp = timestamp;
        cancelled.push_back(touch);
    }
    m_Fingers.clear();
    return cancelled;
}

void SendPlatformTouch(const TorvuPlatformTouch& touch, const std::vector<uint64_t>& allTouches)
{
    const int allCount = static_cast<int>(allTouches.size());
    switch (touch.phase)
    {
    case iphone::kTouchBegan: TorvuSendTouchesBegin(&touch, 1, allTouches.data(), allCount); break;
    case iphone::kTouchEnded: TorvuSendTouchesEnded(&touch, 1, allTouches.data(), allCount); break;
    case iphone::kTouchCanceled: TorvuSendTouchesCancelled(&touch, 1, allTouches.data(), allCount); break;
    default: TorvuSendTouchesMoved(&touch, 1, allTouches.data(), allCount); break;
    }
}
