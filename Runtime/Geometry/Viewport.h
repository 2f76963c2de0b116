#pragma once

// The camera parameters as old files store them; cameras and projectors copy
// these values into their own fields when they read such a file.
class Viewport
{
public:
    float m_OrthographicSize;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    float m_Aspect;
    bool m_Orthographic;

    Viewport()
        : m_OrthographicSize(100.0F)
        , m_NearClip(0.1F)
        , m_FarClip(1000.0F)
        , m_FieldOfView(47.0F)
        , m_Aspect(1.0F)
        , m_Orthographic(false)
    {
    }
};
