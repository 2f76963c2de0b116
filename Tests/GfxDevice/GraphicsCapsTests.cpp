/*
 * Pins the capability values found after InitGLES and the answers of SupportsRenderTextureFormat.
 * Both tests work on a local GraphicsCaps, so the global gGraphicsCaps stays untouched.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

#include <gtest/gtest.h>

TEST(GraphicsCaps, InitGLESDescribesThePhoneChip)
{
    GraphicsCaps caps;
    // An arbitrary value is set first, to show that InitGLES does not write this field.
    caps.maxRenderTextureSize = 77;
    caps.InitGLES();
    EXPECT_EQ(caps.deviceName, "OpenGLES");
    EXPECT_EQ(caps.vendor, "POWERVR");
    EXPECT_EQ(caps.renderer, "MBXlite");
    EXPECT_EQ(caps.version, "MBXlite");
    EXPECT_FALSE(caps.hasVertexPrograms);
    EXPECT_FALSE(caps.canRenderShadows);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_TRUE(caps.hasAnisoFilter);
    // The filter is present but limited to level 1, so the device still sends the anisotropy
    // parameter, always as 1.0F under these caps.
    EXPECT_EQ(caps.maxAnisoLevel, 1);
    EXPECT_TRUE(caps.clearsBeforeSkybox);
    EXPECT_FALSE(caps.hasAlphaToCoverage);
    EXPECT_FALSE(caps.hasBlendColor);
    EXPECT_TRUE(caps.hasBlendSquare);
    EXPECT_TRUE(caps.hasLightTextures);
    EXPECT_FALSE(caps.canMipMapRenderTextures);
    EXPECT_EQ(caps.graphicsMemoryMB, 24.0F);
    EXPECT_EQ(caps.maxTextureUnits, 2);
    EXPECT_EQ(caps.maxTextureSize, 1024);
    EXPECT_EQ(caps.maxRenderTextureSize, 77) << "left as it was";
    EXPECT_FALSE(caps.needsColorSwap);
    EXPECT_EQ(caps.rgbaEncodeBias, 0.0F);
    EXPECT_FALSE(caps.usesCubeSpotCookies);
    EXPECT_FALSE(caps.needsClearWorkaround);
    EXPECT_FALSE(caps.fullScreenSwitchResizes);
    EXPECT_FALSE(caps.clearsColorBeforeSkybox);
    EXPECT_TRUE(caps.refusesCubeRenderTargets);
}

TEST(GraphicsCaps, RenderTextureFormatSupportIsTheFlagTable)
{
    GraphicsCaps caps;
    caps.InitGLES();
    // The position in the array is the format number, so only formats 5 and 6 are supported.
    const bool expected[] = {false, false, false, false, false, true, true, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(caps.SupportsRenderTextureFormat(i), expected[i]) << i;
    // Numbers outside the table must answer false without indexing it: one below the start, the
    // first past the end, and a very large one.
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(-1));
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(8));
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(1 << 30));
}
