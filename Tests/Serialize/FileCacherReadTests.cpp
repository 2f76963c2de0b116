/*
 * Checks the cache that reads a file in blocks, and the limit on how many files such caches keep
 * open together. Tests write a file of known bytes, lock blocks directly or read through a
 * CacheWrap, and look at which blocks are cached. Several rewrite or shorten the file behind the
 * cache, so that bytes from memory can be told from bytes read again. A locked block stays in
 * memory until UnlockCacheBlock, so the order of locks and unlocks decides what may be evicted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/OpenFilesCache.h"
#include "Tests/Serialize/SerializeTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace file_cacher_read_tests
{
namespace
{
// Files of test bytes, removed with their folder.
class BlockFolder
{
public:
    // Writing a name a second time replaces the contents under the same path, which is how tests
    // change a file that a cache already uses. Tests declare the folder before the cache, so the
    // cache is destroyed first.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = m_Folder / name;
        TempFolder::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

private:
    TempFolder m_Folder{"torvu-filecache"};
};

// The seed is the value of the first byte and shifts all the others, so two versions of a file
// differ at every position: seeds 1 and 99 start with 1 and 99.
std::vector<std::uint8_t> Pattern(int size, int seed = 1)
{
    std::vector<std::uint8_t> bytes(size);
    for (int i = 0; i < size; i++)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + seed);
    return bytes;
}

// The bytes from begin to readEnd come from the file. Those from readEnd to blockEnd belong to the
// block but hold no file data.
struct LockedBlock
{
    std::uint8_t* begin;
    std::uint8_t* readEnd;
    std::uint8_t* blockEnd;
};

// Locks for reading and leaves the block locked. The caller must unlock it before the cache may
// evict it.
LockedBlock Lock(CacheBase& cache, int block)
{
    LockedBlock b;
    cache.LockCacheBlock(block, &b.begin, &b.readEnd, &b.blockEnd, true);
    return b;
}
} // namespace

TEST(FileCacherRead, LeastRecentlyUsedBlockIsEvictedAndReadAgain)
{
    const int kBlock = 16384;
    BlockFolder folder;
    const std::string path = folder.Write("blocks", Pattern(3 * kBlock));
    // The last argument is the number of blocks to keep, so locking the third block has to push
    // out the first.
    FileCacherRead cache(path, kBlock, 2);
    EXPECT_EQ(3 * kBlock, cache.GetFileLength());
    EXPECT_EQ(kBlock, cache.GetCacheSize());

    for (int block = 0; block < 3; block++)
    {
        LockedBlock b = Lock(cache, block);
        EXPECT_EQ(Pattern(3 * kBlock)[block * kBlock], b.begin[0]);
        cache.UnlockCacheBlock(block);
    }
    // The list is ordered by block number, not by last use.
    EXPECT_EQ(std::vector<int>({1, 2}), cache.GetCachedBlocks());

    // Block 0 comes from the file again, not from memory.
    folder.Write("blocks", Pattern(3 * kBlock, 99));
    LockedBlock again = Lock(cache, 0);
    EXPECT_EQ(Pattern(3 * kBlock, 99)[0], again.begin[0]);
    EXPECT_EQ(Pattern(3 * kBlock, 99)[kBlock - 1], again.begin[kBlock - 1]);
    cache.UnlockCacheBlock(0);
    // Block 1 was used longest ago, so it made room for block 0.
    EXPECT_EQ(std::vector<int>({0, 2}), cache.GetCachedBlocks());
}

TEST(FileCacherRead, LockedBlocksAreNeverEvicted)
{
    BlockFolder folder;
    FileCacherRead cache(folder.Write("locked", Pattern(64)), 16, 2);
    // Three locked blocks exceed the limit of two. The cache goes over its limit rather than drop
    // a block whose pointers are in use.
    Lock(cache, 0);
    Lock(cache, 1);
    Lock(cache, 2);
    EXPECT_EQ(std::vector<int>({0, 1, 2}), cache.GetCachedBlocks());
    // The first unlock brings the cache back to its limit at once by dropping block 1. The later
    // unlocks find just two blocks, so both stay.
    cache.UnlockCacheBlock(1);
    EXPECT_EQ(std::vector<int>({0, 2}), cache.GetCachedBlocks());
    cache.UnlockCacheBlock(0);
    cache.UnlockCacheBlock(2);
    EXPECT_EQ(std::vector<int>({0, 2}), cache.GetCachedBlocks());
}

TEST(FileCacherRead, BlockEndsAtTheEndOfTheFile)
{
    BlockFolder folder;
    FileCacherRead cache(folder.Write("short", Pattern(40)), 16, 4);

    // Block 2 starts at byte 32 of 40, so 8 of its 16 bytes can be read while the block keeps its
    // full size.
    LockedBlock last = Lock(cache, 2);
    EXPECT_EQ(8, last.readEnd - last.begin);
    EXPECT_EQ(16, last.blockEnd - last.begin);
    EXPECT_EQ(Pattern(40)[39], last.readEnd[-1]);

    // A block that starts exactly at the end of the file holds nothing.
    BlockFolder other;
    FileCacherRead exact(other.Write("exact", Pattern(32)), 16, 4);
    LockedBlock empty = Lock(exact, 2);
    EXPECT_EQ(empty.begin, empty.readEnd);
    EXPECT_EQ(16, empty.blockEnd - empty.begin);
}

TEST(FileCacherRead, ValueStraddlingTwoFileBlocksIsAssembled)
{
    BlockFolder folder;
    const std::vector<std::uint8_t> bytes = Pattern(2 * 16384);
    FileCacherRead cache(folder.Write("straddle", bytes), 16384, 2);

    CacheWrap cursor;
    cursor.InitRead(cache, 16000, 1000);
    // The range covers 16000 to 16999 and the block boundary is at 16384, so the value takes two
    // bytes from each block.
    cursor.SetPosition(16382);
    std::uint32_t value = 0;
    cursor.ReadValue(value);
    std::uint32_t expected;
    std::memcpy(&expected, bytes.data() + 16382, 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(16386, cursor.End());
    EXPECT_FALSE(cursor.IsCorrupted());
}

TEST(FileCacherRead, LargeReadsGoStraightToTheFile)
{
    BlockFolder folder;
    const std::vector<std::uint8_t> bytes = Pattern(5 * 64 + 10);
    FileCacherRead cache(folder.Write("large", bytes), 64, 2);
    CacheWrap cursor;
    cursor.InitRead(cache, 0, static_cast<int>(bytes.size()));
    // Reading 256 bytes from 7 takes the last 57 bytes of block 0, blocks 1 to 3 whole, and the
    // first 7 bytes of block 4.
    cursor.SetPosition(7);
    std::vector<std::uint8_t> out(4 * 64);
    cursor.Read(out.data(), static_cast<int>(out.size()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 7));
    EXPECT_EQ(7 + 4 * 64, cursor.End());
    // The whole blocks in the middle were never cached.
    EXPECT_LE(cache.GetCachedBlocks().size(), 2u);
}

TEST(FileCacherRead, ShortFileReadNeverServesUnreadBytes)
{
    BlockFolder folder;
    const std::string path = folder.Write("shrinks", Pattern(100));
    FileCacherRead cache(path, 64, 2);
    EXPECT_EQ(100, cache.GetFileLength());
    // The file loses its tail after the cache took its length.
    folder.Write("shrinks", Pattern(50));

    // Only 50 bytes can still be read, so readEnd comes from what the read returned, not from the
    // length of 100 taken earlier. The rest of the block must be zero.
    LockedBlock block = Lock(cache, 0);
    EXPECT_EQ(50, block.readEnd - block.begin);
    for (std::uint8_t* p = block.readEnd; p != block.blockEnd; ++p)
        EXPECT_EQ(0, *p);
    cache.UnlockCacheBlock(0);

    LogCapture log;
    CacheWrap cursor;
    cursor.InitRead(cache, 0, 100);
    // Bytes 48 to 51 lie inside the range and the recorded length, but the file now ends at 50.
    // The cursor must therefore also respect readEnd, and it returns zero instead of half a value.
    cursor.SetPosition(48);
    std::uint32_t value = 0xFFFFFFFF;
    cursor.ReadValue(value);
    EXPECT_EQ(0u, value);
    EXPECT_TRUE(cursor.IsCorrupted());
    EXPECT_EQ(1, log.CountExact(CorruptionMessage(path.c_str(), "[Position out of bounds!]"), kFatal)) << log.Dump();

    std::vector<std::uint8_t> direct(64, 0xAA);
    // A direct read that comes up short returns false, yet still delivers the 50 bytes it got and
    // clears the other 14.
    EXPECT_FALSE(cache.DirectRead(direct.data(), 0, 64));
    EXPECT_TRUE(std::equal(direct.begin(), direct.begin() + 50, Pattern(50).begin()));
    for (int i = 50; i < 64; i++)
        EXPECT_EQ(0, direct[i]);
}

TEST(FileCacherRead, MisuseIsReported)
{
    BlockFolder folder;
    FileCacherRead cache(folder.Write("misuse", Pattern(32)), 16, 2);
    LogCapture log;
    std::vector<std::uint8_t> out(16, 0xAA);
    // Only 32 - 24 = 8 bytes are left for a request of 16. The logged text is the condition that
    // was met.
    EXPECT_FALSE(cache.DirectRead(out.data(), 24, 16));
    EXPECT_EQ(1, log.CountExact("m_FileSize - position < size", kFatal));
    // This cache only reads, so Resize logs an error and the length stays 32.
    cache.Resize(100);
    EXPECT_EQ(1, log.CountExact("Never to be called", kFatal));
    EXPECT_EQ(32, cache.GetFileLength());
}

TEST(OpenFilesCache, KeepsFiveFilesOpenClosingTheLeastRecentlyUsed)
{
    BlockFolder folder;
    std::vector<std::unique_ptr<FileCacherRead>> caches;
    // Six caches are one more than the files that may be open. Each may hold 8 blocks and its file
    // has just 4, so blocks are not evicted and a file is needed once per block.
    for (int i = 0; i < 6; i++)
        caches.emplace_back(new FileCacherRead(folder.Write("f" + std::to_string(i), Pattern(64, i)), 16, 8));

    for (int i = 0; i < 5; i++)
    {
        EXPECT_FALSE(caches[i]->IsFileOpen()) << "files open lazily";
        Lock(*caches[i], 0);
        caches[i]->UnlockCacheBlock(0);
        EXPECT_TRUE(caches[i]->IsFileOpen());
    }

    // The sixth file takes the place of file 0, which was used longest ago.
    Lock(*caches[5], 0);
    EXPECT_TRUE(caches[5]->IsFileOpen());
    EXPECT_FALSE(caches[0]->IsFileOpen());
    for (int i = 1; i < 5; i++)
        EXPECT_TRUE(caches[i]->IsFileOpen());

    // Using the closed file again reopens it and closes the next oldest.
    LockedBlock reopened = Lock(*caches[0], 1);
    EXPECT_EQ(Pattern(64, 0)[16], reopened.begin[0]);
    EXPECT_TRUE(caches[0]->IsFileOpen());
    EXPECT_FALSE(caches[1]->IsFileOpen());

    // A destroyed cache's slot is the first to be reused.
    caches[3].reset();
    Lock(*caches[1], 1);
    EXPECT_TRUE(caches[1]->IsFileOpen());
    for (int i : {0, 2, 4, 5})
        EXPECT_TRUE(caches[i]->IsFileOpen()) << i;
}

} // namespace file_cacher_read_tests
