/*
 * Checks ClosestPowerOfTwo on zero, exact powers, values between powers and the top of the 32-bit
 * range.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Math/MathUtility.h"

TEST(ClosestPowerOfTwo, TiesGoToTheLargerPowerAndTheTopBitIsTheEnd)
{
    // Pairs of input and expected result. 300 is 44 above 256 and 212 below 512, so it goes down;
    // 384 lies halfway and goes up.
    const uint32_t cases[][2] = {
        {0u, 0u},
        {1u, 1u},
        {2u, 2u},
        {3u, 4u},
        {5u, 4u},
        {6u, 8u},
        {7u, 8u},
        {300u, 256u},
        {384u, 512u},
        {1023u, 1024u},
        {0x40000000u, 0x40000000u},
        {0x5FFFFFFFu, 0x40000000u},
        // Halfway between 1 << 30 and 1 << 31.
        {0x60000000u, 0x80000000u},
        {0x80000000u, 0x80000000u},
        // Nothing of 32 bits above: the rounding up wraps around.
        {0x80000001u, 0u},
        {0xFFFFFFFFu, 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], ClosestPowerOfTwo(c[0])) << c[0];
}
