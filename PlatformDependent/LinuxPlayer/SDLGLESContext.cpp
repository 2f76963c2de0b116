/*
 * Opens an SDL window with two OpenGL ES 1.1 contexts, one for the engine and one for showing its
 * frames. The engine draws into an offscreen framebuffer; each present reads those pixels into
 * memory, switches to the window's context, uploads them to a texture and draws it as one quad.
 * Creation and teardown depend on which context is current, because textures and framebuffers
 * belong to the context that made them. Presenting ends by making the engine's context current
 * again, whether or not the drawing worked.
 */
#include "PlatformDependent/LinuxPlayer/SDLGLESContext.h"

#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

namespace
{
void* GetSDLProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

// SDL_GetError holds the latest message, so this is called before any cleanup that makes further
// SDL calls and could replace it.
void ReportSDLError(const char* what)
{
    ErrorString(std::string("SDL: ") + what + ": " + SDL_GetError());
}

// The attributes are global to SDL and stay set between windows. The reset drops whatever was set
// before, so callers add their own buffer settings after this call.
void SetGLESAttributes()
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

// SDL's video and its GL library are started once and kept for the life of
// the process: shutting them down unloads the GL driver while it still owns
// memory, and every new window would load it all again.
bool StartSDLVideo()
{
    static bool started = false;
    if (started)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ReportSDLError("no video");
        return false;
    }
    // The profile is requested before the library is loaded, since SDL can choose between desktop
    // GL and OpenGL ES by it.
    SetGLESAttributes();
    if (SDL_GL_LoadLibrary(nullptr) != 0)
    {
        ReportSDLError("no OpenGL ES library");
        // Balances the SDL_InitSubSystem above. As `started` stays false, a later call tries again
        // from the beginning.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    started = true;
    return true;
}
} // namespace

SDLGLESContext::SDLGLESContext(const GLESSurfaceSettings& settings)
    : m_Settings(settings)
    , m_Window(nullptr)
    , m_Context(nullptr)
    , m_PresentContext(nullptr)
    , m_Texture(0)
{
}

// The surface's class has no destructor that deletes its GL objects, so they have to go here,
// while their context still exists.
SDLGLESContext::~SDLGLESContext()
{
    Destroy();
}

// Works in stages: video, window, the window's context with its texture, then the engine's context
// with its surface. A failure after the window has been requested goes through Destroy, which
// copes with a half-built state, and returns false.
bool SDLGLESContext::Create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    if (!StartSDLVideo())
        return false;

    // The window's own buffers only ever hold the scaled copy.
    SetGLESAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    int presentedWidth = 0;
    int presentedHeight = 0;
    GetPresentedSize(width, height, m_Settings.turn, presentedWidth, presentedHeight);
    int scale = m_Settings.windowScale;
    SDL_Rect usable;
    // A scale of zero or less asks for the largest whole multiple that fits the first display's
    // usable area, or 1 if that area is unknown. An upright 320x480 surface in 1920x1040 gives
    // min(6, 2) = 2, so a 640x960 window.
    if (scale <= 0)
        scale = SDL_GetDisplayUsableBounds(0, &usable) == 0
                    ? ChooseWindowScale(width, height, m_Settings.turn, usable.w, usable.h)
                    : 1;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_Settings.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_Window = SDL_CreateWindow(m_Settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                presentedWidth * scale, presentedHeight * scale, flags);
    if (m_Window == nullptr)
    {
        ReportSDLError("could not open the window");
        Destroy();
        return false;
    }
    // The user can shrink the window to a quarter of the picture, 80x120 for 320x480; the floor of
    // 1 covers sides under four pixels.
    SDL_SetWindowMinimumSize(m_Window, std::max(1, presentedWidth / 4), std::max(1, presentedHeight / 4));

    m_PresentContext = SDL_GL_CreateContext(m_Window);
    if (m_PresentContext == nullptr)
    {
        ReportSDLError("could not create an OpenGL ES 1.1 context");
        Destroy();
        return false;
    }
    // Four bytes per RGBA pixel, 614400 for 320x480. The cast comes first so that the whole
    // product is computed in size_t. The size members must be set before CreatePresentation, which
    // sizes its texture from them.
    m_Pixels.resize(static_cast<size_t>(width) * height * 4);
    m_Width = width;
    m_Height = height;
    if (!CreatePresentation())
    {
        Destroy();
        return false;
    }

    // Not shared with the window's context: its texture names stay its own.
    m_Context = SDL_GL_CreateContext(m_Window);
    if (m_Context == nullptr)
    {
        ReportSDLError("could not create an OpenGL ES 1.1 context");
        Destroy();
        return false;
    }
    if (!MakeCurrent())
    {
        ReportSDLError("could not make the context current");
        Destroy();
        return false;
    }
    // The extension functions are looked up with the engine's context current, and have to be
    // there before the surface makes its framebuffer with them.
    if (!LoadGLExtensionFunctions(GetSDLProcAddress))
    {
        ErrorString("SDL: GL_OES_framebuffer_object is not available");
        Destroy();
        return false;
    }
    // Leaves the framebuffer bound in the engine's context, which is why engine drawing lands in
    // it and glReadPixels later reads from it.
    if (!m_Surface.Create(width, height))
    {
        Destroy();
        return false;
    }
    return true;
}

