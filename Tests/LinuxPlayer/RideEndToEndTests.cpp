#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/LinuxPlayer/GameReplay.h"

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
using namespace MenuButton;

// Frames of 1/60 s: the how-to-play page's button starts the run at frame
// 360, the pause lasts 90 frames, the timer runs out near frame 2295 and the
// results' button shows three seconds later.
std::string RideReplay()
{
    ReplayScript replay;
    replay.Tap(1.0, kLeft1);  // the hub's play
    replay.Tap(2.0, kLeft1);  // quick start
    replay.Tap(4.5, kRight1); // the briefing's start
    replay.Tap(5.9, kRight1); // how to play's OK: the run
    replay.Tilt(6.5, 0, 0.4, -1);
    replay.Tilt(7.5, 0, -0.4, -1);
    replay.Tilt(8.5, 0, 0, -1);
    replay.Release(9.6, replay.Press(9.0, 240, 160));       // a charged jump
    replay.Release(11.1, replay.Press(11.0, 20, 20));       // the pause corner
    replay.Tap(12.4, kRight3);                              // the pause page's resume
    replay.Release(37.167, replay.Press(35.667, 400, 240)); // a trick, held
    replay.Tap(42.0, kRight1);                              // the results' continue
    replay.Tap(43.0, kRight1);                              // main menu, which saves
    return replay.Text();
}

const int kFrames = 2760;
const int kHubFrame = 30;
const int kBriefingFrame = 250;
const int kHowToPlayFrame = 340;
const int kPauseFrame = 700;
// Riding down, after the loop, in the trick's slow motion.
const int kRideFrames[] = {600, 1900, 2190};
const int kResultsFrame = 2505;
const int kAfterResultsFrame = 2560;
const int kHubAgainFrame = 2750;

const std::vector<FrameProbe> kHubProbes = {
    {40, 85, {24, 36, 70}, "the logo's banner"},
    {45, 135, {40, 120, 200}, "the play button"},
};

// Lit or shaded, the snow is a pale grey-blue; the rider is red.
void ExpectRiderOnSnow(const std::string& path)
{
    LandscapeFrame frame;
    ASSERT_TRUE(frame.Load(path)) << path;
    // The rider stands in the lower middle of the landscape screen: around
    // its middle column and in its lower half. The snow fills the bottom
    // third elsewhere.
    int rider = 0, snow = 0;
    for (int y = 0; y < frame.Height(); y++)
    {
        for (int x = 0; x < frame.Width(); x++)
        {
            int p[3];
            frame.At(x, y, p);
            const bool red = p[0] > 120 && p[1] < 90 && p[2] < 90;
            const bool white = p[0] > 90 && p[1] > 100 && p[2] > 110 && p[2] >= p[0];
            rider += red && y > frame.Height() / 2 && x > frame.Width() / 4 && x < 3 * frame.Width() / 4 ? 1 : 0;
            snow += white && y > 2 * frame.Height() / 3 ? 1 : 0;
        }
    }
    EXPECT_GT(rider, 500) << path;
    EXPECT_GT(snow, frame.Width() * frame.Height() / 12) << path;
}
} // namespace

