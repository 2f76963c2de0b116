/*
 * Opens a device on a headless surface and lets tests draw and read pixels back. The constructor
 * installs the hooks, SetUp opens the device through OpenDevice, and TearDown undoes it in
 * reverse. OpenDevice also sets a plain render state, so that what a test reads depends on what it
 * draws.
 */
#include "Tests/GfxDevice/HeadlessDeviceTest.h"

#include "Runtime/GfxDevice/opengles/TextureBinding.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/TestSupport/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
bool IsPortrait()
{
    return true;
}

void BindStageTexture(const TextureBinding& binding, int unit)
{
    GetGfxDevice().SetTexture(unit, binding.texEnvName, kTexDim2D, false);
}
} // namespace

HeadlessDeviceTest::HeadlessDeviceTest()
{
    // The constructor runs before SetUp, so the hook is in place when OpenDevice sets the
    // projection. Answering portrait keeps that projection from being turned a quarter.
    deviceHooks.orientation.isPortrait = IsPortrait;
    m_StageHooks.applyTexEnv = BindStageTexture;
}

void HeadlessDeviceTest::SetUp()
{
    GLESSurfaceSettings settings;
    settings.kind = kGLESSurfaceHeadless;
    settings.width = kSize;
    settings.height = kSize;
    std::string why;
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without a device.
    ASSERT_TRUE(OpenDevice(settings, why)) << why;
}

void HeadlessDeviceTest::TearDown()
{
    // SetGfxDevice hands back the previous device, which is deleted here while its surface is
    // still open.
    delete SetGfxDevice(nullptr);
    CloseGLESSurface();
    ResetTextureUploadCapsGLES();
}

bool HeadlessDeviceTest::OpenDevice(const GLESSurfaceSettings& settings, std::string& why)
{
    SetGLESSurfaceSettings(settings);
    InstallGLESSurfaceHooks();
    bool opened;
    {
        // The inner scope ends the capture right after the start-up, so later messages are not
        // swallowed. The log is copied out first because it goes away with the capture.
        LogCapture log;
        opened = InitializeGfxDevice();
        why = log.Dump();
    }
    if (!opened)
        return false;
    device = GetGfxDevicePtr();
    // The caps are the new context's.
    ResetTextureUploadCapsGLES();

    float identity[16];
    std::copy(Matrix4x4f::identity.m_Data, Matrix4x4f::identity.m_Data + 16, identity);
    // Identity matrices make vertex positions clip coordinates. Blending with one and zero
    // replaces the old colour, and culling and lighting are off, so neither can hide or tint a
    // shape.
    device->SetProjectionMatrix(identity, false);
    device->SetIdentityMatrix();
    device->SetCulling(kCullOff);
    device->SetLighting(false, false);
    device->SetBlending(kBlendOne, kBlendZero);
    device->SetDepthParams(kDepthWriteOn, kFuncDisabled);
    ClearTo(0, 0, 0);
    return true;
}

void HeadlessDeviceTest::ClearTo(float r, float g, float b)
{
    const float color[4] = {r, g, b, 1.0F};
    device->Clear(true, true, color, 1.0F);
}

HeadlessDeviceTest::Pixel HeadlessDeviceTest::ReadPixel(int x, int y)
{
    uint8_t rgba[4] = {};
    EXPECT_TRUE(device->ReadPixelsRGBA(x, y, 1, 1, rgba));
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

void HeadlessDeviceTest::ExpectCellColour(int cells, int cx, int cy, const std::array<int, 3>& expected, int tolerance)
{
    // The sample is taken at the middle of the cell, away from its edges. If kSize were 64 with 4
    // cells, a cell would be 16 wide and cell (1, 2) would be read at (24, 40).
    const int cell = kSize / cells;
    uint8_t rgba[4] = {};
    ASSERT_TRUE(device->ReadPixelsRGBA(cx * cell + cell / 2, cy * cell + cell / 2, 1, 1, rgba));
    bool near = true;
    // Each colour channel must lie within the tolerance on its own, and alpha is not compared.
    for (int i = 0; i < 3; ++i)
        near = near && std::abs(rgba[i] - expected[i]) <= tolerance;
    EXPECT_TRUE(near) << "texel (" << cx << ", " << cy << "): got (" << int(rgba[0]) << ", " << int(rgba[1]) << ", "
                      << int(rgba[2]) << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                      << ")";
}
