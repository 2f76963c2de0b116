/*
 * Checks PerlinNoise against ReferenceNoise, a second implementation with its own table. One test
 * pins the reference to a published value; the table, gradient and z = 0 tests then take their
 * expected results from it. The other tests need no reference and check properties instead: zeros
 * on the lattice, mirror symmetry, range, wrapping of huge coordinates and NaN for non-finite
 * input. Tests that need a table build their own object, so no state is shared and the order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "Runtime/Math/PerlinNoise.h"

namespace
{
// A plain transcription of Perlin's improved noise (2002) in three dimensions,
// in double precision, with its own copy of the permutation: an independent
// check of both the table and the planar evaluation.
class ReferenceNoise
{
public:
    ReferenceNoise()
    {
        static const int permutation[256] = {
            151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
            69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
            94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
            171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
            60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
            1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
            164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
            255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
            119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
            19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
            238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
            181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
            222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
        // Storing the table twice saves a wrap on every lookup. The largest index is an entry of
        // 255 plus a cell of 255 plus 1 for the far corner, which is 511, the last element.
        for (int i = 0; i < 256; ++i)
            m_P[i] = m_P[256 + i] = permutation[i];
    }

    double Noise(double x, double y, double z) const
    {
        // Floor followed by the mask maps negative cells into 0..255 as well: x = -0.25 lies in
        // cell -1, and -1 & 255 is 255.
        int X = static_cast<int>(std::floor(x)) & 255;
        int Y = static_cast<int>(std::floor(y)) & 255;
        int Z = static_cast<int>(std::floor(z)) & 255;
        // Only the position inside the cell, in [0, 1), is needed from here on. The cells must be
        // taken first, because this overwrites the coordinates: -0.25 becomes 0.75.
        x -= std::floor(x);
        y -= std::floor(y);
        z -= std::floor(z);
        double u = Fade(x), v = Fade(y), w = Fade(z);
        // A and B hash the near and far x sides, the second letter picks near or far y, and adding
        // 1 to the finished index below moves to the far z face.
        int A = m_P[X] + Y, AA = m_P[A] + Z, AB = m_P[A + 1] + Z;
        int B = m_P[X + 1] + Y, BA = m_P[B] + Z, BB = m_P[B + 1] + Z;
        return Lerp(w,
                    Lerp(v, Lerp(u, Grad(m_P[AA], x, y, z), Grad(m_P[BA], x - 1, y, z)),
                         Lerp(u, Grad(m_P[AB], x, y - 1, z), Grad(m_P[BB], x - 1, y - 1, z))),
                    Lerp(v, Lerp(u, Grad(m_P[AA + 1], x, y, z - 1), Grad(m_P[BA + 1], x - 1, y, z - 1)),
                         Lerp(u, Grad(m_P[AB + 1], x, y - 1, z - 1), Grad(m_P[BB + 1], x - 1, y - 1, z - 1))));
    }

    int P(int i) const { return m_P[i]; }

    // Bits 0 and 1 of the hash negate u and v, and the low four bits together choose which
    // coordinates these are. Static, so that the gradient test can call it without building a
    // table.
    static double Grad(int hash, double x, double y, double z)
    {
        int h = hash & 15;
        double u = h < 8 ? x : y;
        double v = h < 4 ? y : h == 12 || h == 14 ? x : z;
        return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
    }

private:
    // Rises from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells
    // join smoothly. Fade(0.5) is 0.125 * (0.5 * -12 + 10) = 0.5.
    static double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double Lerp(double t, double a, double b) { return a + t * (b - a); }

    int m_P[512];
};
} // namespace

// With y and z whole, v and w are 0, so the value depends only on the two corners along x and
// their blend at 0.14.
TEST(PerlinNoise, ReferenceImplementationMatchesPublishedValue)
{
    ReferenceNoise ref;
    EXPECT_NEAR(0.13691995878400012, ref.Noise(3.14, 42.0, 7.0), 1e-12);
}

TEST(PerlinNoise, PermutationIsPerlinsTableStoredTwice)
{
    ReferenceNoise ref;
    std::set<int> seen;
    for (int i = 0; i < 256; ++i)
    {
        // Together with the 256 distinct values counted below, the range check proves that the
        // first half is a permutation; the last loop then checks the order.
        ASSERT_GE(PerlinNoise::p[i], 0);
        ASSERT_LE(PerlinNoise::p[i], 255);
        seen.insert(PerlinNoise::p[i]);
        EXPECT_EQ(PerlinNoise::p[i], PerlinNoise::p[i + 256]) << i;
    }
    EXPECT_EQ(256U, seen.size());
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(ref.P(i), PerlinNoise::p[i]) << i;
}

TEST(PerlinNoise, Grad2IsTheImprovedGradientInThePlane)
{
    const float points[][2] = {{0.25F, 0.75F}, {-0.5F, 0.125F}, {0.9F, -0.6F}};
    // Going past 15 shows that hash bits above the low four are ignored.
    for (int hash = 0; hash < 64; ++hash)
    {
        for (const auto& pt : points)
        {
            double expected = ReferenceNoise::Grad(hash, pt[0], pt[1], 0.0);
            EXPECT_FLOAT_EQ(static_cast<float>(expected), PerlinNoise::grad2(hash, pt[0], pt[1])) << hash;
        }
    }
    // Spot checks of the branches: h 0 → x + y, 3 → −x − y, 8 → y + 0, 13 → −y − 0, 14 → y − x.
    EXPECT_FLOAT_EQ(3.0F, PerlinNoise::grad2(0, 1.0F, 2.0F));
    EXPECT_FLOAT_EQ(-3.0F, PerlinNoise::grad2(3, 1.0F, 2.0F));
    EXPECT_FLOAT_EQ(2.0F, PerlinNoise::grad2(8, 1.0F, 2.0F));
    EXPECT_FLOAT_EQ(-2.0F, PerlinNoise::grad2(13, 1.0F, 2.0F));
    EXPECT_FLOAT_EQ(1.0F, PerlinNoise::grad2(14, 1.0F, 2.0F));
    EXPECT_FLOAT_EQ(3.0F, PerlinNoise::grad2(16, 1.0F, 2.0F));
}

TEST(PerlinNoise, ZeroOnEveryLatticePoint)
{
    for (int x = -300; x <= 300; x += 7)
        for (int y = -300; y <= 300; y += 11)
            ASSERT_EQ(0.0F, PerlinNoise::Noise(static_cast<float>(x), static_cast<float>(y))) << x << "," << y;
    // Cell 255 has its far corner at index 256, in the second copy of the table; 256 itself wraps
    // to cell 0.
    EXPECT_EQ(0.0F, PerlinNoise::Noise(255.0F, 255.0F));
    EXPECT_EQ(0.0F, PerlinNoise::Noise(256.0F, 0.0F));
}

// The reference uses floor and lacks this symmetry, so comparisons with it must keep to
// non-negative coordinates.
TEST(PerlinNoise, MirrorSymmetricAboutBothAxes)
{
    EXPECT_EQ(PerlinNoise::Noise(1.5F, 2.25F), PerlinNoise::Noise(-1.5F, 2.25F));
    const float points[][2] = {{1.5F, 2.25F}, {0.3F, 0.7F}, {17.125F, 3.9F}, {260.5F, 511.25F}};
    for (const auto& pt : points)
    {
        float value = PerlinNoise::Noise(pt[0], pt[1]);
        EXPECT_EQ(value, PerlinNoise::Noise(-pt[0], pt[1]));
        EXPECT_EQ(value, PerlinNoise::Noise(pt[0], -pt[1]));
        EXPECT_EQ(value, PerlinNoise::Noise(-pt[0], -pt[1]));
    }
}

TEST(PerlinNoise, MatchesImprovedNoiseAtZEqualsZero)
{
    ReferenceNoise ref;
    const float points[][2] = {{0.5F, 0.5F},      {1.5F, 2.25F},    {3.14F, 42.0F},   {0.1F, 0.9F},      {12.75F, 7.3F},
                               {100.33F, 55.66F}, {255.5F, 255.5F}, {256.25F, 1.75F}, {1000.6F, 3000.2F}};
    int nonZero = 0;
    for (const auto& pt : points)
    {
        // The float coordinates widen to double exactly, so both functions see the same point.
        double expected = ref.Noise(pt[0], pt[1], 0.0);
        float value = PerlinNoise::Noise(pt[0], pt[1]);
        EXPECT_NEAR(expected, value, 2e-5) << pt[0] << "," << pt[1];
        // Counts results at least 500 times the tolerance, so that the comparison cannot pass
        // merely because both sides are near zero.
        if (std::fabs(expected) > 0.01)
            ++nonZero;
    }
    EXPECT_GE(nonZero, 5);

    // A dense sweep, including points across the 256 wrap.
    for (float x = 0.05F; x < 300.0F; x += 3.7F)
        for (float y = 0.03F; y < 300.0F; y += 5.3F)
            ASSERT_NEAR(ref.Noise(x, y, 0.0), PerlinNoise::Noise(x, y), 2e-5) << x << "," << y;
}

TEST(PerlinNoise, StaysWithinUnitRange)
{
    // The steps do not divide 1 evenly, so samples fall at varying positions inside the cells. A
    // NaN would fail both bounds too.
    for (float x = 0.0F; x < 64.0F; x += 0.173F)
        for (float y = 0.0F; y < 64.0F; y += 0.219F)
        {
            float value = PerlinNoise::Noise(x, y);
            ASSERT_GE(value, -1.0F);
            ASSERT_LE(value, 1.0F);
        }
}

TEST(PerlinNoise, HugeCoordinatesWrapLikeTheirLowBits)
{
    // Beyond 2^24 floats are whole numbers: only their value modulo 256 matters.
    EXPECT_EQ(PerlinNoise::Noise(6.0F, 0.3F), PerlinNoise::Noise(16777222.0F, 0.3F));
    // 3.0e9 is a multiple of 256 and exceeds a signed 32-bit int, so the wrap has to happen
    // without a plain conversion to int.
    EXPECT_EQ(PerlinNoise::Noise(0.0F, 0.3F), PerlinNoise::Noise(3.0e9F, 0.3F));
    EXPECT_EQ(PerlinNoise::Noise(0.7F, 0.0F), PerlinNoise::Noise(0.7F, -1.0e30F));
}

TEST(PerlinNoise, NonFiniteInputGivesNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, so the result needs isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise(inf, 0.5F)));
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise(0.5F, -inf)));
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise(nan, 0.5F)));
}
