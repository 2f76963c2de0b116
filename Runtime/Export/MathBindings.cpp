// Hand-written internal calls of TorvuEngine.Vector3 and TorvuEngine.Mathf:
// the few vector and scalar functions scripts get from the engine's geometry.

#include "Runtime/Export/Generated/Math.h"

#include <cstdint>

#include "Runtime/Export/MathBindingsShared.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Vector3.h"

void Vector3_CUSTOM_Internal_OrthoNormalize2(Vector3f& a, Vector3f& b)
{
    OrthoNormalize(&a, &b);
}

void Vector3_CUSTOM_Internal_OrthoNormalize3(Vector3f& a, Vector3f& b, Vector3f& c)
{
    OrthoNormalize(&a, &b, &c);
}

int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    // Negative values have no power of two. From 3 << 29 up the answer is
    // the top bit alone, which reads back as the lowest int.
    if (value < 0)
        return 0;
    return static_cast<int>(ClosestPowerOfTwo(static_cast<uint32_t>(value)));
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    // Brings the raw noise, about -0.69 to 0.79, to roughly 0..1; not clamped.
    return (PerlinNoise::Noise(x, y) + 0.69F) / 1.483F;
}
