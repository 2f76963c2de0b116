#pragma once

#include "Runtime/Math/Matrix4x4.h"

// What the device last sent to one texture unit. Every field starts at a value
// GL never holds, so the first request of any kind always goes out.
struct TextureUnitStateGLES
{
    int textureID;
    unsigned int combColor;
    unsigned int combAlpha;
    float color[4];
    int texGen;
    Matrix4x4f textureMatrix;
    float bias;
    bool enabled;

    TextureUnitStateGLES() { Invalidate(); }
    void Invalidate();
};
