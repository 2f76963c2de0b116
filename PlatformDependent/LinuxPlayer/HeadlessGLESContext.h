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

// Starts setting up the surfaceless display (loading the software driver and
// its compiler, most of what a headless context costs) on a thread of its
// own, so that it overlaps the script runtime's start; the first context
// waits for it. Calling it again does nothing. Failures are left for the
// context's own set-up to meet and report.
void BeginHeadlessDisplaySetup();
// Waits until the set-up begun above (if any) is over. A process that ends
// must not do so while the driver is being loaded on that thread: the
// driver's exit handlers would run beside it.
void FinishHeadlessDisplaySetup();
