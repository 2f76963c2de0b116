#include "PlatformDependent/LinuxPlayer/PlayerShell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <SDL2/SDL.h>

#include "PlatformDependent/LinuxPlayer/AccelerometerWatchdog.h"
#include "PlatformDependent/LinuxPlayer/DesktopInput.h"
#include "PlatformDependent/LinuxPlayer/DeviceTilt.h"
#include "PlatformDependent/LinuxPlayer/FrameDeadline.h"
#include "PlatformDependent/LinuxPlayer/FrameDump.h"
#include "PlatformDependent/LinuxPlayer/GLESContext.h"
#include "PlatformDependent/LinuxPlayer/GLESSurface.h"
#include "PlatformDependent/LinuxPlayer/HeadlessGLESContext.h"
#include "PlatformDependent/LinuxPlayer/PlayerOptions.h"
#include "PlatformDependent/LinuxPlayer/PlayerStats.h"
#include "PlatformDependent/LinuxPlayer/RegisterPlayerClasses.h"
#include "PlatformDependent/LinuxPlayer/SDLGLESContext.h"
#include "PlatformDependent/LinuxPlayer/TerminationSignals.h"
#include "PlatformDependent/LinuxPlayer/TouchTracker.h"
#include "PlatformDependent/LinuxPlayer/WindowPointer.h"
#include "Runtime/Audio/AudioQueue.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputReplay.h"
#include "Runtime/Input/InputReplayPlayer.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerEntryPoints.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PlatformPaths.h"
#include "Runtime/Utilities/TorvuVersion.h"

namespace
{
const uint64_t kFrameInterval = 1000000000ULL / 60;
const double kFrameSeconds = 1.0 / 60.0;
// The scripts' random numbers start here on the fixed clock, instead of from
// the calendar time.
const uint32_t kFixedClockSeed = 1;

// Only these can become touches: the window's layout is looked up for them alone.
bool IsPointerEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: return true;
    default: return false;
    }
}

std::string MakeAbsolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Beside the executable when a data folder is there, else where an
// installation puts it (<prefix>/share/torvu beside <prefix>/bin), else the
// build's own data folder. The executable's real place counts, so a link to
// an installed player finds that installation's data.
std::vector<std::string> GetBundleFolderCandidates()
{
    std::vector<std::string> candidates;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
    {
        const std::filesystem::path folder = executable.parent_path();
        candidates.push_back(folder.string());
        candidates.push_back((folder / TORVU_INSTALLED_BUNDLE_FOLDER).lexically_normal().string());
    }
    candidates.push_back(TORVU_BUILD_BUNDLE_FOLDER);
    return candidates;
}

std::string FindBundleFolder()
{
    for (const std::string& candidate : GetBundleFolderCandidates())
        if (HasMainData(candidate))
            return candidate;
    return TORVU_BUILD_BUNDLE_FOLDER;
}

// The surface hook, telling the screen manager what size the surface came out.
bool OpenSurfaceAndTellScreen(int* width, int* height)
{
    if (!OpenEAGL_TorvuCallback(width, height))
        return false;
    GetScreenManager().SetSurfaceSize(*width, *height);
    return true;
}

