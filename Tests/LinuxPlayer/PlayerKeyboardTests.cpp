/*
 * Runs the player shell in a forked child while a second thread pushes SDL key and mouse events
 * into its queue, then judges the run by the lines a probe script prints. The suite builds one
 * bundle up front and shares it and its temporary folder through static members; each test picks
 * the arguments and environment for its runs. Child and event thread meet through the output file:
 * the thread waits there for the probe's start marker, and the parent reads the same file once the
 * child has ended. The parsed lines are then compared with the first one, taken as the state at
 * rest, or with zero.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <SDL2/SDL.h>
#include <fcntl.h>

#include "PlatformDependent/LinuxPlayer/PlayerShell.h"
#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
namespace fs = std::filesystem;
// Bounds the bundle build and each shell run alike; RunShell turns it into 1200 polls of 100 ms.
const double kTimeoutSeconds = 120.0;

// What the probe script printed on one frame where something changed.
struct ProbeLine
{
    float horizontal = 0.0F;
    float vertical = 0.0F;
    int jump = 0;
    float mouseX = 0.0F;
    float mouseY = 0.0F;
    float tiltX = 0.0F;
    float tiltY = 0.0F;
};

// Gives the readings in printed order, which the tests rely on when they take the first line as
// rest and the last as the end state. Other output is passed over without an error, so callers
// check for an empty result themselves.
std::vector<ProbeLine> ReadProbeLines(const std::string& output)
{
    std::vector<ProbeLine> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // It also drops "KeyProbe: started", which carries no readings.
        if (line.rfind("KeyProbe: H ", 0) != 0)
            continue;
        ProbeLine probe;
        std::istringstream fields(line.substr(std::string("KeyProbe:").size()));
        std::string name;
        // Labels and values are taken by position, and the labels are never compared, so the order
        // here must stay the order the probe prints.
        fields >> name >> probe.horizontal >> name >> probe.vertical >> name >> probe.jump >> name >> probe.mouseX >>
            name >> probe.mouseY >> name >> probe.tiltX >> name >> probe.tiltY;
        // One missing or malformed number leaves the stream failed, and the whole line is dropped
        // rather than kept with zeros in it.
        if (fields)
            lines.push_back(probe);
    }
    return lines;
}

// Fills in only the type, the pressed state and the key code; the scancode, repeat count and
// window id stay 0.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key)
{
    SDL_Event event;
    // SDL_Event is a union, so without this the members not set below would hold whatever was on
    // the stack.
    SDL_zero(event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    return event;
}

// Carries the position and the step that led to it; the caller keeps the two in agreement. Window
// y grows downwards, so a positive dy moves the pointer down.
SDL_Event MotionEvent(int x, int y, int dx, int dy)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

// Plays a person at the keyboard into the shell's event queue once the game
// has started: "d" and space, then the pointer right and down across the
// window, then the left arrow.
void PlayKeyboardAndMouse(const std::string& outputFile)
{
    // Waits at most 3000 * 10 ms = 30 s. If the marker never shows up the events are played
    // anyway, and the test's checks decide.
    for (int wait = 0; wait < 3000; wait++)
    {
        if (TempFolder::ReadFile(outputFile).find("KeyProbe: started") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SDL copies the event into its queue, so the address of this by-value parameter is good
    // enough.
    const auto push = [](SDL_Event event) { SDL_PushEvent(&event); };
    const auto pause = [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
    // About six frames at 1/60 s with nothing pressed, ahead of the first key: the window test
    // needs its first reading to be the state at rest.
    pause(100);
    push(KeyEvent(SDL_KEYDOWN, SDLK_d));
    push(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    // Both keys stay down for about 24 frames, long enough for the axis to pass 0.5 while the jump
    // button is still held.
    pause(400);
    push(KeyEvent(SDL_KEYUP, SDLK_d));
    push(KeyEvent(SDL_KEYUP, SDLK_SPACE));
    pause(500);
    // Ten steps from (420, 320) to (600, 500), each 20 pixels right and down, spread over frames
    // so that the motion shows as more than one jump.
    for (int step = 1; step <= 10; step++)
    {
        push(MotionEvent(400 + 20 * step, 300 + 20 * step, 20, 20));
        pause(20);
    }
    pause(200);
    push(KeyEvent(SDL_KEYDOWN, SDLK_LEFT));
    pause(400);
    // By now about 1.8 s have gone by (100 + 400 + 500 + 10 * 20 + 200 + 400 ms). The 240 frames
    // last 4 s, which leaves about 2 s for the axis and the tilt to settle.
    push(KeyEvent(SDL_KEYUP, SDLK_LEFT));
}

class PlayerKeyboard : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Temp.reset(new TempFolder("torvu-player-keys"));
        const std::string root = s_Temp->Path();
        const std::string assemblies = s_Temp->MakeFolder("assemblies");
        // The engine assemblies and the probe go into one folder because the builder takes a
        // single --assemblies argument.
        for (const char* file : {"TorvuEngine.dll", "TorvuDomainLoad.exe", "GameSupport.dll"})
            fs::copy_file(std::string(TORVU_ASSEMBLY_FOLDER) + "/" + file, assemblies + "/" + file);
        fs::copy_file(TORVU_KEY_PROBE_ASSEMBLY, assemblies + "/GameScripts.dll");
        s_Temp->MakeFolder("Content/Scenes");
        TempFolder::WriteFile(root + "/Content/Scenes.json", "{\"scenes\": [\"Keys\"]}");
        TempFolder::WriteFile(root + "/Content/Scenes/Keys.json",
                              R"({"objects": [{"name": "Probe", "components": [{"script": "KeyProbe"}]}]})");
        // The result is kept, not asserted here, so that SetUp can report a failed build in each
        // test.
        s_Built = RunProcess({TORVU_DATABUILDER_PATH, "--content", root + "/Content", "--shaders",
                              TORVU_BUILTIN_SHADER_DIR, "--assemblies", assemblies, root + "/bundle/Data"},
                             kTimeoutSeconds);
    }

    static void TearDownTestSuite() { s_Temp.reset(); }

    // A fatal failure in SetUp keeps the test body from running, so no shell is started on a
    // bundle that was not built.
    void SetUp() override { ASSERT_EQ(0, s_Built.exitStatus) << s_Built.errors; }

    // Runs the shell in a child of this process, as the player program's main
    // does, with `environment` set and the keyboard played into it; gives its
    // exit status and output.
    static int RunShell(const std::string& name, std::vector<std::string> arguments,
                        const std::vector<std::pair<const char*, const char*>>& environment, std::string& output)
    {
        // The name must differ between runs, as the file is truncated on opening and holds the
        // only record of a run.
        const std::string outputFile = s_Temp->Path() + "/" + name + ".out";
        arguments.insert(arguments.begin(), "torvu-player");
        // The fork keeps the shell's global state, the changed environment and the redirected
        // output out of the test process.
        const pid_t child = fork();
        if (child == 0)
        {
            const int file = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Both streams share one open file and so one offset: neither overwrites the other,
            // and errors land among the probe's lines.
            dup2(file, STDOUT_FILENO);
            dup2(file, STDERR_FILENO);
            // A null value removes the variable instead of setting it. This comes before the
            // thread starts, since changing the environment is not safe beside other threads.
            for (const auto& variable : environment)
            {
                if (variable.second == nullptr)
                    unsetenv(variable.first);
                else
                    setenv(variable.first, variable.second, 1);
            }
            // These pointers lead into the strings of "arguments", which must stay unchanged until
            // the shell returns. The closing null follows the argv convention and is not counted
            // in the argument count below.
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(&argument[0]);
            argv.push_back(nullptr);
            // Started first because RunPlayerShell holds this thread until the run is over. It is
            // detached, so _exit can end it wherever it has got to.
            std::thread keyboard(PlayKeyboardAndMouse, outputFile);
            keyboard.detach();
            const int status = RunPlayerShell(static_cast<int>(arguments.size()), argv.data());
            // _exit does not flush stdio, so buffered probe lines would be lost without this. A
            // plain exit would also run the static destructors inherited from the test process,
            // s_Temp's among them.
            fflush(stdout);
            _exit(status);
        }
        int status = -1;
        for (int waited = 0; waited < kTimeoutSeconds * 10; waited++)
        {
            if (waitpid(child, &status, WNOHANG) == child)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // True on the last poll only: the child is killed, and the blocking wait then reaps it
            // so that no zombie is left.
            if (waited + 1 == kTimeoutSeconds * 10)
            {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
            }
        }
        output = TempFolder::ReadFile(outputFile);
        // A child ended by a signal, the timeout's SIGKILL included, gives -1, which no exit
        // status from 0 to 255 can be mistaken for.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Bundle() { return s_Temp->Path() + "/bundle"; }
    static std::string Prefs() { return s_Temp->Path() + "/prefs"; }

    static std::unique_ptr<TempFolder> s_Temp;
    static ProcessResult s_Built;
};

std::unique_ptr<TempFolder> PlayerKeyboard::s_Temp;
ProcessResult PlayerKeyboard::s_Built;

// Long enough for everything played to come back to rest, with time to spare
// on a busy machine: the frames keep their 1/60 s pace.
const char* const kFrames = "240";
} // namespace

// In a window the keys reach the axes and buttons a script reads, the pointer
// the mouse axes, and the arrows still tilt the device.
TEST_F(PlayerKeyboard, KeysAndThePointerReachTheScriptsInAWindow)
{
    std::string output;
    // The string behind Prefs().c_str() is a temporary that lives until this whole statement ends,
    // and so past the call.
    const int status = RunShell("window", {"--data", Bundle(), "--frames", kFrames},
                                {{"SDL_VIDEODRIVER", "offscreen"},
                                 {"DISPLAY", ":torvu-offscreen"},
                                 {"WAYLAND_DISPLAY", nullptr},
                                 {"ALSOFT_DRIVERS", "null"},
                                 {"TORVU_PREFS_DIR", Prefs().c_str()}},
                                output);
    ASSERT_EQ(0, status) << output;
    const std::vector<ProbeLine> lines = ReadProbeLines(output);
    ASSERT_FALSE(lines.empty()) << output;
    const ProbeLine rest = lines.front();
    EXPECT_EQ(0.0F, rest.horizontal) << output;

    // Each flag stays set once a single line meets its whole condition: right and jump have to
    // show together, not on separate lines.
    bool rightAndJump = false;
    bool pointer = false;
    bool leftAndTilt = false;
    for (const ProbeLine& line : lines)
    {
        rightAndJump = rightAndJump || (line.horizontal > 0.5F && line.jump == 1);
        // The pointer moves down the window, which the script reads as a negative mouse y.
        pointer = pointer || (line.mouseX > 0.5F && line.mouseY < -0.5F);
        // The window shows the game on its side: the left arrow lowers the
        // picture's left edge, the top of the phone's screen (+y).
        leftAndTilt =
            leftAndTilt || (line.horizontal < -0.5F && line.tiltY > rest.tiltY + 0.4F && line.tiltX == rest.tiltX);
    }
    EXPECT_TRUE(rightAndJump) << output;
    EXPECT_TRUE(pointer) << output;
    EXPECT_TRUE(leftAndTilt) << output;
    // Everything let go, it all comes back to rest.
    EXPECT_EQ(0.0F, lines.back().horizontal) << output;
    EXPECT_EQ(0, lines.back().jump) << output;
    EXPECT_EQ(rest.tiltX, lines.back().tiltX) << output;
    EXPECT_EQ(rest.tiltY, lines.back().tiltY) << output;
}

// A replay steers the run on its own, and a headless run has no keyboard:
// the keys read 0 however they are played.
TEST_F(PlayerKeyboard, ReplaysAndHeadlessRunsReadNoKeys)
{
    const std::string replay = s_Temp->Path() + "/still.replay";
    TempFolder::WriteFile(replay, "torvu-input-replay 1\n0 tilt 0 0 -1\n");
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"replay", {"--data", Bundle(), "--frames", kFrames, "--replay", replay}},
        {"headless", {"--data", Bundle(), "--frames", kFrames, "--headless"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string output;
        // The environment is the window test's own, so only --replay or --headless can account for
        // the keys reading 0.
        const int status = RunShell(c.name, c.arguments,
                                    {{"SDL_VIDEODRIVER", "offscreen"},
                                     {"DISPLAY", ":torvu-offscreen"},
                                     {"WAYLAND_DISPLAY", nullptr},
                                     {"ALSOFT_DRIVERS", "null"},
                                     {"TORVU_PREFS_DIR", Prefs().c_str()}},
                                    output);
        ASSERT_EQ(0, status) << output;
        const std::vector<ProbeLine> lines = ReadProbeLines(output);
        // With no lines at all the loop below would pass without checking anything.
        ASSERT_FALSE(lines.empty()) << output;
        for (const ProbeLine& line : lines)
        {
            EXPECT_EQ(0.0F, line.horizontal) << output;
            EXPECT_EQ(0, line.jump) << output;
            EXPECT_EQ(0.0F, line.mouseX) << output;
            EXPECT_EQ(0.0F, line.tiltX) << output;
        }
    }
}
