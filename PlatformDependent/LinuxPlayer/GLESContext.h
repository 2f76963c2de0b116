#pragma once

// An OpenGL ES 1.1 context with its drawing surface: what the phone's EAGL
// context and layer-backed framebuffer were. Create() leaves the context
// current with the surface bound for drawing.
class GLESContext
{
public:
    virtual ~GLESContext() {}

    virtual bool Create(int width, int height) = 0;
    virtual void Destroy() = 0;
    virtual bool MakeCurrent() = 0;
    virtual bool IsCurrent() const = 0;
    // Shows the finished frame; false when the platform refused.
    virtual bool Present() = 0;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

protected:
    int m_Width = 0;
    int m_Height = 0;
};