// A window where a display is there and SDL can reach it. A display that is
// named but cannot be reached (a stale DISPLAY) is said out loud: the run
// goes on headless rather than drawing into a window nobody sees.
bool CanOpenWindow()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
        return false;
    const std::string named = std::string(x11 != nullptr && *x11 != '\0' ? "DISPLAY=" : "WAYLAND_DISPLAY=") +
                              (x11 != nullptr && *x11 != '\0' ? x11 : wayland);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        fprintf(stderr, "torvu-player: the display %s can't be reached (%s); running headless\n", named.c_str(),
                SDL_GetError());
        return false;
    }
    // SDL falls back on drivers without a screen; only a run that asked for
    // one by SDL_VIDEODRIVER gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = getenv("SDL_VIDEODRIVER");
    const bool screenless = driver != nullptr && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
    if (screenless && (requested == nullptr || strcmp(requested, driver) != 0))
    {
        fprintf(stderr,
                "torvu-player: the display %s can't be reached (SDL only found its %s driver); running headless\n",
                named.c_str(), driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (SDL_GetNumVideoDisplays() <= 0)
    {
        fprintf(stderr, "torvu-player: the display %s has no screens; running headless\n", named.c_str());
        return false;
    }
    return true;
}

// The tilt source: the arrow keys and gamepads in a window, the replay file
// when there is one. "Registered" is the phone accelerometer's delegate.
class TiltSource
{
public:
    void Register(bool useDevices)
    {
        m_Registered = true;
        if (!useDevices || m_ControllersStarted)
            return;
        m_ControllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!m_ControllersStarted)
            return;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            OpenController(i);
    }

    void OpenController(int index)
    {
        if (SDL_IsGameController(index) && m_Controller == nullptr)
            m_Controller = SDL_GameControllerOpen(index);
    }

    bool IsRegistered() const { return m_Registered; }

    // The arrows as the window's key events left them.
    Vector3f Read(const DesktopInput& keys) const
    {
        TiltControls controls;
        controls.left = keys.IsHeld(GetKeyCodeForSDLKey(SDLK_LEFT));
        controls.right = keys.IsHeld(GetKeyCodeForSDLKey(SDLK_RIGHT));
        controls.up = keys.IsHeld(GetKeyCodeForSDLKey(SDLK_UP));
        controls.down = keys.IsHeld(GetKeyCodeForSDLKey(SDLK_DOWN));
        if (m_Controller != nullptr)
        {
            controls.stickX = SDL_GameControllerGetAxis(m_Controller, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0F;
            controls.stickY = SDL_GameControllerGetAxis(m_Controller, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0F;
        }
        return ComputeTilt(controls, GetGLESSurfaceSettings().turn);
    }

private:
    bool m_Registered = false;
    bool m_ControllersStarted = false;
    SDL_GameController* m_Controller = nullptr;
};

class PlayerShell
{
public:
    PlayerShell(const PlayerOptions& options, const InputReplay& replay, uint64_t startTicks)
        : m_Options(options)
        , m_Replay(replay)
        , m_Stats(startTicks)
        , m_Deadline(kFrameInterval)
    {
    }

    int Run();

private:
    // Touches and tilt come from the window's devices, not from a replay.
    bool UsesDevices() const { return m_Window && m_Options.replayPath.empty(); }
    void Launch();
    // One pass of the window's event queue; false once the window closed.
    bool PumpWindowEvents();
    void HandlePointer(const PointerReport& report);
    void SetActive(bool active);
    void DeliverReplay();
    // The run's first two scenes (the start-up scene and the one it loads)
    // upload their pictures when first drawn; after the second one's first
    // frame the rest go up at once and later scenes upload theirs as they
    // load, as every scene did before.
    void EndDeferredTextureUploads();
    void Tick();
    void Terminate();

    PlayerOptions m_Options;
    bool m_Window = false;
    bool m_Active = true;
    InputReplay m_Replay;
    std::unique_ptr<InputReplayPlayer> m_ReplayPlayer;
    TiltSource m_Tilt;
    DesktopInput m_Desktop;
    HeldTilt m_HeldTilt;
    AccelerometerWatchdog m_Watchdog;
    TouchTracker m_Touches;
    PlayerStats m_Stats;
    FrameDeadline m_Deadline;
    int m_Ticks = 0;
    // Scenes whose first frame was shown (a scene loaded again counts again).
    int m_ScenesShown = 0;
    bool m_TextureUploadsDeferred = true;
    // The managed bytes allocated on the main thread after the last frame.
    long long m_LastManagedBytes = -1;
    std::vector<std::string> m_Dumped;
};

int PlayerShell::Run()
{
    m_Window = !m_Options.headless && CanOpenWindow();
    if (!m_Window)
        BeginHeadlessDisplaySetup();
    GLESSurfaceSettings surface;
    surface.kind = m_Window ? kGLESSurfaceWindow : kGLESSurfaceHeadless;
    surface.windowScale = m_Options.windowScale;
    surface.fullscreen = m_Options.fullscreen;
    SetGLESSurfaceSettings(surface);
    static const GfxSurfaceHooks kSurfaceHooks = {&OpenSurfaceAndTellScreen, &PresentContext_TorvuCallback};
    InstallHooks(&kSurfaceHooks);
    SetApplicationPath(m_Options.bundleFolder);

    InstallTerminationHandlers();
    Launch();
    BeginHandlingTermination();

    bool running = true;
    while (running && (m_Options.frames < 0 || m_Ticks < m_Options.frames))
    {
        if (m_Window)
            running = PumpWindowEvents();
        if (IsTerminationRequested())
            running = false;
        if (!running)
            break;
        Tick();
        if (!m_Options.unpaced && (m_Options.frames < 0 || m_Ticks < m_Options.frames))
            m_Deadline.Wait();
    }
    Terminate();
    return 0;
}

void PlayerShell::Launch()
{
    puts("-> applicationDidFinishLaunching()");
    fflush(stdout);
    // As TorvuInitApplication, but a failed start-up first lets the display's
    // set-up finish.
    if (!TorvuInitApplicationSteps(m_Options.bundleFolder))
    {
        FinishHeadlessDisplaySetup();
        exit(1);
    }
    // The window's size is a statistic like the others: the player's own output
    // stays what the engine prints.
    const SDLGLESContext* context = m_Options.stats ? GetWindowGLESContext() : nullptr;
    if (context != nullptr)
    {
        const WindowMetrics metrics = context->GetWindowMetrics();
        const SurfacePresentation presentation = context->GetPresentation();
        printf("torvu-player: window %dx%d, the %dx%d screen %s at %s\n", metrics.windowWidth, metrics.windowHeight,
               presentation.surfaceWidth, presentation.surfaceHeight,
               presentation.turn == kPresentationLandscape ? "on its side" : "upright",
               presentation.scale > 0 ? (std::to_string(presentation.scale) + "x").c_str() : "less than 1x");
    }
    m_Tilt.Register(UsesDevices());
    if (!m_Options.replayPath.empty())
        m_ReplayPlayer.reset(new InputReplayPlayer(m_Replay, kFrameSeconds, 0.0));
}

bool PlayerShell::PumpWindowEvents()
{
    // Ups held back from the last frame go first: they belong before this frame's reports.
    for (const TouchTracker::Delivery& held : m_Touches.BeginFrame())
        SendPlatformTouch(held.touch, held.allTouches);

    SDL_Event event;
    bool open = true;
    bool redraw = false;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_QUIT: open = false; break;
        case SDL_APP_LOWMEMORY: puts("WARNING -> applicationDidReceiveMemoryWarning()"); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                SetActive(false);
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                SetActive(true);
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE)
                open = false;
            break;
        case SDL_CONTROLLERDEVICEADDED: m_Tilt.OpenController(event.cdevice.which); break;
        default: break;
        }
        if (!UsesDevices())
            continue;
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_MOUSEMOTION ||
            event.type == SDL_WINDOWEVENT)
        {
            InputManager* input = GetInputManager();
            SDLGLESContext* context = GetWindowGLESContext();
            if (input != nullptr && context != nullptr)
            {
                const WindowMetrics metrics = context->GetWindowMetrics();
                m_Desktop.HandleEvent(event, context->GetPresentation(metrics), metrics, *input);
            }
        }
        if (!IsPointerEvent(event))
            continue;

        if (SDLGLESContext* context = GetWindowGLESContext())
        {
            const WindowMetrics metrics = context->GetWindowMetrics();
            PointerReport report;
            if (TranslatePointerEvent(event, context->GetPresentation(metrics), metrics,
                                      m_Touches.IsDown(kMouseFingerID), report))
                HandlePointer(report);
        }
    }
    // A paused game draws no frames; the window still shows the last one.
    if (redraw && GetPlayerPause())
        if (SDLGLESContext* context = GetWindowGLESContext())
            context->Present();
    if (open && UsesDevices() && m_Tilt.IsRegistered())
    {
        const Vector3f tilt = m_Tilt.Read(m_Desktop);
        TorvuDidAccelerate(tilt.x, tilt.y, tilt.z, SDL_GetTicks() * 0.001);
        m_Watchdog.OnSample();
    }
    return open;
}

