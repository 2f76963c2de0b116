/*
 * Feeds finger reports to a tracker and checks the touch records, the set of fingers and the tap
 * counts it gives back. A finger is expected to begin, move and then end or be cancelled, and
 * reports outside that order are refused. BeginFrame marks the frame boundary and matters
 * throughout: a lift reported in the frame its finger came down in is held back and comes out of
 * the next BeginFrame. Tests that need a lift to be accepted at once therefore call BeginFrame
 * between the touch down and the lift.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "PlatformDependent/LinuxPlayer/TouchTracker.h"

TEST(TouchTracker, FingerKeepsItsIdAndPreviousPositionThroughItsLife)
{
    TouchTracker tracker;
    TorvuPlatformTouch touch;
    std::vector<uint64_t> all;

    ASSERT_TRUE(tracker.Update(7, iphone::kTouchBegan, 10.0F, 20.0F, 1.0, touch, all));
    EXPECT_EQ(7u, touch.id);
    EXPECT_EQ(iphone::kTouchBegan, touch.phase);
    // A new finger has no earlier position, so the previous one equals its own.
    EXPECT_FLOAT_EQ(10.0F, touch.previousX);
    EXPECT_FLOAT_EQ(20.0F, touch.previousY);
    EXPECT_EQ(1, touch.tapCount);
    EXPECT_EQ((std::vector<uint64_t>{7}), all);

    // Nothing was held back, so this hands over nothing, but it starts a new frame and lets the
    // lift below go through directly.
    EXPECT_TRUE(tracker.BeginFrame().empty());
    ASSERT_TRUE(tracker.Update(7, iphone::kTouchMoved, 15.0F, 25.0F, 1.1, touch, all));
    EXPECT_FLOAT_EQ(10.0F, touch.previousX);
    EXPECT_FLOAT_EQ(20.0F, touch.previousY);
    EXPECT_FLOAT_EQ(15.0F, touch.x);
    EXPECT_DOUBLE_EQ(1.1, touch.timestamp);

    ASSERT_TRUE(tracker.Update(7, iphone::kTouchEnded, 16.0F, 26.0F, 1.2, touch, all));
    // The previous position is that of the last accepted report, the move to 15, and not that of
    // the touch down.
    EXPECT_FLOAT_EQ(15.0F, touch.previousX);
    // A finger that lifts is still in the set of the callback that reports it.
    EXPECT_EQ((std::vector<uint64_t>{7}), all);
    EXPECT_FALSE(tracker.IsDown(7));
}

TEST(TouchTracker, RefusesReportsThatDoNotFitTheFinger)
{
    TouchTracker tracker;
    TorvuPlatformTouch touch;
    std::vector<uint64_t> all;
    // A finger that is not down can't move, lift or be cancelled. Once it is down, a second touch
    // down with the same id is refused too.
    EXPECT_FALSE(tracker.Update(1, iphone::kTouchMoved, 0.0F, 0.0F, 0.0, touch, all));
    EXPECT_FALSE(tracker.Update(1, iphone::kTouchEnded, 0.0F, 0.0F, 0.0, touch, all));
    EXPECT_FALSE(tracker.Update(1, iphone::kTouchCanceled, 0.0F, 0.0F, 0.0, touch, all));
    ASSERT_TRUE(tracker.Update(1, iphone::kTouchBegan, 0.0F, 0.0F, 0.0, touch, all));
    EXPECT_FALSE(tracker.Update(1, iphone::kTouchBegan, 5.0F, 5.0F, 0.1, touch, all));
}

TEST(TouchTracker, QuickTapsAtOneSpotCountUp)
{
    const struct
    {
        // Seconds between the first tap's lift at 0.1 and the second touch down, so 0.25 starts
        // the second tap at 0.35.
        double secondStart;
        float secondX;
        int expectedCount;
    } cases[] = {
        {0.25, 100.0F, 2},         // quick, same spot
        {0.25, 100.0F + 19.0F, 2}, // quick, near
        {0.25, 100.0F + 40.0F, 1}, // quick, elsewhere
        {0.70, 100.0F, 1},         // slow
    };
    for (const auto& test : cases)
    {
        TouchTracker tracker;
        TorvuPlatformTouch touch;
        std::vector<uint64_t> all;
        tracker.Update(1, iphone::kTouchBegan, 100.0F, 100.0F, 0.0, touch, all);
        tracker.BeginFrame();
        tracker.Update(1, iphone::kTouchEnded, 100.0F, 100.0F, 0.1, touch, all);
        // The second tap comes with another id, so the count has to follow from time and place
        // rather than from the finger. A distance of 19 still counts as the same spot and 40 does
        // not.
        ASSERT_TRUE(tracker.Update(2, iphone::kTouchBegan, test.secondX, 100.0F, 0.1 + test.secondStart, touch, all));
        EXPECT_EQ(test.expectedCount, touch.tapCount) << test.secondStart << " " << test.secondX;
        tracker.BeginFrame();
        ASSERT_TRUE(tracker.Update(2, iphone::kTouchEnded, test.secondX, 100.0F, 0.2 + test.secondStart, touch, all));
        // The count settled at the touch down stays with the finger until it lifts.
        EXPECT_EQ(test.expectedCount, touch.tapCount);
    }
}

TEST(TouchTracker, TwoFingersShareTheCompleteSet)
{
    TouchTracker tracker;
    TorvuPlatformTouch touch;
    std::vector<uint64_t> all;
    tracker.Update(3, iphone::kTouchBegan, 0.0F, 0.0F, 0.0, touch, all);
    tracker.Update(9, iphone::kTouchBegan, 50.0F, 0.0F, 0.0, touch, all);
    EXPECT_EQ((std::vector<uint64_t>{3, 9}), all);
    // Without a new frame the lift of finger 3 would be held back, and the finger would still be
    // in the set when 9 moves.
    tracker.BeginFrame();
    tracker.Update(3, iphone::kTouchEnded, 0.0F, 0.0F, 0.1, touch, all);
    EXPECT_EQ((std::vector<uint64_t>{3, 9}), all);
    tracker.Update(9, iphone::kTouchMoved, 60.0F, 0.0F, 0.2, touch, all);
    EXPECT_EQ((std::vector<uint64_t>{9}), all);
}

TEST(TouchTracker, CancelAllLiftsEveryFingerWhereItWas)
{
    TouchTracker tracker;
    TorvuPlatformTouch touch;
    std::vector<uint64_t> all;
    tracker.Update(4, iphone::kTouchBegan, 1.0F, 2.0F, 0.0, touch, all);
    tracker.Update(4, iphone::kTouchMoved, 3.0F, 4.0F, 0.1, touch, all);
    tracker.Update(5, iphone::kTouchBegan, 8.0F, 9.0F, 0.1, touch, all);
    // Gives one record for each finger that is down, at its last reported position and with the
    // time passed in. Finger 4 is therefore cancelled at its moved position (3, 4), not at (1, 2)
    // where it began.
    const std::vector<TorvuPlatformTouch> cancelled = tracker.CancelAll(0.5);
    ASSERT_EQ(2u, cancelled.size());
    EXPECT_EQ(4u, cancelled[0].id);
    EXPECT_EQ(iphone::kTouchCanceled, cancelled[0].phase);
    EXPECT_FLOAT_EQ(3.0F, cancelled[0].x);
    EXPECT_FLOAT_EQ(4.0F, cancelled[0].y);
    EXPECT_DOUBLE_EQ(0.5, cancelled[1].timestamp);
    EXPECT_FALSE(tracker.IsDown(4));
    EXPECT_FALSE(tracker.IsDown(5));
    // The fingers are gone after the first call, so a second one has nothing left to cancel.
    EXPECT_TRUE(tracker.CancelAll(0.6).empty());
}

// Phases of the records a frame hands on: those held back from the frame
// before, then the frame's own reports that were not held back.
namespace
{
// One report to feed in during the given frame. Reports of the same frame are fed in the order of
// the list.
struct FrameReport
{
    int frame;
    uint64_t id;
    iphone::TouchPhase phase;
};

// Plays the reports through a fresh tracker and returns, frame by frame, the id and phase of what
// came out. If tapCounts is given, it collects the tap count of each lift in order of delivery.
std::vector<std::vector<std::pair<uint64_t, int>>> Deliver(const std::vector<FrameReport>& reports, int frames,
                                                           std::vector<int32_t>* tapCounts = nullptr)
{
    TouchTracker tracker;
    std::vector<std::vector<std::pair<uint64_t, int>>> delivered(frames);
    for (int frame = 0; frame < frames; frame++)
    {
        // Has to run before the frame's own reports, so that a held-back lift comes out ahead of a
        // new touch down of the same finger.
        for (const TouchTracker::Delivery& held : tracker.BeginFrame())
        {
            delivered[frame].push_back(std::make_pair(held.touch.id, static_cast<int>(held.touch.phase)));
            if (tapCounts != nullptr && held.touch.phase == iphone::kTouchEnded)
                tapCounts->push_back(held.touch.tapCount);
        }
        for (const FrameReport& report : reports)
        {
            if (report.frame != frame)
                continue;
            TorvuPlatformTouch touch;
            std::vector<uint64_t> all;
            // False means refused or held back. Nothing is noted now; a held-back report shows up
            // in a later frame's BeginFrame.
            if (tracker.Update(report.id, report.phase, 10.0F, 10.0F, frame * 0.1, touch, all))
            {
                delivered[frame].push_back(std::make_pair(touch.id, static_cast<int>(touch.phase)));
                if (tapCounts != nullptr && touch.phase == iphone::kTouchEnded)
                    tapCounts->push_back(touch.tapCount);
            }
        }
    }
    return delivered;
}
} // namespace

TEST(TouchTracker, FingerLiftedInTheFrameItCameDownInLiftsInTheNext)
{
    typedef std::vector<std::vector<std::pair<uint64_t, int>>> Frames;
    const int began = iphone::kTouchBegan;
    const int moved = iphone::kTouchMoved;
    const int ended = iphone::kTouchEnded;
    const int cancelled = iphone::kTouchCanceled;
    // In the double click, frame 0 delivers the first touch down and holds back the other three
    // reports. Frame 1 delivers the first lift and the second touch down, which makes the second
    // lift wait once more, until frame 2.
    const struct
    {
        const char* name;
        std::vector<FrameReport> reports;
        Frames expected;
    } cases[] = {
        {"click inside one frame",
         {{0, 1, iphone::kTouchBegan}, {0, 1, iphone::kTouchEnded}},
         {{{1, began}}, {{1, ended}}, {}}},
        {"move and up inside the frame: the move goes now, the up waits",
         {{0, 1, iphone::kTouchBegan}, {0, 1, iphone::kTouchMoved}, {0, 1, iphone::kTouchEnded}},
         {{{1, began}, {1, moved}}, {{1, ended}}, {}}},
        {"cancelled inside the frame",
         {{0, 1, iphone::kTouchBegan}, {0, 1, iphone::kTouchCanceled}},
         {{{1, began}}, {{1, cancelled}}, {}}},
        {"a slower click is not held back",
         {{0, 1, iphone::kTouchBegan}, {1, 1, iphone::kTouchEnded}},
         {{{1, began}}, {{1, ended}}, {}}},
        {"a double click inside one frame is two taps over three frames",
         {{0, 1, iphone::kTouchBegan},
          {0, 1, iphone::kTouchEnded},
          {0, 1, iphone::kTouchBegan},
          {0, 1, iphone::kTouchEnded}},
         {{{1, began}}, {{1, ended}, {1, began}}, {{1, ended}}}},
        {"another finger is not held up by a held-back one",
         {{0, 1, iphone::kTouchBegan}, {0, 1, iphone::kTouchEnded}, {0, 2, iphone::kTouchBegan}},
         {{{1, began}, {2, began}}, {{1, ended}}, {}}},
    };
    // Three frames are enough for the double click, and in the other cases the empty last frame
    // shows that nothing is delivered twice.
    for (const auto& test : cases)
        EXPECT_EQ(test.expected, Deliver(test.reports, 3)) << test.name;
}

TEST(TouchTracker, EveryClickInsideAFrameIsATap)
{
    std::vector<int32_t> tapCounts;
    Deliver({{0, 1, iphone::kTouchBegan},
             {0, 1, iphone::kTouchEnded},
             {0, 1, iphone::kTouchBegan},
             {0, 1, iphone::kTouchEnded}},
            3, &tapCounts);
    // Holding reports back must not lose the tap count: the second lift still counts as 2 although
    // it arrives two frames later.
    EXPECT_EQ((std::vector<int32_t>{1, 2}), tapCounts);
}

TEST(TouchTracker, CancelAllDropsHeldBackReports)
{
    TouchTracker tracker;
    TorvuPlatformTouch touch;
    std::vector<uint64_t> all;
    ASSERT_TRUE(tracker.Update(1, iphone::kTouchBegan, 1.0F, 2.0F, 0.0, touch, all));
    // False because the lift is held back, not refused, so the finger still counts as down.
    // CancelAll then gives a single cancellation, and the lift must not follow it in the next
    // frame.
    EXPECT_FALSE(tracker.Update(1, iphone::kTouchEnded, 1.0F, 2.0F, 0.0, touch, all));
    EXPECT_TRUE(tracker.IsDown(1));
    EXPECT_EQ(1u, tracker.CancelAll(0.1).size());
    EXPECT_TRUE(tracker.BeginFrame().empty());
}
