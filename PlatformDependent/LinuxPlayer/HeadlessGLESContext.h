#pragma once

#include "PlatformDependent/LinuxPlayer/GLESContext.h"

// No window and no display: a surfaceless EGL display on Mesa, drawing into
// an RGB565 framebuffer object with a 16-bit depth buffer, the phone's own
// formats, so that pixels come out exactly as they would there. Presenting
// only flushes.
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

    unsigned int GetFramebuffer() const { return m_Framebuffer; }

private:
    bool CreateContext();
    bool CreateFramebuffer(int width, int height);

    void* m_Display;
    void* m_Context;
    unsigned int m_Framebuffer;
    unsigned int m_ColorBuffer;
    unsigned int m_DepthBuffer;
};
