#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include "Tests/LinuxPlayer/GameReplay.h"

// Sessions of the game replayed from start-up through the menu's pages, each
// run twice by the real player: a run that fails its level and is tried
// again, a purchase in the shop, a switch of save slots and the level list's
// scrolling. Each checks the save files the run leaves, the frames it dumps
// at known moments, and that the two runs left the same of both.
namespace
{
using namespace MenuButton;

// The logo's banner, as the pages drawn over a level show it.
const FrameProbe kLogo = {40, 62, {24, 36, 70}, "the logo's banner"};

FrameProbe Button(const GuiRect& button, const char* what)
{
    // Inside the button, clear of its label.
    return FrameProbe{button.x + 12, button.y + button.height / 2, {40, 120, 200}, what};
}

FrameProbe Inactive(const GuiRect& button, const char* what)
{
    return FrameProbe{button.x + 12, button.y + button.height / 2, {110, 115, 125}, what};
}

// ---------------------------------------------------------------------------
// A run that misses the tutorial's score requirement: the finger held down
// all the way lands every jump in a crash, and the tilt steers the board up
// the side wall, away from the pickups. The failed page, the retry choice and
// its retry, the briefing and how to play again, and a second run.
namespace FailedRun
{
const int kFrames = 3000;
const int kFirstRide = 1500;
const int kFailed = 2560;
const int kRetryChoice = 2620;
const int kBriefingAgain = 2770;
const int kHowToPlayAgain = 2860;
const int kSecondRide = 2990;

std::string Replay()
{
    ReplayScript replay;
    replay.Tap(1.0, kLeft1);  // the hub's play
    replay.Tap(2.0, kLeft1);  // quick start
    replay.Tap(4.5, kRight1); // the briefing's start
    replay.Tap(5.9, kRight1); // how to play's OK: the run
    replay.Tilt(6.5, 0, -1, -1);
    const uint64_t held = replay.Press(6.5, 240, 160);
    replay.Tilt(39.0, 0, 0, -1);
    // The timer ran out near frame 2460.
    replay.Release(42.0, held);
    replay.Tap(43.0, kRight1); // the failed page's continue
    replay.Tap(44.0, kRight2); // retry
    replay.Tap(46.5, kRight1); // the briefing's start
    replay.Tap(48.0, kRight1); // how to play's OK: the second run
    return replay.Text();
}
} // namespace FailedRun

TEST(GameReplay, ARunThatMissesItsRequirementFailsAndIsTriedAgain)
{
    using namespace FailedRun;
    GameBundle bundle("torvu-failed-run");
    ASSERT_TRUE(bundle.Ready());
    TempFolder::WriteFile(bundle / "replay.txt", Replay());
    const std::vector<int> dumped = {kFirstRide, kFailed, kRetryChoice, kBriefingAgain, kHowToPlayAgain, kSecondRide};
    const auto runs = RunReplayTwice(bundle, bundle / "replay.txt", kFrames, dumped);
    for (const ReplayRun* run : {&runs.first, &runs.second})
    {
        ExpectCleanRun(*run);
        // Start-up, the menu, the tutorial, and the tutorial again.
        EXPECT_EQ(4u, run->SceneLoads()) << run->Describe();
    }
    const ReplayRun& run = runs.first;
    ExpectSameOutcome(run, runs.second, dumped);

    // The retry saved the slot: the failed run earned nothing.
    EXPECT_EQ(DefaultSaveSlot().sections, ParseSaveSlot(run.SaveText("save-slot-0.txt")).sections)
        << run.SaveText("save-slot-0.txt");

    // The failed page: its panel where the retry choice has buttons, and its
    // continue.
    ExpectProbes(run.FramePath(kFailed),
                 {kLogo, {330, 220, {30, 40, 70}, "the failed page's panel"}, Button(kRight1, "continue")});
    ExpectProbes(run.FramePath(kRetryChoice), {kLogo, Button(kRight1, "main menu"), Button(kRight2, "retry")});
    ExpectNoProbes(run.FramePath(kRetryChoice), {{330, 220, {30, 40, 70}, "the failed page's panel"}});
    ExpectProbes(run.FramePath(kBriefingAgain),
                 {{60, 230, {30, 40, 70}, "the briefing's panel"}, Button(kRight1, "start")});
    ExpectProbes(run.FramePath(kHowToPlayAgain), {Button(kRight1, "OK")});
    // Both runs under way: no page over the slope, the rider on it.
    for (int frame : {kFirstRide, kSecondRide})
    {
        LandscapeFrame ride;
        ASSERT_TRUE(ride.Load(run.FramePath(frame)));
        EXPECT_GT(ride.Count([](int r, int g, int b) { return r > 120 && g < 90 && b < 90; }), 500)
            << run.FramePath(frame);
        ExpectNoProbes(run.FramePath(frame), {kLogo, Button(kRight1, "a page's button")});
    }
}

// ---------------------------------------------------------------------------
// Buying a board with a new player's points: the shop's board browser from
// the customisation hub, the next boards up to the first one for sale that
// the points pay for, its purchase, the next board that is now too dear;
// back to the hub, where the game ends: the end saves the purchase.
namespace Purchase
{
struct Plan
{
    int board = -1;
    long price = 0;
    std::string replay;
    int frames = 0;
    int forSale = 0, bought = 0, tooDear = 0;
};

Plan MakePlan()
{
    Plan plan;
    const nlohmann::json prices = GameContent::KeeperField("boardPrices");
    const std::vector<long> owned = DefaultSaveSlot().Section(SlotMarker::kBoards);
    if (!prices.is_array() || prices.size() != owned.size())
        return plan;
    // Neither owned nor the special last board, and within the 100 points.
    for (size_t board = 0; board + 1 < owned.size(); board++)
    {
        if (owned[board] == 0 && prices[board].get<long>() <= 100)
        {
            plan.board = static_cast<int>(board);
            plan.price = prices[board].get<long>();
            break;
        }
    }
    if (plan.board < 0)
        return plan;

    ReplayScript replay;
    replay.Tap(1.0, kLeft2); // the hub's change gear
    replay.Tap(2.0, kLeft2); // boards: the browser opens on the worn one, 0
    double time = 3.0;
    for (int step = 0; step < plan.board; step++, time += 0.5)
        replay.Tap(time, kNext);
    plan.forSale = static_cast<int>(time * 60) + 30;
    replay.Tap(time + 1.0, kAction); // buy
    plan.bought = static_cast<int>(time * 60) + 90;
    replay.Tap(time + 2.0, kNext);
    plan.tooDear = static_cast<int>(time * 60) + 150;
    replay.Tap(time + 3.0, kTopRight); // back to the customisation hub
    replay.Tap(time + 4.0, kTopRight); // back to the hub
    plan.frames = static_cast<int>((time + 5.0) * 60);
    plan.replay = replay.Text();
    return plan;
}

// The lock over the board that is not owned.
const FrameProbe kLock = {195, 95, {24, 36, 70}, "the lock's frame"};
} // namespace Purchase

TEST(GameReplay, BuyingABoardSpendsItsPriceAndWearsIt)
{
    using namespace Purchase;
    const Plan plan = MakePlan();
    ASSERT_LE(0, plan.board) << "no board for sale within a new player's points";
    GameBundle bundle("torvu-purchase");
    ASSERT_TRUE(bundle.Ready());
    TempFolder::WriteFile(bundle / "replay.txt", plan.replay);
    const std::vector<int> dumped = {plan.forSale, plan.bought, plan.tooDear};
    const auto runs = RunReplayTwice(bundle, bundle / "replay.txt", plan.frames, dumped);
    for (const ReplayRun* run : {&runs.first, &runs.second})
    {
        ExpectCleanRun(*run);
        // Start-up and the menu: no level started, which would have saved.
        EXPECT_EQ(2u, run->SceneLoads()) << run->Describe();
    }
    const ReplayRun& run = runs.first;
    ExpectSameOutcome(run, runs.second, dumped);

    // The price paid; the board bought is worn and the one worn before is
    // merely owned.
    SaveSlot expected = DefaultSaveSlot();
    expected.sections[0].second = {100 - plan.price};
    std::vector<long>& boards = expected.sections[5].second;
    boards[0] = 1;
    boards[plan.board] = 10;
    EXPECT_EQ(expected.sections, ParseSaveSlot(run.SaveText("save-slot-0.txt")).sections)
        << run.SaveText("save-slot-0.txt");

    // For sale: the lock and the buy button; bought: the lock gone and the
    // button wears it; the next one: locked and out of reach.
    ExpectProbes(run.FramePath(plan.forSale), {kLock, Button(kAction, "buy")});
    ExpectProbes(run.FramePath(plan.bought), {Button(kAction, "wear")});
    ExpectNoProbes(run.FramePath(plan.bought), {kLock});
    ExpectProbes(run.FramePath(plan.tooDear), {kLock, Inactive(kAction, "the unavailable label")});
}

// ---------------------------------------------------------------------------
// Switching to the second save slot: the second board worn in the first
// slot, the options page, the second slot's button; back to the hub and a
// quick start, which saves the slot in use.
namespace SlotSwitch
{
const int kFrames = 700;
const int kOptions = 410;
const int kSwitched = 470;

std::string Replay()
{
    ReplayScript replay;
    replay.Tap(1.0, kLeft2);    // the hub's change gear
    replay.Tap(2.0, kLeft2);    // boards
    replay.Tap(3.0, kNext);     // the second board, owned
    replay.Tap(4.0, kAction);   // worn
    replay.Tap(5.0, kTopRight); // back to the hub
    replay.Tap(6.0, kLeft3);    // save data
    replay.Tap(7.0, kLeft2);    // the second slot
    replay.Tap(8.0, kTopRight); // back to the hub
    replay.Tap(9.0, kLeft1);    // play
    replay.Tap(10.0, kLeft1);   // quick start, which saves
    return replay.Text();
}

// The names of the save files that came into being in the folder, in order:
// each is written beside its place, then linked or renamed into it.
class SaveWatch
{
public:
    explicit SaveWatch(const std::string& folder)
    {
        m_Descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_Descriptor >= 0 && inotify_add_watch(m_Descriptor, folder.c_str(), IN_MOVED_TO | IN_CREATE) < 0)
        {
            close(m_Descriptor);
            m_Descriptor = -1;
        }
    }
    ~SaveWatch()
    {
        if (m_Descriptor >= 0)
            close(m_Descriptor);
    }
    bool Ready() const { return m_Descriptor >= 0; }

