/*
 * Turns touch and accelerometer callbacks into per-frame records for scripts, and into a simulated
 * mouse with its GUI events. Callbacks write into the fixed slots of gTouch, stamped with the open
 * event frame; InputProcess closes that frame, and GetTouch then reads the slots stamped with the
 * frame just closed. InputInit has to run first, as it gives the slots their ids. Touches should
 * be read after InputProcess and before further callbacks: a new report stamps its slot with the
 * open frame, which hides it until the next close.
 */
#include "Runtime/Input/TouchInput.h"

#include <algorithm>
#include <vector>

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// The slot's index is the finger's id for scripts, so a finger keeps its slot for the whole touch;
// the platform's id only serves to find it again.
struct TouchSlot
{
    iphone::Touch touch; // what scripts see
    // Stays true after the finger lifts, until FreeExpiredTouches, so that scripts can still read
    // the final phase.
    bool hasPlatformTouch;
    uint64_t platformTouch;
    // Event frame of the last write. 0 is older than the first frame, which is 1.
    uint32_t updateFrame;
    float timestamp;
};

struct TouchState
{
    uint32_t eventFrame = 1;
    TouchSlot slots[iphone::kMaxTouchCount] = {};

    std::vector<iphone::Acceleration> accelerations;
    Vector3f lastAcceleration;
    double lastAccelerationTimestamp = 0.0;
    uint32_t lastAccelerationFrame = 0;

    // Fingers down at the last mouse simulation; tells which buttons have to be released.
    int previousFingerCount = 0;
    Vector2f previousMean;
    // Button states last sent to the GUI, so that only changes become events.
    bool guiButtonDown[2] = {false, false};

    bool multiTouchEnabled = true;
    bool orientationRunning = false;
    int deviceOrientation = 1;
};

TouchState gTouch;

// The first shipped device: a 320 x 480 screen held upright.
void QueryScreen(bool& portrait, int& height)
{
    GetService<InputScreen>().QueryScreen(portrait, height);
}

int GetScreenHeight()
{
    bool portrait;
    int height;
    QueryScreen(portrait, height);
    return height;
}

// Platform positions are in the upright view with y down; the engine's are in
// the current screen orientation with y up.
Vector2f AdaptPosition(float x, float y)
{
    bool portrait;
    int height;
    QueryScreen(portrait, height);
    // With a height of 480, the platform's (100, 30) becomes (100, 450).
    if (portrait)
        return Vector2f(x, static_cast<float>(height) - y);
    // In landscape the axes trade places and the height is not needed: (30, 100) becomes (100,
    // 30).
    return Vector2f(y, x);
}

bool IsFinished(int phase)
{
    return phase == iphone::kTouchEnded || phase == iphone::kTouchCanceled;
}

// Serves both start and shut-down. The multi-touch switch and the device orientation keep their
// values.
void ResetSlots()
{
    gTouch.eventFrame = 1;
    for (int i = 0; i < iphone::kMaxTouchCount; i++)
    {
        TouchSlot& slot = gTouch.slots[i];
        slot.touch.id = i;
        slot.hasPlatformTouch = false;
        slot.platformTouch = 0;
        slot.updateFrame = 0;
        slot.touch.phase = iphone::kTouchCanceled;
        // Input starts once per run, before the first callback, so this only
        // makes a restart look like the first start.
        slot.timestamp = 0.0F;
    }
    gTouch.accelerations.clear();
    gTouch.lastAccelerationTimestamp = 0.0;
    gTouch.lastAccelerationFrame = 0;
    gTouch.lastAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
    gTouch.previousFingerCount = 0;
    gTouch.previousMean = Vector2f(0.0F, 0.0F);
    gTouch.guiButtonDown[0] = false;
    gTouch.guiButtonDown[1] = false;
}

