#include <gtest/gtest.h>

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
    EXPECT_FLOAT_EQ(10.0F, touch.previousX);
    EXPECT_FLOAT_EQ(20.0F, touch.previousY);
    EXPECT_EQ(1, touch.tapCount);
    EXPECT_EQ((std::vector<uint64_t>{7}), all);

    ASSERT_TRUE(tracker.Update(7, iphone::kTouchMoved, 15.0F, 25.0F, 1.1, touch, all));
    EXPECT_FLOAT_EQ(10.0F, touch.previousX);
    EXPECT_FLOAT_EQ(20.0F, touch.previousY);
    EXPECT_FLOAT_EQ(15.0F, touch.x);
    EXPECT_DOUBLE_EQ(1.1, touch.timestamp);

    ASSERT_TRUE(tracker.Update(7, iphone::kTouchEnded, 16.0F, 26.0F, 1.2, touch, all));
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
        tracker.Update(1, iphone::kTouchEnded, 100.0F, 100.0F, 0.1, touch, all);
        ASSERT_TRUE(tracker.Update(2, iphone::kTouchBegan, test.secondX, 100.0F, 0.1 + test.secondStart, touch, all));
        EXPECT_EQ(test.expectedCount, touch.tapCount) << test.secondStart << " " << test.secondX;
        ASSERT_TRUE(tracker.Update(2, iphone::kTouchEnded, test.secondX, 100.0F, 0.2 + test.secondStart, touch, all));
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
    const std::vector<TorvuPlatformTouch> cancelled = tracker.CancelAll(0.5);
    ASSERT_EQ(2u, cancelled.size());
    EXPECT_EQ(4u, cancelled[0].id);
    EXPECT_EQ(iphone::kTouchCanceled, cancelled[0].phase);
    EXPECT_FLOAT_EQ(3.0F, cancelled[0].x);
    EXPECT_FLOAT_EQ(4.0F, cancelled[0].y);
    EXPECT_DOUBLE_EQ(0.5, cancelled[1].timestamp);
    EXPECT_FALSE(tracker.IsDown(4));
    EXPECT_FALSE(tracker.IsDown(5));
    EXPECT_TRUE(tracker.CancelAll(0.6).empty());
}
