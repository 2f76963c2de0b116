/*
 * Checks the binary reader and writer against each other, against bytes worked out by hand, and
 * against damaged input. Small structs with a Transfer method are sent through the convenience
 * functions, or through a reader or writer whose cursor the test drives itself: Init returns the
 * cursor, InitRead or InitWrite attaches it to a cache, and End finishes and reports the position.
 * Byte-swapped variants are selected by a template argument. Failure tests also capture the log,
 * because a bad read is reported there while the remaining fields still get values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <list>

#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Serialize/SerializeTestSupport.h"
#include "Tests/Serialize/SerializeTestTypes.h"
#include "Tests/TestSupport/LogCapture.h"

namespace streamed_binary_tests
{
namespace
{
// Small enough to lay out by hand, yet it covers explicit alignment, a string that pads itself and
// a vector that does not.
struct Golden
{
    DECLARE_SERIALIZE_NO_PPTR(Golden)

    int a = 0;
    bool b = false;
    bool c = false;
    std::string s;
    std::vector<short> v;
    float f = 0.0F;
};

template<class TransferFunction>
void Golden::Transfer(TransferFunction& transfer)
{
    TRANSFER(a);
    TRANSFER(b);
    TRANSFER(c);
    // The int and two bools end at offset 6, so this adds two bytes and the string length starts
    // at 8.
    transfer.Align();
    TRANSFER(s);
    TRANSFER(v);
    TRANSFER(f);
}

Golden MakeGolden()
{
    Golden g;
    g.a = 1;
    g.b = true;
    g.c = false;
    g.s = "hi";
    g.v = {-2};
    g.f = 1.0F;
    return g;
}

// int 1 | bool, bool, 2 padding | string "hi" + 2 padding | vector<short> {-2} | float 1.0
const std::vector<std::uint8_t> kGoldenLittle = {
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'h',
    'i',  0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F,
};
// Same layout as the little-endian bytes, with the order reversed only inside multi-byte values:
// -2 is FF FE and 1.0 is 3F 80 00 00. Bools, characters and padding stay where they were.
const std::vector<std::uint8_t> kGoldenBig = {
    0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 'h',
    'i',  0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00,
};

void ExpectGolden(const Golden& g)
{
    EXPECT_EQ(1, g.a);
    EXPECT_TRUE(g.b);
    EXPECT_FALSE(g.c);
    EXPECT_EQ("hi", g.s);
    EXPECT_EQ(std::vector<short>({-2}), g.v);
    EXPECT_EQ(1.0F, g.f);
}

// Drives the swapping writer directly and returns the bytes in the order opposite to the host's.
// The cursor must be attached to the cache before Transfer runs, and End closes the write before
// the buffer is handed back.
template<class T>
std::vector<std::uint8_t> WriteSwapped(T& data)
{
    std::vector<std::uint8_t> buffer;
    MemoryCacher cache(buffer, 0);
    StreamedBinaryWrite<true> writer;
    CacheWrap& cursor = writer.Init(0);
    cursor.InitWrite(cache, 0);
    data.Transfer(writer);
    cursor.End();
    return buffer;
}

// The defaults are neither empty nor zero, so a test can tell a field the reader cleared from one
// it never touched.
struct StringThenInt
{
    DECLARE_SERIALIZE_NO_PPTR(StringThenInt)
    std::string s = "keep";
    int after = -1;
};
template<class TransferFunction>
void StringThenInt::Transfer(TransferFunction& transfer)
{
    TRANSFER(s);
    TRANSFER(after);
}

// The two starting elements also give the vector an allocation, so a test can check that a failed
// read releases it.
struct IntsThenInt
{
    DECLARE_SERIALIZE_NO_PPTR(IntsThenInt)
    std::vector<int> v = {9, 9};
    int after = -1;
};
template<class TransferFunction>
void IntsThenInt::Transfer(TransferFunction& transfer)
{
    TRANSFER(v);
    TRANSFER(after);
}

// The starting entry must disappear when the stored count is bad.
struct MapThenInt
{
    DECLARE_SERIALIZE_NO_PPTR(MapThenInt)
    std::map<int, std::string> m = {{1, "one"}};
    int after = -1;
};
template<class TransferFunction>
void MapThenInt::Transfer(TransferFunction& transfer)
{
    TRANSFER(m);
    TRANSFER(after);
}

// Transfers only the size and position of a raw block and never asks for its bytes, so the size
// check is exercised by itself.
struct TypelessThenInt
{
    DECLARE_SERIALIZE_NO_PPTR(TypelessThenInt)
    int size = -1;
    int position = -1;
    int after = -1;
};
template<class TransferFunction>
void TypelessThenInt::Transfer(TransferFunction& transfer)
{
    transfer.TransferTypeless(&size, &position, "data");
    TRANSFER(after);
}
} // namespace

// Writes the sample, reads it into an object that already holds other data, and expects the same
// size, equal fields and a silent log.
TEST(StreamedBinary, EveryFieldKindRoundTrips)
{
    AllKinds written = AllKinds::MakeSample();
    std::vector<std::uint8_t> buffer;
    const int size = WriteDataToVector(written, buffer);
    EXPECT_EQ(static_cast<int>(buffer.size()), size);
    EXPECT_EQ(0, size % 4) << "the sample ends on an aligned int";

    LogCapture log;
    AllKinds read;
    // Leftovers must be replaced and not merged: seven old ints against four stored ones, and a
    // map key and set value the sample lacks.
    read.m_Ints = {5, 5, 5, 5, 5, 5, 5};
    read.m_Map = {{"stale", 1}};
    read.m_Set = {100};
    EXPECT_EQ(size, ReadDataFromBuffer(read, buffer.data(), size));
    EXPECT_TRUE(read == written);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// Swapping reorders bytes within values and moves nothing else, so both buffers must have the same
// length.
TEST(StreamedBinary, EveryFieldKindRoundTripsByteSwapped)
{
    AllKinds written = AllKinds::MakeSample();
    std::vector<std::uint8_t> native;
    WriteDataToVector(written, native);
    std::vector<std::uint8_t> swapped = WriteSwapped(written);
    ASSERT_EQ(native.size(), swapped.size());
    // Without this, a writer and reader that both ignored the swap argument would still pass the
    // round trip.
    EXPECT_NE(native, swapped);

    AllKinds read;
    EXPECT_EQ(static_cast<int>(swapped.size()),
              ReadDataFromBuffer<true>(read, swapped.data(), static_cast<int>(swapped.size())));
    EXPECT_TRUE(read == written);
}

TEST(StreamedBinary, WritesHandComputedBytes)
{
    Golden g = MakeGolden();
    std::vector<std::uint8_t> buffer;
    // The total is 4 for the int, 4 for the bools with padding, 8 for the string with its length
    // and padding, 6 for the vector and 4 for the float. No padding follows the single short, so
    // the float starts at offset 22.
    EXPECT_EQ(26, WriteDataToVector(g, buffer));
    EXPECT_EQ(kGoldenLittle, buffer);
    EXPECT_EQ(kGoldenBig, WriteSwapped(g));
}

TEST(StreamedBinary, ReadsHandComputedBytesInBothOrders)
{
    Golden little;
    EXPECT_EQ(26, ReadDataFromBuffer(little, kGoldenLittle.data(), 26));
    ExpectGolden(little);

    Golden big;
    EXPECT_EQ(26, ReadDataFromBuffer<true>(big, kGoldenBig.data(), 26));
    ExpectGolden(big);
}

// Copying a stored 2 or 0xFF straight into a bool would give it an invalid representation, so the
// reader has to turn the byte into true or false.
TEST(StreamedBinary, AnyNonZeroByteReadsAsTrue)
{
    const std::uint8_t stored[] = {2, 0, 0xFF, 1};
    bool values[4];
    MemoryCacherRead cache(stored, 4);
    StreamedBinaryRead<false> reader;
    CacheWrap& cursor = reader.Init(0);
    cursor.InitRead(cache, 0, 4);
    for (bool& b : values)
        reader.Transfer(b, "b");
    // Four bools take one byte each and add no padding of their own, so the cursor ends at 4.
    EXPECT_EQ(4, cursor.End());
    EXPECT_TRUE(values[0]);
    EXPECT_FALSE(values[1]);
    EXPECT_TRUE(values[2]);
    EXPECT_TRUE(values[3]);
}

// Covers both directions, because growing may over-allocate and shrinking with resize alone would
// keep the old allocation of at least 100 elements.
TEST(StreamedBinary, ReadVectorsKeepNoSpareCapacity)
{
    std::vector<int> source = {1, 2, 3};
    std::vector<std::uint8_t> buffer;
    WriteDataToVector(source, buffer);

    std::vector<int> grown;
    ReadDataFromBuffer(grown, buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(source, grown);
    EXPECT_EQ(3u, grown.capacity());

    std::vector<int> shrunk(100, 7);
    ReadDataFromBuffer(shrunk, buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(source, shrunk);
    EXPECT_EQ(3u, shrunk.capacity());
}

// Containers other than vector are also cleared before reading, which the stale entries check.
TEST(StreamedBinary, OtherSequencesAndMultimapsKeepStoredOrder)
{
    std::list<std::string> list = {"x", "yy", ""};
    std::vector<std::uint8_t> buffer;
    WriteDataToVector(list, buffer);
    std::list<std::string> listRead = {"stale"};
    ReadDataFromBuffer(listRead, buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(list, listRead);

    // Stored entries with equal keys in the order "b", "a": a multimap keeps
    // both in that order, a map keeps the first.
    ByteBuilder bytes;
    // Each entry is a key, a string length, one character and three padding bytes, 12 bytes in
    // all, so the whole block is 4 + 3 * 12 = 40 bytes.
    bytes.Int32(3)
        .Int32(1)
        .Int32(1)
        .Text("b")
        .Fill(3, 0)
        .Int32(1)
        .Int32(1)
        .Text("a")
        .Fill(3, 0)
        .Int32(0)
        .Int32(1)
        .Text("c")
        .Fill(3, 0);
    std::multimap<int, std::string> multi;
    EXPECT_EQ(bytes.Size(), ReadDataFromBuffer(multi, bytes.Data(), bytes.Size()));
    ASSERT_EQ(3u, multi.size());
    std::vector<std::string> order;
    for (const auto& e : multi)
        order.push_back(e.second);
    // Key 0 was stored last but sorts first, and the two entries with key 1 follow in their stored
    // order.
    EXPECT_EQ(std::vector<std::string>({"c", "b", "a"}), order);

    std::map<int, std::string> single = {{5, "stale"}};
    ReadDataFromBuffer(single, bytes.Data(), bytes.Size());
    // The second entry with key 1 does not replace the first, so "b" stays, and the old key 5 is
    // gone.
    EXPECT_EQ((std::map<int, std::string>{{0, "c"}, {1, "b"}}), single);
}

// Checks both halves of the raw block protocol: one call handles the size and yields the position
// of the bytes, and the other moves the bytes. Reading may do the second step later, out of order
// and in parts.
TEST(StreamedBinary, TypelessBlockIsPaddedAndReadablePiecewiseLater)
{
    // size 5, bytes 1..5, 3 padding bytes, then an int
    ByteBuilder bytes;
    bytes.Int32(5).Bytes({1, 2, 3, 4, 5}).Fill(3, 0).Int32(42);

    std::uint8_t block[5] = {1, 2, 3, 4, 5};
    int after = 42;
    std::vector<std::uint8_t> written;
    {
        MemoryCacher cache(written, 0);
        StreamedBinaryWrite<false> writer;
        CacheWrap& cursor = writer.Init(0);
        cursor.InitWrite(cache, 0);
        int size = 5;
        // The writer must overwrite this with 4, the offset just behind the four-byte size.
        int position = -1;
        writer.TransferTypeless(&size, &position, "block");
        EXPECT_EQ(4, position);
        writer.TransferTypelessData(position, 0, size, block);
        writer.Transfer(after, "after");
        cursor.End();
    }
    // The block ends at 4 + 5 = 9 and is padded to 12, where the int begins.
    EXPECT_EQ(bytes.Get(), written);

    MemoryCacherRead cache(bytes.Data(), bytes.Size());
    StreamedBinaryRead<false> reader;
    CacheWrap& cursor = reader.Init(0);
    cursor.InitRead(cache, 0, bytes.Size());
    int size = -1;
    int position = -1;
    reader.TransferTypeless(&size, &position, "block");
    EXPECT_EQ(5, size);
    EXPECT_EQ(4, position);
    // Reading the size already skips the block and its padding, so the next field can be read
    // without ever fetching the bytes.
    EXPECT_EQ(12, cursor.GetPosition());

    int readAfter = 0;
    reader.Transfer(readAfter, "after");
    EXPECT_EQ(42, readAfter);

    std::uint8_t part[3] = {};
    // Offset 2 within a block at position 4 addresses bytes 6 to 8, which hold 3, 4 and 5. The
    // read leaves the cursor at 16, where it stood behind the int.
    reader.TransferTypelessData(position, 2, 3, part);
    EXPECT_EQ(3, part[0]);
    EXPECT_EQ(4, part[1]);
    EXPECT_EQ(5, part[2]);
    EXPECT_EQ(16, cursor.GetPosition());

    // A zero count or a null buffer reads nothing and does not move.
    reader.TransferTypelessData(position, 0, 0, part);
    reader.TransferTypelessData(position, 0, 3, nullptr);
    EXPECT_EQ(16, cursor.End());
}

// A stored length or count that is negative, or that cannot fit in what
// remains of the object, corrupts the read once: one message, an empty
// container, and zeros for everything after it.
TEST(StreamedBinary, BadStoredCountsCorruptTheReadOnce)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int kind; // 0 string, 1 vector<int>, 2 map, 3 typeless
        const char* reason;
    };
    const char* kNegative = "[Size smaller than 0]";
    const char* kTooLong = "[Position out of bounds!]";
    // Most rows end in the value 5, so a reader that carried on after the bad count could return 5
    // instead of 0. The limits are tight: a string of 9 has 8 bytes left, and three ints need 12
    // bytes where 8 remain. INT_MAX also catches arithmetic that overflows, since that many ints
    // times four bytes exceeds 32 bits.
    const Case cases[] = {
        {"string length -1", ByteBuilder().Int32(-1).Int32(5).Get(), 0, kNegative},
        {"string length INT_MIN", ByteBuilder().Int32(INT_MIN).Int32(5).Get(), 0, kNegative},
        {"string longer than the rest", ByteBuilder().Int32(9).Text("abcd").Int32(5).Get(), 0, kTooLong},
        {"string length INT_MAX", ByteBuilder().Int32(INT_MAX).Int32(5).Get(), 0, kTooLong},
        {"vector count -2", ByteBuilder().Int32(-2).Int32(5).Get(), 1, kNegative},
        {"three ints in eight bytes", ByteBuilder().Int32(3).Int32(1).Int32(5).Get(), 1, kTooLong},
        {"vector count INT_MAX", ByteBuilder().Int32(INT_MAX).Int32(5).Get(), 1, kTooLong},
        {"map count -1", ByteBuilder().Int32(-1).Int32(5).Get(), 2, kNegative},
        {"map count 1000000", ByteBuilder().Int32(1000000).Int32(5).Get(), 2, kTooLong},
        {"typeless size -5", ByteBuilder().Int32(-5).Int32(5).Get(), 3, kNegative},
        {"typeless size past the end", ByteBuilder().Int32(64).Int32(5).Get(), 3, kTooLong},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps the message count below from including earlier
        // cases.
        LogCapture log;
        const int size = static_cast<int>(c.bytes.size());
        int after = -1;
        bool emptied = false;
        switch (c.kind)
        {
        case 0:
        {
            StringThenInt v;
            ReadDataFromBuffer(v, c.bytes.data(), size);
            emptied = v.s.empty();
            after = v.after;
            break;
        }
        case 1:
        {
            IntsThenInt v;
            ReadDataFromBuffer(v, c.bytes.data(), size);
            // Zero capacity shows that the old allocation was released and not merely cleared.
            emptied = v.v.empty() && v.v.capacity() == 0;
            after = v.after;
            break;
        }
        case 2:
        {
            MapThenInt v;
            ReadDataFromBuffer(v, c.bytes.data(), size);
            emptied = v.m.empty();
            after = v.after;
            break;
        }
        default:
        {
            TypelessThenInt v;
            ReadDataFromBuffer(v, c.bytes.data(), size);
            // This kind has no container, so a size reset to zero stands for being emptied.
            emptied = v.size == 0;
            after = v.after;
            break;
        }
        }
        EXPECT_TRUE(emptied);
        EXPECT_EQ(0, after) << "fields after the bad count must read as zero";
        EXPECT_EQ(1u, log.Count()) << log.Dump();
        // The total of one together with this exact match means the later zero reads add no
        // message of their own. The path is "none" because the data comes from memory.
        EXPECT_EQ(1, log.CountExact(CorruptionMessage("none", c.reason), kFatal)) << log.Dump();
    }
}

TEST(StreamedBinary, StringLengthIsCheckedAgainstTheObjectNotTheFile)
{
    // Object A claims an 8-character string but holds only 4 bytes of it;
    // object B follows in the same buffer. A must not take B's bytes.
    ByteBuilder bytes;
    bytes.Int32(8).Text("abcd").Text("BBBB").Int32(0x11111111);
    MemoryCacherRead cache(bytes.Data(), bytes.Size());

    LogCapture log;
    StreamedBinaryRead<false> reader;
    CacheWrap& cursor = reader.Init(0);
    // The object is limited to 8 of the buffer's 16 bytes. The claimed string would end at 4 + 8 =
    // 12, which fits the buffer, so only the object's own limit can reject it.
    cursor.InitRead(cache, 0, 8);
    std::string s = "old";
    reader.Transfer(s, "s");
    cursor.End();
    EXPECT_EQ("", s);
    EXPECT_EQ(1, log.CountExact(CorruptionMessage("none", "[Position out of bounds!]"), kFatal));
}

// The direction queries are static and fixed by the class, while the others are asked of a reader
// after Init has received its flags.
TEST(StreamedBinary, ReferenceLessKindsAnswerTheirQueries)
{
    EXPECT_TRUE(StreamedBinaryRead<false>::IsReading());
    EXPECT_FALSE(StreamedBinaryRead<true>::IsWriting());
    EXPECT_TRUE(StreamedBinaryWrite<false>::IsWriting());
    EXPECT_FALSE(StreamedBinaryWrite<false>::IsReading());

    StreamedBinaryRead<false> reader;
    reader.Init(kReadWriteFromSerializedFile | kSwapEndianess);
    EXPECT_TRUE(reader.NeedsInstanceIDRemapping());
    // The reader's template argument is false, yet this is true, so the answer follows the flag
    // passed to Init.
    EXPECT_TRUE(reader.ConvertEndianess());
    // Only the type-tree driven reader knows stored versions.
    reader.SetVersion(3);
    EXPECT_TRUE(reader.IsCurrentVersion());
    EXPECT_FALSE(reader.IsOldVersion(1));
}

} // namespace streamed_binary_tests
