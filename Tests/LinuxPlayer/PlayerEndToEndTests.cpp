#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "Tests/LinuxPlayer/PngReader.h"
#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

namespace player_end_to_end_tests
{
// These run the built programs: the data builder makes a data folder in a
// temporary bundle, and the player runs it headless.
namespace
{
const double kTimeoutSeconds = 60.0;

class PlayerEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Temp.reset(new TempFolder("torvu-player"));
        s_Bundle = s_Temp->Path();
        ASSERT_FALSE(s_Bundle.empty());
        s_Built = RunProcess({TORVU_DATABUILDER_PATH, "--scene-list", TORVU_DEMO_SCENE_LIST, s_Bundle + "/Data"},
                             kTimeoutSeconds);
    }

    static void TearDownTestSuite() { s_Temp.reset(); }

    void SetUp() override { ASSERT_EQ(0, s_Built.exitStatus) << s_Built.output << s_Built.errors; }

    // Without a display, whatever the environment of the test run has, and
    // with the preferences in the suite's folder rather than the user's.
    static ProcessResult RunPlayer(std::vector<std::string> arguments,
                                   std::vector<std::string> environment = std::vector<std::string>())
    {
        arguments.insert(arguments.begin(), TORVU_PLAYER_PATH);
        environment.insert(environment.begin(),
                           {"DISPLAY=", "WAYLAND_DISPLAY=", PlayerSanitizerOptions(), PrefsFolderSetting()});
        return RunProcess(arguments, kTimeoutSeconds, environment);
    }

    static std::string PrefsFolderSetting() { return "TORVU_PREFS_DIR=" + s_Bundle + "/prefs"; }

    // The player leaves the engine and the runtime in memory at exit, as it
    // does on the phone; in a sanitizer build that is not a leak to report.
    static std::string PlayerSanitizerOptions()
    {
        const char* options = getenv("ASAN_OPTIONS");
        return std::string("ASAN_OPTIONS=") +
               (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") + "detect_leaks=0";
    }

    // Whether lines starting with these texts appear in this order. Script
    // messages carry their source after the text, so only the start counts.
    static bool InOrder(const std::string& output, const std::vector<std::string>& lines)
    {
        size_t from = 0;
        for (const std::string& line : lines)
        {
            size_t at = output.find(line, from);
            while (at != std::string::npos && at != 0 && output[at - 1] != '\n')
                at = output.find(line, at + 1);
            if (at == std::string::npos)
                return false;
            from = at + line.size();
        }
        return true;
    }

    static std::unique_ptr<TempFolder> s_Temp;
    static std::string s_Bundle;
    static ProcessResult s_Built;
};

std::unique_ptr<TempFolder> PlayerEndToEnd::s_Temp;
std::string PlayerEndToEnd::s_Bundle;
ProcessResult PlayerEndToEnd::s_Built;

std::string Describe(const ProcessResult& result)
{
    return "exit " + std::to_string(result.exitStatus) + (result.timedOut ? " (timed out)" : "") + "\n--- stdout\n" +
           result.output + "\n--- stderr\n" + result.errors;
}
} // namespace

TEST_F(PlayerEndToEnd, HelpListsTheOptionsAndExits)
{
    const ProcessResult result = RunPlayer({"--help"});
    EXPECT_EQ(0, result.exitStatus) << Describe(result);
    for (const char* option : {"--data", "--headless", "--frames", "--dump-frames", "--dump-dir", "--replay", "--stats",
                               "--scale", "--fullscreen"})
        EXPECT_NE(std::string::npos, result.output.find(option)) << option;
    // Nothing starts.
    EXPECT_EQ(std::string::npos, result.output.find("-> applicationDidFinishLaunching()"));
}

TEST_F(PlayerEndToEnd, UnknownOptionIsAUsageError)
{
    const ProcessResult result = RunPlayer({"--frobnicate"});
    EXPECT_EQ(2, result.exitStatus) << Describe(result);
    EXPECT_NE(std::string::npos, result.errors.find("unknown option --frobnicate")) << Describe(result);
}