// Looks for the platform id first and takes the lowest free slot only if that fails. A finger that
// ended in this same frame is no match, so a new touch reusing its id gets a slot of its own and
// the end is not overwritten. Null when all 16 slots are taken; UpdateTouchData then drops the
// report.
TouchSlot* FindTouch(uint64_t platformTouch, uint32_t frame)
{
    for (int i = 0; i < iphone::kMaxTouchCount; i++)
    {
        TouchSlot& slot = gTouch.slots[i];
        if (slot.hasPlatformTouch && slot.platformTouch == platformTouch &&
            (slot.updateFrame < frame || !IsFinished(slot.touch.phase)))
            return &slot;
    }
    for (int i = 0; i < iphone::kMaxTouchCount; i++)
    {
        TouchSlot& slot = gTouch.slots[i];
        if (!slot.hasPlatformTouch)
        {
            slot.hasPlatformTouch = true;
            slot.platformTouch = platformTouch;
            return &slot;
        }
    }
    return nullptr;
}

void UpdateTouchData(const TorvuPlatformTouch& platform, uint32_t frame)
{
    TouchSlot* slot = FindTouch(platform.id, frame);
    if (slot == nullptr)
        return;
    iphone::Touch& touch = slot->touch;

    // The first report of a frame starts the sums afresh. A newly taken slot also comes through
    // here, since slots are only freed in a later frame than their last write.
    if (platform.phase == iphone::kTouchBegan || slot->updateFrame < frame)
    {
        touch.deltaPos = Vector2f(0.0F, 0.0F);
        touch.deltaTime = 0.0F;
        touch.tapCount = 0;
        touch.phase = platform.phase;
    }
    else if (IsFinished(platform.phase) ||
             (touch.phase == iphone::kTouchStationary && platform.phase == iphone::kTouchMoved))
    {
        // A later report within one event frame must not hide that the finger
        // moved or lifted.
        touch.phase = platform.phase;
    }

    touch.pos = AdaptPosition(platform.x, platform.y);
    // Adds up the steps within a frame: reports from 100 to 110 and from 110 to 125 give 25. Both
    // ends are converted, so the delta follows the screen's orientation too.
    touch.deltaPos += touch.pos - AdaptPosition(platform.previousX, platform.previousY);
    touch.tapCount = platform.tapCount;

    // A time stamp older than the slot's adds nothing to deltaTime.
    const float elapsed = static_cast<float>(platform.timestamp - static_cast<double>(slot->timestamp));
    if (elapsed >= 0.0F)
        touch.deltaTime += elapsed;

    slot->updateFrame = frame;
    slot->timestamp = static_cast<float>(platform.timestamp);
    if (touch.deltaTime < 0.0F)
        touch.deltaTime = 0.0F;
    if (slot->timestamp < 0.0F)
        slot->timestamp = 0.0F;
}

// Frees only touches that finished in an earlier frame. One that lifted in the open frame must
// keep its slot until InputProcess has closed it, or scripts would never see the end.
void FreeExpiredTouches()
{
    for (int i = 0; i < iphone::kMaxTouchCount; i++)
    {
        TouchSlot& slot = gTouch.slots[i];
        if (slot.updateFrame < gTouch.eventFrame && slot.hasPlatformTouch && IsFinished(slot.touch.phase))
            slot.hasPlatformTouch = false;
    }
}

// A live slot whose finger the platform no longer lists has had no end report; left alone it would
// keep its slot and hold a mouse button down. An empty list cancels every live finger.
void CheckForStaleTouches(const uint64_t* allTouches, size_t allCount)
{
    for (int i = 0; i < iphone::kMaxTouchCount; i++)
    {
        TouchSlot& slot = gTouch.slots[i];
        if (!slot.hasPlatformTouch || IsFinished(slot.touch.phase))
            continue;
        if (std::find(allTouches, allTouches + allCount, slot.platformTouch) != allTouches + allCount)
            continue;
        slot.touch.phase = iphone::kTouchCanceled;
        DebugStringToFile("Stale touch detected!", 0, "PlatformDependent/iPhonePlayer/iPhoneInputImpl", 183, kError);
    }
}

// The hasPlatformTouch test matters right after a reset: unused slots have updateFrame 0 and
// eventFrame is 1, so the frame test alone would accept them.
bool InLastEventFrame(const TouchSlot& slot)
{
    return slot.hasPlatformTouch && slot.updateFrame + 1 == gTouch.eventFrame;
}

