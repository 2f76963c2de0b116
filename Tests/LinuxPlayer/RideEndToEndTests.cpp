#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "Tests/LinuxPlayer/PngReader.h"
#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

// The tutorial level ridden by the real player, headless on the fixed clock,
// from a replayed input: a tap in the menu opens the level, a tap starts the
// run, the tilt steers both ways, a charged jump, the pause corner and a tap
// to resume, a trick held in the air off a kicker long enough to score, the
// loop back to the top, the timer running out, and a tap that returns to the
// menu, which saves the run's result.
namespace
{
const double kTimeoutSeconds = 400.0;

// Frames of 1/60 s: the run starts at frame 361 and is paused for 90 frames.
const char* const kRide = R"(torvu-input-replay 1
0.000 tilt 0 0 -1
1.000 touch 1 began 160 240
1.100 touch 1 ended 160 240
6.000 touch 2 began 160 240
6.100 touch 2 ended 160 240
6.500 tilt 0 0.4 -1
7.500 tilt 0 -0.4 -1
8.500 tilt 0 0 -1
9.000 touch 3 began 160 240
9.600 touch 3 ended 160 240
11.000 touch 4 began 300 20
11.100 touch 4 ended 300 20
12.500 touch 5 began 160 240
12.600 touch 5 ended 160 240
35.667 touch 6 began 80 400
37.167 touch 6 ended 80 400
40.000 touch 7 began 160 240
40.100 touch 7 ended 160 240
)";

const int kFrames = 2500;
// Riding down, after the loop, and in the trick's slow motion.
const int kDumpedFrames[] = {600, 1900, 2190};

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

        // The return to the menu saved the run: its score is the level's best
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
}
