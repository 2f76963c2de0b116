/*
 * Converts between world, clip and pixel space and prepares the device's projection and viewport
 * for 2D drawing. Rectangles are rounded to integer viewports, then flipped or turned to suit the
 * device and the screen's orientation. Half-texel shifts and flips both depend on whether a render
 * texture is active, so the target has to be chosen before these functions are called.
 * CameraProject and CameraUnProject are each other's reverse and take their matrices from the
 * caller.
 */
#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Misc/ScreenManager.h"

namespace
{
// The largest floats that still fit an int (2^31 itself does not).
const float kIntMaxAsFloat = 2147483520.0F;
// A power of two is exact as a float, so this bound needs no gap; just below 2^31 floats lie 128
// apart, hence the odd upper one.
const float kIntMinAsFloat = -2147483648.0F;

// Nearest integer, halves away from zero; saturated, NaN gives 0, so that no
// rectangle, however wild, turns into an undefined conversion.
int RoundToIntHalfAwayFromZero(float value)
{
    // Only NaN differs from itself.
    if (!(value == value))
        return 0;
    const float rounded = std::round(value);
    // Compared after rounding and before the cast, since casting a float outside the int range is
    // undefined. 2.5 becomes 3 and -2.5 becomes -3.
    if (rounded >= kIntMaxAsFloat)
        return static_cast<int>(kIntMaxAsFloat);
    if (rounded <= kIntMinAsFloat)
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// Truncated towards zero, saturated like the rounding above.
int TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= kIntMaxAsFloat)
        return static_cast<int>(kIntMaxAsFloat);
    if (value <= kIntMinAsFloat)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Brings the 64-bit results of the viewport flip back into int range.
int ClampToInt(int64_t value)
{
    return static_cast<int>(
        std::min<int64_t>(std::max<int64_t>(value, std::numeric_limits<int>::min()), std::numeric_limits<int>::max()));
}

bool DeviceUsesHalfTexelOffset()
{
    const GfxDevice* device = GetGfxDevicePtr();
    return device != nullptr && device->GetUsesHalfTexelOffset();
}
} // namespace

bool IsRenderTextureActive()
{
    return RenderTexture::GetActive() != nullptr;
}

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0F, 100.0F);
}

void GetHalfTexelOffsets(float& x, float& y)
{
    if (!DeviceUsesHalfTexelOffset())
    {
        x = 0.0F;
        y = 0.0F;
        return;
    }
    x = 0.5F;
    // The vertical shift changes sign between a render texture and the window.
    y = IsRenderTextureActive() ? 0.5F : -0.5F;
}

void ApplyTexelOffsetsToPixelMatrix(bool flip, Matrix4x4f& matrix)
{
    float x, y;
    GetHalfTexelOffsets(x, y);
    if (flip)
        y = -y;
    // Elements 12 and 13 hold the translation, 0 and 5 the scale, so the pixel offset is turned
    // into clip units first. For a rectangle 800 wide the scale is 0.0025, and half a pixel shifts
    // by 0.00125.
    matrix[12] -= matrix[0] * x;
    matrix[13] -= matrix[5] * y;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetModelView, bool flipTexelOffset)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    ApplyTexelOffsetsToPixelMatrix(flipTexelOffset, matrix);
    device.SetProjectionMatrix(matrix.GetPtr(), true);
    if (resetModelView)
        device.SetIdentityMatrix();
}

void LoadFullScreenOrthoMatrix()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    float dx = 0.0F;
    float dy = 0.0F;
    if (device->GetUsesHalfTexelOffset())
    {
        const RenderManager* manager = GetRenderManagerPtr();
        const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
        // The matrix spans 0 to 1, so half a pixel is 0.5 divided by the window's size: 0.000625
        // at a width of 800. An empty window keeps the shift at 0 and avoids the division.
        if (window.width != 0.0F)
            dx = 0.5F / window.width;
        if (window.height != 0.0F)
            dy = 0.5F / window.height;
        if (!IsRenderTextureActive())
            dy = -dy;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(dx, dx + 1.0F, dy, dy + 1.0F, -1.0F, 100.0F);
    device->SetProjectionMatrix(matrix.GetPtr(), true);
    device->SetIdentityMatrix();
}

