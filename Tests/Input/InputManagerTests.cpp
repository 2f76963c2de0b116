/*
 * Drives an InputManager through its setters and checks what its getters report, both inside a
 * frame and after InputEndFrame. Keys set with SetKeyState show at once in GetKey and the button
 * queries, but reach axis values through ProcessInput, which scales them by the delta time.
 * InputEndFrame closes a frame: it drops the down and up bits, mouse delta and typed text while
 * held keys stay held, so the order of these calls decides each result. The last test pins the
 * whole default axis list, on which the axis and button tests rely.
 */
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Tests/Input/InputTestSupport.h"

namespace
{
class InputManagerKeys : public InputManagerTest
{
};

// Must equal the code of the key named "space": the reset test holds this key and expects the
// "Jump" axis, bound to "space", to move.
const int kSpace = 32;

// The name alone is not enough, since "Horizontal" is both a key axis and a joystick axis. Returns
// the first match, or null if there is none. The pointer refers to an element of the manager's own
// list, so do not keep it across a change to that list.
InputAxis* FindAxis(InputManager& input, const std::string& name, int type)
{
    for (InputAxis& axis : input.GetAxes())
    {
        if (axis.m_Name == name && axis.m_Type == type)
            return &axis;
    }
    return nullptr;
}
} // namespace

TEST_F(InputManagerKeys, DownAndUpBitsMarkChangesOnly)
{
    Input().SetKeyState(kSpace, true);
    EXPECT_TRUE(Input().GetKey(kSpace));
    EXPECT_TRUE(Input().GetKeyDown(kSpace));
    EXPECT_FALSE(Input().GetKeyUp(kSpace));

    // Pressing a held key again is no new press.
    Input().InputEndFrame();
    Input().SetKeyState(kSpace, true);
    EXPECT_TRUE(Input().GetKey(kSpace));
    EXPECT_FALSE(Input().GetKeyDown(kSpace));

    Input().InputEndFrame();
    Input().SetKeyState(kSpace, false);
    // The press was made in an earlier frame, so the release shows at once, unlike a press and
    // release inside one frame.
    EXPECT_FALSE(Input().GetKey(kSpace));
    EXPECT_TRUE(Input().GetKeyUp(kSpace));

    // Releasing a free key sets no up bit.
    Input().InputEndFrame();
    Input().SetKeyState(kSpace, false);
    EXPECT_FALSE(Input().GetKeyUp(kSpace));
}

// GetKey cannot rest on the current state alone: a press made in this frame keeps it true after
// the release, until InputEndFrame. Without that, a tap shorter than a frame would be lost to code
// that polls GetKey.
TEST_F(InputManagerKeys, APressReleasedWithinOneFrameStillReadsAsHeld)
{
    Input().SetKeyState(kSpace, true);
    Input().SetKeyState(kSpace, false);
    EXPECT_TRUE(Input().GetKey(kSpace));
    EXPECT_TRUE(Input().GetKeyDown(kSpace));
    EXPECT_TRUE(Input().GetKeyUp(kSpace));
    EXPECT_TRUE(Input().GetAnyKey());
    EXPECT_TRUE(Input().GetAnyKeyDown());

    Input().InputEndFrame();
    EXPECT_FALSE(Input().GetKey(kSpace));
    EXPECT_FALSE(Input().GetAnyKey());
}

TEST_F(InputManagerKeys, CodesOutsideTheTableAreNeverHeld)
{
    // The first code past each end of the table; valid codes run from 0 to kKeyCodeCount - 1.
    // Setting one is ignored, and the GetAnyKey check shows that no other key was set instead.
    Input().SetKeyState(-1, true);
    Input().SetKeyState(kKeyCodeCount, true);
    EXPECT_FALSE(Input().GetKey(-1));
    EXPECT_FALSE(Input().GetKey(kKeyCodeCount));
    EXPECT_FALSE(Input().GetKeyDown(kKeyCodeCount));
    EXPECT_FALSE(Input().GetAnyKey());
}

