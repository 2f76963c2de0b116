/*
 * Exercises a growable byte store that appends values to a series of cells and joins them into one
 * buffer on Collapse. The tests append with Store and StoreBit, then check cell sizes, total size
 * and the resulting bytes. Single bits gather in a pending byte, which GetSize leaves out until
 * eight bits are in or a Store or Collapse completes it. Expected bytes of multi-byte values are
 * in little-endian order.
 */
#include "Runtime/Filters/Mesh/CustomArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
TEST(CustomArray, OpensCellsOfDoublingSize)
{
    CustomArray array(4096);
    EXPECT_EQ(1, array.GetCellCount());
    EXPECT_EQ(4096u, array.GetCellCapacity(0));

    // 1024 values of 4 bytes fill the 4096-byte cell exactly. A full cell opens no new one by
    // itself; the next Store does.
    for (std::uint32_t i = 0; i < 1024; i++)
        array.Store(i);
    EXPECT_EQ(1, array.GetCellCount());
    EXPECT_EQ(4096u, array.GetCellUsedSize(0));

    array.Store(std::uint32_t(1024));
    ASSERT_EQ(2, array.GetCellCount());
    EXPECT_EQ(8192u, array.GetCellCapacity(1));

    // Together with value 1024, the first 2047 of these fill the 8192-byte cell; the last one,
    // 3072, opens the third.
    for (std::uint32_t i = 1025; i < 1024 + 2048 + 1; i++)
        array.Store(i);
    ASSERT_EQ(3, array.GetCellCount());
    EXPECT_EQ(16384u, array.GetCellCapacity(2));

    // Everything comes back in order, in one buffer.
    const std::uint32_t* all = static_cast<const std::uint32_t*>(array.Collapse());
    ASSERT_EQ(4u * 3073u, array.GetSize());
    for (std::uint32_t i = 0; i < 3073; i++)
        ASSERT_EQ(i, all[i]);
}

TEST(CustomArray, LeavesTheEndOfAFullCellUnused)
{
    // Two bytes left in the first cell are not enough for a 4-byte value.
    CustomArray array(6);
    array.Store(std::uint16_t(0x1111)).Store(std::uint16_t(0x2222)).Store(std::uint32_t(0x33333333));
    ASSERT_EQ(2, array.GetCellCount());
    // The total size counts used bytes only, so the two skipped ones leave no gap in the collapsed
    // data.
    EXPECT_EQ(4u, array.GetCellUsedSize(0));
    EXPECT_EQ(12u, array.GetCellCapacity(1));

    std::vector<std::uint8_t> out(array.GetSize());
    EXPECT_EQ(out.data(), array.Collapse(out.data()));
    const std::uint8_t expected[] = {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x33, 0x33};
    ASSERT_EQ(sizeof(expected), out.size());
    EXPECT_EQ(0, std::memcmp(expected, out.data(), sizeof(expected)));
}

TEST(CustomArray, PacksBitsMostSignificantFirst)
{
    CustomArray array(16);
    const bool bits[] = {true, false, true, true, false, false, false, true};
    for (bool bit : bits)
        array.StoreBit(bit);
    EXPECT_EQ(1u, array.GetSize());

    // Three pending bits are padded with zeros before the next value.
    array.StoreBit(true).StoreBit(true).StoreBit(false);
    EXPECT_EQ(1u, array.GetSize());
    array.Store(std::uint16_t(0xABCD));

    // A pending byte is completed by the collapse too.
    array.StoreBit(true);
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(array.Collapse());
    ASSERT_EQ(5u, array.GetSize());
    // The bits 10110001 read as 0xB1, and the padded 110 becomes 11000000, or 0xC0.
    EXPECT_EQ(0xB1, bytes[0]);
    EXPECT_EQ(0xC0, bytes[1]);
    EXPECT_EQ(0xCD, bytes[2]);
    EXPECT_EQ(0xAB, bytes[3]);
    EXPECT_EQ(0x80, bytes[4]);
}

TEST(CustomArray, CopiesInitialDataIntoTheFirstCell)
{
    const std::uint8_t initial[] = {1, 2, 3, 4};
    CustomArray array(4, initial);
    // The initial data already fills the 4-byte cell, so this value goes into a second one.
    array.Store(std::uint16_t(0x0605));
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(array.Collapse());
    ASSERT_EQ(6u, array.GetSize());
    const std::uint8_t expected[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof(expected)));
}

TEST(CustomArray, ACollapseReplacesThePreviousOne)
{
    CustomArray array(8);
    array.Store(std::uint32_t(1));
    const void* first = array.Collapse();
    ASSERT_NE(nullptr, first);
    // Storing may go on after a collapse, and the next collapse returns the old and new values
    // together. The first pointer is not read again.
    array.Store(std::uint32_t(2));
    const std::uint32_t* second = static_cast<const std::uint32_t*>(array.Collapse());
    EXPECT_EQ(1u, second[0]);
    EXPECT_EQ(2u, second[1]);

    CustomArray empty(8);
    EXPECT_NE(nullptr, empty.Collapse());
    EXPECT_EQ(0u, empty.GetSize());
}
} // namespace
