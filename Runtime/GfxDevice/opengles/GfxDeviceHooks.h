#pragma once

struct TorvuFrameStats;

// The device sits below the shell, the player loop, the screen manager and the
// render manager, yet has to reach each of them. The shell installs its
// surface as a hook table (Runtime/Utilities/Hooks.h); the others are
// services (Runtime/Utilities/Service.h) whose own members are what the
// device does without them. Tests install probes.

// The shell's drawing surface.
struct GfxSurfaceHooks
{
    // The shell's OpenEAGL_TorvuCallback: opens the drawing surface, makes its
    // context current and reports its size. Unset: no surface can be had.
    bool (*openSurface)(int* width, int* height) = nullptr;
    // The shell's PresentContext_TorvuCallback: shows the finished frame.
    void (*presentSurface)(const TorvuFrameStats* stats) = nullptr;
};

// The player loop's timings of the frame just finished (GetFrameStats);
// without the player loop they are reported as 0.
class GfxFrameTiming
{
public:
    virtual ~GfxFrameTiming() = default;
    virtual void ReadFrameTimings(TorvuFrameStats& /*stats*/) {}
};

// The screen manager's orientation; without it the screen is in portrait, as
// it is at start-up.
class GfxOrientation
{
public:
    virtual ~GfxOrientation() = default;
    virtual bool IsPortrait() { return true; }
};

// RenderManager::SetWindowRect with no separate device rectangle; without a
// render manager nobody is told.
class GfxWindowRect
{
public:
    virtual ~GfxWindowRect() = default;
    virtual void SetWindowRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
};
