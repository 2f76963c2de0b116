/*
 * Checks input replays from text to touches. ParseInputReplay turns text into a list of events or
 * an error with a line number, WriteInputReplay turns the list back into text, and LoadInputReplay
 * does the parsing for a file and logs what went wrong. InputReplayPlayer then hands out the
 * events tick by tick, and the results are read back through the iphone touch and acceleration
 * calls and through the mouse keys of the InputManager. The playback tests depend on the order of
 * calls inside a frame, which Step fixes.
 */
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Input/InputReplay.h"
#include "Runtime/Input/InputReplayPlayer.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"
#include "Tests/Input/InputTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/NamedPipe.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
// Passes the length of the string rather than relying on a terminator, so a zero byte inside the
// text reaches the parser. One of the refused cases needs this.
bool Parse(const std::string& text, InputReplay& replay, std::string& error)
{
    return ParseInputReplay(text.data(), text.size(), replay, error);
}

class InputReplayPlayback : public InputManagerTest
{
protected:
    // One frame of the player: the replay's tick, then the axes.
    void Step(InputReplayPlayer& player)
    {
        // Must come before the tick: it clears the down and up bits of the previous frame. Run
        // after the tick, it would wipe the bits the replay has just set, and the GetKeyDown and
        // GetKeyUp checks after a Step would fail.
        Input().InputEndFrame();
        player.Tick();
        Input().ProcessInput(1.0F / 60.0F);
    }
};
} // namespace

TEST(InputReplay, ReadsTouchesAndTilt)
{
    // Besides the events this covers the layout rules: comments and blank lines around the header,
    // a tab as separator, a trailing comment, a CRLF line end, two events with the same time and a
    // last line without a newline.
    const std::string text = "# a tap while the device lies flat\n"
                             "torvu-input-replay 1\n"
                             "\n"
                             "0 tilt 0 0 -1\n"
                             "0.010 touch 1 began 160 240\n"
                             "0.02\ttouch 1 moved 161.5 -2e1 2   # dragged up\r\n"
                             "0.05 touch 1 ended 161.5 -20\n"
                             "0.05 touch 18446744073709551615 began 0 0 0";
    InputReplay replay;
    std::string error;
    ASSERT_TRUE(Parse(text, replay, error)) << error;
    ASSERT_EQ(5u, replay.events.size());

    EXPECT_EQ(InputReplayEvent::kTilt, replay.events[0].kind);
    EXPECT_EQ(Vector3f(0, 0, -1), replay.events[0].acceleration);
    EXPECT_EQ(4, replay.events[0].line);

    const InputReplayEvent& moved = replay.events[2];
    EXPECT_EQ(InputReplayEvent::kTouch, moved.kind);
    EXPECT_EQ(0.02, moved.time);
    EXPECT_EQ(1u, moved.finger);
    EXPECT_EQ(iphone::kTouchMoved, moved.phase);
    EXPECT_EQ(161.5F, moved.x);
    // Written as -2e1: exponents and negative positions are allowed.
    EXPECT_EQ(-20.0F, moved.y);
    EXPECT_EQ(2, moved.tapCount);
    // Without a tap count the event gets 1, while a written 0, as in the last event, is kept.
    EXPECT_EQ(1, replay.events[1].tapCount);
    // The largest 64-bit unsigned value. One more is refused in the next test, so the parser must
    // notice overflow instead of wrapping to 0.
    EXPECT_EQ(18446744073709551615u, replay.events[4].finger);
    EXPECT_EQ(0, replay.events[4].tapCount);
}

