/*
 * Turns made-up SDL mouse and finger events into pointer reports and checks which surface pixel
 * each lands on. The builders fill in an event, the layout gives the presentation for the window
 * size, and TranslatePointerEvent combines the two with the window's metrics. Its result says
 * whether the event counts as a touch at all, and the report is read only when it does. No SDL
 * window is opened.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "PlatformDependent/LinuxPlayer/WindowPointer.h"

namespace
{
// Window units and drawable pixels are made equal, so event coordinates can be read as pixels.
WindowMetrics Metrics(int width, int height)
{
    WindowMetrics metrics;
    metrics.windowWidth = metrics.drawableWidth = width;
    metrics.windowHeight = metrics.drawableHeight = height;
    return metrics;
}

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event event;
    // Clears the fields that are not set below, so that no leftover value can sway the result.
    SDL_zero(event);
    event.type = type;
    event.button.x = x;
    event.button.y = y;
    event.button.button = button;
    event.button.which = which;
    event.button.timestamp = 1234;
    return event;
}

SDL_Event MouseMotion(int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// SDL gives finger positions as fractions of the window, so 0.25 in a window 960 wide is pixel
// 240.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.timestamp = 99;
    return event;
}
} // namespace

TEST(WindowPointer, ClicksLandOnTheSurfacePixelUnderThem)
{
    // Mouse positions are taken at the pixel's centre: (20, 40) at scale 2 is (10.25, 20.25),
    // giving x = floor(320 - 20.25) = 299 and y = 10. Finger positions get no such half: the
    // middle of 960x640 is (240, 160) and gives x = 160. A touch can't begin on the border, but a
    // drag or lift there is still reported at the picture's edge, so a touch under way gets its
    // end.
    const struct
    {
        const char* name;
        int windowWidth;
        int windowHeight;
        SDL_Event event;
        // Whether the left button was already held before the event. Mouse motion without it is no
        // touch, while the finger rows are reported with it false.
        bool mouseDown;
        // When false, the id, phase and position in the row are only fillers and are not compared.
        bool reported;
        uint64_t id;
        iphone::TouchPhase phase;
        float x;
        float y;
    } cases[] = {
        {"down at scale 1", 480, 320, MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), false, true, kMouseFingerID,
         iphone::kTouchBegan, 299, 10},
        {"down at scale 2", 960, 640, MouseButton(SDL_MOUSEBUTTONDOWN, 20, 40), false, true, kMouseFingerID,
         iphone::kTouchBegan, 299, 10},
        {"up at scale 2", 960, 640, MouseButton(SDL_MOUSEBUTTONUP, 959, 639), true, true, kMouseFingerID,
         iphone::kTouchEnded, 0, 479},
        {"down letterboxed", 1000, 700, MouseButton(SDL_MOUSEBUTTONDOWN, 40, 70), false, true, kMouseFingerID,
         iphone::kTouchBegan, 299, 10},
        {"down on the border", 1000, 700, MouseButton(SDL_MOUSEBUTTONDOWN, 5, 350), false, false, 0,
         iphone::kTouchBegan, 0, 0},
        {"up on the border follows the edge", 1000, 700, MouseButton(SDL_MOUSEBUTTONUP, 5, 350), true, true,
         kMouseFingerID, iphone::kTouchEnded, 159, 0},
        {"drag onto the border follows the edge", 1000, 700, MouseMotion(500, 5), true, true, kMouseFingerID,
         iphone::kTouchMoved, 319, 240},
        {"motion with no button down", 960, 640, MouseMotion(100, 100), false, false, 0, iphone::kTouchBegan, 0, 0},
        {"right button", 960, 640, MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT), false, false, 0,
         iphone::kTouchBegan, 0, 0},
        {"made up from a touch", 960, 640,
         MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false, false, 0,
         iphone::kTouchBegan, 0, 0},
        {"finger down in the middle", 960, 640, Finger(SDL_FINGERDOWN, 5, 0.5F, 0.5F), false, true, 5,
         iphone::kTouchBegan, 160, 240},
        {"finger down on the border", 1000, 700, Finger(SDL_FINGERDOWN, 5, 0.01F, 0.5F), false, false, 0,
         iphone::kTouchBegan, 0, 0},
        {"finger moves", 960, 640, Finger(SDL_FINGERMOTION, 5, 0.25F, 0.75F), false, true, 5, iphone::kTouchMoved, 80,
         120},
        {"finger up", 960, 640, Finger(SDL_FINGERUP, 6, 0.25F, 0.75F), false, true, 6, iphone::kTouchEnded, 80, 120},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const SurfacePresentation presentation =
            LayOutPresentation(320, 480, kPresentationLandscape, test.windowWidth, test.windowHeight);
        PointerReport report;
        // Has to be an ASSERT, because the checks below would otherwise read a report that was not
        // filled in.
        ASSERT_EQ(test.reported,
                  TranslatePointerEvent(test.event, presentation, Metrics(test.windowWidth, test.windowHeight),
                                        test.mouseDown, report));
        if (!test.reported)
            continue;
        EXPECT_EQ(test.id, report.id);
        EXPECT_EQ(test.phase, report.phase);
        EXPECT_FLOAT_EQ(test.x, report.x);
        EXPECT_FLOAT_EQ(test.y, report.y);
    }
}

TEST(WindowPointer, KeepsTheEventsTimestamp)
{
    const SurfacePresentation presentation = LayOutPresentation(320, 480, kPresentationLandscape, 480, 320);
    PointerReport report;
    ASSERT_TRUE(
        TranslatePointerEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), presentation, Metrics(480, 320), false, report));
    // The time is passed on in SDL's milliseconds, from the button field for a click and from the
    // finger field for a touch.
    EXPECT_EQ(1234u, report.timestampMilliseconds);
    ASSERT_TRUE(
        TranslatePointerEvent(Finger(SDL_FINGERDOWN, 1, 0.5F, 0.5F), presentation, Metrics(480, 320), false, report));
    EXPECT_EQ(99u, report.timestampMilliseconds);
}

TEST(WindowPointer, OtherEventsAreNoTouch)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    PointerReport report;
    // The button is given as held, so the refusal has to come from the type of the event.
    EXPECT_FALSE(TranslatePointerEvent(event, LayOutPresentation(320, 480, kPresentationLandscape, 480, 320),
                                       Metrics(480, 320), true, report));
}
