/*
 * Owns the single drawing surface that the graphics device reaches through its two hooks. Opening
 * builds a window or headless context from the stored settings and keeps it in gContext, and
 * presenting then works on that context until it is closed. The settings therefore have to be
 * stored before the device opens the surface.
 */
#include "PlatformDependent/LinuxPlayer/GLESSurface.h"

#include "PlatformDependent/LinuxPlayer/HeadlessGLESContext.h"
#include "PlatformDependent/LinuxPlayer/SDLGLESContext.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GLESSurfaceSettings gSurfaceSettings;
GLESContext* gContext = nullptr;

void ReportPendingGLError(const char* where)
{
    const GLenum error = gGL.glGetError();
    if (error != GL_NO_ERROR)
        printf_console("OpenGLES error 0x%04X in %s\n", error, where);
}
} // namespace

void SetGLESSurfaceSettings(const GLESSurfaceSettings& settings)
{
    gSurfaceSettings = settings;
}

const GLESSurfaceSettings& GetGLESSurfaceSettings()
{
    return gSurfaceSettings;
}

void InstallGLESSurfaceHooks()
{
    // Static, so the table outlives this call for as long as the hooks may refer to it.
    static const GfxSurfaceHooks kSurfaceHooks = {&OpenEAGL_TorvuCallback, &PresentContext_TorvuCallback};
    InstallHooks(&kSurfaceHooks);
}

GLESContext* GetGLESContext()
{
    return gContext;
}

SDLGLESContext* GetWindowGLESContext()
{
    // The cast gives null both for a headless context and for no context.
    return dynamic_cast<SDLGLESContext*>(gContext);
}

void CloseGLESSurface()
{
    delete gContext;
    gContext = nullptr;
}

extern "C" bool OpenEAGL_TorvuCallback(int* width, int* height)
{
    // Opening again replaces the old surface, which is gone even if the new one then fails.
    CloseGLESSurface();

    GLESContext* context;
    if (gSurfaceSettings.kind == kGLESSurfaceWindow)
        context = new SDLGLESContext(gSurfaceSettings);
    else
        context = new HeadlessGLESContext();
    if (!context->Create(gSurfaceSettings.width, gSurfaceSettings.height))
    {
        delete context;
        return false;
    }
    // Stored only once Create has succeeded, so a failed opening leaves gContext null and
    // presenting does nothing.
    gContext = context;
    ReportPendingGLError("CreateWindowSurface");

    gGL.glViewport(0, 0, context->GetWidth(), context->GetHeight());
    *width = context->GetWidth();
    *height = context->GetHeight();
    return true;
}

extern "C" void PresentContext_TorvuCallback(const TorvuFrameStats* stats)
{
    if (gContext == nullptr)
        return;
    if (!gContext->IsCurrent())
        gContext->MakeCurrent();
    // Picks up an error left by the frame's drawing, so the name in the message tells where it was
    // noticed, not which call raised it.
    ReportPendingGLError("PresentSurface");
    if (!gContext->Present())
        printf_console("Failed to %s. Called from %s\n", "swap renderbuffer", "PresentSurface");
}