void PlayerShell::HandlePointer(const PointerReport& report)
{
    TorvuPlatformTouch touch;
    std::vector<uint64_t> allTouches;
    if (m_Touches.Update(report.id, report.phase, report.x, report.y, report.timestampMilliseconds * 0.001, touch,
                         allTouches))
        SendPlatformTouch(touch, allTouches);
}

void PlayerShell::SetActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (active)
    {
        puts("-> applicationDidBecomeActive()");
        TorvuPause(false);
    }
    else
    {
        // Keys and fingers still down when focus goes would never come up.
        if (InputManager* input = GetInputManager())
            m_Desktop.ReleaseKeys(*input);
        std::vector<TorvuPlatformTouch> cancelled = m_Touches.CancelAll(SDL_GetTicks() * 0.001);
        std::vector<uint64_t> allTouches;
        for (const TorvuPlatformTouch& touch : cancelled)
            allTouches.push_back(touch.id);
        if (!cancelled.empty())
            TorvuSendTouchesCancelled(cancelled.data(), static_cast<int>(cancelled.size()), allTouches.data(),
                                      static_cast<int>(allTouches.size()));
        puts("-> applicationDidResignActive()");
        TorvuPause(true);
    }
}

void PlayerShell::EndDeferredTextureUploads()
{
    m_TextureUploadsDeferred = false;
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        device->RunDeferredTextureUploads();
        device->SetTextureUploadsDeferred(false);
    }
}