// Prepares the window's context: a texture to hold the frame and the fixed state for drawing it.
// On failure it leaves the cleanup to Create.
bool SDLGLESContext::CreatePresentation()
{
    if (SDL_GL_MakeCurrent(m_Window, m_PresentContext) != 0)
    {
        ReportSDLError("could not make the window's context current");
        return false;
    }
    // Without the extension the frame goes into the corner of a larger texture.
    const char* extensions = reinterpret_cast<const char*>(gGL.glGetString(GL_EXTENSIONS));
    const bool anySize = extensions != nullptr && HasExtension(extensions, "GL_OES_texture_npot");
    // Without the extension a 320x480 surface gets a 512x512 texture; DrawWindowFrame scales its
    // texture coordinates to match.
    m_TextureWidth = anySize ? m_Width : NextPowerOfTwo(m_Width);
    m_TextureHeight = anySize ? m_Height : NextPowerOfTwo(m_Height);

    gGL.glGenTextures(1, &m_Texture);
    gGL.glBindTexture(GL_TEXTURE_2D, m_Texture);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The default minifying filter wants mipmaps, and with none supplied the texture would be
    // incomplete and not be applied.
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A null pointer reserves the storage without filling it; each frame is copied in later with
    // glTexSubImage2D.
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_TextureWidth, m_TextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Nothing else draws in this context: its state is set once.
    gGL.glDisable(GL_DEPTH_TEST);
    gGL.glDisable(GL_DITHER);
    gGL.glEnable(GL_TEXTURE_2D);
    gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gGL.glEnableClientState(GL_VERTEX_ARRAY);
    gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gGL.glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    gGL.glMatrixMode(GL_MODELVIEW);
    gGL.glLoadIdentity();

    // GL keeps an error flag until it is read, so this one check covers all the setup calls above.
    const GLenum error = gGL.glGetError();
    if (error != GL_NO_ERROR)
    {
        ErrorString(Format("SDL: the window's copy of the surface could not be made (OpenGLES error 0x%04X)", error));
        return false;
    }
    return true;
}

// Takes things down in reverse: the surface in the engine's context, the texture in the window's,
// and the window last because both contexts are made current through it. Each handle is tested and
// then cleared, so it can run after a partial Create or twice in a row.
void SDLGLESContext::Destroy()
{
    if (m_Context != nullptr)
    {
        if (MakeCurrent())
            m_Surface.Destroy();
        // The context is released before it is deleted, so that it is not deleted while current.
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }
    if (m_PresentContext != nullptr)
    {
        if (m_Texture != 0 && SDL_GL_MakeCurrent(m_Window, m_PresentContext) == 0)
            gGL.glDeleteTextures(1, &m_Texture);
        m_Texture = 0;
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_PresentContext);
        m_PresentContext = nullptr;
    }
    if (m_Window != nullptr)
    {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    m_Pixels.clear();
    m_Width = m_Height = 0;
}

bool SDLGLESContext::MakeCurrent()
{
    if (m_Window == nullptr || m_Context == nullptr)
        return false;
    return SDL_GL_MakeCurrent(m_Window, m_Context) == 0;
}

