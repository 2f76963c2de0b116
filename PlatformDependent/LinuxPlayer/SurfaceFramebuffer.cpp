/*
 * Builds and deletes the offscreen target the engine renders into, a framebuffer with one colour
 * and one depth renderbuffer. The three GL names are the whole state, with 0 meaning not made. A
 * failed build uses the same teardown as a normal one.
 */
#include "PlatformDependent/LinuxPlayer/SurfaceFramebuffer.h"

#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

bool SurfaceFramebuffer::Create(int width, int height)
{
    gGL.glGenRenderbuffersOES(1, &m_ColorBuffer);
    gGL.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_ColorBuffer);
    gGL.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGB565_OES, width, height);

    gGL.glGenFramebuffersOES(1, &m_Framebuffer);
    gGL.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    gGL.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_ColorBuffer);

    gGL.glGenRenderbuffersOES(1, &m_DepthBuffer);
    gGL.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_DepthBuffer);
    gGL.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
    gGL.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_DepthBuffer);
    // Unbinding the renderbuffer does not detach it; the framebuffer keeps both attachments and
    // stays bound itself.
    gGL.glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);

    const GLenum status = gGL.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
    {
        ErrorString("OpenGL ES: the RGB565 framebuffer object is not complete");
        Destroy();
        return false;
    }
    return true;
}

void SurfaceFramebuffer::Destroy()
{
    // The pointer is null until the extension functions are loaded, so a teardown before that
    // makes no GL calls.
    if (gGL.glDeleteFramebuffersOES != nullptr)
    {
        gGL.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        if (m_DepthBuffer != 0)
            gGL.glDeleteRenderbuffersOES(1, &m_DepthBuffer);
        if (m_ColorBuffer != 0)
            gGL.glDeleteRenderbuffersOES(1, &m_ColorBuffer);
        if (m_Framebuffer != 0)
            gGL.glDeleteFramebuffersOES(1, &m_Framebuffer);
    }
    // With the names back at 0, a second call deletes nothing.
    m_DepthBuffer = m_ColorBuffer = m_Framebuffer = 0;
}

void SurfaceFramebuffer::Bind() const
{
    gGL.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
}
