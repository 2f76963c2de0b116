/*
 * Opens windows for a 320 by 480 surface and checks how it is laid out and drawn at fixed scales,
 * at a scale left open, after a resize and in full screen. PatternAt gives the expected colour of
 * a surface pixel and PaintPattern puts the same colours there through GL, so the two must change
 * together. The fixture makes the context, compares window pixels with the pattern through
 * MapDrawablePointToSurface, and destroys the context after the test. Open has to come first in a
 * test, since the other steps use the context it makes.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PlatformDependent/LinuxPlayer/GLESSurface.h"
#include "PlatformDependent/LinuxPlayer/SDLGLESContext.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"

// A window through SDL's offscreen video (no display needed): the surface is
// painted in a known pattern, drawn into the window, and the window's pixels
// are read back before they are shown.
namespace
{
const int kSurfaceWidth = 320;
const int kSurfaceHeight = 480;

struct Colour
{
    unsigned char r, g, b;
};

const Colour kBlack = {0, 0, 0};
const Colour kRed = {255, 0, 0};
const Colour kGreen = {0, 255, 0};
const Colour kBlue = {0, 0, 255};
const Colour kWhite = {255, 255, 255};

// Marks in the surface's own coordinates (origin top left): its top left and
// top right corners and its bottom edge, on red. RGB565 keeps these exact.
Colour PatternAt(int x, int y)
{
    // The marks are tested before the red that fills the rest. The blue corner starts at x = 280
    // and the white edge at y = 460.
    if (x < 40 && y < 40)
        return kGreen;
    if (x >= kSurfaceWidth - 40 && y < 40)
        return kBlue;
    if (y >= kSurfaceHeight - 20)
        return kWhite;
    return kRed;
}

// Takes the rectangle from the top left. glClear keeps to the scissor box only while
// GL_SCISSOR_TEST is on, so the caller must enable it first. The bottom edge, y = 460 and 20 high,
// gets scissor row 480 - 460 - 20 = 0.
void ClearRect(int x, int y, int width, int height, const Colour& colour)
{
    // GL counts rows from the bottom.
    gGL.glScissor(x, kSurfaceHeight - y - height, width, height);
    gGL.glClearColor(colour.r / 255.0F, colour.g / 255.0F, colour.b / 255.0F, 1.0F);
    gGL.glClear(GL_COLOR_BUFFER_BIT);
}

void PaintPattern()
{
    gGL.glEnable(GL_SCISSOR_TEST);
    // Red covers the whole surface first, because the clears after it overwrite parts of it.
    ClearRect(0, 0, kSurfaceWidth, kSurfaceHeight, kRed);
    ClearRect(0, 0, 40, 40, kGreen);
    ClearRect(kSurfaceWidth - 40, 0, 40, 40, kBlue);
    ClearRect(0, kSurfaceHeight - 20, kSurfaceWidth, 20, kWhite);
    // Left on, the scissor test would confine later drawing to the last white strip.
    gGL.glDisable(GL_SCISSOR_TEST);
}

// Compares exactly and ignores alpha, the fourth byte.
bool SameColour(const unsigned char* pixel, const Colour& colour)
{
    return pixel[0] == colour.r && pixel[1] == colour.g && pixel[2] == colour.b;
}

class WindowPresentation : public ::testing::Test
{
protected:
    // SDL looks at this variable when its video starts, so it is set before the first test runs.
    // The last argument replaces a value already in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    void TearDown() override
    {
        // Null if the test never called Open. Open sets the pointer before Create, so Destroy also
        // runs after a failed Create.
        if (m_Context)
            m_Context->Destroy();
    }

    // A scale of 0 leaves the choice of scale to the context.
    void Open(int scale, bool fullscreen)
    {
        GLESSurfaceSettings settings;
        settings.kind = kGLESSurfaceWindow;
        settings.windowScale = scale;
        settings.fullscreen = fullscreen;
        m_Context.reset(new SDLGLESContext(settings));
        ASSERT_TRUE(m_Context->Create(kSurfaceWidth, kSurfaceHeight));
    }

    // Draws the painted surface into the window and checks every window
    // pixel against the pattern at the surface pixel a touch there lands
    // on, and black on the border.
    void ExpectWindowShowsWhatTouchesHit()
    {
        ASSERT_TRUE(m_Context->IsCurrent());
        PaintPattern();
        ASSERT_TRUE(m_Context->DrawWindowFrame());
        const WindowMetrics metrics = m_Context->GetWindowMetrics();
        const SurfacePresentation presentation = m_Context->GetPresentation();
        // The cast comes first so that the product is computed in size_t rather than int. A pixel
        // takes four bytes, RGBA.
        std::vector<unsigned char> pixels(static_cast<size_t>(metrics.drawableWidth) * metrics.drawableHeight * 4);
        // No padding between rows, so the index below can take the width times 4 as the row
        // length.
        gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gGL.glReadPixels(0, 0, metrics.drawableWidth, metrics.drawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        ASSERT_EQ(static_cast<GLenum>(GL_NO_ERROR), gGL.glGetError());
        // Stops after five wrong pixels; a wrong layout would otherwise report almost the whole
        // window.
        int wrong = 0;
        for (int y = 0; y < metrics.drawableHeight && wrong < 5; y++)
            for (int x = 0; x < metrics.drawableWidth && wrong < 5; x++)
            {
                // Maps the pixel's centre, not its corner, to stay off the border between two
                // surface pixels. At scale 2 the centres 0.5 and 1.5 lie a quarter and three
                // quarters into the same surface pixel.
                const SurfacePoint point = MapDrawablePointToSurface(presentation, x + 0.5F, y + 0.5F);
                const Colour expected =
                    point.onSurface ? PatternAt(static_cast<int>(point.x), static_cast<int>(point.y)) : kBlack;
                // y counts from the top but glReadPixels returns the bottom row first: in a window
                // 640 high, y = 0 is row 639 of the buffer.
                const unsigned char* pixel =
                    &pixels[((metrics.drawableHeight - 1 - y) * metrics.drawableWidth + x) * 4];
                if (!SameColour(pixel, expected))
                {
                    ADD_FAILURE() << "window pixel (" << x << ", " << y << ") is " << int(pixel[0]) << ","
                                  << int(pixel[1]) << "," << int(pixel[2]) << ", expected " << int(expected.r) << ","
                                  << int(expected.g) << "," << int(expected.b);
                    wrong++;
                }
            }
        ASSERT_TRUE(m_Context->MakeCurrent());
    }

    // Owned by the fixture object, which gtest builds anew for each test, so no context carries
    // over to the next one.
    std::unique_ptr<SDLGLESContext> m_Context;
};
} // namespace

TEST_F(WindowPresentation, OpensAtTheScaleAskedForOnItsSide)
{
    Open(2, false);
    const WindowMetrics metrics = m_Context->GetWindowMetrics();
    // The 320 by 480 surface lies on its side, so the width is 480 * 2 and the height 320 * 2.
    EXPECT_EQ(960, metrics.windowWidth);
    EXPECT_EQ(640, metrics.windowHeight);
    // The engine's surface keeps its own size and orientation.
    EXPECT_EQ(kSurfaceWidth, m_Context->GetWidth());
    EXPECT_EQ(kSurfaceHeight, m_Context->GetHeight());
    EXPECT_EQ(2, m_Context->GetPresentation().scale);
    ExpectWindowShowsWhatTouchesHit();
}

TEST_F(WindowPresentation, WithoutAScaleTheLargestThatFitsTheDesktop)
{
    Open(0, false);
    SDL_Rect usable;
    // Asked after Open, because SDL knows its displays only once its video has started.
    ASSERT_EQ(0, SDL_GetDisplayUsableBounds(0, &usable));
    // The expected scale comes from the same function on the usable desktop area, so this checks
    // the size the context opens with, not the function's own arithmetic.
    const int scale = ChooseWindowScale(kSurfaceWidth, kSurfaceHeight, kPresentationLandscape, usable.w, usable.h);
    const WindowMetrics metrics = m_Context->GetWindowMetrics();
    EXPECT_EQ(480 * scale, metrics.windowWidth);
    EXPECT_EQ(320 * scale, metrics.windowHeight);
}

TEST_F(WindowPresentation, ScaleOneShowsEverySurfacePixelOnce)
{
    Open(1, false);
    ExpectWindowShowsWhatTouchesHit();
}

TEST_F(WindowPresentation, ResizedWindowIsLetterboxed)
{
    // The offscreen driver keeps the first size's pixels; the layout follows
    // the new size (pixels of a letterboxed picture: the full-screen tests).
    Open(1, false);
    SDL_SetWindowSize(m_Context->GetWindow(), 1000, 700);
    // The scale is now the largest whole one that fits, no longer the 1 asked for: 1000 / 480 and
    // 700 / 320 both give 2. The picture is 960 by 640, which leaves borders of (1000 - 960) / 2 =
    // 20 and (700 - 640) / 2 = 30.
    const SurfacePresentation presentation = m_Context->GetPresentation();
    EXPECT_EQ(20, presentation.destination.x);
    EXPECT_EQ(30, presentation.destination.y);
    EXPECT_EQ(960, presentation.destination.width);
    EXPECT_EQ(640, presentation.destination.height);
    EXPECT_EQ(2, presentation.scale);
}

TEST_F(WindowPresentation, FullScreenFitsTheLargestMultipleWithBorders)
{
    Open(0, true);
    const WindowMetrics metrics = m_Context->GetWindowMetrics();
    const SurfacePresentation presentation = m_Context->GetPresentation();
    const int scale = std::min(metrics.drawableWidth / 480, metrics.drawableHeight / 320);
    // On a screen smaller than 480 by 320 the scale would be 0 and the expectations below would
    // mean nothing.
    ASSERT_GE(scale, 1);
    EXPECT_EQ(scale, presentation.scale);
    EXPECT_EQ((metrics.drawableWidth - 480 * scale) / 2, presentation.destination.x);
    EXPECT_EQ((metrics.drawableHeight - 320 * scale) / 2, presentation.destination.y);
    ExpectWindowShowsWhatTouchesHit();
}

TEST_F(WindowPresentation, FullScreenKeepsAScaleThatFitsCentred)
{
    Open(1, true);
    const WindowMetrics metrics = m_Context->GetWindowMetrics();
    const SurfacePresentation presentation = m_Context->GetPresentation();
    // In full screen the scale asked for is kept even where a larger one would fit, and the spare
    // room becomes border.
    EXPECT_EQ(1, presentation.scale);
    EXPECT_EQ((metrics.drawableWidth - 480) / 2, presentation.destination.x);
    EXPECT_EQ((metrics.drawableHeight - 320) / 2, presentation.destination.y);
    ExpectWindowShowsWhatTouchesHit();
}

TEST_F(WindowPresentation, SurfacePixelsStayReadableAfterPresenting)
{
    // Frame dumps read the engine's surface after the frame was shown.
    Open(2, false);
    PaintPattern();
    ASSERT_TRUE(m_Context->Present());
    // glReadPixels reads whatever framebuffer is current, so the surface must be current again
    // after Present.
    ASSERT_TRUE(m_Context->IsCurrent());
    std::vector<unsigned char> pixels(kSurfaceWidth * kSurfaceHeight * 4);
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(0, 0, kSurfaceWidth, kSurfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // One point inside each mark and one in the red middle. The row is flipped as above: y = 5 is
    // row 474 of the buffer.
    const struct
    {
        int x, y;
        Colour colour;
    } probes[] = {{5, 5, kGreen}, {315, 5, kBlue}, {160, 240, kRed}, {160, 475, kWhite}};
    for (const auto& probe : probes)
        EXPECT_TRUE(SameColour(&pixels[((kSurfaceHeight - 1 - probe.y) * kSurfaceWidth + probe.x) * 4], probe.colour))
            << probe.x << ", " << probe.y;
}
