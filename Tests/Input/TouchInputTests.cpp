/*
 * Drives the touch input code with made-up platform callbacks and checks what scripts, the
 * simulated mouse and the GUI event queue see. A test sends batches of touches, calls Tick to move
 * to the next event frame, then reads the results. Several batches sent between two ticks merge
 * into one report per slot, so where a Tick stands is part of what is tested. Platform finger ids
 * are mapped to small slot numbers, and y is flipped from top-down to bottom-up. Acceleration
 * samples, device orientation, record layout and the shell's entry points are covered as well.
 */
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchEntryPoints.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Input/InputTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Mouse buttons have consecutive key codes, and the simulated mouse presses as many of them as
// there are fingers down.
const int kMouse0 = kMouseButtonKeyCode;
const int kMouse1 = kMouseButtonKeyCode + 1;
const int kMouse2 = kMouseButtonKeyCode + 2;

class TouchInput : public InputManagerTest
{
protected:
    // One platform callback; `all` lists every finger the platform knows.
    void Send(const std::vector<TorvuPlatformTouch>& touches, const std::vector<uint64_t>& all)
    {
        // A finger that is being tracked but missing from `all` is treated as stale, so tests have
        // to list resting fingers too, even when they send no touch for them.
        iphone::OnProcessTouchEvents(touches.data(), touches.size(), all.data(), all.size());
    }

    // Collects the current frame's touches and also checks that reading one past the last index is
    // refused.
    std::vector<iphone::Touch> Touches()
    {
        std::vector<iphone::Touch> touches(static_cast<size_t>(iphone::GetTouchCount()));
        for (size_t i = 0; i < touches.size(); i++)
            EXPECT_TRUE(iphone::GetTouch(static_cast<int>(i), touches[i]));
        iphone::Touch extra;
        EXPECT_FALSE(iphone::GetTouch(static_cast<int>(touches.size()), extra));
        return touches;
    }

    bool Held(int key) { return Input().GetKey(key); }
};

// Platform coordinates are y down from the top of a 480 pixel screen.
TorvuPlatformTouch Began(uint64_t id, float x, float y, double time)
{
    // The previous position equals the current one, so a begin carries no movement of its own.
    return MakeTouch(id, iphone::kTouchBegan, x, y, x, y, time);
}

// The movement comes from the difference between the two positions given here, so a chain of moves
// has to pass the last position on as the next from.
TorvuPlatformTouch Moved(uint64_t id, float x, float y, float fromX, float fromY, double time)
{
    return MakeTouch(id, iphone::kTouchMoved, x, y, fromX, fromY, time);
}

TorvuPlatformTouch Ended(uint64_t id, float x, float y, double time)
{
    return MakeTouch(id, iphone::kTouchEnded, x, y, x, y, time);
}
} // namespace

TEST_F(TouchInput, NothingBeforeTheFirstTouch)
{
    // The event frame counter starts at 1 and goes up by one with a Tick.
    EXPECT_EQ(1u, iphone::GetEventFrame());
    Tick();
    EXPECT_EQ(2u, iphone::GetEventFrame());
    EXPECT_EQ(0, iphone::GetTouchCount());
    EXPECT_FALSE(Held(kMouse0));
    EXPECT_TRUE(TakeGUIEvents().empty());
}

TEST_F(TouchInput, ATouchBeginsMovesAndIsStationary)
{
    Send({Began(7, 100, 400, 1.0)}, {7});
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    // The platform's id 7 does not reach scripts. They see the slot number, which is 0 for the
    // first finger.
    EXPECT_EQ(0, touches[0].id);
    EXPECT_EQ(iphone::kTouchBegan, touches[0].phase);
    // y is flipped on the 480 pixel screen: 480 - 400 = 80.
    EXPECT_EQ(Vector2f(100, 80), touches[0].pos);
    EXPECT_EQ(Vector2f(0, 0), touches[0].deltaPos);
    EXPECT_EQ(1, touches[0].tapCount);

    Send({Moved(7, 110, 390, 100, 400, 1.25)}, {7});
    Tick();
    touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(iphone::kTouchMoved, touches[0].phase);
    EXPECT_EQ(Vector2f(110, 90), touches[0].pos);
    // The finger went from 400 to 390 on the platform, which is up, so the flipped y grows by 10.
    // Delta time is 1.25 - 1.0 = 0.25.
    EXPECT_EQ(Vector2f(10, 10), touches[0].deltaPos);
    EXPECT_FLOAT_EQ(0.25F, touches[0].deltaTime);

    // No report between two ticks: stationary, no movement, same finger.
    Tick();
    touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(0, touches[0].id);
    EXPECT_EQ(iphone::kTouchStationary, touches[0].phase);
    EXPECT_EQ(Vector2f(0, 0), touches[0].deltaPos);
    EXPECT_EQ(Vector2f(110, 90), touches[0].pos);
    // Delta time is kept from the last report.
    EXPECT_FLOAT_EQ(0.25F, touches[0].deltaTime);
}

