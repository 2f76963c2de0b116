#pragma once

#include <cstdint>

#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Misc/WorldPlaying.h"

class MessageIdentifier;

// Where one frame's time went: sums of monotonic-clock ticks per group of
// work, and the number of fixed steps. The graphics device hands the record
// of the frame just finished to the shell's present hook.
struct FrameStats
{
    uint64_t fixedBehaviourManagerTime;
    uint64_t fixedPhysicsTime;
    uint64_t dynamicBehaviourManagerTime;
    uint64_t delayedCallsTime;
    uint64_t skinnedMeshTime;
    uint64_t animationTime;
    uint64_t renderTime;
    int32_t fixedUpdateCount;
    // Of renderTime: the cameras' culling and render queue building.
    uint64_t cullingTime;

    void reset();
};

// "OnApplicationPause" (bool, sent to scripts) and "OnApplicationQuit" (no
// argument, sent to scripts).
extern MessageIdentifier kPlayerPause;
extern MessageIdentifier kPlayerQuit;

// The player's pause switch: while set, the shell skips input and frames.
extern bool gPlayerPause;
// Set until the first PlayerLoop: nothing has been drawn that could be presented.
extern bool gBeforeFirstFrame;
extern FrameStats gFrameStats;

// One frame. With noDrawing nothing is presented or drawn (and the mouse is
// not checked against the window); time, scripts, delayed calls and input
// run as usual. Always true.
bool PlayerLoop(bool noDrawing);

// One frame of game work without rendering: as PlayerLoop(false), but no
// camera renders and the device drops the draw calls and does not present;
// the GUI's repaint (the scripts' OnGUI, which steps what animates per
// repaint) and the end-of-frame calls still run. Always true.
bool PlayerLoopWithoutRendering();

bool GetPlayerPause();
// Pauses or resumes audio and time and tells every object through
// "OnApplicationPause"; setting the state it already has does nothing.
void SetPlayerPause(bool pause);

FrameStats* GetFrameStats();

// Tells the screen manager whether the mouse is inside the window.
void ProcessMouseInWindow();

// Lets the graphics device read the frame statistics when it presents.
void InstallFrameStatsHook();
