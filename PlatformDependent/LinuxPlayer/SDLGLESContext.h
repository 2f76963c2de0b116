#pragma once

#include "PlatformDependent/LinuxPlayer/GLESContext.h"

#include <string>

struct SDL_Window;

// A desktop window through SDL2 with an OpenGL ES 1.1 context, drawing
// straight into the window's framebuffer. SDL hands out 8/8/8 colour even
// when 5/6/5 is asked for, so colours are a little finer than on the phone.
class SDLGLESContext : public GLESContext
{
public:
    explicit SDLGLESContext(const std::string& title);
    ~SDLGLESContext() override;

    bool Create(int width, int height) override;
    void Destroy() override;
    bool MakeCurrent() override;
    bool IsCurrent() const override;
    bool Present() override;

    SDL_Window* GetWindow() const { return m_Window; }

private:
    std::string m_Title;
    SDL_Window* m_Window;
    void* m_Context;
};
