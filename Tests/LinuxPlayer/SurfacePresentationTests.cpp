/*
 * Checks the arithmetic that places a 320x480 surface in a window and carries window points back
 * to surface pixels. The mapping tests first lay out a presentation and then hand that same value
 * to the mapping call, so a point is judged against the rectangle the picture was given. Two
 * tables drive the basic layout and point checks; later tests hold the mapping against hit counts,
 * window units and texture coordinates. The last test picks a window scale from a desktop area and
 * needs no layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlatformDependent/LinuxPlayer/SurfacePresentation.h"

namespace
{
const int kSurfaceWidth = 320;
const int kSurfaceHeight = 480;

struct LayoutCase
{
    const char* name;
    PresentationTurn turn;
    int drawableWidth;
    int drawableHeight;
    // 0 leaves the choice to the layout, which takes the largest whole scale that fits. A request
    // above that limit is cut down to it: on its side in 1920x1080 the limit is min(1920 / 480,
    // 1080 / 320) rounded down, so asking for 5 gives 3, while asking for 1 gives 1.
    int requestedScale;
    // Expected.
    int x, y, width, height, scale;
};

// On its side the surface makes a 480x320 picture. In 1000x700 it fits twice, as 960x640, and the
// rest is split evenly: x = (1000 - 960) / 2 = 20, y = (700 - 640) / 2 = 30. When not even scale 1
// fits, the picture shrinks by a fraction and the scale is reported as 0: a width of 400 gives a
// height of 400 * 320 / 480 = 266.7, rounded to 267, and y = 33 / 2 = 16.
const LayoutCase kLayoutCases[] = {
    {"landscape at 1", kPresentationLandscape, 480, 320, 0, 0, 0, 480, 320, 1},
    {"landscape at 2", kPresentationLandscape, 960, 640, 0, 0, 0, 960, 640, 2},
    {"letterboxed between 2 and 3", kPresentationLandscape, 1000, 700, 0, 20, 30, 960, 640, 2},
    {"tall window: borders above and below", kPresentationLandscape, 480, 800, 0, 0, 240, 480, 320, 1},
    {"smaller than the surface: aspect kept", kPresentationLandscape, 400, 300, 0, 0, 16, 400, 267, 0},
    {"a scale asked for that fits", kPresentationLandscape, 1920, 1080, 1, 720, 380, 480, 320, 1},
    {"a scale asked for that does not fit", kPresentationLandscape, 1920, 1080, 5, 240, 60, 1440, 960, 3},
    {"upright at 2", kPresentationUpright, 640, 960, 0, 0, 0, 640, 960, 2},
    {"upright letterboxed", kPresentationUpright, 1000, 1000, 0, 180, 20, 640, 960, 2},
    {"no drawable", kPresentationLandscape, 0, 0, 0, 0, 0, 0, 0, 0},
};

// With u and v the distances across and down the picture divided by the scale, the landscape rows
// expect x = floor(320 - v) and y = floor(u). Rounding comes after the turn: v = 160.5 gives 159,
// but v = (350 - 30) / 2 = 160 gives 160.
struct PointCase
{
    const char* name;
    PresentationTurn turn;
    int drawableWidth;
    int drawableHeight;
    float x, y;
    // Expected.
    float surfaceX, surfaceY;
    // False in a border, yet the coordinates are still checked, because they must be pulled to the
    // picture's edge. The right edge is exclusive: x = 980 in the 1000x700 window is 20 + 960, one
    // past the picture.
    bool onSurface;
};

// Pixel centres: a drawable pixel (px, py) is the point (px + 0.5, py + 0.5).
const PointCase kPointCases[] = {
    // Held on its side, the window's top left is the surface's top right.
    {"scale 1, top left", kPresentationLandscape, 480, 320, 0.5F, 0.5F, 319, 0, true},
    {"scale 1, next pixel down", kPresentationLandscape, 480, 320, 0.5F, 1.5F, 318, 0, true},
    {"scale 1, next pixel across", kPresentationLandscape, 480, 320, 1.5F, 0.5F, 319, 1, true},
    {"scale 1, bottom right", kPresentationLandscape, 480, 320, 479.5F, 319.5F, 0, 479, true},
    {"scale 1, centre", kPresentationLandscape, 480, 320, 240.5F, 160.5F, 159, 240, true},
    {"scale 2, top left", kPresentationLandscape, 960, 640, 0.5F, 0.5F, 319, 0, true},
    {"scale 2, same surface pixel", kPresentationLandscape, 960, 640, 1.5F, 1.5F, 319, 0, true},
    {"scale 2, bottom right", kPresentationLandscape, 960, 640, 959.5F, 639.5F, 0, 479, true},
    {"scale 2, centre", kPresentationLandscape, 960, 640, 480.5F, 320.5F, 159, 240, true},
    {"letterboxed, top left of the picture", kPresentationLandscape, 1000, 700, 20.5F, 30.5F, 319, 0, true},
    {"letterboxed, bottom right of the picture", kPresentationLandscape, 1000, 700, 979.5F, 669.5F, 0, 479, true},
    {"letterboxed, left border, clamped", kPresentationLandscape, 1000, 700, 10.0F, 350.0F, 160, 0, false},
    {"letterboxed, right border, clamped", kPresentationLandscape, 1000, 700, 980.0F, 30.5F, 319, 479, false},
    {"letterboxed, top border, clamped", kPresentationLandscape, 1000, 700, 500.0F, 0.0F, 319, 240, false},
    {"letterboxed, bottom border corner", kPresentationLandscape, 1000, 700, 999.0F, 699.0F, 0, 479, false},
    {"upright, top left", kPresentationUpright, 640, 960, 0.5F, 0.5F, 0, 0, true},
    {"upright, bottom right", kPresentationUpright, 640, 960, 639.5F, 959.5F, 319, 479, true},
    {"upright letterboxed, left border", kPresentationUpright, 1000, 1000, 100.0F, 500.0F, 0, 240, false},
    {"no drawable", kPresentationLandscape, 0, 0, 0.0F, 0.0F, 0, 0, false},
};
} // namespace

TEST(SurfacePresentation, LaysTheSurfaceOutScaledCentredWithBorders)
{
    for (const LayoutCase& test : kLayoutCases)
    {
        SCOPED_TRACE(test.name);
        const SurfacePresentation presentation = LayOutPresentation(
            kSurfaceWidth, kSurfaceHeight, test.turn, test.drawableWidth, test.drawableHeight, test.requestedScale);
        EXPECT_EQ(test.x, presentation.destination.x);
        EXPECT_EQ(test.y, presentation.destination.y);
        EXPECT_EQ(test.width, presentation.destination.width);
        EXPECT_EQ(test.height, presentation.destination.height);
        EXPECT_EQ(test.scale, presentation.scale);
        // The picture never leaves the drawable.
        EXPECT_LE(presentation.destination.x + presentation.destination.width, std::max(test.drawableWidth, 0));
        // With no drawable both bounds are 0, so the rectangle has to be empty as well.
        EXPECT_LE(presentation.destination.y + presentation.destination.height, std::max(test.drawableHeight, 0));
    }
}

TEST(SurfacePresentation, MapsWindowPointsBackToSurfacePixels)
{
    for (const PointCase& test : kPointCases)
    {
        SCOPED_TRACE(test.name);
        // No scale is passed, and the expected points rely on the largest whole one that fits,
        // such as 2 for 1000x700.
        const SurfacePresentation presentation =
            LayOutPresentation(kSurfaceWidth, kSurfaceHeight, test.turn, test.drawableWidth, test.drawableHeight);
        const SurfacePoint point = MapDrawablePointToSurface(presentation, test.x, test.y);
        EXPECT_EQ(test.onSurface, point.onSurface);
        EXPECT_FLOAT_EQ(test.surfaceX, point.x);
        EXPECT_FLOAT_EQ(test.surfaceY, point.y);
    }
}

TEST(SurfacePresentation, EveryWindowPixelOfThePictureHitsItsOwnSurfacePixel)
{
    // At scale 1 the mapping is one to one: each surface pixel is hit once.
    const SurfacePresentation presentation =
        LayOutPresentation(kSurfaceWidth, kSurfaceHeight, kPresentationLandscape, 480, 320);
    std::vector<int> hits(kSurfaceWidth * kSurfaceHeight, 0);
    for (int y = 0; y < 320; y++)
        for (int x = 0; x < 480; x++)
        {
            const SurfacePoint point = MapDrawablePointToSurface(presentation, x + 0.5F, y + 0.5F);
            // Ends the test at the first miss, before the point is used as an index into the
            // counters.
            ASSERT_TRUE(point.onSurface);
            hits[static_cast<int>(point.y) * kSurfaceWidth + static_cast<int>(point.x)]++;
        }
    // 153600 window pixels fall on 153600 counters, so a counter hit twice leaves another at 0 and
    // the number of ones comes up short.
    EXPECT_EQ(hits.size(), static_cast<size_t>(std::count(hits.begin(), hits.end(), 1)));
}

TEST(SurfacePresentation, WindowUnitsAreScaledToDrawablePixels)
{
    // A high-density screen: the window is 480x320 units over 960x640 pixels.
    WindowMetrics metrics;
    metrics.windowWidth = 480;
    metrics.windowHeight = 320;
    metrics.drawableWidth = 960;
    metrics.drawableHeight = 640;
    const SurfacePresentation presentation =
        LayOutPresentation(kSurfaceWidth, kSurfaceHeight, kPresentationLandscape, 960, 640);
    // The point becomes drawable pixel (481, 321), then (240.5, 160.5) at scale 2, and the turn
    // gives x = floor(320 - 160.5) = 159, y = 240.
    const SurfacePoint point = MapWindowPointToSurface(presentation, metrics, 240.5F, 160.5F);
    EXPECT_TRUE(point.onSurface);
    EXPECT_FLOAT_EQ(159.0F, point.x);
    EXPECT_FLOAT_EQ(240.0F, point.y);
    // Default metrics must give a point off the surface even though the presentation is a valid
    // one.
    EXPECT_FALSE(MapWindowPointToSurface(presentation, WindowMetrics(), 1.0F, 1.0F).onSurface);
}

TEST(SurfacePresentation, PictureCornersAndTouchesAgree)
{
    // The texture corner drawn at each corner of the picture is the surface
    // pixel a touch there lands on: what is seen is what is touched.
    for (PresentationTurn turn : {kPresentationUpright, kPresentationLandscape})
    {
        SCOPED_TRACE(turn == kPresentationUpright ? "upright" : "landscape");
        const SurfacePresentation presentation = LayOutPresentation(kSurfaceWidth, kSurfaceHeight, turn, 1000, 1000);
        const PresentationRect& d = presentation.destination;
        // Half a pixel inside each corner, since the far edges themselves already count as border.
        // The order, top left, top right, bottom left, bottom right, has to match the order of the
        // pairs in texCoords.
        const float corners[4][2] = {{d.x + 0.5F, d.y + 0.5F},
                                     {d.x + d.width - 0.5F, d.y + 0.5F},
                                     {d.x + 0.5F, d.y + d.height - 0.5F},
                                     {d.x + d.width - 0.5F, d.y + d.height - 0.5F}};
        float texCoords[8];
        GetPresentationTexCoords(turn, texCoords);
        for (int corner = 0; corner < 4; corner++)
        {
            const SurfacePoint touched =
                MapDrawablePointToSurface(presentation, corners[corner][0], corners[corner][1]);
            // t = 0 is the surface's bottom row.
            const float shownX = std::min(texCoords[corner * 2] * kSurfaceWidth, kSurfaceWidth - 1.0F);
            const float shownY = std::min((1.0F - texCoords[corner * 2 + 1]) * kSurfaceHeight, kSurfaceHeight - 1.0F);
            EXPECT_FLOAT_EQ(shownX, touched.x) << "corner " << corner;
            EXPECT_FLOAT_EQ(shownY, touched.y) << "corner " << corner;
        }
    }
}

TEST(SurfacePresentation, WindowScaleIsTheLargestThatFitsTheDesktop)
{
    // The scale is rounded down, so 959 / 480 gives 1 although only one pixel is lacking for 2. It
    // does not drop below 1, even for an area smaller than the surface or an empty one, where the
    // layout would report 0.
    const struct
    {
        PresentationTurn turn;
        int areaWidth;
        int areaHeight;
        int scale;
    } cases[] = {
        {kPresentationLandscape, 1024, 768, 2},  {kPresentationLandscape, 1920, 1040, 3},
        {kPresentationLandscape, 3840, 2100, 6}, {kPresentationLandscape, 959, 2000, 1},
        {kPresentationLandscape, 400, 300, 1},   {kPresentationLandscape, 0, 0, 1},
        {kPresentationUpright, 1920, 1040, 2},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.scale,
                  ChooseWindowScale(kSurfaceWidth, kSurfaceHeight, test.turn, test.areaWidth, test.areaHeight))
            << test.areaWidth << "x" << test.areaHeight;
}