// Mistakes in what the options name are reported with the options', on
// standard error, before the engine prints anything.
TEST_F(PlayerEndToEnd, FoldersAndFilesTheOptionsNameAreCheckedBeforeStartUp)
{
    TempFolder temp("torvu-player-paths");
    ASSERT_FALSE(temp.Path().empty());
    temp.MakeFolder("no-data");
    temp.MakeFolder("empty-data/Data");
    TempFolder::WriteFile(temp / "a-file", "x");
    TempFolder::WriteFile(temp / "broken.replay", "not a replay\n");
    const struct
    {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--data", temp / "missing"}, "--data " + (temp / "missing") + ": no such folder"},
        {{"--data", temp / "a-file"}, "--data " + (temp / "a-file") + " is not a folder"},
        {{"--data", temp / "no-data"},
         "--data " + (temp / "no-data") + " holds no Data folder; pass the folder that holds Data (torvu-databuilder " +
             (temp / "no-data/Data") + " writes one there)"},
        {{"--data", temp / "empty-data"},
         "--data " + (temp / "empty-data") + " holds a Data folder without mainData; build it with torvu-databuilder " +
             (temp / "empty-data/Data")},
        {{"--data", s_Bundle, "--replay", temp / "missing.replay"},
         "The input replay '" + (temp / "missing.replay") + "' does not exist."},
        {{"--data", s_Bundle, "--replay", temp / "broken.replay"},
         "The input replay '" + (temp / "broken.replay") + "' is not valid: line 1: "},
        {{"--data", s_Bundle, "--dump-frames", "1", "--dump-dir", temp / "a-file/dumps"},
         "cannot make " + (temp / "a-file/dumps") + ": "},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.error);
        std::vector<std::string> arguments = {"--headless", "--frames", "1", "--unpaced"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const ProcessResult result = RunPlayer(arguments);
        EXPECT_EQ(2, result.exitStatus) << Describe(result);
        EXPECT_EQ(0u, result.errors.rfind("torvu-player: " + test.error, 0)) << Describe(result);
        EXPECT_EQ(1, std::count(result.errors.begin(), result.errors.end(), '\n')) << Describe(result);
        EXPECT_EQ("", result.output) << Describe(result);
    }
}

TEST_F(PlayerEndToEnd, HeadlessRunGoesThroughTheLifeCycle)
{
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--headless", "--frames", "5", "--stats"});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(InOrder(result.output, {"-> registered torvu classes", "-> registered mono modules",
                                        "-> applicationDidFinishLaunching()", "LevelAnnouncer: First started",
                                        "-> force accelerometer registration", "-> applicationWillTerminate()",
                                        "frame statistics:", "  frames: 5"}))
        << Describe(result);
    EXPECT_NE(std::string::npos, result.output.find("Torvu runtime class registered ")) << Describe(result);
    // Five ticks: the watchdog forces registration once, on the first.
    EXPECT_EQ(result.output.find("-> force accelerometer registration"),
              result.output.rfind("-> force accelerometer registration"));
}

// Sound never stops the game. Without a sound device (no backend OpenAL
// Soft can use) the player says once that audio is off and runs silently;
// with one (OpenAL Soft's null output, which plays in real time into
// nothing) it says nothing of it and the first level's chime plays.
TEST_F(PlayerEndToEnd, WithOrWithoutASoundDeviceTheGameRuns)
{
    struct Case
    {
        const char* drivers;
        size_t failureLines;
    };
    const Case cases[] = {{"ALSOFT_DRIVERS=no-such-backend", 1}, {"ALSOFT_DRIVERS=null", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drivers);
        const ProcessResult result =
            RunPlayer({"--data", s_Bundle, "--headless", "--frames", "30", "--unpaced"}, {c.drivers});
        ASSERT_EQ(0, result.exitStatus) << Describe(result);
        const std::string all = result.output + result.errors;
        size_t lines = 0;
        for (size_t at = all.find("Failed OpenAL device initialization\n"); at != std::string::npos;
             at = all.find("Failed OpenAL device initialization\n", at + 1))
            lines++;
        EXPECT_EQ(c.failureLines, lines) << Describe(result);
        EXPECT_EQ(std::string::npos, all.find("OpenAL cleanup failed")) << Describe(result);
        EXPECT_EQ(std::string::npos, all.find("Failed OpenAL context")) << Describe(result);
        EXPECT_TRUE(InOrder(result.output, {"LevelAnnouncer: First started", "-> applicationWillTerminate()"}))
            << Describe(result);
    }
}

