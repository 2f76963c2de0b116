/*
 * Runs whole player frames and checks which steps happen, in what order and how long they are
 * counted to take. The fixture puts a logging probe into the frame's phases, and script callbacks,
 * delayed calls and the present hook write to the same log, so one list shows the order across all
 * of them. Time is fixed at one second per frame unless a test changes it, which makes the number
 * of fixed steps exact. TakeLog empties the log between frames, while the counters in gFrameStats
 * carry over until the next frame presents and resets them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TorvuFrameStats.h"
#include "Runtime/GfxDevice/recording/RecordingGL.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerEntryPoints.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/GfxDevice/ScopedGfxDeviceHooks.h"
#include "Tests/Player/PlayerTestSupport.h"

namespace
{
// Logs the step count found in the statistics it is handed, so the entry tells which frame they
// describe: "Present 5" belongs to a frame with five fixed steps.
void RecordPresent(const TorvuFrameStats* stats)
{
    PlayerLog("Present " + std::to_string(stats->fixedUpdateCount));
}

// Every step of the frame that goes through a hook logs its name; the
// player's standard data runs with a recording device over a recording GL.
class PlayerLoopTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        WriteStandardData(2);
        ASSERT_TRUE(StartPlayer());

        gGraphicsCaps.InitGLES();
        m_DeviceHooks.emplace();
        m_Device.reset(new GfxDevice());
        // The device in use before is remembered, because TearDown has to put it back before this
        // one is destroyed.
        m_PreviousDevice = SetGfxDevice(m_Device.get());
        m_DeviceHooks->surface.presentSurface = &RecordPresent;
        InstallFrameStatsHook();

        // The probes stand in for every subsystem: this start-up leaves the
        // script runtime out, so no module of the player's own is active.
        ASSERT_TRUE(GetActivePlayerModules().empty());
        m_Probes.name = "Probes";
        m_Probes.setPause = [](bool pause) { PlayerLog(pause ? "audio pause" : "audio resume"); };
        // Steps of one phase run in the order listed, as the two kFrameCollect entries show.
        // kAnimate is entered in each fixed step and once more in the frame's own update, so its
        // entry appears several times per frame.
        m_Probes.steps = {
            {PlayerPhase::kFrameCollect, [] { PlayerLog("render buffer collect"); }},
            {PlayerPhase::kFrameCollect, [] { PlayerLog("text mesh collect"); }},
            {PlayerPhase::kFirstFixedStep, [] { PlayerLog("physics reset"); }},
            {PlayerPhase::kFixedStepStart, [] { PlayerLog("audio fixed"); }},
            {PlayerPhase::kAnimate, [] { PlayerLog("animation"); }},
            {PlayerPhase::kPhysicsStep, [] { PlayerLog("physics step"); }},
            {PlayerPhase::kPhysicsDynamic, [] { PlayerLog("physics dynamic"); }},
            {PlayerPhase::kQueuedGUIEvents, [] { PlayerLog("gui events"); }},
            {PlayerPhase::kCharacterControllers, [] { PlayerLog("character controllers"); }},
            {PlayerPhase::kAudio, [] { PlayerLog("audio"); }},
            {PlayerPhase::kParticles, [] { PlayerLog("particles"); }},
            {PlayerPhase::kRenderers, [] { PlayerLog("renderers"); }},
            {PlayerPhase::kSkinnedMeshes, [] { PlayerLog("skinned meshes"); }},
            {PlayerPhase::kRenderCameras, [] { PlayerLog("render cameras"); }},
            {PlayerPhase::kGUIRepaint, [] { PlayerLog("gui repaint"); }},
            {PlayerPhase::kClearFrameRenderers, [] { PlayerLog("clear intermediate"); }},
            {PlayerPhase::kScreenshot, [] { PlayerLog("screenshot"); }},
        };
        // The player works from this pointer and not from a copy, so a step added to m_Probes
        // later in a test still takes effect.
        SetActivePlayerModules({&m_Probes});

        // One second per frame and four fixed steps per second: exact steps.
        GetTimeManager()->SetFixedDeltaTime(0.25F);
        // Every frame advances by exactly 1/1 second, whatever the real clock says.
        GetTimeManager()->SetCaptureFramerate(1);
        // Drops what start-up logged, so the tests see only their own frames.
        GetPlayerProbeState().Clear();
    }

    void TearDown() override
    {
        // Must come before the reset below, or the current device would point to a destroyed
        // object. The rest undoes SetUp in reverse order, and the base class goes last.
        SetGfxDevice(m_PreviousDevice);
        m_Device.reset();
        m_DeviceHooks.reset();
        PlayerTest::TearDown();
    }

    // Queues one call per mode, due at once and not repeating. Names and modes are paired by
    // position. The names are string literals, so the pointers remain valid when the calls run
    // later, and no clean-up function is needed to free them.
    void ScheduleDelayedCalls()
    {
        Object* probe = &FindGameObject("First")->GetComponentAtIndex(0);
        const char* const names[] = {"Delayed 4", "Delayed 1", "Delayed 2", "Delayed 32"};
        const int modes[] = {kRunStartupFrame, kRunFixedFrameRate, kRunDynamicFrameRate, kEndOfFrame};
        for (int i = 0; i < 4; i++)
            CallDelayed(&LogDelayedCall, PPtr<Object>(probe), 0.0F, const_cast<char*>(names[i]), 0.0F, nullptr,
                        modes[i]);
        // The probe queues one more call from its LateUpdate, logged as "Delayed after
        // LateUpdate". It shows that delayed calls are run a second time after that step.
        GetPlayerProbeState().scheduleInLateUpdate = true;
    }

    // Returns the entries so far and clears only those; other probe settings, such as
    // scheduleInLateUpdate, stay as they are.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log = GetPlayerProbeState().log;
        GetPlayerProbeState().log.clear();
        return log;
    }

    // Declared before the device, so it is destroyed after it.
    RecordingGL m_GL;
    std::unique_ptr<GfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    // Made once the player has started, so that its own device hooks are the
    // ones put back.
    std::optional<ScopedGfxDeviceHooks> m_DeviceHooks;
    RuntimeModule m_Probes;
};

// The log of one fixed step. The first step of a frame has six entries and later ones four: the
// physics reset comes once per frame, and the delayed call is not repeating, so it is used up in
// the first step.
std::vector<std::string> FixedStep(bool first)
{
    std::vector<std::string> step;
    if (first)
        step.push_back("physics reset");
    step.insert(step.end(), {"audio fixed", "FixedUpdate", "animation", "physics step"});
    if (first)
        step.push_back("Delayed 1");
    return step;
}
} // namespace

TEST_F(PlayerLoopTest, FrameRunsItsStepsInOrder)
{
    ScheduleDelayedCalls();
    EXPECT_TRUE(PlayerLoop(false));

    // The full frame comes to 42 entries: 3 before the fixed steps, 6 + 4 * 4 = 22 within them and
    // 17 after.
    std::vector<std::string> expected = {"render buffer collect", "text mesh collect", "Delayed 4"};
    for (int step = 0; step < 5; step++)
    {
        const std::vector<std::string> fixed = FixedStep(step == 0);
        expected.insert(expected.end(), fixed.begin(), fixed.end());
    }
    // Delayed calls run after Update and again after LateUpdate, and the end-of-frame call follows
    // the cameras and the GUI but precedes the clean-up of intermediate renderers.
    expected.insert(expected.end(),
                    {"physics dynamic", "gui events", "Update", "Delayed 2", "animation", "character controllers",
                     "LateUpdate", "Delayed after LateUpdate", "audio", "particles", "renderers", "skinned meshes",
                     "render cameras", "gui repaint", "Delayed 32", "clear intermediate", "screenshot"});
    EXPECT_EQ(expected, TakeLog());
    EXPECT_EQ(5, GetFrameStats()->fixedUpdateCount) << "steps at 0, 0.25, 0.5, 0.75 and 1 s";
}

TEST_F(PlayerLoopTest, FirstFramePresentsNothingTheNextPresentsIt)
{
    PlayerLoop(false);
    EXPECT_EQ(0, GetPlayerProbeState().Count("Present 5"));
    EXPECT_EQ(5, gFrameStats.fixedUpdateCount) << "not reset by the first frame";

    PlayerLoop(false);
    std::vector<std::string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    std::vector<std::string> presents;
    for (const std::string& entry : log)
    {
        // "Present " is eight characters long. An entry shorter than that simply compares as
        // different.
        if (entry.compare(0, 8, "Present ") == 0)
            presents.push_back(entry);
    }
    EXPECT_EQ(std::vector<std::string>{"Present 5"}, presents) << "the hook sees the frame just finished";
    // The second frame covers the time from 1 to 2 s. The step at 1 s already ran in the first
    // frame, which leaves four.
    EXPECT_EQ(4, gFrameStats.fixedUpdateCount) << "steps at 1.25 to 2 s";
}

TEST_F(PlayerLoopTest, FrameWithoutFixedStepLeavesTheFixedTimesAtZero)
{
    // Frames now last 0.125 s. The first reaches 0.125 s and runs the step at 0, the second
    // reaches 0.25 s and runs that step, and the third stops at 0.375 s, short of the step at 0.5
    // s.
    GetTimeManager()->SetCaptureFramerate(8);
    PlayerLoop(false);
    PlayerLoop(false);
    EXPECT_EQ(1, gFrameStats.fixedUpdateCount);
    TakeLog();
    PlayerLoop(false);
    EXPECT_EQ(0, gFrameStats.fixedUpdateCount) << "0.375 s reaches no step after 0.25 s";
    EXPECT_EQ(0u, gFrameStats.fixedPhysicsTime);
    EXPECT_EQ(0u, gFrameStats.fixedBehaviourManagerTime);
    EXPECT_EQ(0, GetPlayerProbeState().Count("FixedUpdate"));
    EXPECT_EQ(1, GetPlayerProbeState().Count("Update"));
}

TEST_F(PlayerLoopTest, WithoutDrawingNothingIsPresentedOrDrawn)
{
    ScheduleDelayedCalls();
    PlayerLoop(true);
    // A second frame is needed because the first one presents nothing in any case; the five steps
    // of the first would show up here as "Present 5".
    PlayerLoop(true);
    const PlayerProbeState& state = GetPlayerProbeState();
    EXPECT_EQ(0, state.Count("Present 5") + state.Count("Present 4"));
    EXPECT_EQ(0, state.Count("render cameras"));
    EXPECT_EQ(0, state.Count("gui repaint"));
    EXPECT_EQ(0, state.Count("Delayed 32")) << "end-of-frame calls belong to the drawing step";
    EXPECT_EQ(2, state.Count("Update"));
    EXPECT_EQ(1, state.Count("Delayed 4"));
    EXPECT_EQ(2, state.Count("screenshot"));
}

TEST_F(PlayerLoopTest, WithoutRenderingTheGUIRepaintsButNoCameraDrawsAndNothingIsPresented)
{
    ScheduleDelayedCalls();
    // Unlike PlayerLoop(true), this still goes through the drawing step, so the GUI repaint and
    // the end-of-frame calls happen while the device discards what is drawn.
    PlayerLoopWithoutRendering();
    PlayerLoopWithoutRendering();
    const PlayerProbeState& state = GetPlayerProbeState();
    EXPECT_EQ(0, state.Count("Present 5") + state.Count("Present 4"));
    EXPECT_EQ(0, state.Count("render cameras"));
    EXPECT_EQ(2, state.Count("gui repaint")) << "what steps per repaint keeps stepping";
    EXPECT_EQ(1, state.Count("Delayed 32")) << "end-of-frame calls run";
    EXPECT_EQ(2, state.Count("Update"));
    ASSERT_NE(nullptr, GetGfxDevicePtr());
    EXPECT_FALSE(GetGfxDevicePtr()->IsDrawingDiscarded()) << "a drawn frame afterwards draws again";
}

TEST_F(PlayerLoopTest, StoppedWorldCountsFixedStepsWithoutRunningThem)
{
    // Leaves a request waiting before the world is stopped, so the frame has a level it could
    // load.
    PlayerLoadLevel(1, false);
    gIsWorldPlaying = false;
    PlayerLoop(false);
    const PlayerProbeState& state = GetPlayerProbeState();
    // Time goes on and the steps are still counted, from 0 to 1 s, though their work is left out.
    EXPECT_EQ(5, gFrameStats.fixedUpdateCount);
    EXPECT_EQ(0, state.Count("FixedUpdate"));
    EXPECT_EQ(0, state.Count("physics step"));
    EXPECT_EQ(0, state.Count("physics dynamic"));
    EXPECT_EQ(0, state.Count("animation"));
    EXPECT_EQ(1, state.Count("Update"));
    EXPECT_NE(nullptr, FindGameObject("First")) << "no level loads while the world stands still";
    EXPECT_TRUE(IsLoadingLevel());
}

TEST_F(PlayerLoopTest, LevelRequestedInUpdateLoadsAfterTheNextTimeUpdate)
{
    GetPlayerProbeState().requestLevelInUpdate = 1;
    PlayerLoop(false);
    EXPECT_NE(nullptr, FindGameObject("First")) << "not within the requesting frame";
    EXPECT_TRUE(IsLoadingLevel());
    const int framesBefore = GetTimeManager()->GetFrameCount();
    TakeLog();

    // Static so that the lambda can write to it without a capture. It is set again below because a
    // static keeps its value if the test is repeated in one process.
    static int frameAtLoad;
    frameAtLoad = -1;
    m_Probes.steps.push_back({PlayerPhase::kWorldDestroyed, [] { frameAtLoad = GetTimeManager()->GetFrameCount(); }});
    PlayerLoop(false);
    EXPECT_EQ(framesBefore + 1, frameAtLoad) << "the load follows the frame's time update";
    EXPECT_EQ(nullptr, FindGameObject("First"));
    EXPECT_NE(nullptr, FindGameObject("Level1"));

    // The load's own clean-up updates particles and renderers once.
    std::vector<std::string> log = TakeLog();
    // Checked before the resize, which would otherwise fill a shorter log with empty strings.
    ASSERT_GE(log.size(), 5u);
    log.resize(5);
    // The finished frame is presented first and the level is loaded after that, so "Present 5"
    // still describes the frame that made the request.
    const std::vector<std::string> expected = {"Present 5", "particles", "renderers", "OnLevelWasLoaded 1",
                                               "render buffer collect"};
    EXPECT_EQ(expected, log) << "the load comes before anything else of the frame";
}

TEST_F(PlayerLoopTest, PausingTwiceTellsScriptsOnce)
{
    SetPlayerPause(true);
    SetPlayerPause(true);
    EXPECT_TRUE(GetPlayerPause());
    // Audio is told before the scripts. The second call finds the state unchanged and reports
    // nothing to either.
    const std::vector<std::string> paused = {"audio pause", "OnApplicationPause true"};
    EXPECT_EQ(paused, TakeLog());

    const int frames = GetTimeManager()->GetFrameCount();
    TorvuInputProcess();
    TorvuPlayerLoop();
    EXPECT_EQ(frames, GetTimeManager()->GetFrameCount()) << "no frame runs while paused";
    EXPECT_TRUE(TakeLog().empty());

    // The entry point must lead to the same state as SetPlayerPause, which set the pause above.
    TorvuPause(false);
    TorvuPause(false);
    const std::vector<std::string> resumed = {"audio resume", "OnApplicationPause false"};
    EXPECT_EQ(resumed, TakeLog());
    TorvuPlayerLoop();
    EXPECT_EQ(frames + 1, GetTimeManager()->GetFrameCount());
}

TEST_F(PlayerLoopTest, MouseOutsideTheScreenLeavesTheWindow)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    // Zero counts as inside on both axes. -0.5 would become 0 if cut to a whole number, so the
    // position has to be compared as a float.
    const Case cases[] = {{0, 0, true}, {10, 20, true}, {-1, 5, false}, {5, -0.5F, false}};
    for (const Case& c : cases)
    {
        GetInputManager()->SetMousePosition(Vector2f(c.x, c.y));
        ProcessMouseInWindow();
        EXPECT_EQ(c.inside, GetScreenManager().GetCursorInWindow()) << c.x << ", " << c.y;
    }
}

namespace
{
// Never set back, which does no harm as only differences between two readings are used.
uint64_t gTicks = 0;
// Every reading of the clock is ten ticks after the one before.
uint64_t SteppingClock()
{
    gTicks += 10;
    return gTicks;
}

// The user data is the address of an int owned by the caller, which must outlive the queued call.
void CountCleanup(void* userData)
{
    ++*static_cast<int*>(userData);
}
} // namespace

TEST_F(PlayerLoopTest, EachGroupOfWorkIsTimedIntoItsField)
{
    ScheduleDelayedCalls();
    static const MonotonicClockHooks kSteppingClock = {&SteppingClock};
    const MonotonicClockHooks* previous = InstallMonotonicClock(&kSteppingClock);
    PlayerLoop(false);
    // The earlier clock is put back before the checks, so it is in place whatever they find.
    InstallMonotonicClock(previous);

    // One reading before and one after each timed step: 10 ticks per step.
    EXPECT_EQ(50u, gFrameStats.fixedBehaviourManagerTime) << "five fixed steps";
    EXPECT_EQ(50u, gFrameStats.fixedPhysicsTime);
    EXPECT_EQ(60u, gFrameStats.animationTime) << "five fixed steps and the frame's update";
    EXPECT_EQ(20u, gFrameStats.dynamicBehaviourManagerTime) << "Update and LateUpdate";
    EXPECT_EQ(80u, gFrameStats.delayedCallsTime) << "start of frame, five fixed steps, twice after the updates";
    EXPECT_EQ(10u, gFrameStats.skinnedMeshTime);
    // Cameras, GUI repaint and end-of-frame calls all lie between two readings. Timing one of them
    // separately inside would add two readings and make this 30.
    EXPECT_EQ(10u, gFrameStats.renderTime) << "the drawing step as a whole, end-of-frame calls included";
    EXPECT_EQ(5, gFrameStats.fixedUpdateCount);
}

TEST_F(PlayerLoopTest, QueuedMainThreadCleanupsRunOncePerFrame)
{
    int runs = 0;
    QueueMainThreadCleanup(&CountCleanup, &runs);
    PlayerLoop(false);
    EXPECT_EQ(1, runs);
    // The first frame emptied the queue, so the count stays at one. To run again a clean-up has to
    // be queued again.
    PlayerLoop(false);
    EXPECT_EQ(1, runs);
}
