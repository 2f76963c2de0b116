#pragma once

#include <string>

// Key codes run from 0 to 529. Mouse button n is code 323 + n; joystick
// buttons follow from 330.
enum
{
    kKeyCodeCount = 530,
    kMouseButtonKeyCode = 323,
    kJoystickButtonKeyCode = 330
};

// Fills the code-to-name and name-to-code tables once; later calls do nothing.
void SetupKeyNameMapping();

// The code of a key name; 0 for an unknown name. Names are case-sensitive.
int StringToKey(const std::string& name);

// The name of a key code; empty for a code without a name.
std::string KeyToString(int code);
