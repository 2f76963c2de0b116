#pragma once

#include "PlatformDependent/LinuxPlayer/GLESSurface.h"
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Tests/GfxDevice/ScopedGfxDeviceHooks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

// A real device on a kSize x kSize headless surface (RGB565, 16-bit depth),
// made the global device and put in a plain state: identity matrices, no
// culling, lighting or blending, depth writes without a depth test, cleared
// to black. The screen is portrait, and a texture stage binds the texture its
// binding names (texEnvName) to its unit. Tear-down deletes the device and
// closes the surface; a fixture with textures of its own deletes them first.
class HeadlessDeviceTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 64;

    typedef std::array<int, 4> Pixel;

    HeadlessDeviceTest();

    void SetUp() override;
    void TearDown() override;

    // Opens the device on the surface `settings` describes and puts it in the
    // plain state. False, with what was logged in `why`, where it cannot open.
    bool OpenDevice(const GLESSurfaceSettings& settings, std::string& why);

    void ClearTo(float r, float g, float b);
    // The RGBA of pixel (x, y), counted from the bottom left.
    Pixel ReadPixel(int x, int y);
    // Checks the middle of cell (cx, cy) of a cells x cells grid over the
    // surface (a texel of a texture drawn across it) against `expected` RGB,
    // each channel within `tolerance`.
    void ExpectCellColour(int cells, int cx, int cy, const std::array<int, 3>& expected, int tolerance);

    GfxDevice* device = nullptr;
    // Set before the device opens: a fixture may replace the entries.
    ScopedGfxDeviceHooks deviceHooks;

private:
    TextureStageProbe m_StageHooks;
    ScopedService<TextureStageSetup> m_StageScope{&m_StageHooks};
};
