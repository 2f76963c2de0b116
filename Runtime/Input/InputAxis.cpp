/*
 * Computes the value of one virtual axis each frame and moves its settings through the serializer.
 * Update picks a source by m_Type: key axes build on last frame's m_Value and ramp it over time,
 * while mouse, joystick and window axes work theirs out afresh from what the InputManager holds.
 * The manager's input must therefore be set before Update runs. The Make functions at the end
 * produce axes with settings suited to each source.
 */
#include "Runtime/Input/InputAxis.h"

#include <algorithm>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
const int kSettingsMetaFlags = 0x800;

// Keys are stored by name. A name that is missing from older data leaves the
// key as it was; an unknown name reads as "no key".
template<class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& key, const char* name, int metaFlags)
{
    // Seeding the string with the current key's name is what lets a read that finds no stored name
    // end up at the same key. When writing, this is the text that gets stored.
    std::string keyName = KeyToString(key);
    transfer.Transfer(keyName, name, metaFlags);
    if (transfer.IsReading())
        key = StringToKey(keyName);
}
} // namespace

// With these defaults a key axis has no gravity, so it would keep its value after release; the
// Make functions for keys set their own.
InputAxis::InputAxis()
    : m_PositiveButton(0)
    , m_NegativeButton(0)
    , m_AltPositiveButton(0)
    , m_AltNegativeButton(0)
    , m_JoystickNumber(0)
    , m_Type(kKeyOrMouseButton)
    , m_Value(0.0F)
    , m_RawValue(0.0F)
    , m_Axis(0)
    , m_Gravity(0.0F)
    , m_Dead(0.001F)
    , m_Sensitivity(0.1F)
    , m_Snap(false)
    , m_Invert(false)
{
}

InputAxis::InputAxis(const std::string& name)
    : InputAxis()
{
    m_Name = name;
}

// Reading and writing share this one list of fields, so both follow the same order and names.
// m_Value and m_RawValue are left out because they are frame state, not settings.
template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_DescriptiveName, "descriptiveName");
    transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyName(transfer, m_NegativeButton, "negativeButton", kSettingsMetaFlags);
    TransferKeyName(transfer, m_PositiveButton, "positiveButton", kSettingsMetaFlags);
    TransferKeyName(transfer, m_AltNegativeButton, "altNegativeButton", 0);
    TransferKeyName(transfer, m_AltPositiveButton, "altPositiveButton", 0);
    transfer.Transfer(m_Gravity, "gravity");
    transfer.Transfer(m_Dead, "dead");
    transfer.Transfer(m_Sensitivity, "sensitivity", kSettingsMetaFlags);
    transfer.Transfer(m_Snap, "snap");
    transfer.Transfer(m_Invert, "invert");
    // The two bools before this take less than a full word, so the stream is padded before the
    // integers that follow.
    transfer.Align();
    transfer.Transfer(m_Type, "type", kSettingsMetaFlags);
    transfer.Transfer(m_Axis, "axis");
    transfer.Transfer(m_JoystickNumber, "joyNum");
}