// Buttons follow the number of fingers, not which finger is which: going from two to one releases
// button 1, whichever finger lifted. The position is the mean of all live fingers, including those
// beyond the three buttons.
void SimulateMouseInput()
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
        return;

    int fingers = 0;
    Vector2f sum(0.0F, 0.0F);
    for (int i = 0; i < iphone::kMaxTouchCount; i++)
    {
        const TouchSlot& slot = gTouch.slots[i];
        if (!slot.hasPlatformTouch || IsFinished(slot.touch.phase))
            continue;
        fingers++;
        sum += slot.touch.pos;
    }

    for (int button = 0; button < iphone::kSimulatedMouseButtons; button++)
    {
        if (button < fingers)
            input->SetKeyState(kMouseButtonKeyCode + button, true);
        else if (button < gTouch.previousFingerCount)
            input->SetKeyState(kMouseButtonKeyCode + button, false);
    }
    gTouch.previousFingerCount = fingers;

    // With no finger down the mouse stays where the fingers left it.
    if (fingers > 0)
    {
        const Vector2f mean(sum.x / fingers, sum.y / fingers);
        input->SetMousePosition(mean);
        input->SetMouseDelta(Vector3f(mean.x - gTouch.previousMean.x, mean.y - gTouch.previousMean.y, 0.0F));
        gTouch.previousMean = mean;
    }

    SimulateInputEvents();
}

void QueueEvent(InputEvent& event)
{
    GetService<GUIEventQueue>().QueueEvent(event);
}
} // namespace

namespace iphone
{
void InputInit()
{
    ResetSlots();
}

void InputShutdown()
{
    ResetSlots();
    ShutdownDeviceOrientation();
}

void OnProcessTouchEvents(const TorvuPlatformTouch* touches, size_t count, const uint64_t* allTouches, size_t allCount)
{
    // Comes before the updates, so that the new reports can use the freed slots.
    FreeExpiredTouches();
    for (size_t i = 0; i < count; i++)
        UpdateTouchData(touches[i], gTouch.eventFrame);
    CheckForStaleTouches(allTouches, allCount);
}

// The list is emptied by the first sample of a later frame, not by InputProcess, so the last
// samples stay readable while no new ones arrive. The first sample after a reset has deltaTime 0;
// stamps of 10.00 and then 10.02 give about 0.02.
void OnDidAccelerate(const Vector3f& acceleration, double timestamp)
{
    if (gTouch.lastAccelerationFrame != gTouch.eventFrame)
    {
        gTouch.accelerations.clear();
        gTouch.lastAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
    }
    Acceleration sample;
    sample.acc = acceleration;
    sample.deltaTime = gTouch.lastAccelerationTimestamp > 0.0
                           ? static_cast<float>(timestamp - gTouch.lastAccelerationTimestamp)
                           : 0.0F;
    gTouch.accelerations.push_back(sample);

    gTouch.lastAcceleration = acceleration;
    gTouch.lastAccelerationTimestamp = timestamp;
    gTouch.lastAccelerationFrame = gTouch.eventFrame;
}

void InputProcess()
{
    // Has to run before the counter moves on, or fingers reported in this frame would turn
    // stationary too. In frame 7, a slot stamped 7 keeps its phase, while a live one stamped 6
    // becomes stationary and is stamped 7; with the counter at 8, scripts see both.
    for (int i = 0; i < kMaxTouchCount; i++)
    {
        TouchSlot& slot = gTouch.slots[i];
        if (slot.updateFrame < gTouch.eventFrame && slot.hasPlatformTouch && !IsFinished(slot.touch.phase))
        {
            slot.touch.phase = kTouchStationary;
            slot.touch.deltaPos = Vector2f(0.0F, 0.0F);
            slot.updateFrame = gTouch.eventFrame;
        }
    }
    gTouch.eventFrame++;
    SimulateMouseInput();
}

int GetTouchCount()
{
    int count = 0;
    for (int i = 0; i < kMaxTouchCount; i++)
    {
        if (InLastEventFrame(gTouch.slots[i]))
            count++;
    }
    return count;
}

// The index counts visible touches in slot order, so it can shift when another finger lifts;
// touch.id does not. On false, which includes a negative index, the output is left untouched.
bool GetTouch(int index, Touch& touch)
{
    int found = 0;
    for (int i = 0; i < kMaxTouchCount; i++)
    {
        if (!InLastEventFrame(gTouch.slots[i]))
            continue;
        if (found == index)
        {
            touch = gTouch.slots[i].touch;
            return true;
        }
        found++;
    }
    return false;
}

int GetAccelerationCount()
{
    return static_cast<int>(gTouch.accelerations.size());
}

bool GetAcceleration(int index, Acceleration& acceleration)
{
    if (index < 0 || index >= GetAccelerationCount())
        return false;
    acceleration = gTouch.accelerations[static_cast<size_t>(index)];
    return true;
}

Vector3f GetAcceleration()
{
    return gTouch.lastAcceleration;
}

bool IsMultiTouchEnabled()
{
    return gTouch.multiTouchEnabled;
}

// Only stored here: OnProcessTouchEvents takes every finger it is handed, whatever this says.
void SetMultiTouchEnabled(bool enabled)
{
    gTouch.multiTouchEnabled = enabled;
}

int GetOrientation()
{
    gTouch.orientationRunning = true;
    return gTouch.deviceOrientation;
}

void ShutdownDeviceOrientation()
{
    gTouch.orientationRunning = false;
}

bool IsDeviceOrientationRunning()
{
    return gTouch.orientationRunning;
}

void SetDeviceOrientation(int orientation)
{
    gTouch.deviceOrientation = orientation;
}

Vector2f AdaptViewPosition(float x, float y)
{
    return AdaptPosition(x, y);
}

uint32_t GetEventFrame()
{
    return gTouch.eventFrame;
}
} // namespace iphone

