/*
 * Filters the platform's touch callbacks before they reach the input system, while tilt passes
 * straight through. The four touch entry points share SendTouches, which goes by each touch's own
 * phase and not by which of them was called. gTrackedFingers keeps the accepted fingers between
 * calls, so a finger refused at its start stays ignored when it moves or lifts.
 */
#include "Runtime/Input/TouchEntryPoints.h"

#include <algorithm>
#include <vector>

namespace
{
// Fingers that were passed on and have not lifted yet.
std::vector<uint64_t> gTrackedFingers;

bool IsTracked(uint64_t id)
{
    return std::find(gTrackedFingers.begin(), gTrackedFingers.end(), id) != gTrackedFingers.end();
}

void SendTouches(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches, int allCount)
{
    if (count < 0 || (count > 0 && touches == nullptr))
        count = 0;
    if (allCount < 0 || (allCount > 0 && allTouches == nullptr))
        allCount = 0;

    std::vector<TorvuPlatformTouch> accepted;
    accepted.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
    {
        const TorvuPlatformTouch& touch = touches[i];
        bool pass = IsTracked(touch.id);
        // With multi-touch off, a new finger passes only while none is tracked: if finger 1 is
        // down, the start of finger 2 is dropped. Fingers already tracked continue even if
        // multi-touch is turned off meanwhile.
        if (!pass && touch.phase == iphone::kTouchBegan && (iphone::IsMultiTouchEnabled() || gTrackedFingers.empty()))
        {
            gTrackedFingers.push_back(touch.id);
            pass = true;
        }
        if (!pass)
            continue;
        accepted.push_back(touch);
        // The touch is accepted before its finger is dropped, so the lift itself still gets
        // through.
        if (touch.phase == iphone::kTouchEnded || touch.phase == iphone::kTouchCanceled)
            gTrackedFingers.erase(std::find(gTrackedFingers.begin(), gTrackedFingers.end(), touch.id));
    }

    // A finger the platform forgot without telling us is forgotten here too.
    for (size_t i = 0; i < gTrackedFingers.size();)
    {
        // An empty list of all touches therefore clears every tracked finger.
        if (std::find(allTouches, allTouches + allCount, gTrackedFingers[i]) == allTouches + allCount)
            gTrackedFingers.erase(gTrackedFingers.begin() + static_cast<std::ptrdiff_t>(i));
        else
            i++;
    }

    // The call is made even when no touch was accepted, and allTouches goes on unfiltered, so it
    // can name refused fingers.
    iphone::OnProcessTouchEvents(accepted.data(), accepted.size(), allTouches, static_cast<size_t>(allCount));
}
} // namespace

extern "C"
{
    void TorvuSendTouchesBegin(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches, int allCount)
    {
        SendTouches(touches, count, allTouches, allCount);
    }

    void TorvuSendTouchesMoved(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches, int allCount)
    {
        SendTouches(touches, count, allTouches, allCount);
    }

    void TorvuSendTouchesEnded(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches, int allCount)
    {
        SendTouches(touches, count, allTouches, allCount);
    }

    void TorvuSendTouchesCancelled(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches,
                                   int allCount)
    {
        SendTouches(touches, count, allTouches, allCount);
    }

    void TorvuDidAccelerate(float x, float y, float z, double timestamp)
    {
        iphone::OnDidAccelerate(Vector3f(x, y, z), timestamp);
    }
}

// A finger still down after this is ignored until it begins again.
void ResetTouchEntryPoints()
{
    gTrackedFingers.clear();
}
