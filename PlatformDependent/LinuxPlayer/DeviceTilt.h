#pragma once

#include "PlatformDependent/LinuxPlayer/SurfacePresentation.h"
#include "Runtime/Math/Vector3.h"

// The keyboard's arrows and a gamepad's left stick stand in for tilting the
// phone: what they give is turned into the acceleration (in units of
// gravity) that a phone held that way would measure. They go by the picture
// as the window shows it: right lowers the picture's right edge, up its top
// edge (tilts it away).
struct TiltControls
{
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    // The stick, -1 to 1 on each axis, y down as the pad reports it.
    float stickX = 0.0F;
    float stickY = 0.0F;
};

// How far one arrow key tilts, in units of gravity along the axis.
const float kArrowTilt = 0.5F;

// Flat on its back (0, 0, -1) when nothing is held; x and y clamped to -1..1
// with z taking up the rest of gravity. The phone's own axes are those of
// its portrait screen (x to its right, y to its top); held on its side, as
// the landscape window shows it, the screen's top is the picture's left and
// its right the picture's top, so the right arrow lowers the phone's -y side
// and the up arrow its +x side.
Vector3f ComputeTilt(const TiltControls& controls, PresentationTurn turn);

// The tilt a run without devices reports (headless, or steered by a replay).
// The phone's accelerometer answers on every frame once it runs, held still
// or not, so a frame without a sample of its own repeats the last one (flat
// on its back before any). Its first answer comes a frame after start-up, as
// the phone's did, so the watchdog asks once and then stands down.
class HeldTilt
{
public:
    // A sample that came this frame from elsewhere (the replay).
    void Arrived(const Vector3f& sample)
    {
        m_Last = sample;
        m_ArrivedThisFrame = true;
    }

    // Once per frame, before its input is processed: true with the sample to
    // report when the frame needs one.
    bool FrameSample(bool registered, Vector3f& sample);

private:
    Vector3f m_Last = ComputeTilt(TiltControls(), kPresentationUpright);
    bool m_ArrivedThisFrame = false;
    bool m_Started = false;
};
