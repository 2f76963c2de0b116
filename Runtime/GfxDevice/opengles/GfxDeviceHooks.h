#pragma once

struct TorvuFrameStats;

// The device sits below the shell, the player loop, the screen manager and the
// render manager, yet has to reach each of them. They plug themselves in here
// at start-up; tests plug in probes.
struct GfxDeviceHooks
{
	// The shell's OpenEAGL_TorvuCallback: opens the drawing surface, makes its
	// context current and reports its size. Null: no surface can be had.
	bool (*openSurface)(int* width, int* height) = nullptr;
	// The shell's PresentContext_TorvuCallback: shows the finished frame.
	void (*presentSurface)(const TorvuFrameStats* stats) = nullptr;
	// The player loop's timings of the frame just finished (GetFrameStats);
	// unset, they are reported as 0.
	void (*readFrameTimings)(TorvuFrameStats& stats) = nullptr;
	// The screen manager's orientation; unset, the screen is in portrait, as it
	// is at start-up.
	bool (*isPortrait)() = nullptr;
	// RenderManager::SetWindowRect with no separate device rectangle.
	void (*setWindowRect)(int x, int y, int width, int height) = nullptr;
};

extern GfxDeviceHooks gGfxDeviceHooks;

