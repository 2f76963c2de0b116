/*
 * Works out where the surface appears in the window, and the reverse, which surface pixel lies
 * under a window point. The layout is computed from the sizes and the turn, then passed to the
 * mapping functions, so drawing and input agree as long as they use the same layout. Nothing is
 * stored between calls. The landscape turn appears in the size swap, the point mapping and the
 * texture coordinates, and these three must change together.
 */
#include "PlatformDependent/LinuxPlayer/SurfacePresentation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Integer division rounds down and the tighter side decides: 320x480 in 800x1000 gives min(2, 2) =
// 2. The result is 0 when the picture does not fit even once, or a size is not positive.
int WholeMultipleThatFits(int width, int height, int areaWidth, int areaHeight)
{
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return 0;
    return std::min(areaWidth / width, areaHeight / height);
}

// A position at the far edge, such as 320 on a width of 320, becomes the last pixel, 319.
float ClampToPixel(float value, int size)
{
    return std::min(std::max(std::floor(value), 0.0F), static_cast<float>(size - 1));
}
} // namespace

void GetPresentedSize(int surfaceWidth, int surfaceHeight, PresentationTurn turn, int& width, int& height)
{
    const bool sideways = turn == kPresentationLandscape;
    width = sideways ? surfaceHeight : surfaceWidth;
    height = sideways ? surfaceWidth : surfaceHeight;
}

int ChooseWindowScale(int surfaceWidth, int surfaceHeight, PresentationTurn turn, int areaWidth, int areaHeight)
{
    int width = 0;
    int height = 0;
    GetPresentedSize(surfaceWidth, surfaceHeight, turn, width, height);
    // At least 1, even when the area is smaller than the picture.
    return std::max(1, WholeMultipleThatFits(width, height, areaWidth, areaHeight));
}

SurfacePresentation LayOutPresentation(int surfaceWidth, int surfaceHeight, PresentationTurn turn, int drawableWidth,
                                       int drawableHeight, int scale)
{
    SurfacePresentation presentation;
    presentation.surfaceWidth = surfaceWidth;
    presentation.surfaceHeight = surfaceHeight;
    presentation.turn = turn;
    int width = 0;
    int height = 0;
    GetPresentedSize(surfaceWidth, surfaceHeight, turn, width, height);
    // Returns before the divisions below, with the destination left as constructed.
    if (width <= 0 || height <= 0 || drawableWidth <= 0 || drawableHeight <= 0)
        return presentation;

    const int fits = WholeMultipleThatFits(width, height, drawableWidth, drawableHeight);
    PresentationRect& destination = presentation.destination;
    if (fits >= 1)
    {
        // A requested scale is honoured if it fits; zero, a negative or too large a one gives the
        // largest fit. For 320x480 in 800x1000 that is 2, so 640x960 placed at (80, 20).
        presentation.scale = scale > 0 && scale <= fits ? scale : fits;
        destination.width = width * presentation.scale;
        destination.height = height * presentation.scale;
    }
    else
    {
        // Smaller than the surface itself: the side that runs out first
        // fills the drawable, the other follows the aspect.
        const double factor =
            std::min(static_cast<double>(drawableWidth) / width, static_cast<double>(drawableHeight) / height);
        destination.width = std::min(drawableWidth, std::max(1, static_cast<int>(std::lround(width * factor))));
        destination.height = std::min(drawableHeight, std::max(1, static_cast<int>(std::lround(height * factor))));
    }
    destination.x = (drawableWidth - destination.width) / 2;
    destination.y = (drawableHeight - destination.height) / 2;
    return presentation;
}

SurfacePoint MapDrawablePointToSurface(const SurfacePresentation& presentation, float x, float y)
{
    SurfacePoint point;
    const PresentationRect& destination = presentation.destination;
    if (destination.width <= 0 || destination.height <= 0 || presentation.surfaceWidth <= 0 ||
        presentation.surfaceHeight <= 0)
        return point;

    // The right and bottom edges are exclusive. A point in the border is marked as off the surface
    // but still gets the nearest edge pixel below.
    point.onSurface = x >= destination.x && x < destination.x + destination.width && y >= destination.y &&
                      y < destination.y + destination.height;
    // Across and down the picture as the window shows it, 0 to 1.
    const float across = std::min(std::max((x - destination.x) / destination.width, 0.0F), 1.0F);
    const float down = std::min(std::max((y - destination.y) / destination.height, 0.0F), 1.0F);
    float surfaceX = across;
    float surfaceY = down;
    if (presentation.turn == kPresentationLandscape)
    {
        // The window's left-to-right runs down the surface; its top is the
        // surface's right edge.
        surfaceX = 1.0F - down;
        surfaceY = across;
    }
    point.x = ClampToPixel(surfaceX * presentation.surfaceWidth, presentation.surfaceWidth);
    point.y = ClampToPixel(surfaceY * presentation.surfaceHeight, presentation.surfaceHeight);
    return point;
}

SurfacePoint MapWindowPointToSurface(const SurfacePresentation& presentation, const WindowMetrics& metrics, float x,
                                     float y)
{
    if (metrics.windowWidth <= 0 || metrics.windowHeight <= 0)
        return SurfacePoint();
    // Converts window units to drawable pixels: with a window 640 wide and a drawable of 1280, x =
    // 100 becomes 200.
    return MapDrawablePointToSurface(presentation, x * metrics.drawableWidth / metrics.windowWidth,
                                     y * metrics.drawableHeight / metrics.windowHeight);
}

void GetPresentationTexCoords(PresentationTurn turn, float texCoords[8])
{
    // Pairs for top left, top right, bottom left and bottom right. The picture's top has v = 1
    // because the pixels are read bottom row first; in landscape the window's top left shows the
    // surface's top right, (1, 1).
    static const float kUpright[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    static const float kLandscape[8] = {1, 1, 1, 0, 0, 1, 0, 0};
    const float* corners = turn == kPresentationLandscape ? kLandscape : kUpright;
    std::copy(corners, corners + 8, texCoords);
}
