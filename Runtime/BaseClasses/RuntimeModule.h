#pragma once

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"

// What one Runtime folder brings to the player: its classes, the seams of the
// layers below that it fills, its part in the graphics start-up, the pause,
// and the steps it takes at the player's fixed points (the frame, a level
// load, the full tear-down). The player walks one ordered list of these
// (Runtime/Player/PlayerModules.h); a subsystem joins the player with its own
// descriptor and one line of that list.

// The player's fixed points, in the order the frame, a level load and the
// tear-down reach them. Several modules may share a point; they run in the
// order of the player's list.
enum class PlayerPhase
{
    // Start-up.
    kInstallSeams,         // the engine's start-up, before any class initialises
    kBeforeScriptRuntime,  // before the script runtime starts
    kScriptRuntimeStarted, // the script runtime runs and knows the engine assembly

    // The frame.
    kFrameCollect,         // unused render buffers and text meshes go
    kFirstFixedStep,       // before the first fixed step of a frame
    kFixedStepStart,       // each fixed step, before the scripts' FixedUpdate
    kAnimate,              // each fixed step after FixedUpdate, and once after Update
    kPhysicsStep,          // each fixed step, last
    kPhysicsDynamic,       // after the fixed steps
    kQueuedGUIEvents,      // before the scripts' Update
    kCharacterControllers, // after the frame's animation
    kAudio,                // after LateUpdate
    kParticles,            // after audio; after a level load's clean-up too
    kRenderers,            // after particles; after a level load's clean-up too
    kSkinnedMeshes,        // after renderers
    kRenderCameras,        // drawing
    kGUIRepaint,           // after the cameras
    kClearFrameRenderers,  // after the end-of-frame delayed calls
    kScreenshot,           // after drawing, drawn or not

    // Level loads.
    kSceneLoadStart,        // a scene file is about to be loaded
    kBeforeDestroyWorld,    // the old scene is about to be destroyed
    kWorldDestroyed,        // the old scene is gone
    kReleaseTextMeshes,     // a load's clean-up: cached text meshes
    kReleaseRenderTextures, // a load's clean-up: render textures
    kReleaseScriptGUIState, // a load's clean-up: destroyed scripts' GUI state
    kCollectScriptHeap,     // a load's clean-up: the script heap
    kLevelLoaded,           // after a load, before the after-load delayed calls

    // The full tear-down (never on the shell's exit).
    kReleaseRenderBuffers,    // every object is gone
    kClearMaterialProperties, // every manager is gone too
    kCleanupShaders,          // after the object model's clean-up
};

struct PlayerStep
{
    PlayerPhase phase;
    void (*run)();
};

struct RuntimeModule
{
    const char* name = "";
    // The folder's class table; null for a folder without classes.
    ClassRegistrationList (*classes)() = nullptr;
    // The graphics start-up's part: false fails it.
    bool (*initializeGraphics)() = nullptr;
    // On losing (true) or regaining (false) the active state.
    void (*setPause)(bool pause) = nullptr;
    std::vector<PlayerStep> steps;
};

typedef std::vector<const RuntimeModule*> RuntimeModuleList;

// Runs, in list order, every step of `modules` taken at `phase`.
void RunPlayerPhase(const RuntimeModuleList& modules, PlayerPhase phase);
