#pragma once

#include <bitset>

#include <SDL2/SDL_keycode.h>

#include "PlatformDependent/LinuxPlayer/SurfacePresentation.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2.h"

union SDL_Event;
class InputManager;

// The input manager's key code of a window key (by the key's meaning in the
// keyboard layout, so "a" is the key that types a); 0 for a key without one.
// Letters, digits and punctuation keep their character's code, the rest go
// by the key-name table's names ("up", "left ctrl", "[5]", "f1", ...).
int GetKeyCodeForSDLKey(SDL_Keycode key);

// The desktop's keyboard and mouse as producers for the input manager, which
// on the phone only ever saw the simulated mouse buttons of touch input.
// Keys set key states as their events arrive, so the key axes and buttons
// ("Horizontal", "Jump", ...) follow them. The pointer's movement while no
// finger is down (the left button is a finger, and a finger's movement is
// touch input's to report) becomes the mouse movement ("Mouse X", "Mouse Y")
// and position of the frame.
class DesktopInput
{
public:
    // A window event; anything but keys, mouse movement and the pointer or
    // focus coming back to the window is left alone.
    void HandleEvent(const SDL_Event& event, const SurfacePresentation& presentation, const WindowMetrics& metrics,
                     InputManager& input);

    // Every key held goes up (focus lost: its release would go elsewhere).
    void ReleaseKeys(InputManager& input);

    // After the frame's touch input is processed, before its scripts: the
    // pointer's movement since the last frame, when no finger is down.
    void DeliverPointer(InputManager& input);

    // Whether the key of `code` is held, for the tilt the arrows give.
    bool IsHeld(int code) const { return code > 0 && code < kKeyCodeCount && m_Held.test(code); }

private:
    std::bitset<kKeyCodeCount> m_Held;
    // The pointer on the surface (the view's pixels, y down).
    bool m_PointerSeen = false;
    bool m_PointerMoved = false;
    Vector2f m_Pointer;
    Vector2f m_LastDelivered;
};
