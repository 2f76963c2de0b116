#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

// Camera mathematics around the device: pixel and full-screen projections,
// half-texel offsets, the flip between the engine's screen rectangles and the
// device's, projecting points to the screen and back, viewport rounding.

// Whether a render texture is the target of drawing (RenderTexture::GetActive);
// false while drawing goes to the screen.
bool IsRenderTextureActive();

// Orthographic: left x, right x + width, bottom y, top y + height, near -1,
// far 100.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out);
// The pixel matrix (with the texel offsets) as projection; identity
// model-view when asked.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetModelView, bool flipTexelOffset);
// A 0..1 orthographic projection over the window (near -1, far 100) and an
// identity model-view, on the global device (nothing without one).
void LoadFullScreenOrthoMatrix();
// (0.5, +-0.5) on a device that samples at texel corners, else (0, 0).
void GetHalfTexelOffsets(float& x, float& y);
void ApplyTexelOffsetsToPixelMatrix(bool flip, Matrix4x4f& matrix);
// viewport: x, y, width, height in device pixels. Turns an engine screen
// rectangle into the device's: flipped vertically in the window when the
// device draws upside down, and x/y and width/height exchanged in landscape.
void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4]);

// World point to screen pixels; z is the distance in front of the camera.
// False, with (0, 0, 0), when the point can't be projected.
bool CameraProject(const Vector3f& worldPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const int viewport[4], Vector3f& out);
// screenPoint.z is the distance in front of the camera.
bool CameraUnProject(const Vector3f& screenPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const int viewport[4], Vector3f& out);

// Each value rounded to the nearest integer, halves away from zero.
void RectfToViewport(const Rectf& rect, int out[4]);
// Rounds, flips when needed and sets the viewport of the global device
// (nothing without one).
void SetGLViewport(const Rectf& rect);