namespace
{
// Channel 0 of a WAV file OpenAL Soft's wave writer made (32-bit float or
// 16-bit samples, plain or extensible header); empty when it can't be read.
std::vector<float> ReadWaveWriterChannel(const std::string& bytes, int& rate)
{
    auto u16 = [&](size_t at)
    {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
    };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    std::vector<float> samples;
    unsigned channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const size_t size = std::min<size_t>(u32(at + 4), bytes.size() - at - 8);
        if (id == "fmt " && size >= 16)
        {
            channels = u16(at + 10);
            rate = static_cast<int>(u32(at + 12));
            bits = u16(at + 22);
        }
        else if (id == "data" && channels > 0 && (bits == 32 || bits == 16))
        {
            const size_t frameBytes = channels * bits / 8;
            for (size_t frame = at + 8; frame + frameBytes <= at + 8 + size; frame += frameBytes)
            {
                if (bits == 32)
                {
                    const std::uint32_t raw = u32(frame);
                    float value;
                    std::memcpy(&value, &raw, sizeof(value));
                    samples.push_back(value);
                }
                else
                    samples.push_back(static_cast<std::int16_t>(u16(frame)) / 32768.0F);
            }
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

// Strength of one frequency in a stretch of samples (Goertzel).
double ToneStrength(const std::vector<float>& samples, size_t from, size_t count, double frequency, int rate)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + count; i++)
    {
        const double s = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / static_cast<double>(count);
}
} // namespace

// The first level loops its MP3 music through the music track: recorded
// through OpenAL Soft's wave writer, the arpeggio's notes follow one another
// (A3 C4 E4 A4 E4 C4 A3 E3, half a second each). The three queue buffers made
// at the start hold about three seconds, so the last note is heard only when
// the frame loop pumps the queue and the played buffers are refilled.
TEST_F(PlayerEndToEnd, FirstLevelPlaysItsMusic)
{
    const std::string recording = s_Bundle + "/music.wav";
    const std::string config = s_Bundle + "/alsoft.conf";
    {
        std::ofstream file(config);
        file << "[wave]\nfile = " << recording << "\n";
    }
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--headless", "--frames", "330"},
                                           {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_EQ(std::string::npos, result.output.find("Error ")) << Describe(result);
    int rate = 0;
    const std::vector<float> samples = ReadWaveWriterChannel(TempFolder::ReadFile(recording), rate);
    ASSERT_GT(rate, 0);
    ASSERT_FALSE(samples.empty());

    // The note that stands out in each 50 ms stretch, runs collapsed.
    const double notes[] = {220.0, 261.63, 329.63, 440.0, 164.81};
    const size_t window = static_cast<size_t>(rate / 20);
    std::vector<int> heard;
    for (size_t from = 0; from + window <= samples.size(); from += window)
    {
        int loudest = -1;
        double best = 0.01;
        for (int n = 0; n < 5; n++)
        {
            const double strength = ToneStrength(samples, from, window, notes[n], rate);
            if (strength > best)
            {
                best = strength;
                loudest = n;
            }
        }
        if (loudest >= 0 && (heard.empty() || heard.back() != loudest))
            heard.push_back(loudest);
    }
    std::string sequence;
    for (int n : heard)
        sequence += std::to_string(n);
    EXPECT_NE(std::string::npos, sequence.find("01232104")) << "notes heard in order: " << sequence;
}

TEST_F(PlayerEndToEnd, NoRenderRunsTheGameButDrawsNothing)
{
    const ProcessResult result =
        RunPlayer({"--data", s_Bundle, "--headless", "--frames", "5", "--unpaced", "--stats", "--no-render"});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    // The scripts run; the frames' render part stays empty.
    EXPECT_TRUE(InOrder(result.output,
                        {"LevelAnnouncer: First started", "frame statistics:", "  frames: 5", "  player loop means:"}))
        << Describe(result);
    EXPECT_NE(std::string::npos, result.output.find(", render 0.0000 ms\n")) << Describe(result);
}

TEST_F(PlayerEndToEnd, ReplayedTapLoadsTheNextLevel)
{
    const std::string replay = s_Bundle + "/tap.replay";
    {
        std::ofstream file(replay);
        file << "torvu-input-replay 1\n"
                "0.000 tilt 0 0 -1\n"
                "0.040 touch 1 began 160 240\n"
                "0.080 touch 1 ended 160 240\n";
    }
    const ProcessResult result =
        RunPlayer({"--data", s_Bundle, "--headless", "--frames", "12", "--unpaced", "--replay", replay});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(
        InOrder(result.output, {"LevelAnnouncer: First started", "LevelSwitcher: tap at (160, 240), loading level 1"}))
        << Describe(result);
    // The replay's tilt sample arrived before the first tick's check.
    EXPECT_EQ(std::string::npos, result.output.find("-> force accelerometer registration")) << Describe(result);
    EXPECT_TRUE(InOrder(result.output,
                        {"LevelSwitcher: tap at (160, 240), loading level 1", "LevelAnnouncer: level 1 was loaded",
                         "LevelAnnouncer: Second started", "-> applicationWillTerminate()"}))
        << Describe(result);
}

// The second level's menu is drawn with the built-in GUI skin; its button
// takes the tap (the level switcher leaves taps the GUI used alone).
TEST_F(PlayerEndToEnd, TheSecondLevelsMenuButtonTakesItsTap)
{
    const std::string replay = s_Bundle + "/menu.replay";
    {
        std::ofstream file(replay);
        file << "torvu-input-replay 1\n"
                "0.000 tilt 0 0 -1\n"
                "0.040 touch 1 began 160 240\n"
                "0.080 touch 1 ended 160 240\n"
                "0.400 touch 1 began 160 274\n"
                "0.440 touch 1 ended 160 274\n";
    }
    const ProcessResult result =
        RunPlayer({"--data", s_Bundle, "--headless", "--frames", "40", "--unpaced", "--replay", replay});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(InOrder(result.output, {"LevelAnnouncer: Second started", "LevelMenu: back to the first level",
                                        "LevelAnnouncer: level 0 was loaded", "LevelAnnouncer: First started"}))
        << Describe(result);
    EXPECT_EQ(std::string::npos, result.output.find("LevelSwitcher: tap at (160, 274)")) << Describe(result);
    EXPECT_EQ(std::string::npos, result.output.find("rror")) << Describe(result);
}

TEST_F(PlayerEndToEnd, HeadlessTiltAnswersSoTheWatchdogAsksOnce)
{
    // Without devices or a replay the tilt source still reports every frame
    // (flat), so the watchdog's line comes once, not every 90 frames.
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--headless", "--frames", "200", "--unpaced"});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    const size_t first = result.output.find("-> force accelerometer registration");
    EXPECT_NE(std::string::npos, first) << Describe(result);
    EXPECT_EQ(first, result.output.rfind("-> force accelerometer registration")) << Describe(result);
}

TEST_F(PlayerEndToEnd, ReplayedDownAndUpAtOneInstantIsATap)
{
    const std::string replay = s_Bundle + "/instant-tap.replay";
    {
        std::ofstream file(replay);
        file << "torvu-input-replay 1\n"
                "0.040 touch 1 began 160 240\n"
                "0.040 touch 1 ended 160 240\n";
    }
    const ProcessResult result =
        RunPlayer({"--data", s_Bundle, "--headless", "--frames", "12", "--unpaced", "--replay", replay});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(
        InOrder(result.output, {"LevelAnnouncer: First started", "LevelSwitcher: tap at (160, 240), loading level 1"}))
        << Describe(result);
}

TEST_F(PlayerEndToEnd, BrokenReplayIsRefusedBeforeStartUp)
{
    const std::string replay = s_Bundle + "/broken.replay";
    {
        std::ofstream file(replay);
        file << "not a replay\n";
    }
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--headless", "--frames", "2", "--replay", replay});
    EXPECT_EQ(2, result.exitStatus) << Describe(result);
    EXPECT_EQ(std::string::npos, result.output.find("-> applicationDidFinishLaunching()")) << Describe(result);
}

TEST_F(PlayerEndToEnd, MistakesAreNamedForWhatTheyAre)
{
    TempFolder temp("torvu-player-mistakes");
    ASSERT_FALSE(temp.Path().empty());
    TempFolder::WriteFile(temp / "empty.replay", "");
    temp.MakeFolder("levels");
    TempFolder::WriteFile(temp / "levels/mainData", "");
    const struct
    {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string message; // in either output
    } cases[] = {
        {{"--replay", temp / "missing.replay"},
         2,
         "The input replay '" + (temp / "missing.replay") + "' does not exist."},
        {{"--replay", temp.Path()}, 2, "The input replay '" + temp.Path() + "' is a folder, not a file."},
        {{"--replay", temp / "empty.replay"}, 2, "The input replay '" + (temp / "empty.replay") + "' is empty."},
        {{"--replay"}, 2, "torvu-player: --replay needs a value"},
        {{"--frames=x"}, 2, "torvu-player: --frames wants a frame count, not \"x\""},
        {{"--scale", "0"}, 2, "torvu-player: --scale wants a whole number from 1 to 16, not \"0\""},
        {{"--data", temp / "levels"}, 2, "pass the folder that holds Data"},
        {{"--version"}, 0, "torvu-player "},
    };
    for (const auto& test : cases)
    {
        // The case's own arguments come last: a later --data wins.
        std::vector<std::string> arguments = {"--data", s_Bundle, "--headless", "--frames", "1", "--unpaced"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const ProcessResult result = RunPlayer(arguments);
        EXPECT_EQ(test.exitStatus, result.exitStatus) << Describe(result);
        EXPECT_NE(std::string::npos, (result.output + result.errors).find(test.message)) << Describe(result);
        EXPECT_EQ(std::string::npos, result.output.find("-> applicationDidFinishLaunching()")) << Describe(result);
    }
}

TEST_F(PlayerEndToEnd, VersionIsTheProjectVersion)
{
    const ProcessResult result = RunPlayer({"--version"});
    EXPECT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(std::regex_match(result.output, std::regex("torvu-player [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << Describe(result);
}

TEST_F(PlayerEndToEnd, DataFolderItselfIsAccepted)
{
    const ProcessResult result = RunPlayer({"--data=" + s_Bundle + "/Data", "--headless", "--frames=2", "--unpaced"});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(InOrder(result.output, {"-> applicationDidFinishLaunching()", "LevelAnnouncer: First started",
                                        "-> applicationWillTerminate()"}))
        << Describe(result);
}

TEST_F(PlayerEndToEnd, DumpsPastTheLastFrameAreWarnedOfAndWrittenOnesListed)
{
    const std::string dumps = s_Bundle + "/listed-dumps";
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--headless", "--frames", "3", "--unpaced", "--stats",
                                            "--dump-frames", "2,5-6", "--dump-dir", dumps});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_NE(std::string::npos, result.errors.find("torvu-player: warning: --dump-frames names frames after the last "
                                                    "of --frames 3, never dumped: 5,6"))
        << Describe(result);
    EXPECT_TRUE(InOrder(result.output, {"frame statistics:", "  frame dump: " + dumps + "/frame-000002.png"}))
        << Describe(result);
    EXPECT_EQ(std::string::npos, result.output.find("frame-000005.png")) << Describe(result);
}

TEST_F(PlayerEndToEnd, PreferencesGoToTheRunsFolderNotTheUsers)
{
    TempFolder temp("torvu-player-prefs");
    ASSERT_FALSE(temp.Path().empty());
    const std::string home = temp.MakeFolder("home");
    const std::string prefs = temp / "run-prefs";
    // The later setting wins over the suite's own.
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--headless", "--frames", "2", "--unpaced"},
                                           {"HOME=" + home, "XDG_CONFIG_HOME=", "TORVU_PREFS_DIR=" + prefs});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_EQ("playerprefs", TempFolder::ListFolder(prefs)) << Describe(result);
    // Nothing of the player's in the home folder. The sound system's client
    // (PulseAudio's, which OpenAL Soft tries first) keeps a runtime link
    // under .config/pulse when it looks for a server; that one is not ours.
    std::string written;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(home, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::string relative = it->path().lexically_relative(home).string();
        if (relative != ".config" && relative.rfind(".config/pulse", 0) != 0)
            written += relative + " ";
    }
    EXPECT_EQ("", written) << Describe(result);
}

TEST_F(PlayerEndToEnd, DumpedFramesArePNGsOfTheSurfaceSize)
{
    const std::string dumps = s_Bundle + "/dumps";
    const ProcessResult result = RunPlayer(
        {"--data", s_Bundle, "--headless", "--frames", "4", "--unpaced", "--dump-frames", "1,3", "--dump-dir", dumps});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    for (int frame : {1, 3})
    {
        char name[32];
        snprintf(name, sizeof(name), "/frame-%06d.png", frame);
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNGAsRGBA(dumps + name, width, height, pixels)) << name;
        EXPECT_EQ(320, width);
        EXPECT_EQ(480, height);
    }
    std::ifstream notDumped(dumps + "/frame-000002.png");
    EXPECT_FALSE(notDumped.good());
}

TEST_F(PlayerEndToEnd, FirstLevelShowsItsSpinnersOnTheSnowUnderAFoggySky)
{
    const std::string dumps = s_Bundle + "/first-level";
    const ProcessResult result = RunPlayer(
        {"--data", s_Bundle, "--headless", "--frames", "1", "--unpaced", "--dump-frames", "1", "--dump-dir", dumps});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNGAsRGBA(dumps + "/frame-000001.png", width, height, pixels));
    ASSERT_EQ(320 * 480 * 4, static_cast<int>(pixels.size()));
    // Above the horizon: the camera's background, the fog's colour
    // (0.74, 0.81, 0.9), to the bits the surface keeps.
    const uint8_t* sky = &pixels[(2 * 320 + 160) * 4];
    EXPECT_NEAR(189, sky[0], 5);
    EXPECT_NEAR(207, sky[1], 5);
    EXPECT_NEAR(230, sky[2], 5);
    // The spinners' orange boxes, and the lit snow in the lower half.
    int orange = 0;
    int snow = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        const int r = pixels[i];
        const int g = pixels[i + 1];
        const int b = pixels[i + 2];
        orange += r > g + 60 && r > b + 80 ? 1 : 0;
        snow += i >= pixels.size() / 2 && b > 150 && b >= r ? 1 : 0;
    }
    EXPECT_GT(orange, 2000) << dumps;
    EXPECT_GT(snow, 320 * 240 / 2) << dumps;
}

