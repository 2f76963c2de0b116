/*
 * Checks how an input event is reset, copied and turned into a repaint event. The event owns its
 * text as a separate allocation, so copying and assigning must duplicate the characters, and
 * clearing must leave a null pointer. The state floats are the exception to resetting: Init leaves
 * them as they were.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Input/InputEvent.h"

TEST(InputEvent, InitClearsAllButTheStateFloats)
{
    InputEvent event;
    EXPECT_EQ(InputEvent::kIgnore, event.type);
    EXPECT_EQ(nullptr, event.text);
    // Gives each float its own nonzero value, 1 to 12, so one that is cleared or moved by Init
    // would show up below.
    for (int i = 0; i < 12; i++)
        event.state[i] = static_cast<float>(i + 1);
    event.type = InputEvent::kKeyDown;
    event.mousePosition = Vector2f(1, 2);
    event.delta = Vector2f(3, 4);
    event.button = 1;
    event.modifiers = 2;
    event.pressure = 0.5F;
    event.clickCount = 3;
    event.reserved = 4;
    event.character = 'x';
    event.keycode = 27;
    event.Init();
    EXPECT_EQ(InputEvent::kIgnore, event.type);
    EXPECT_EQ(Vector2f(0, 0), event.mousePosition);
    EXPECT_EQ(Vector2f(0, 0), event.delta);
    EXPECT_EQ(0, event.button);
    EXPECT_EQ(0, event.modifiers);
    EXPECT_EQ(0.0F, event.pressure);
    EXPECT_EQ(0, event.clickCount);
    EXPECT_EQ(0, event.reserved);
    EXPECT_EQ(0, event.character);
    EXPECT_EQ(0, event.keycode);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(static_cast<float>(i + 1), event.state[i]);
}

TEST(InputEvent, CopiesOwnTheirText)
{
    InputEvent original;
    original.type = InputEvent::kKeyDown;
    original.state[5] = 1.0F;
    original.SetText("typed");

    InputEvent copy(original);
    ASSERT_NE(nullptr, copy.text);
    // Compares the pointers, not the characters: two events sharing one buffer would both try to
    // release it.
    EXPECT_NE(original.text, copy.text);
    EXPECT_STREQ("typed", copy.text);
    EXPECT_EQ(InputEvent::kKeyDown, copy.type);
    EXPECT_EQ(1.0F, copy.state[5]);

    InputEvent assigned;
    // The target already owns a text, so the assignment has to replace one and not just fill an
    // empty slot.
    assigned.SetText("old");
    assigned = original;
    EXPECT_NE(original.text, assigned.text);
    EXPECT_STREQ("typed", assigned.text);

    // Self-assignment keeps the text.
    assigned = *&assigned;
    EXPECT_STREQ("typed", assigned.text);

    // Setting null removes the text, and a copy made afterwards must cope with having nothing to
    // duplicate.
    original.SetText(nullptr);
    EXPECT_EQ(nullptr, original.text);
    InputEvent empty(original);
    EXPECT_EQ(nullptr, empty.text);
}

TEST(InputEvent, EmptyRepaintEvent)
{
    InputEvent event;
    event.SetText("gone");
    event.type = InputEvent::kMouseDown;
    // Both the type and the text left from earlier use must be overwritten.
    event.EmptyRepaintEvent();
    EXPECT_EQ(InputEvent::kRepaint, event.type);
    EXPECT_EQ(nullptr, event.text);
}
