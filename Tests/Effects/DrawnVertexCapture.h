#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// What the device was asked to draw: at every glDrawArrays or glDrawElements
// the vertices it reaches are read from the position, colour and texture
// coordinate arrays then bound (the layout the effects write). Installed over
// a recording GL table, which puts the table back when it goes; the replaced
// entries still pass every call on, so the recording keeps them. One at a time.
struct DrawnVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
typedef std::vector<DrawnVertex> DrawnVertices;

class DrawnVertexCapture
{
public:
    DrawnVertexCapture() = default;
    DrawnVertexCapture(const DrawnVertexCapture&) = delete;
    DrawnVertexCapture& operator=(const DrawnVertexCapture&) = delete;
    ~DrawnVertexCapture()
    {
        if (Current() == this)
            Current() = nullptr;
    }

    // Takes over the array and draw entries of the current GL table.
    void Install()
    {
        m_Previous = gGL;
        Current() = this;
        gGL.glVertexPointer = &VertexPointer;
        gGL.glColorPointer = &ColorPointer;
        gGL.glTexCoordPointer = &TexCoordPointer;
        gGL.glDrawArrays = &DrawArrays;
        gGL.glDrawElements = &DrawElements;
    }

    // One list per draw call, in vertex order.
    std::vector<DrawnVertices> draws;

private:
    struct Array
    {
        const uint8_t* data = nullptr;
        GLsizei stride = 0;
    };

    static DrawnVertexCapture*& Current()
    {
        static DrawnVertexCapture* current = nullptr;
        return current;
    }

    static void GL_APIENTRY VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        Current()->m_Position = {static_cast<const uint8_t*>(pointer), stride};
        Current()->m_Previous.glVertexPointer(size, type, stride, pointer);
    }

    static void GL_APIENTRY ColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        Current()->m_Color = {static_cast<const uint8_t*>(pointer), stride};
        Current()->m_Previous.glColorPointer(size, type, stride, pointer);
    }

    static void GL_APIENTRY TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        Current()->m_UV = {static_cast<const uint8_t*>(pointer), stride};
        Current()->m_Previous.glTexCoordPointer(size, type, stride, pointer);
    }

    static void GL_APIENTRY DrawArrays(GLenum mode, GLint first, GLsizei count)
    {
        Current()->Read(first, first + count);
        Current()->m_Previous.glDrawArrays(mode, first, count);
    }

    static void GL_APIENTRY DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
    {
        const uint16_t* index = static_cast<const uint16_t*>(indices);
        int end = 0;
        for (GLsizei i = 0; i < count; ++i)
            end = std::max(end, index[i] + 1);
        Current()->Read(0, end);
        Current()->m_Previous.glDrawElements(mode, count, type, indices);
    }

    void Read(int first, int end)
    {
        DrawnVertices drawn;
        for (int v = first; v < end; ++v)
        {
            // An array the pass does not bind reads as zero.
            DrawnVertex vertex = {};
            if (m_Position.data != nullptr)
                std::memcpy(&vertex.position, m_Position.data + v * m_Position.stride, sizeof(Vector3f));
            if (m_Color.data != nullptr)
                std::memcpy(&vertex.color, m_Color.data + v * m_Color.stride, sizeof(ColorRGBA32));
            if (m_UV.data != nullptr)
                std::memcpy(&vertex.uv, m_UV.data + v * m_UV.stride, sizeof(Vector2f));
            drawn.push_back(vertex);
        }
        draws.push_back(drawn);
    }

    GLFunctions m_Previous = {};
    Array m_Position;
    Array m_Color;
    Array m_UV;
};