void PlayerShell::DeliverReplay()
{
    const double time = m_Ticks * kFrameSeconds;
    const int samplesBefore = m_ReplayPlayer->GetTiltSampleCount();
    m_ReplayPlayer->DeliverUntil(time);
    if (m_ReplayPlayer->GetTiltSampleCount() != samplesBefore)
    {
        m_HeldTilt.Arrived(m_ReplayPlayer->GetLastTilt());
        m_Watchdog.OnSample();
    }
}

void PlayerShell::Tick()
{
    // The music's played buffers are refilled here, between frames on the
    // main thread, where the track's queue callbacks expect to run.
    AudioQueuePumpCallbacks();
    if (m_ReplayPlayer)
        DeliverReplay();
    Vector3f tilt;
    if (!UsesDevices() && m_HeldTilt.FrameSample(m_Tilt.IsRegistered(), tilt))
    {
        TorvuDidAccelerate(tilt.x, tilt.y, tilt.z, m_Ticks * kFrameSeconds);
        m_Watchdog.OnSample();
    }

    const bool paused = GetPlayerPause();
    const LevelLoading& loading = GetLevelLoading();
    const bool loadWanted = loading.GetPendingLevel() != -1 || !loading.GetPendingPath().empty();
    const uint64_t begin = FrameDeadline::Now();
    const uint64_t threadBegin = PlayerStats::GetThreadCpuTicks();
    if (m_TextureUploadsDeferred && m_ScenesShown >= 2)
        EndDeferredTextureUploads();
    TorvuInputProcess();
    if (UsesDevices() && !paused)
        if (InputManager* input = GetInputManager())
            m_Desktop.DeliverPointer(*input);
    // Input processing may pause the player, so ask again as the loop does.
    if (!m_Options.noRender)
        TorvuPlayerLoop();
    else if (!GetPlayerPause())
        PlayerLoopWithoutRendering();
    const uint64_t threadEnd = PlayerStats::GetThreadCpuTicks();
    const uint64_t end = FrameDeadline::Now();
    m_Ticks++;
    // The first frame, and a frame whose start took a wanted level: the level's
    // first frame, its load included (the first level was loaded at start-up).
    const bool loaded = loadWanted && loading.GetPendingLevel() == -1 && loading.GetPendingPath().empty();
    if (m_Ticks == 1 || loaded)
        m_ScenesShown++;
    if (m_Options.stats && (m_Ticks == 1 || loaded))
        m_Stats.AddLevelFirstFrame(m_Ticks, PlayerGetLoadedLevel(), PlayerGetLoadedLevelName(), end,
                                   end >= begin ? end - begin : 0);
    if (!paused)
    {
        const uint64_t threadTicks = threadEnd >= threadBegin ? threadEnd - threadBegin : 0;
        m_Stats.AddFrame(begin, end, GetFrameStats(), threadTicks);
        if (m_Options.stats)
        {
            const long long allocated = GetManagedBytesAllocatedOnThisThread();
            m_Stats.AddManagedAllocationSample(allocated);
            m_Stats.AddSlowFrameCandidate(m_Ticks, PlayerGetLoadedLevelName(), loaded || m_Ticks == 1, threadTicks,
                                          GetFrameStats(),
                                          m_LastManagedBytes >= 0 ? allocated - m_LastManagedBytes : 0);
            m_LastManagedBytes = allocated;
        }
        if (m_Options.dumpFrames.count(m_Ticks) != 0)
        {
            const GLESContext* context = GetGLESContext();
            const std::string path = GetFrameDumpPath(m_Options.dumpFolder, m_Ticks);
            if (context != nullptr && DumpFramebufferToPNG(path, context->GetWidth(), context->GetHeight()))
                m_Dumped.push_back(path);
        }
    }

    if (m_Watchdog.Tick(m_Tilt.IsRegistered()))
        m_Tilt.Register(UsesDevices());
    fflush(stdout);
}

