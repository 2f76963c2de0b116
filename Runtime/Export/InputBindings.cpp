// Hand-written internal calls of TorvuEngine.Input.

#include "Runtime/Export/Generated/BaseClass.h"

#include <string>

#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoStrings.h"

namespace
{
// Scripts name keys 1 to 529; 0 is "no key".
bool IsScriptKeyCode(int code)
{
    return code >= 1 && code < kKeyCodeCount;
}

// Checks before anything with a destructor is alive: raising skips destructors.
int CheckedKeyCode(int code)
{
    if (!IsScriptKeyCode(code))
        RaiseMonoException("Invalid KeyCode enum.");
    return code;
}

int KeyCodeOfName(MonoString* name)
{
    return StringToKey(MonoStringToCpp(name));
}

[[noreturn]] void RaiseUnknownKey(MonoString* name)
{
    MonoException* exception;
    {
        const std::string message = "Input Key named: " + MonoStringToCpp(name) + " is unknown";
        exception = CreateTorvuException(message.c_str());
    }
    RaiseException(exception);
}

int CheckedKeyCodeOfName(MonoString* name)
{
    const int code = KeyCodeOfName(name);
    if (code == 0)
        RaiseUnknownKey(name);
    return code;
}

// Mouse buttons outside the key table are never pressed.
int MouseButtonKeyCode(int button)
{
    const long long code = static_cast<long long>(kMouseButtonKeyCode) + button;
    return code >= 1 && code < kKeyCodeCount ? static_cast<int>(code) : 0;
}

enum KeyQuery
{
    kHeld,
    kWentDown,
    kWentUp
};

bool QueryKey(int code, KeyQuery query)
{
    const InputManager* input = GetInputManager();
    if (input == nullptr || code == 0)
        return false;
    switch (query)
    {
    case kHeld: return input->GetKey(code);
    case kWentDown: return input->GetKeyDown(code);
    default: return input->GetKeyUp(code);
    }
}

float QueryAxis(MonoString* name, bool raw)
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return 0.0F;
    const std::string axis = MonoStringToCpp(name);
    return raw ? input->GetAxisRaw(axis) : input->GetAxis(axis);
}

bool QueryButton(MonoString* name, KeyQuery query)
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return false;
    const std::string button = MonoStringToCpp(name);
    switch (query)
    {
    case kHeld: return input->GetButton(button);
    case kWentDown: return input->GetButtonDown(button);
    default: return input->GetButtonUp(button);
    }
}
} // namespace

ScriptingBoolResult Input_CUSTOM_GetKeyInt(int key)
{
    return QueryKey(CheckedKeyCode(key), kHeld) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetKeyString(MonoString* name)
{
    return QueryKey(CheckedKeyCodeOfName(name), kHeld) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetKeyUpInt(int key)
{
    return QueryKey(CheckedKeyCode(key), kWentUp) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetKeyUpString(MonoString* name)
{
    return QueryKey(CheckedKeyCodeOfName(name), kWentUp) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetKeyDownInt(int key)
{
    return QueryKey(CheckedKeyCode(key), kWentDown) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetKeyDownString(MonoString* name)
{
    return QueryKey(CheckedKeyCodeOfName(name), kWentDown) ? 1 : 0;
}

float Input_CUSTOM_GetAxis(MonoString* axisName)
{
    return QueryAxis(axisName, false);
}

float Input_CUSTOM_GetAxisRaw(MonoString* axisName)
{
    return QueryAxis(axisName, true);
}

ScriptingBoolResult Input_CUSTOM_GetButton(MonoString* buttonName)
{
    return QueryButton(buttonName, kHeld) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetButtonDown(MonoString* buttonName)
{
    return QueryButton(buttonName, kWentDown) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetButtonUp(MonoString* buttonName)
{
    return QueryButton(buttonName, kWentUp) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetMouseButton(int button)
{
    return QueryKey(MouseButtonKeyCode(button), kHeld) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetMouseButtonDown(int button)
{
    return QueryKey(MouseButtonKeyCode(button), kWentDown) ? 1 : 0;
}

ScriptingBoolResult Input_CUSTOM_GetMouseButtonUp(int button)
{
    return QueryKey(MouseButtonKeyCode(button), kWentUp) ? 1 : 0;
}

void Input_CUSTOM_ResetInputAxes()
{
    ResetInput();
    if (InputManager* input = GetInputManager())
        input->ResetInputAxes();
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    const Vector2f& position = input->GetMousePosition();
    return Vector3f(position.x, position.y, 0.0F);
}
