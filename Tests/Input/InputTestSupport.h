#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"

// A fresh input manager in context slot 1 and freshly started touch input,
// with the GUI events of each test recorded. Everything is put back after
// the test.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    InputManager& Input() { return *m_Input; }

    // One tick of the shell and player loop as far as input goes: the event
    // frame closes, the axes update, scripts would look, the frame ends.
    void Tick(float deltaTime = 0.0F);

    // The GUI events queued since the last call.
    std::vector<InputEvent> TakeGUIEvents();

    InputManager* m_Input = nullptr;
    static std::vector<InputEvent> ms_GUIEvents;

private:
    static void RecordGUIEvent(InputEvent& event);
};

// A finger as the platform would report it.
TorvuPlatformTouch MakeTouch(uint64_t id, int phase, float x, float y, float previousX, float previousY,
                             double timestamp, int tapCount = 1);