TEST_F(InputManagerKeys, AnyKeyDownOnlyInTheFrameOfThePress)
{
    Input().SetKeyState(kSpace, true);
    EXPECT_TRUE(Input().GetAnyKeyDown());
    Input().InputEndFrame();
    EXPECT_TRUE(Input().GetAnyKey());
    EXPECT_FALSE(Input().GetAnyKeyDown());
}

TEST_F(InputManagerKeys, GetAxisTakesTheLargestMagnitudeOfTheName)
{
    // An unknown name reads as zero and is not an error.
    EXPECT_EQ(0.0F, Input().GetAxis("No Such Axis"));
    EXPECT_EQ(0.0F, Input().GetAxisRaw("No Such Axis"));

    InputAxis* keys = FindAxis(Input(), "Horizontal", InputAxis::kKeyOrMouseButton);
    InputAxis* joystick = FindAxis(Input(), "Horizontal", InputAxis::kJoystickAxis);
    ASSERT_NE(nullptr, keys);
    ASSERT_NE(nullptr, joystick);

    // The values are written straight into the axes, with no ProcessInput in between to recompute
    // them. Magnitudes are compared but the sign is kept: 0.25 against -0.5 gives -0.5.
    keys->m_Value = 0.25F;
    joystick->m_Value = -0.5F;
    EXPECT_EQ(-0.5F, Input().GetAxis("Horizontal"));
    keys->m_Value = 0.75F;
    EXPECT_EQ(0.75F, Input().GetAxis("Horizontal"));
    // On a tie the earlier axis wins.
    keys->m_Value = 0.5F;
    // The default list has the key axis at index 0 and the joystick axis at index 11, so the
    // positive sign shows which of the two was taken.
    EXPECT_EQ(0.5F, Input().GetAxis("Horizontal"));

    // Raw: the key axis's raw value, the joystick's value.
    keys->m_RawValue = 1.0F;
    EXPECT_EQ(1.0F, Input().GetAxisRaw("Horizontal"));
    keys->m_RawValue = 0.0F;
    // The key axis still has 0.5 in m_Value. Getting -0.5 shows that only its raw value, now 0,
    // took part.
    EXPECT_EQ(-0.5F, Input().GetAxisRaw("Horizontal"));
}

TEST_F(InputManagerKeys, ButtonsOfEveryAxisOfTheName)
{
    // "Fire1" is left ctrl or mouse 0, and joystick button 0 on a second axis.
    const int keys[] = {StringToKey("left ctrl"), StringToKey("mouse 0"), StringToKey("joystick button 0")};
    for (int key : keys)
    {
        SCOPED_TRACE(KeyToString(key));
        // Frees the key of the previous round and its up bit, so each key is tested on its own.
        Input().ResetInputAxes();
        EXPECT_FALSE(Input().GetButton("Fire1"));
        Input().SetKeyState(key, true);
        EXPECT_TRUE(Input().GetButton("Fire1"));
        EXPECT_TRUE(Input().GetButtonDown("Fire1"));
        EXPECT_FALSE(Input().GetButtonUp("Fire1"));
        EXPECT_FALSE(Input().GetButton("Fire2"));
        Input().InputEndFrame();
        EXPECT_TRUE(Input().GetButton("Fire1"));
        EXPECT_FALSE(Input().GetButtonDown("Fire1"));
        Input().SetKeyState(key, false);
        EXPECT_FALSE(Input().GetButton("Fire1"));
        EXPECT_TRUE(Input().GetButtonUp("Fire1"));
    }
}

TEST_F(InputManagerKeys, ButtonDownAndUpOnlyForKeyAxes)
{
    // A joystick axis that names a key: held counts for any type, down and up
    // only for key axes.
    InputAxis axis = InputAxis::MakeJoystick("Odd", 0);
    axis.m_PositiveButton = kSpace;
    Input().GetAxes().push_back(axis);
    Input().SetKeyState(kSpace, true);
    EXPECT_TRUE(Input().GetButton("Odd"));
    EXPECT_FALSE(Input().GetButtonDown("Odd"));
    // Released in the frame of the press, so the key itself has an up bit; the false below comes
    // from the axis type.
    Input().SetKeyState(kSpace, false);
    EXPECT_FALSE(Input().GetButtonUp("Odd"));
}