// The null test matters: SDL reports null when no context is current, which would otherwise equal
// an unset m_Context.
bool SDLGLESContext::IsCurrent() const
{
    return m_Context != nullptr && SDL_GL_GetCurrentContext() == m_Context;
}

// The window's size is in screen coordinates and the drawable's in pixels. They can differ on
// high-density displays, which the window allows, so mouse positions need both.
WindowMetrics SDLGLESContext::GetWindowMetrics() const
{
    WindowMetrics metrics;
    if (m_Window == nullptr)
        return metrics;
    SDL_GetWindowSize(m_Window, &metrics.windowWidth, &metrics.windowHeight);
    SDL_GL_GetDrawableSize(m_Window, &metrics.drawableWidth, &metrics.drawableHeight);
    return metrics;
}

SurfacePresentation SDLGLESContext::GetPresentation() const
{
    return GetPresentation(GetWindowMetrics());
}

SurfacePresentation SDLGLESContext::GetPresentation(const WindowMetrics& metrics) const
{
    // Full screen, a multiple asked for stays pixel for pixel; a window
    // follows its size as the user drags it.
    return LayOutPresentation(m_Width, m_Height, m_Settings.turn, metrics.drawableWidth, metrics.drawableHeight,
                              m_Settings.fullscreen ? m_Settings.windowScale : 0);
}

bool SDLGLESContext::DrawWindowFrame()
{
    if (m_Window == nullptr || m_Context == nullptr || m_PresentContext == nullptr)
        return false;
    // The frame leaves the engine's context through memory: a texture
    // shared between the two would take a name from the engine's own.
    if (!IsCurrent() && !MakeCurrent())
        return false;
    // Rows are packed without padding to match m_Pixels. glReadPixels waits for the engine's
    // drawing to finish and delivers the bottom row first.
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());

    if (SDL_GL_MakeCurrent(m_Window, m_PresentContext) != 0)
        return false;
    const WindowMetrics metrics = GetWindowMetrics();
    const SurfacePresentation presentation = GetPresentation(metrics);
    gGL.glViewport(0, 0, metrics.drawableWidth, metrics.drawableHeight);
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    const PresentationRect& destination = presentation.destination;
    // With no area to draw in, the cleared buffer counts as a drawn frame.
    if (destination.width <= 0 || destination.height <= 0)
        return true;

    gGL.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    // Whole multiples stay sharp; a surface shrunk below its size is smoothed.
    const GLint filter = presentation.scale > 0 ? GL_NEAREST : GL_LINEAR;
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);

    gGL.glMatrixMode(GL_PROJECTION);
    gGL.glLoadIdentity();
    // Puts the origin at the top left with y downwards, in drawable pixels, so the destination
    // rectangle can be used as it is.
    gGL.glOrthof(0.0F, static_cast<float>(metrics.drawableWidth), static_cast<float>(metrics.drawableHeight), 0.0F,
                 -1.0F, 1.0F);
    gGL.glMatrixMode(GL_MODELVIEW);

    const float left = static_cast<float>(destination.x);
    const float top = static_cast<float>(destination.y);
    const float right = left + destination.width;
    const float bottom = top + destination.height;
    // Top left, top right, bottom left, bottom right: the order a triangle strip needs and the one
    // the texture coordinates follow.
    const float corners[8] = {left, top, right, top, left, bottom, right, bottom};
    float texCoords[8];
    GetPresentationTexCoords(presentation.turn, texCoords);
    for (int i = 0; i < 8; i += 2)
    {
        // Limits the quad to the part of the texture the frame fills: 320 of 512 texels makes 1
        // into 0.625, and 480 of 512 makes it 0.9375.
        texCoords[i] *= static_cast<float>(m_Width) / m_TextureWidth;
        texCoords[i + 1] *= static_cast<float>(m_Height) / m_TextureHeight;
    }
    gGL.glVertexPointer(2, GL_FLOAT, 0, corners);
    gGL.glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return true;
}

bool SDLGLESContext::Present()
{
    const bool drawn = DrawWindowFrame();
    if (drawn)
        SDL_GL_SwapWindow(m_Window);
    // Whatever happened, the engine carries on in its own context.
    return MakeCurrent() && drawn;
}
