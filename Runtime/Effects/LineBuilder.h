#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class MinMaxAABB;

// One vertex of the effects' dynamic-buffer geometry (line and trail strips,
// flare quads): position, colour and the first texture coordinate, in that
// order (channel mask 13).
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LineVertex) == 24, "a line vertex is 24 bytes");

// The vertex channels of a LineVertex: position, colour, first texture
// coordinate.
enum
{
    kLineVertexChannels = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0)
};
static_assert(kLineVertexChannels == 13, "position, colour and first texture coordinate");

// The colour keys of a trail, equally spaced from the first point to the last.
template<int N>
struct Gradient
{
    DECLARE_SERIALIZE_NO_PPTR(Gradient)

    ColorRGBA32 m_Color[N];
    // Not stored; kept with the keys as the layout has it.
    float m_Scale = 3.99999F;
};

template<int N>
template<class TransferFunction>
void Gradient<N>::Transfer(TransferFunction& transfer)
{
    char name[] = "m_Color[ ]";
    for (int i = 0; i < N; i++)
    {
        name[8] = static_cast<char>('0' + i);
        transfer.Transfer(m_Color[i], name);
    }
}

// The inputs of Build3DLine. The pointers and the matrix are the caller's to
// set before each build; the widths and colours are stored with the line.
struct LineParameters
{
    DECLARE_SERIALIZE_NO_PPTR(LineParameters)

    // Room for 2 x n vertices.
    LineVertex* outVertices = nullptr;
    // Grown by every input point.
    MinMaxAABB* bounds = nullptr;
    // Five keys; when set they replace the two colours below.
    const ColorRGBA32* gradient = nullptr;
    ColorRGBA32 m_StartColor;
    ColorRGBA32 m_EndColor;
    // World to camera space of the camera being rendered.
    Matrix4x4f cameraMatrix;
    float startWidth = 1.0F;
    float endWidth = 1.0F;
};

template<class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(startWidth, "startWidth", kSettingFieldMask);
    transfer.Transfer(endWidth, "endWidth", kSettingFieldMask);
    transfer.Transfer(m_StartColor, "m_StartColor", kSettingFieldMask);
    transfer.Transfer(m_EndColor, "m_EndColor", kSettingFieldMask);
}

// The 2D offset, in camera space, that widens a line at `point` running along
// `direction` so that it faces the camera: the x and y of point x direction,
// scaled to halfWidth. Where the cross product has no x and y (equal
// consecutive points, or a point on the view ray along the line) there is no
// such direction and the offset is zero, which collapses the strip there.
Vector2f Calculate2DLineExtrusion(const Vector3f& point, const Vector3f& direction, float halfWidth);

// Writes 2 x count camera-facing vertices for the points (count >= 2; fewer
// write nothing): per point, the vertex on the minus side with v = 1, then the
// one on the plus side with v = 0. Width, u (0 to 1) and colour run from the
// first point to the last.
void Build3DLine(LineParameters* parameters, const Vector3f* points, int count);

// Builds the strip of the points (count >= 2) into the device's dynamic vertex
// buffer under the render manager's current camera and draws it with the
// current shader's channels; the model-view matrix is left at the identity,
// since the vertices are in camera space. `bounds` is emptied, then grown by
// every point. False, with nothing drawn, without a device, a current camera
// or a set-up pass, or when the buffer has no room.
bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, MinMaxAABB& bounds);