TEST(InputReplay, RefusesWhatItCannotRead)
{
    const std::string header = "torvu-input-replay 1\n";
    const struct
    {
        // A std::string, because one case holds a zero byte. That case gives its length, 14,
        // explicitly; built from the literal alone it would end at the zero byte.
        std::string text;
        // The full message with its line number. strtod would take "inf", "nan", "+1" and "0x10",
        // so the parser has to be stricter than that. The line of 1025 '#' shows that the length
        // limit applies to comments too.
        const char* error;
    } cases[] = {
        {"", "line 0: the replay has no \"torvu-input-replay 1\" header"},
        {"# nothing\n\n", "line 2: the replay has no \"torvu-input-replay 1\" header"},
        {"torvu-input-replay\n", "line 1: expected the header \"torvu-input-replay 1\""},
        {"torvu-input-replay 2\n", "line 1: version 2 is not supported"},
        {"0 tilt 0 0 1\n", "line 1: expected the header \"torvu-input-replay 1\""},
        {header + "-1 tilt 0 0 1\n", "line 2: the time must be a non-negative decimal number"},
        {header + "inf tilt 0 0 1\n", "line 2: the time must be a non-negative decimal number"},
        {header + "nan tilt 0 0 1\n", "line 2: the time must be a non-negative decimal number"},
        {header + "+1 tilt 0 0 1\n", "line 2: the time must be a non-negative decimal number"},
        {header + "1e999 tilt 0 0 1\n", "line 2: the time must be a non-negative decimal number"},
        {header + "0x10 tilt 0 0 1\n", "line 2: the time must be a non-negative decimal number"},
        {header + "2 tilt 0 0 1\n1 tilt 0 0 1\n", "line 3: the time goes backwards"},
        {header + "1 shake 0 0 1\n", "line 2: expected \"touch\" or \"tilt\" after the time"},
        {header + "1\n", "line 2: expected \"touch\" or \"tilt\" after the time"},
        {header + "1 tilt 0 0\n", "line 2: expected <time> tilt <x> <y> <z>"},
        {header + "1 tilt 0 0 1001\n", "line 2: the tilt must be three decimal numbers of at most 1000"},
        {header + "1 tilt 0 0 a\n", "line 2: the tilt must be three decimal numbers of at most 1000"},
        {header + "1 touch 1 began 0\n", "line 2: expected <time> touch <finger> <phase> <x> <y> [<tap count>]"},
        {header + "1 touch -1 began 0 0\n", "line 2: the finger must be a number from 0 to 18446744073709551615"},
        {header + "1 touch 18446744073709551616 began 0 0\n",
         "line 2: the finger must be a number from 0 to 18446744073709551615"},
        {header + "1 touch 1 Began 0 0\n", "line 2: the phase must be began, moved, stationary, ended or cancelled"},
        {header + "1 touch 1 began 0 1e7\n", "line 2: the position must be two decimal numbers of at most 1e6"},
        {header + "1 touch 1 began 0 0 1001\n", "line 2: the tap count must be a number from 0 to 1000"},
        {header + "1 touch 1 began 0 0 -1\n", "line 2: the tap count must be a number from 0 to 1000"},
        {header + "1 touch 1 moved 0 0\n", "line 2: finger 1 is not down"},
        {header + "1 touch 1 began 0 0\n2 touch 1 began 0 0\n", "line 3: finger 1 begins while it is down"},
        {header + "1 touch 1 began 0 0\n2 touch 1 ended 0 0\n3 touch 1 ended 0 0\n", "line 4: finger 1 is not down"},
        {header + "1 tilt 0 0 1 0 0 0 0 0\n", "line 2: too many fields"},
        {header + std::string(1025, '#') + "\n", "line 2: the line is longer than 1024 bytes"},
        {header + std::string("1 tilt 0\0 0 1\n", 14),
         "line 2: the tilt must be three decimal numbers of at most 1000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        InputReplay replay;
        // Filled beforehand so that the empty list at the end shows that a failed parse clears the
        // replay, including events from an earlier use.
        replay.events.resize(3);
        std::string error;
        EXPECT_FALSE(Parse(c.text, replay, error));
        EXPECT_EQ(c.error, error);
        EXPECT_TRUE(replay.events.empty());
    }
}

TEST(InputReplay, WrittenReplaysReadBackTheSame)
{
    // Values that short output would spoil: 0.016666666666666666 needs its many digits to come
    // back as the same double. The positions 1e6 and -1e6 lie exactly on the limit and must be
    // accepted.
    const std::string text = "torvu-input-replay 1\n"
                             "0 tilt 0.1 -0.30000001 1e-7\n"
                             "0.016666666666666666 touch 3 began 123.456 78.9 2\n"
                             "0.1 touch 3 stationary 123.456 78.9\n"
                             "0.2 touch 3 cancelled 1e6 -1e6\n";
    InputReplay first;
    std::string error;
    ASSERT_TRUE(Parse(text, first, error)) << error;
    const std::string written = WriteInputReplay(first);
    InputReplay second;
    ASSERT_TRUE(Parse(written, second, error)) << error << "\n" << written;
    ASSERT_EQ(first.events.size(), second.events.size());
    for (size_t i = 0; i < first.events.size(); i++)
    {
        const InputReplayEvent& a = first.events[i];
        const InputReplayEvent& b = second.events[i];
        // Every field is compared exactly, whatever the kind of event, so the fields a tilt does
        // not use must also have fixed values.
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.time, b.time);
        EXPECT_EQ(a.finger, b.finger);
        EXPECT_EQ(a.phase, b.phase);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.tapCount, b.tapCount);
        EXPECT_EQ(a.acceleration, b.acceleration);
    }
    // Writing the reread replay gives the same text, so repeated saving does not drift.
    EXPECT_EQ(written, WriteInputReplay(second));
}

