/*
 * Reduces SDL mouse and finger events to one kind of report, placed on the surface.
 * TranslatePointerEvent filters the event and maps its position, and Report applies the border
 * rule and fills the result. No state is kept here, so the caller says whether the mouse's finger
 * is down.
 */
#include "PlatformDependent/LinuxPlayer/WindowPointer.h"

#include <SDL2/SDL.h>

namespace
{
bool Report(uint64_t id, iphone::TouchPhase phase, const SurfacePoint& point, uint32_t timestamp, PointerReport& report)
{
    // Moves and lifts on the border pass with their clamped position, so a touch that began on the
    // picture can still end.
    if (phase == iphone::kTouchBegan && !point.onSurface)
        return false;
    report.id = id;
    report.phase = phase;
    report.x = point.x;
    report.y = point.y;
    report.timestampMilliseconds = timestamp;
    return true;
}
} // namespace

bool TranslatePointerEvent(const SDL_Event& event, const SurfacePresentation& presentation,
                           const WindowMetrics& metrics, bool mouseDown, PointerReport& report)
{
    // Mouse positions name a pixel: its centre is what lies under the pointer.
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return false;
        // A release is passed on without looking at mouseDown; TouchTracker::Update drops it when
        // no finger is down.
        return Report(kMouseFingerID, event.type == SDL_MOUSEBUTTONDOWN ? iphone::kTouchBegan : iphone::kTouchEnded,
                      MapWindowPointToSurface(presentation, metrics, event.button.x + 0.5F, event.button.y + 0.5F),
                      event.button.timestamp, report);
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown)
            return false;
        return Report(kMouseFingerID, iphone::kTouchMoved,
                      MapWindowPointToSurface(presentation, metrics, event.motion.x + 0.5F, event.motion.y + 0.5F),
                      event.motion.timestamp, report);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        // Fingers come as fractions of the window.
        const iphone::TouchPhase phase = event.type == SDL_FINGERDOWN ? iphone::kTouchBegan
                                         : event.type == SDL_FINGERUP ? iphone::kTouchEnded
                                                                      : iphone::kTouchMoved;
        // A fraction times the drawable size is already in drawable pixels, 0.5 of 1920 being 960,
        // so the window-unit mapping is not needed.
        return Report(static_cast<uint64_t>(event.tfinger.fingerId), phase,
                      MapDrawablePointToSurface(presentation, event.tfinger.x * metrics.drawableWidth,
                                                event.tfinger.y * metrics.drawableHeight),
                      event.tfinger.timestamp, report);
    }
    default: return false;
    }
}
