/*
 * Checks the ranks that RadixSorter produces: the keys stay where they are, and the result lists
 * their indices in ascending key order. The Sorted helper runs one sort and copies the ranks out
 * for comparison. A sorter carries its ranks from one call to the next, so tests that reuse a
 * sorter depend on the order of their calls, while the others build a new one.
 */
#include "Runtime/Filters/Mesh/RadixSorter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
typedef std::vector<std::uint32_t> Ranks;

// The ranks are copied, so a result stays valid when the same sorter sorts again.
Ranks Sorted(RadixSorter& sorter, const std::vector<std::uint32_t>& keys, bool signedKeys = false)
{
    sorter.Sort(keys.data(), static_cast<std::uint32_t>(keys.size()), signedKeys);
    return Ranks(sorter.GetRanks(), sorter.GetRanks() + keys.size());
}

TEST(RadixSorter, RanksKeysInAscendingOrderKeepingTiesInPlace)
{
    const struct
    {
        const char* name;
        std::vector<std::uint32_t> keys;
        // ranks[i] is the index of the key that belongs at place i: in {9, 7, 5, 3, 1} the
        // smallest key is at index 4, so the ranks begin with 4.
        Ranks ranks;
    } cases[] = {
        {"small keys", {3, 1, 2, 0}, {3, 1, 2, 0}},
        {"ties stay in key order", {5, 1, 5, 1, 0, 5}, {4, 1, 3, 0, 2, 5}},
        {"descending", {9, 7, 5, 3, 1}, {4, 3, 2, 1, 0}},
        {"all equal", {7, 7, 7, 7}, {0, 1, 2, 3}},
        {"high bytes only", {0x03000000, 0x01000000, 0x02000000}, {1, 2, 0}},
        {"every byte differs", {0x01020304, 0x01020303, 0x00FFFFFF, 0xFF000000, 0x01020304}, {2, 1, 0, 4, 3}},
        {"unsigned puts the top bit last", {0xFFFFFFFF, 0, 0x80000000, 1}, {1, 3, 2, 0}},
        {"one key", {42}, {0}},
    };
    for (const auto& c : cases)
    {
        // Each case needs its own sorter, because leftover ranks of the same count would decide
        // how ties fall.
        RadixSorter sorter;
        EXPECT_EQ(c.ranks, Sorted(sorter, c.keys)) << c.name;
    }
}

TEST(RadixSorter, SignedKeysPutNegativesFirst)
{
    RadixSorter sorter;
    const std::vector<std::uint32_t> keys = {0, 0xFFFFFFFF, 5, 0x80000000, 0x7FFFFFFF, 0xFFFFFFFE};
    // 0, -1, 5, INT_MIN, INT_MAX, -2
    EXPECT_EQ((Ranks{3, 5, 1, 0, 2, 4}), Sorted(sorter, keys, true));

    // As signed keys these are 0 and -1, so index 1 leads; read as unsigned they would already be
    // in order.
    RadixSorter minusOne;
    EXPECT_EQ((Ranks{1, 0}), Sorted(minusOne, {0, 0xFFFFFFFF}, true));
}

TEST(RadixSorter, StartsFromThePreviousOrder)
{
    // Sorting by a secondary key, then by a primary one, orders by primary
    // key with ties in secondary order.
    const std::vector<std::uint32_t> secondary = {2, 1, 0, 1};
    const std::vector<std::uint32_t> primary = {1, 0, 1, 0};
    RadixSorter sorter;
    EXPECT_EQ((Ranks{2, 1, 3, 0}), Sorted(sorter, secondary));
    // Read in the order 2, 1, 3, 0 the primary keys are 1, 0, 0, 1, so the zeros come out as 1, 3
    // and the ones as 2, 0.
    EXPECT_EQ((Ranks{1, 3, 2, 0}), Sorted(sorter, primary));

    // A fresh sorter starts from 0, 1, 2, ...
    RadixSorter fresh;
    EXPECT_EQ((Ranks{1, 3, 0, 2}), Sorted(fresh, primary));
}

TEST(RadixSorter, KeysAlreadyInOrderLeaveTheRanksAsTheyWere)
{
    RadixSorter sorter;
    EXPECT_EQ((Ranks{1, 2, 0}), Sorted(sorter, {3, 1, 2}));
    // In rank order these keys read 10, 20, 30: nothing moves.
    EXPECT_EQ((Ranks{1, 2, 0}), Sorted(sorter, {30, 10, 20}));
    // Equal keys are in order too.
    EXPECT_EQ((Ranks{1, 2, 0}), Sorted(sorter, {4, 4, 4}));
}

TEST(RadixSorter, StartsAfreshForADifferentNumberOfKeys)
{
    RadixSorter sorter;
    EXPECT_EQ((Ranks{5, 4, 3, 2, 1, 0}), Sorted(sorter, {6, 5, 4, 3, 2, 1}));
    // Fewer keys: the old ranks would point past them.
    EXPECT_EQ((Ranks{0, 2, 1}), Sorted(sorter, {1, 3, 2}));
    // More keys again, within the capacity.
    EXPECT_EQ((Ranks{0, 1, 2, 3, 4}), Sorted(sorter, {1, 2, 3, 4, 5}));

    // A count of 0 leaves the five ranks of the last sort readable and unchanged.
    sorter.Sort(nullptr, 0);
    EXPECT_EQ((Ranks{0, 1, 2, 3, 4}), Ranks(sorter.GetRanks(), sorter.GetRanks() + 5));
}

TEST(RadixSorter, SortsManyKeys)
{
    std::vector<std::uint32_t> keys(5000);
    // The fixed start value gives the same 5000 keys on every run; the unsigned arithmetic wraps
    // modulo 2^32.
    std::uint32_t state = 12345;
    for (std::uint32_t& key : keys)
    {
        state = state * 1664525u + 1013904223u;
        key = state;
    }
    RadixSorter sorter;
    sorter.Sort(keys.data(), static_cast<std::uint32_t>(keys.size()));
    const std::uint32_t* ranks = sorter.GetRanks();
    for (size_t i = 1; i < keys.size(); i++)
        ASSERT_LE(keys[ranks[i - 1]], keys[ranks[i]]) << i;
}
} // namespace