TEST_F(PlayerEndToEnd, RelativePathsMeanWhereThePlayerStarted)
{
    // Start-up changes the current directory to the data folder; the
    // command line's relative paths must not follow it there.
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(s_Bundle.c_str()));
    const ProcessResult result = RunPlayer({"--data", ".", "--headless", "--frames", "2", "--unpaced", "--dump-frames",
                                            "2", "--dump-dir", "relative-dumps"});
    ASSERT_EQ(0, chdir(previous));
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(ReadPNGAsRGBA(s_Bundle + "/relative-dumps/frame-000002.png", width, height, pixels));
}

TEST_F(PlayerEndToEnd, WithoutADisplayTheDefaultIsHeadless)
{
    // No --headless: the missing display decides.
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--frames", "3", "--unpaced", "--dump-frames", "3",
                                            "--dump-dir", s_Bundle + "/no-display"});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(ReadPNGAsRGBA(s_Bundle + "/no-display/frame-000003.png", width, height, pixels));
}

TEST_F(PlayerEndToEnd, WindowRunFeedsTiltFromTheKeyboard)
{
    // SDL's offscreen video stands in for a display: the player opens its
    // window through SDL, and the keyboard tilt answers from the first tick,
    // so the watchdog never has to force a registration.
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--frames", "4", "--unpaced"},
                                           {"DISPLAY=:torvu-test", "SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(InOrder(result.output, {"-> applicationDidFinishLaunching()", "LevelAnnouncer: First started",
                                        "-> applicationWillTerminate()"}))
        << Describe(result);
    EXPECT_EQ(std::string::npos, result.output.find("-> force accelerometer registration")) << Describe(result);
}

