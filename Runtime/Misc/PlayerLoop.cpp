/*
 * Runs one player frame per PlayerLoop call, in a fixed order: present the previous frame, reset
 * the statistics, update time, load a wanted level, take input, run fixed steps, then dynamic and
 * late updates, and draw. Engine parts are reached through nullable hooks and managers, so the
 * loop also runs when some are absent. Time spent is summed in gFrameStats, which ReadFrameTimings
 * copies out for the graphics device once InstallFrameStatsHook has run. Pausing is separate:
 * SetPlayerPause tells audio, time, screen and scripts, while PlayerLoop itself doesn't look at
 * gPlayerPause.
 */
#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/UpdateManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/opengles/TorvuFrameStats.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerLoopHooks.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"

// The bool type identity has to match what SetPlayerPause puts into MessageData; the quit message
// carries no data.
MessageIdentifier kPlayerPause("OnApplicationPause", MessageIdentifier::kSendToScripts, GetTypeIdentity<bool>());
MessageIdentifier kPlayerQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);

bool gPlayerPause = false;
// True until the first PlayerLoop call: there is no finished frame yet, so that call skips present
// and reset.
bool gBeforeFirstFrame = true;
FrameStats gFrameStats = FrameStats();

void FrameStats::reset()
{
    *this = FrameStats();
}

FrameStats* GetFrameStats()
{
    return &gFrameStats;
}

namespace
{
void CallHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

// Adds the time `work` takes to `field`.
template<class Work>
void Timed(uint64_t& field, Work work)
{
    // The sum matters because a field can be timed several times a frame: three fixed steps of 2
    // ms leave 6 ms, in nanosecond ticks.
    const uint64_t start = GetMonotonicClockTicks();
    work();
    field += GetMonotonicClockTicks() - start;
}

void RunDelayedCalls(int mode)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(mode);
}

void RunDelayedCallsTimed(int mode)
{
    Timed(gFrameStats.delayedCallsTime, [mode] { RunDelayedCalls(mode); });
}

template<class Manager>
void UpdateManagerIfPresent(Manager* manager)
{
    if (manager != nullptr)
        manager->Update();
}

// Copies the timings of the frame being presented, so it must run before PlayerLoop resets
// gFrameStats.
void ReadFrameTimings(TorvuFrameStats& stats)
{
    stats.fixedBehaviourManagerTime = gFrameStats.fixedBehaviourManagerTime;
    stats.fixedPhysicsTime = gFrameStats.fixedPhysicsTime;
    stats.dynamicBehaviourManagerTime = gFrameStats.dynamicBehaviourManagerTime;
    stats.delayedCallsTime = gFrameStats.delayedCallsTime;
    stats.skinnedMeshTime = gFrameStats.skinnedMeshTime;
    stats.animationTime = gFrameStats.animationTime;
    stats.renderTime = gFrameStats.renderTime;
    stats.fixedUpdateCount = gFrameStats.fixedUpdateCount;
}

void RunFixedSteps(bool playing)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    TimeManager* time = GetTimeManager();
    int count = 0;
    // The loop steps until StepFixedTime refuses, playing or not; outside play only the work is
    // skipped, and the steps still count.
    while (time != nullptr && time->StepFixedTime())
    {
        if (playing)
        {
            // Once per frame, before the first step's scripts and physics; with no step due it
            // isn't called at all.
            if (count == 0)
                CallHook(hooks.physicsResetInterpolatedTransformPosition);
            CallHook(hooks.audioFixedUpdate);
            Timed(gFrameStats.fixedBehaviourManagerTime, [] { UpdateManagerIfPresent(GetFixedBehaviourManager()); });
            Timed(gFrameStats.animationTime, [&hooks] { CallHook(hooks.animationUpdate); });
            Timed(gFrameStats.fixedPhysicsTime, [&hooks] { CallHook(hooks.physicsFixedUpdate); });
            RunDelayedCallsTimed(kRunFixedFrameRate);
        }
        count++;
    }
    // Assigned, not added, so a frame without steps reports 0.
    gFrameStats.fixedUpdateCount = count;
}

void DrawFrame()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    Timed(gFrameStats.renderTime, [&hooks] {
        CallHook(hooks.renderCameras);
        CallHook(hooks.guiRepaint);
        // The untimed variant is used because renderTime already covers this call; the timed one
        // would count the same time in delayedCallsTime too.
        RunDelayedCalls(kEndOfFrame);
        CallHook(hooks.clearIntermediateRenderers);
    });
}
} // namespace