TEST(InputReplay, LoadingAFileReportsItsPath)
{
    TempFolder folder("torvu-replay");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "replay";
    TempFolder::WriteFile(path, "torvu-input-replay 1\n1 tilt 0 0 1\n0 tilt 0 0 1\n");

    LogCapture log;
    InputReplay replay;
    EXPECT_FALSE(LoadInputReplay(path, replay));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(std::string("The input replay '") + path + "' is not valid: line 3: the time goes backwards",
              log.Entries()[0].message);
    EXPECT_EQ(kError, log.Entries()[0].mode);
    unlink(path.c_str());

    // The file is gone now. Clearing first makes the count below cover the second load alone.
    log.Clear();
    EXPECT_FALSE(LoadInputReplay(path, replay));
    EXPECT_EQ(1u, log.Count());
}

TEST(InputReplay, LoadingSaysWhatIsWrongWithThePath)
{
    TempFolder folder("torvu-replay-paths");
    ASSERT_FALSE(folder.Path().empty());
    // Serves two cases: as an empty file, and as a parent in "empty/replay", where a file stands
    // in place of a folder. The latter is reported as not existing.
    TempFolder::WriteFile(folder / "empty", "");
    folder.MakeFolder("folder");
    const std::string pipe = folder / "pipe";
    ASSERT_TRUE(MakeNamedPipe(pipe));
    const struct
    {
        std::string path;
        std::string expected;
    } cases[] = {
        {folder / "missing", "The input replay '" + (folder / "missing") + "' does not exist."},
        {folder / "empty/replay", "The input replay '" + (folder / "empty/replay") + "' does not exist."},
        {folder / "folder", "The input replay '" + (folder / "folder") + "' is a folder, not a file."},
        {folder / "empty", "The input replay '" + (folder / "empty") + "' is empty."},
        // Nobody writes to the pipe: opening it plainly would wait forever.
        {pipe, "The input replay '" + pipe + "' is not a regular file."},
        {"/dev/zero", "The input replay '/dev/zero' is not a regular file."},
    };
    for (const auto& test : cases)
    {
        LogCapture log;
        InputReplay replay;
        // Starts as true, so the false expected below can only come from a load that ran and
        // failed.
        bool loaded = true;
        // The load runs under a helper that reports if it got stuck on the pipe, so a blocking
        // open fails this check instead of hanging the tests.
        EXPECT_TRUE(RunWithoutWaitingOnPipe(pipe, [&] { loaded = LoadInputReplay(test.path, replay); }))
            << test.path << " waited on the pipe";
        EXPECT_FALSE(loaded) << test.path;
        // Guards the access to the first entry, and checks that a failure is logged once only.
        ASSERT_EQ(1u, log.Count()) << test.path;
        EXPECT_EQ(test.expected, log.Entries()[0].message);
    }
}