TEST_F(InputManagerKeys, ProcessInputUpdatesAxesWithTheDeltaTime)
{
    Input().SetKeyState(StringToKey("right"), true);
    Input().ProcessInput(0.1F);
    // Sensitivity 3 for 0.1 seconds gives 0.3, while the raw value jumps to 1 at once. The
    // tolerance covers float rounding.
    EXPECT_NEAR(0.3F, Input().GetAxis("Horizontal"), 1e-6F);
    EXPECT_EQ(1.0F, Input().GetAxisRaw("Horizontal"));
    // "Fire1" rises at 1000 per second.
    Input().SetKeyState(StringToKey("mouse 0"), true);
    Input().ProcessInput(0.1F);
    // 1000 * 0.1 would be 100, so this also checks that the value is limited to 1.
    EXPECT_EQ(1.0F, Input().GetAxis("Fire1"));
}

TEST_F(InputManagerKeys, EndFrameClearsTheFramesState)
{
    Input().SetKeyState(kSpace, true);
    Input().SetMouseDelta(Vector3f(1.0F, 2.0F, 3.0F));
    Input().SetWindowMovement(Vector2f(4.0F, 5.0F));
    Input().SetMousePosition(Vector2f(6.0F, 7.0F));
    Input().AppendInputString("ab");
    Input().InputEndFrame();
    EXPECT_FALSE(Input().GetKeyDown(kSpace));
    EXPECT_TRUE(Input().GetKey(kSpace));
    EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), Input().GetMouseDelta());
    EXPECT_EQ(Vector2f(0.0F, 0.0F), Input().GetWindowMovement());
    // The position is a lasting state, not a change within the frame, so it survives the end of
    // the frame.
    EXPECT_EQ(Vector2f(6.0F, 7.0F), Input().GetMousePosition());
    EXPECT_EQ("", Input().GetInputString());
}

TEST_F(InputManagerKeys, ResetInputAxesClearsValuesKeysAndJoysticks)
{
    Input().SetKeyState(kSpace, true);
    Input().SetJoystickPosition(3, 4, 0.5F);
    Input().SetMouseDelta(Vector3f(1.0F, 2.0F, 3.0F));
    Input().ProcessInput(0.1F);
    // Makes sure there is a value to clear; otherwise the zero after the reset would prove
    // nothing.
    ASSERT_NE(0.0F, Input().GetAxis("Jump"));
    Input().ResetInputAxes();
    EXPECT_EQ(0.0F, Input().GetAxis("Jump"));
    EXPECT_FALSE(Input().GetKey(kSpace));
    EXPECT_EQ(0.0F, Input().GetJoystickPosition(3, 4));
    EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), Input().GetMouseDelta());
    // What was loaded is checked the same way.
    Input().SetKeyState(kSpace, true);
    // The key is pressed again so that CheckConsistency has something to clear.
    Input().CheckConsistency();
    EXPECT_FALSE(Input().GetKey(kSpace));
}

TEST_F(InputManagerKeys, JoystickTableIsBounded)
{
    // The last valid pair: joysticks run from 0 to 9 and their axes from 0 to 19.
    Input().SetJoystickPosition(9, 19, 0.75F);
    EXPECT_EQ(0.75F, Input().GetJoystickPosition(9, 19));
    // Each pair breaks just one bound, by one.
    const int outside[][2] = {{-1, 0}, {10, 0}, {0, -1}, {0, 20}};
    for (const auto& index : outside)
    {
        Input().SetJoystickPosition(index[0], index[1], 1.0F);
        EXPECT_EQ(0.0F, Input().GetJoystickPosition(index[0], index[1]));
    }
}