void InstallFrameStatsHook()
{
    gGfxDeviceHooks.readFrameTimings = &ReadFrameTimings;
}

bool PlayerLoop(bool noDrawing)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    GfxDevice* device = GetGfxDevicePtr();

    if (!noDrawing)
        ProcessMouseInWindow();

    // The statistics are reset only after the present hook has seen them, so
    // it always receives the frame that just finished.
    if (!gBeforeFirstFrame)
    {
        if (!noDrawing && device != nullptr)
            device->PresentFrame();
        if (device != nullptr)
            device->GetFrameStats().ResetFrame();
        gFrameStats.reset();
    }
    gBeforeFirstFrame = false;

    // Stays false without a device; DrawFrame depends on it, while the simulation below runs
    // either way.
    const bool frameBegun = device != nullptr && device->BeginFrame();
    // Read once, so the whole frame keeps one answer even if a script or level load changes it
    // midway.
    const bool playing = IsWorldPlaying();

    if (TimeManager* time = GetTimeManager())
        time->Update();

    // A level asked for during the previous frame replaces the scene before
    // anything of this frame touches it.
    if (playing)
        GetLevelLoading().LoadLevelIfWanted();

    CallHook(hooks.renderBufferGarbageCollect);
    CallHook(hooks.textMeshGarbageCollect);
    // Finalizers queue their native clean-ups; this is the frame's one point
    // where they run on the main thread.
    RunQueuedMainThreadCleanups();

    InputManager* input = GetInputManager();
    if (playing && input != nullptr)
        input->ProcessInput();

    RunDelayedCallsTimed(kRunStartupFrame);

    RunFixedSteps(playing);

    if (playing)
        CallHook(hooks.physicsDynamicUpdate);

    CallHook(hooks.guiSendQueuedEvents);

    // Behaviour updates aren't tied to playing here, unlike input, physics and animation.
    Timed(gFrameStats.dynamicBehaviourManagerTime, [] { UpdateManagerIfPresent(GetBehaviourManager()); });
    RunDelayedCallsTimed(kRunDynamicFrameRate);

    if (playing)
    {
        Timed(gFrameStats.animationTime, [&hooks] { CallHook(hooks.animationUpdate); });
        CallHook(hooks.updateCharacterControllers);
    }

    // Late behaviours add to the same field as the normal ones, but run after the animation hook.
    Timed(gFrameStats.dynamicBehaviourManagerTime, [] { UpdateManagerIfPresent(GetLateBehaviourManager()); });
    RunDelayedCallsTimed(kRunDynamicFrameRate);

    CallHook(hooks.audioUpdate);
    CallHook(hooks.updateAllParticleSystems);
    CallHook(hooks.updateAllRenderers);
    Timed(gFrameStats.skinnedMeshTime, [&hooks] { CallHook(hooks.updateAllSkinnedMeshes); });
    UpdateManagerIfPresent(GetUpdateManager());

    if (!noDrawing && frameBegun)
        DrawFrame();

    CallHook(hooks.updateCaptureScreenshot);
    if (device != nullptr)
        device->EndFrame();
    // Input may have been replaced by a level load above.
    if (InputManager* inputAtEnd = GetInputManager())
        inputAtEnd->InputEndFrame();
    return true;
}

bool GetPlayerPause()
{
    return gPlayerPause;
}

void SetPlayerPause(bool pause)
{
    // A repeated request sends nothing, so scripts get OnApplicationPause only on a real change.
    if (pause == gPlayerPause)
        return;

    if (GetPlayerLoopHooks().audioSetPause != nullptr)
        GetPlayerLoopHooks().audioSetPause(pause);
    if (TimeManager* time = GetTimeManager())
        time->SetPause(pause);

    ScreenManager& screen = GetScreenManager();
    if (pause)
    {
        screen.SetCursorInWindow(false);
        screen.SetShowCursor(screen.GetShowCursor());
        screen.SetAllowCursorLock(false);
        screen.SetLockCursor(false);
    }
    else
    {
        ResetInputAfterPause();
    }

    // Set before the message goes out, so a script that calls GetPlayerPause while handling it
    // sees the new state, and a nested request for the same state returns at once.
    gPlayerPause = pause;

    MessageData data;
    data.SetData(pause);
    SendMessageToEveryone(kPlayerPause, data);
}

void ProcessMouseInWindow()
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    GetScreenManager().ProcessMouseInWindow(position.x, position.y);
}
