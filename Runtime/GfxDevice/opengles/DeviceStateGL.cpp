/*
 * Resets the render state cache and brings GL in line with the few values the cache then takes as
 * known. The constructor sets the members that Invalidate leaves alone, then calls it, so a GL
 * context must already be current when the object is built.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"

#include "Runtime/GfxDevice/opengles/GLFunctions.h"

namespace
{
void SetFloats(float* values, int count, float v)
{
    for (int i = 0; i < count; ++i)
        values[i] = v;
}
} // namespace

DeviceStateGL::DeviceStateGL()
    : appBackfaceMode(false)
    , userBackfaceMode(false)
    , invertProjMatrix(false)
    , dynamicVBO(nullptr)
    , viewport{0, 0, 0, 0}
    , scissorRect{0, 0, 0, 0}
{
    Invalidate();
}

void DeviceStateGL::Invalidate()
{
    // Real settings do not use -1, so the next comparison fails and the call is sent.
    depthFunc = -1;
    depthWrite = -1;
    blending = -1;
    srcBlend = destBlend = -1;
    alphaFunc = -1;
    alphaValue = -1.0F;
    alphaToMask = -1;
    culling = -1;
    normalization = -1;
    scissor = -1;
    lighting = -1;
    SetFloats(matDiffuse, 4, -1.0F);
    SetFloats(matAmbient, 4, -1.0F);
    SetFloats(matSpecular, 4, -1.0F);
    SetFloats(matEmissive, 4, -1.0F);
    SetFloats(ambient, 4, -1.0F);
    matShininess = -1.0F;
    colorMaterial = -1;
    fogMode = -1;
    SetFloats(fogColor, 4, -1.0F);
    fogStart = fogEnd = -1.0F;
    fogDensity = -1.0F;
    colorWriteMask = -1;
    for (int i = 0; i < kMaxSupportedTextureUnits; ++i)
        textures[i].Invalidate();
    for (int i = 0; i < kMaxSupportedVertexLights; ++i)
    {
        lights[i].enabled = -1;
        lights[i].attenQuad = -1.0F;
        lights[i].spotAngle = -1000.0F;
    }

    gGL.glHint(GL_FOG_HINT, GL_NICEST);
    gGL.glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0F);
    gGL.glFogf(GL_FOG_DENSITY, 0.0F);
    gGL.glDisable(GL_FOG);
    // Replaces the -1 from above: fog was just disabled in GL, so its state is known.
    fogMode = kFogDisabled;
    fogDensity = 0.0F;

    ApplyFrontFace();
}

void DeviceStateGL::ApplyFrontFace() const
{
    // With equal modes and no projection inversion, true == false selects GL_CW.
    const bool sameModes = appBackfaceMode == userBackfaceMode;
    gGL.glFrontFace(sameModes == invertProjMatrix ? GL_CCW : GL_CW);
}
