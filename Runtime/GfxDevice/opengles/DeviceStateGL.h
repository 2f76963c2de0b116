#pragma once

#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/TextureUnitStateGLES.h"

class DynamicGLESVBO;

// The device's state cache: the last value sent for every render state. A
// setter compares against it and skips the GL call on a match.
struct DeviceStateGL
{
    struct LightState
    {
        int enabled;
        float attenQuad;
        float spotAngle;
    };

    int depthFunc;
    int depthWrite;
    int blending;
    int srcBlend, destBlend;
    int alphaFunc;
    float alphaValue;
    int alphaToMask;
    int culling;
    bool appBackfaceMode;
    bool userBackfaceMode;
    bool invertProjMatrix;
    int normalization;
    int scissor;
    int lighting;
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
    float ambient[4];
    float matShininess;
    int colorMaterial;
    int fogMode;
    float fogColor[4];
    float fogStart, fogEnd;
    float fogDensity;
    int colorWriteMask;
    TextureUnitStateGLES textures[kMaxSupportedTextureUnits];
    LightState lights[kMaxSupportedVertexLights];
    DynamicGLESVBO* dynamicVBO;
    int viewport[4];
    int scissorRect[4];

    // Everything starts out unknown; the first request of any kind is sent.
    DeviceStateGL();

    // Forgets every cached value and puts GL into the few states the cache
    // assumes (fog off, one-sided lighting, the fog hint, the front face). The
    // back-face and projection flags, the rectangles and the dynamic buffer stay.
    void Invalidate();

    // Counter-clockwise front faces exactly when (application mode equals user
    // mode) equals the projection-inversion flag.
    void ApplyFrontFace() const;
};
