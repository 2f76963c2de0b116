#pragma once

#include "PlatformDependent/LinuxPlayer/GLESContext.h"
#include "PlatformDependent/LinuxPlayer/GLESSurface.h"
#include "PlatformDependent/LinuxPlayer/SurfaceFramebuffer.h"
#include "PlatformDependent/LinuxPlayer/SurfacePresentation.h"

#include <vector>

struct SDL_Window;

// A desktop window through SDL2. The engine's OpenGL ES 1.1 context draws
// into the surface's own framebuffer object, at the surface's size and in
// its formats whatever the window's size; presenting copies the finished
// frame into the window, turned as the phone is held, scaled and centred
// with black borders. The window's drawing has a context of its own, so the
// engine's cached GL state and its texture names (instance IDs, never
// generated) are never touched by it.
class SDLGLESContext : public GLESContext
{
public:
    explicit SDLGLESContext(const GLESSurfaceSettings& settings);
    ~SDLGLESContext() override;

    // Opens the window and makes a surface of width x height.
    bool Create(int width, int height) override;
    void Destroy() override;
    // The engine's context, drawing into the surface.
    bool MakeCurrent() override;
    bool IsCurrent() const override;
    // DrawWindowFrame, then shows it; the engine's context is current again.
    bool Present() override;

    // Draws the surface's last frame into the window's back buffer without
    // showing it; the window's own context is current afterwards.
    bool DrawWindowFrame();

    // Where the surface is in the window now.
    SurfacePresentation GetPresentation() const;
    // The same for metrics the caller already has.
    SurfacePresentation GetPresentation(const WindowMetrics& metrics) const;
    WindowMetrics GetWindowMetrics() const;

    SDL_Window* GetWindow() const { return m_Window; }

private:
    bool CreatePresentation();

    GLESSurfaceSettings m_Settings;
    SDL_Window* m_Window;
    // The engine's context and the window's.
    void* m_Context;
    void* m_PresentContext;
    SurfaceFramebuffer m_Surface;
    // In the window's context.
    unsigned int m_Texture;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
    std::vector<unsigned char> m_Pixels;
};
