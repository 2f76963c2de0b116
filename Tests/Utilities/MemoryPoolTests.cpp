/*
 * Tests a pool that cuts large chunks, called bubbles, into blocks of one size and hands them out
 * singly. Requested sizes are rounded up to keep blocks aligned; freed blocks are reused before
 * the pool grows, and each new bubble is larger than the last by the first one's block count.
 * Allocated and peak counts follow every call, and the peak survives DeallocateAll. Failed
 * requests are logged and return null without changing the counts.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
const int kAlignment = static_cast<int>(alignof(std::max_align_t));

bool IsAligned(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0;
}
} // namespace

TEST(MemoryPool, BlockSizeHoldsAPointerAndKeepsBlocksAligned)
{
    struct Case
    {
        int requested;
        int expected;
    };
    // Sizes round up to a multiple of the alignment, and zero or negative requests get one full
    // unit. The literal results are those of a 16-byte alignment: 100 becomes 7 * 16 = 112, while
    // 208 is 13 * 16 and stays.
    const Case cases[] = {
        {-3, kAlignment},
        {0, kAlignment},
        {2, kAlignment},
        {4, kAlignment},
        {8, kAlignment},
        {kAlignment, kAlignment},
        {kAlignment + 1, 2 * kAlignment},
        {20, 32},
        {28, 32},
        {100, 112},
        {208, 208},
    };
    for (const Case& c : cases)
    {
        MemoryPool pool(c.requested, 4, "test");
        EXPECT_EQ(c.expected, pool.GetBlockSize()) << c.requested;
        EXPECT_GE(pool.GetBlockSize(), static_cast<int>(sizeof(void*)));
        EXPECT_EQ(0, pool.GetBlockSize() % kAlignment);
    }
}

TEST(MemoryPool, EveryBlockIsAlignedAndDistinct)
{
    const int sizes[] = {2, 20, 28, 100};
    for (int size : sizes)
    {
        MemoryPool pool(size, 8, "test");
        std::set<char*> seen;
        // Forty blocks need bubbles of 8, 16 and 24, so the checks also span blocks from different
        // bubbles.
        for (int i = 0; i < 40; ++i)
        {
            char* block = static_cast<char*>(pool.Allocate());
            ASSERT_NE(nullptr, block);
            EXPECT_TRUE(IsAligned(block)) << "size " << size << " block " << i;
            // Blocks never overlap: no other block starts within this one.
            auto next = seen.lower_bound(block);
            // The set is sorted by address, so the nearest start above and the nearest below are
            // the only neighbours that could overlap the new block.
            if (next != seen.end())
            {
                EXPECT_GE(*next - block, pool.GetBlockSize());
            }
            if (next != seen.begin())
            {
                EXPECT_GE(block - *std::prev(next), pool.GetBlockSize());
            }
            seen.insert(block);
            // Overwrites the block as a caller would; later allocations must still work with the
            // earlier blocks full of data.
            std::memset(block, 0xAB, static_cast<size_t>(size > 0 ? size : 1));
        }
    }
}

TEST(MemoryPool, AllocateLargerThanTheBlockReportsAndReturnsNull)
{
    MemoryPool pool(2, 256, "test");
    LogCapture log;
    // The limit is the rounded block size and not the 2 bytes requested for the pool, so 5 bytes
    // fit. One byte more than the block size fails below, and the count stays at 2.
    EXPECT_NE(nullptr, pool.Allocate(5));
    EXPECT_NE(nullptr, pool.Allocate(static_cast<size_t>(pool.GetBlockSize())));
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    EXPECT_EQ(nullptr, pool.Allocate(static_cast<size_t>(pool.GetBlockSize()) + 1));
    EXPECT_EQ(1, log.CountExact("requested larger amount than block size!", kError)) << log.Dump();
    EXPECT_EQ(2, pool.GetAllocatedCount());
}

TEST(MemoryPool, BubblesGrowLinearly)
{
    MemoryPool pool(20, 256, "mempoolalloc");
    // The first bubble exists as soon as the pool is built, before any Allocate.
    EXPECT_EQ(1, pool.GetBubbleCount());
    EXPECT_EQ(256, pool.GetBubbleBlockCount(0));

    for (int i = 0; i < 256; ++i)
        ASSERT_NE(nullptr, pool.Allocate());
    EXPECT_EQ(1, pool.GetBubbleCount());
    EXPECT_EQ(256, pool.GetPeakAllocatedCount());

    ASSERT_NE(nullptr, pool.Allocate());
    ASSERT_EQ(2, pool.GetBubbleCount());
    EXPECT_EQ(512, pool.GetBubbleBlockCount(1));
    EXPECT_EQ(257, pool.GetAllocatedCount());
    EXPECT_EQ(257, pool.GetPeakAllocatedCount());

    // 257 blocks are already out, and the two bubbles hold 256 + 512 = 768. The loop uses up the
    // rest, so the next call has to open the third bubble, with 3 * 256 blocks.
    for (int i = 257; i < 768; ++i)
        ASSERT_NE(nullptr, pool.Allocate());
    EXPECT_EQ(2, pool.GetBubbleCount());
    ASSERT_NE(nullptr, pool.Allocate());
    ASSERT_EQ(3, pool.GetBubbleCount());
    EXPECT_EQ(768, pool.GetBubbleBlockCount(2));
    // An index past the last bubble gives 0.
    EXPECT_EQ(0, pool.GetBubbleBlockCount(3));
}

TEST(MemoryPool, FreedBlocksAreReusedLastFreedFirst)
{
    MemoryPool pool(16, 4, "test");
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();

    pool.Deallocate(b);
    EXPECT_EQ(b, pool.Allocate());

    // The free blocks act as a stack: a goes in first and c on top, so c comes out before a. Three
    // blocks fit in the first bubble of four, so no growth can hide a missed reuse.
    pool.Deallocate(a);
    pool.Deallocate(c);
    EXPECT_EQ(c, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
    EXPECT_EQ(3, pool.GetAllocatedCount());
    EXPECT_EQ(1, pool.GetBubbleCount());
}

TEST(MemoryPool, DeallocateNullIsIgnored)
{
    MemoryPool pool(16, 4, "test");
    void* a = pool.Allocate();
    // Null must not lower the count, or freeing a below would take it under zero.
    pool.Deallocate(nullptr);
    EXPECT_EQ(1, pool.GetAllocatedCount());
    pool.Deallocate(a);
    EXPECT_EQ(0, pool.GetAllocatedCount());
    EXPECT_EQ(1, pool.GetPeakAllocatedCount());
}

TEST(MemoryPool, DeallocateAllKeepsThePeak)
{
    MemoryPool pool(24, 2, "test");
    // Five blocks need 2 + 4, so two bubbles exist before everything is released.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(nullptr, pool.Allocate());
    EXPECT_EQ(2, pool.GetBubbleCount());

    pool.DeallocateAll();
    EXPECT_EQ(0, pool.GetBubbleCount());
    EXPECT_EQ(0, pool.GetAllocatedCount());
    EXPECT_EQ(5, pool.GetPeakAllocatedCount());

    // Growth starts over from the first bubble size.
    ASSERT_NE(nullptr, pool.Allocate());
    EXPECT_EQ(1, pool.GetBubbleCount());
    EXPECT_EQ(2, pool.GetBubbleBlockCount(0));
    EXPECT_EQ(1, pool.GetAllocatedCount());
    EXPECT_EQ(5, pool.GetPeakAllocatedCount());
}

TEST(MemoryPool, PoolWithoutBubblesReportsOutOfMemory)
{
    // With zero blocks per bubble none is made up front, and Allocate cannot grow the pool either,
    // so it logs and returns null.
    MemoryPool pool(16, 0, "empty");
    EXPECT_EQ(0, pool.GetBubbleCount());
    LogCapture log;
    EXPECT_EQ(nullptr, pool.Allocate());
    EXPECT_EQ(1, log.CountExact("out of memory!", kError)) << log.Dump();
    EXPECT_EQ(0, pool.GetAllocatedCount());
    EXPECT_EQ(0, pool.GetPeakAllocatedCount());
}

TEST(MemoryPool, KeepsItsName)
{
    MemoryPool pool(208, 256, "IntermediateRenderer");
    EXPECT_STREQ("IntermediateRenderer", pool.GetName());
    EXPECT_EQ(256, pool.GetBlocksPerBubble());
}
