#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "Tests/LinuxPlayer/PngReader.h"
#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

namespace ride_end_to_end_tests
{
// The tutorial level ridden by the real player, headless on the fixed clock,
// from a replayed input that goes through the menu's pages by their buttons:
// the hub's play button, quick start, the level's briefing and how-to-play
// pages, then the run: the tilt steers both ways, a charged jump, the pause
// corner and the pause page's resume button, a trick held in the air off a
// kicker long enough to score, the loop back to the top and the timer running
// out; then the results, the page after them and its button back to the hub,
// which saves the run's result.
namespace
{
const double kTimeoutSeconds = 400.0;

// A button of the menu, on the 480 x 320 landscape GUI, from its upper left.
struct GuiRect
{
    int x, y, width, height;
};
const GuiRect kLeftButton1 = {30, 120, 220, 60};
const GuiRect kRightButton1 = {290, 250, 180, 60};
const GuiRect kRightButton3 = {290, 130, 180, 60};

// The landscape screen lies on its side in the 320 x 480 surface the replay
// speaks of: the screen's upper left is the surface's upper right, its
// left-to-right runs down the surface.
std::string SurfacePoint(int guiX, int guiY)
{
    return std::to_string(320 - guiY) + " " + std::to_string(guiX);
}

// A tap in the middle of a button: the menu's buttons act on the release.
std::string Tap(int finger, const char* began, const char* ended, const GuiRect& button)
{
    const std::string at = SurfacePoint(button.x + button.width / 2, button.y + button.height / 2);
    const std::string id = std::to_string(finger);
    return std::string(began) + " touch " + id + " began " + at + "\n" + ended + " touch " + id + " ended " + at + "\n";
}

// Frames of 1/60 s: the how-to-play page's button starts the run at frame
// 360, the pause lasts 90 frames, the timer runs out near frame 2250 and the
// results' button shows three seconds later.
const std::string kRide = std::string("torvu-input-replay 1\n"
                                      "0.000 tilt 0 0 -1\n") +
                          Tap(1, "1.000", "1.100", kLeftButton1) +  // the hub's play
                          Tap(2, "2.000", "2.100", kLeftButton1) +  // quick start
                          Tap(3, "4.500", "4.600", kRightButton1) + // the briefing's start
                          Tap(4, "5.900", "6.000", kRightButton1) + // how to play's OK: the run
                          "6.500 tilt 0 0.4 -1\n"
                          "7.500 tilt 0 -0.4 -1\n"
                          "8.500 tilt 0 0 -1\n"
                          "9.000 touch 5 began 160 240\n"
                          "9.600 touch 5 ended 160 240\n"
                          "11.000 touch 6 began 300 20\n"
                          "11.100 touch 6 ended 300 20\n" +
                          Tap(7, "12.400", "12.500", kRightButton3) + // the pause page's resume
                          "35.667 touch 8 began 80 400\n"
                          "37.167 touch 8 ended 80 400\n" +
                          Tap(9, "41.500", "41.600", kRightButton1) + // the results' continue
                          Tap(10, "42.500", "42.600", kRightButton1); // main menu, which saves

const int kFrames = 2760;
// Riding down, after the loop, in the trick's slow motion, and the hub again.
const int kDumpedFrames[] = {600, 1900, 2190};
const int kHubFrame = 2750;

struct Ride
{
    ProcessResult run;
    std::string saves;
    std::string frames;
};

Ride RunRide(const TempFolder& bundle, const std::string& name)
{
    Ride ride;
    ride.saves = bundle.MakeFolder(name + "/saves");
    ride.frames = bundle.MakeFolder(name + "/frames");
    std::string dumps;
    for (int frame : kDumpedFrames)
        dumps += (dumps.empty() ? "" : ",") + std::to_string(frame);
    dumps += "," + std::to_string(kHubFrame);
    ride.run = RunProcess({TORVU_PLAYER_PATH, "--data", bundle.Path(), "--headless", "--fixed-clock", "--unpaced",
                           "--replay", bundle / "ride.txt", "--frames", std::to_string(kFrames), "--dump-frames", dumps,
                           "--dump-dir", ride.frames},
                          kTimeoutSeconds,
                          {"DISPLAY=", "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0",
                           "TORVU_PREFS_DIR=" + bundle / (name + "/prefs"), "TORVU_SAVE_DIR=" + ride.saves});
    return ride;
}

std::string FrameFile(const Ride& ride, int frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06d.png", frame);
    return ride.frames + name;
}

// The numbers of a save slot's section, by its marker.
std::vector<long> Section(const std::string& slot, const std::string& marker)
{
    std::vector<long> numbers;
    size_t at = slot.find(marker + "\n");
    if (at == std::string::npos)
        return numbers;
    at += marker.size() + 1;
    while (at < slot.size() && slot[at] != '[')
    {
        const size_t end = slot.find('\n', at);
        numbers.push_back(std::stol(slot.substr(at, end - at)));
        at = end == std::string::npos ? slot.size() : end + 1;
    }
    return numbers;
}
} // namespace

TEST(RideEndToEnd, TheReplayedTutorialRideEndsWithAScoreAndTheSameFramesEveryTime)
{
    TempFolder bundle("torvu-ride");
    ASSERT_FALSE(bundle.Path().empty());
    const ProcessResult built =
        RunProcess({TORVU_DATABUILDER_PATH, "--content", TORVU_CONTENT_DIR, bundle / "Data"}, kTimeoutSeconds);
    ASSERT_EQ(0, built.exitStatus) << built.output << built.errors;
    TempFolder::WriteFile(bundle / "ride.txt", kRide);

    // Two rides at once: each is a process of its own.
    std::future<Ride> second = std::async(std::launch::async, [&bundle]() { return RunRide(bundle, "second"); });
    const Ride first = RunRide(bundle, "first");
    const Ride other = second.get();

    for (const Ride* ride : {&first, &other})
    {
        const ProcessResult& run = ride->run;
        const std::string described =
            "exit " + std::to_string(run.exitStatus) + "\n--- stdout\n" + run.output + "\n--- stderr\n" + run.errors;
        ASSERT_EQ(0, run.exitStatus) << described;
        EXPECT_EQ(std::string::npos, run.output.find("rror")) << described;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << described;
        EXPECT_EQ(std::string::npos, run.errors.find("rror")) << described;
        // Start-up, the menu, the tutorial and the menu again once the run
        // was over.
        size_t loads = 0;
        for (size_t at = run.output.find("End Load File completely"); at != std::string::npos;
             at = run.output.find("End Load File completely", at + 1))
            loads++;
        EXPECT_EQ(4u, loads) << described;

        // The after-results page's button back to the menu saved the run: its score is the level's best
        // and, on a fresh save, the points beyond the 100 a new player has.
        const std::string slot = TempFolder::ReadFile(ride->saves + "/save-slot-0.txt");
        const std::vector<long> points = Section(slot, "[Points]");
        const std::vector<long> scores = Section(slot, "[Scores]");
        ASSERT_EQ(1u, points.size()) << slot;
        ASSERT_EQ(30u, scores.size()) << slot;
        EXPECT_GT(scores[0], 0) << slot;
        EXPECT_EQ(points[0], 100 + scores[0]) << slot;
    }

    // The same frames, byte for byte, showing the rider (red) on the snow.
    const std::string firstSlot = TempFolder::ReadFile(first.saves + "/save-slot-0.txt");
    EXPECT_EQ(firstSlot, TempFolder::ReadFile(other.saves + "/save-slot-0.txt"));
    for (int frame : kDumpedFrames)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::string a = TempFolder::ReadFile(FrameFile(first, frame));
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == TempFolder::ReadFile(FrameFile(other, frame))) << "the two rides' frames differ";
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNGAsRGBA(FrameFile(first, frame), width, height, pixels));
        // The rider stands in the lower middle of the landscape screen, which
        // lies on its side in the frame: the frame's left half, around its
        // middle row. The snow fills the frame's left third elsewhere.
        int rider = 0, snow = 0;
        for (int y = 0; y < height; y++)
        {
            for (int x = 0; x < width / 2; x++)
            {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                const bool red = p[0] > 120 && p[1] < 90 && p[2] < 90;
                // Lit or shaded, the snow is a pale grey-blue.
                const bool white = p[0] > 90 && p[1] > 100 && p[2] > 110 && p[2] >= p[0];
                const bool middle = y > height / 4 && y < 3 * height / 4;
                rider += red && middle ? 1 : 0;
                snow += white && x < width / 3 ? 1 : 0;
            }
        }
        EXPECT_GT(rider, 500) << FrameFile(first, frame);
        EXPECT_GT(snow, width * height / 12) << FrameFile(first, frame);
    }

    // Back on the hub: the play button's blue (40, 120, 200) and the logo's
    // dark banner (24, 36, 70), at points of the landscape screen.
    struct Probe
    {
        int x, y;
        int rgb[3];
        const char* what;
    };
    const Probe probes[] = {
        {40, 85, {24, 36, 70}, "the logo's banner"},
        {45, 135, {40, 120, 200}, "the play button"},
    };
    const std::string hub = FrameFile(first, kHubFrame);
    EXPECT_TRUE(TempFolder::ReadFile(hub) == TempFolder::ReadFile(FrameFile(other, kHubFrame)))
        << "the two rides' hub frames differ";
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNGAsRGBA(hub, width, height, pixels));
    ASSERT_EQ(320, width);
    ASSERT_EQ(480, height);
    for (const Probe& probe : probes)
    {
        const uint8_t* pixel = &pixels[(probe.x * width + (width - 1 - probe.y)) * 4];
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(probe.rgb[c], pixel[c], 24) << probe.what << " channel " << c << " in " << hub;
    }
}

} // namespace ride_end_to_end_tests
