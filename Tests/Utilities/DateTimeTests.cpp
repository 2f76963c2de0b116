/*
 * Checks that a new DateTime is all zeros and that its three fields keep their order within eight
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/Utilities/DateTime.h"

TEST(DateTime, StartsAtZeroWithFieldsInStoredOrder)
{
    const DateTime time;
    EXPECT_EQ(0, time.highSeconds);
    EXPECT_EQ(0, time.fraction);
    EXPECT_EQ(0u, time.lowSeconds);

    EXPECT_LT(offsetof(DateTime, highSeconds), offsetof(DateTime, fraction));
    EXPECT_LT(offsetof(DateTime, fraction), offsetof(DateTime, lowSeconds));
    EXPECT_EQ(8u, sizeof(DateTime));
}
