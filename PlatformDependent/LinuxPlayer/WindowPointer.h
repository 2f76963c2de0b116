#pragma once

#include <cstdint>

#include "PlatformDependent/LinuxPlayer/SurfacePresentation.h"
#include "Runtime/Input/TouchInput.h"

union SDL_Event;

// The mouse is one more finger, with an id no touch screen hands out.
const uint64_t kMouseFingerID = 0xFFFFFFFF00000001ULL;

// A pointer report for the touch tracker, at the surface pixel under it.
struct PointerReport
{
    uint64_t id = 0;
    iphone::TouchPhase phase = iphone::kTouchBegan;
    float x = 0.0F;
    float y = 0.0F;
    uint32_t timestampMilliseconds = 0;
};

// Turns a window's mouse or finger event into a report, mapped through the
// window's presentation. False for anything that is no touch: other events,
// other buttons, the mouse moving with no button down (`mouseDown`: the
// mouse's finger is down), the mouse events a touch screen makes up from its
// fingers, and a press that begins on the border around the picture.
bool TranslatePointerEvent(const SDL_Event& event, const SurfacePresentation& presentation,
                           const WindowMetrics& metrics, bool mouseDown, PointerReport& report);
