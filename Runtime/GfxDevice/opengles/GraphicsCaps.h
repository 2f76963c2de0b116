#pragma once

#include <string>

// What the device can do. Subsystems test these flags before using a feature;
// on OpenGL ES 1.1 they are fixed values, filled once by InitGLES.
struct GraphicsCaps
{
    enum
    {
        kSupportRenderTextureColor = 0,
        kSupportRenderTextureDepth = 1,
        kSupportCubeMaps = 2,
        kSupportVolumeTextures = 3,
        kSupportRectangleTextures = 4,
        kSupportRenderTextures = 5,
        kSupportImageEffects = 6,
        kSupportRenderToCubemap = 7,
        kSupportFlagCount = 8
    };

    std::string deviceName;
    std::string vendor;
    std::string renderer;
    std::string version;

    bool hasVertexPrograms = false;
    bool canRenderShadows = false;
    int maxLights = 0;
    bool hasAnisoFilter = false;
    int maxAnisoLevel = 0;
    bool clearsBeforeSkybox = false;
    bool hasAlphaToCoverage = false;
    bool hasBlendColor = false;
    bool hasBlendSquare = false;
    bool hasLightTextures = false;
    bool canMipMapRenderTextures = false;
    float graphicsMemoryMB = 0.0F;
    int maxTextureUnits = 0;
    int maxTextureSize = 0;
    int maxRenderTextureSize = 0;
    bool supports[kSupportFlagCount] = {};
    bool needsColorSwap = false;
    float rgbaEncodeBias = 0.0F;
    bool usesCubeSpotCookies = false;
    bool needsClearWorkaround = false;
    bool fullScreenSwitchResizes = false;
    bool clearsColorBeforeSkybox = false;
    bool refusesCubeRenderTargets = false;

    void InitGLES();

    // Entry n of the support flags; false outside the table, so a script asking
    // about any render-texture format number gets an answer instead of a stray read.
    bool SupportsRenderTextureFormat(int format) const;
};

extern GraphicsCaps gGraphicsCaps;