// The template's body is visible only here, so each transfer type that is used with InputAxis
// needs its own line.
template void InputAxis::Transfer<ProxyTransfer>(ProxyTransfer&);
template void InputAxis::Transfer<SafeBinaryRead>(SafeBinaryRead&);
template void InputAxis::Transfer<StreamedBinaryWrite<false>>(StreamedBinaryWrite<false>&);
template void InputAxis::Transfer<StreamedBinaryWrite<true>>(StreamedBinaryWrite<true>&);
template void InputAxis::Transfer<StreamedBinaryRead<true>>(StreamedBinaryRead<true>&);
template void InputAxis::Transfer<StreamedBinaryRead<false>>(StreamedBinaryRead<false>&);
template void InputAxis::Transfer<RemapPPtrTransfer>(RemapPPtrTransfer&);

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value is kept uninverted between frames.
    if (m_Invert)
        m_Value = -m_Value;

    switch (m_Type)
    {
    case kKeyOrMouseButton: UpdateKeys(input, deltaTime); break;
    case kMouseMovement:
    {
        const Vector3f& delta = input.GetMouseDelta();
        // Axis 0 is x, 1 is y and any other number is z. The delta is already one frame's
        // movement, so it is not multiplied by deltaTime.
        const float component = m_Axis == 0 ? delta.x : (m_Axis == 1 ? delta.y : delta.z);
        m_RawValue = component;
        m_Value = component * m_Sensitivity;
        break;
    }
    case kJoystickAxis: UpdateJoystick(input); break;
    case kWindowMovement:
    {
        const Vector2f& movement = input.GetWindowMovement();
        const float component = m_Axis != 0 ? movement.y : movement.x;
        m_RawValue = component;
        m_Value = component * m_Sensitivity;
        break;
    }
    default: break;
    }

    // This leaves m_Value flipped until the next call, whose first step flips it back so that
    // UpdateKeys ramps in the direction of the keys. m_RawValue needs no such step, since the
    // sources above set it afresh.
    if (m_Invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

// Ramps m_Value towards 1 or -1 by sensitivity while a key is held and back to 0 by gravity after
// release. With both at 3 and frames of 0.1 s, holding the positive key gives 0.3, 0.6, 0.9 and
// then 1; the first frame after release gives 0.7.
void InputAxis::UpdateKeys(const InputManager& input, float deltaTime)
{
    const bool positive = input.GetKey(m_PositiveButton) || input.GetKey(m_AltPositiveButton);
    const bool negative = input.GetKey(m_NegativeButton) || input.GetKey(m_AltNegativeButton);
    m_RawValue = 0.0F;

    // Opposite keys cancel out: the raw value is 0 and the smoothed one stays where it was.
    if (positive && negative)
        return;

    if (positive)
    {
        // Starting from -0.6 with the numbers above, snap gives 0 in this frame and 0.3 in the
        // next. Without snap, sensitivity gives -0.3 and gravity then brings it to 0.
        if (m_Snap && m_Value < 0.0F)
            m_Value = 0.0F;
        else
        {
            m_Value += deltaTime * m_Sensitivity;
            // Still on the other side: gravity helps the way back.
            if (m_Value < 0.0F)
                m_Value += deltaTime * m_Gravity;
        }
        m_Value = std::min(m_Value, 1.0F);
        m_RawValue = 1.0F;
    }
    else if (negative)
    {
        if (m_Snap && m_Value > 0.0F)
            m_Value = 0.0F;
        else
        {
            m_Value -= deltaTime * m_Sensitivity;
            if (m_Value > 0.0F)
                m_Value -= deltaTime * m_Gravity;
        }
        m_Value = std::max(m_Value, -1.0F);
        m_RawValue = -1.0F;
    }
    else if (m_Gravity != 0.0F)
    {
        // The bound at 0 stops a long frame from carrying the value over to the other side, where
        // it would swing back and forth.
        if (m_Value > 0.0F)
            m_Value = std::max(m_Value - m_Gravity * deltaTime, 0.0F);
        else if (m_Value < 0.0F)
            m_Value = std::min(m_Value + m_Gravity * deltaTime, 0.0F);
    }
}

// Sensitivity is applied first, so the limits and the dead zone are measured on the scaled value.
// With sensitivity 1 and a dead zone of 0.19, a position of 0.595 gives 0.405 / 0.81 = 0.5, and
// exactly 0.19 gives 0, so there is no jump at the edge.
void InputAxis::UpdateJoystick(const InputManager& input)
{
    const float position = input.GetJoystickPosition(m_JoystickNumber, m_Axis);
    m_RawValue = position;
    const float v = position * m_Sensitivity;
    if (v > 1.0F)
        m_Value = 1.0F;
    else if (v < -1.0F)
        m_Value = -1.0F;
    else if (v > -m_Dead && v < m_Dead)
        m_Value = 0.0F;
    // The dead zone is cut out and what remains is stretched back to reach 1.
    else if (v > 0.0F)
        m_Value = (v - m_Dead) / (1.0F - m_Dead);
    else
        m_Value = -((-v - m_Dead) / (1.0F - m_Dead));
}

InputAxis InputAxis::MakeAnalogKey(const std::string& name, int positive, int negative, int altPositive,
                                   int altNegative)
{
    InputAxis axis(name);
    axis.m_Type = kKeyOrMouseButton;
    axis.m_PositiveButton = positive;
    axis.m_NegativeButton = negative;
    axis.m_AltPositiveButton = altPositive;
    axis.m_AltNegativeButton = altNegative;
    axis.m_Gravity = 3.0F;
    axis.m_Sensitivity = 3.0F;
    axis.m_Snap = true;
    return axis;
}

// At 1000 per second, a frame of a millisecond or longer takes the value all the way to 1 or back
// to 0, so a button shows next to no ramp.
InputAxis InputAxis::MakeButton(const std::string& name, int positive, int altPositive)
{
    InputAxis axis(name);
    axis.m_Type = kKeyOrMouseButton;
    axis.m_PositiveButton = positive;
    axis.m_AltPositiveButton = altPositive;
    axis.m_Gravity = 1000.0F;
    axis.m_Sensitivity = 1000.0F;
    axis.m_Snap = false;
    return axis;
}

// Only the axis, sensitivity and invert settings matter to mouse movement; Update applies neither
// gravity nor a dead zone to it.
InputAxis InputAxis::MakeMouse(const std::string& name, int axisIndex)
{
    InputAxis axis(name);
    axis.m_Type = kMouseMovement;
    axis.m_Axis = axisIndex;
    axis.m_Dead = 0.0F;
    axis.m_Sensitivity = 0.1F;
    return axis;
}

InputAxis InputAxis::MakeWindowMovement(const std::string& name, int axisIndex)
{
    InputAxis axis(name);
    axis.m_Type = kWindowMovement;
    axis.m_Axis = axisIndex;
    axis.m_Dead = 0.0F;
    axis.m_Sensitivity = 0.1F;
    return axis;
}

InputAxis InputAxis::MakeJoystick(const std::string& name, int axisIndex)
{
    InputAxis axis(name);
    axis.m_Type = kJoystickAxis;
    axis.m_Axis = axisIndex;
    axis.m_Sensitivity = 1.0F;
    axis.m_Dead = 0.19F;
    axis.m_Gravity = 0.0F;
    axis.m_Snap = false;
    axis.m_Invert = false;
    return axis;
}
