#pragma once

// The surface the engine draws into when it is not the window itself: an
// RGB565 framebuffer object with a 16-bit depth buffer, the phone's own
// formats, so that pixels come out exactly as they would there. Made and
// deleted with its context current and the framebuffer-object functions
// loaded; Create leaves it bound.
class SurfaceFramebuffer
{
public:
    SurfaceFramebuffer() {}
    SurfaceFramebuffer(const SurfaceFramebuffer&) = delete;
    SurfaceFramebuffer& operator=(const SurfaceFramebuffer&) = delete;

    // False, logged, when the formats cannot be had; what was made is deleted.
    bool Create(int width, int height);
    void Destroy();
    void Bind() const;

    unsigned int GetName() const { return m_Framebuffer; }

private:
    unsigned int m_Framebuffer = 0;
    unsigned int m_ColorBuffer = 0;
    unsigned int m_DepthBuffer = 0;
};
