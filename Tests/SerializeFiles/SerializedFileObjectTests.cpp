/*
 * Checks how SerializedFile turns the entries of a file into objects, and what it returns and logs
 * when an entry is missing, destroyed, mistyped or damaged. Each test describes a file in a
 * HandMadeFile, opens it from memory through the fixture's Open, and then reads entries by file
 * ID. Entries mostly share the tree and bytes that StoredItem makes from one live SFItem, so a
 * test changes just the part it is about. Where logging matters, a LogCapture is set up after Open
 * and before the reads. Objects that come back belong to the test and are held in an ObjectHolder.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Tests/SerializeFiles/SerializedFileTestClasses.h"
#include "Tests/SerializeFiles/SerializedFileTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace serialized_file_object_tests
{
namespace
{
// The counter is static, so tests running in one process never share an ID: the first call gives
// 200002, the next 200004. A repeated ID would blur the IDToPointer checks, which look objects up
// by it.
int NextInstanceID()
{
    static int next = 200000;
    next += 2;
    return next;
}

struct ObjectDeleter
{
    void operator()(Object* object) const { delete object; }
};
// Owns what ReadObject and Produce return. A null result can be held too, since unique_ptr does
// not call its deleter on null.
typedef std::unique_ptr<Object, ObjectDeleter> ObjectHolder;

// SFItem's own tree and the data of an item labelled "stored".
struct StoredItem
{
    // Tree and data are taken from the same object, so they describe each other. The object itself
    // is gone when the constructor ends; only its tree and bytes remain.
    StoredItem()
    {
        ObjectHolder item(Object::Produce(kSFItemClassID));
        SFItem& sf = static_cast<SFItem&>(*item);
        sf.m_Label = "stored";
        sf.m_Values = {4, 5};
        GenerateTypeTree(*item, tree, kSerializedFileTypeTree);
        WriteObjectToVector(*item, data, 0);
    }

    TypeTree tree;
    std::vector<std::uint8_t> data;
};

class SerializedFileObjects : public testing::Test
{
protected:
    // Opens `made`; the bytes stay alive with the fixture.
    SerializedFile& Open(const HandMadeFile& made)
    {
        // The file is opened on a pointer into m_Bytes, so the built bytes go into the member
        // first and must not be changed while the file is in use.
        m_Bytes = made.Build();
        m_File.reset(new SerializedFile());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a reference. The name "objects" given here is
        // the one the expected log messages quote.
        EXPECT_TRUE(m_File->InitializeMemory("objects", m_Bytes.data(), static_cast<int>(m_Bytes.size()), 0))
            << m_File->GetLastError();
        return *m_File;
    }

    // gtest builds a new fixture for each test, so changes to these members do not carry over into
    // another test.
    StoredItem m_Item;
    std::vector<std::uint8_t> m_Bytes;
    // Declared after m_Bytes so that it is destroyed first: members go in reverse order, and the
    // file must not outlive the bytes it was opened on.
    std::unique_ptr<SerializedFile> m_File;
};
} // namespace

// Missing entries and entries destroyed while running give null silently; an
// entry the file itself marks destroyed is asked for only because something
// refers to it, so the file is damaged: reported once, with file and ID.
TEST_F(SerializedFileObjects, MissingAndDestroyedEntriesGiveNull)
{
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    made.AddObject(1, kSFItemClassID, kSFItemClassID, m_Item.data);
    made.AddObject(2, kSFItemClassID, kSFItemClassID, m_Item.data);
    // back() is the entry just added, so this marks file ID 2 only. It has to happen before Open,
    // which builds the bytes.
    made.objects.back().isDestroyed = 1;
    SerializedFile& file = Open(made);

    LogCapture log;
    EXPECT_EQ(nullptr, file.ReadObject(3, NextInstanceID(), kCreateObjectDefault));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_FALSE(file.IsAvailable(2));
    EXPECT_EQ(nullptr, file.ReadObject(2, NextInstanceID(), kCreateObjectDefault));
    EXPECT_EQ(nullptr, file.ReadObject(2, NextInstanceID(), kCreateObjectDefault));
    EXPECT_EQ(1, log.CountExact(
                     "The object with file ID 2 in 'objects' could not be loaded: the file marks it destroyed", kError))
        << log.Dump();
    EXPECT_TRUE(file.IsAvailable(1));
    EXPECT_TRUE(file.DestroyObject(1));
    EXPECT_FALSE(file.IsAvailable(1));
    EXPECT_EQ(nullptr, file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
    // Still the one message from ID 2: reading ID 1 after DestroyObject added nothing, unlike an
    // entry that was already marked in the file.
    EXPECT_EQ(1u, log.Count()) << log.Dump();
}

// DestroyObject on an ID with no entry returns false, yet it leaves a zeroed entry marked
// destroyed. That entry counts towards the highest ID, which goes from 0 to 12.
TEST_F(SerializedFileObjects, DestroyingAnUnknownIDMakesItUnavailable)
{
    HandMadeFile made;
    SerializedFile& file = Open(made);
    EXPECT_EQ(0, file.GetHighestID());
    EXPECT_FALSE(file.DestroyObject(12));
    EXPECT_FALSE(file.IsAvailable(12));
    EXPECT_EQ(12, file.GetHighestID());
    // The result of find is used unchecked, which relies on DestroyObject having added the entry
    // for 12.
    const SerializedFile::ObjectInfo& info = file.GetObjects().find(12)->second;
    EXPECT_EQ(0, info.byteStart);
    EXPECT_EQ(0, info.classID);
    EXPECT_EQ(1, info.isDestroyed);
}

TEST_F(SerializedFileObjects, AllFileIDsLeaveOutWhatCannotBeProduced)
{
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    made.AddObject(2, kSFItemClassID, kSFItemClassID, m_Item.data);
    made.AddObject(5, kSFUnregisteredClassID, kSFItemClassID, m_Item.data);
    made.AddObject(6, kSFAbstractClassID, kSFItemClassID, m_Item.data);
    made.AddObject(9, kSFItemClassID, kSFItemClassID, m_Item.data);
    made.AddObject(20, kSFItemClassID, kSFItemClassID, m_Item.data);
    made.objects.back().isDestroyed = 1;
    SerializedFile& file = Open(made);

    // The vector starts with -7 to show that GetAllFileIDs appends and keeps what the caller
    // already had.
    std::vector<int> ids(1, -7);
    file.GetAllFileIDs(ids);
    // Of the five entries, 5 (unregistered class), 6 (abstract class) and 20 (destroyed) are left
    // out.
    EXPECT_EQ(std::vector<int>({-7, 2, 9}), ids);
    // The highest ID covers entries the list leaves out, here the destroyed 20, and GetClassID
    // likewise still answers for 5.
    EXPECT_EQ(20, file.GetHighestID());
    EXPECT_EQ(kSFUnregisteredClassID, file.GetClassID(5));
}

// An entry whose class is neither the class its stored tree names nor derived
// from it (a flipped class ID) is refused instead of filled from another
// class's bytes; a class stored under its base class's tree still loads.
TEST_F(SerializedFileObjects, AClassThatIsNotItsStoredTypeIsReported)
{
    // Same layout as SFItem's tree, but the root is named after the base class. It is stored under
    // SFWide's ID, so entry 8 can load only if the check goes by the tree's name and not by the ID
    // it is filed under.
    TypeTree baseNamed = m_Item.tree;
    baseNamed.m_TypeName = "Object";
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    made.types.push_back(std::make_pair(kSFWideClassID, baseNamed));
    // AddObject takes the file ID, the object's class ID, the ID of its stored type, then the
    // data. Entry 7 claims SFWide over SFItem's tree; entry 8 claims SFItem over the tree named
    // Object.
    made.AddObject(7, kSFWideClassID, kSFItemClassID, m_Item.data);
    made.AddObject(8, kSFItemClassID, kSFWideClassID, m_Item.data);
    SerializedFile& file = Open(made);

    LogCapture log;
    EXPECT_EQ(nullptr, file.ReadObject(7, NextInstanceID(), kCreateObjectDefault));
    EXPECT_EQ(nullptr, file.ReadObject(7, NextInstanceID(), kCreateObjectDefault));
    EXPECT_EQ(1, log.CountExact("The object with file ID 7 in 'objects' could not be loaded: its class ID 231 (SFWide) "
                                "does not match its stored type (SFItem)",
                                kError))
        << log.Dump();
    EXPECT_EQ(1u, log.Count()) << log.Dump();

    ObjectHolder item(file.ReadObject(8, NextInstanceID(), kCreateObjectDefault));
    // ASSERT, because the next line dereferences the item and the test must stop here if it is
    // null.
    ASSERT_NE(nullptr, item);
    EXPECT_EQ("stored", static_cast<SFItem&>(*item).m_Label);
    EXPECT_EQ(1u, log.Count()) << log.Dump();
}

TEST_F(SerializedFileObjects, AClassThatCannotBeProducedIsReported)
{
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    made.AddObject(5, kSFUnregisteredClassID, kSFItemClassID, m_Item.data);
    made.AddObject(6, kSFAbstractClassID, kSFItemClassID, m_Item.data);
    SerializedFile& file = Open(made);

    LogCapture log;
    EXPECT_EQ(nullptr, file.ReadObject(5, NextInstanceID(), kCreateObjectDefault));
    EXPECT_EQ(nullptr, file.ReadObject(6, NextInstanceID(), kCreateObjectDefault));
    // Checked after one read of each entry and before the repeated read below, so these counts
    // cover a single attempt per class.
    EXPECT_EQ(1, log.CountExact("Could not produce class with ID 239", kError));
    EXPECT_EQ(1, log.CountExact("Could not produce class with ID 232", kError));
    // The file and the object are named once, however often the object is asked for.
    EXPECT_EQ(nullptr, file.ReadObject(5, NextInstanceID(), kCreateObjectDefault));
    EXPECT_EQ(1,
              log.CountExact(
                  "The object with file ID 5 in 'objects' could not be loaded: its class ID 239 is unknown or abstract",
                  kError))
        << log.Dump();
    EXPECT_EQ(1,
              log.CountExact(
                  "The object with file ID 6 in 'objects' could not be loaded: its class ID 232 is unknown or abstract",
                  kError))
        << log.Dump();
}

TEST_F(SerializedFileObjects, AnObjectWithoutAStoredTreeIsRefusedBeforeItIsMade)
{
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    // 999 matches no entry in made.types, so the object has a class that can be produced but no
    // tree to read it by.
    made.AddObject(1, kSFItemClassID, 999, m_Item.data);
    SerializedFile& file = Open(made);

    LogCapture log;
    const int instanceID = NextInstanceID();
    EXPECT_EQ(nullptr, file.ReadObject(1, instanceID, kCreateObjectDefault));
    // The instance ID is kept in a variable for this lookup: nothing may be registered under it
    // after a refused read.
    EXPECT_EQ(nullptr, Object::IDToPointer(instanceID));
    EXPECT_EQ(
        1, log.CountExact("The object with file ID 1 has no stored type tree for its type ID 999 in 'objects'", kError))
        << log.Dump();
    EXPECT_EQ(1u, log.Count());
    // No empty type entry is left behind for the missing ID.
    EXPECT_EQ(0u, file.GetTypes().count(999));
}

TEST_F(SerializedFileObjects, MatchingTreeReadsStreamedChangedTreeReadsSafe)
{
    TypeTree changed = m_Item.tree;
    // A different version is enough to make the stored tree differ from SFItem's current one,
    // while the bytes stay readable by both.
    changed.m_Version = 2;
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    // Type IDs need not equal class IDs. Filing the changed tree under 1230 lets one file hold two
    // trees for the same class, one for each way of reading.
    made.types.push_back(std::make_pair(1230, changed));
    made.AddObject(1, kSFItemClassID, kSFItemClassID, m_Item.data);
    made.AddObject(2, kSFItemClassID, 1230, m_Item.data);
    SerializedFile& file = Open(made);

    LogCapture log;
    ObjectHolder streamed(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, streamed);
    // LastReadKind tells of the latest read only, so it is checked before the next ReadObject.
    EXPECT_EQ("streamed", LastReadKind());
    EXPECT_EQ("stored", static_cast<SFItem&>(*streamed).m_Label);
    EXPECT_TRUE(file.GetTypes().find(kSFItemClassID)->second.IsCompatible());

    ObjectHolder safe(file.ReadObject(2, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, safe);
    EXPECT_EQ("safe", LastReadKind());
    EXPECT_EQ("stored", static_cast<SFItem&>(*safe).m_Label);
    EXPECT_EQ(std::vector<std::int32_t>({4, 5}), static_cast<SFItem&>(*safe).m_Values);
    EXPECT_FALSE(file.GetTypes().find(1230)->second.IsCompatible());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(SerializedFileObjects, TheProducedObjectTakesTheGivenInstanceID)
{
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    made.AddObject(1, kSFItemClassID, kSFItemClassID, m_Item.data);
    SerializedFile& file = Open(made);
    const int instanceID = NextInstanceID();
    ObjectHolder object(file.ReadObject(1, instanceID, kCreateObjectDefault));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(instanceID, object->GetInstanceID());
    EXPECT_EQ(object.get(), Object::IDToPointer(instanceID));
    // Reading registers the object under its instance ID but does not by itself make it
    // persistent.
    EXPECT_FALSE(object->IsPersistent());
}

TEST_F(SerializedFileObjects, StreamedSizeMismatchIsLoggedAndTheObjectKept)
{
    std::vector<std::uint8_t> longer = m_Item.data;
    // Eight spare zero bytes at the end: the streamed read consumes the original data and stops 8
    // bytes short of the entry's size.
    longer.insert(longer.end(), 8, 0);
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    made.AddObject(1, kSFItemClassID, kSFItemClassID, longer);
    SerializedFile& file = Open(made);

    LogCapture log;
    ObjectHolder object(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ("stored", static_cast<SFItem&>(*object).m_Label);
    // The system's words, then which object of which file.
    EXPECT_EQ(1, log.CountExact("position - info.byteStart != info.byteSize in the object with file ID 1 (SFItem) of "
                                "'objects'",
                                kError));
    EXPECT_EQ(1u, log.Count()) << log.Dump();
}

// The same eight spare bytes as in the streamed test, but with a changed tree. A safe read is not
// held to using up the whole entry, so nothing is logged.
TEST_F(SerializedFileObjects, SafeReadOfLessThanTheObjectIsNormal)
{
    TypeTree changed = m_Item.tree;
    changed.m_Version = 2;
    std::vector<std::uint8_t> longer = m_Item.data;
    longer.insert(longer.end(), 8, 0);
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, changed));
    made.AddObject(1, kSFItemClassID, kSFItemClassID, longer);
    SerializedFile& file = Open(made);

    LogCapture log;
    ObjectHolder object(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ("safe", LastReadKind());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(SerializedFileObjects, DamagedObjectDataIsConfinedToTheObject)
{
    // m_Values' count claims far more elements than the object holds.
    std::vector<std::uint8_t> damaged = m_Item.data;
    const int countPosition = 8 + 4 + 8; // m_Count, two bools and padding, then "stored" padded
    // Makes sure the offset, 20, really is the low byte of the count of 2. If SFItem's layout
    // changes, the test stops here instead of damaging some other field.
    ASSERT_EQ(2, damaged[countPosition]);
    // Sets the top byte of the little-endian count, turning 2 into 0x40000002, over a billion
    // elements.
    damaged[countPosition + 3] = 0x40;
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    made.AddObject(1, kSFItemClassID, kSFItemClassID, damaged);
    made.AddObject(2, kSFItemClassID, kSFItemClassID, m_Item.data);
    SerializedFile& file = Open(made);

    LogCapture log;
    ObjectHolder object(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, object);
    EXPECT_TRUE(static_cast<SFItem&>(*object).m_Values.empty());
    EXPECT_TRUE(log.Contains("The file 'none' is corrupted!")) << log.Dump();

    // The next object reads as if nothing happened.
    log.Clear();
    ObjectHolder next(file.ReadObject(2, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(std::vector<std::int32_t>({4, 5}), static_cast<SFItem&>(*next).m_Values);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// Unlike a wrong class or a missing tree, a bad range does not give null: the object is made and
// returned with an empty label, and the corruption is logged.
TEST_F(SerializedFileObjects, ObjectRangesOutsideTheFileAreRefusedByTheReader)
{
    HandMadeFile made;
    made.types.push_back(std::make_pair(kSFItemClassID, m_Item.tree));
    made.AddObject(1, kSFItemClassID, kSFItemClassID, m_Item.data);
    // AddObject fills in the entry, then one field is overwritten: a start of 1073741824 lies far
    // past the end, -8 lies before the beginning, and the third entry has a negative size.
    made.objects.back().byteStart = 1 << 30;
    made.AddObject(2, kSFItemClassID, kSFItemClassID, m_Item.data);
    made.objects.back().byteStart = -8;
    made.AddObject(3, kSFItemClassID, kSFItemClassID, m_Item.data);
    made.objects.back().byteSize = -1;
    SerializedFile& file = Open(made);

    for (int fileID = 1; fileID <= 3; fileID++)
    {
        SCOPED_TRACE(fileID);
        // A new capture on each pass, so every one of the three entries has to log its own
        // corruption message.
        LogCapture log;
        ObjectHolder object(file.ReadObject(fileID, NextInstanceID(), kCreateObjectDefault));
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(log.Contains("is corrupted!")) << log.Dump();
        EXPECT_EQ("", static_cast<SFItem&>(*object).m_Label);
    }
}

} // namespace serialized_file_object_tests
