#pragma once

#include <cmath>
#include <cstdint>

// Small scalar helpers shared by the value types.

constexpr float kPI = 3.14159265358979323846F;
// 2π rounded to float, the wrap-around used when folding Euler angles.
constexpr float kTwoPI = 6.2831855F;
constexpr float kDeg2Rad = kPI / 180.0F;
constexpr float kRad2Deg = 180.0F / kPI;

inline float Deg2Rad(float deg)
{
    return deg * kDeg2Rad;
}
inline float Rad2Deg(float rad)
{
    return rad * kRad2Deg;
}

inline float Sqr(float f)
{
    return f * f;
}

inline bool CompareApproximately(float a, float b, float epsilon = 0.000001F)
{
    return std::fabs(a - b) < epsilon;
}

inline float Clamp01(float f)
{
    if (f < 0.0F)
        return 0.0F;
    if (f > 1.0F)
        return 1.0F;
    return f;
}

inline float Clamp(float f, float lo, float hi)
{
    if (f < lo)
        return lo;
    if (f > hi)
        return hi;
    return f;
}

// The largest integer not greater than f. Values beyond the int range
// saturate and NaN gives INT32_MIN, so that no conversion overflows.
inline int FloorfToInt(float f)
{
    if (!(f >= -2147483648.0F))
        return INT32_MIN;
    if (f >= 2147483648.0F)
        return INT32_MAX;
    return static_cast<int>(std::floor(f));
}

// The smallest power of two not below the value (1 for values up to 1).
inline int NextPowerOfTwo(int value)
{
    if (value <= 1)
        return 1;
    uint32_t v = static_cast<uint32_t>(value - 1);
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

inline bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// The power of two nearest to the value, the larger one on a tie (3 -> 4,
// 5 -> 4, 6 -> 8). Worked in 32 unsigned bits: 0 gives 0, values from
// 3 << 29 up to 1 << 31 give 1 << 31, and above that there is no 32-bit
// power of two to round up to, so they give 0. Callers decide what their
// own range and 0 or negative values mean.
inline uint32_t ClosestPowerOfTwo(uint32_t value)
{
    uint32_t next = value - 1U;
    next |= next >> 1;
    next |= next >> 2;
    next |= next >> 4;
    next |= next >> 8;
    next |= next >> 16;
    next += 1U;
    const uint32_t previous = next / 2U;
    return value - previous < next - value ? previous : next;
}