void PlayerShell::Terminate()
{
    puts("-> applicationWillTerminate()");
    fflush(stdout);
    TorvuCleanup();
    if (m_Options.stats)
    {
        m_Stats.Print(stdout);
        for (const std::string& path : m_Dumped)
            printf("  frame dump: %s\n", path.c_str());
    }
    fflush(stdout);
}
} // namespace

int RunPlayerShell(int argc, char** argv)
{
    const uint64_t startTicks = FrameDeadline::Now();
    // Life-cycle lines and the engine's console output share stdout; keep
    // them in order when it is a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    PlayerOptions options;
    std::string error;
    if (!ParsePlayerOptions(argc, argv, options, error))
    {
        fprintf(stderr, "torvu-player: %s\n\n%s", error.c_str(), GetPlayerUsage());
        return 2;
    }
    if (options.help)
    {
        fputs(GetPlayerUsage(), stdout);
        const std::string bundle = FindBundleFolder();
        if (HasMainData(bundle))
            printf("\nWithout --data this player reads %s/Data.\n", bundle.c_str());
        else
        {
            printf("\nWithout --data this player finds no Data/mainData; it looks in:\n");
            for (const std::string& candidate : GetBundleFolderCandidates())
                printf("  %s\n", candidate.c_str());
        }
        return 0;
    }
    if (options.version)
    {
        printf("torvu-player %s\n", kTorvuVersionString);
        return 0;
    }
    if (options.bundleFolder.empty())
        options.bundleFolder = FindBundleFolder();
    else if (!ResolveBundleFolder(options.bundleFolder, error) || !CheckBundleFolder(options.bundleFolder, error))
    {
        fprintf(stderr, "torvu-player: %s\n", error.c_str());
        return 2;
    }
    // The replay is read whole before anything starts, so that a mistake in
    // it is reported with the options'.
    InputReplay replay;
    if (!options.replayPath.empty() && !ReadInputReplayFile(options.replayPath, replay, error))
    {
        fprintf(stderr, "torvu-player: %s\n", error.c_str());
        return 2;
    }
    const std::vector<int> neverDumped = GetFramesNeverDumped(options);
    if (!neverDumped.empty())
    {
        std::string frames;
        for (int frame : neverDumped)
            frames += (frames.empty() ? "" : ",") + std::to_string(frame);
        fprintf(stderr,
                "torvu-player: warning: --dump-frames names frames after the last of --frames %d, never dumped: %s\n",
                options.frames, frames.c_str());
    }
    // Start-up makes the data folder the current directory; paths from the
    // command line mean what they meant where the player was started.
    options.bundleFolder = MakeAbsolute(options.bundleFolder);
    if (!options.dumpFolder.empty())
    {
        options.dumpFolder = MakeAbsolute(options.dumpFolder);
        std::error_code failure;
        std::filesystem::create_directories(options.dumpFolder, failure);
        if (failure)
        {
            fprintf(stderr, "torvu-player: cannot make %s: %s\n", options.dumpFolder.c_str(),
                    failure.message().c_str());
            return 2;
        }
    }

    if (options.fixedClock)
    {
        TimeManager::SetFixedFrameClock(kFrameSeconds);
        gScriptingRand.SetSeed(kFixedClockSeed);
    }

    // The software driver loads while the classes and the script runtime start.
    if (options.headless)
        BeginHeadlessDisplaySetup();
    RegisterAllPlayerClasses();
    puts("-> registered torvu classes");
    RegisterMonoModules();
    puts("-> registered mono modules");

    PlayerShell shell(options, replay, startTicks);
    return shell.Run();
}
