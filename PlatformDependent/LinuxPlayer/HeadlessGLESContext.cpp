#include "PlatformDependent/LinuxPlayer/HeadlessGLESContext.h"

#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <future>
#include <mutex>

namespace
{
std::mutex gDisplaySetupMutex;
std::future<void> gDisplaySetup;
// A context the set-up thread made ahead, not current anywhere; the first
// context asked for takes it.
EGLContext gPreparedContext = EGL_NO_CONTEXT;

const EGLint kContextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};

// Plain eglGetDisplay needs a display server; the surfaceless platform needs
// nothing. The same display comes back for every call.
EGLDisplay GetSurfacelessDisplay()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

void* GetEGLProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Mesa lists deeper colour configs first: only the exact phone format will do.
EGLConfig ChooseRGB565Depth16Config(EGLDisplay display)
{
    const EGLint attributes[] = {EGL_RED_SIZE, 5, EGL_GREEN_SIZE, 6, EGL_BLUE_SIZE, 5, EGL_DEPTH_SIZE, 16,
                                 EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                 // Nothing is drawn into an EGL surface (the framebuffer object is the
                                 // target), and the surfaceless display offers no window configs.
                                 EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0)
        return nullptr;
    EGLConfig configs[256];
    if (count > 256)
        count = 256;
    if (!eglChooseConfig(display, attributes, configs, count, &count))
        return nullptr;
    for (EGLint i = 0; i < count; ++i)
    {
        EGLint r = 0, g = 0, b = 0, depth = 0;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
        if (r == 5 && g == 6 && b == 5 && depth == 16)
            return configs[i];
    }
    return nullptr;
}
} // namespace

HeadlessGLESContext::HeadlessGLESContext()
    : m_Display(EGL_NO_DISPLAY)
    , m_Context(EGL_NO_CONTEXT)
{
}

HeadlessGLESContext::~HeadlessGLESContext()
{
    Destroy();
}

bool HeadlessGLESContext::Create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    if (!CreateContext() || !m_Surface.Create(width, height))
    {
        Destroy();
        return false;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

void BeginHeadlessDisplaySetup()
{
    std::lock_guard<std::mutex> lock(gDisplaySetupMutex);
    static bool begun = false;
    if (begun)
        return;
    begun = true;
    gDisplaySetup = std::async(
        std::launch::async,
        []
        {
            // Quietly: what fails here is tried again, and reported, by the
            // context's own set-up.
            EGLDisplay display = GetSurfacelessDisplay();
            EGLint major = 0, minor = 0;
            if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API))
                return;
            EGLConfig config = ChooseRGB565Depth16Config(display);
            if (config != nullptr)
                gPreparedContext = eglCreateContext(display, config, EGL_NO_CONTEXT, kContextAttributes);
        });
}

void FinishHeadlessDisplaySetup()
{
    std::lock_guard<std::mutex> lock(gDisplaySetupMutex);
    if (gDisplaySetup.valid())
        gDisplaySetup.get();
}

bool HeadlessGLESContext::CreateContext()
{
    FinishHeadlessDisplaySetup();
    if (eglGetProcAddress("eglGetPlatformDisplayEXT") == nullptr)
    {
        ErrorString("EGL: eglGetPlatformDisplayEXT is not available");
        return false;
    }
    EGLDisplay display = GetSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY)
    {
        ErrorString("EGL: no surfaceless display");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
    {
        ErrorString("EGL: eglInitialize failed");
        return false;
    }
    m_Display = display;

    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        ErrorString("EGL: OpenGL ES is not available");
        return false;
    }
    EGLConfig config = ChooseRGB565Depth16Config(display);
    if (config == nullptr)
    {
        ErrorString("EGL: no RGB565 configuration with a 16-bit depth buffer");
        return false;
    }
    EGLContext context = gPreparedContext;
    gPreparedContext = EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT)
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        ErrorString("EGL: could not create an OpenGL ES 1.1 context");
        return false;
    }
    m_Context = context;
    if (!MakeCurrent())
    {
        ErrorString("EGL: could not make the context current");
        return false;
    }
    if (!LoadGLExtensionFunctions(GetEGLProcAddress))
    {
        ErrorString("EGL: GL_OES_framebuffer_object is not available");
        return false;
    }
    return true;
}

void HeadlessGLESContext::Destroy()
{
    if (m_Context != EGL_NO_CONTEXT && MakeCurrent())
        m_Surface.Destroy();

    // The display itself stays initialised for the life of the process:
    // terminating it makes Mesa unload its driver with memory the driver still
    // owns, and the next context would load it all again.
    if (m_Display != EGL_NO_DISPLAY)
    {
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_Context != EGL_NO_CONTEXT)
            eglDestroyContext(m_Display, m_Context);
    }
    m_Context = EGL_NO_CONTEXT;
    m_Display = EGL_NO_DISPLAY;
    m_Width = m_Height = 0;
}

bool HeadlessGLESContext::MakeCurrent()
{
    if (m_Display == EGL_NO_DISPLAY || m_Context == EGL_NO_CONTEXT)
        return false;
    return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
}

bool HeadlessGLESContext::IsCurrent() const
{
    return m_Context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_Context;
}

bool HeadlessGLESContext::Present()
{
    gGL.glFlush();
    return true;
}
