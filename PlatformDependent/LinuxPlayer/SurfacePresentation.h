#pragma once

// Where the game's surface goes in a desktop window, and where a point of the
// window falls on the surface. The surface keeps its own size and orientation
// (the phone's screen, portrait); the window shows it as the phone is held,
// scaled and centred with black borders around it. No window system here:
// sizes in, rectangles and points out.

enum PresentationTurn
{
    // Shown as rendered: the surface's top at the top of the window.
    kPresentationUpright = 0,
    // Turned a quarter counter-clockwise for a phone held on its side: the
    // surface's right edge at the top of the window, its top edge at the
    // left. The engine draws landscape frames into the portrait surface
    // turned a quarter clockwise, so they come out upright.
    kPresentationLandscape
};

struct PresentationRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct SurfacePresentation
{
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    PresentationTurn turn = kPresentationUpright;
    // Drawable pixels, origin at the top left.
    PresentationRect destination;
    // The whole multiple shown; 0 when the surface had to shrink below its
    // own size (a window smaller than the surface).
    int scale = 0;
};

// The surface's size as the window shows it.
void GetPresentedSize(int surfaceWidth, int surfaceHeight, PresentationTurn turn, int& width, int& height);

// The largest whole multiple of the presented surface that fits in an area
// (the desktop's usable bounds); at least 1, even when not even that fits.
int ChooseWindowScale(int surfaceWidth, int surfaceHeight, PresentationTurn turn, int areaWidth, int areaHeight);

// Lays the surface out in a drawable. `scale` 0 fits: the largest whole
// multiple that fits, else (a drawable smaller than the surface) the largest
// size with the surface's aspect. A scale N > 0 shows exactly N times when
// that fits and fits otherwise. Centred; the rest is border.
SurfacePresentation LayOutPresentation(int surfaceWidth, int surfaceHeight, PresentationTurn turn, int drawableWidth,
                                       int drawableHeight, int scale = 0);

struct SurfacePoint
{
    // The surface pixel, origin at the surface's top left (x across its
    // width), as the phone's view reported touches.
    float x = 0.0F;
    float y = 0.0F;
    // False on the border: x and y are then the nearest edge pixel.
    bool onSurface = false;
};

// The surface pixel under a drawable point (drawable pixels, origin top left).
// Points on the border are clamped to the surface's edge and flagged: a
// touch may not begin there, but a finger that slides off the picture keeps
// being followed along its edge until it lifts.
SurfacePoint MapDrawablePointToSurface(const SurfacePresentation& presentation, float x, float y);

// Pointers come in window units, which a high-density screen packs with more
// than one drawable pixel each.
struct WindowMetrics
{
    int windowWidth = 0;
    int windowHeight = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
};

// The same for a point in window units.
SurfacePoint MapWindowPointToSurface(const SurfacePresentation& presentation, const WindowMetrics& metrics, float x,
                                     float y);

// Texture coordinates of the destination's corners, in the order top left,
// top right, bottom left, bottom right (s, t pairs; t = 0 is the surface's
// bottom row, as GL reads it), so that the quad shows the surface turned as
// the presentation says.
void GetPresentationTexCoords(PresentationTurn turn, float texCoords[8]);
