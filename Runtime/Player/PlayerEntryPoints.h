#pragma once

#include <string>

// The touch and accelerometer calls of the shell (TorvuSendTouches*,
// TorvuDidAccelerate) live with the input code.
#include "Runtime/Input/TouchEntryPoints.h"

// The engine's calls for the platform shell, the shell's only way in. The
// shell makes them on the one thread that owns the drawing context: one
// TorvuInitApplication at launch, then per timer tick TorvuInputProcess
// followed by TorvuPlayerLoop, TorvuPause on loss and regain of focus and
// TorvuCleanup once at termination.
extern "C"
{
    // Starts the runtime, the engine, the graphics device (which opens the
    // shell's surface through OpenEAGL_TorvuCallback), input and the first level
    // from `bundlePath`/Data. A failing step prints its message and ends the
    // process with exit status 1; it does not return then.
    void TorvuInitApplication(const char* bundlePath);
    // Nothing while the player is paused; otherwise turns the touches and samples
    // of the tick into this frame's input.
    void TorvuInputProcess();
    // Nothing while the player is paused; otherwise runs one frame.
    void TorvuPlayerLoop();
    void TorvuPause(bool pause);
    // Quit notification, preference flush and input shut-down; the engine and
    // the runtime stay in memory.
    void TorvuCleanup();
}

// The start-up sequence behind TorvuInitApplication, without the exit: false
// after printing the failing step's message, later steps not run. Hosts that
// must survive a failed start-up (tests) call this one.
bool TorvuInitApplicationSteps(const std::string& bundlePath);

// The steps of the start-up sequence, in order. They are the engine's own
// functions; tests replace them to watch the sequence.
struct PlayerStartupSteps
{
    bool (*initializeMono)(const std::string& runtimeDirectory, const std::string& dataDirectory);
    bool (*initEngineNoGraphics)(const std::string& dataFolder, const std::string& applicationFolder);
    bool (*initializeGfxDevice)();
    bool (*initEngineGraphics)(bool unused);
    void (*inputInit)();
    void (*loadFirstLevel)();
};

PlayerStartupSteps& GetPlayerStartupSteps();
// The engine's own steps.
PlayerStartupSteps GetDefaultPlayerStartupSteps();
