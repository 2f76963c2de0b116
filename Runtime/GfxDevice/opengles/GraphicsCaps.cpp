#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

GraphicsCaps gGraphicsCaps;

// The figures describe the phone's graphics chip, not the GL we run on: the
// engine's content and scripts were tuned against them, and everything that
// consults them must see the same device on every machine.
void GraphicsCaps::InitGLES()
{
    deviceName = "OpenGLES";
    vendor = "POWERVR";
    renderer = "MBXlite";
    version = "MBXlite";

    hasVertexPrograms = false;
    canRenderShadows = false;
    maxLights = 8;
    hasAnisoFilter = true;
    maxAnisoLevel = 1;
    clearsBeforeSkybox = true;
    hasAlphaToCoverage = false;
    hasBlendColor = false;
    hasBlendSquare = true;
    hasLightTextures = true;
    canMipMapRenderTextures = false;
    graphicsMemoryMB = 24.0F;
    maxTextureUnits = 2;
    maxTextureSize = 1024;

    static const bool kSupports[kSupportFlagCount] = {false, false, false, false, false, true, true, false};
    for (int i = 0; i < kSupportFlagCount; ++i)
        supports[i] = kSupports[i];

    needsColorSwap = false;
    usesCubeSpotCookies = false;
    needsClearWorkaround = false;
    fullScreenSwitchResizes = false;
    clearsColorBeforeSkybox = false;
    refusesCubeRenderTargets = true;
}

bool GraphicsCaps::SupportsRenderTextureFormat(int format) const
{
    if (format < 0 || format >= kSupportFlagCount)
        return false;
    return supports[format];
}
