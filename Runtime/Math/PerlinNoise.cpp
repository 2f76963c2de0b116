#include "Runtime/Math/PerlinNoise.h"

#include <cmath>

#define PERLIN_PERMUTATION                                                                                             \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240,  \
        21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33,   \
        88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158,  \
        231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63,   \
        161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100,     \
        109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, \
        59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,   \
        101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218,     \
        246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107,   \
        49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205,    \
        93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

const int PerlinNoise::p[512] = {PERLIN_PERMUTATION, PERLIN_PERMUTATION};

#undef PERLIN_PERMUTATION

namespace
{
inline float Fade(float t)
{
    return t * t * t * (t * (t * 6.0F - 15.0F) + 10.0F);
}

// The low 8 bits of a whole, non-negative coordinate. Scripts may pass any
// float, and converting one beyond the int range is undefined; from 2^24 on
// every float is whole, so the remainder gives the same bits the conversion
// would have.
inline int LatticeIndex(float whole)
{
    if (whole < 16777216.0F)
        return static_cast<int>(whole) & 255;
    if (std::isfinite(whole))
        return static_cast<int>(std::fmod(whole, 256.0F));
    return 0;
}
} // namespace

float PerlinNoise::grad2(int hash, float x, float y)
{
    int h = hash & 15;
    float u = h < 8 ? x : y;
    float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0F);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

float PerlinNoise::Noise(float x, float y)
{
    float ax = std::fabs(x);
    float ay = std::fabs(y);
    // Truncation of the absolute value rather than floor: that is what makes the
    // field mirror-symmetric about both axes.
    float wholeX = std::trunc(ax);
    float wholeY = std::trunc(ay);
    float fx = ax - wholeX;
    float fy = ay - wholeY;
    int X = LatticeIndex(wholeX);
    int Y = LatticeIndex(wholeY);

    int A = p[X] + Y;
    int B = p[X + 1] + Y;

    float u = Fade(fx);
    float v = Fade(fy);

    float g00 = grad2(p[p[A]], fx, fy);
    float g10 = grad2(p[p[B]], fx - 1.0F, fy);
    float g01 = grad2(p[p[A + 1]], fx, fy - 1.0F);
    float g11 = grad2(p[p[B + 1]], fx - 1.0F, fy - 1.0F);

    float a = g00 + u * (g10 - g00);
    float b = g01 + u * (g11 - g01);
    return a + v * (b - a);
}
