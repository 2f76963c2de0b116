/*
 * Checks the cursor that reads and writes values through a block cache, using memory buffers of
 * known bytes. Read tests start a CacheWrap on a range of a buffer with InitRead, move it, read,
 * and compare the result with the source. Write tests use InitWrite and look at the vector after
 * End, which gives it its final length. A cursor that fails a bounds check becomes corrupted and
 * stays so, which is why tests that try several failures start a new cursor for each. LogCapture
 * collects the corruption lines that the failure tests count.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Tests/Serialize/SerializeTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace cache_wrap_tests
{
namespace
{
// Values step by 7 and wrap at 256: index 36 holds 253 and index 37 holds 4. Neighbouring bytes
// therefore differ, and a copy that is a few bytes off does not match.
std::vector<std::uint8_t> Pattern(int size)
{
    std::vector<std::uint8_t> bytes(size);
    for (int i = 0; i < size; i++)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// Goes through memcpy because the position need not be aligned, as with 4094. The word has the
// host's byte order, like the values the cursor reads here.
std::uint32_t PatternWord(const std::vector<std::uint8_t>& bytes, int position)
{
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + position, 4);
    return word;
}

// A MemoryCacherRead has no file and gives "none" as its path name, so its corruption lines carry
// that name.
const std::string kOutOfBounds = CorruptionMessage("none", "[Position out of bounds!]");
} // namespace

TEST(CacheWrap, ValueAcrossABlockBoundaryIsAssembled)
{
    const std::vector<std::uint8_t> bytes = Pattern(8192);
    MemoryCacherRead cache(bytes.data(), 8192);
    CacheWrap cursor;
    cursor.InitRead(cache, 0, 8192);
    std::uint32_t value = 0;
    // Blocks are 4096 bytes long, so bytes 4094 and 4095 come from the first block and 4096 and
    // 4097 from the second.
    cursor.Read(value, 4094);
    EXPECT_EQ(PatternWord(bytes, 4094), value);
    EXPECT_EQ(4098, cursor.GetPosition());
    EXPECT_EQ(4098, cursor.End());
}

TEST(CacheWrap, BulkReadsMatchTheSourceAtEveryOffset)
{
    // 20603 bytes make five full blocks and a short sixth. The starts lie on a block boundary, one
    // byte before it and inside blocks, and the sizes run from nothing to several blocks.
    const std::vector<std::uint8_t> bytes = Pattern(5 * 4096 + 123);
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    const int starts[] = {0, 1, 4095, 4096, 5000};
    const int sizes[] = {0, 3, 4096, 3 * 4096 + 17, 4 * 4096};
    for (int start : starts)
    {
        for (int size : sizes)
        {
            // This skips a single pair, 5000 + 16384 = 21384, which would run past the 20603 bytes
            // and corrupt the cursor.
            if (start + size > static_cast<int>(bytes.size()))
                continue;
            CacheWrap cursor;
            cursor.InitRead(cache, 0, static_cast<int>(bytes.size()));
            cursor.SetPosition(start);
            // The extra byte is a guard: it must still be 0xEE afterwards, or the read wrote past
            // the requested size.
            std::vector<std::uint8_t> out(size + 1, 0xEE);
            cursor.Read(out.data(), size);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + size, bytes.begin() + start)) << start << " " << size;
            EXPECT_EQ(0xEE, out[size]);
            EXPECT_EQ(start + size, cursor.End());
        }
    }
}

TEST(CacheWrap, ReadBeforeTheRangeLogsOnceThenEverythingIsZero)
{
    const std::vector<std::uint8_t> bytes = Pattern(64);
    MemoryCacherRead cache(bytes.data(), 64);
    LogCapture log;
    CacheWrap cursor;
    // The range covers bytes 16 to 47, so position 8 exists in the buffer but lies before the
    // range.
    cursor.InitRead(cache, 16, 32);

    cursor.SetPosition(8);
    EXPECT_TRUE(cursor.IsCorrupted());
    // Starts at a nonzero value so that the zero below must have been stored by the failed read.
    std::uint32_t value = 1;
    cursor.ReadValue(value);
    EXPECT_EQ(0u, value);

    // Positions inside the range no longer help, on the fast path or the slow one.
    cursor.SetPosition(16);
    cursor.ReadValue(value);
    EXPECT_EQ(0u, value);
    std::uint8_t block[8];
    std::memset(block, 0xAA, 8);
    cursor.Read(block, 8);
    for (std::uint8_t b : block)
        EXPECT_EQ(0, b);
    cursor.End();

    // Three reads and two more moves follow the first failure, yet the log holds just the line
    // from SetPosition(8).
    EXPECT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ(1, log.CountExact(kOutOfBounds, kFatal));
}

TEST(CacheWrap, EachFailedCheckLogsItsOwnLine)
{
    const std::string kNegativePosition = CorruptionMessage("none", "[Position smaller than 0]");
    const std::string kNegativeSize = CorruptionMessage("none", "[Size smaller than 0]");
    struct Case
    {
        // One check of `size` bytes at `position`, for a cursor on the given range of the 64-byte
        // buffer. The messages are listed in the order they must be logged: position sign, size
        // sign, then bounds.
        int rangeStart;
        int rangeSize;
        int position;
        int size;
        std::vector<std::string> messages;
    };
    // The range and the file are checked separately, and both log the same text. Position 62 with
    // size 4 ends at 66: with a range of 100 that is past the file only, and with a range of 64 it
    // is past both, giving two equal lines. Ending exactly at 64, as 60 + 4 does, is allowed.
    const Case cases[] = {
        {0, 64, 10, 4, {}},
        {0, 64, 60, 4, {}},
        {0, 100, 62, 4, {kOutOfBounds}},              // past the file only
        {0, 32, 30, 4, {kOutOfBounds}},               // past the range only
        {0, 64, 62, 4, {kOutOfBounds, kOutOfBounds}}, // past both
        {16, 32, 8, 4, {kOutOfBounds}},               // before the range
        {0, 64, 10, -1, {kNegativeSize}},
        {0, 64, -4, 4, {kNegativePosition, kOutOfBounds}},
        {0, 64, -1, -1, {kNegativePosition, kNegativeSize, kOutOfBounds}},
    };
    const std::vector<std::uint8_t> bytes = Pattern(64);
    MemoryCacherRead cache(bytes.data(), 64);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rangeStart << "+" << c.rangeSize << " @" << c.position << " #" << c.size);
        LogCapture log;
        // Each case needs a new cursor, since a flagged one no longer checks or logs.
        CacheWrap cursor;
        cursor.InitRead(cache, c.rangeStart, c.rangeSize);
        EXPECT_EQ(!c.messages.empty(), cursor.OutOfBoundsError(c.position, c.size));
        EXPECT_EQ(!c.messages.empty(), cursor.IsCorrupted());
        // Stops the test on a wrong count, because the loop below indexes the log entries by the
        // expected messages.
        ASSERT_EQ(c.messages.size(), log.Count()) << log.Dump();
        for (size_t i = 0; i < c.messages.size(); i++)
        {
            EXPECT_EQ(c.messages[i], log.Entries()[i].message);
            EXPECT_EQ(kFatal, log.Entries()[i].mode);
        }
    }
}

TEST(CacheWrap, NothingIsCheckedOnceFlagged)
{
    const std::vector<std::uint8_t> bytes = Pattern(64);
    MemoryCacherRead cache(bytes.data(), 64);
    LogCapture log;
    CacheWrap cursor;
    cursor.InitRead(cache, 0, 32);
    // The end at 66 is past both the range of 32 and the file of 64, hence two lines. The calls
    // after it have negative arguments that would add lines on a fresh cursor.
    EXPECT_TRUE(cursor.OutOfBoundsError(62, 4));
    EXPECT_EQ(2u, log.Count());
    EXPECT_TRUE(cursor.OutOfBoundsError(-1, -1));
    EXPECT_FALSE(cursor.ValidateArrayCount(-1, 4));
    std::uint8_t out[3];
    cursor.Read(out, -5);
    EXPECT_EQ(2u, log.Count());
}

// The range ends inside a block; bytes of the neighbouring object lie right
// after it in the same block. Reads are clamped to the range in the first
// block and in every later block the cursor moves to.
TEST(CacheWrap, ReadsNeverTakeTheNeighboursBytes)
{
    const std::vector<std::uint8_t> bytes = Pattern(3 * 4096);
    MemoryCacherRead cache(bytes.data(), 3 * 4096);
    struct Case
    {
        int rangeStart;
        int rangeSize;
        int readAt;
    };
    // In the third case the range ends at 4110, so a read at 4108 needs two bytes of the
    // neighbour. In the fourth it ends at 8200, just after the third block begins at 8192.
    const Case cases[] = {
        {0, 10, 8},        // first block, straddling the end
        {0, 10, 10},       // first block, right at the end
        {4090, 20, 4108},  // a later block, straddling the end
        {100, 8100, 8198}, // the third block
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.readAt);
        LogCapture log;
        CacheWrap cursor;
        cursor.InitRead(cache, c.rangeStart, c.rangeSize);
        // Move to the block of the read through a legal position first.
        const int rangeEnd = c.rangeStart + c.rangeSize;
        // The last two bytes of the range must still be readable, which shows that the clamp is
        // not too tight.
        cursor.SetPosition(rangeEnd - 2);
        std::uint16_t last;
        cursor.ReadValue(last);
        std::uint16_t expected;
        std::memcpy(&expected, bytes.data() + rangeEnd - 2, 2);
        EXPECT_EQ(expected, last);

        std::uint32_t value = 0xDEADBEEF;
        cursor.SetPosition(c.readAt);
        cursor.ReadValue(value);
        EXPECT_EQ(0u, value);
        // The ranges all end well inside the 12288-byte file, so the file check passes and exactly
        // one line is logged.
        EXPECT_EQ(1, log.CountExact(kOutOfBounds, kFatal)) << log.Dump();
    }
}

TEST(CacheWrap, AlignReadSkipsPaddingWithoutReadingIt)
{
    const std::vector<std::uint8_t> bytes = Pattern(16);
    MemoryCacherRead cache(bytes.data(), 16);
    CacheWrap cursor;
    cursor.InitRead(cache, 0, 16);
    std::uint8_t b;
    cursor.ReadValue(b);
    // Moves from 1 up to 4; the second call finds the position already aligned and leaves it.
    cursor.Align4Read();
    EXPECT_EQ(4, cursor.GetPosition());
    cursor.Align4Read();
    EXPECT_EQ(4, cursor.GetPosition());
    std::uint32_t word;
    cursor.ReadValue(word);
    EXPECT_EQ(PatternWord(bytes, 4), word);

    // Aligning past the end of the range moves the cursor; the next read fails.
    CacheWrap small;
    // The buffer has 16 bytes but this range ends at 5, so position 8 is valid memory outside the
    // range.
    small.InitRead(cache, 0, 5);
    small.SetPosition(5);
    small.Align4Read();
    EXPECT_EQ(8, small.GetPosition());
    LogCapture log;
    small.ReadValue(b);
    // b still held 1 from the first read, so the zero was stored by the failing one.
    EXPECT_EQ(0, b);
    EXPECT_TRUE(small.IsCorrupted());
}

TEST(CacheWrap, WritesGrowTheVectorAndEndTrimsIt)
{
    std::vector<std::uint8_t> buffer;
    MemoryCacher cache(buffer, 0);
    CacheWrap cursor;
    cursor.InitWrite(cache, 0);
    const std::vector<std::uint8_t> bytes = Pattern(300);
    // Stops three bytes short of the 256-byte block, so the word puts three of its bytes in the
    // first block and one in the second.
    cursor.Write(bytes.data(), 253);
    std::uint32_t word = 0x04030201;
    cursor.WriteValue(word); // across the 256-byte block boundary
    cursor.Write(bytes.data(), 0);
    EXPECT_EQ(257, cursor.GetPosition());
    cursor.Align4Write();
    EXPECT_EQ(260, cursor.GetPosition());
    cursor.Write(bytes.data() + 260, 40);
    // The vector grows by whole blocks and is 512 bytes long by now; End cuts it to the 300 bytes
    // written.
    EXPECT_EQ(300, cursor.End());

    ASSERT_EQ(300u, buffer.size());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 253, bytes.begin()));
    // On a little-endian host the word is stored as 1, 2, 3, 4 at 253 to 256. The bytes at 257 to
    // 259 are the padding, which must be written as zeros.
    EXPECT_EQ(1, buffer[253]);
    EXPECT_EQ(4, buffer[256]);
    for (int i = 257; i < 260; i++)
        EXPECT_EQ(0, buffer[i]);
    EXPECT_TRUE(std::equal(buffer.begin() + 260, buffer.end(), bytes.begin() + 260));
    // End must release the block the cursor held.
    EXPECT_EQ(0, cache.GetLockCount());
}

TEST(CacheWrap, EndingAnEmptyWriteLeavesAnEmptyVector)
{
    // Starts with old contents to show that End sets the length to the write position, here 0,
    // even when nothing was written.
    std::vector<std::uint8_t> buffer(17, 1);
    MemoryCacher cache(buffer, 17);
    CacheWrap cursor;
    cursor.InitWrite(cache, 0);
    EXPECT_EQ(0, cursor.End());
    EXPECT_TRUE(buffer.empty());
}

TEST(CacheWrap, WriteToNegativePositionIsRefused)
{
    std::vector<std::uint8_t> buffer;
    MemoryCacher cache(buffer, 0);
    LogCapture log;
    CacheWrap cursor;
    cursor.InitWrite(cache, 0);
    // The move itself is refused and flags the cursor, so the write and the alignment after it do
    // nothing and the end stays at 0.
    cursor.SetPosition(-4);
    EXPECT_TRUE(cursor.IsCorrupted());
    std::uint32_t word = 7;
    cursor.WriteValue(word);
    cursor.Align4Write();
    EXPECT_EQ(1, log.CountExact(CorruptionMessage("MemoryStream", "[Position smaller than 0]"), kFatal));
    EXPECT_EQ(0, cursor.End());
}

TEST(CacheWrap, ReadingAMemoryCacherLeavesTheVectorAlone)
{
    std::vector<std::uint8_t> buffer = Pattern(300);
    // A MemoryCacher can also grow its vector. As 300 is not a multiple of 256, growth to a full
    // block during reading would change the size checked below.
    MemoryCacher cache(buffer, 300);
    CacheWrap cursor;
    cursor.InitRead(cache, 0, 300);
    std::vector<std::uint8_t> out(300);
    cursor.Read(out.data(), 300);
    EXPECT_EQ(300, cursor.End());
    EXPECT_EQ(Pattern(300), out);
    EXPECT_EQ(300u, buffer.size());
}

} // namespace cache_wrap_tests
