/*
 * Runs one frame of the game and keeps the pause switch and the time record that go with it.
 * PlayerLoop and PlayerLoopWithoutRendering both go through RunFrame, which presents the previous
 * frame, clears its statistics and then takes time, level load, input, fixed steps, behaviours and
 * drawing in a fixed order. Other subsystems are reached through RunActivePhase, so their work
 * depends on the active module list. Timings collect in gFrameStats, which the device reads
 * through the GfxFrameTiming service. RunFrame does not look at gPlayerPause; skipping paused
 * frames is up to the caller.
 */
#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/UpdateManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/opengles/TorvuFrameStats.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Utilities/Service.h"

MessageIdentifier kPlayerPause("OnApplicationPause", MessageIdentifier::kSendToScripts, GetTypeIdentity<bool>());
MessageIdentifier kPlayerQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);

bool gPlayerPause = false;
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
// Adds the time `work` takes to `field`.
template<class Work>
void Timed(uint64_t& field, Work work)
{
    // The interval is added, not assigned, because several calls share a field. A playing frame
    // with two fixed steps adds to delayedCallsTime five times: once for the start-up mode, twice
    // for the fixed mode and twice for the dynamic mode.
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

void CopyFrameTimings(TorvuFrameStats& stats)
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

// Reads gFrameStats at the moment of the call, so it has to be asked before RunFrame resets the
// record.
class PlayerFrameTiming : public GfxFrameTiming
{
public:
    void ReadFrameTimings(TorvuFrameStats& stats) override { CopyFrameTimings(stats); }
};

void RunFixedSteps(bool playing)
{
    TimeManager* time = GetTimeManager();
    int count = 0;
    // StepFixedTime decides how many steps this frame owes, possibly none. The loop drains it even
    // when the world is not playing, so steps are then counted without doing any work.
    while (time != nullptr && time->StepFixedTime())
    {
        if (playing)
        {
            // Runs at most once per frame, and not at all in a frame without a fixed step.
            if (count == 0)
                RunActivePhase(PlayerPhase::kFirstFixedStep);
            RunActivePhase(PlayerPhase::kFixedStepStart);
            Timed(gFrameStats.fixedBehaviourManagerTime, [] { UpdateManagerIfPresent(GetFixedBehaviourManager()); });
            Timed(gFrameStats.animationTime, [] { RunActivePhase(PlayerPhase::kAnimate); });
            Timed(gFrameStats.fixedPhysicsTime, [] { RunActivePhase(PlayerPhase::kPhysicsStep); });
            RunDelayedCallsTimed(kRunFixedFrameRate);
        }
        count++;
    }
    gFrameStats.fixedUpdateCount = count;
}

void DrawFrame()
{
    Timed(gFrameStats.renderTime,
          []
          {
              RunActivePhase(PlayerPhase::kRenderCameras);
              RunActivePhase(PlayerPhase::kGUIRepaint);
              // Called without its own timer: these calls already count in renderTime, and timing
              // them again would book the same ticks in two groups.
              RunDelayedCalls(kEndOfFrame);
              RunActivePhase(PlayerPhase::kClearFrameRenderers);
          });
    gFrameStats.cullingTime += TakeCullingAndQueueTicks();
}

// A frame without rendering still repaints the GUI (its draw calls dropped)
// and runs the end-of-frame calls: game work, counted in no group, so that
// the render group of such frames stays empty.
void RepaintWithoutDrawing()
{
    RunActivePhase(PlayerPhase::kGUIRepaint);
    RunDelayedCalls(kEndOfFrame);
    RunActivePhase(PlayerPhase::kClearFrameRenderers);
}

bool RunFrame(bool noDrawing, bool renderCameras);
} // namespace

void InstallFrameStatsHook()
{
    // Static because the service keeps a pointer to it after this function has returned.
    static PlayerFrameTiming frameTiming;
    InstallService<GfxFrameTiming>(&frameTiming);
}

bool PlayerLoop(bool noDrawing)
{
    return RunFrame(noDrawing, true);
}

bool PlayerLoopWithoutRendering()
{
    GfxDevice* device = GetGfxDevicePtr();
    // Set before RunFrame because the frame starts by presenting the previous one, which must be
    // dropped too. The flag is cleared on the same device afterwards, so that the next PlayerLoop
    // draws again.
    if (device != nullptr)
        device->SetDrawingDiscarded(true);
    // noDrawing stays false here, as true would also skip the GUI repaint and the end-of-frame
    // calls.
    RunFrame(false, false);
    if (device != nullptr)
        device->SetDrawingDiscarded(false);
    return true;
}

