/*
 * Feeds damaged counts and malformed type trees to the safe reader and checks that it stays
 * bounded. A known object is stored, one count in its bytes is overwritten, and it is read back by
 * a class that asks for the containers and by one that only walks past them. Detected damage is
 * reported once, and the fields after it read as 0. Where the shape of the tree is itself the
 * problem, tree and bytes are built by hand. Where m_Before and m_After bracket the trouble, they
 * show whether the reader gave up or got past it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Tests/Serialize/SafeBinaryReadTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace safe_binary_read_corruption_tests
{
namespace
{
// Stored layout (byte positions):
//   0 m_Before | 4 m_Ints count, 8 elements | 16 m_Text length, 20 "ab", pad
//   24 m_Strings count, 28 first length, 32 "x", pad | 36 m_Map count, 40 pair
//   48 m_Blob size, 52 bytes, pad | 56 m_After
struct Counted
{
    static const char* GetTypeString() { return "Counted"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Before);
        TRANSFER(m_Ints);
        TRANSFER(m_Text);
        TRANSFER(m_Strings);
        TRANSFER(m_Map);
        // The order matters: the size is transferred first, then the vector is resized, and only
        // then is its data pointer taken, since resizing may move the buffer.
        int blobSize = static_cast<int>(m_Blob.size());
        int blobPosition = 0;
        transfer.TransferTypeless(&blobSize, &blobPosition, "m_Blob");
        // When reading, blobSize now comes from the stored data. A corrupt size has to arrive as
        // 0, because a negative one would turn into a huge unsigned length here.
        if (transfer.IsReading())
            m_Blob.resize(blobSize);
        transfer.TransferTypelessData(blobPosition, 0, blobSize, m_Blob.empty() ? nullptr : m_Blob.data());
        TRANSFER(m_After);
    }
    // -1 differs from the stored 1 and from the 0 of a flagged read, so an untouched field stands
    // out.
    int m_Before = -1;
    std::vector<int> m_Ints;
    std::string m_Text;
    std::vector<std::string> m_Strings;
    std::map<int, int> m_Map;
    std::vector<std::uint8_t> m_Blob;
    int m_After = -1;
};

// The contents fix the byte positions used by kCorruptCounts: 4 + 12 + 8 + 12 + 12 + 8 + 4 bytes
// make 60. Adding an element or lengthening a text can shift everything behind it.
Counted MakeCounted()
{
    Counted c;
    c.m_Before = 1;
    c.m_Ints = {1, 2};
    c.m_Text = "ab";
    c.m_Strings = {"x"};
    c.m_Map = {{1, 2}};
    c.m_Blob = {7, 8, 9};
    c.m_After = 77;
    return c;
}

// A running class that no longer asks for anything between the two ends, so
// every count in between is met while walking.
struct OnlyEnds
{
    static const char* GetTypeString() { return "Counted"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Before);
        TRANSFER(m_After);
    }
    int m_Before = -1;
    int m_After = -1;
};

// count overwrites the four bytes at position, and reason is the text expected in the message.
// Several counts sit at 32-bit limits: 0x40000000 elements of 4 bytes are 2^32 bytes, which wraps
// to 0, and 0x10000000 pairs of 8 bytes are 2^31, one more than INT_MAX.
struct CorruptCount
{
    const char* name;
    int position;
    std::int32_t count;
    const char* reason;
};

const CorruptCount kCorruptCounts[] = {
    {"vector count near INT_MAX", 4, 0x7FFFFFFF, "[Position out of bounds!]"},
    {"vector count whose byte size overflows 32 bits", 4, 0x40000000, "[Position out of bounds!]"},
    {"negative vector count", 4, -5, "[Size smaller than 0]"},
    {"string length past the range", 16, 0x40000000, "[Position out of bounds!]"},
    {"count of variable-size elements", 24, 0x7FFFFFF0, "[Position out of bounds!]"},
    {"length inside an element", 28, 0x10000000, "[Position out of bounds!]"},
    {"map count whose byte size overflows 32 bits", 36, 0x10000000, "[Position out of bounds!]"},
    {"typeless size", 48, INT_MAX, "[Position out of bounds!]"},
    {"negative typeless size", 48, INT_MIN, "[Size smaller than 0]"},
};
} // namespace

TEST(SafeBinaryReadCorruption, CorruptCountIsReportedOnceThenZerosAreRead)
{
    const StoredObject clean = Store(MakeCounted());
    // Guards the positions in the table: with another layout the counts would land on other bytes,
    // so the test stops here.
    ASSERT_EQ(60, clean.Size());
    for (const CorruptCount& c : kCorruptCounts)
    {
        SCOPED_TRACE(c.name);
        StoredObject stored = clean;
        stored.PutInt32(c.position, c.count);

        LogCapture log;
        Counted read;
        // Prefilled so that the empty check below shows the old element was cleared, not merely
        // that nothing was added.
        read.m_Ints = {5};
        SafeRead(read, stored);
        EXPECT_EQ(1, log.CountExact(CorruptionMessage("none", c.reason), kFatal)) << log.Dump();
        EXPECT_EQ(1u, log.Count()) << log.Dump();

        EXPECT_EQ(1, read.m_Before) << "fields before the damage are read";
        EXPECT_EQ(0, read.m_After) << "once flagged, reads deliver zeros";
        // Nothing was sized from the bad count.
        EXPECT_LE(read.m_Ints.capacity(), 2u);
        // Size is checked here, not capacity as for m_Ints, because even an empty std::string may
        // report the capacity of its inline buffer.
        EXPECT_LE(read.m_Text.size(), 2u);
        EXPECT_LE(read.m_Strings.capacity(), 1u);
        EXPECT_LE(read.m_Map.size(), 1u);
        EXPECT_LE(read.m_Blob.size(), 3u);
        if (c.position == 4)
        {
            EXPECT_TRUE(read.m_Ints.empty()) << "a corrupt count reads as an empty array";
        }
        if (c.position == 48)
        {
            EXPECT_TRUE(read.m_Blob.empty());
        }
    }
}

// No container is filled here, so the counts matter only for finding m_After. A bad one must still
// be noticed on the way, with the same message as when the field is asked for.
TEST(SafeBinaryReadCorruption, CorruptCountInASkippedFieldIsReportedOnce)
{
    const StoredObject clean = Store(MakeCounted());
    for (const CorruptCount& c : kCorruptCounts)
    {
        SCOPED_TRACE(c.name);
        StoredObject stored = clean;
        stored.PutInt32(c.position, c.count);

        LogCapture log;
        OnlyEnds read;
        SafeRead(read, stored);
        EXPECT_EQ(1, log.CountExact(CorruptionMessage("none", c.reason), kFatal)) << log.Dump();
        EXPECT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(1, read.m_Before);
        EXPECT_EQ(0, read.m_After);
    }

    // Control read: on undamaged bytes the walk does reach 77, so the zeros above come from the
    // damage.
    OnlyEnds intact;
    SafeRead(intact, clean);
    EXPECT_EQ(77, intact.m_After);
}

TEST(SafeBinaryReadCorruption, ByteSwappedCountsAreCheckedToo)
{
    StoredObject stored = Store(MakeCounted(), true);
    // 0x7FFFFFFF stored big-endian.
    stored.bytes[4] = 0x7F;
    stored.bytes[5] = 0xFF;
    stored.bytes[6] = 0xFF;
    stored.bytes[7] = 0xFF;
    // The same damage is met by a class that reads the vector and by one that passes it. Taken
    // without swapping, these bytes would be -129 on a little-endian machine instead of INT_MAX.
    for (bool skip : {false, true})
    {
        SCOPED_TRACE(skip ? "walked" : "read");
        LogCapture log;
        int after = -1;
        if (skip)
        {
            OnlyEnds read;
            SafeRead(read, stored, kSwapEndianess);
            after = read.m_After;
        }
        else
        {
            Counted read;
            SafeRead(read, stored, kSwapEndianess);
            EXPECT_TRUE(read.m_Ints.empty());
            after = read.m_After;
        }
        EXPECT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(0, after);
    }
}

namespace
{
// A stored tree shaped by hand around one hostile node, between two ints the
// running class asks for.
StoredObject AroundNode(const TypeTree& hostile, const std::vector<std::uint8_t>& hostileBytes)
{
    // m_Before sits at byte 0, the node's bytes start at 4 and m_After follows directly. Reading
    // 77 therefore shows that the walk took exactly hostileBytes.size() bytes for the node.
    StoredObject stored;
    stored.tree = MakeNode("Counted", "Base", -1);
    AddChild(stored.tree, MakeNode("int", "m_Before", 4));
    AddChild(stored.tree, hostile);
    AddChild(stored.tree, MakeNode("int", "m_After", 4));
    stored.bytes = {1, 0, 0, 0};
    stored.bytes.insert(stored.bytes.end(), hostileBytes.begin(), hostileBytes.end());
    stored.bytes.insert(stored.bytes.end(), {77, 0, 0, 0});
    return stored;
}

// Builds from the leaf outward, wrapping one int in depth records. The whole chain still stores
// only 4 bytes, so depth is the sole difficulty.
TypeTree DeepChain(int depth)
{
    TypeTree node = MakeNode("int", "leaf", 4);
    for (int i = 0; i < depth; i++)
    {
        TypeTree parent = MakeNode("Nest", "nest", -1);
        AddChild(parent, node);
        node = parent;
    }
    return node;
}

struct HostileCase
{
    const char* name;
    TypeTree node;
    std::vector<std::uint8_t> bytes;
    int expectedAfter;
    size_t messages;
};

std::vector<HostileCase> HostileCases()
{
    std::vector<HostileCase> cases;

    // No child describes the count, yet its four bytes have to be passed for m_After to read 77.
    TypeTree childlessArray = MakeNode("Array", "m_List", -1, 0, 1);
    cases.push_back({"array node without children", childlessArray, {3, 0, 0, 0}, 77, 0});

    TypeTree onlySize = MakeNode("Array", "m_List", -1, 0, 1);
    // The only child serves as count and as element type: a count of 1 passes 4 more bytes, the
    // four 9s.
    AddChild(onlySize, MakeNode("SInt32", "size", 4));
    cases.push_back({"array node whose last child is its count", onlySize, {1, 0, 0, 0, 9, 9, 9, 9}, 77, 0});

    // Records whose fields were all removed, yet aligned: four of them take
    // no bytes at all.
    TypeTree emptyElements = MakeNode("Array", "m_List", -1, 0, 1);
    AddChild(emptyElements, MakeNode("SInt32", "size", 4));
    AddChild(emptyElements, MakeNode("Empty", "data", 0, kAnyChildUsesAlignBytesFlag));
    cases.push_back({"elements that take no bytes", emptyElements, {4, 0, 0, 0}, 77, 0});

    // These two cases bracket the depth limit: 400 levels must be flagged, while 60 must still be
    // walked, so the limit cannot be lowered at will.
    cases.push_back({"nested deeper than any stored tree", DeepChain(400), {0, 0, 0, 0}, 0, 1});
    cases.push_back({"deep but plausible nesting", DeepChain(60), {5, 0, 0, 0}, 77, 0});

    // INT_MAX added to the node's position 4 overflows a 32-bit int, so a plain sum cannot check
    // the end. The size of -7 in the next case has to count as no bytes, or the walk would move
    // backwards.
    cases.push_back({"byte size INT_MAX", MakeNode("Blob", "m_Huge", INT_MAX), {}, 0, 1});
    cases.push_back({"byte size below -1", MakeNode("Blob", "m_Negative", -7), {}, 77, 0});

    TypeTree wide = MakeNode("Wide", "m_Wide", -1);
    for (int i = 0; i < 5000; i++)
        AddChild(wide, MakeNode("UInt8", "b", 1));
    cases.push_back({"5000 children", wide, std::vector<std::uint8_t>(5000, 1), 77, 0});

    // A count read past the object's end.
    TypeTree trailing = MakeNode("Array", "m_List", -1, 0, 1);
    AddChild(trailing, MakeNode("SInt32", "size", 4));
    AddChild(trailing, MakeNode("int", "data", 4));
    // Three ints need 12 bytes, but only 8 are left after the count, and 4 of those belong to
    // m_After.
    cases.push_back({"array claiming more elements than are left", trailing, {3, 0, 0, 0, 1, 0, 0, 0}, 0, 1});
    return cases;
}
} // namespace

TEST(SafeBinaryReadCorruption, HostileStoredTreesNeitherCrashNorLoop)
{
    for (const HostileCase& c : HostileCases())
    {
        SCOPED_TRACE(c.name);
        const StoredObject stored = AroundNode(c.node, c.bytes);
        LogCapture log;
        OnlyEnds read;
        SafeRead(read, stored);
        EXPECT_EQ(1, read.m_Before);
        EXPECT_EQ(c.expectedAfter, read.m_After);
        EXPECT_EQ(c.messages, log.Count()) << log.Dump();
        if (c.messages == 1)
        {
            EXPECT_EQ(1, log.CountExact(CorruptionMessage("none", "[Position out of bounds!]"), kFatal)) << log.Dump();
        }
    }
}

namespace
{
struct Crate2
{
    static const char* GetTypeString() { return "Crate2"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_Weight);
    }
    int m_ID = 0;
    float m_Weight = 0.0F;
};

// Asks for fields as containers and records, whatever the stored tree holds.
struct Demanding
{
    static const char* GetTypeString() { return "Counted"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_List);
        TRANSFER(m_Nest);
        TRANSFER(m_Map);
    }
    // Holds one entry before the read, as m_Map does, so the bound of 1 in the test also admits a
    // container that is left alone.
    std::vector<int> m_List = {4};
    Crate2 m_Nest;
    std::map<int, int> m_Map = {{1, 1}};
};
} // namespace

TEST(SafeBinaryReadCorruption, ContainersOverMisshapenNodesStayBounded)
{
    // "m_List" is an array node without "size"; "m_Nest" is flagged as an
    // array although it is asked for as a record; "m_Map" holds an array
    // whose element is its count.
    StoredObject stored;
    stored.tree = MakeNode("Counted", "Base", -1);
    TypeTree& list = AddChild(stored.tree, MakeNode("vector", "m_List", -1));
    TypeTree& listArray = AddChild(list, MakeNode("Array", "Array", -1, 0, 1));
    AddChild(listArray, MakeNode("int", "data", 4));
    TypeTree& nest = AddChild(stored.tree, MakeNode("Crate2", "m_Nest", -1, 0, 1));
    AddChild(nest, MakeNode("SInt32", "size", 4));
    AddChild(nest, MakeNode("int", "m_ID", 4));
    TypeTree& map = AddChild(stored.tree, MakeNode("map", "m_Map", -1));
    TypeTree& mapArray = AddChild(map, MakeNode("Array", "Array", -1, 0, 1));
    AddChild(mapArray, MakeNode("SInt32", "size", 4));
    stored.bytes = ByteBuilder().Int32(1).Int32(3).Int32(1).Int32(5).Int32(2).Int32(9).Int32(9).Get();

    LogCapture log;
    Demanding read;
    SafeRead(read, stored);
    // Only limits are checked, not values: what matters is that no container grows from a misread
    // count and that at most one message appears.
    EXPECT_LE(read.m_List.size(), 1u);
    EXPECT_LE(read.m_Map.size(), 1u);
    EXPECT_LE(log.Count(), 1u) << log.Dump();
}

} // namespace safe_binary_read_corruption_tests