TEST_F(PlayerEndToEnd, UnreachableDisplayIsSaidAndTheRunGoesHeadless)
{
    // A display is named but nothing answers there: no invisible window.
    const std::string dumps = s_Bundle + "/stale-display";
    const ProcessResult result =
        RunPlayer({"--data", s_Bundle, "--frames", "2", "--unpaced", "--dump-frames", "2", "--dump-dir", dumps},
                  {"DISPLAY=:torvu-stale-display", "SDL_VIDEODRIVER="});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_NE(std::string::npos, result.errors.find("torvu-player: the display DISPLAY=:torvu-stale-display can't be "
                                                    "reached"))
        << Describe(result);
    EXPECT_NE(std::string::npos, result.errors.find("running headless")) << Describe(result);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(ReadPNGAsRGBA(dumps + "/frame-000002.png", width, height, pixels));
    EXPECT_EQ(320, width);
}

TEST_F(PlayerEndToEnd, TerminationSignalEndsAnOpenEndedRunCleanly)
{
    // Without --frames a headless run goes on until it is told to stop.
    const ProcessResult result = RunProcessAndTerminate(
        {TORVU_PLAYER_PATH, "--data", s_Bundle, "--headless", "--stats"}, "-> force accelerometer registration",
        kTimeoutSeconds, {PlayerSanitizerOptions(), PrefsFolderSetting()});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(InOrder(result.output,
                        {"-> force accelerometer registration", "-> applicationWillTerminate()", "frame statistics:"}))
        << Describe(result);
}

