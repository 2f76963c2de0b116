/*
 * Holds the raw input of the current frame and answers queries about keys, buttons and axes from
 * it. The setters fill in that state, ProcessInput then lets each InputAxis read it back through
 * this manager, and InputEndFrame finally drops what belonged to the frame. Clearing before
 * processing would lose mouse movement and short key presses. Several axes may share a name, and
 * the queries by name combine all of them.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
const int kSettingsMetaFlags = 0x800;

// Largest magnitude wins; on a tie the earlier axis keeps it.
template<class ValueOf>
float SelectAxisValue(const InputManager::Axes& axes, const std::string& name, ValueOf valueOf)
{
    float best = 0.0F;
    for (InputManager::Axes::const_iterator i = axes.begin(); i != axes.end(); ++i)
    {
        if (i->m_Name != name)
            continue;
        const float value = valueOf(*i);
        if (std::fabs(value) > std::fabs(best))
            best = value;
    }
    return best;
}
} // namespace

IMPLEMENT_CLASS(InputManager, nullptr, nullptr)

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the axis settings are stored; keys, positions and the quit flag are not.
    transfer.Transfer(m_Axes, "m_Axes", kSettingsMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager::InputManager(ObjectCreationMode mode)
    : Super(mode)
    , m_MouseDelta(0.0F, 0.0F, 0.0F)
    , m_MousePosition(0.0F, 0.0F)
    , m_WindowMovement(0.0F, 0.0F)
    , m_ShouldQuit(false)
{
    // The key names are set up before MakeDefault, which looks its keys up by name.
    SetupKeyNameMapping();
    MakeDefault();
    std::memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
}

InputManager::~InputManager()
{
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Besides the axis values this also releases keys and joysticks, so nothing held before a load
    // carries over.
    ResetInputAxes();
}

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefault appends, so without this the default axes would be added to the existing ones.
    m_Axes.clear();
    MakeDefault();
}

bool InputManager::GetKey(int code) const
{
    // The range check must come first, since indexing a bitset does not check its bounds.
    return IsKeyCode(code) && (m_CurrentKeyState[code] || m_ThisFrameKeyDown[code]);
}

bool InputManager::GetKeyDown(int code) const
{
    return IsKeyCode(code) && m_ThisFrameKeyDown[code];
}

bool InputManager::GetKeyUp(int code) const
{
    return IsKeyCode(code) && m_ThisFrameKeyUp[code];
}

void InputManager::SetKeyState(int code, bool down)
{
    if (!IsKeyCode(code))
        return;
    // Both bits can be set in one frame. A key pressed and released before InputEndFrame has its
    // down and up bits set and its current state clear, and GetKey still reports it held until the
    // frame ends.
    if (down && !m_CurrentKeyState[code])
        m_ThisFrameKeyDown[code] = true;
    else if (!down && m_CurrentKeyState[code])
        m_ThisFrameKeyUp[code] = true;
    m_CurrentKeyState[code] = down;
}

bool InputManager::GetAnyKey() const
{
    return m_CurrentKeyState.any() || m_ThisFrameKeyDown.any();
}

bool InputManager::GetAnyKeyDown() const
{
    return m_ThisFrameKeyDown.any();
}

float InputManager::GetAxis(const std::string& name) const
{
    return SelectAxisValue(m_Axes, name, [](const InputAxis& axis) { return axis.GetValue(); });
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    return SelectAxisValue(m_Axes, name, [](const InputAxis& axis) { return axis.GetValueRaw(); });
}

// True as soon as a key of any axis with the name is held, so a button works from the keyboard and
// a joystick at once.
bool InputManager::GetButton(const std::string& name) const
{
    for (Axes::const_iterator i = m_Axes.begin(); i != m_Axes.end(); ++i)
    {
        if (i->m_Name != name)
            continue;
        if (GetKey(i->m_PositiveButton) || GetKey(i->m_NegativeButton) || GetKey(i->m_AltPositiveButton) ||
            GetKey(i->m_AltNegativeButton))
            return true;
    }
    return false;
}

// Tests the four keys of an axis against one set of bits, letting GetButtonDown and GetButtonUp
// share it. Codes outside the table are skipped.
bool InputManager::AnyKeyOfAxis(const InputAxis& axis, const KeyBits& bits) const
{
    const int keys[] = {axis.m_PositiveButton, axis.m_NegativeButton, axis.m_AltPositiveButton,
                        axis.m_AltNegativeButton};
    for (int key : keys)
    {
        if (IsKeyCode(key) && bits[key])
            return true;
    }
    return false;
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    for (Axes::const_iterator i = m_Axes.begin(); i != m_Axes.end(); ++i)
    {
        // Mouse, joystick and window axes are passed over even when they share the name, as with
        // the two kinds of "Horizontal" among the defaults.
        if (i->m_Name == name && i->m_Type == InputAxis::kKeyOrMouseButton && AnyKeyOfAxis(*i, m_ThisFrameKeyDown))
            return true;
    }
    return false;
}

bool InputManager::GetButtonUp(const std::string& name) const
{
    for (Axes::const_iterator i = m_Axes.begin(); i != m_Axes.end(); ++i)
    {
        if (i->m_Name == name && i->m_Type == InputAxis::kKeyOrMouseButton && AnyKeyOfAxis(*i, m_ThisFrameKeyUp))
            return true;
    }
    return false;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    // Joysticks run from 0 to 9 and axes from 0 to 19; anything else reads as a stick at rest, so
    // an axis with odd stored numbers does no harm.
    if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0F;
    return m_JoystickPos[joystick][axis];
}

void InputManager::SetJoystickPosition(int joystick, int axis, float position)
{
    if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickPos[joystick][axis] = position;
}

void InputManager::ProcessInput()
{
    TimeManager* time = GetTimeManager();
    // Without a time manager a delta of 0 stops key axes from ramping, while mouse, joystick and
    // window axes still follow their input.
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0F);
}

void InputManager::ProcessInput(float deltaTime)
{
    for (Axes::iterator i = m_Axes.begin(); i != m_Axes.end(); ++i)
        i->Update(*this, deltaTime);
}

// Held keys, joystick positions and the mouse position stay, because they remain true until a new
// report changes them. Movement, the down and up bits and typed characters would otherwise be
// counted again in the next frame.
void InputManager::InputEndFrame()
{
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    m_MouseDelta = Vector3f(0.0F, 0.0F, 0.0F);
    m_WindowMovement = Vector2f(0.0F, 0.0F);
    m_InputString.clear();
}

// Puts axes, keys and joysticks at rest. The up bits are cleared too, so keys that were held count
// as free without GetKeyUp reporting a release. The mouse position, typed characters and quit flag
// are left alone.
void InputManager::ResetInputAxes()
{
    for (Axes::iterator i = m_Axes.begin(); i != m_Axes.end(); ++i)
        i->ResetValues();
    m_CurrentKeyState.reset();
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    std::memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
    m_MouseDelta = Vector3f(0.0F, 0.0F, 0.0F);
    m_WindowMovement = Vector2f(0.0F, 0.0F);
}

// "Horizontal", "Vertical", "Fire1" to "Fire3" and "Jump" each appear twice, once for the keyboard
// or mouse and once for a joystick. The keyboard entries come first and so win ties in GetAxis.
void InputManager::MakeDefault()
{
    m_Axes.push_back(InputAxis::MakeAnalogKey("Horizontal", StringToKey("right"), StringToKey("left"), StringToKey("d"),
                                              StringToKey("a")));
    m_Axes.push_back(InputAxis::MakeAnalogKey("Vertical", StringToKey("up"), StringToKey("down"), StringToKey("w"),
                                              StringToKey("s")));
    m_Axes.push_back(InputAxis::MakeButton("Fire1", StringToKey("left ctrl"), StringToKey("mouse 0")));
    m_Axes.push_back(InputAxis::MakeButton("Fire2", StringToKey("left alt"), StringToKey("mouse 1")));
    m_Axes.push_back(InputAxis::MakeButton("Fire3", StringToKey("left cmd"), StringToKey("mouse 2")));
    m_Axes.push_back(InputAxis::MakeButton("Jump", StringToKey("space"), 0));
    m_Axes.push_back(InputAxis::MakeMouse("Mouse X", 0));
    m_Axes.push_back(InputAxis::MakeMouse("Mouse Y", 1));
    m_Axes.push_back(InputAxis::MakeMouse("Mouse ScrollWheel", 2));
    m_Axes.push_back(InputAxis::MakeWindowMovement("Window Shake X", 0));
    m_Axes.push_back(InputAxis::MakeWindowMovement("Window Shake Y", 1));
    m_Axes.push_back(InputAxis::MakeJoystick("Horizontal", 0));
    // Changed on a local copy before it is appended, since the vector stores its own copy.
    InputAxis vertical = InputAxis::MakeJoystick("Vertical", 1);
    // Joysticks report up as negative.
    vertical.m_Invert = true;
    m_Axes.push_back(vertical);
    m_Axes.push_back(InputAxis::MakeButton("Fire1", StringToKey("joystick button 0"), 0));
    m_Axes.push_back(InputAxis::MakeButton("Fire2", StringToKey("joystick button 1"), 0));
    m_Axes.push_back(InputAxis::MakeButton("Fire3", StringToKey("joystick button 2"), 0));
    m_Axes.push_back(InputAxis::MakeButton("Jump", StringToKey("joystick button 3"), 0));
}

InputManager* GetInputManager()
{
    return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
}

void ResetInput()
{
}

void ResetInputAfterPause()
{
}
