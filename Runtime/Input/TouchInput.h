#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct InputEvent;

// One finger as the platform reports it in a touch callback. The id stands for
// the finger from the moment it touches until it lifts; positions are in the
// drawing view's coordinates (y down), timestamps in seconds of the platform's
// clock.
struct TorvuPlatformTouch
{
    uint64_t id;
    int32_t phase; // iphone::TouchPhase
    float x, y;
    float previousX, previousY;
    int32_t tapCount;
    double timestamp;
};

namespace iphone
{
enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4
};

enum
{
    kMaxTouchCount = 16,
    kSimulatedMouseButtons = 3
};

// What scripts receive: the leading fields of a touch slot.
struct Touch
{
    int32_t id;
    Vector2f pos;
    Vector2f deltaPos;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
};

struct Acceleration
{
    Vector3f acc;
    float deltaTime;
};

// Engine side, called by the shell's entry points.
void InputInit();
void InputShutdown();
// One touch callback: the fingers it reports, and the ids of every finger the
// platform still knows about.
void OnProcessTouchEvents(const TorvuPlatformTouch* touches, size_t count, const uint64_t* allTouches, size_t allCount);
void OnDidAccelerate(const Vector3f& acceleration, double timestamp);
// Closes the event frame; once per tick, only while the player runs.
void InputProcess();

// Script side: the touches and samples of the last closed event frame.
int GetTouchCount();
bool GetTouch(int index, Touch& touch);
int GetAccelerationCount();
bool GetAcceleration(int index, Acceleration& acceleration);
Vector3f GetAcceleration();

bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);

// The device's orientation (the platform's values: 0 unknown, 1 portrait,
// 2 upside down, 3 landscape left, 4 landscape right, 5 face up, 6 face down).
// Reports are switched on by the first question and off at shut-down.
int GetOrientation();
void ShutdownDeviceOrientation();
bool IsDeviceOrientationRunning();
// The shell tells what the device (or its stand-in) is doing.
void SetDeviceOrientation(int orientation);

// The event frame counter, for tests and tools.
uint32_t GetEventFrame();

// A point of the drawing view (y down, upright) in the engine's screen
// coordinates (the current orientation, y up), as touches are taken.
Vector2f AdaptViewPosition(float x, float y);
} // namespace iphone

// Fills the mouse position of a GUI event from the simulated mouse.
void CaptureEventMousePosition(InputEvent& event);
// Queues the simulated mouse's GUI events of this frame.
void SimulateInputEvents();

// Services of the screen manager and the GUI, which are not part of input;
// each is installed from above on its own (Runtime/Utilities/Service.h).
// Without the screen manager's the screen is the portrait 320 x 480 one.
class InputScreen
{
public:
    virtual ~InputScreen() = default;
    virtual void QueryScreen(bool& portrait, int& screenHeight)
    {
        portrait = true;
        screenHeight = 480;
    }
};
// Without the GUI's the GUI events are dropped.
class GUIEventQueue
{
public:
    virtual ~GUIEventQueue() = default;
    virtual void QueueEvent(InputEvent& /*event*/) {}
};