TEST_F(PlayerEndToEnd, WindowAtScaleTwoShowsTheScreenOnItsSideAndDumpsItUnturned)
{
    const std::string windowDumps = s_Bundle + "/window-dumps";
    const ProcessResult result = RunPlayer({"--data", s_Bundle, "--frames", "4", "--unpaced", "--scale", "2", "--stats",
                                            "--dump-frames", "1", "--dump-dir", windowDumps},
                                           {"DISPLAY=:torvu-test", "SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(InOrder(result.output, {"-> applicationDidFinishLaunching()",
                                        "torvu-player: window 960x640, the 320x480 screen on its side at 2x",
                                        "LevelAnnouncer: First started", "-> applicationWillTerminate()"}))
        << Describe(result);

    // The same frame headless: a window changes nothing in the surface's pixels.
    // The first frame, whose time step is fixed: later ones move the scene
    // by the time the frames took.
    const std::string headlessDumps = s_Bundle + "/headless-dumps";
    const ProcessResult headless = RunPlayer({"--data", s_Bundle, "--headless", "--frames", "4", "--unpaced",
                                              "--dump-frames", "1", "--dump-dir", headlessDumps});
    ASSERT_EQ(0, headless.exitStatus) << Describe(headless);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> windowPixels;
    ASSERT_TRUE(ReadPNGAsRGBA(windowDumps + "/frame-000001.png", width, height, windowPixels));
    EXPECT_EQ(320, width);
    EXPECT_EQ(480, height);
    std::vector<uint8_t> headlessPixels;
    ASSERT_TRUE(ReadPNGAsRGBA(headlessDumps + "/frame-000001.png", width, height, headlessPixels));
    EXPECT_TRUE(windowPixels == headlessPixels);
}

