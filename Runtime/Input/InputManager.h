#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// Turns raw key states, mouse movement and joystick positions into the named
// virtual axes and buttons that scripts read. Only the axes are stored; the
// rest is the state of the current input frame.
class InputManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kJoystickCount = 10,
        kJoystickAxisCount = 20
    };
    typedef std::vector<InputAxis> Axes;

    explicit InputManager(ObjectCreationMode mode);
    virtual ~InputManager();

    // Loaded axes start from rest.
    virtual void CheckConsistency() override;
    virtual void Reset() override;

    // Held, or went down in this frame (a key pressed and released before the
    // frame was processed still counts as held in it). Codes outside the key
    // table read as not held.
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    // Marks a change of state only: pressing a held key or releasing a free
    // one sets no down or up bit.
    void SetKeyState(int code, bool down);

    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;

    // Of all axes with the name, the value of largest magnitude (the earlier
    // axis on a tie); 0 when no axis has the name.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;

    float GetJoystickPosition(int joystick, int axis) const;
    void SetJoystickPosition(int joystick, int axis, float position);

    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetWindowMovement() const { return m_WindowMovement; }
    void SetWindowMovement(const Vector2f& movement) { m_WindowMovement = movement; }

    const std::string& GetInputString() const { return m_InputString; }
    void AppendInputString(const std::string& characters) { m_InputString += characters; }

    // Asked for by scripts and by the quit notification; read on shut-down.
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }

    // Updates every axis with the time manager's delta time (0 without one).
    void ProcessInput();
    void ProcessInput(float deltaTime);
    // Clears what belongs to one frame only.
    void InputEndFrame();
    void ResetInputAxes();
    // Appends the default axes.
    void MakeDefault();

    Axes& GetAxes() { return m_Axes; }
    const Axes& GetAxes() const { return m_Axes; }

private:
    typedef std::bitset<kKeyCodeCount> KeyBits;

    static bool IsKeyCode(int code) { return code >= 0 && code < kKeyCodeCount; }
    bool AnyKeyOfAxis(const InputAxis& axis, const KeyBits& bits) const;

    Axes m_Axes;
    KeyBits m_CurrentKeyState;
    KeyBits m_ThisFrameKeyDown;
    KeyBits m_ThisFrameKeyUp;
    Vector3f m_MouseDelta;
    Vector2f m_MousePosition;
    Vector2f m_WindowMovement;
    float m_JoystickPos[kJoystickCount][kJoystickAxisCount];
    std::string m_InputString;
    bool m_ShouldQuit;
};

InputManager* GetInputManager();

// The platform's reset hooks for the script API's axis reset, level loading
// and the pause switch. Nothing here keeps state that they would clear.
void ResetInput();
void ResetInputAfterPause();
