#pragma once

#include "PlatformDependent/LinuxPlayer/GLESContext.h"
#include "PlatformDependent/LinuxPlayer/SurfaceFramebuffer.h"

// No window and no display: a surfaceless EGL display on Mesa, drawing into
// the surface's own framebuffer object. Presenting only flushes.
class HeadlessGLESContext : public GLESContext
{
public:
    HeadlessGLESContext();
    ~HeadlessGLESContext() override;

    bool Create(int width, int height) override;
    void Destroy() override;
    bool MakeCurrent() override;
    bool IsCurrent() const override;
    bool Present() override;

    unsigned int GetFramebuffer() const { return m_Surface.GetName(); }

private:
    bool CreateContext();

    void* m_Display;
    void* m_Context;
    SurfaceFramebuffer m_Surface;
};