TEST(RideEndToEnd, TheReplayedTutorialRideEndsWithAScoreAndTheSameFramesEveryTime)
{
    GameBundle bundle("torvu-ride");
    ASSERT_TRUE(bundle.Ready());
    TempFolder::WriteFile(bundle / "ride.txt", RideReplay());
    std::vector<int> dumped = {kHubFrame, kBriefingFrame, kHowToPlayFrame, kPauseFrame};
    dumped.insert(dumped.end(), std::begin(kRideFrames), std::end(kRideFrames));
    dumped.insert(dumped.end(), {kResultsFrame, kAfterResultsFrame, kHubAgainFrame});

    const auto runs = RunReplayTwice(bundle, bundle / "ride.txt", kFrames, dumped);
    for (const ReplayRun* run : {&runs.first, &runs.second})
    {
        ExpectCleanRun(*run);
        // Start-up, the menu, the tutorial and the menu again once the run
        // was over.
        EXPECT_EQ(4u, run->SceneLoads()) << run->Describe();
    }
    const ReplayRun& run = runs.first;
    ExpectSameOutcome(run, runs.second, dumped);

    // The after-results page's button back to the menu saved the run: its
    // score is the level's best with the medal the level's thresholds give,
    // a new player's 100 points grew by it and the next level is open.
    const SaveSlot slot = ParseSaveSlot(run.SaveText("save-slot-0.txt"));
    const std::vector<long> scores = slot.Section(SlotMarker::kScores);
    ASSERT_EQ(30u, scores.size()) << run.SaveText("save-slot-0.txt");
    const long score = scores[0];
    EXPECT_GT(score, 0);
    EXPECT_EQ(100 + score, slot.Value(SlotMarker::kPoints));

    const nlohmann::json levels = GameContent::KeeperField("levelNames");
    ASSERT_TRUE(levels.is_array() && levels.size() >= 2) << levels;
    const nlohmann::json setup = GameContent::LevelSetupFields(levels[0].get<std::string>());
    ASSERT_TRUE(setup.contains("goldScore") && setup.contains("silverScore") && setup.contains("bronzeScore")) << setup;
    ASSERT_LE(setup.value("requiredScore", 0), score);
    const long medal = score >= setup["goldScore"].get<long>()     ? 1
                       : score >= setup["silverScore"].get<long>() ? 2
                       : score >= setup["bronzeScore"].get<long>() ? 3
                                                                   : 0;
    SaveSlot expected = DefaultSaveSlot();
    expected.sections[0].second = {100 + score};
    expected.sections[1].second[1] = 1;
    expected.sections[2].second[0] = score;
    expected.sections[3].second[0] = medal;
    EXPECT_EQ(expected.sections, slot.sections) << run.SaveText("save-slot-0.txt");
    EXPECT_EQ("0\n", run.SaveText("saveindex.txt"));

    // The hub at start-up and again after the run.
    ExpectProbes(run.FramePath(kHubFrame), kHubProbes);
    ExpectProbes(run.FramePath(kHubAgainFrame), kHubProbes);
    // The briefing on its panel with its start button, how to play with its
    // OK, the pause page's three buttons.
    ExpectProbes(run.FramePath(kBriefingFrame),
                 {{60, 230, {30, 40, 70}, "the briefing's panel"}, {302, 280, {40, 120, 200}, "the start button"}});
    ExpectProbes(run.FramePath(kHowToPlayFrame), {{302, 280, {40, 120, 200}, "the OK button"}});
    ExpectProbes(run.FramePath(kPauseFrame), {{40, 62, {24, 36, 70}, "the logo's banner"},
                                              {302, 280, {40, 120, 200}, "the main menu button"},
                                              {302, 220, {40, 120, 200}, "the restart button"},
                                              {302, 160, {40, 120, 200}, "the resume button"}});
    // The rider on the snow.
    for (int frame : kRideFrames)
        ExpectRiderOnSnow(run.FramePath(frame));

    // The results three seconds after the end: the medal's panel with the
    // medal's own colour, the new best and the unlock notices, continue.
    ASSERT_NE(0, medal);
    const int* medalColour = medal == 1 ? MenuColour::kGold : medal == 2 ? MenuColour::kSilver : MenuColour::kBronze;
    ExpectProbes(run.FramePath(kResultsFrame),
                 {{100, 110, {30, 40, 70}, "the medal's panel"},
                  {172, 158, {medalColour[0], medalColour[1], medalColour[2]}, "the medal"},
                  {47, 145, {236, 190, 40}, "the new best notice"},
                  {420, 170, {45, 160, 80}, "the unlock notice"},
                  {302, 280, {40, 120, 200}, "the continue button"}});
    // After the results: main menu, change gear, try again and the next
    // level, open now.
    ExpectProbes(run.FramePath(kAfterResultsFrame), {{302, 280, {40, 120, 200}, "the main menu button"},
                                                     {302, 220, {40, 120, 200}, "the change gear button"},
                                                     {302, 160, {40, 120, 200}, "the try again button"},
                                                     {302, 100, {40, 120, 200}, "the next level button"}});
}

} // namespace ride_end_to_end_tests
