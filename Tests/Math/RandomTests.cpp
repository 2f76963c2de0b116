/*
 * Pins down the exact output of the Rand generator and of the helpers built on it. The generator
 * steps its whole state as state * 214013 + 2531011 modulo 2^32 and returns bits 16 to 30, so
 * GetSeed after a draw exposes the new state. That step can be inverted, so the helpers below
 * compute seeds that force a chosen draw, and the tests can hit the end points exactly. Other
 * tests run a copied or equally seeded Rand beside the one under test and compare states to count
 * the draws used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>

#include "Runtime/Math/Random.h"

namespace
{
const uint32_t kMultiplier = 214013U;
const uint32_t kIncrement = 2531011U;

// Multiplicative inverse modulo 2^32 by Newton iteration (each step doubles the
// number of correct low bits).
uint32_t InverseMod2To32(uint32_t a)
{
    // An odd number is its own inverse modulo 8, so this start has 3 correct bits and the steps
    // give 6, 12, 24 and then more than 32. An even number has no inverse modulo 2^32, so a must
    // be odd.
    uint32_t x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2U - a * x;
    return x;
}

// The seed whose next draw is the given value.
uint32_t SeedForNextValue(uint32_t value)
{
    // Places the value in bits 16 to 30, then undoes one generator step. The value must be at most
    // 32767, because a draw leaves out bit 31.
    uint32_t nextState = value << 16;
    return (nextState - kIncrement) * InverseMod2To32(kMultiplier);
}

// Seeds chosen so that the next draws are exactly the given values.
uint32_t SeedForDraws(uint32_t first, uint32_t second)
{
    // Bits 0-15 and 31 of the state after the first draw are free; search them
    // for a state whose successor yields the second value.
    for (uint32_t low = 0; low < 0x20000U; ++low)
    {
        // The 17 free bits make 0x20000 candidates: the low 16 bits of the counter go to bits 0-15
        // and its bit 16 goes to bit 31.
        uint32_t state = (first << 16) | (low & 0xFFFFU) | ((low >> 16) << 31);
        uint32_t next = state * kMultiplier + kIncrement;
        if (((next >> 16) & 0x7FFFU) == second)
            return (state - kIncrement) * InverseMod2To32(kMultiplier);
    }
    // A non-fatal failure: the calling test is marked as failed but carries on with seed 0.
    ADD_FAILURE() << "no seed draws " << first << " then " << second;
    return 0;
}
} // namespace

TEST(Rand, SeedOneGivesReferenceSequence)
{
    Rand r(1);
    EXPECT_EQ(41U, r.Get());
    // 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41, the draw above.
    EXPECT_EQ(2745024U, r.GetSeed());
    EXPECT_EQ(18467U, r.Get());
    EXPECT_EQ(6334U, r.Get());
    EXPECT_EQ(26500U, r.Get());
}

TEST(Rand, StateAdvancesModulo2To32AndIgnoresBit31)
{
    // 0 and 0x80000000 differ just in bit 31. The multiplier is odd, so the difference stays in
    // bit 31 and both seeds draw 38.
    const uint32_t seeds[] = {0U, 1U, 0x7FFFFFFFU, 0x80000000U, 0xFFFFFFFFU, 123456789U};
    for (uint32_t seed : seeds)
    {
        Rand r(seed);
        uint32_t expectedState = seed * kMultiplier + kIncrement;
        uint32_t value = r.Get();
        EXPECT_EQ(expectedState, r.GetSeed()) << seed;
        EXPECT_EQ((expectedState >> 16) & 0x7FFFU, value) << seed;
        EXPECT_LE(value, Rand::kMaxValue);
    }
}

TEST(Rand, SameSeedSameSequenceAndCopiesAreIndependent)
{
    Rand a(987654321U);
    a.Get();
    Rand b = a;
    // If the copy shared its state with a, the two would take alternate draws from one sequence
    // and differ here.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Get(), b.Get());
    b.SetSeed(5);
    Rand c(5);
    EXPECT_EQ(c.Get(), b.Get());
    EXPECT_NE(a.GetSeed(), b.GetSeed());
}

TEST(Rand, SeedSearchHelperHitsRequestedValues)
{
    const uint32_t values[] = {0U, 1U, 16383U, 32767U};
    for (uint32_t v : values)
    {
        Rand r(SeedForNextValue(v));
        EXPECT_EQ(v, r.Get());
    }
}

TEST(Rand, GetFloatCoversBothEnds)
{
    Rand low(SeedForNextValue(0));
    EXPECT_EQ(0.0F, low.GetFloat());
    Rand high(SeedForNextValue(32767));
    EXPECT_EQ(1.0F, high.GetFloat());
    Rand mid(SeedForNextValue(16384));
    EXPECT_FLOAT_EQ(16384.0F / 32767.0F, mid.GetFloat());
}

TEST(Rand, RangeReturnsMaxOnDrawZeroAndMinOnLargestDraw)
{
    struct Case
    {
        float min, max;
    };
    // An ascending, a descending and an empty range. The ends are compared exactly, so the blend
    // may not add any rounding error there.
    const Case cases[] = {{-3.0F, 5.0F}, {0.0F, 1.0F}, {10.0F, -10.0F}, {2.5F, 2.5F}};
    for (const Case& c : cases)
    {
        Rand low(SeedForNextValue(0));
        EXPECT_EQ(c.max, low.Range(c.min, c.max));
        Rand high(SeedForNextValue(32767));
        EXPECT_EQ(c.min, high.Range(c.min, c.max));
    }
    // In between it blends linearly, from max towards min.
    Rand r(SeedForNextValue(8192));
    // t is about 0.25, so the expected value is about 4 * 0.75 + 2 * 0.25 = 3.5.
    float t = 8192.0F / 32767.0F;
    EXPECT_FLOAT_EQ(4.0F * (1.0F - t) + 2.0F * t, r.Range(2.0F, 4.0F));
}

TEST(RangedRandom, EqualBoundsReturnMinWithoutDrawing)
{
    Rand r(77);
    EXPECT_EQ(5, RangedRandom(r, 5, 5));
    // The state is still the seed, so a caller that passes equal bounds does not shift the
    // sequence for later draws.
    EXPECT_EQ(77U, r.GetSeed());
    EXPECT_EQ(-9, RangedRandom(r, -9, -9));
    EXPECT_EQ(77U, r.GetSeed());
}

TEST(RangedRandom, SpanOfOneAlwaysReturnsMinButDraws)
{
    Rand r(1);
    Rand reference(1);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(0, RangedRandom(r, 0, 1));
        reference.Get();
        EXPECT_EQ(reference.GetSeed(), r.GetSeed());
    }
}

TEST(RangedRandom, AscendingAndDescendingRangesUseTheDrawModuloTheSpan)
{
    struct Case
    {
        int min, max;
    };
    // A draw of 41 gives 0 + 41 % 10 = 1 for {0, 10} and 10 - 41 % 10 = 9 for {10, 0}, so min is
    // included and max excluded in both directions. With a span of 32768 the modulo leaves every
    // draw unchanged.
    const Case cases[] = {{0, 10}, {-5, 5}, {10, 0}, {3, -4}, {-100, -90}, {0, 32768}};
    for (const Case& c : cases)
    {
        Rand r(12345);
        Rand reference(12345);
        for (int i = 0; i < 200; ++i)
        {
            int draw = static_cast<int>(reference.Get());
            int value = RangedRandom(r, c.min, c.max);
            if (c.min < c.max)
            {
                EXPECT_EQ(c.min + draw % (c.max - c.min), value);
                EXPECT_GE(value, c.min);
                EXPECT_LT(value, c.max);
            }
            else
            {
                EXPECT_EQ(c.min - draw % (c.min - c.max), value);
                EXPECT_LE(value, c.min);
                EXPECT_GT(value, c.max);
            }
        }
    }
}

TEST(RangedRandom, SpanAbove32768ReachesOnlyTheLowest32768Values)
{
    Rand r(SeedForNextValue(32767));
    EXPECT_EQ(32767, RangedRandom(r, 0, 100000));
    r.SetSeed(SeedForNextValue(32767));
    EXPECT_EQ(1000 - 32767, RangedRandom(r, 1000, -100000));

    Rand many(42);
    for (int i = 0; i < 5000; ++i)
    {
        // The span is 100000 but a draw is at most 32767, so the highest result is -50000 + 32767
        // = -17233.
        int value = RangedRandom(many, -50000, 50000);
        ASSERT_GE(value, -50000);
        ASSERT_LE(value, -50000 + 32767);
    }
}

TEST(RangedRandom, ExtremeBoundsDoNotOverflow)
{
    // The spans here are 2^32 - 1 and 2^31. Neither fits a signed 32-bit int, so a plain signed
    // max - min would overflow.
    Rand r(SeedForNextValue(32767));
    EXPECT_EQ(INT32_MIN + 32767, RangedRandom(r, INT32_MIN, INT32_MAX));
    r.SetSeed(SeedForNextValue(32767));
    EXPECT_EQ(INT32_MAX - 32767, RangedRandom(r, INT32_MAX, INT32_MIN));
    r.SetSeed(SeedForNextValue(5));
    EXPECT_EQ(INT32_MIN + 5, RangedRandom(r, INT32_MIN, 0));
}

TEST(RandomUnitVector, FirstDrawZeroPointsAlongZ)
{
    // The height is 1 - 2 * u1, so a first draw of 0 gives z = 1 and a circle of radius 0, on
    // which the second draw has no effect.
    Rand r(SeedForNextValue(0));
    Vector3f v = RandomUnitVector(r);
    EXPECT_EQ(0.0F, v.x);
    EXPECT_EQ(0.0F, v.y);
    EXPECT_EQ(1.0F, v.z);
}

TEST(RandomUnitVector, DrawsMapToHeightAndAngle)
{
    // u1 = 1 gives the south pole; u1 = 0.5 and u2 = 0 lie on the equator at angle 2π.
    Rand south(SeedForDraws(32767, 100));
    Vector3f s = RandomUnitVector(south);
    EXPECT_EQ(-1.0F, s.z);
    EXPECT_EQ(0.0F, s.x);

    // The angle is (1 - u2) * 2π, so a second draw of 0 makes a full turn and ends at +x. 16384 /
    // 32767 is slightly above 0.5, which puts z just below 0.
    Rand equator(SeedForDraws(16384, 0));
    Vector3f e = RandomUnitVector(equator);
    float u1 = 16384.0F / 32767.0F;
    EXPECT_FLOAT_EQ((1.0F - u1) - u1, e.z);
    EXPECT_NEAR(1.0F, e.x, 1e-4F);
    EXPECT_NEAR(0.0F, e.y, 1e-4F);

    // u2 = 0.75 turns a quarter less than a full circle: angle π/2 → +y.
    Rand quarter(SeedForDraws(16384, 24575));
    Vector3f q = RandomUnitVector(quarter);
    EXPECT_NEAR(0.0F, q.x, 1e-3F);
    EXPECT_NEAR(1.0F, q.y, 1e-3F);
}

TEST(RandomUnitVector, UsesTwoDrawsAndIsUnitLength)
{
    Rand r(2024);
    for (int i = 0; i < 1000; ++i)
    {
        Rand reference = r;
        reference.Get();
        reference.Get();
        Vector3f v = RandomUnitVector(r);
        ASSERT_EQ(reference.GetSeed(), r.GetSeed());
        ASSERT_NEAR(1.0F, Magnitude(v), 1e-5F);
    }
}

TEST(RandomPointInsideUnitSphere, ScalesTheUnitVectorByCubeRootOfThirdDraw)
{
    Rand r(31337);
    for (int i = 0; i < 500; ++i)
    {
        Rand reference = r;
        // The reference has to draw in the same order as the function: two draws for the
        // direction, then one for the distance.
        Vector3f dir = RandomUnitVector(reference);
        float t = reference.GetFloat();
        Vector3f p = RandomPointInsideUnitSphere(r);
        ASSERT_EQ(reference.GetSeed(), r.GetSeed());
        // Volume grows with the cube of the radius, so the cube root spreads points evenly through
        // the sphere instead of crowding them at the centre.
        float scale = std::pow(t, 0.33333334F);
        ASSERT_FLOAT_EQ(dir.x * scale, p.x);
        ASSERT_FLOAT_EQ(dir.y * scale, p.y);
        ASSERT_FLOAT_EQ(dir.z * scale, p.z);
        ASSERT_LE(Magnitude(p), 1.0F + 1e-5F);
    }
}

TEST(RandomPointInsideUnitSphere, ThirdDrawZeroGivesCentre)
{
    // Any first two draws; the third must be 0.
    uint32_t seed = SeedForNextValue(0);
    // Step the generator back twice so that the zero comes third.
    uint32_t inverse = InverseMod2To32(kMultiplier);
    seed = (seed - kIncrement) * inverse;
    seed = (seed - kIncrement) * inverse;
    Rand r(seed);
    Vector3f p = RandomPointInsideUnitSphere(r);
    EXPECT_EQ(0.0F, Magnitude(p));
}

TEST(ScriptingRand, IsSeededFromTheClock)
{
    // Seeded before main with the time in whole seconds; that cannot be far from now.
    uint32_t now = static_cast<uint32_t>(time(NULL));
    // GetSeed still holds the start time only if nothing has drawn from gScriptingRand, since a
    // draw replaces the state. Tests that run earlier in this process must not use it, and this
    // one must run within an hour of startup.
    EXPECT_LE(gScriptingRand.GetSeed(), now);
    EXPECT_GT(gScriptingRand.GetSeed(), now - 3600U);
}
