#pragma once

struct TorvuFrameStats;

// The device sits below the shell, the player loop, the screen manager and the
// render manager, yet has to reach each of them. Each installs its own table
// at start-up (Runtime/Utilities/Hooks.h); tests install probes.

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
// unset, they are reported as 0.
struct GfxFrameTimingHooks
{
    void (*readFrameTimings)(TorvuFrameStats& stats) = nullptr;
};

// The screen manager's orientation; unset, the screen is in portrait, as it
// is at start-up.
struct GfxOrientationHooks
{
    bool (*isPortrait)() = nullptr;
};

// RenderManager::SetWindowRect with no separate device rectangle.
struct GfxWindowRectHooks
{
    void (*setWindowRect)(int x, int y, int width, int height) = nullptr;
};