TEST_F(TouchInput, BeganAndEndedBetweenTicksIsReportedOnceAsEnded)
{
    Send({Began(1, 50, 50, 1.0)}, {1});
    Send({Ended(1, 50, 50, 1.01)}, {1});
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    // The end replaces the begin that arrived in the same frame, so a script sees no Began phase
    // for such a short tap.
    EXPECT_EQ(iphone::kTouchEnded, touches[0].phase);
    EXPECT_EQ(0, touches[0].id);

    Tick();
    // An ended touch is visible for one frame only.
    EXPECT_EQ(0, iphone::GetTouchCount());

    // The first callback of a later event frame frees the slot: the next
    // finger takes slot 0 again.
    Send({Began(2, 60, 60, 2.0)}, {2});
    Tick();
    touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(0, touches[0].id);
    EXPECT_EQ(iphone::kTouchBegan, touches[0].phase);
}

TEST_F(TouchInput, TheSameFingerBeganAgainAfterEndingTakesANewSlot)
{
    Send({Began(1, 50, 50, 1.0)}, {1});
    Send({Ended(1, 50, 50, 1.01)}, {1});
    Send({Began(1, 70, 70, 1.02)}, {1});
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    // Slot 0 still holds the ended touch that has not been reported yet, so the new touch goes to
    // slot 1 although the finger id is the same.
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(0, touches[0].id);
    EXPECT_EQ(iphone::kTouchEnded, touches[0].phase);
    EXPECT_EQ(1, touches[1].id);
    EXPECT_EQ(iphone::kTouchBegan, touches[1].phase);
}

TEST_F(TouchInput, MovesWithinOneFrameAccumulateAndABeganResets)
{
    Send({Began(1, 100, 100, 1.0)}, {1});
    Tick();
    Send({Moved(1, 105, 100, 100, 100, 1.1)}, {1});
    Send({Moved(1, 112, 97, 105, 100, 1.2)}, {1});
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(iphone::kTouchMoved, touches[0].phase);
    // The two moves add up: 5 + 7 = 12 in x, and 0 + 3 in y, since 100 to 97 is upwards. Their
    // times add up too, 0.1 + 0.1 = 0.2.
    EXPECT_EQ(Vector2f(12, 3), touches[0].deltaPos);
    EXPECT_NEAR(0.2F, touches[0].deltaTime, 1e-6F);

    Send({Moved(1, 120, 97, 112, 97, 1.3)}, {1});
    Send({MakeTouch(1, iphone::kTouchBegan, 130, 97, 130, 97, 1.4)}, {1});
    Tick();
    touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(iphone::kTouchBegan, touches[0].phase);
    // The begin throws away the 8 pixels that the move gathered earlier in the same frame.
    EXPECT_EQ(Vector2f(0, 0), touches[0].deltaPos);
}

TEST_F(TouchInput, AStationaryReportThenAMoveWithinOneFrameReadsMoved)
{
    Send({Began(1, 100, 100, 1.0)}, {1});
    Tick();
    // A stationary report must neither block the later move nor, when it comes last, overwrite the
    // Moved phase.
    Send({MakeTouch(1, iphone::kTouchStationary, 100, 100, 100, 100, 1.1)}, {1});
    Send({Moved(1, 104, 100, 100, 100, 1.2)}, {1});
    // A stationary report after the move does not hide it.
    Send({MakeTouch(1, iphone::kTouchStationary, 104, 100, 104, 100, 1.3)}, {1});
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(iphone::kTouchMoved, touches[0].phase);
    EXPECT_EQ(Vector2f(4, 0), touches[0].deltaPos);
}

