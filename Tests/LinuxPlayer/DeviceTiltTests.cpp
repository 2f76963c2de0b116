#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlatformDependent/LinuxPlayer/AccelerometerWatchdog.h"
#include "PlatformDependent/LinuxPlayer/DeviceTilt.h"
#include "Tests/TestSupport/LogCapture.h"

TEST(DeviceTilt, ControlsGiveTheAccelerationOfATiltedPhone)
{
    const float lean = -std::sqrt(0.75F);
    const struct
    {
        PresentationTurn turn;
        TiltControls controls;
        Vector3f expected;
    } cases[] = {
        {kPresentationUpright, {}, Vector3f(0.0F, 0.0F, -1.0F)},
        {kPresentationUpright, {false, true, false, false, 0.0F, 0.0F}, Vector3f(0.5F, 0.0F, lean)},
        {kPresentationUpright, {true, false, false, false, 0.0F, 0.0F}, Vector3f(-0.5F, 0.0F, lean)},
        {kPresentationUpright, {false, false, true, false, 0.0F, 0.0F}, Vector3f(0.0F, 0.5F, lean)},
        {kPresentationUpright, {true, true, true, true, 0.0F, 0.0F}, Vector3f(0.0F, 0.0F, -1.0F)},
        // The pad's y points down; pushing the stick up tilts forward.
        {kPresentationUpright, {false, false, false, false, 0.0F, -0.6F}, Vector3f(0.0F, 0.6F, -0.8F)},
        // Past full tilt the values clamp and nothing is left for z.
        {kPresentationUpright, {false, true, false, false, 1.0F, 0.0F}, Vector3f(1.0F, 0.0F, 0.0F)},
        {kPresentationUpright, {false, true, true, false, 0.0F, 0.0F}, Vector3f(0.5F, 0.5F, -std::sqrt(0.5F))},
        // On its side, as the window shows the game: the picture's right is
        // the phone's -y, its top the phone's +x.
        {kPresentationLandscape, {}, Vector3f(0.0F, 0.0F, -1.0F)},
        {kPresentationLandscape, {false, true, false, false, 0.0F, 0.0F}, Vector3f(0.0F, -0.5F, lean)},
        {kPresentationLandscape, {true, false, false, false, 0.0F, 0.0F}, Vector3f(0.0F, 0.5F, lean)},
        {kPresentationLandscape, {false, false, true, false, 0.0F, 0.0F}, Vector3f(0.5F, 0.0F, lean)},
        {kPresentationLandscape, {false, false, false, true, 0.0F, 0.0F}, Vector3f(-0.5F, 0.0F, lean)},
        {kPresentationLandscape, {false, true, true, false, 0.0F, 0.0F}, Vector3f(0.5F, -0.5F, -std::sqrt(0.5F))},
        {kPresentationLandscape, {false, false, false, false, 0.6F, 0.0F}, Vector3f(0.0F, -0.6F, -0.8F)},
        {kPresentationLandscape, {false, false, false, false, 0.0F, -0.6F}, Vector3f(0.6F, 0.0F, -0.8F)},
        {kPresentationLandscape, {false, true, false, false, 1.0F, 0.0F}, Vector3f(0.0F, -1.0F, 0.0F)},
    };
    for (const auto& test : cases)
    {
        const Vector3f tilt = ComputeTilt(test.controls, test.turn);
        EXPECT_NEAR(test.expected.x, tilt.x, 1e-5F) << &test - cases;
        EXPECT_NEAR(test.expected.y, tilt.y, 1e-5F) << &test - cases;
        EXPECT_NEAR(test.expected.z, tilt.z, 1e-5F) << &test - cases;
    }
}

// The game's board steers by the tilt across the landscape picture, the
// negative of the phone's y, and ignores tilt within 0.2 of level (its dead
// band); the ride camera leans by the same axis. In the window the right
// arrow must carve right and the left arrow left, and the up and down arrows
// must not steer at all.
TEST(DeviceTilt, ArrowsInTheWindowSteerTheBoardTheirWay)
{
    const float deadBand = 0.2F;
    const auto steer = [](const TiltControls& controls) { return -ComputeTilt(controls, kPresentationLandscape).y; };
    EXPECT_GT(steer({false, true, false, false, 0.0F, 0.0F}), deadBand);
    EXPECT_LT(steer({true, false, false, false, 0.0F, 0.0F}), -deadBand);
    EXPECT_EQ(0.0F, steer({false, false, true, false, 0.0F, 0.0F}));
    EXPECT_EQ(0.0F, steer({false, false, false, true, 0.0F, 0.0F}));
    // A pad's stick pushed right steers right too.
    EXPECT_GT(steer({false, false, false, false, 0.5F, 0.0F}), deadBand);
}

TEST(DeviceTilt, WithoutDevicesEveryFrameAfterTheFirstReportsTheHeldTilt)
{
    const Vector3f flat(0.0F, 0.0F, -1.0F);
    const Vector3f leaning(0.5F, 0.0F, -std::sqrt(0.75F));
    // Per frame: whether a sample came from elsewhere (and which), whether
    // the source is registered, and what the frame reports on its own.
    const struct
    {
        bool arrives;
        Vector3f arrived;
        bool registered;
        bool reports;
        Vector3f expected;
    } frames[] = {
        {false, flat, true, false, flat},   // the first frame: not answering yet
        {false, flat, true, true, flat},    // nothing held: flat on its back
        {false, flat, true, true, flat},    // ... every frame
        {true, leaning, true, false, flat}, // the replay's own sample is the frame's
        {false, flat, true, true, leaning}, // then it is held
        {false, flat, false, false, flat},  // no receiver, no report
        {false, flat, true, true, leaning}, //
        {true, flat, true, false, flat},    //
        {false, flat, true, true, flat},    //
    };
    HeldTilt held;
    int frame = 0;
    for (const auto& test : frames)
    {
        frame++;
        if (test.arrives)
            held.Arrived(test.arrived);
        Vector3f sample(9.0F, 9.0F, 9.0F);
        ASSERT_EQ(test.reports, held.FrameSample(test.registered, sample)) << "frame " << frame;
        if (!test.reports)
            continue;
        EXPECT_NEAR(test.expected.x, sample.x, 1e-5F) << "frame " << frame;
        EXPECT_NEAR(test.expected.y, sample.y, 1e-5F) << "frame " << frame;
        EXPECT_NEAR(test.expected.z, sample.z, 1e-5F) << "frame " << frame;
    }
}

TEST(DeviceTilt, HeldTiltLetsTheWatchdogAskOnlyOnce)
{
    // As the shell runs it: the frame's sample, then the watchdog's check.
    HeldTilt held;
    AccelerometerWatchdog watchdog;
    StdoutCapture output;
    std::vector<int> forced;
    for (int tick = 1; tick <= 400; tick++)
    {
        Vector3f sample;
        if (held.FrameSample(true, sample))
            watchdog.OnSample();
        if (watchdog.Tick(true))
            forced.push_back(tick);
    }
    EXPECT_EQ(std::vector<int>{1}, forced);
    EXPECT_EQ("-> force accelerometer registration\n", output.Stop());
}
