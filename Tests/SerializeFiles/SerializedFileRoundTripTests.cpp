/*
 * Writes objects with SerializedFileWriter, loads the bytes with SerializedFile, and checks the
 * values, references, type trees and logged messages that come out. The usual path is that Make
 * produces an object, the writer collects it and writes to memory or disk, and ReadBack produces a
 * second object from the result to compare field by field. LastReadKind, which the test classes
 * set while they are read, tells which reader ran, so it has to be checked before the next read.
 * The parameterised suite runs its cases for both byte orders; the plain tests choose the order
 * themselves or hand the writer input it has to refuse.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/SerializeFiles/SerializedFileTestClasses.h"
#include "Tests/SerializeFiles/SerializedFileTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/FileDumper/FileDumper.h"

namespace serialized_file_round_trip_tests
{
namespace
{
// Instance IDs the tests hand to ReadObject; far from the negative IDs that
// objects made at run time get.
int NextInstanceID()
{
    // The first call returns 100002 and later calls go up by 2, so no two reads in one process
    // share an ID.
    static int next = 100000;
    next += 2;
    return next;
}

// Produces the object through its class ID, not by calling the constructor, so T has to be
// registered with the object model first. The cast relies on GetClassIDStatic naming T itself. The
// caller owns the result.
template<class T>
std::unique_ptr<T> Make()
{
    return std::unique_ptr<T>(static_cast<T*>(Object::Produce(T::GetClassIDStatic())));
}

// ReadObject gives a plain Object pointer, so the holder deletes through the base type, whatever
// class was stored.
struct ObjectDeleter
{
    void operator()(Object* object) const { delete object; }
};
typedef std::unique_ptr<Object, ObjectDeleter> ObjectHolder;

// Reads the object stored under fileID into a new object with an unused instance ID, which the
// holder then owns. Tests check the holder for null before they cast it to the class they wrote.
ObjectHolder ReadBack(SerializedFile& file, int fileID)
{
    return ObjectHolder(file.ReadObject(fileID, NextInstanceID(), kCreateObjectDefault));
}

// Converts stored references as (local index, file ID) -> a recognisable ID.
void RecordingLocalToInstance(int localFileIndex, int fileID, int& instanceID)
{
    // File ID 0 is the null reference and stays 0. Otherwise both inputs can be told from the
    // result: index 1 with file ID 9 gives 1000000 + 1000 + 18 = 1001018. Pairs stay distinct
    // while file IDs are below 500, because twice the file ID then stays under the 1000 that
    // separates two indices.
    instanceID = fileID == 0 ? 0 : 1000000 + localFileIndex * 1000 + fileID * 2;
}

// Has references converted by RecordingLocalToInstance for the reads made in its scope. The
// constructor notes what was installed before it installs its own hooks; reversing that would make
// the destructor put back a pointer to this very object.
struct ScopedReadHooks
{
    ScopedReadHooks()
        : previous(GetInstalledHooks<PersistentManagerHooks>())
    {
        // The assignment sets the other entries to their defaults, leaving one conversion in
        // place. What is installed is a pointer to a member, so this object must stay where it is
        // until its destructor has run.
        hooks = PersistentManagerHooks();
        hooks.localIdentifierToInstanceID = &RecordingLocalToInstance;
        InstallHooks<PersistentManagerHooks>(&hooks);
    }
    // Restoring matters beyond the test at hand: ReferencesToUnknownObjectsAreWrittenNull expects
    // that no hooks are installed at its end.
    ~ScopedReadHooks() { InstallHooks<PersistentManagerHooks>(previous); }

    PersistentManagerHooks hooks;
    const PersistentManagerHooks* previous;
};

// The layout an older build stored: fields reordered, a field that is gone
// since, and fields the class added later missing.
struct OldItem
{
    DECLARE_SERIALIZE(OldItem)
    std::string m_Label = "from an old build";
    // SFItem has no field of this name, so a read by name has to pass over these four bytes to get
    // from m_Label to m_Count.
    std::int32_t m_Obsolete = 555;
    std::int32_t m_Count = 42;
    bool m_Enabled = true;
};

// The order of the calls is the stored order. SFItem starts with m_Count, so reading these bytes
// in its order would take the start of m_Label for the count.
template<class TransferFunction>
void OldItem::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Label);
    TRANSFER(m_Obsolete);
    TRANSFER(m_Count);
    TRANSFER(m_Enabled);
    // m_Enabled takes a single byte; the padding after it corresponds to the Align that follows
    // the bools in SFItem.
    transfer.Align();
}

// The parameter is the byte order the file is written in. A test gets it from GetParam and passes
// it to WriteToMemory.
class SerializedFileRoundTrip : public testing::TestWithParam<SerializedFileWriter::ByteOrder>
{
};
} // namespace

// Stores three objects of two classes that refer to one another. The stored layouts equal the
// classes' own, so the streamed reader is expected, in its swapping form for the big-endian file.
TEST_P(SerializedFileRoundTrip, ObjectsOfSeveralClassesReadBackOnTheStreamedPath)
{
    const bool bigEndian = GetParam() == SerializedFileWriter::kBigEndian;

    std::unique_ptr<SFItem> first = Make<SFItem>();
    // The four bytes all differ, so a missing swap would show up as 0x04030201.
    first->m_Count = 0x01020304;
    first->m_Enabled = true;
    first->m_Label = "first item";
    first->m_Values = {1, -2, 0x7fffffff};
    first->m_Weight = 2.25f;
    std::unique_ptr<SFItem> second = Make<SFItem>();
    second->m_Count = 7;
    second->m_Visible = true;
    second->m_Label = "";
    second->m_Values.clear();
    std::unique_ptr<SFWide> wide = Make<SFWide>();
    wide->m_Short = -12345;
    wide->m_UShort = 0xfedc;
    wide->m_Byte = 0xab;
    wide->m_Double = -1.0 / 3.0;
    wide->m_Long = -0x123456789abcLL;
    wide->m_Position = Vector3f(1.5f, -2.5f, 1e10f);
    wide->m_Names = {"alpha", "be", ""};
    wide->m_Table = {{3, "three"}, {-1, "minus one"}};

    // In memory a reference holds an instance ID; in the file it holds a file ID. The first object
    // is added before the second has a file ID, so the writer can't settle this reference in
    // AddObject: it has to wait until the objects are all known.
    first->m_Link.SetInstanceID(second->GetInstanceID());
    second->m_Link.SetInstanceID(wide->GetInstanceID());

    LogCapture log;
    SerializedFileWriter writer;
    // Without a requested ID the writer takes the one after the highest so far: 1 in an empty
    // file, and 11 once 10 has been asked for. The IDs 2 to 9 stay unused.
    EXPECT_EQ(1, writer.AddObject(*first));
    EXPECT_EQ(10, writer.AddObject(*wide, 10));
    EXPECT_EQ(11, writer.AddObject(*second));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("round trip", bytes.data(), static_cast<int>(bytes.size()), 0))
        << file.GetLastError();
    EXPECT_EQ(kCurrentSerializedFileVersion, file.GetFormatVersion());
    // Expecting a swap for exactly the big-endian file assumes that the tests run on a
    // little-endian machine.
    EXPECT_EQ(bigEndian, file.ShouldSwapBytes());
    // Both SFItem objects share one stored type, so three objects give two types.
    EXPECT_EQ(2u, file.GetTypes().size());
    EXPECT_EQ(11, file.GetHighestID());

    // The stored trees are the classes' own.
    TypeTree expected;
    // The trees are compared as text, so that a failure prints both layouts and shows the field
    // where they part.
    GenerateTypeTree(*first, expected, kSerializedFileTypeTree);
    EXPECT_EQ(expected.DebugString(), file.GetStoredTypeTree(kSFItemClassID)->DebugString());

    const char* const streamed = bigEndian ? "streamed-swapped" : "streamed";
    ObjectHolder readFirst = ReadBack(file, 1);
    ASSERT_NE(nullptr, readFirst);
    EXPECT_EQ(streamed, LastReadKind());
    SFItem& a = static_cast<SFItem&>(*readFirst);
    EXPECT_EQ(0x01020304, a.m_Count);
    EXPECT_TRUE(a.m_Enabled);
    EXPECT_FALSE(a.m_Visible);
    EXPECT_EQ("first item", a.m_Label);
    EXPECT_EQ(std::vector<std::int32_t>({1, -2, 0x7fffffff}), a.m_Values);
    EXPECT_EQ(2.25f, a.m_Weight);
    // Without a persistent manager a local reference reads as its file ID.
    EXPECT_EQ(11, a.m_Link.GetInstanceID());

    ObjectHolder readSecond = ReadBack(file, 11);
    ASSERT_NE(nullptr, readSecond);
    SFItem& b = static_cast<SFItem&>(*readSecond);
    EXPECT_EQ(7, b.m_Count);
    EXPECT_TRUE(b.m_Visible);
    EXPECT_EQ("", b.m_Label);
    EXPECT_TRUE(b.m_Values.empty());
    EXPECT_EQ(10, b.m_Link.GetInstanceID());

    ObjectHolder readWide = ReadBack(file, 10);
    ASSERT_NE(nullptr, readWide);
    EXPECT_EQ(streamed, LastReadKind());
    SFWide& w = static_cast<SFWide&>(*readWide);
    EXPECT_EQ(-12345, w.m_Short);
    EXPECT_EQ(0xfedc, w.m_UShort);
    EXPECT_EQ(0xab, w.m_Byte);
    // Floating-point values can be compared exactly here: their bytes are stored as they are, at
    // most reversed, so no rounding comes in.
    EXPECT_EQ(-1.0 / 3.0, w.m_Double);
    EXPECT_EQ(-0x123456789abcLL, w.m_Long);
    EXPECT_EQ(Vector3f(1.5f, -2.5f, 1e10f), w.m_Position);
    EXPECT_EQ(std::vector<std::string>({"alpha", "be", ""}), w.m_Names);
    EXPECT_EQ((std::map<std::int32_t, std::string>{{3, "three"}, {-1, "minus one"}}), w.m_Table);

    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// Writes the same object in both orders and compares the raw bytes, without going through the
// reader.
TEST_P(SerializedFileRoundTrip, ByteOrdersDifferOnlyInByteOrder)
{
    std::unique_ptr<SFWide> wide = Make<SFWide>();
    // Stored as 34 12 in the little-endian file and as 12 34 in the big-endian one, so the two
    // can't be equal by chance.
    wide->m_UShort = 0x1234;
    SerializedFileWriter writer;
    writer.AddObject(*wide);
    std::vector<std::uint8_t> little, big;
    ASSERT_TRUE(writer.WriteToMemory(little, SerializedFileWriter::kLittleEndian));
    ASSERT_TRUE(writer.WriteToMemory(big, SerializedFileWriter::kBigEndian));
    // Equal sizes are needed before the headers can match at all, since the header contains the
    // file size.
    ASSERT_EQ(little.size(), big.size());
    EXPECT_NE(little, big);
    // The header is big-endian in both.
    EXPECT_TRUE(std::equal(little.begin(), little.begin() + 12, big.begin()));
    // Bytes 4 to 7 hold the file size, most significant byte first. A file of 300 bytes would have
    // 00 00 01 2c there, and the shifts give 256 + 44 = 300.
    EXPECT_EQ(static_cast<int>(little.size()), (little[4] << 24) | (little[5] << 16) | (little[6] << 8) | little[7]);
}

// The item refers to an object that is not written with it. MapExternalObject tells the writer
// which external file holds that object and under which ID, and the stored reference then names
// the external by its index.
TEST_P(SerializedFileRoundTrip, ExternalReferencesAreStoredAndResolvedThroughTheirIndex)
{
    std::unique_ptr<SFItem> item = Make<SFItem>();
    std::unique_ptr<SFItem> elsewhere = Make<SFItem>();
    item->m_Link.SetInstanceID(elsewhere->GetInstanceID());

    SerializedFileWriter writer;
    writer.AddObject(*item, 4);
    FileIdentifier level("level1");
    level.guid[1] = 0xdeadbeef;
    level.type = 2;
    level.extraName = "named";
    // Indices of externals start at 1, because 0 in a reference stands for the file itself.
    EXPECT_EQ(1, writer.AddExternalRef(level));
    // This identifier is new to the writer, so mapping the object also adds it to the externals,
    // as number 2.
    writer.MapExternalObject(elsewhere->GetInstanceID(), FileIdentifier("library/torvu default resources"), 7);
    // An identifier that is already listed gives its existing index again and adds no entry, which
    // is why two externals are expected below, not three.
    EXPECT_EQ(1, writer.AddExternalRef(level));
    writer.SetTrailingName("trailer");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("externals", bytes.data(), static_cast<int>(bytes.size()), 0));
    ASSERT_EQ(2u, file.GetExternalRefs().size());
    // The vector counts from 0 and references count from 1, so external 1 is entry 0.
    const FileIdentifier& first = file.GetExternalRefs()[0];
    EXPECT_EQ("level1", first.pathName);
    EXPECT_EQ(0xdeadbeefu, first.guid[1]);
    EXPECT_EQ(2, first.type);
    EXPECT_EQ("named", first.extraName);
    EXPECT_EQ("library/torvu default resources", file.GetExternalRefs()[1].pathName);
    EXPECT_EQ("trailer", file.GetTrailingName());

    ScopedReadHooks hooks;
    ObjectHolder read = ReadBack(file, 4);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1000000 + 2 * 1000 + 7 * 2, static_cast<SFItem&>(*read).m_Link.GetInstanceID());

    // An external added after loading goes to the end of the list, so indices in references
    // already stored keep their meaning.
    file.AddExternalRef(FileIdentifier("level2"));
    ASSERT_EQ(3u, file.GetExternalRefs().size());
    EXPECT_EQ("level2", file.GetExternalRefs()[2].pathName);
}

// Stores data in OldItem's layout under SFItem's class ID. The stored tree then differs from the
// one SFItem has now, and the reader must match fields by name, not by position.
TEST_P(SerializedFileRoundTrip, AChangedLayoutIsReadByNameOnTheSafePath)
{
    OldItem old;
    TypeTree tree;
    // The root is named SFItem although the data comes from OldItem, so that the tree passes for
    // an earlier layout of that class.
    GenerateTypeTreeForData(old, "SFItem", tree, kSerializedFileTypeTree);
    std::vector<std::uint8_t> data;
    WriteDataToVector(old, data);

    SerializedFileWriter writer;
    // The same bytes are handed over for both parameters, so for a big-endian file the writer has
    // to swap them with the tree as its guide.
    writer.AddObjectData(kSFItemClassID, tree, data, 3);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("old layout", bytes.data(), static_cast<int>(bytes.size()), 0));
    LogCapture log;
    ObjectHolder read = ReadBack(file, 3);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ("safe", LastReadKind());
    SFItem& item = static_cast<SFItem&>(*read);
    EXPECT_EQ("from an old build", item.m_Label);
    // Reset sets the count to -1, so 42 can only have come from the file, where it is the third
    // field.
    EXPECT_EQ(42, item.m_Count);
    EXPECT_TRUE(item.m_Enabled);
    // Fields the old layout lacks keep their reset values.
    EXPECT_EQ(std::vector<std::int32_t>(1, 99), item.m_Values);
    EXPECT_EQ(0.5f, item.m_Weight);
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    // The type's compatibility was decided once, when its tree was generated.
    const Type& type = file.GetTypes().find(kSFItemClassID)->second;
    EXPECT_NE(nullptr, type.GetNewType());
    EXPECT_FALSE(type.IsCompatible());
}

// Fields a tool stores after an object's own (a script's, for a behaviour
// whose script does not run): their references are converted like the
// object's, and a reader that does not know them passes over them.
TEST_P(SerializedFileRoundTrip, AppendedFieldsFollowTheObjectsOwnWithTheirReferencesConverted)
{
    std::unique_ptr<SFItem> item = Make<SFItem>();
    item->m_Count = 12;
    item->m_Label = "own";
    std::unique_ptr<SFItem> near = Make<SFItem>();
    std::unique_ptr<SFItem> far = Make<SFItem>();

    // The root carries the type name of the object it is appended to. Its byte size is -1 because
    // m_More, a vector, has no fixed length.
    TypeTree fields = MakeNode("SFItem", "Base", -1);
    AddChild(fields, MakeNode("int", "m_Extra", 4));
    for (const char* name : {"m_Near", "m_Far"})
    {
        TypeTree& reference = AddChild(fields, MakeNode("PPtr<Object>", name, 8));
        AddChild(reference, MakeNode("SInt32", "m_FileID", 4));
        AddChild(reference, MakeNode("SInt32", "m_PathID", 4));
    }
    TypeTree& list = AddChild(fields, MakeNode("vector", "m_More", -1));
    TypeTree& array = AddChild(list, MakeNode("Array", "Array", -1, 0, 1));
    AddChild(array, MakeNode("SInt32", "size", 4));
    AddChild(array, MakeNode("UInt8", "data", 1));
    // The array holds three single bytes, so the flag asks for one byte of padding after them.
    list.m_MetaFlags |= kAlignBytesFlag;
    // In memory form: references are instance IDs.
    const std::int32_t words[] = {77, near->GetInstanceID(), 0, far->GetInstanceID(), 0, 3};
    // The words take 24 bytes, so the data has 28: the number 77, two references of eight bytes
    // each, the count 3, the elements 9, 8 and 7, and one zero left as padding.
    std::vector<std::uint8_t> data(sizeof(words) + 4, 0);
    std::memcpy(data.data(), words, sizeof(words));
    data[sizeof(words)] = 9;
    data[sizeof(words) + 1] = 8;
    data[sizeof(words) + 2] = 7;

    LogCapture log;
    SerializedFileWriter writer;
    writer.AddObject(*item, 3);
    writer.AddObject(*near, 5);
    // The two references cover both cases: near is in this file and becomes {file 0, id 5}, while
    // far is mapped and becomes {file 1, id 9}.
    writer.MapExternalObject(far->GetInstanceID(), FileIdentifier("level2"), 9);
    ASSERT_TRUE(writer.AppendFields(*item, fields, data));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    FileDumperOptions options;
    options.printTypeTrees = false;
    std::ostringstream dump;
    ASSERT_EQ(kDumpOK,
              DumpSerializedFileMemory("appended", bytes.data(), static_cast<int>(bytes.size()), options, dump));
    const std::string text = dump.str();
    const size_t object = text.find("Object 3 (class 230");
    ASSERT_NE(std::string::npos, object) << text;
    const size_t own = text.find("m_Label (string) = \"own\"", object);
    // If m_Extra were missing, this would be npos and the comparison with own would still hold.
    // The searches that start from it would then find nothing, so the expectations after it would
    // fail.
    const size_t extra = text.find("m_Extra (int) = 77", object);
    EXPECT_NE(std::string::npos, own) << text;
    EXPECT_LT(own, extra) << text;
    EXPECT_NE(std::string::npos, text.find("m_Near (PPtr<Object>) = {file 0, id 5}", extra)) << text;
    EXPECT_NE(std::string::npos, text.find("m_Far (PPtr<Object>) = {file 1, id 9}", extra)) << text;
    EXPECT_NE(std::string::npos, text.find("Array (Array) size 3", extra)) << text;

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("appended", bytes.data(), static_cast<int>(bytes.size()), 0));
    ObjectHolder read = ReadBack(file, 3);
    ASSERT_NE(nullptr, read);
    // The stored tree has more fields than SFItem transfers, so the layouts differ and the
    // streamed reader can't be used, even though the object's own part is unchanged.
    EXPECT_EQ("safe", LastReadKind());
    EXPECT_EQ(12, static_cast<SFItem&>(*read).m_Count);
    EXPECT_EQ("own", static_cast<SFItem&>(*read).m_Label);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// The lambda supplies the last part of each test's name, which GoogleTest allows to contain only
// letters, digits and underscores. The byte order can then be read from a failing test's name.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, SerializedFileRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian),
                         [](const testing::TestParamInfo<SerializedFileWriter::ByteOrder>& info) {
                             return info.param == SerializedFileWriter::kBigEndian ? std::string("BigEndian")
                                                                                   : std::string("LittleEndian");
                         });

TEST(SerializedFileWriter, ReadsBackFromDiskThroughTheFileCache)
{
    std::unique_ptr<SFItem> item = Make<SFItem>();
    // With the 10000 integers of four bytes each, the payload comes to over 80000 bytes, far above
    // the 1024 given to Initialize.
    item->m_Label = std::string(40000, 'x');
    item->m_Values.assign(10000, 3);
    SerializedFileWriter writer;
    writer.AddObject(*item);
    // Declared before the file, so it is destroyed after it: locals go in reverse order, and the
    // SerializedFile is gone before the folder object is.
    TempFolder folder("torvu-sfile-round-trip");
    const std::string path = folder / "sample";
    ASSERT_TRUE(writer.WriteToFile(path, SerializedFileWriter::kBigEndian));

    SerializedFile file;
    ASSERT_TRUE(file.Initialize(path, 1024, 2, true, 0)) << file.GetLastError();
    ObjectHolder read = ReadBack(file, 1);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(item->m_Label, static_cast<SFItem&>(*read).m_Label);
    EXPECT_EQ(item->m_Values, static_cast<SFItem&>(*read).m_Values);
}

// AddObject returns 0 when it refuses an object. The cases are an object added twice, an ID
// already in use and a negative ID, each with its own error.
TEST(SerializedFileWriter, RefusesFileIDsItCannotGive)
{
    std::unique_ptr<SFItem> a = Make<SFItem>();
    std::unique_ptr<SFItem> b = Make<SFItem>();
    LogCapture log;
    SerializedFileWriter writer;
    EXPECT_EQ(5, writer.AddObject(*a, 5));
    EXPECT_EQ(0, writer.AddObject(*a, 6));
    EXPECT_EQ(0, writer.AddObject(*b, 5));
    EXPECT_EQ(0, writer.AddObject(*b, -3));
    // Accepted with ID 6, which shows that the refused calls left nothing behind: b is not yet in
    // the file, and the 6 refused to a is still free.
    EXPECT_EQ(6, writer.AddObject(*b));
    EXPECT_EQ(6, writer.GetFileID(*b));
    EXPECT_EQ(1, log.CountExact("The object with instance ID " + std::to_string(a->GetInstanceID()) +
                                    " is already in the file",
                                kError));
    EXPECT_EQ(1, log.CountExact("The file ID 5 is already taken by another object", kError));
    EXPECT_EQ(1, log.CountExact("Can't write an object with the negative file ID -3", kError));
    // The accepted versions run from 2 to 6, so 1 and 7 lie just outside the range.
    EXPECT_FALSE(writer.SetFormatVersion(1));
    EXPECT_FALSE(writer.SetFormatVersion(7));
    EXPECT_TRUE(writer.SetFormatVersion(3));
}

// The tree describes 8 bytes and the data has 12. AddObjectData takes it as it is; the mismatch is
// found by WriteToMemory, so two writes give the same error twice, including the little-endian
// write.
TEST(SerializedFileWriter, RefusesDataThatDoesNotMatchItsTree)
{
    TypeTree tree = MakeNode("SFItem", "Base", 8);
    AddChild(tree, MakeNode("int", "m_Count", 4));
    AddChild(tree, MakeNode("int", "m_Other", 4));
    SerializedFileWriter writer;
    writer.AddObjectData(kSFItemClassID, tree, std::vector<std::uint8_t>(12, 0));
    LogCapture log;
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(writer.WriteToMemory(bytes, SerializedFileWriter::kBigEndian));
    EXPECT_FALSE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    EXPECT_EQ(2, log.CountExact("The data of the object with file ID 1 does not match its type tree", kError));
}

// Three refusals with different causes: an object that was never added, 4 bytes for fields that
// need 8, and 12 bytes, which leave 4 over.
TEST(SerializedFileWriter, AppendedFieldsNeedTheirObjectAndDataOfTheirShape)
{
    std::unique_ptr<SFItem> item = Make<SFItem>();
    std::unique_ptr<SFItem> absent = Make<SFItem>();
    TypeTree fields = MakeNode("SFItem", "Base", 8);
    AddChild(fields, MakeNode("int", "m_Extra", 4));
    AddChild(fields, MakeNode("float", "m_More", 4));
    SerializedFileWriter writer;
    writer.AddObject(*item);
    LogCapture log;
    EXPECT_FALSE(writer.AppendFields(*absent, fields, std::vector<std::uint8_t>(8, 0)));
    EXPECT_FALSE(writer.AppendFields(*item, fields, std::vector<std::uint8_t>(4, 0)));
    EXPECT_FALSE(writer.AppendFields(*item, fields, std::vector<std::uint8_t>(12, 0)));
    EXPECT_EQ(1, log.CountExact("Can't append fields to the object with instance ID " +
                                    std::to_string(absent->GetInstanceID()) + ": it is not in the file",
                                kError));
    EXPECT_EQ(1, log.CountExact("The fields appended to the object with file ID 1 do not match their nodes", kError));
    EXPECT_EQ(1, log.CountExact("The fields appended to the object with file ID 1 leave data over", kError));
    // Nothing was appended: the object is written as it is.
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("not appended", bytes.data(), static_cast<int>(bytes.size()), 0));
    TypeTree expected;
    GenerateTypeTree(*item, expected, kSerializedFileTypeTree);
    EXPECT_EQ(expected.DebugString(), file.GetStoredTypeTree(kSFItemClassID)->DebugString());
}

// Both layouts are four bytes long and name their field m_Count; int against float is the only
// difference. Since a type has one stored tree, the second object can't be written under it.
TEST(SerializedFileWriter, ObjectsSharingATypeMustShareTheirTree)
{
    TypeTree one = MakeNode("SFItem", "Base", 4);
    AddChild(one, MakeNode("int", "m_Count", 4));
    TypeTree other = MakeNode("SFItem", "Base", 4);
    AddChild(other, MakeNode("float", "m_Count", 4));
    SerializedFileWriter writer;
    writer.AddObjectData(kSFItemClassID, one, std::vector<std::uint8_t>(4, 0));
    writer.AddObjectData(kSFItemClassID, other, std::vector<std::uint8_t>(4, 0));
    LogCapture log;
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    EXPECT_EQ(1, log.CountExact("The object with file ID 2 has another layout than the type ID 230 it shares", kError));
}

// A reference that can't be expressed in the file costs a warning, not the write: WriteToMemory
// still succeeds and the link reads back as 0.
TEST(SerializedFileWriter, ReferencesToUnknownObjectsAreWrittenNull)
{
    std::unique_ptr<SFItem> item = Make<SFItem>();
    std::unique_ptr<SFItem> outside = Make<SFItem>();
    item->m_Link.SetInstanceID(outside->GetInstanceID());
    SerializedFileWriter writer;
    writer.AddObject(*item);
    LogCapture log;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    EXPECT_EQ(
        1, log.CountExact("The reference to the object with instance ID " + std::to_string(outside->GetInstanceID()) +
                              " is written as null: the object is neither in the file nor mapped to an external file",
                          kWarning));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("null reference", bytes.data(), static_cast<int>(bytes.size()), 0));
    ObjectHolder read = ReadBack(file, 1);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, static_cast<SFItem&>(*read).m_Link.GetInstanceID());
    // The writer's conversion is gone once it is done.
    EXPECT_EQ(nullptr, GetInstalledHooks<PersistentManagerHooks>());
}

// Writes and reads each supported format version in turn, with a fresh writer and file for each.
// SCOPED_TRACE adds the version to failure messages, since the expectations are shared.
TEST(SerializedFileWriter, OlderVersionsAreReadBack)
{
    std::unique_ptr<SFItem> item = Make<SFItem>();
    item->m_Label = "old format";
    for (int version = 2; version <= 6; version++)
    {
        SCOPED_TRACE(version);
        SerializedFileWriter writer;
        ASSERT_TRUE(writer.SetFormatVersion(version));
        writer.AddObject(*item);
        writer.AddExternalRef(FileIdentifier("mainData"));
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kBigEndian));
        SerializedFile file;
        ASSERT_TRUE(file.InitializeMemory("versions", bytes.data(), static_cast<int>(bytes.size()), 0));
        EXPECT_EQ(version, file.GetFormatVersion());
        // The at call throws on an empty list, so a lost external fails the test instead of
        // reading past the end.
        EXPECT_EQ("mainData", file.GetExternalRefs().at(0).pathName);
        ObjectHolder read = ReadBack(file, 1);
        ASSERT_NE(nullptr, read);
        if (version == 3)
        {
            // Version 3 trees carry no meta flags: without their align flags
            // they differ from the class's own, and the safe path is taken.
            EXPECT_EQ("safe", LastReadKind());
            EXPECT_EQ(-1, file.GetStoredTypeTree(kSFItemClassID)->m_Children.front().m_Index);
            continue;
        }
        EXPECT_EQ("old format", static_cast<SFItem&>(*read).m_Label);
        // Apart from version 3, the stored tree matches the class, so the fast reader is used; it
        // swaps because these files are big-endian.
        EXPECT_EQ("streamed-swapped", LastReadKind());
    }
}

// Swaps a small record held in a byte vector, from little-endian to big-endian. The tree tells the
// function where each scalar starts and how wide it is.
TEST(SerializedFileWriter, SwapEndianBytesOfDataReversesScalarsAndCounts)
{
    TypeTree tree = MakeNode("Record", "Base", -1, kAnyChildUsesAlignBytesFlag);
    AddChild(tree, MakeNode("UInt16", "a", 2));
    AddChild(tree, MakeNode("UInt8", "b", 1, kAlignBytesFlag));
    TypeTree& array = AddChild(tree, MakeNode("vector", "c", -1));
    TypeTree& inner = AddChild(array, MakeNode("Array", "Array", -1, 0, 1));
    AddChild(inner, MakeNode("SInt32", "size", 4));
    AddChild(inner, MakeNode("double", "data", 8));

    // By offset: the 16-bit a at 0, b at 2, one padding byte at 3, the count at 4 and one double
    // at 8. The count reads 1 before the swap, and that value, not the swapped one, tells how many
    // elements follow.
    std::vector<std::uint8_t> data = {0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(SwapEndianBytesOfData(tree, data));
    const std::vector<std::uint8_t> expected = {0x02, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(expected, data);

    // A count beyond the data leaves the data as it was.
    std::vector<std::uint8_t> bad = {0x01, 0x02, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint8_t> before = bad;
    // The count is now 2, which needs 16 bytes of doubles where only 8 remain. Comparing with the
    // copy shows that a and the count, which come before the failure, are not left swapped.
    EXPECT_FALSE(SwapEndianBytesOfData(tree, bad));
    EXPECT_EQ(before, bad);
}

} // namespace serialized_file_round_trip_tests
