/*
 * Checks the two caches over memory and the copy helpers beside them. MemoryCacherRead lends
 * pointers straight into a fixed buffer, while MemoryCacher owns the length of a vector that grows
 * by whole blocks on writing until Resize sets the real size. The tests lock and unlock blocks by
 * hand, without a cursor.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherRead.h"

namespace memory_cacher_tests
{
TEST(MemoryCacherRead, BlocksAreWindowsIntoTheBuffer)
{
    std::vector<std::uint8_t> bytes(5000, 3);
    MemoryCacherRead cache(bytes.data(), 5000);
    EXPECT_EQ("none", cache.GetPathName());
    EXPECT_EQ(4096, cache.GetCacheSize());
    EXPECT_EQ(5000, cache.GetFileLength());

    std::uint8_t* begin;
    std::uint8_t* readEnd;
    std::uint8_t* blockEnd;
    // Block 1 starts at 4096 and has 904 bytes left, so both ends stop at 5000.
    cache.LockCacheBlock(1, &begin, &readEnd, &blockEnd, true);
    EXPECT_EQ(bytes.data() + 4096, begin);
    EXPECT_EQ(bytes.data() + 5000, readEnd);
    // Never a window past the caller's buffer.
    EXPECT_EQ(bytes.data() + 5000, blockEnd);
}

TEST(MemoryCacher, WritingGrowsInBlocksAndResizeSetsTheLength)
{
    std::vector<std::uint8_t> bytes;
    MemoryCacher cache(bytes, 0);
    EXPECT_EQ("MemoryStream", cache.GetPathName());
    EXPECT_EQ(256, cache.GetCacheSize());

    std::uint8_t* begin;
    std::uint8_t* readEnd;
    std::uint8_t* blockEnd;
    // Locking block 1 for writing needs 2 * 256 = 512 bytes. The length is still 0, so readEnd
    // equals begin although the memory exists.
    cache.LockCacheBlock(1, &begin, &readEnd, &blockEnd, false);
    EXPECT_EQ(512u, bytes.size());
    EXPECT_EQ(begin, readEnd) << "nothing written yet is readable";
    EXPECT_EQ(256, blockEnd - begin);
    cache.UnlockCacheBlock(1);

    cache.Resize(300);
    EXPECT_EQ(300u, bytes.size());
    EXPECT_EQ(300, cache.GetFileLength());
    // The block is locked again because Resize may move the vector's storage. Now 300 - 256 = 44
    // bytes are readable.
    cache.LockCacheBlock(1, &begin, &readEnd, &blockEnd, true);
    EXPECT_EQ(44, readEnd - begin);
    cache.UnlockCacheBlock(1);
    EXPECT_EQ(0, cache.GetLockCount());
}

TEST(MemoryCacher, DirectReadAndWriteCopyAtThePosition)
{
    std::vector<std::uint8_t> bytes;
    MemoryCacher cache(bytes, 0);
    const std::uint8_t in[4] = {1, 2, 3, 4};
    cache.DirectWrite(in, 10, 4);
    // Sets the end of the data right after the four bytes written at 10, so the read of six below
    // gets four, clears the other two and returns false.
    cache.Resize(14);
    std::uint8_t out[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(cache.DirectRead(out, 10, 6));
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(4, out[3]);
    EXPECT_EQ(0, out[4]);
    EXPECT_EQ(0, out[5]);
}

TEST(ReadFileCache, ReadsAcrossBlocks)
{
    std::vector<std::uint8_t> bytes(9000);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<std::uint8_t>(i);
    MemoryCacherRead cache(bytes.data(), 9000);
    std::vector<std::uint8_t> out(5000);
    // Takes 96 bytes from block 0, all 4096 of block 1 and 808 of block 2, ending at the last byte
    // of the buffer.
    ReadFileCache(cache, out.data(), 4000, 5000);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 4000));
}

TEST(MemcpyConstrained, CopiesOnlyTheOverlap)
{
    const std::uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t out[8] = {};
    // The copy asks for source bytes 2 to 5 but may read only 4 to 7, so 5 and 6 land at their
    // usual places, out[2] and out[3].
    memcpy_constrained_src(out, source + 2, 4, source + 4, source + 8);
    const std::uint8_t expectedSrc[8] = {0, 0, 5, 6, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expectedSrc, out, 8));

    std::uint8_t dst[8] = {};
    // The copy would fill dst[2] to dst[5], but the window ends before dst[3], so just one byte is
    // written.
    memcpy_constrained_dst(dst + 2, source, 4, dst, dst + 3);
    const std::uint8_t expectedDst[8] = {0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expectedDst, dst, 8));
}

} // namespace memory_cacher_tests
