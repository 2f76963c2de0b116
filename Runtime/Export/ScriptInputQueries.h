#pragma once

// What TorvuEngine.Input's key, axis and button rows ask the input manager,
// for the rows the bindings generator writes (Bindings/Input.txt).

#include <string>

#include "Runtime/Export/ScriptingTypes.h"

namespace ScriptInput
{
enum KeyQuery
{
    kHeld,
    kWentDown,
    kWentUp
};

// A script's key code; one outside 1 to 529 raises "Invalid KeyCode enum.".
// Called before anything with a destructor is alive: raising skips destructors.
int CheckedKeyCode(int code);
// The key code of a key name; an unknown name raises TorvuException.
int CheckedKeyCodeOfName(MonoString* name);
// The key code of a mouse button; 0 (never pressed) for one outside the key table.
int MouseButtonKeyCode(int button);

// False without an input manager and for key code 0.
bool QueryKey(int code, KeyQuery query);
// 0 without an input manager.
float QueryAxis(const std::string& name, bool raw);
// False without an input manager.
bool QueryButton(const std::string& name, KeyQuery query);
} // namespace ScriptInput
