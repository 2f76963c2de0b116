/*
 * Checks how SerializedFile takes in a header and metadata: which damaged bytes it refuses, with
 * what reason and log message, and what it reports for files it opens. The bytes are made by hand:
 * HandMadeFile builds a whole file from types, objects and externals, and MetadataBytes writes
 * single fields for faults that need them. Open passes the bytes to the reader and returns its
 * answer with the last error. LogCapture objects are created before the call they watch, and their
 * counts make an unexpected message fail the test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Tests/SerializeFiles/SerializedFileTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace serialized_file_header_tests
{
namespace
{
// Logged for a type tree over the depth or child limit. GetLastError gives the more exact reason,
// with the type entry and class ID, so the two texts differ in these cases.
const char* const kInvalidHeader = "Fatal error while reading file. Header is invalid!";

// The log names the file and GetLastError does not. The name in the text has to match the one Open
// passes to InitializeMemory.
std::string InvalidMetadata(const std::string& reason)
{
    return "Invalid metadata in the serialized file 'hand-made': " + reason;
}

TypeTree SmallTree()
{
    TypeTree root = MakeNode("SFItem", "Base", 4);
    AddChild(root, MakeNode("int", "m_Count", 4));
    return root;
}

// One type and one object whose 4 data bytes match the tree's single int. Cases that start from it
// break one thing, so the rest can't be the cause of a refusal.
HandMadeFile SmallFile()
{
    HandMadeFile file;
    file.types.push_back(std::make_pair(230, SmallTree()));
    file.AddObject(1, 230, 230, std::vector<std::uint8_t>(4, 0));
    return file;
}

// A chain of `depth` nodes, the root counting as the first.
TypeTree Chain(int depth)
{
    TypeTree leaf = MakeNode("int", "leaf", 4);
    // Wraps the leaf depth - 1 times. For depth 3 the loop runs with level 2 and 1, which puts two
    // records around the int and gives three nodes; for depth 1 it does not run and the leaf is
    // the root.
    for (int level = depth - 1; level > 0; level--)
    {
        TypeTree parent = MakeNode("Record", "field", 4);
        AddChild(parent, leaf);
        leaf = parent;
    }
    leaf.m_FieldName = "Base";
    return leaf;
}

// children leaves the root out, so Wide(5000) has 5001 nodes in all, whereas Chain counts the root
// in its depth.
TypeTree Wide(int children)
{
    TypeTree root = MakeNode("Record", "Base", -1);
    for (int i = 0; i < children; i++)
        AddChild(root, MakeNode("char", "c", 1));
    return root;
}

std::vector<std::uint8_t> WithTree(const TypeTree& tree)
{
    HandMadeFile file;
    file.types.push_back(std::make_pair(230, tree));
    return file.Build();
}

struct OpenResult
{
    bool opened;
    std::string reason;
};

// The reader gets a pointer into bytes, and each caller keeps that vector in a local variable
// through its last use of file. The error text is fetched after a success too, so look at reason
// only when opened is false.
OpenResult Open(const std::vector<std::uint8_t>& bytes, SerializedFile& file)
{
    OpenResult result;
    result.opened = file.InitializeMemory("hand-made", bytes.data(), static_cast<int>(bytes.size()), 0);
    result.reason = file.GetLastError();
    return result;
}

struct RefusalCase
{
    const char* name;
    // A function, so that the bytes are made when the case runs and not while the table is built.
    std::function<std::vector<std::uint8_t>()> make;
    std::string reason;
    // Empty: the refusal logs nothing.
    std::string logged;
};

std::vector<RefusalCase> RefusalCases()
{
    std::vector<RefusalCase> cases;
    // The expected messages quote file sizes. Taking them from the built file keeps them right
    // when SmallFile changes.
    const std::string size = std::to_string(SmallFile().Build().size());
    const std::string larger = std::to_string(SmallFile().Build().size() + 1);
    cases.push_back({"empty file", [] { return std::vector<std::uint8_t>(); },
                     "The file is too short to hold a header (0 bytes)", ""});
    // One byte short of the 12-byte header.
    cases.push_back({"11 bytes", [] { return std::vector<std::uint8_t>(11, 0); },
                     "The file is too short to hold a header (11 bytes)", ""});
    // 0 and -1 get this short message, while the -5 further down is reported as a size that does
    // not fit in the file.
    cases.push_back({"metadata size -1",
                     []
                     {
                         std::vector<std::uint8_t> bytes = SmallFile().Build();
                         // Overwrites the header's metadata size, file size and version after the
                         // build. The file size stays right, so the metadata size alone is at
                         // fault.
                         HandMadeFile::SetHeader(bytes, -1, static_cast<int>(bytes.size()), 6);
                         return bytes;
                     },
                     "The metadata size is -1", ""});
    cases.push_back({"metadata size 0",
                     []
                     {
                         std::vector<std::uint8_t> bytes = SmallFile().Build();
                         HandMadeFile::SetHeader(bytes, 0, static_cast<int>(bytes.size()), 6);
                         return bytes;
                     },
                     "The metadata size is 0", ""});
    cases.push_back({"file size larger than the file",
                     []
                     {
                         std::vector<std::uint8_t> bytes = SmallFile().Build();
                         // The metadata size is kept correct here, so that the file size is the
                         // one wrong number.
                         const int metadata = static_cast<int>(SmallFile().Metadata().size());
                         HandMadeFile::SetHeader(bytes, metadata, static_cast<int>(bytes.size()) + 1, 6);
                         return bytes;
                     },
                     "The header's file size " + larger + " differs from the file's length " + size, ""});
    cases.push_back({"metadata larger than the file",
                     []
                     {
                         std::vector<std::uint8_t> bytes = SmallFile().Build();
                         HandMadeFile::SetHeader(bytes, static_cast<int>(bytes.size()) + 1,
                                                 static_cast<int>(bytes.size()), 6);
                         return bytes;
                     },
                     "The metadata size " + larger + " does not fit in the file of " + size + " bytes", ""});
    cases.push_back({"negative metadata size",
                     []
                     {
                         std::vector<std::uint8_t> bytes = SmallFile().Build();
                         HandMadeFile::SetHeader(bytes, -5, static_cast<int>(bytes.size()), 6);
                         return bytes;
                     },
                     "The metadata size -5 does not fit in the file of " + size + " bytes", ""});
    // Version 1 is the gap in the accepted range: ReadsEveryAcceptedVersion opens 0 and 2 to 6.
    cases.push_back({"version 1",
                     []
                     {
                         HandMadeFile file = SmallFile();
                         file.version = 1;
                         return file.Build();
                     },
                     "Format version 1 is not supported", ""});
    cases.push_back({"version 7",
                     []
                     {
                         HandMadeFile file = SmallFile();
                         file.version = 7;
                         return file.Build();
                     },
                     "Format version 7 is newer than the newest supported version 6", ""});
    cases.push_back({"byte-order byte 2",
                     []
                     {
                         HandMadeFile file = SmallFile();
                         std::vector<std::uint8_t> metadata = file.Metadata();
                         metadata[0] = 2;
                         return file.WithMetadata(metadata);
                     },
                     "The metadata's byte-order byte is 2", ""});
    // One level more than the 50 that AcceptsTheLimitsOfTypeTrees opens, as the 5001 children
    // below are one more than its 5000.
    cases.push_back({"tree 51 levels deep", [] { return WithTree(Chain(51)); },
                     "The type tree of type entry 0 (class ID 230) is too deep or has too many children",
                     kInvalidHeader});
    cases.push_back({"5001 children", [] { return WithTree(Wide(5001)); },
                     "The type tree of type entry 0 (class ID 230) is too deep or has too many children",
                     kInvalidHeader});
    cases.push_back({"negative child count",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         // Written field by field because the child count must disagree with the
                         // children: byte-order byte, type count, class ID, root node with child
                         // count -1, then no objects, no externals and an empty trailing name. The
                         // end of the block is well formed, so the negative count is what gets
                         // refused.
                         m.Byte(0)
                             .Int32(1)
                             .Int32(230)
                             .NodeFields(MakeNode("SFItem", "Base", 4), 6, -1)
                             .Int32(0)
                             .Int32(0)
                             .String("");
                         return file.WithMetadata(m.Get());
                     },
                     "The type tree of type entry 0 (class ID 230) is too deep or has too many children",
                     kInvalidHeader});
    // The block ends where the four bytes of the type count should begin.
    cases.push_back({"only the byte-order byte",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         m.Byte(0);
                         return file.WithMetadata(m.Get());
                     },
                     "Invalid metadata: the type count runs past the end",
                     InvalidMetadata("the type count runs past the end")});
    cases.push_back({"type name without its NUL",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         // The second argument false leaves out the NUL, so the name runs to the
                         // end of the block with no terminator to stop at.
                         m.Byte(0).Int32(1).Int32(230).String("SFItem and then the block ends", false);
                         return file.WithMetadata(m.Get());
                     },
                     "Invalid metadata: the type tree of type entry 0 (class ID 230) runs past the end",
                     InvalidMetadata("the type tree of type entry 0 (class ID 230) runs past the end")});
    cases.push_back({"field name runs to the end of the block",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         // The type name is complete here; the field name after it is the one that
                         // meets the end. The reason is the same, because it names the tree and
                         // not the field.
                         m.Byte(0).Int32(1).Int32(230).String("SFItem").String(
                             "Base and no NUL up to the end of the metadata", false);
                         return file.WithMetadata(m.Get());
                     },
                     "Invalid metadata: the type tree of type entry 0 (class ID 230) runs past the end",
                     InvalidMetadata("the type tree of type entry 0 (class ID 230) runs past the end")});
    cases.push_back({"child count beyond the block",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         // 4000 is under the child limit, so the count itself passes. The failure
                         // comes from the bytes running out: only 9 follow, two ints and a NUL.
                         m.Byte(0)
                             .Int32(1)
                             .Int32(230)
                             .NodeFields(MakeNode("SFItem", "Base", 4), 6, 4000)
                             .Int32(0)
                             .Int32(0)
                             .String("");
                         return file.WithMetadata(m.Get());
                     },
                     "Invalid metadata: the type tree of type entry 0 (class ID 230) runs past the end",
                     InvalidMetadata("the type tree of type entry 0 (class ID 230) runs past the end")});
    cases.push_back({"huge type count",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         // The reason names the count and not entry 0: 8 bytes follow it, far too
                         // few for 2147483647 entries.
                         m.Byte(0).Int32(0x7fffffff).Int32(0).Int32(0);
                         return file.WithMetadata(m.Get());
                     },
                     "Invalid metadata: the type count 2147483647 does not fit in the metadata",
                     InvalidMetadata("the type count 2147483647 does not fit in the metadata")});
    cases.push_back({"object table cut short",
                     []
                     {
                         HandMadeFile file = SmallFile();
                         std::vector<std::uint8_t> metadata = file.Metadata();
                         // Drop the external count, the trailing name and 10 bytes of the entry.
                         metadata.resize(metadata.size() - 5 - 10);
                         return file.WithMetadata(metadata);
                     },
                     "Invalid metadata: the object count 1 does not fit in the metadata",
                     InvalidMetadata("the object count 1 does not fit in the metadata")});
    cases.push_back({"object table repeating a file ID",
                     []
                     {
                         HandMadeFile file = SmallFile();
                         // SmallFile already holds ID 1 as entry 0, so these are entries 1 and 2.
                         // Their class and size differ, which does not matter: the ID alone
                         // decides.
                         file.AddObject(2, 230, 230, std::vector<std::uint8_t>(4, 0));
                         file.AddObject(2, 231, 230, std::vector<std::uint8_t>(8, 0));
                         return file.Build();
                     },
                     "Invalid metadata: the object table repeats file ID 2 (entries 1 and 2)",
                     InvalidMetadata("the object table repeats file ID 2 (entries 1 and 2)")});
    cases.push_back({"object table out of order",
                     []
                     {
                         HandMadeFile file = SmallFile();
                         // The table reads 1, 7, 5. The 5 is larger than the first ID, so
                         // comparing with the entry right before it is what finds the fault.
                         file.AddObject(7, 230, 230, std::vector<std::uint8_t>(4, 0));
                         file.AddObject(5, 230, 230, std::vector<std::uint8_t>(4, 0));
                         return file.Build();
                     },
                     "Invalid metadata: the object table is not in ascending order: file ID 5 (entry 2) follows "
                     "file ID 7",
                     InvalidMetadata("the object table is not in ascending order: file ID 5 (entry 2) follows file "
                                     "ID 7")});
    cases.push_back({"huge external count",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         // Type count 0 and object count 0 lead straight to the external count,
                         // which is the third int.
                         m.Byte(0).Int32(0).Int32(0).Int32(0x7fffffff).String("");
                         return file.WithMetadata(m.Get());
                     },
                     "Invalid metadata: the external count 2147483647 does not fit in the metadata",
                     InvalidMetadata("the external count 2147483647 does not fit in the metadata")});
    cases.push_back({"negative external count",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         m.Byte(0).Int32(0).Int32(0).Int32(-1).String("");
                         return file.WithMetadata(m.Get());
                     },
                     "Invalid metadata: the external count -1 does not fit in the metadata",
                     InvalidMetadata("the external count -1 does not fit in the metadata")});
    cases.push_back(
        {"external path without its NUL",
         []
         {
             HandMadeFile file;
             MetadataBytes m(false);
             // The external entry is an empty extra name, four GUID ints, the type and the path.
             // The path lacks its NUL and ends the block. Externals are numbered from 1 in the
             // message, types and objects from 0.
             m.Byte(0).Int32(0).Int32(0).Int32(1).String("").Int32(1).Int32(2).Int32(3).Int32(4).Int32(0).String(
                 "library/torvu default resources", false);
             return file.WithMetadata(m.Get());
         },
         "Invalid metadata: external entry 1 runs past the end or lacks its NUL",
         InvalidMetadata("external entry 1 runs past the end or lacks its NUL")});
    cases.push_back({"trailing name without its NUL",
                     []
                     {
                         HandMadeFile file;
                         MetadataBytes m(false);
                         m.Byte(0).Int32(0).Int32(0).Int32(0).String("trailing", false);
                         return file.WithMetadata(m.Get());
                     },
                     "Invalid metadata: the trailing name runs past the end or lacks its NUL",
                     InvalidMetadata("the trailing name runs past the end or lacks its NUL")});
    return cases;
}
} // namespace

TEST(SerializedFileHeader, RefusesEachDamagedHeaderWithItsReason)
{
    const std::vector<RefusalCase> cases = RefusalCases();
    for (size_t i = 0; i < cases.size(); i++)
    {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::uint8_t> bytes = cases[i].make();
        // A new capture for each case, made after the bytes and before the open, so the count
        // belongs to this refusal alone.
        LogCapture log;
        SerializedFile file;
        const OpenResult result = Open(bytes, file);
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(cases[i].reason, result.reason);
        if (cases[i].logged.empty())
            EXPECT_EQ(0u, log.Count()) << log.Dump();
        else
        {
            // The expected message once, and one message in total: together they rule out a
            // second, different message.
            EXPECT_EQ(1, log.CountExact(cases[i].logged, kError)) << log.Dump();
            EXPECT_EQ(1u, log.Count()) << log.Dump();
        }
    }
}

TEST(SerializedFileHeader, AcceptsTheLimitsOfTypeTrees)
{
    LogCapture log;
    {
        const std::vector<std::uint8_t> bytes = WithTree(Chain(50));
        SerializedFile file;
        ASSERT_TRUE(Open(bytes, file).opened) << file.GetLastError();
        const TypeTree* node = file.GetStoredTypeTree(230);
        ASSERT_NE(nullptr, node);
        // Starts at 1 for the root, the way Chain counts.
        int depth = 1;
        while (!node->m_Children.empty())
        {
            // The parent link has to point at the node inside the stored tree; a link left over
            // from a temporary copy would differ from it.
            EXPECT_EQ(node, node->m_Children.front().m_Parent);
            node = &node->m_Children.front();
            depth++;
        }
        EXPECT_EQ(50, depth);
    }
    {
        const std::vector<std::uint8_t> bytes = WithTree(Wide(5000));
        SerializedFile file;
        ASSERT_TRUE(Open(bytes, file).opened) << file.GetLastError();
        EXPECT_EQ(5000u, file.GetStoredTypeTree(230)->m_Children.size());
    }
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(SerializedFileHeader, ReadTypeTreeStopsAtTheEndOfItsBlock)
{
    MetadataBytes m(false);
    m.Node(SmallTree(), 6);
    std::vector<std::uint8_t> bytes = m.Get();

    TypeTree tree;
    const std::uint8_t* cursor = bytes.data();
    ASSERT_TRUE(ReadTypeTree(tree, &cursor, bytes.data() + bytes.size(), 6, false));
    // The cursor stops exactly at the end of the block, so no byte of the tree is left unread.
    EXPECT_EQ(bytes.data() + bytes.size(), cursor);
    EXPECT_EQ("m_Count", tree.m_Children.front().m_FieldName);

    // Every shorter block fails without reading past it.
    LogCapture log;
    for (size_t length = 0; length < bytes.size(); length++)
    {
        // Each prefix gets a vector of its own, so a read past its end would leave the allocation
        // and not quietly find the remaining bytes of the full tree.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + length);
        TypeTree partial;
        const std::uint8_t* start = cut.data();
        EXPECT_FALSE(ReadTypeTree(partial, &start, cut.data() + cut.size(), 6, false)) << length;
    }
    // One message per prefix, and there are bytes.size() prefixes from length 0 on. The capture
    // starts after the successful read.
    EXPECT_EQ(static_cast<int>(bytes.size()),
              log.CountExact("Fatal error while reading file. A type tree runs past the end of the metadata.", kError));
}

// Each format version lays out nodes and externals its own way.
TEST(SerializedFileHeader, ReadsEveryAcceptedVersion)
{
    const int versions[] = {0, 2, 3, 4, 5, 6};
    for (int version : versions)
    {
        for (int bigEndian = 0; bigEndian < 2; bigEndian++)
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big-endian" : " little-endian"));
            HandMadeFile made;
            made.version = version;
            made.bigEndian = bigEndian != 0;
            TypeTree tree = SmallTree();
            tree.m_Index = 0;
            tree.m_MetaFlags = 0x8000;
            tree.m_Version = 3;
            tree.m_Children.front().m_Index = 1;
            tree.m_Children.front().m_MetaFlags = 0x4000;
            made.types.push_back(std::make_pair(230, tree));
            made.AddObject(5, 230, 230, std::vector<std::uint8_t>(4, 0));
            // 0x0100 turns into 0x0001 if the two bytes are read in the wrong order, so the value
            // shows a missed swap. The GUID words below do the same for 4 bytes.
            made.objects.back().isDestroyed = 0x0100;
            FileIdentifier external("library/torvu default resources");
            external.guid[0] = 0x01020304;
            external.guid[3] = 0xa0b0c0d0;
            external.type = 3;
            external.extraName = "extra";
            made.externals.push_back(external);
            made.trailingName = "trailing";

            LogCapture log;
            SerializedFile file;
            const std::vector<std::uint8_t> bytes = made.Build();
            ASSERT_TRUE(Open(bytes, file).opened) << file.GetLastError();
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            EXPECT_EQ(version, file.GetFormatVersion());
            // Holds on a little-endian host, where big-endian files need swapping.
            EXPECT_EQ(bigEndian != 0, file.ShouldSwapBytes());
            EXPECT_EQ(static_cast<int>(bytes.size() - made.Metadata().size()), file.GetMetadataOffset());

            const TypeTree* stored = file.GetStoredTypeTree(230);
            ASSERT_NE(nullptr, stored);
            const TypeTree& child = stored->m_Children.front();
            EXPECT_EQ("SFItem", stored->m_TypeName);
            EXPECT_EQ("m_Count", child.m_FieldName);
            EXPECT_EQ(4, child.m_ByteSize);
            EXPECT_EQ(3, stored->m_Version);
            // Version 3 nodes carry neither index nor meta flags, so -1 and 0 come back although
            // the tree was built with 1 and 0x4000.
            EXPECT_EQ(version == 3 ? -1 : 1, child.m_Index);
            EXPECT_EQ(version == 3 ? 0 : 0x4000, child.m_MetaFlags);

            // Checked with ASSERT, because the result of find below is dereferenced without a test
            // for end().
            ASSERT_TRUE(file.GetObjects().count(5));
            const SerializedFile::ObjectInfo& info = file.GetObjects().find(5)->second;
            EXPECT_EQ(12, info.byteStart);
            EXPECT_EQ(4, info.byteSize);
            EXPECT_EQ(230, info.classID);
            EXPECT_EQ(0x0100, info.isDestroyed);
            EXPECT_FALSE(file.IsAvailable(5));

            ASSERT_EQ(1u, file.GetExternalRefs().size());
            const FileIdentifier& read = file.GetExternalRefs()[0];
            EXPECT_EQ("library/torvu default resources", read.pathName);
            // From version 5 on the file stores GUID, type and trailing name; version 6 adds the
            // extra name. In earlier versions these fields come back as zero or empty.
            const bool hasGuid = version >= 5;
            EXPECT_EQ(hasGuid ? 0x01020304u : 0u, read.guid[0]);
            EXPECT_EQ(hasGuid ? 0xa0b0c0d0u : 0u, read.guid[3]);
            EXPECT_EQ(hasGuid ? 3 : 0, read.type);
            EXPECT_EQ(version >= 6 ? "extra" : "", read.extraName);
            EXPECT_EQ(version >= 5 ? "trailing" : "", file.GetTrailingName());
        }
    }
}

TEST(SerializedFileHeader, ClassIDIsASignedSixteenBitValue)
{
    HandMadeFile made = SmallFile();
    // 0xfffe is 65534 unsigned; as a signed 16-bit value it is 65534 - 65536 = -2.
    made.objects.back().classID = 0xfffe;
    const std::vector<std::uint8_t> bytes = made.Build();
    SerializedFile file;
    ASSERT_TRUE(Open(bytes, file).opened);
    EXPECT_EQ(-2, file.GetClassID(1));
}

// A repeated type entry replaces the earlier one; a repeated object entry is
// refused (see RefusesEachDamagedHeaderWithItsReason).
TEST(SerializedFileHeader, LaterTypeEntriesReplaceEarlierOnes)
{
    HandMadeFile made;
    TypeTree first = SmallTree();
    TypeTree second = SmallTree();
    second.m_Children.front().m_FieldName = "m_Other";
    made.types.push_back(std::make_pair(230, first));
    made.types.push_back(std::make_pair(230, second));
    made.AddObject(3, 230, 230, std::vector<std::uint8_t>(4, 0));
    // Class ID 231 has no type entry of its own; the object refers to type 230 and the file still
    // opens.
    made.AddObject(4, 231, 230, std::vector<std::uint8_t>(8, 0));
    const std::vector<std::uint8_t> bytes = made.Build();

    SerializedFile file;
    ASSERT_TRUE(Open(bytes, file).opened);
    EXPECT_EQ("m_Other", file.GetStoredTypeTree(230)->m_Children.front().m_FieldName);
    EXPECT_EQ(2u, file.GetObjects().size());
    EXPECT_EQ(231, file.GetClassID(4));
    EXPECT_EQ(8, file.GetObjects().find(4)->second.byteSize);
}

// A damaged ID in the middle of an otherwise sound table: each neighbour it
// can collide with or pass is caught, and an ascending table with gaps opens.
TEST(SerializedFileHeader, ObjectTableMustAscend)
{
    struct Case
    {
        std::vector<int> fileIDs;
        bool opens;
    };
    // Gaps and negative IDs are accepted as long as the order rises. {1, 3, 2} fails at the 2, {3,
    // 1, 2} already at the 1.
    const std::vector<Case> cases = {
        {{1, 2, 3}, true},  {{-5, 0, 9, 1000}, true}, {{1, 1, 3}, false},
        {{1, 3, 3}, false}, {{1, 3, 2}, false},       {{3, 1, 2}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.fileIDs));
        HandMadeFile made;
        made.types.push_back(std::make_pair(230, SmallTree()));
        for (int fileID : c.fileIDs)
            made.AddObject(fileID, 230, 230, std::vector<std::uint8_t>(4, 0));
        const std::vector<std::uint8_t> bytes = made.Build();
        LogCapture log;
        SerializedFile file;
        EXPECT_EQ(c.opens, Open(bytes, file).opened) << file.GetLastError();
        if (c.opens)
            EXPECT_EQ(c.fileIDs.size(), file.GetObjects().size());
        else
            EXPECT_EQ(1u, log.Count()) << log.Dump();
    }
}

TEST(SerializedFileHeader, FinalizeDefaultsBeforeTheHeaderIsRead)
{
    SerializedFile file;
    EXPECT_EQ(6, file.GetFormatVersion());
    // Before a file is opened the offset is the 12 bytes of the header.
    EXPECT_EQ(12, file.GetMetadataOffset());
    EXPECT_FALSE(file.ShouldSwapBytes());
}

TEST(SerializedFileHeader, OpeningForWritingIsRefused)
{
    LogCapture log;
    SerializedFile file;
    // The return value is true all the same; the refusal shows in the logged error, the null cache
    // base and the null from ReadObject. The swap flag has changed from its default of false.
    EXPECT_TRUE(file.Initialize("/nonexistent/never-written", 16384, 2, false, 0x200));
    EXPECT_EQ(1, log.CountExact("Write serialize not supported", kError));
    EXPECT_EQ(nullptr, file.GetCacheBase());
    EXPECT_TRUE(file.ShouldSwapBytes());
    EXPECT_EQ(nullptr, file.ReadObject(1, 2, kCreateObjectDefault));
}

} // namespace serialized_file_header_tests
