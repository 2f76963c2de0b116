#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"

// The event record that input simulation builds and the GUI queue copies. The
// GUI gives most fields their meaning; input only fills what it knows.
struct InputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kRepaint = 7,
        kIgnore = 11
    };

    InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Type ignore and every field but the twelve state floats cleared; the
    // text is dropped without being freed (Init runs on raw records too).
    void Init();
    void EmptyRepaintEvent();

    // Takes a copy of the text (null clears it).
    void SetText(const char* newText);

    int32_t type;
    Vector2f mousePosition;
    Vector2f delta;
    // Carried unchanged by every copy; mouse capture sets them.
    float state[12];
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    int32_t reserved;
    uint16_t character;
    int16_t keycode;
    char* text;
};