TEST(InputReplay, LoadingSaysAFileCannotBeRead)
{
    // Root reads any file, whatever its mode.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads any file: no file here is unreadable";
    TempFolder folder("torvu-replay-locked");
    ASSERT_FALSE(folder.Path().empty());
    const std::string locked = folder / "locked";
    // The content is a valid header, so the missing read permission is the only thing wrong with
    // the file.
    TempFolder::WriteFile(locked, "torvu-input-replay 1\n");
    ASSERT_EQ(0, chmod(locked.c_str(), 0));

    LogCapture log;
    InputReplay replay;
    EXPECT_FALSE(LoadInputReplay(locked, replay));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The input replay '" + locked + "' can't be read: Permission denied", log.Entries()[0].message);
}

TEST_F(InputReplayPlayback, FeedsTheReplayFrameByFrame)
{
    // At 60 ticks a second: tick k runs at k/60 s and takes what is due by then.
    const std::string text = "torvu-input-replay 1\n"
                             "0.000 tilt 0 0 -1\n"
                             "0.010 touch 1 began 100 400\n" // tick 1 (0.0167)
                             "0.010 touch 2 began 200 400\n"
                             "0.020 touch 1 moved 110 400\n" // tick 2 (0.0333)
                             "0.025 tilt 0.5 0 -1\n"
                             "0.030 touch 1 moved 120 390\n"
                             "0.040 touch 3 began 300 100\n" // tick 3 (0.05)
                             "0.060 touch 1 ended 120 390\n" // tick 4 (0.0667)
                             "0.060 touch 2 ended 200 400\n"
                             "0.060 touch 3 ended 300 100\n";
    InputReplay replay;
    std::string error;
    ASSERT_TRUE(ParseInputReplay(text.data(), text.size(), replay, error)) << error;
    InputReplayPlayer player(replay, 1.0 / 60.0, 100.0);

    // Tick 0: only the tilt.
    Step(player);
    // At time 0 only the event at 0.000 is due; the touches at 0.010 wait for the next tick.
    EXPECT_EQ(0, iphone::GetTouchCount());
    EXPECT_EQ(Vector3f(0, 0, -1), iphone::GetAcceleration());
    EXPECT_FALSE(player.IsFinished());

    // Tick 1: two fingers began.
    Step(player);
    ASSERT_EQ(2, iphone::GetTouchCount());
    iphone::Touch touch;
    ASSERT_TRUE(iphone::GetTouch(0, touch));
    EXPECT_EQ(iphone::kTouchBegan, touch.phase);
    // The replay's y runs the other way from the touch position: 400 in the text reads as 80, the
    // two adding up to 480.
    EXPECT_EQ(Vector2f(100, 80), touch.pos);
    EXPECT_TRUE(Input().GetKey(kMouseButtonKeyCode));
    EXPECT_TRUE(Input().GetKey(kMouseButtonKeyCode + 1));
    // The mouse sits midway between the two fingers: (100 + 200) / 2 = 150.
    EXPECT_EQ(Vector2f(150, 80), Input().GetMousePosition());

    // Tick 2: finger 1 moved twice; finger 2 did not move.
    Step(player);
    ASSERT_TRUE(iphone::GetTouch(0, touch));
    EXPECT_EQ(iphone::kTouchMoved, touch.phase);
    // Both moves are added up: x goes from 100 to 120, and y from 400 to 390 in the text, which is
    // 10 upwards after the flip.
    EXPECT_EQ(Vector2f(20, 10), touch.deltaPos);
    // Taken from the event times, 0.030 - 0.010, not from the tick length of about 0.0167.
    EXPECT_NEAR(0.02F, touch.deltaTime, 1e-5F);
    ASSERT_TRUE(iphone::GetTouch(1, touch));
    // A finger that stays down without an event is still reported, as stationary.
    EXPECT_EQ(iphone::kTouchStationary, touch.phase);
    EXPECT_EQ(1, iphone::GetAccelerationCount());
    iphone::Acceleration sample;
    ASSERT_TRUE(iphone::GetAcceleration(0, sample));
    EXPECT_EQ(Vector3f(0.5F, 0, -1), sample.acc);
    // Measured from the previous tilt in the replay, 0.025 - 0.000, even though the two were
    // delivered two ticks apart.
    EXPECT_NEAR(0.025F, sample.deltaTime, 1e-5F);

    // Tick 3: a third finger holds mouse 2.
    Step(player);
    EXPECT_EQ(3, iphone::GetTouchCount());
    EXPECT_TRUE(Input().GetKeyDown(kMouseButtonKeyCode + 2));

    // Tick 4: all lift together.
    Step(player);
    // A finger that ended still counts in the frame it ends, so that its end can be seen; the
    // extra step at the end of the test shows it gone.
    EXPECT_EQ(3, iphone::GetTouchCount());
    for (int key = kMouseButtonKeyCode; key < kMouseButtonKeyCode + 3; key++)
        EXPECT_TRUE(Input().GetKeyUp(key)) << key;
    EXPECT_TRUE(player.IsFinished());
    // Ticks 0 to 4 have run, which makes five.
    EXPECT_EQ(5, player.GetTickCount());

    // Stepping past the last event is allowed and lets the ended touches go away.
    Step(player);
    EXPECT_EQ(0, iphone::GetTouchCount());
}

