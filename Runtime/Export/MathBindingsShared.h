#pragma once

// Scripts may pass any end points; a factor outside 0..1 would overshoot them.
// NaN is left alone so that it shows up in the result instead of being hidden
// behind a valid end point.
inline float ClampBlendFactor(float t)
{
    if (t < 0.0F)
        return 0.0F;
    if (t > 1.0F)
        return 1.0F;
    return t;
}