TEST_F(TouchInput, ASeventeenthTouchIsIgnored)
{
    std::vector<TorvuPlatformTouch> touches;
    std::vector<uint64_t> all;
    // Ids 100 to 116 make 17 fingers for 16 slots. The x position repeats the id, so the loop
    // below can tell which finger landed in which slot.
    for (uint64_t id = 100; id < 117; id++)
    {
        touches.push_back(Began(id, static_cast<float>(id), 10, 1.0));
        all.push_back(id);
    }
    Send(touches, all);
    Tick();
    const std::vector<iphone::Touch> reported = Touches();
    // Slots are filled in the order sent, so fingers 100 to 115 are kept and 116 is the one
    // dropped.
    ASSERT_EQ(16u, reported.size());
    for (int i = 0; i < 16; i++)
    {
        EXPECT_EQ(i, reported[i].id);
        EXPECT_EQ(100.0F + i, reported[i].pos.x);
    }
    // The ignored finger is not cancelled as stale later on either.
    LogCapture log;
    // Finger 116 has no slot, so its move has nothing to update and must pass without a log entry.
    Send({Moved(116, 1, 1, 0, 0, 1.1)}, all);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(TouchInput, AStaleTouchIsCancelledAndReported)
{
    Send({Began(1, 10, 10, 1.0), Began(2, 20, 20, 1.0)}, {1, 2});
    Tick();
    LogCapture log;
    // Finger 1 vanished from the platform's set without an ended report.
    Send({Moved(2, 25, 20, 20, 20, 1.1)}, {2});
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Stale touch detected!", log.Entries()[0].message);
    EXPECT_EQ(kError, log.Entries()[0].mode);
    EXPECT_EQ("PlatformDependent/iPhonePlayer/iPhoneInputImpl", log.Entries()[0].file);
    EXPECT_EQ(183, log.Entries()[0].line);

    // Cancelled touches are no longer stationary.
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(iphone::kTouchMoved, touches[0].phase);
    // Finger 2 keeps slot 1 after slot 0 is gone. An id is therefore not the same as the index
    // passed to GetTouch.
    EXPECT_EQ(1, touches[0].id);
    // With one finger left only button 0 is held, whichever slot that finger has.
    EXPECT_FALSE(Held(kMouse1));
}

TEST_F(TouchInput, FingersHoldSimulatedMouseButtonsAtTheirMeanPosition)
{
    Send({Began(1, 10, 380, 1.0), Began(2, 30, 380, 1.0), Began(3, 50, 320, 1.0)}, {1, 2, 3});
    Tick();
    EXPECT_TRUE(Held(kMouse0));
    EXPECT_TRUE(Held(kMouse1));
    EXPECT_TRUE(Held(kMouse2));
    EXPECT_TRUE(Input().GetKeyDown(kMouse2));
    // The flipped y values are 100, 100 and 160. Their mean is 360 / 3 = 120, and the mean of x is
    // 90 / 3 = 30.
    EXPECT_EQ(Vector2f(30, 120), Input().GetMousePosition());
    // The mouse started at (0, 0), so the first delta is the whole position.
    EXPECT_EQ(Vector3f(30, 120, 0), Input().GetMouseDelta());
    // Simulated mouse buttons also drive the named buttons, just as real ones would.
    EXPECT_TRUE(Input().GetButton("Fire1"));
    EXPECT_TRUE(Input().GetButton("Fire3"));

    // Lifting the third finger releases mouse 2 only.
    Send({Ended(3, 50, 320, 1.1)}, {1, 2, 3});
    Tick();
    EXPECT_TRUE(Held(kMouse0));
    EXPECT_TRUE(Held(kMouse1));
    EXPECT_FALSE(Held(kMouse2));
    EXPECT_TRUE(Input().GetKeyUp(kMouse2));
    EXPECT_FALSE(Input().GetKeyUp(kMouse1));
    // The lifted finger no longer counts in the mean: (10 + 30) / 2 = 20 and (100 + 100) / 2 =
    // 100. The mouse therefore jumps by (-10, -20) although no finger moved.
    EXPECT_EQ(Vector2f(20, 100), Input().GetMousePosition());
    EXPECT_EQ(Vector3f(-10, -20, 0), Input().GetMouseDelta());
    // Empties the queue, so that the count further down covers only the events of the last lift.
    TakeGUIEvents();

    // Lifting the rest releases both buttons once; the mouse stays put.
    Send({Ended(1, 10, 380, 1.2), Ended(2, 30, 380, 1.2)}, {1, 2});
    Tick();
    EXPECT_FALSE(Held(kMouse0));
    EXPECT_FALSE(Held(kMouse1));
    EXPECT_TRUE(Input().GetKeyUp(kMouse0));
    EXPECT_TRUE(Input().GetKeyUp(kMouse1));
    EXPECT_FALSE(Input().GetKeyUp(kMouse2));
    EXPECT_EQ(Vector2f(20, 100), Input().GetMousePosition());
    std::vector<InputEvent> events = TakeGUIEvents();
    // Only the two releases are queued. With no finger left there is no mean to move to, so no
    // drag event appears.
    ASSERT_EQ(2u, events.size());
    for (int button = 0; button < 2; button++)
    {
        EXPECT_EQ(InputEvent::kMouseUp, events[button].type);
        EXPECT_EQ(button, events[button].button);
        // GUI positions count y from the top.
        EXPECT_EQ(Vector2f(20, 380), events[button].mousePosition);
    }

    // Nothing more in later frames.
    Tick();
    EXPECT_FALSE(Input().GetKeyUp(kMouse0));
    EXPECT_TRUE(TakeGUIEvents().empty());
}

TEST_F(TouchInput, GUIEventsOfTheSimulatedMouse)
{
    Send({Began(1, 100, 380, 1.0)}, {1});
    Tick();
    std::vector<InputEvent> events = TakeGUIEvents();
    // The first finger moves the mouse from (0, 0) and presses button 0.
    ASSERT_EQ(2u, events.size());
    // The move is queued ahead of the press, yet it is already a drag with button 0 because the
    // finger is down in this frame.
    EXPECT_EQ(InputEvent::kMouseDrag, events[0].type);
    EXPECT_EQ(0, events[0].button);
    EXPECT_EQ(Vector2f(100, 380), events[0].mousePosition);
    EXPECT_EQ(InputEvent::kMouseDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    EXPECT_EQ(1, events[1].clickCount);
    EXPECT_EQ(1.0F, events[1].pressure);
    EXPECT_EQ(0, events[1].modifiers);
    const float captured[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(captured[i], events[1].state[i]);

    // A second finger: button 1 goes down; the mean moved, so a drag with button 1.
    Send({Began(2, 200, 380, 1.1)}, {1, 2});
    Tick();
    events = TakeGUIEvents();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(InputEvent::kMouseDrag, events[0].type);
    EXPECT_EQ(1, events[0].button);
    // The mean of x is (100 + 200) / 2 = 150, so the mouse moves although the first finger rests.
    EXPECT_EQ(Vector2f(150, 380), events[0].mousePosition);
    EXPECT_EQ(InputEvent::kMouseDown, events[1].type);
    EXPECT_EQ(1, events[1].button);

    // Fingers that do not move queue nothing.
    Tick();
    EXPECT_TRUE(TakeGUIEvents().empty());
}

TEST_F(TouchInput, LandscapeSwapsTheViewsCoordinates)
{
    // Static storage keeps the object alive after the test body returns, since InstallService is
    // given its address.
    static struct Landscape : InputScreen
    {
        void QueryScreen(bool& portrait, int& height) override
        {
            portrait = false;
            height = 320;
        }
    } landscape;
    InstallService<InputScreen>(&landscape);
    Send({Began(1, 30, 200, 1.0)}, {1});
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    // In landscape the axes are exchanged and nothing is flipped: platform (30, 200) becomes (200,
    // 30).
    EXPECT_EQ(Vector2f(200, 30), touches[0].pos);
    std::vector<InputEvent> events = TakeGUIEvents();
    ASSERT_FALSE(events.empty());
    // GUI y is counted from the top of the 320 pixel height: 320 - 30 = 290.
    EXPECT_EQ(Vector2f(200, 290), events.back().mousePosition);
}

TEST_F(TouchInput, DeltaTimeOfABeginIsMeasuredFromTheSlotsLastTouch)
{
    Send({Began(1, 10, 10, 2.5)}, {1});
    Tick();
    // A slot never used measures from the clock's origin.
    EXPECT_FLOAT_EQ(2.5F, Touches()[0].deltaTime);
    Send({Ended(1, 10, 10, 3.0)}, {1});
    Tick();
    // The first Tick reports the end and this one moves past it, so the next begin finds slot 0
    // free again.
    Tick();
    Send({Began(2, 10, 10, 4.25)}, {2});
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(0, touches[0].id);
    // The slot remembers its last time stamp even though another finger used it: 4.25 - 3.0 =
    // 1.25.
    EXPECT_FLOAT_EQ(1.25F, touches[0].deltaTime);

    // Time stamps that go backwards add nothing.
    Send({Moved(2, 12, 10, 10, 10, 4.0)}, {2});
    Tick();
    // 4.0 lies before the begin at 4.25, so the delta is held at zero instead of becoming -0.25.
    EXPECT_EQ(0.0F, Touches()[0].deltaTime);
}

TEST_F(TouchInput, AccelerationSamplesOfTheLastEventFrame)
{
    EXPECT_EQ(0, iphone::GetAccelerationCount());
    iphone::OnDidAccelerate(Vector3f(0, 0, -1), 10.0);
    iphone::OnDidAccelerate(Vector3f(0.5F, 0, -1), 10.25);
    iphone::Acceleration sample;
    ASSERT_EQ(2, iphone::GetAccelerationCount());
    ASSERT_TRUE(iphone::GetAcceleration(0, sample));
    // The first sample has no earlier one to measure from, so its delta time is zero.
    EXPECT_EQ(0.0F, sample.deltaTime);
    ASSERT_TRUE(iphone::GetAcceleration(1, sample));
    EXPECT_EQ(Vector3f(0.5F, 0, -1), sample.acc);
    EXPECT_FLOAT_EQ(0.25F, sample.deltaTime);
    EXPECT_FALSE(iphone::GetAcceleration(2, sample));
    EXPECT_FALSE(iphone::GetAcceleration(-1, sample));
    // Without an index the latest sample is returned.
    EXPECT_EQ(Vector3f(0.5F, 0, -1), iphone::GetAcceleration());

    // Samples stay until the first sample of a later event frame replaces them.
    Tick();
    EXPECT_EQ(2, iphone::GetAccelerationCount());
    iphone::OnDidAccelerate(Vector3f(1, 0, 0), 10.5);
    ASSERT_EQ(1, iphone::GetAccelerationCount());
    ASSERT_TRUE(iphone::GetAcceleration(0, sample));
    EXPECT_EQ(Vector3f(1, 0, 0), sample.acc);
    // The time of the last sample survives the change of frame: 10.5 - 10.25 = 0.25.
    EXPECT_FLOAT_EQ(0.25F, sample.deltaTime);
}

TEST_F(TouchInput, OrientationReportsStartWithTheFirstQuestion)
{
    EXPECT_FALSE(iphone::IsDeviceOrientationRunning());
    iphone::SetDeviceOrientation(3);
    // Asking for the orientation is what switches the reports on. The value set beforehand is
    // kept, so setting it does not need them running.
    EXPECT_EQ(3, iphone::GetOrientation());
    EXPECT_TRUE(iphone::IsDeviceOrientationRunning());
    iphone::InputShutdown();
    EXPECT_FALSE(iphone::IsDeviceOrientationRunning());
    // Leaves 1 behind instead of the 3 used above.
    iphone::SetDeviceOrientation(1);
}

TEST_F(TouchInput, TouchRecordLayoutMatchesTheScriptRecord)
{
    // Scripts receive the first eight fields, four bytes each.
    EXPECT_EQ(32u, sizeof(iphone::Touch));
    EXPECT_EQ(0u, offsetof(iphone::Touch, id));
    EXPECT_EQ(4u, offsetof(iphone::Touch, pos));
    EXPECT_EQ(12u, offsetof(iphone::Touch, deltaPos));
    EXPECT_EQ(20u, offsetof(iphone::Touch, deltaTime));
    EXPECT_EQ(24u, offsetof(iphone::Touch, tapCount));
    EXPECT_EQ(28u, offsetof(iphone::Touch, phase));
    EXPECT_EQ(16u, sizeof(iphone::Acceleration));
}

// The shell's entry points and the multiple-touch switch.
TEST_F(TouchInput, EntryPointsPassEveryFingerWhenMultipleTouchesAreOn)
{
    // Multiple touches are on unless a test switches them off.
    EXPECT_TRUE(iphone::IsMultiTouchEnabled());
    const TorvuPlatformTouch touches[] = {Began(1, 10, 10, 1.0), Began(2, 20, 20, 1.0)};
    const uint64_t all[] = {1, 2};
    TorvuSendTouchesBegin(touches, 2, all, 2);
    Tick();
    EXPECT_EQ(2, iphone::GetTouchCount());
}

TEST_F(TouchInput, SwitchingMultipleTouchesOffKeepsToTheFirstFinger)
{
    iphone::SetMultiTouchEnabled(false);
    EXPECT_FALSE(iphone::IsMultiTouchEnabled());

    const TorvuPlatformTouch first[] = {Began(1, 10, 10, 1.0), Began(2, 20, 20, 1.0)};
    const uint64_t both[] = {1, 2};
    TorvuSendTouchesBegin(first, 2, both, 2);
    Tick();
    std::vector<iphone::Touch> touches = Touches();
    // Both fingers arrive in one call, and only the first of the batch is kept.
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(Vector2f(10, 470), touches[0].pos);
    EXPECT_FALSE(Held(kMouse1));

    // The dropped finger's later reports are dropped too.
    const TorvuPlatformTouch moves[] = {Moved(1, 11, 10, 10, 10, 1.1), Moved(2, 21, 20, 20, 20, 1.1)};
    TorvuSendTouchesMoved(moves, 2, both, 2);
    Tick();
    // Finger 2 is still listed as present, but it holds no slot, so its move creates no touch.
    ASSERT_EQ(1, iphone::GetTouchCount());

    // Once the first finger lifts, a new one is taken.
    const TorvuPlatformTouch lift[] = {Ended(1, 11, 10, 1.2)};
    TorvuSendTouchesEnded(lift, 1, both, 2);
    const TorvuPlatformTouch third[] = {Began(3, 30, 30, 1.3)};
    const uint64_t remaining[] = {2, 3};
    TorvuSendTouchesBegin(third, 1, remaining, 2);
    Tick();
    touches = Touches();
    // Finger 1 ended and finger 3 began within the same frame, so both are reported. Slot 0 is
    // still busy with the end, which puts finger 3 in slot 1.
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(iphone::kTouchEnded, touches[0].phase);
    EXPECT_EQ(iphone::kTouchBegan, touches[1].phase);
    EXPECT_EQ(Vector2f(30, 450), touches[1].pos);

    // Also restores the setting for tests that run after this one.
    iphone::SetMultiTouchEnabled(true);
    const TorvuPlatformTouch fourth[] = {Began(4, 40, 40, 1.4)};
    const uint64_t three[] = {2, 3, 4};
    TorvuSendTouchesBegin(fourth, 1, three, 3);
    Tick();
    // Fingers 3 and 4 count. Finger 2 is in the platform's list, but its begin was dropped
    // earlier, and being listed does not start a touch.
    EXPECT_EQ(2, iphone::GetTouchCount());
}

TEST_F(TouchInput, AccelerationEntryPoint)
{
    // The first three arguments are the axes and the last is the time stamp.
    TorvuDidAccelerate(0.25F, -0.5F, 1.0F, 3.0);
    EXPECT_EQ(Vector3f(0.25F, -0.5F, 1.0F), iphone::GetAcceleration());
    EXPECT_EQ(1, iphone::GetAccelerationCount());
}