TEST_F(InputManagerKeys, QuitFlag)
{
    EXPECT_FALSE(Input().GetShouldQuit());
    Input().SetShouldQuit(true);
    EXPECT_TRUE(Input().GetShouldQuit());
}

TEST_F(InputManagerKeys, TheManagerIsFoundInSlotOne)
{
    // Compares pointers: the global lookup must return the very object the fixture holds.
    EXPECT_EQ(m_Input, GetInputManager());
    EXPECT_EQ(13, Input().GetClassID());
    EXPECT_EQ("InputManager", Input().GetClassName());
    EXPECT_TRUE(Input().IsDerivedFrom(ClassID(GlobalGameManager)));
}

TEST_F(InputManagerKeys, DefaultAxes)
{
    // One row per default axis, in list order. The type is a plain number, so renumbering the axis
    // types fails here too: 0 is used for key axes, 2 for joystick axes.
    const struct
    {
        const char* name;
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity;
        float dead;
        float sensitivity;
        bool snap;
        int axis;
        bool invert;
    } expected[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001F, 3, true, 0, false},
        {"Vertical", 0, "up", "down", "w", "s", 3, 0.001F, 3, true, 0, false},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001F, 1000, false, 0, false},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001F, 1000, false, 0, false},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001F, 1000, false, 0, false},
        {"Jump", 0, "space", "", "", "", 1000, 0.001F, 1000, false, 0, false},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0.1F, false, 0, false},
        {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1F, false, 1, false},
        {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1F, false, 2, false},
        {"Window Shake X", 3, "", "", "", "", 0, 0, 0.1F, false, 0, false},
        {"Window Shake Y", 3, "", "", "", "", 0, 0, 0.1F, false, 1, false},
        {"Horizontal", 2, "", "", "", "", 0, 0.19F, 1, false, 0, false},
        {"Vertical", 2, "", "", "", "", 0, 0.19F, 1, false, 1, true},
        {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001F, 1000, false, 0, false},
        {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001F, 1000, false, 0, false},
        {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001F, 1000, false, 0, false},
        {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001F, 1000, false, 0, false},
    };
    // Reset restores exactly the defaults.
    Input().GetAxes().clear();
    // A foreign axis in an otherwise empty list: Reset must both remove it and rebuild the rest.
    Input().GetAxes().push_back(InputAxis("Extra"));
    Input().Reset();
    const InputManager::Axes& axes = Input().GetAxes();
    // Stops the test here on a wrong count, because a longer list would index past the end of
    // expected.
    ASSERT_EQ(17u, axes.size());
    for (size_t i = 0; i < axes.size(); i++)
    {
        SCOPED_TRACE(i);
        const InputAxis& axis = axes[i];
        // Order matters as well as content, since the earlier axis wins a tie in GetAxis.
        EXPECT_EQ(expected[i].name, axis.m_Name);
        EXPECT_EQ(expected[i].type, axis.m_Type);
        EXPECT_EQ(expected[i].positive, KeyToString(axis.m_PositiveButton));
        EXPECT_EQ(expected[i].negative, KeyToString(axis.m_NegativeButton));
        EXPECT_EQ(expected[i].altPositive, KeyToString(axis.m_AltPositiveButton));
        EXPECT_EQ(expected[i].altNegative, KeyToString(axis.m_AltNegativeButton));
        EXPECT_EQ(expected[i].gravity, axis.m_Gravity);
        EXPECT_EQ(expected[i].dead, axis.m_Dead);
        EXPECT_EQ(expected[i].sensitivity, axis.m_Sensitivity);
        EXPECT_EQ(expected[i].snap, axis.m_Snap);
        EXPECT_EQ(expected[i].axis, axis.m_Axis);
        EXPECT_EQ(expected[i].invert, axis.m_Invert);
        // Not a column of the table because it is 0 for every default axis.
        EXPECT_EQ(0, axis.m_JoystickNumber);
    }
}