TEST_F(PlayerEndToEnd, InstalledPlayerFindsItsDataWithoutBeingTold)
{
    // The layout cmake --install makes: <prefix>/bin and <prefix>/share/torvu/Data.
    TempFolder prefix("torvu-installed");
    ASSERT_FALSE(prefix.Path().empty());
    const std::string bin = prefix.MakeFolder("bin");
    const std::string share = prefix.MakeFolder("share/torvu");
    std::error_code error;
    std::filesystem::copy_file(TORVU_PLAYER_PATH, bin + "/torvu-player", error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::copy(s_Bundle + "/Data", share + "/Data", std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const std::string player = bin + "/torvu-player";

    ProcessResult result =
        RunProcess({player, "--help"}, kTimeoutSeconds, {PlayerSanitizerOptions(), PrefsFolderSetting()});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_NE(std::string::npos, result.output.find("Without --data this player reads " + share + "/Data."))
        << Describe(result);

    result = RunProcess({player, "--headless", "--frames", "2", "--unpaced"}, kTimeoutSeconds,
                        {"DISPLAY=", "WAYLAND_DISPLAY=", PlayerSanitizerOptions(), PrefsFolderSetting()});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    EXPECT_TRUE(InOrder(result.output, {"-> applicationDidFinishLaunching()", "LevelAnnouncer: First started",
                                        "-> applicationWillTerminate()"}))
        << Describe(result);
}

// The game's own data from start-up: the keeper opens the menu scene and the
// menu draws the hub over it, the logo in its rectangle at the upper left and
// the play button under it, in the menu's pictures and button style.
TEST_F(PlayerEndToEnd, GameStartsOnTheHubWithTheMenuDrawn)
{
    TempFolder game("torvu-game");
    const ProcessResult built = RunProcess({TORVU_DATABUILDER_PATH, "--content", TORVU_CONTENT_DIR, "--assemblies",
                                            TORVU_ASSEMBLY_FOLDER, game.Path() + "/Data"},
                                           kTimeoutSeconds);
    ASSERT_EQ(0, built.exitStatus) << Describe(built);
    const std::string dumps = game.Path() + "/frames";
    const ProcessResult result = RunPlayer({"--data", game.Path(), "--headless", "--frames", "30", "--unpaced",
                                            "--dump-frames", "30", "--dump-dir", dumps},
                                           {"ALSOFT_DRIVERS=null"});
    ASSERT_EQ(0, result.exitStatus) << Describe(result);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNGAsRGBA(dumps + "/frame-000030.png", width, height, pixels));
    ASSERT_EQ(320, width);
    ASSERT_EQ(480, height);
    struct Probe
    {
        int x, y; // on the 480 x 320 landscape screen, from its upper left
        int rgb[3];
        const char* what;
    };
    // The logo's dark banner (24, 36, 70) left of its board; the play
    // button's blue (40, 120, 200) away from its label and edge.
    const Probe probes[] = {
        {40, 85, {24, 36, 70}, "the logo's banner"},
        {225, 90, {24, 36, 70}, "the logo's banner, right"},
        {45, 135, {40, 120, 200}, "the play button"},
        {235, 290, {40, 120, 200}, "the third button"},
    };
    for (const Probe& probe : probes)
    {
        // The landscape screen lies on its side: its upper left is the
        // surface's upper right.
        const uint8_t* pixel = &pixels[(probe.x * width + (width - 1 - probe.y)) * 4];
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(probe.rgb[c], pixel[c], 24) << probe.what << " channel " << c << "; dumps in " << dumps;
    }
}

} // namespace player_end_to_end_tests