    std::vector<std::string> Files()
    {
        std::vector<std::string> files;
        alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;)
        {
            const ssize_t got = read(m_Descriptor, buffer, sizeof(buffer));
            if (got <= 0)
                break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;)
            {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? event->name : "";
                // A name made or renamed into place; the temporary files on
                // the way are not the saves.
                if (name == "saveindex.txt" || (name.rfind("save-slot-", 0) == 0 && name.size() > 4 &&
                                                name.compare(name.size() - 4, 4, ".txt") == 0))
                    files.push_back(name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return files;
    }

private:
    int m_Descriptor = -1;
};
} // namespace SlotSwitch

TEST(GameReplay, SwitchingSlotsSavesTheFirstThenTheIndexThenMakesTheSecond)
{
    using namespace SlotSwitch;
    GameBundle bundle("torvu-slot-switch");
    ASSERT_TRUE(bundle.Ready());
    TempFolder::WriteFile(bundle / "replay.txt", Replay());
    // The runs' save folders, watched from before the runs start.
    SaveWatch firstWatch(bundle.Folder().MakeFolder("first/saves"));
    SaveWatch secondWatch(bundle.Folder().MakeFolder("second/saves"));
    ASSERT_TRUE(firstWatch.Ready() && secondWatch.Ready()) << errno;
    const std::vector<int> dumped = {kOptions, kSwitched};
    const auto runs = RunReplayTwice(bundle, bundle / "replay.txt", kFrames, dumped);
    for (const ReplayRun* run : {&runs.first, &runs.second})
    {
        ExpectCleanRun(*run);
        EXPECT_EQ(3u, run->SceneLoads()) << run->Describe();
    }
    const ReplayRun& run = runs.first;
    ExpectSameOutcome(run, runs.second, dumped);

    // At start-up the index and slot 0's defaults; at the switch slot 0 with
    // what it held then, the index naming slot 1 and slot 1 made with the
    // defaults; at the quick start slot 1.
    const std::vector<std::string> order = {"saveindex.txt", "save-slot-0.txt", "save-slot-0.txt",
                                            "saveindex.txt", "save-slot-1.txt", "save-slot-1.txt"};
    EXPECT_EQ(order, firstWatch.Files());
    EXPECT_EQ(order, secondWatch.Files());

    EXPECT_EQ("1\n", run.SaveText("saveindex.txt"));
    SaveSlot first = DefaultSaveSlot();
    first.sections[5].second[0] = 1;
    first.sections[5].second[1] = 10;
    EXPECT_EQ(first.sections, ParseSaveSlot(run.SaveText("save-slot-0.txt")).sections)
        << run.SaveText("save-slot-0.txt");
    // Slot 1 was read back into the game: the quick start wrote what it
    // read, the defaults, not the first slot's board.
    EXPECT_EQ(DefaultSaveSlot().sections, ParseSaveSlot(run.SaveText("save-slot-1.txt")).sections)
        << run.SaveText("save-slot-1.txt");

    // The options page shows the slot in use as a caption with its reset
    // beside it, the other slots as buttons; after the switch, the second.
    ExpectProbes(run.FramePath(kOptions), {Inactive(kLeft1, "slot 1 in use"), Button({260, 120, 95, 60}, "reset"),
                                           Button(kLeft2, "use slot 2"), Button(kLeft3, "use slot 3")});
    ExpectProbes(run.FramePath(kSwitched), {Button(kLeft1, "use slot 1"), Inactive(kLeft2, "slot 2 in use"),
                                            Button({260, 180, 95, 60}, "reset"), Button(kLeft3, "use slot 3")});
}

// ---------------------------------------------------------------------------
// The level list: a locked row tapped at the top, the list dragged up past
// its end and tapped there, dragged down past its top, and the open first
// row tapped, which starts the tutorial.
namespace LevelList
{
const int kAtTop = 140;
const int kAfterLockedTap = 175;
const int kScrolled = 204;
const int kAtBottom = 420;
const int kAfterBottomTap = 450;
const int kBackAtTop = 690;
const int kStarted = 860;
const int kFrames = 870;

// Rows are 60 high from 40 below the list's top; a row's button spans x 47
// to 247. Drags start right of the buttons, each 280 units in 6 frames;
// twelve of them reach either end with room to spare, whether the list
// moves once a frame or once a GUI pass.
const double kDragX = 340;
const int kDrags = 12;

std::string Replay()
{
    ReplayScript replay;
    replay.Tap(1.0, kLeft1);     // the hub's play
    replay.Tap(2.0, kLeft2);     // the level list
    replay.TapAt(2.5, 147, 108); // the second row, locked
    for (int drag = 0; drag < kDrags; drag++)
        replay.Drag(3.0 + 0.3 * drag, kDragX, 300, 20, 6);
    replay.TapAt(7.2, 147, 258); // the last row, locked
    for (int drag = 0; drag < kDrags; drag++)
        replay.Drag(7.7 + 0.3 * drag, kDragX, 20, 300, 6);
    replay.TapAt(11.8, 147, 48); // the first row: the tutorial
    return replay.Text();
}

// The first row at the top: its button, open, from 18 to 78.
const std::vector<FrameProbe> kFirstRowAtTop = {{60, 22, {40, 120, 200}, "the first row's top"},
                                                {60, 74, {40, 120, 200}, "the first row's bottom"}};
const std::vector<FrameProbe> kAboveTheList = {{60, 15, {40, 120, 200}, "a row above the first"}};
// The second row, locked, below it.
const FrameProbe kSecondRowLocked = {60, 108, {110, 115, 125}, "the second row, locked"};
// The last row at the bottom: its button from 228 to 288, nothing below.
const std::vector<FrameProbe> kLastRowAtBottom = {{60, 232, {110, 115, 125}, "the last row's top"},
                                                  {60, 284, {110, 115, 125}, "the last row's bottom"}};
const std::vector<FrameProbe> kBelowTheList = {{60, 291, {110, 115, 125}, "a row below the last"}};
} // namespace LevelList

TEST(GameReplay, TheLevelListScrollsToItsEndsAndALockedRowStartsNothing)
{
    using namespace LevelList;
    GameBundle bundle("torvu-level-list");
    ASSERT_TRUE(bundle.Ready());
    TempFolder::WriteFile(bundle / "replay.txt", Replay());
    const std::vector<int> dumped = {kAtTop,          kAfterLockedTap, kScrolled, kAtBottom,
                                     kAfterBottomTap, kBackAtTop,      kStarted};
    const auto runs = RunReplayTwice(bundle, bundle / "replay.txt", kFrames, dumped);
    for (const ReplayRun* run : {&runs.first, &runs.second})
    {
        ExpectCleanRun(*run);
        // Start-up, the menu and, from the first row only, the tutorial.
        EXPECT_EQ(3u, run->SceneLoads()) << run->Describe();
    }
    const ReplayRun& run = runs.first;
    ExpectSameOutcome(run, runs.second, dumped);
    // The tutorial's start saved the slot as it was.
    EXPECT_EQ(DefaultSaveSlot().sections, ParseSaveSlot(run.SaveText("save-slot-0.txt")).sections);

    std::vector<FrameProbe> top = kFirstRowAtTop;
    top.push_back(kSecondRowLocked);
    for (int frame : {kAtTop, kAfterLockedTap, kBackAtTop})
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ExpectProbes(run.FramePath(frame), top);
        ExpectNoProbes(run.FramePath(frame), kAboveTheList);
    }
    // One drag moved the first row off the top, not yet to the end: rows
    // still reach below the last one's place there.
    ExpectNoProbes(run.FramePath(kScrolled), kFirstRowAtTop);
    LandscapeFrame scrolled;
    ASSERT_TRUE(scrolled.Load(run.FramePath(kScrolled)));
    int rowsBelow = 0;
    for (int y = 290; y < 320; y++)
    {
        int rgb[3];
        scrolled.At(60, y, rgb);
        rowsBelow += std::abs(rgb[0] - 110) < 24 && std::abs(rgb[1] - 115) < 24 && std::abs(rgb[2] - 125) < 24;
    }
    EXPECT_GT(rowsBelow, 10) << run.FramePath(kScrolled);
    for (int frame : {kAtBottom, kAfterBottomTap})
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ExpectProbes(run.FramePath(frame), kLastRowAtBottom);
        ExpectNoProbes(run.FramePath(frame), kBelowTheList);
    }
    // The tutorial's briefing.
    ExpectProbes(run.FramePath(kStarted), {{60, 230, {30, 40, 70}, "the briefing's panel"}, Button(kRight1, "start")});
}
} // namespace
