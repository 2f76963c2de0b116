#pragma once

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Generated/Graphics.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"

// A headless device whose surface is the render manager's window for the
// test, for the script rows that draw. What a test keeps is made in
// MakeObjects once the device exists and dropped in ReleaseObjects while it
// still does, since the objects hold buffers on it.
class ScriptPixelTest : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        MakeObjects();
    }

    void TearDown() override
    {
        Camera_CUSTOM_SetupCurrent(nullptr);
        ReleaseObjects();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        HeadlessDeviceTest::TearDown();
    }

    virtual void MakeObjects() = 0;
    virtual void ReleaseObjects() = 0;

    // Within 8 of `expected` in each of red, green and blue.
    void ExpectPixel(int x, int y, const Pixel& expected)
    {
        const Pixel pixel = ReadPixel(x, y);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(expected[i], pixel[i], 8) << "pixel (" << x << ", " << y << ") channel " << i;
    }

    static constexpr Pixel kBlack{0, 0, 0, 255};
    static constexpr Pixel kBlue{0, 0, 255, 255};
};
