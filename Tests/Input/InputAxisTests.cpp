/*
 * Runs single updates of input axes against a prepared input state and compares the resulting
 * value and raw value with tables. Key axes move over time by sensitivity and gravity, joystick
 * axes pass through a dead zone, and mouse and window axes only scale their component. Each case
 * sets the device state, copies its axis, calls Update and then reads the getters. The last test
 * pins the values of a newly made axis.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Input/InputAxis.h"
#include "Tests/Input/InputTestSupport.h"

namespace
{
const int kRight = 275;
const int kLeft = 276;
const int kD = 100;
const int kA = 97;

// One update of a key axis: the state before it and the two values expected after it.
struct AxisCase
{
    const char* what;
    InputAxis axis;
    std::vector<int> held; // keys held during the update
    float startValue;
    float deltaTime;
    float expectedValue;
    float expectedRaw; // what GetValueRaw reports
};

// Binds right and D as the positive keys, left and A as the negative ones. The remaining settings
// keep what MakeAnalogKey gives them.
InputAxis KeyAxis(float gravity, float sensitivity, bool snap, bool invert = false)
{
    InputAxis axis = InputAxis::MakeAnalogKey("Horizontal", kRight, kLeft, kD, kA);
    axis.m_Gravity = gravity;
    axis.m_Sensitivity = sensitivity;
    axis.m_Snap = snap;
    axis.m_Invert = invert;
    return axis;
}

// Reads axis 1 of joystick 2, so a test has to set the position for that same pair.
InputAxis JoystickAxis(float dead, float sensitivity, bool invert = false)
{
    InputAxis axis = InputAxis::MakeJoystick("Horizontal", 1);
    axis.m_JoystickNumber = 2;
    axis.m_Dead = dead;
    axis.m_Sensitivity = sensitivity;
    axis.m_Invert = invert;
    return axis;
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class InputAxisUpdate : public InputManagerTest
{
};
} // namespace

// A held key moves the value by sensitivity times time, 3 * 0.1 = 0.3. Without snap, gravity is
// added only if the value is still on the wrong side of 0 after that: -0.8 + 0.3 = -0.5, then +
// 0.2 gives -0.3, while -0.2 + 0.3 = 0.1 gets no help. With snap, a reversal lands on 0 and the
// 0.3 is not added in that frame. With no key held, gravity alone pulls towards 0 and stops there.
TEST_F(InputAxisUpdate, KeyAxisTable)
{
    const AxisCase cases[] = {
        {"positive key rises by sensitivity", KeyAxis(3, 3, true), {kRight}, 0.0F, 0.1F, 0.3F, 1.0F},
        {"alternative positive key counts", KeyAxis(3, 3, true), {kD}, 0.0F, 0.1F, 0.3F, 1.0F},
        {"value is capped at 1", KeyAxis(3, 3, true), {kRight}, 0.9F, 0.1F, 1.0F, 1.0F},
        {"negative key falls", KeyAxis(3, 3, true), {kLeft}, 0.0F, 0.1F, -0.3F, -1.0F},
        {"alternative negative key counts", KeyAxis(3, 3, true), {kA}, 0.0F, 0.1F, -0.3F, -1.0F},
        {"value is capped at -1", KeyAxis(3, 3, true), {kA}, -0.9F, 0.1F, -1.0F, -1.0F},
        {"both held keep the value, raw 0", KeyAxis(3, 3, true), {kRight, kLeft}, 0.4F, 0.1F, 0.4F, 0.0F},
        {"snap jumps to exactly 0 on reversal", KeyAxis(3, 3, true), {kRight}, -0.8F, 0.1F, 0.0F, 1.0F},
        {"snap jumps to exactly 0 the other way", KeyAxis(3, 3, true), {kLeft}, 0.8F, 0.1F, 0.0F, -1.0F},
        {"without snap gravity helps the way back", KeyAxis(2, 3, false), {kRight}, -0.8F, 0.1F, -0.3F, 1.0F},
        {"without snap, helped only while below 0", KeyAxis(2, 3, false), {kRight}, -0.2F, 0.1F, 0.1F, 1.0F},
        {"mirror: helped back from above 0", KeyAxis(2, 3, false), {kLeft}, 0.8F, 0.1F, 0.3F, -1.0F},
        {"no key: gravity pulls a positive value", KeyAxis(2, 3, true), {}, 0.5F, 0.1F, 0.3F, 0.0F},
        {"no key: gravity pulls a negative value", KeyAxis(2, 3, true), {}, -0.5F, 0.1F, -0.3F, 0.0F},
        {"no key: gravity stops at 0", KeyAxis(2, 3, true), {}, 0.1F, 0.1F, 0.0F, 0.0F},
        {"no key: gravity stops at 0 from below", KeyAxis(2, 3, true), {}, -0.1F, 0.1F, 0.0F, 0.0F},
        {"no key and no gravity: value stays", KeyAxis(0, 3, true), {}, 0.5F, 0.1F, 0.5F, 0.0F},
        {"inverted: positive key gives negative values",
         KeyAxis(3, 3, true, true),
         {kRight},
         -0.3F,
         0.1F,
         -0.6F,
         -1.0F},
        {"inverted: gravity works on the stored value", KeyAxis(2, 3, true, true), {}, -0.5F, 0.1F, -0.3F, 0.0F},
    };
    for (const AxisCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Releases the keys of the case before, which would otherwise still count as held.
        Input().ResetInputAxes();
        for (int key : c.held)
            Input().SetKeyState(key, true);
        InputAxis axis = c.axis;
        // Seeds the stored value directly, which is how a case can begin in the middle of a
        // movement.
        axis.m_Value = c.startValue;
        axis.Update(Input(), c.deltaTime);
        EXPECT_NEAR(c.expectedValue, axis.GetValue(), 1e-6F);
        // Compared exactly: for keys the raw value is only the direction, -1, 0 or 1, and does not
        // depend on the time step.
        EXPECT_EQ(c.expectedRaw, axis.GetValueRaw());
    }
}

TEST_F(InputAxisUpdate, SnapStartsRisingInTheFrameAfterTheJump)
{
    Input().SetKeyState(kRight, true);
    InputAxis axis = KeyAxis(3, 3, true);
    axis.m_Value = -0.5F;
    // The first update only snaps from -0.5 to 0. The second, with the key still held, adds 3 *
    // 0.1 and reaches 0.3.
    axis.Update(Input(), 0.1F);
    EXPECT_EQ(0.0F, axis.GetValue());
    axis.Update(Input(), 0.1F);
    EXPECT_NEAR(0.3F, axis.GetValue(), 1e-6F);
}

TEST_F(InputAxisUpdate, JoystickTable)
{
    const struct
    {
        const char* what;
        InputAxis axis;
        float position;
        float expectedValue;
    } cases[] = {
        {"beyond 1 is capped", JoystickAxis(0.2F, 2.0F), 0.6F, 1.0F},
        {"beyond -1 is capped", JoystickAxis(0.2F, 2.0F), -0.6F, -1.0F},
        {"inside the dead zone reads 0", JoystickAxis(0.2F, 1.0F), 0.1F, 0.0F},
        {"inside the dead zone reads 0 below", JoystickAxis(0.2F, 1.0F), -0.19F, 0.0F},
        {"exactly the dead value is rescaled to 0", JoystickAxis(0.25F, 1.0F), 0.25F, 0.0F},
        {"exactly minus the dead value is rescaled to 0", JoystickAxis(0.25F, 1.0F), -0.25F, 0.0F},
        {"the rest is stretched to reach 1", JoystickAxis(0.25F, 1.0F), 0.625F, 0.5F},
        {"the rest is stretched to reach -1", JoystickAxis(0.25F, 1.0F), -0.625F, -0.5F},
        {"full deflection reads 1", JoystickAxis(0.25F, 1.0F), 1.0F, 1.0F},
        {"sensitivity scales before the dead zone", JoystickAxis(0.25F, 0.5F), 1.0F, 1.0F / 3.0F},
        {"inverted", JoystickAxis(0.25F, 1.0F, true), 0.625F, -0.5F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Joystick 2, axis 1, the pair JoystickAxis binds.
        Input().SetJoystickPosition(2, 1, c.position);
        InputAxis axis = c.axis;
        axis.Update(Input(), 0.1F);
        EXPECT_NEAR(c.expectedValue, axis.GetValue(), 1e-6F);
        // The other types report their value as raw.
        EXPECT_EQ(axis.GetValue(), axis.GetValueRaw());
        // The raw field holds the position after inversion but before sensitivity and dead zone,
        // so it differs from GetValueRaw: 0.625 inverted is kept as -0.625 while the getter gives
        // -0.5.
        EXPECT_EQ(c.axis.m_Invert ? -c.position : c.position, axis.m_RawValue);
    }
}

// The value is the component times sensitivity, with no share for the time step: -20 * 0.5 = -10,
// although 0.1 is passed as the time. An axis number outside the known ones falls back to the
// wheel for the mouse and to y for the window.
TEST_F(InputAxisUpdate, MouseAndWindowAxesScaleTheirComponent)
{
    Input().SetMouseDelta(Vector3f(10.0F, -20.0F, 3.0F));
    Input().SetWindowMovement(Vector2f(4.0F, 8.0F));
    const struct
    {
        InputAxis axis;
        float expectedRaw;
    } cases[] = {
        {InputAxis::MakeMouse("x", 0), 10.0F},
        {InputAxis::MakeMouse("y", 1), -20.0F},
        {InputAxis::MakeMouse("wheel", 2), 3.0F},
        {InputAxis::MakeMouse("any other axis is the wheel", 7), 3.0F},
        {InputAxis::MakeWindowMovement("x", 0), 4.0F},
        {InputAxis::MakeWindowMovement("y", 1), 8.0F},
        {InputAxis::MakeWindowMovement("any other axis is y", 5), 8.0F},
    };
    for (const auto& c : cases)
    {
        // The axis name doubles as the label of the case.
        SCOPED_TRACE(c.axis.m_Name);
        InputAxis axis = c.axis;
        axis.m_Sensitivity = 0.5F;
        axis.Update(Input(), 0.1F);
        EXPECT_EQ(c.expectedRaw, axis.m_RawValue);
        // No clamping for these types.
        EXPECT_EQ(c.expectedRaw * 0.5F, axis.GetValue());
        EXPECT_EQ(axis.GetValue(), axis.GetValueRaw());
    }
}

TEST(InputAxis, NewAxisDefaults)
{
    const InputAxis axis;
    EXPECT_EQ("", axis.m_Name);
    EXPECT_EQ("", axis.m_DescriptiveName);
    EXPECT_EQ("", axis.m_DescriptiveNegativeName);
    // Button code 0 stands for no key, so a new axis is bound to nothing.
    EXPECT_EQ(0, axis.m_PositiveButton);
    EXPECT_EQ(0, axis.m_NegativeButton);
    EXPECT_EQ(0, axis.m_AltPositiveButton);
    EXPECT_EQ(0, axis.m_AltNegativeButton);
    EXPECT_EQ(0, axis.m_JoystickNumber);
    EXPECT_EQ(0, axis.m_Type);
    EXPECT_EQ(0.0F, axis.m_Value);
    EXPECT_EQ(0.0F, axis.m_RawValue);
    EXPECT_EQ(0, axis.m_Axis);
    EXPECT_EQ(0.0F, axis.m_Gravity);
    // The dead zone and the sensitivity are the two numeric settings that do not start at 0.
    EXPECT_EQ(0.001F, axis.m_Dead);
    EXPECT_EQ(0.1F, axis.m_Sensitivity);
    EXPECT_FALSE(axis.m_Snap);
    EXPECT_FALSE(axis.m_Invert);
}
