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
