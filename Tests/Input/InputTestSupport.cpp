/*
 * The fixture gives each test its own input manager, puts it in the manager context and records
 * GUI events through an installed queue service. Tick moves input on by one step, and
 * TakeGUIEvents hands over what was recorded.
 */
#include "Tests/Input/InputTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TouchEntryPoints.h"
#include "Runtime/Utilities/Service.h"

std::vector<InputEvent> InputManagerTest::ms_GUIEvents;

void InputManagerTest::SetUp()
{
    m_Input = new InputManager(kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    iphone::InputInit();
    iphone::SetMultiTouchEnabled(true);
    ResetTouchEntryPoints();
    ms_GUIEvents.clear();
    // Static, so the pointer given to InstallService stays valid after SetUp returns.
    static struct RecordGUIEvents : GUIEventQueue
    {
        void QueueEvent(InputEvent& event) override { RecordGUIEvent(event); }
    } recordGUIEvents;
    InstallService<GUIEventQueue>(&recordGUIEvents);
}

void InputManagerTest::TearDown()
{
    InstallService<GUIEventQueue>(nullptr);
    InstallService<InputScreen>(nullptr);
    iphone::SetMultiTouchEnabled(true);
    iphone::InputShutdown();
    ResetTouchEntryPoints();
    DestroyObject(m_Input);
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    m_Input = nullptr;
}

void InputManagerTest::Tick(float deltaTime)
{
    // Ending the frame first drops the edges of the previous tick, so the down and up edges made
    // by this tick are still readable when Tick returns.
    Input().InputEndFrame();
    iphone::InputProcess();
    Input().ProcessInput(deltaTime);
}

std::vector<InputEvent> InputManagerTest::TakeGUIEvents()
{
    std::vector<InputEvent> events;
    // The swap empties the recorder, so no event is returned twice.
    events.swap(ms_GUIEvents);
    return events;
}

void InputManagerTest::RecordGUIEvent(InputEvent& event)
{
    ms_GUIEvents.push_back(event);
}

TorvuPlatformTouch MakeTouch(uint64_t id, int phase, float x, float y, float previousX, float previousY,
                             double timestamp, int tapCount)
{
    TorvuPlatformTouch touch;
    touch.id = id;
    touch.phase = phase;
    touch.x = x;
    touch.y = y;
    touch.previousX = previousX;
    touch.previousY = previousY;
    touch.tapCount = tapCount;
    touch.timestamp = timestamp;
    return touch;
}
