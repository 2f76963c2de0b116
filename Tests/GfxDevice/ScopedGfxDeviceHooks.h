#pragma once

#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Utilities/Hooks.h"

// Empty device hook tables in place of whatever was installed, put back when
// this goes. Tests fill in the entries they probe.
struct ScopedGfxDeviceHooks
{
    GfxSurfaceHooks surface;
    GfxFrameTimingHooks frameTiming;
    GfxOrientationHooks orientation;
    GfxWindowRectHooks windowRect;

private:
    ScopedHooks<GfxSurfaceHooks> m_SurfaceScope{&surface};
    ScopedHooks<GfxFrameTimingHooks> m_FrameTimingScope{&frameTiming};
    ScopedHooks<GfxOrientationHooks> m_OrientationScope{&orientation};
    ScopedHooks<GfxWindowRectHooks> m_WindowRectScope{&windowRect};
};
