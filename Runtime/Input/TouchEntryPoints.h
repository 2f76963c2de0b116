#pragma once

#include <cstdint>

#include "Runtime/Input/TouchInput.h"

// The shell's calls for touches and tilt, one per platform callback, on the
// thread that runs the frames. `touches` are the fingers the callback reports
// (count of them), `allTouches` the ids of every finger the platform still
// knows about, including those reported.
//
// With multiple touches switched off (iPhoneInput.multiTouchEnabled), a finger
// that comes down while another is being tracked is not passed on, as a
// single-touch view would never have seen it.
extern "C"
{
    void TorvuSendTouchesBegin(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches, int allCount);
    void TorvuSendTouchesMoved(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches, int allCount);
    void TorvuSendTouchesEnded(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches, int allCount);
    void TorvuSendTouchesCancelled(const TorvuPlatformTouch* touches, int count, const uint64_t* allTouches,
                                   int allCount);
    // One accelerometer sample in units of gravity, with its time stamp in seconds.
    void TorvuDidAccelerate(float x, float y, float z, double timestamp);
}

// Forgets which fingers were passed on; InputInit's companion for the shell.
void ResetTouchEntryPoints();
