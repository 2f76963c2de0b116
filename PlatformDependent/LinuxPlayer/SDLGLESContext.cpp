#include "PlatformDependent/LinuxPlayer/SDLGLESContext.h"

#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <SDL2/SDL.h>

#include <string>

namespace
{
void* GetSDLProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

void ReportSDLError(const char* what)
{
    ErrorString(std::string("SDL: ") + what + ": " + SDL_GetError());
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
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    if (SDL_GL_LoadLibrary(nullptr) != 0)
    {
        ReportSDLError("no OpenGL ES library");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    started = true;
    return true;
}
} // namespace

SDLGLESContext::SDLGLESContext(const std::string& title)
    : m_Title(title)
    , m_Window(nullptr)
    , m_Context(nullptr)
{
}

SDLGLESContext::~SDLGLESContext()
{
    Destroy();
}

bool SDLGLESContext::Create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    if (!StartSDLVideo())
        return false;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    m_Window = SDL_CreateWindow(m_Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL);
    if (m_Window == nullptr)
    {
        ReportSDLError("could not open the window");
        Destroy();
        return false;
    }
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
    // The window's own framebuffer is drawn into; the extension is only wanted
    // by code that makes framebuffer objects of its own.
    LoadGLExtensionFunctions(GetSDLProcAddress);

    int drawableWidth = width;
    int drawableHeight = height;
    SDL_GL_GetDrawableSize(m_Window, &drawableWidth, &drawableHeight);
    m_Width = drawableWidth;
    m_Height = drawableHeight;
    return true;
}

void SDLGLESContext::Destroy()
{
    if (m_Context != nullptr)
    {
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }
    if (m_Window != nullptr)
    {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    m_Width = m_Height = 0;
}

bool SDLGLESContext::MakeCurrent()
{
    if (m_Window == nullptr || m_Context == nullptr)
        return false;
    return SDL_GL_MakeCurrent(m_Window, m_Context) == 0;
}

bool SDLGLESContext::IsCurrent() const
{
    return m_Context != nullptr && SDL_GL_GetCurrentContext() == m_Context;
}

bool SDLGLESContext::Present()
{
    if (m_Window == nullptr)
        return false;
    SDL_GL_SwapWindow(m_Window);
    return true;
}
