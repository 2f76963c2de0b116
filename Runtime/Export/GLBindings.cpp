// Hand-written internal calls of TorvuEngine.GL. Every call works on the
// global device and does nothing before there is one. The immediate-mode
// calls reach the device's immediate mode, which draws nothing on OpenGL ES.

#include "Runtime/Export/Generated/Graphics.h"

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Mono/MonoExceptions.h"

namespace
{
// GL.Begin's modes are the GL.LINES, GL.TRIANGLES, GL.TRIANGLE_STRIP and
// GL.QUADS constants of GL.cs; -1 for any other.
int ImmediateModeOf(int mode)
{
    switch (mode)
    {
    case 1: return kImmediateLines;
    case 4: return kImmediateTriangles;
    case 5: return kImmediateTriangleStrip;
    case 7: return kImmediateQuads;
    default: return -1;
    }
}

// The pixel matrix keeps the texel offsets unflipped and loads an identity
// model-view, for both LoadPixelMatrix forms.
void LoadPixelMatrixOver(const Rectf& rect)
{
    if (GfxDevice* device = GetGfxDevicePtr())
        LoadPixelMatrix(rect, *device, true, false);
}
} // namespace

void GL_CUSTOM_Begin(int mode)
{
    const int deviceMode = ImmediateModeOf(mode);
    if (deviceMode < 0)
        RaiseMonoException("Invalid mode for GL.Begin");
    if (GfxDevice* device = GetGfxDevicePtr())
        device->ImmediateBegin(deviceMode);
}

// Outside a camera's rendering there is no pixel rectangle to map.
void GL_CUSTOM_LoadPixelMatrix()
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
        LoadPixelMatrixOver(camera->GetScreenViewportRect());
}

void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    LoadPixelMatrixOver(Rectf(left, bottom, right - left, top - bottom));
}

// Identity before there is a device.
Matrix4x4f GL_Get_Custom_PropModelview()
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (GfxDevice* device = GetGfxDevicePtr())
        device->GetMatrix(matrix.GetPtr());
    return matrix;
}

void GL_CUSTOM_Clear(ScriptingBool clearDepth, ScriptingBool clearColor, const ColorRGBAf& backgroundColor)
{
    if (GetGfxDevicePtr() == nullptr)
        return;
    const float color[4] = {backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a};
    Facetlang::ClearBuffers(clearColor != 0, clearDepth != 0, color, 1.0F);
}
