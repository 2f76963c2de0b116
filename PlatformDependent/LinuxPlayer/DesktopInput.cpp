#include "PlatformDependent/LinuxPlayer/DesktopInput.h"

#include <SDL2/SDL.h>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"

namespace
{
struct NamedKey
{
    SDL_Keycode key;
    const char* name;
};

// Keys that are not characters, by their names in the key-name table. The
// table's "right cmd"/"left cmd" keys have no counterpart on a PC keyboard;
// its Windows keys are the "super" keys.
const NamedKey kNamedKeys[] = {
    {SDLK_CLEAR, "clear"},
    {SDLK_PAUSE, "pause"},
    {SDLK_KP_0, "[0]"},
    {SDLK_KP_1, "[1]"},
    {SDLK_KP_2, "[2]"},
    {SDLK_KP_3, "[3]"},
    {SDLK_KP_4, "[4]"},
    {SDLK_KP_5, "[5]"},
    {SDLK_KP_6, "[6]"},
    {SDLK_KP_7, "[7]"},
    {SDLK_KP_8, "[8]"},
    {SDLK_KP_9, "[9]"},
    {SDLK_KP_PERIOD, "[.]"},
    {SDLK_KP_DIVIDE, "[/]"},
    {SDLK_KP_MULTIPLY, "[*]"},
    {SDLK_KP_MINUS, "[-]"},
    {SDLK_KP_PLUS, "[+]"},
    {SDLK_KP_ENTER, "enter"},
    {SDLK_KP_EQUALS, "equals"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_RIGHT, "right"},
    {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},
    {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},
    {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},
    {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
    {SDLK_F11, "f11"},
    {SDLK_F12, "f12"},
    {SDLK_F13, "f13"},
    {SDLK_F14, "f14"},
    {SDLK_F15, "f15"},
    {SDLK_NUMLOCKCLEAR, "numlock"},
    {SDLK_CAPSLOCK, "caps lock"},
    {SDLK_SCROLLLOCK, "scroll lock"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RALT, "right alt"},
    {SDLK_LALT, "left alt"},
    {SDLK_LGUI, "left super"},
    {SDLK_RGUI, "right super"},
    {SDLK_MODE, "alt gr"},
    {SDLK_APPLICATION, "compose"},
    {SDLK_HELP, "help"},
    {SDLK_PRINTSCREEN, "print screen"},
    {SDLK_SYSREQ, "sys req"},
    {SDLK_MENU, "menu"},
    {SDLK_POWER, "power"},
    {SDLK_UNDO, "undo"},
};
} // namespace

int GetKeyCodeForSDLKey(SDL_Keycode key)
{
    SetupKeyNameMapping();
    // Characters (and the control keys that are characters: backspace, tab,
    // return, escape, delete) are their own codes, the Latin-1 letters of
    // other layouts the table's "world" keys.
    if (key > 0 && key < 256)
        return KeyToString(key).empty() ? 0 : key;
    for (const NamedKey& named : kNamedKeys)
    {
        if (named.key == key)
            return StringToKey(named.name);
    }
    return 0;
}

void DesktopInput::HandleEvent(const SDL_Event& event, const SurfacePresentation& presentation,
                               const WindowMetrics& metrics, InputManager& input)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // Repeats of a held key change nothing.
        if (event.key.repeat != 0)
            return;
        const int code = GetKeyCodeForSDLKey(event.key.keysym.sym);
        if (code == 0)
            return;
        const bool down = event.type == SDL_KEYDOWN;
        m_Held.set(code, down);
        input.SetKeyState(code, down);
        return;
    }
    case SDL_MOUSEMOTION:
    {
        // A touch screen's fingers make up mouse events too; they are touches.
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return;
        const SurfacePoint point =
            MapWindowPointToSurface(presentation, metrics, event.motion.x + 0.5F, event.motion.y + 0.5F);
        m_Pointer = Vector2f(point.x, point.y);
        if (!m_PointerSeen)
            m_LastDelivered = m_Pointer;
        m_PointerSeen = true;
        m_PointerMoved = true;
        return;
    }
    case SDL_WINDOWEVENT:
        // The pointer coming back, into the window or to the game, starts
        // from where it is: what it did elsewhere is no movement of the game's.
        if (event.window.event == SDL_WINDOWEVENT_ENTER || event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        {
            m_PointerSeen = false;
            m_PointerMoved = false;
        }
        return;
    default: return;
    }
}

void DesktopInput::ReleaseKeys(InputManager& input)
{
    for (int code = 0; code < kKeyCodeCount; code++)
    {
        if (m_Held.test(code))
            input.SetKeyState(code, false);
    }
    m_Held.reset();
}

void DesktopInput::DeliverPointer(InputManager& input)
{
    if (!m_PointerMoved)
        return;
    m_PointerMoved = false;
    const Vector2f from = m_LastDelivered;
    m_LastDelivered = m_Pointer;
    // Touch input holds the first simulated button while a finger is down,
    // and has set this frame's movement from the fingers.
    if (input.GetKey(kMouseButtonKeyCode))
        return;
    const Vector2f position = iphone::AdaptViewPosition(m_Pointer.x, m_Pointer.y);
    const Vector2f previous = iphone::AdaptViewPosition(from.x, from.y);
    input.SetMousePosition(position);
    input.SetMouseDelta(Vector3f(position.x - previous.x, position.y - previous.y, 0.0F));
}
