#pragma once

#include <string>

#include "PlatformDependent/LinuxPlayer/SurfacePresentation.h"

class GLESContext;
class SDLGLESContext;
struct TorvuFrameStats;

// The drawing surface behind the graphics device's two shell hooks. The
// player picks the kind before starting the engine; the device opens the
// surface through OpenEAGL_TorvuCallback and presents every frame through
// PresentContext_TorvuCallback.
enum GLESSurfaceKind
{
    kGLESSurfaceHeadless = 0,
    kGLESSurfaceWindow
};

struct GLESSurfaceSettings
{
    GLESSurfaceKind kind = kGLESSurfaceHeadless;
    // The phone's screen in portrait.
    int width = 320;
    int height = 480;
    std::string title = "Torvu";
    // How the window shows the surface: the phone is held on its side.
    PresentationTurn turn = kPresentationLandscape;
    // The window opens at this multiple of the surface; 0 picks the largest
    // that fits the desktop. Full screen, a multiple that fits is kept
    // instead of filling the screen.
    int windowScale = 0;
    bool fullscreen = false;
};

void SetGLESSurfaceSettings(const GLESSurfaceSettings& settings);
const GLESSurfaceSettings& GetGLESSurfaceSettings();

// Installs the two functions below as the graphics device's surface hooks.
void InstallGLESSurfaceHooks();

// The open context, or null.
GLESContext* GetGLESContext();
// The open context when it is a window's, or null.
SDLGLESContext* GetWindowGLESContext();

// Tears the surface and its context down (the shell's DestroySurface and
// context release at exit; tests between cases).
void CloseGLESSurface();

// Opens the surface in the chosen kind, makes its context current, sets the
// viewport to the whole surface and reports its size in pixels.
extern "C" bool OpenEAGL_TorvuCallback(int* width, int* height);
// Shows the finished frame; the statistics are not used.
extern "C" void PresentContext_TorvuCallback(const TorvuFrameStats* stats);
