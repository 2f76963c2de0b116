#include "Runtime/Effects/LineBuilder.h"

#include <cmath>
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Full range of the 16.16 colour position over two keys and over five; the
// 3 taken off keeps the last point inside the last pair of keys.
const float kTwoKeyRange = 65535.0F;
const float kFiveKeyRange = 262143.0F;
const float kColorStepMargin = 3.0F;

// The colour position's step per point. From about 21,846 points on (87,382
// with five keys) the margin outweighs the share of each point and the step
// would go negative, walking the position before the first key: those lines
// take the first key's colour throughout.
int ColorStep(float lengthScale, float range)
{
    const float step = std::floor(lengthScale * range - kColorStepMargin);
    return step > 0.0F ? static_cast<int>(step) : 0;
}
} // namespace

Vector2f Calculate2DLineExtrusion(const Vector3f& point, const Vector3f& direction, float halfWidth)
{
    const Vector3f cross = Cross(point, direction);
    const float sqrLength = cross.x * cross.x + cross.y * cross.y;
    if (!(sqrLength > 0.0F) || !std::isfinite(sqrLength))
        return Vector2f(0.0F, 0.0F);
    const float scale = halfWidth / std::sqrt(sqrLength);
    return Vector2f(cross.x * scale, cross.y * scale);
}

void Build3DLine(LineParameters* parameters, const Vector3f* points, int count)
{
    if (count < 2)
        return;

    const float lengthScale = 1.0F / static_cast<float>(count - 1);
    const float widthStep = lengthScale * (parameters->endWidth - parameters->startWidth);
    float width = parameters->startWidth;
    float u = 0.0F;

    const ColorRGBA32 twoKeys[2] = {parameters->m_StartColor, parameters->m_EndColor};
    const ColorRGBA32* keys = parameters->gradient != nullptr ? parameters->gradient : twoKeys;
    const int colorStep = ColorStep(lengthScale, parameters->gradient != nullptr ? kFiveKeyRange : kTwoKeyRange);
    int colorPosition = 0;
    const bool swapRedBlue = gGraphicsCaps.needsColorSwap;

    const Matrix4x4f& toCamera = parameters->cameraMatrix;
    LineVertex* out = parameters->outVertices;
    Vector3f current = toCamera.MultiplyPoint3(points[0]);
    Vector3f next = current;
    Vector3f direction(0.0F, 0.0F, 0.0F);
    for (int i = 0; i < count; i++)
    {
        // The last point keeps the direction of the one before it.
        if (i + 1 < count)
        {
            next = toCamera.MultiplyPoint3(points[i + 1]);
            direction = current - next;
        }

        const int key = colorPosition >> 16;
        const int fraction = (colorPosition >> 8) & 255;
        ColorRGBA32 color = Lerp(keys[key], keys[key + 1], fraction);
        if (swapRedBlue)
            std::swap(color.r, color.b);

        const Vector2f extrusion = Calculate2DLineExtrusion(current, direction, width * 0.5F);
        out[0].position = Vector3f(current.x - extrusion.x, current.y - extrusion.y, current.z);
        out[0].color = color;
        out[0].uv = Vector2f(u, 1.0F);
        out[1].position = Vector3f(current.x + extrusion.x, current.y + extrusion.y, current.z);
        out[1].color = color;
        out[1].uv = Vector2f(u, 0.0F);
        out += 2;

        if (parameters->bounds != nullptr)
            parameters->bounds->Encapsulate(points[i]);

        current = next;
        width += widthStep;
        u += lengthScale;
        colorPosition += colorStep;
    }
}

bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, MinMaxAABB& bounds)
{
    GfxDevice* device = GetGfxDevicePtr();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    Shader* shader = Shader::s_CurrentShader;
    const ChannelAssigns* channels = shader != nullptr ? shader->GetChannels() : nullptr;
    if (count < 2 || device == nullptr || camera == nullptr || channels == nullptr)
        return false;

    DynamicVBO& vbo = device->GetDynamicVBO();
    const uint32_t vertexCount = static_cast<uint32_t>(count) * 2;
    void* vertices = nullptr;
    if (!vbo.GetChunk(kLineVertexChannels, vertexCount, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr))
        return false;

    bounds.Init();
    parameters.outVertices = static_cast<LineVertex*>(vertices);
    parameters.bounds = &bounds;
    parameters.cameraMatrix = camera->GetWorldToCameraMatrix();
    Build3DLine(&parameters, points, count);
    // The chunk is the device's; nothing may keep writing into it.
    parameters.outVertices = nullptr;
    parameters.bounds = nullptr;
    vbo.ReleaseChunk(vertexCount, 0);

    device->SetIdentityMatrix();
    vbo.DrawChunk(*channels);
    return true;
}
