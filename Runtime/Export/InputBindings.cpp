// Hand-written internal calls of TorvuEngine.Input.

#include "Runtime/Export/Generated/BaseClass.h"

#include <string>

#include "Runtime/Export/ScriptInputQueries.h"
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
    // The upper bound is exclusive: kKeyCodeCount itself is already out of range.
    return code >= 1 && code < kKeyCodeCount;
}

int KeyCodeOfName(MonoString* name)
{
    return StringToKey(MonoStringToCpp(name));
}

[[noreturn]] void RaiseUnknownKey(MonoString* name)
{
    // The message string lives in an inner block so that it is destroyed before RaiseException,
    // which does not come back here to run destructors.
    MonoException* exception;
    {
        const std::string message = "Input Key named: " + MonoStringToCpp(name) + " is unknown";
        exception = CreateTorvuException(message.c_str());
    }
    RaiseException(exception);
}
} // namespace

namespace ScriptInput
{
int CheckedKeyCode(int code)
{
    // Scripts get an exception for 0 too, so a code returned from here is usable by QueryKey as it
    // stands.
    if (!IsScriptKeyCode(code))
        RaiseMonoException("Invalid KeyCode enum.");
    return code;
}

int CheckedKeyCodeOfName(MonoString* name)
{
    const int code = KeyCodeOfName(name);
    // StringToKey's 0 is taken as "no such name"; the exception then quotes the name the script
    // passed.
    if (code == 0)
        RaiseUnknownKey(name);
    return code;
}

int MouseButtonKeyCode(int button)
{
    // The sum is made in 64 bits, so a huge button number cannot overflow int. Anything outside
    // the key range becomes 0, which QueryKey answers with false instead of an exception.
    const long long code = static_cast<long long>(kMouseButtonKeyCode) + button;
    return code >= 1 && code < kKeyCodeCount ? static_cast<int>(code) : 0;
}

bool QueryKey(int code, KeyQuery query)
{
    const InputManager* input = GetInputManager();
    // Only 0 is filtered here; other codes reach the manager unchecked, so callers validate them
    // first.
    if (input == nullptr || code == 0)
        return false;
    switch (query)
    {
    case kHeld: return input->GetKey(code);
    case kWentDown: return input->GetKeyDown(code);
    default: return input->GetKeyUp(code);
    }
}

float QueryAxis(const std::string& name, bool raw)
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return 0.0F;
    return raw ? input->GetAxisRaw(name) : input->GetAxis(name);
}

bool QueryButton(const std::string& name, KeyQuery query)
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return false;
    switch (query)
    {
    case kHeld: return input->GetButton(name);
    case kWentDown: return input->GetButtonDown(name);
    default: return input->GetButtonUp(name);
    }
}
} // namespace ScriptInput

void Input_CUSTOM_ResetInputAxes()
{
    // Runs even when there is no input manager; only the axis reset depends on one.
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
