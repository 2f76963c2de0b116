#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"

// A fixed-function light as the light code hands it to GfxDevice::SetLight.
struct GfxVertexLight
{
    // w = 0: a directional light, and x, y, z hold the direction it shines along.
    Vector4f position;
    Vector4f spotDirection;
    ColorRGBAf color;
    float range = 0.0F;
    float quadAtten = 0.0F;
    // Degrees; -1 for a light that is not a spot light.
    float spotAngle = -1.0F;
};