// Calls Init on the event, so set type and button after this call, as SimulateInputEvents does.
void CaptureEventMousePosition(InputEvent& event)
{
    static const float kCapturedState[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    event.Init();
    std::copy(kCapturedState, kCapturedState + 12, event.state);
    InputManager* input = GetInputManager();
    event.mousePosition = input != nullptr ? input->GetMousePosition() : Vector2f(0.0F, 0.0F);
    event.pressure = 1.0F;
    event.clickCount = 1;
    event.reserved = 0;
    // Back to y down for the GUI: on a height of 480, a mouse y of 450 becomes 30.
    event.mousePosition.y = static_cast<float>(GetScreenHeight()) - event.mousePosition.y;
}

void SimulateInputEvents()
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
        return;
    InputEvent event;

    const Vector3f& delta = input->GetMouseDelta();
    const double moved = static_cast<double>(delta.x) * delta.x + static_cast<double>(delta.y) * delta.y +
                         static_cast<double>(delta.z) * delta.z;
    // Compares the squared length, so a movement of up to about 0.001 counts as rest.
    if (moved > 1e-6)
    {
        CaptureEventMousePosition(event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (input->GetKey(kMouseButtonKeyCode))
            event.type = InputEvent::kMouseDrag;
        // While the second button is held the drag carries button 1, even if the first is down as
        // well.
        if (input->GetKey(kMouseButtonKeyCode + 1))
        {
            event.type = InputEvent::kMouseDrag;
            event.button |= 1;
        }
        QueueEvent(event);
    }

    // Only two buttons reach the GUI; the third simulated one shows up in the key states alone.
    for (int button = 0; button < 2; button++)
    {
        const bool pressed = input->GetKey(kMouseButtonKeyCode + button);
        if (pressed == gTouch.guiButtonDown[button])
            continue;
        CaptureEventMousePosition(event);
        event.button = button;
        event.type = pressed ? InputEvent::kMouseDown : InputEvent::kMouseUp;
        QueueEvent(event);
        gTouch.guiButtonDown[button] = pressed;
    }
}