void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4])
{
    if ((!device.GetRenderTexturesUpright() || device.GetInvertProjectionMatrix()) && !IsRenderTextureActive())
    {
        const RenderManager* manager = GetRenderManagerPtr();
        const int64_t height = manager != nullptr ? TruncateToInt(manager->GetWindowRect().height) : 0;
        // Measures the rectangle from the opposite edge: in a window 600 high, y 100 with height
        // 200 becomes y 300 with height 200. Taking the smaller and larger edge keeps the height
        // from going negative, and 64 bits keep the sums from overflowing.
        const int64_t a = height - viewport[1];
        const int64_t b = height - (static_cast<int64_t>(viewport[1]) + viewport[3]);
        viewport[1] = ClampToInt(std::min(a, b));
        viewport[3] = ClampToInt(std::max(a, b) - std::min(a, b));
    }
    if (!GetScreenManager().IsPortrait())
    {
        // Outside portrait the axes trade places: (10, 300, 400, 200) becomes (300, 10, 200, 400).
        std::swap(viewport[0], viewport[1]);
        std::swap(viewport[2], viewport[3]);
    }
}

bool CameraProject(const Vector3f& worldPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const int viewport[4], Vector3f& out)
{
    Vector3f clip;
    if (!worldToClip.PerspectiveMultiplyPoint3(worldPoint, clip))
    {
        out = Vector3f(0.0F, 0.0F, 0.0F);
        return false;
    }
    const float vx = static_cast<float>(viewport[0]);
    const float vy = static_cast<float>(viewport[1]);
    const float vw = static_cast<float>(viewport[2]);
    const float vh = static_cast<float>(viewport[3]);
    const Vector3f eye = cameraToWorld.GetPosition();
    const Vector3f forward = cameraToWorld.GetAxisZ();
    // Maps -1 to 1 onto the viewport: with x 0 and width 800, clip 0.5 lands on 600.
    out.x = vx + (vw + clip.x * vw) * 0.5F;
    out.y = vy + (vh + clip.y * vh) * 0.5F;
    // The view looks against the matrix's z axis, so the minus makes distances in front of the
    // camera positive.
    out.z = -Dot(forward, worldPoint - eye);
    return true;
}

bool CameraUnProject(const Vector3f& screenPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const int viewport[4], Vector3f& out)
{
    const float vx = static_cast<float>(viewport[0]);
    const float vy = static_cast<float>(viewport[1]);
    const float vw = static_cast<float>(viewport[2]);
    const float vh = static_cast<float>(viewport[3]);
    // An empty viewport has no screen points to take back.
    if (vw == 0.0F || vh == 0.0F)
    {
        out = Vector3f(0.0F, 0.0F, 0.0F);
        return false;
    }
    // Undoes the mapping of CameraProject, so 600 of 800 gives 0.5 again. The depth 0.95 only
    // picks some point on the ray; the wanted distance is applied below.
    const Vector3f device((screenPoint.x - vx) * 2.0F / vw - 1.0F, (screenPoint.y - vy) * 2.0F / vh - 1.0F, 0.95F);
    Vector3f q;
    if (!clipToWorld.PerspectiveMultiplyPoint3(device, q))
    {
        out = Vector3f(0.0F, 0.0F, 0.0F);
        return false;
    }
    const Vector3f eye = cameraToWorld.GetPosition();
    const Vector3f forward = cameraToWorld.GetAxisZ();
    const float distance = -Dot(forward, q - eye);
    // A point level with the eye gives no direction to scale along and would mean dividing by
    // almost zero.
    if (std::fabs(distance) < 0.000001F)
    {
        out = Vector3f(0.0F, 0.0F, 0.0F);
        return false;
    }
    // These four elements form the bottom row, which is (0, 0, 0, 1) for an orthographic matrix.
    const bool perspective =
        clipToWorld[3] != 0.0F || clipToWorld[7] != 0.0F || clipToWorld[11] != 0.0F || clipToWorld[15] != 1.0F;
    // If q lies 20 in front and screenPoint.z is 5, perspective scales the ray from the eye by
    // 0.25. Orthographic rays are parallel, so q moves 15 back along the z axis instead.
    if (perspective)
        out = eye + (q - eye) * (screenPoint.z / distance);
    else
        out = q + forward * (distance - screenPoint.z);
    return true;
}

// Position and size are rounded separately: x 10.4 with width 20.4 gives 10 and 20, so the right
// edge ends at 30 although 30.8 would round to 31.
void RectfToViewport(const Rectf& rect, int out[4])
{
    out[0] = RoundToIntHalfAwayFromZero(rect.x);
    out[1] = RoundToIntHalfAwayFromZero(rect.y);
    out[2] = RoundToIntHalfAwayFromZero(rect.width);
    out[3] = RoundToIntHalfAwayFromZero(rect.height);
}

// Call it after activating the target, as the flip looks at the active render texture.
void SetGLViewport(const Rectf& rect)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    int viewport[4];
    RectfToViewport(rect, viewport);
    FlipScreenRectIfNeeded(*device, viewport);
    device->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
