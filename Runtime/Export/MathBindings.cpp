// Hand-written internal calls of TorvuEngine.Vector3 and TorvuEngine.Mathf:
// the few vector and scalar functions scripts get from the engine's geometry.

#include "Runtime/Export/Generated/Math.h"

#include <cstdint>

#include "Runtime/Export/MathBindingsShared.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Vector3.h"

Vector3f Vector3_CUSTOM_Slerp(const Vector3f& from, const Vector3f& to, float t)
{
    return Slerp(from, to, ClampBlendFactor(t));
}

void Vector3_CUSTOM_Internal_OrthoNormalize2(Vector3f& a, Vector3f& b)
{
    OrthoNormalize(&a, &b);
}

void Vector3_CUSTOM_Internal_OrthoNormalize3(Vector3f& a, Vector3f& b, Vector3f& c)
{
    OrthoNormalize(&a, &b, &c);
}

Vector3f Vector3_CUSTOM_RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
                                      float maxMagnitudeDelta)
{
    return RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    // Worked on the bit pattern. Negative inputs have no power of two; all but
    // the lowest one wrap around to 0 below anyway, and that one must not come
    // back as itself. Everything from 3 << 29 up lands on the top bit alone.
    if (value < 0)
        return 0;
    const uint32_t v = static_cast<uint32_t>(value);
    uint32_t c = v - 1U;
    c |= c >> 16;
    c |= c >> 8;
    c |= c >> 4;
    c |= c >> 2;
    c |= c >> 1;
    c += 1U;
    const uint32_t below = c / 2U;
    const uint32_t result = (v - below) < (c - v) ? below : c;
    return static_cast<int>(result);
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    // Brings the raw noise, about -0.69 to 0.79, to roughly 0..1; not clamped.
    return (PerlinNoise::Noise(x, y) + 0.69F) / 1.483F;
}
