#pragma once

#include <string>

#include "Runtime/Serialize/SerializeUtility.h"

class InputManager;

// One named virtual axis or button. Keys are held as key codes and stored as
// key names, so that data stays readable when code numbers are renumbered.
class InputAxis
{
public:
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
        kWindowMovement = 3
    };

    InputAxis();
    explicit InputAxis(const std::string& name);
    virtual ~InputAxis() {}

    DECLARE_SERIALIZE_NO_PPTR(InputAxis)

    // Moves the value one frame of `deltaTime` seconds towards what the
    // manager's keys, mouse, joysticks or window movement say.
    virtual void Update(const InputManager& input, float deltaTime);

    // The value a script's raw query sees: the unsmoothed value of key axes;
    // the other types have nothing to smooth.
    float GetValueRaw() const { return m_Type == kKeyOrMouseButton ? m_RawValue : m_Value; }
    float GetValue() const { return m_Value; }
    void ResetValues()
    {
        m_Value = 0.0F;
        m_RawValue = 0.0F;
    }

    // The default axes are made of these.
    static InputAxis MakeAnalogKey(const std::string& name, int positive, int negative, int altPositive,
                                   int altNegative);
    static InputAxis MakeButton(const std::string& name, int positive, int altPositive);
    static InputAxis MakeMouse(const std::string& name, int axis);
    static InputAxis MakeWindowMovement(const std::string& name, int axis);
    static InputAxis MakeJoystick(const std::string& name, int axis);

    std::string m_Name;
    std::string m_DescriptiveName;
    std::string m_DescriptiveNegativeName;
    int m_PositiveButton;
    int m_NegativeButton;
    int m_AltPositiveButton;
    int m_AltNegativeButton;
    int m_JoystickNumber;
    int m_Type;
    float m_Value;
    float m_RawValue;
    int m_Axis;
    float m_Gravity;
    float m_Dead;
    float m_Sensitivity;
    bool m_Snap;
    bool m_Invert;

private:
    void UpdateKeys(const InputManager& input, float deltaTime);
    void UpdateJoystick(const InputManager& input);
};
