#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "PlatformDependent/LinuxPlayer/DesktopInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Utilities/Service.h"

namespace
{
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

SDL_Event Motion(int x, int y, Uint32 which = 0)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.which = which;
    return event;
}

class LandscapeScreen : public InputScreen
{
public:
    void QueryScreen(bool& portrait, int& height) override
    {
        portrait = false;
        height = 320;
    }
};

// A fresh input manager in its slot, and the window of a landscape game at
// twice its size.
class DesktopInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = new InputManager(kCreateObjectDefault);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        m_Metrics.windowWidth = m_Metrics.drawableWidth = 960;
        m_Metrics.windowHeight = m_Metrics.drawableHeight = 640;
        m_Presentation = LayOutPresentation(320, 480, kPresentationLandscape, 960, 640);
        static LandscapeScreen landscape;
        InstallService<InputScreen>(&landscape);
    }

    void TearDown() override
    {
        InstallService<InputScreen>(nullptr);
        DestroyObject(m_Input);
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    }

    void Send(const SDL_Event& event) { m_Desktop.HandleEvent(event, m_Presentation, m_Metrics, *m_Input); }

    // The shell's frame as far as these producers go.
    void Frame(float deltaTime = 0.1F)
    {
        m_Desktop.DeliverPointer(*m_Input);
        m_Input->ProcessInput(deltaTime);
    }

    void EndFrame() { m_Input->InputEndFrame(); }

    InputManager* m_Input = nullptr;
    DesktopInput m_Desktop;
    WindowMetrics m_Metrics;
    SurfacePresentation m_Presentation;
};
} // namespace

TEST(DesktopInputKeys, WindowKeysGetTheCodesOfTheKeyNameTable)
{
    const struct
    {
        SDL_Keycode key;
        const char* name; // empty: no code
    } cases[] = {
        {SDLK_d, "d"},
        {SDLK_SPACE, "space"},
        {SDLK_RETURN, "return"},
        {SDLK_BACKSPACE, "backspace"},
        {SDLK_ESCAPE, "escape"},
        {SDLK_DELETE, "delete"},
        {SDLK_SLASH, "/"},
        {SDLK_0, "0"},
        {SDLK_RIGHT, "right"},
        {SDLK_UP, "up"},
        {SDLK_PAGEDOWN, "page down"},
        {SDLK_KP_5, "[5]"},
        {SDLK_KP_PLUS, "[+]"},
        {SDLK_KP_ENTER, "enter"},
        {SDLK_F1, "f1"},
        {SDLK_F15, "f15"},
        {SDLK_LCTRL, "left ctrl"},
        {SDLK_RALT, "right alt"},
        {SDLK_LSHIFT, "left shift"},
        {SDLK_LGUI, "left super"},
        {SDLK_CAPSLOCK, "caps lock"},
        {SDLK_PAUSE, "pause"},
        // A German layout's a-umlaut, a Latin-1 letter.
        {0xE4, "world 68"},
        // No name: upper case never comes from a key, '%' has none, nor have
        // media keys or characters beyond Latin-1.
        {'A', ""},
        {SDLK_PERCENT, ""},
        {SDLK_AUDIOPLAY, ""},
        {0x0416, ""},
        {SDLK_UNKNOWN, ""},
    };
    for (const auto& test : cases)
    {
        const int code = GetKeyCodeForSDLKey(test.key);
        EXPECT_EQ(test.name, KeyToString(code)) << test.key;
        EXPECT_EQ(*test.name == '\0', code == 0) << test.key;
    }
}

TEST_F(DesktopInputTest, KeysDriveTheDefaultAxesAndButtons)
{
    Send(Key(SDL_KEYDOWN, SDLK_d));
    Send(Key(SDL_KEYDOWN, SDLK_SPACE));
    Send(Key(SDL_KEYDOWN, SDLK_UP));
    Frame();
    // Sensitivity 3 over a tenth of a second.
    EXPECT_NEAR(0.3F, m_Input->GetAxis("Horizontal"), 1e-5F);
    EXPECT_NEAR(0.3F, m_Input->GetAxis("Vertical"), 1e-5F);
    EXPECT_EQ(1.0F, m_Input->GetAxisRaw("Horizontal"));
    EXPECT_TRUE(m_Input->GetButton("Jump"));
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    EXPECT_FALSE(m_Input->GetButton("Fire1"));
    EXPECT_TRUE(m_Desktop.IsHeld(StringToKey("up")));
    EndFrame();

    // The system's repeats of a held key are no new presses.
    Send(Key(SDL_KEYDOWN, SDLK_SPACE, 1));
    Send(Key(SDL_KEYDOWN, SDLK_LCTRL));
    Frame();
    EXPECT_NEAR(0.6F, m_Input->GetAxis("Horizontal"), 1e-5F);
    EXPECT_TRUE(m_Input->GetButton("Jump"));
    EXPECT_FALSE(m_Input->GetButtonDown("Jump"));
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
    EndFrame();

    // "a" against "d": both held, the axis stays.
    Send(Key(SDL_KEYDOWN, SDLK_a));
    Frame();
    EXPECT_NEAR(0.6F, m_Input->GetAxis("Horizontal"), 1e-5F);
    EXPECT_EQ(0.0F, m_Input->GetAxisRaw("Horizontal"));
    EndFrame();

    Send(Key(SDL_KEYUP, SDLK_d));
    Send(Key(SDL_KEYUP, SDLK_a));
    Send(Key(SDL_KEYUP, SDLK_SPACE));
    Frame();
    // Gravity 3 brings it back.
    EXPECT_NEAR(0.3F, m_Input->GetAxis("Horizontal"), 1e-5F);
    EXPECT_FALSE(m_Input->GetButton("Jump"));
    EXPECT_TRUE(m_Input->GetButtonUp("Jump"));
}

