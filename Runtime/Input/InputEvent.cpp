/*
 * Manages the one owned resource of an event record, its heap-allocated text, while the other
 * fields are copied plainly. Copies duplicate the text, so each record frees its own and none
 * share a buffer. Init is the exception to keep in mind: it overwrites the pointer without freeing
 * it, so a live record must release its text first, as EmptyRepaintEvent does.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Uses malloc because the owners release the text with free. Null input, or a failed allocation,
// gives null.
char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}
} // namespace

InputEvent::InputEvent()
    : text(nullptr)
{
    // Init leaves state alone, so a new record has to clear it here.
    std::memset(state, 0, sizeof(state));
    Init();
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type)
    , mousePosition(other.mousePosition)
    , delta(other.delta)
    , button(other.button)
    , modifiers(other.modifiers)
    , pressure(other.pressure)
    , clickCount(other.clickCount)
    , reserved(other.reserved)
    , character(other.character)
    , keycode(other.keycode)
    , text(DuplicateText(other.text))
{
    std::memcpy(state, other.state, sizeof(state));
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    char* copy = DuplicateText(other.text);
    std::free(text);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    std::memcpy(state, other.state, sizeof(state));
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    reserved = other.reserved;
    character = other.character;
    keycode = other.keycode;
    text = copy;
    return *this;
}

InputEvent::~InputEvent()
{
    std::free(text);
}

void InputEvent::Init()
{
    type = kIgnore;
    mousePosition = Vector2f(0.0F, 0.0F);
    delta = Vector2f(0.0F, 0.0F);
    button = 0;
    modifiers = 0;
    pressure = 0.0F;
    clickCount = 0;
    reserved = 0;
    character = 0;
    keycode = 0;
    text = nullptr;
}

void InputEvent::EmptyRepaintEvent()
{
    // Whatever text was owned is released first: Init only forgets it.
    std::free(text);
    text = nullptr;
    Init();
    type = kRepaint;
}

void InputEvent::SetText(const char* newText)
{
    // Copied before the old text is freed, so that passing the record's own text, or a pointer
    // into it, still works.
    char* copy = DuplicateText(newText);
    std::free(text);
    text = copy;
}