namespace
{
bool RunFrame(bool noDrawing, bool renderCameras)
{
    GfxDevice* device = GetGfxDevicePtr();

    if (!noDrawing)
        ProcessMouseInWindow();

    // The statistics are reset only after the present hook has seen them, so
    // it always receives the frame that just finished.
    if (!gBeforeFirstFrame)
    {
        // A frame is shown at the start of the next one: what frame 1 draws is presented when
        // frame 2 begins. The first frame has nothing to show and skips this block.
        if (!noDrawing && device != nullptr)
            device->PresentFrame();
        if (device != nullptr)
            device->GetFrameStats().ResetFrame();
        gFrameStats.reset();
    }
    gBeforeFirstFrame = false;

    // When BeginFrame returns false, only the drawing block further down is skipped; game work
    // goes on and EndFrame is still called.
    const bool frameBegun = device != nullptr && device->BeginFrame();
    // Read once, so that all steps of this frame agree even if a script or a level load changes
    // the state midway.
    const bool playing = IsWorldPlaying();

    if (TimeManager* time = GetTimeManager())
        time->Update();

    // A level asked for during the previous frame replaces the scene before
    // anything of this frame touches it.
    if (playing)
        GetLevelLoading().LoadLevelIfWanted();

    RunActivePhase(PlayerPhase::kFrameCollect);
    // Finalizers queue their native clean-ups; this is the frame's one point
    // where they run on the main thread.
    RunQueuedMainThreadCleanups();

    InputManager* input = GetInputManager();
    if (playing && input != nullptr)
        input->ProcessInput();

    RunDelayedCallsTimed(kRunStartupFrame);

    RunFixedSteps(playing);

    if (playing)
        RunActivePhase(PlayerPhase::kPhysicsDynamic);

    RunActivePhase(PlayerPhase::kQueuedGUIEvents);

    // Not tied to `playing`, unlike the fixed behaviours: the dynamic and late managers update in
    // each frame.
    Timed(gFrameStats.dynamicBehaviourManagerTime, [] { UpdateManagerIfPresent(GetBehaviourManager()); });
    RunDelayedCallsTimed(kRunDynamicFrameRate);

    if (playing)
    {
        // Animation runs here once more after its fixed steps, and both add to animationTime.
        Timed(gFrameStats.animationTime, [] { RunActivePhase(PlayerPhase::kAnimate); });
        RunActivePhase(PlayerPhase::kCharacterControllers);
    }

    Timed(gFrameStats.dynamicBehaviourManagerTime, [] { UpdateManagerIfPresent(GetLateBehaviourManager()); });
    // The dynamic mode gets a second pass, after the late behaviours have run.
    RunDelayedCallsTimed(kRunDynamicFrameRate);

    RunActivePhase(PlayerPhase::kAudio);
    RunActivePhase(PlayerPhase::kParticles);
    RunActivePhase(PlayerPhase::kRenderers);
    Timed(gFrameStats.skinnedMeshTime, [] { RunActivePhase(PlayerPhase::kSkinnedMeshes); });
    UpdateManagerIfPresent(GetUpdateManager());

    if (!noDrawing && frameBegun)
    {
        if (renderCameras)
            DrawFrame();
        else
            RepaintWithoutDrawing();
    }

    RunActivePhase(PlayerPhase::kScreenshot);
    if (device != nullptr)
        device->EndFrame();
    // Input may have been replaced by a level load above.
    if (InputManager* inputAtEnd = GetInputManager())
        inputAtEnd->InputEndFrame();
    return true;
}
} // namespace

bool GetPlayerPause()
{
    return gPlayerPause;
}

void SetPlayerPause(bool pause)
{
    if (pause == gPlayerPause)
        return;

    // Modules hear of the change first, while gPlayerPause still holds the old value.
    for (const RuntimeModule* module : GetActivePlayerModules())
    {
        if (module->setPause != nullptr)
            module->setPause(pause);
    }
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

    // Set before the message goes out, so that a script asking GetPlayerPause from its handler
    // gets the new state.
    gPlayerPause = pause;

    MessageData data;
    // The bool matches the argument type kPlayerPause was declared with.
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