TEST_F(InputReplayPlayback, DownAndUpAtOneInstantIsATap)
{
    // Down and up written with one time: the up waits a frame, so the input
    // system sees the finger begin and then end, whatever comes with them.
    const std::string text = "torvu-input-replay 1\n"
                             "0.010 touch 1 began 160 240\n"
                             "0.010 touch 1 ended 160 240\n"
                             "0.010 tilt 0.5 0 -1\n"
                             "0.090 touch 2 began 10 10\n"
                             "0.090 touch 2 ended 10 10\n";
    InputReplay replay;
    std::string error;
    ASSERT_TRUE(ParseInputReplay(text.data(), text.size(), replay, error)) << error;
    InputReplayPlayer player(replay, 1.0 / 60.0, 0.0);

    Step(player); // 0.0: nothing due
    EXPECT_EQ(0, iphone::GetTouchCount());

    Step(player); // 0.0167: the down
    ASSERT_EQ(1, iphone::GetTouchCount());
    iphone::Touch touch;
    ASSERT_TRUE(iphone::GetTouch(0, touch));
    EXPECT_EQ(iphone::kTouchBegan, touch.phase);
    EXPECT_TRUE(Input().GetKeyDown(kMouseButtonKeyCode));
    // The tilt was due at 0.010 as well, but it stands behind the held up in the list. Events keep
    // their order, so it waits too.
    EXPECT_EQ(0, player.GetTiltSampleCount());

    Step(player); // 0.0333: the up, then what came after it
    ASSERT_EQ(1, iphone::GetTouchCount());
    ASSERT_TRUE(iphone::GetTouch(0, touch));
    EXPECT_EQ(iphone::kTouchEnded, touch.phase);
    EXPECT_EQ(1, touch.tapCount);
    EXPECT_TRUE(Input().GetKeyUp(kMouseButtonKeyCode));
    EXPECT_EQ(1, player.GetTiltSampleCount());
    EXPECT_EQ(Vector3f(0.5F, 0, -1), player.GetLastTilt());

    // Tick 5 runs at 0.0833, too early for the second tap at 0.090; tick 6 at 0.1 takes its down.
    for (int tick = 3; tick <= 6; tick++)
        Step(player);
    // Index 0 is a place in the current list, not a finger number: finger 1 has gone, so this is
    // finger 2.
    ASSERT_TRUE(iphone::GetTouch(0, touch));
    EXPECT_EQ(iphone::kTouchBegan, touch.phase);
    Step(player);
    ASSERT_TRUE(iphone::GetTouch(0, touch));
    EXPECT_EQ(iphone::kTouchEnded, touch.phase);
    // The player is finished only once the held up has been delivered as well, at tick 7.
    EXPECT_TRUE(player.IsFinished());
}