TEST_F(DesktopInputTest, KeysHeldWhenFocusGoesAreReleased)
{
    Send(Key(SDL_KEYDOWN, SDLK_SPACE));
    Send(Key(SDL_KEYDOWN, SDLK_LEFT));
    Frame();
    EndFrame();
    m_Desktop.ReleaseKeys(*m_Input);
    EXPECT_FALSE(m_Input->GetKey(StringToKey("space")));
    EXPECT_TRUE(m_Input->GetKeyUp(StringToKey("space")));
    EXPECT_TRUE(m_Input->GetKeyUp(StringToKey("left")));
    EXPECT_FALSE(m_Desktop.IsHeld(StringToKey("left")));
    EXPECT_FALSE(m_Input->GetAnyKey());
    // The key's own release, arriving later, changes nothing more.
    EndFrame();
    Send(Key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_FALSE(m_Input->GetKeyUp(StringToKey("space")));
}

TEST_F(DesktopInputTest, PointerMovementIsTheMouseMovementWhileNoFingerIsDown)
{
    // The first report is where the pointer is, no movement.
    Send(Motion(480, 320));
    Frame();
    EXPECT_EQ(0.0F, m_Input->GetAxis("Mouse X"));
    const Vector2f centre = m_Input->GetMousePosition();
    EndFrame();

    // Right across the window and down it, on a landscape screen at twice its
    // size: the screen's x grows and its y (up) falls, in its own pixels.
    Send(Motion(490, 320));
    Send(Motion(500, 340));
    Frame();
    EXPECT_EQ(10.0F, m_Input->GetMouseDelta().x);
    EXPECT_EQ(-10.0F, m_Input->GetMouseDelta().y);
    EXPECT_NEAR(1.0F, m_Input->GetAxis("Mouse X"), 1e-6F);
    EXPECT_NEAR(-1.0F, m_Input->GetAxis("Mouse Y"), 1e-6F);
    EXPECT_EQ(centre.x + 10.0F, m_Input->GetMousePosition().x);
    EXPECT_EQ(centre.y - 10.0F, m_Input->GetMousePosition().y);
    EndFrame();

    // A frame without movement has none.
    Frame();
    EXPECT_EQ(0.0F, m_Input->GetAxis("Mouse X"));
    EndFrame();

    // A finger down (the simulated first button) reports its own movement;
    // the pointer's is not added, and does not come back once it lifts.
    m_Input->SetKeyState(kMouseButtonKeyCode, true);
    m_Input->SetMouseDelta(Vector3f(3.0F, 4.0F, 0.0F));
    Send(Motion(560, 320));
    Frame();
    EXPECT_EQ(3.0F, m_Input->GetMouseDelta().x);
    EndFrame();
    m_Input->SetKeyState(kMouseButtonKeyCode, false);
    Send(Motion(562, 320));
    Frame();
    EXPECT_EQ(1.0F, m_Input->GetMouseDelta().x);

    // Back into the window after leaving it: no jump from where it left.
    EndFrame();
    SDL_Event entered;
    SDL_zero(entered);
    entered.type = SDL_WINDOWEVENT;
    entered.window.event = SDL_WINDOWEVENT_ENTER;
    Send(entered);
    Send(Motion(100, 100));
    Frame();
    EXPECT_EQ(0.0F, m_Input->GetMouseDelta().x);
    EndFrame();
    Send(Motion(100, 104));
    Frame();
    EXPECT_EQ(-2.0F, m_Input->GetMouseDelta().y);

    // A touch screen's made-up mouse is no pointer.
    EndFrame();
    Send(Motion(10, 10, SDL_TOUCH_MOUSEID));
    Frame();
    EXPECT_EQ(0.0F, m_Input->GetMouseDelta().x);
}
