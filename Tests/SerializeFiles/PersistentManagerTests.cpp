/*
 * Exercises the persistent manager from files on disk and in memory: how instance IDs are handed
 * out, when objects are read and awoken, and what happens to missing, damaged or altered files. A
 * typical test writes its files, creates the manager, loads by path and file ID, and compares
 * values, IDs and the shared event list. The expected numbers follow from one rule: a new manager
 * gives 2, 4, 6 and so on to path and file ID pairs in the order they are first mentioned. Adding
 * an earlier lookup or load to a test therefore shifts the IDs it expects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/SerializeFiles/Remapper.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/SerializeFiles/PersistentManagerTestSupport.h"

namespace
{
typedef std::vector<std::string> Events;

// Expected events go through the same formatter as recorded ones, so a change of wording cannot
// make them disagree.
std::string E(const char* what, int instanceID, int mode = -1)
{
    return PMTestObject::Event(what, instanceID, mode);
}
} // namespace

TEST_F(PersistentManagerTest, FollowingAReferenceLoadsTheObjectAndHandsOutIDsInOrderOfFirstMention)
{
    WriteTwoFileScene();
    CreateManager();
    LogCapture log;

    // Asking for an ID binds the pair without reading the object, so the next line still finds
    // nothing in memory.
    EXPECT_EQ(2, m_Manager->GetInstanceIDFromPathAndFileID("a.asset", 1));
    EXPECT_EQ(nullptr, Object::IDToPointer(2));

    PMTestObject* a1 = Load(2);
    ASSERT_NE(nullptr, a1);
    EXPECT_EQ(2, a1->GetInstanceID());
    EXPECT_EQ(10, a1->m_Value);
    // Transferred in field order: the local reference is mentioned first.
    EXPECT_EQ(4, a1->m_Local.GetInstanceID());
    // The external reference is mentioned after the local one, which has taken 4.
    EXPECT_EQ(6, a1->m_External.GetInstanceID());
    EXPECT_TRUE(a1->IsPersistent());
    EXPECT_EQ(0, a1->GetDirtyMarks());
    // One production and one awake call; the two references bound on the way add no events.
    EXPECT_EQ((Events{E("produce", 2), E("awake", 2, kDidLoadFromDisk)}), PMTestObject::ms_Events);
    // References are bound, not loaded.
    EXPECT_EQ(nullptr, Object::IDToPointer(4));
    EXPECT_EQ(nullptr, Object::IDToPointer(6));

    PMTestObject* b1 = Load(6);
    ASSERT_NE(nullptr, b1);
    EXPECT_EQ(30, b1->m_Value);
    // The next free ID, because b.asset's file ID 2 is first mentioned while b1 is read.
    EXPECT_EQ(8, b1->m_Local.GetInstanceID());
    EXPECT_EQ(0, b1->m_External.GetInstanceID());
    EXPECT_EQ("b.asset", m_Manager->GetPathName(6));
    // A bound ID has a path name even while its object is not loaded.
    EXPECT_EQ("b.asset", m_Manager->GetPathName(8));
    EXPECT_EQ("a.asset", m_Manager->GetPathName(4));
    // 10 would be the next ID but has not been handed out, so it has no path.
    EXPECT_EQ("", m_Manager->GetPathName(10));

    PMTestObject* a2 = Load(4);
    ASSERT_NE(nullptr, a2);
    EXPECT_EQ(20, a2->m_Value);
    EXPECT_EQ(40, Load(8)->m_Value);

    // The same pair always gives the same ID; a live object is not read twice.
    EXPECT_EQ(4, m_Manager->GetInstanceIDFromPathAndFileID("a.asset", 2));
    EXPECT_EQ(8, m_Manager->GetInstanceIDFromPathAndFileID("b.asset", 2));
    // The live object is returned as it is. The event count below would exceed 8 if it were read
    // again.
    EXPECT_EQ(a1, m_Manager->ReadObject(2));
    // Four objects have been loaded, with two events each.
    EXPECT_EQ(8u, PMTestObject::ms_Events.size());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(PersistentManagerTest, AnObjectLoadedFromInsideAnAwakeCallConvertsReferencesAgainstItsOwnFile)
{
    WriteTwoFileScene();
    CreateManager();
    // From here a read of a.asset is still running its awake call when the read of b.asset starts.
    PMTestObject::ms_FollowExternalOnAwake = true;

    PMTestObject* a1 = Load(m_Manager->GetInstanceIDFromPathAndFileID("a.asset", 1));
    ASSERT_NE(nullptr, a1);
    // Object 6 is produced only after "awake 2", which shows that it was loaded from inside that
    // call.
    EXPECT_EQ(
        (Events{E("produce", 2), E("awake", 2, kDidLoadFromDisk), E("produce", 6), E("awake", 6, kDidLoadFromDisk)}),
        PMTestObject::ms_Events);
    // Live does not load, so finding the object proves that the awake call already did.
    PMTestObject* b1 = Live(6);
    ASSERT_NE(nullptr, b1);
    // b1's local reference names b.asset's file ID 2, not a.asset's.
    EXPECT_EQ(8, b1->m_Local.GetInstanceID());
    EXPECT_EQ("b.asset", m_Manager->GetPathName(8));
    EXPECT_EQ(40, Load(8)->m_Value);
    // No path stays active once both the inner and the outer read have ended.
    EXPECT_EQ(-1, m_Manager->GetActivePathID());
}

TEST_F(PersistentManagerTest, PathNamesThatDifferOnlyInCaseAreOneFile)
{
    // a.asset stores its external name as "B.Asset", while the file on disk is called "b.asset".
    WriteTwoFileScene("B.Asset");
    CreateManager();

    // This lookup comes first so that "b.asset" is the spelling the manager keeps. It takes ID 2,
    // and a1 then gets 4.
    const int b1ID = m_Manager->GetInstanceIDFromPathAndFileID("b.asset", 1);
    PMTestObject* a1 = Load(m_Manager->GetInstanceIDFromPathAndFileID("a.asset", 1));
    ASSERT_NE(nullptr, a1);
    EXPECT_EQ(a1->GetInstanceID(), m_Manager->GetInstanceIDFromPathAndFileID("A.ASSET", 1));
    // The file names "B.Asset".
    EXPECT_EQ(b1ID, a1->m_External.GetInstanceID());
    // Four spellings have been used for two files.
    EXPECT_EQ(2, m_Manager->GetPathCount());
    // The name keeps the case of its first insertion, which is what is opened.
    EXPECT_EQ("b.asset", m_Manager->PathIDToPathName(m_Manager->InsertPathName("B.ASSET", false)));
    EXPECT_EQ("a.asset", m_Manager->GetPathName(a1->GetInstanceID()));
    ASSERT_NE(nullptr, Load(b1ID));
    EXPECT_EQ(30, Live(b1ID)->m_Value);
}

TEST_F(PersistentManagerTest, UnloadingAStreamAndReadingAgainKeepsTheInstanceIDs)
{
    WriteTwoFileScene();
    CreateManager();

    PMTestObject* a1 = Load(m_Manager->GetInstanceIDFromPathAndFileID("a.asset", 1));
    ASSERT_NE(nullptr, a1);
    const int pathID = m_Manager->InsertPathName("a.asset", false);
    // Reading a1 opened the stream. Without this check the test could pass with nothing to unload.
    ASSERT_TRUE(m_Manager->IsStreamOpen(pathID));

    // The other spelling must reach the same stream.
    m_Manager->UnloadStream("A.Asset");
    EXPECT_FALSE(m_Manager->IsStreamOpen(pathID));

    // Objects never loaded come back under the IDs references already hold...
    PMTestObject* a2 = Load(4);
    // ID 4 was bound by a1's local reference before the unload, and reading it opens the file
    // again.
    ASSERT_NE(nullptr, a2);
    EXPECT_EQ(20, a2->m_Value);

    // ...and so do objects whose memory was released without unbinding them.
    delete a1;
    // Loading object 4 reopened the stream, so it is closed again to make the next load start from
    // the file.
    m_Manager->UnloadStream("a.asset");
    PMTestObject* again = Load(2);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(10, again->m_Value);
    EXPECT_EQ(4, again->m_Local.GetInstanceID());
    EXPECT_EQ(6, again->m_External.GetInstanceID());
    // Only 2, 4 and 6 are in use. A reload that handed out new IDs would raise this number.
    EXPECT_EQ(6, m_Manager->GetRemapper().GetHighestInstanceID());

    // Unloading a path that was never inserted inserts nothing.
    m_Manager->UnloadStream("never.asset");
    // A lookup without insertion gives -1 for an unknown name.
    EXPECT_EQ(-1, m_Manager->InsertPathName("never.asset", false));
}

TEST_F(PersistentManagerTest, MemoryStreamsKeepTheirIDsAcrossUnloadAndReload)
{
    // Made before the manager exists and kept for the whole test, because the same bytes are
    // loaded twice.
    const std::vector<std::uint8_t> bytes = WritePMTestFileToMemory({{1, 11, 2, "", 0}, {2, 22, 0, "", 0}});
    ASSERT_FALSE(bytes.empty());
    CreateManager();

    ASSERT_TRUE(m_Manager->LoadMemoryStream("CAB-one", bytes.data(), static_cast<int>(bytes.size())));
    // An open path keeps its file.
    EXPECT_FALSE(m_Manager->LoadMemoryStream("cab-ONE", bytes.data(), static_cast<int>(bytes.size())));
    // A null list with count -1 asks for the whole file. File ID 1 takes 2 and its local reference
    // takes 4.
    ASSERT_EQ(0, m_Manager->LoadFileCompletely("CAB-one", nullptr, -1));
    EXPECT_EQ(11, Live(2)->m_Value);
    EXPECT_EQ(22, Live(4)->m_Value);

    std::set<int> loaded;
    m_Manager->GetLoadedObjectIDsAtPath("cab-one", loaded);
    EXPECT_EQ((std::set<int>{2, 4}), loaded);
    // The loop walks the returned set, not the manager's own records, so deleting objects does not
    // disturb it.
    for (std::set<int>::const_iterator i = loaded.begin(); i != loaded.end(); ++i)
        delete Object::IDToPointer(*i);
    m_Manager->UnloadStream("CAB-one");

    ASSERT_TRUE(m_Manager->LoadMemoryStream("CAB-one", bytes.data(), static_cast<int>(bytes.size())));
    // The pair was bound before the unload, and the reloaded stream finds that binding again.
    EXPECT_EQ(2, m_Manager->GetInstanceIDFromPathAndFileID("CAB-one", 1));
    EXPECT_EQ(4, Load(2)->m_Local.GetInstanceID());

    // A buffer that is no serialized file leaves the path without a file.
    const std::vector<std::uint8_t> junk(8, 0);
    // Loading is refused and returns false, and the lookup below confirms that no file object is
    // left behind.
    EXPECT_FALSE(m_Manager->LoadMemoryStream("junk", junk.data(), static_cast<int>(junk.size())));
    EXPECT_EQ(nullptr, m_Manager->GetSerializedFileInternal("junk"));
}

TEST_F(PersistentManagerTest, ADestroyedLoadedObjectIsNotReadAgain)
{
    WriteTwoFileScene();
    CreateManager();
    const int a2ID = m_Manager->GetInstanceIDFromPathAndFileID("a.asset", 2);
    PMTestObject* a2 = Load(a2ID);
    ASSERT_NE(nullptr, a2);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(a2ID));

    // Unlike a plain delete, after which the object can be read again under its ID, this also
    // removes the binding and the file entry.
    DestroyObject(a2);

    EXPECT_EQ(nullptr, Object::IDToPointer(a2ID));
    // Following the old ID must not bring the object back from disk.
    EXPECT_EQ(nullptr, Load(a2ID));
    EXPECT_FALSE(IsObjectAvailable(a2ID));
    EXPECT_EQ("", m_Manager->GetPathName(a2ID));
    // The file entry is gone too: a new mention gets a new ID that loads nothing.
    const int newID = m_Manager->GetInstanceIDFromPathAndFileID("a.asset", 2);
    // The old ID is not reused for the pair, so references that still hold it cannot come to mean
    // something else.
    EXPECT_NE(a2ID, newID);
    EXPECT_EQ(nullptr, Load(newID));
    EXPECT_EQ(-1, m_Manager->GetSerializedClassID(newID));
    // A removed entry is no error: the load of the whole file still returns 0.
    EXPECT_EQ(0, m_Manager->LoadFileCompletely("a.asset", nullptr, -1));
    std::vector<int> fileIDs;
    m_Manager->GetAllFileIDs("a.asset", fileIDs);
    // The list of file IDs reflects the removal although the file on disk was not changed.
    EXPECT_EQ(std::vector<int>{1}, fileIDs);
}

// For each mode the object itself stays in memory; the modes differ in whether the file entry can
// be read again and whether the pair keeps its ID.
TEST_F(PersistentManagerTest, UnpersistModesUnbindDestroyOrReserve)
{
    struct Case
    {
        UnpersistMode mode;
        const char* path;
        // Whether asking for the pair again under a new ID finds data: true for m0, whose entry
        // stays, and false for m1, whose entry is gone.
        bool entryStaysLoadable;
        // True for the reserving mode alone, where the pair gets its old ID back.
        bool sameIDForThePair;
    };
    const Case cases[] = {
        {kDontDestroyFromFile, "m0", true, false},
        {kDestroyFromFileUnpersist, "m1", false, false},
        {kDestroyFromFileAndReserveInstanceID, "m2", false, true},
    };
    // Each mode gets its own file, so entries removed by one case cannot affect the next.
    for (const Case& c : cases)
        WriteDataFile(c.path, {{1, 10, 0, "", 0}, {2, 20, 0, "", 0}});
    CreateManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const int id = m_Manager->GetInstanceIDFromPathAndFileID(c.path, 2);
        PMTestObject* object = Load(id);
        ASSERT_NE(nullptr, object);

        m_Manager->MakeObjectUnpersistent(id, c.mode);
        EXPECT_EQ(object, Object::IDToPointer(id));
        EXPECT_FALSE(object->IsPersistent());
        // The remapper gives -1 for an instance ID that is not bound to a path.
        EXPECT_EQ(-1, m_Manager->GetRemapper().GetPathID(id));

        const int again = m_Manager->GetInstanceIDFromPathAndFileID(c.path, 2);
        EXPECT_EQ(c.sameIDForThePair, again == id);
        // With the same ID the load would just return the object still in memory and say nothing
        // about the file, so the reread is made for new IDs only.
        if (!c.sameIDForThePair)
        {
            PMTestObject* reread = Load(again);
            EXPECT_EQ(c.entryStaysLoadable, reread != nullptr);
            if (reread != nullptr)
            {
                EXPECT_EQ(20, reread->m_Value);
            }
        }
    }

    // An object made at run time is not the manager's business.
    PMTestObject* runtime = new PMTestObject(kCreateObjectDefault);
    // Counted first, because the loop above leaves bindings behind and the total is not zero.
    const size_t bindings = m_Manager->GetRemapper().GetInstanceToFile().size();
    m_Manager->MakeObjectUnpersistent(runtime->GetInstanceID(), kDestroyFromFileAndReserveInstanceID);
    EXPECT_EQ(bindings, m_Manager->GetRemapper().GetInstanceToFile().size());
    // Asking for m2's pair again used up its reservation, and the call above must not add one for
    // an object without a file.
    EXPECT_TRUE(m_Manager->GetRemapper().GetReserved().empty());
    EXPECT_EQ(runtime, Object::IDToPointer(runtime->GetInstanceID()));
    // TearDown collects only positive IDs, so the test destroys its run-time object itself.
    DestroyObject(runtime);
}

TEST_F(PersistentManagerTest, LoadFileCompletelyAwakesEachObjectBeforeReadingTheNext)
{
    // File ID 1 refers to 5, which comes last in the file. The IDs thus follow the order of
    // mention and the events the order of the file.
    WriteDataFile("scene", {{1, 1, 5, "", 0}, {2, 2, 0, "", 0}, {5, 5, 0, "", 0}});
    CreateManager();

    // The load prints a timing line; capturing it allows the check below and keeps it out of the
    // test output.
    StdoutCapture output;
    EXPECT_EQ(0, m_Manager->LoadFileCompletely("scene", nullptr, -1));
    const std::string printed = output.Stop();

    // File ID 1 gets 2; reading it mentions file ID 5 (4); file ID 2 gets 6.
    EXPECT_EQ((Events{E("produce", 2), E("awake", 2, kDidLoadFromDisk), E("produce", 6),
                      E("awake", 6, kDidLoadFromDisk), E("produce", 4), E("awake", 4, kDidLoadFromDisk)}),
              PMTestObject::ms_Events);
    // Instance ID 4 belongs to file ID 5, mentioned by the first object, and not to the second
    // object read.
    EXPECT_EQ(5, Live(4)->m_Value);
    EXPECT_EQ(4, Live(2)->m_Local.GetInstanceID());
    EXPECT_TRUE(Live(6)->IsPersistent());
    EXPECT_NE(std::string::npos, printed.find("\n\nEnd Load File completely ")) << printed;
    EXPECT_EQ(-1, m_Manager->GetActivePathID());
    EXPECT_EQ(3, m_Manager->CountObjectIDsAtPath("scene"));

    // Objects in memory are skipped.
    PMTestObject::ms_Events.clear();
    // Another spelling of the path finds the same file, and 0 is returned although nothing is left
    // to read.
    EXPECT_EQ(0, m_Manager->LoadFileCompletely("SCENE", nullptr, -1));
    EXPECT_TRUE(PMTestObject::ms_Events.empty());
}

TEST_F(PersistentManagerTest, LoadFileCompletelyOfAListLoadsOnlyThatListInItsOrder)
{
    WriteDataFile("scene", {{1, 1, 0, "", 0}, {2, 2, 0, "", 0}, {3, 3, 0, "", 0}});
    CreateManager();
    // Neither sorted nor complete: 3 takes ID 2, 1 takes 4, and 7, which the file does not
    // contain, takes 6. File ID 2 is left out and is not loaded.
    const int fileIDs[] = {3, 1, 7};
    // A missing entry in the list does not make the call fail.
    EXPECT_EQ(0, m_Manager->LoadFileCompletely("scene", fileIDs, 3));
    EXPECT_EQ(
        (Events{E("produce", 2), E("awake", 2, kDidLoadFromDisk), E("produce", 4), E("awake", 4, kDidLoadFromDisk)}),
        PMTestObject::ms_Events);
    // The value equals the file ID, so 3 under instance ID 2 shows that the list's order was
    // followed.
    EXPECT_EQ(3, Live(2)->m_Value);
    EXPECT_EQ(1, Live(4)->m_Value);
    // The missing file ID 7 was bound (6) but produced nothing.
    EXPECT_EQ(nullptr, Object::IDToPointer(6));
    EXPECT_FALSE(m_Manager->IsObjectAvailable(6));
}

TEST_F(PersistentManagerTest, LoadFileCompletelyPrintsTheElapsedMilliseconds)
{
    WriteDataFile("scene", {{1, 1, 0, "", 0}});
    CreateManager();
    struct SteppingTime : LoadTiming
    {
        int calls = 0;
        // The first call gives the start time and later ones the end time: 5.0125 - 5.0 is 0.0125
        // seconds, printed as 12.500000 milliseconds.
        double TimeSinceStartup() override { return calls++ == 0 ? 5.0 : 5.0125; }
    } steppingTime;
    // Declared after the clock it installs, so it is destroyed before the clock goes out of scope.
    ScopedService<LoadTiming> timing(&steppingTime);

    StdoutCapture output;
    EXPECT_EQ(0, m_Manager->LoadFileCompletely("scene", nullptr, -1));
    EXPECT_EQ("\n\nEnd Load File completely 12.500000\n\n", output.Stop());
}

TEST_F(PersistentManagerTest, LoadFileCompletelyOfAMissingFileReturnsOneAndPrintsNothing)
{
    CreateManager();
    LogCapture log;
    StdoutCapture output;
    // A missing file is reported by the return value alone: no log entry, no timing line and no
    // path left active.
    EXPECT_EQ(1, m_Manager->LoadFileCompletely("missing", nullptr, -1));
    EXPECT_EQ("", output.Stop());
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(-1, m_Manager->GetActivePathID());
}

// A damaged file is named with the reason it was refused, once however often
// it is asked for; damaged metadata, which the file reports itself, is not
// reported twice.
TEST_F(PersistentManagerTest, ARefusedFileIsReportedOnceWithItsReason)
{
    // Both files come from the same recipe and so have the same length, which the expected message
    // below relies on.
    WriteDataFile("truncated", {{1, 1, 0, "", 0}});
    WriteDataFile("metadata", {{1, 1, 0, "", 0}});
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, DataPath("truncated")));
    // With one byte missing, the length recorded in the header no longer matches the file.
    TempFolder::WriteFile(DataPath("truncated"), bytes.substr(0, bytes.size() - 1));
    // The metadata's last byte is the trailing name's NUL.
    ASSERT_TRUE(ReadStringFromFile(&bytes, DataPath("metadata")));
    // The length stays the same, so the header check passes and the damage shows only when the
    // metadata is parsed.
    bytes.back() = 'x';
    TempFolder::WriteFile(DataPath("metadata"), bytes);
    CreateManager();

    LogCapture log;
    StdoutCapture output;
    // Each attempt must fail with 1, while the log entry for the truncated file must not be
    // repeated.
    for (int attempt = 0; attempt < 3; attempt++)
    {
        EXPECT_EQ(1, m_Manager->LoadFileCompletely("truncated", nullptr, -1));
        EXPECT_EQ(1, m_Manager->LoadFileCompletely("metadata", nullptr, -1));
    }
    output.Stop();
    // By now bytes holds the metadata file, whose size equals the length of the truncated file
    // before its last byte was cut.
    EXPECT_EQ(1, log.CountExact("The serialized file '" + DataPath("truncated") +
                                    "' could not be opened: The header's file size " + std::to_string(bytes.size()) +
                                    " differs from the file's length " + std::to_string(bytes.size() - 1),
                                kError))
        << log.Dump();
    // The metadata parser has already named this file, so the general message must stay away.
    EXPECT_FALSE(log.Contains("'" + DataPath("metadata") + "' could not be opened")) << log.Dump();
    EXPECT_TRUE(log.Contains("Invalid metadata in the serialized file '" + DataPath("metadata") + "'")) << log.Dump();
}

TEST_F(PersistentManagerTest, CheckConsistencyRunsBeforeAwakeOnlyWithTheOption)
{
    const struct
    {
        int options;
        Events events;
    } cases[] = {
        {0, {E("produce", 2), E("awake", 2, kDidLoadFromDisk)}},
        {kCheckConsistencyAfterLoad, {E("produce", 2), E("consistency", 2), E("awake", 2, kDidLoadFromDisk)}},
    };
    // Written once before the loop, because WriteDataFile insists that no manager exists.
    WriteDataFile("scene", {{1, 1, 0, "", 0}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        // Also empties the event list, so each case compares only its own events.
        CreateManager(c.options);
        EXPECT_EQ(c.options, m_Manager->GetOptions());
        ASSERT_NE(nullptr, Load(m_Manager->GetInstanceIDFromPathAndFileID("scene", 1)));
        EXPECT_EQ(c.events, PMTestObject::ms_Events);
        // The next case's manager hands out ID 2 again, so the object holding it must go first.
        delete Object::IDToPointer(2);
        delete m_Manager;
        // Cleared so that TearDown does not delete the same manager a second time.
        m_Manager = nullptr;
    }
}

TEST_F(PersistentManagerTest, MatchingLayoutsReadStreamedAndChangedLayoutsReadByName)
{
    // File ID 1 in the running layout; file ID 2 in the older one, whose
    // reference is stored as (file index 0, file ID 1).
    std::vector<std::uint8_t> oldData;
    TypeTree oldTree;
    {
        PMTestOldLayout old(kCreateObjectDefault);
        old.m_Local.SetInstanceID(1);
        old.m_Retired = 99;
        old.m_Value = 77;
        // The tree describes the old field order, and the data below is written in that same
        // order; together they form one stored layout.
        GenerateTypeTree(old, oldTree, kSerializedFileTypeTree);
        WriteObjectToVector(old, oldData, kReadWriteFromSerializedFile);
    }
    {
        SerializedFileWriter writer;
        PMTestObject* current = new PMTestObject(kCreateObjectDefault);
        current->m_Value = 5;
        ASSERT_EQ(1, writer.AddObject(*current, 1));
        // The type table is keyed by this ID. One that differs from the class's own lets both
        // layouts of PMTestObject stand in a single file.
        const int kOldTypeID = 9250;
        // The entry names the current class, so a PMTestObject is produced, but its data is
        // described by the old tree.
        ASSERT_EQ(2, writer.AddObjectData(PMTestObject::GetClassIDStatic(), oldTree, oldData, 2, kOldTypeID));
        ASSERT_TRUE(writer.WriteToFile(DataPath("mixed"), SerializedFileWriter::kLittleEndian));
        delete current;
    }
    CreateManager();
    LogCapture log;

    PMTestObject* streamed = Load(m_Manager->GetInstanceIDFromPathAndFileID("mixed", 1));
    ASSERT_NE(nullptr, streamed);
    EXPECT_EQ(5, streamed->m_Value);
    // The streamed reader does not reset the object first.
    EXPECT_EQ((Events{E("produce", 2), E("awake", 2, kDidLoadFromDisk)}), PMTestObject::ms_Events);

    // Emptied so that the second load is compared on its own.
    PMTestObject::ms_Events.clear();
    PMTestObject* matched = Load(m_Manager->GetInstanceIDFromPathAndFileID("mixed", 2));
    ASSERT_NE(nullptr, matched);
    // The reset between production and awake marks the name-matching reader; the streamed load
    // above has none.
    EXPECT_EQ((Events{E("produce", 4), E("reset", 4), E("awake", 4, kDidLoadFromDisk)}), PMTestObject::ms_Events);
    // m_Value is stored last in the old layout, after the retired 99. Reading by position would
    // not give 77.
    EXPECT_EQ(77, matched->m_Value);
    // File index 0 means the same file, so file ID 1 resolves to the object already loaded as 2.
    EXPECT_EQ(2, matched->m_Local.GetInstanceID());
    // The old layout has no such field, so the reference stays null.
    EXPECT_EQ(0, matched->m_External.GetInstanceID());

    SerializedFile* file = m_Manager->GetSerializedFileInternal("mixed");
    ASSERT_NE(nullptr, file);
    // Compatibility is decided per type: the running layout is streamed, while 9250 has to be
    // matched by name.
    EXPECT_TRUE(file->GetTypes().at(PMTestObject::GetClassIDStatic()).IsCompatible());
    EXPECT_FALSE(file->GetTypes().at(9250).IsCompatible());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(PersistentManagerTest, ByteSwappedFilesLoadTheSameObjects)
{
    // Four different bytes expose a missing swap: 0x01020304 would be read as 0x04030201. The
    // negative value checks the sign as well.
    ASSERT_TRUE(WritePMTestFile(DataPath("big"), {{1, 0x01020304, 2, "", 0}, {2, -7, 0, "", 0}},
                                SerializedFileWriter::kBigEndian));
    CreateManager();
    ASSERT_EQ(0, m_Manager->LoadFileCompletely("big", nullptr, -1));
    ASSERT_NE(nullptr, m_Manager->GetSerializedFileInternal("big"));
    EXPECT_TRUE(m_Manager->GetSerializedFileInternal("big")->ShouldSwapBytes());
    EXPECT_EQ(0x01020304, Live(2)->m_Value);
    // The reference is stored as integers too, so it resolves to file ID 2 only if they were
    // swapped.
    EXPECT_EQ(4, Live(2)->m_Local.GetInstanceID());
    EXPECT_EQ(-7, Live(4)->m_Value);
}

TEST_F(PersistentManagerTest, StoredReferencesWithFileIDZeroOrAnUnknownFileIndexAreNull)
{
    // m_Value, then m_Local as (file index 3, file ID 1) in a file without
    // externals, then m_External as (file index 1, file ID 0).
    std::vector<std::uint8_t> data;
    // Five 32-bit words: 12 for the value, the pair (3, 1) for m_Local and the pair (1, 0) for
    // m_External.
    const std::int32_t words[] = {12, 3, 1, 1, 0};
    data.resize(sizeof(words));
    std::memcpy(data.data(), words, sizeof(words));
    TypeTree tree;
    {
        // The prototype supplies only the layout; the data words are written by hand to hold
        // references that cannot be resolved.
        PMTestObject prototype(kCreateObjectDefault);
        GenerateTypeTree(prototype, tree, kSerializedFileTypeTree);
    }
    {
        SerializedFileWriter writer;
        ASSERT_EQ(1, writer.AddObjectData(PMTestObject::GetClassIDStatic(), tree, data, 1));
        ASSERT_TRUE(writer.WriteToFile(DataPath("odd"), SerializedFileWriter::kLittleEndian));
    }
    CreateManager();
    PMTestObject* object = Load(m_Manager->GetInstanceIDFromPathAndFileID("odd", 1));
    ASSERT_NE(nullptr, object);
    // The value shows that the object was read normally although both of its references were
    // dropped.
    EXPECT_EQ(12, object->m_Value);
    EXPECT_EQ(0, object->m_Local.GetInstanceID());
    EXPECT_EQ(0, object->m_External.GetInstanceID());
    // Only the object itself received an ID, so the unresolvable references were turned to null
    // without binding anything.
    EXPECT_EQ(2, m_Manager->GetRemapper().GetHighestInstanceID());
}

TEST_F(PersistentManagerTest, EntriesOfClassesThatCannotBeProducedAreNotAvailable)
{
    TypeTree tree;
    std::vector<std::uint8_t> data;
    {
        PMTestObject prototype(kCreateObjectDefault);
        // Both entries share PMTestObject's layout and data, so their class ID is the one thing
        // that sets them apart.
        GenerateTypeTree(prototype, tree, kSerializedFileTypeTree);
        WriteObjectToVector(prototype, data, kReadWriteFromSerializedFile);
    }
    {
        SerializedFileWriter writer;
        ASSERT_EQ(1, writer.AddObjectData(PMTestAbstract::GetClassIDStatic(), tree, data, 1));
        ASSERT_EQ(2, writer.AddObjectData(PMTestObject::GetClassIDStatic(), tree, data, 2));
        ASSERT_TRUE(writer.WriteToFile(DataPath("abstract"), SerializedFileWriter::kLittleEndian));
    }
    CreateManager();
    LogCapture log;
    const int abstractID = m_Manager->GetInstanceIDFromPathAndFileID("abstract", 1);
    const int concreteID = m_Manager->GetInstanceIDFromPathAndFileID("abstract", 2);
    // Availability takes into account whether the class can be produced, not just whether the
    // entry exists.
    EXPECT_FALSE(m_Manager->IsObjectAvailable(abstractID));
    EXPECT_TRUE(m_Manager->IsObjectAvailable(concreteID));
    // The stored class ID can still be read for an entry that cannot be loaded.
    EXPECT_EQ(PMTestAbstract::GetClassIDStatic(), m_Manager->GetSerializedClassID(abstractID));
    EXPECT_EQ(PMTestObject::GetClassIDStatic(), m_Manager->GetSerializedClassID(concreteID));
    // 1000 was not handed out, and an unbound ID gives -1.
    EXPECT_EQ(-1, m_Manager->GetSerializedClassID(1000));

    EXPECT_EQ(nullptr, Load(abstractID));
    EXPECT_EQ(1, log.CountExact("Could not produce class with ID 252", kError)) << log.Dump();
    // A failed production must also end the read, or later conversions would run against this
    // file.
    EXPECT_EQ(-1, m_Manager->GetActivePathID());

    std::set<int> ids;
    m_Manager->GetObjectIDsAtPath("abstract", ids);
    // The listing leaves out the entry whose class cannot be produced.
    EXPECT_EQ(std::set<int>{concreteID}, ids);
}

TEST_F(PersistentManagerTest, AnObjectOfAnUnknownClassIsReportedOnceWithItsFileAndID)
{
    // Class 259 is spare: no class is registered under it.
    const int kUnknownClassID = 259;
    // Guards the premise: if a class were registered under this ID, the rest would test something
    // else.
    ASSERT_EQ(nullptr, Object::ClassIDToRTTI(kUnknownClassID));
    TypeTree tree;
    std::vector<std::uint8_t> data;
    {
        PMTestObject prototype(kCreateObjectDefault);
        prototype.m_Value = 33;
        GenerateTypeTree(prototype, tree, kSerializedFileTypeTree);
        WriteObjectToVector(prototype, data, kReadWriteFromSerializedFile);
    }
    {
        SerializedFileWriter writer;
        ASSERT_EQ(1, writer.AddObjectData(PMTestObject::GetClassIDStatic(), tree, data, 1));
        // The unknown entry sits between two good ones, so the test also shows that loading goes
        // on after it. The last argument gives it the type of its neighbours.
        ASSERT_EQ(2, writer.AddObjectData(kUnknownClassID, tree, data, 2, PMTestObject::GetClassIDStatic()));
        ASSERT_EQ(3, writer.AddObjectData(PMTestObject::GetClassIDStatic(), tree, data, 3));
        ASSERT_TRUE(writer.WriteToFile(DataPath("damaged"), SerializedFileWriter::kLittleEndian));
    }
    CreateManager();
    LogCapture log;
    // The whole-file load still returns 0 although one of the three objects fails.
    ASSERT_EQ(0, m_Manager->LoadFileCompletely("damaged", nullptr, -1));
    // Returns the ID bound during the load, so the next call repeats the failed request.
    const int unknownID = m_Manager->GetInstanceIDFromPathAndFileID("damaged", 2);
    // Every later reference asks for it again.
    EXPECT_EQ(nullptr, Load(unknownID));
    EXPECT_EQ(nullptr, Object::IDToPointer(unknownID));

    const std::string detail = "The object with file ID 2 in '" + DataPath("damaged") +
                               "' could not be loaded: its class ID 259 is unknown or abstract";
    // Two attempts have been made by now, and the message must still appear once.
    EXPECT_EQ(1, log.CountExact(detail, kError)) << log.Dump();
    // The trailing space matches the wording "file ID 1 in", so the good neighbours are checked
    // for the same message.
    EXPECT_FALSE(log.Contains("file ID 1 ")) << log.Dump();
    EXPECT_FALSE(log.Contains("file ID 3 ")) << log.Dump();
    for (int fileID : {1, 3})
    {
        PMTestObject* loaded = Live(m_Manager->GetInstanceIDFromPathAndFileID("damaged", fileID));
        ASSERT_NE(nullptr, loaded) << fileID;
        EXPECT_EQ(33, loaded->m_Value);
    }
}

TEST_F(PersistentManagerTest, ConversionsOutsideAReadAreRefused)
{
    CreateManager();
    LogCapture log;
    // Starts as neither zero nor a valid result, so the 0 below must have been written by the
    // call.
    int instanceID = 77;
    // File ID 0 is the null reference, which needs no active file and is converted without a log
    // entry.
    m_Manager->FileIDToMemoryID(0, 0, instanceID);
    EXPECT_EQ(0, instanceID);
    EXPECT_EQ(0u, log.Count());

    instanceID = 77;
    // A real file ID means nothing without a file being read, so the result is null and one entry
    // is logged.
    m_Manager->FileIDToMemoryID(0, 5, instanceID);
    EXPECT_EQ(0, instanceID);
    EXPECT_EQ(1u, log.Count());
    // The refused conversion must not use up an instance ID.
    EXPECT_EQ(0, m_Manager->GetRemapper().GetHighestInstanceID());

    int localIndex = 9;
    int fileID = 9;
    // Null can be converted in this direction too: the call succeeds and clears both outputs.
    EXPECT_TRUE(m_Manager->MemoryIDToFileID(0, localIndex, fileID));
    EXPECT_EQ(0, localIndex);
    EXPECT_EQ(0, fileID);
    // A reference that is not null cannot be expressed here, so the call returns false and both
    // outputs stay at zero.
    EXPECT_FALSE(m_Manager->MemoryIDToFileID(1234, localIndex, fileID));
    EXPECT_EQ(0, localIndex);
    EXPECT_EQ(0, fileID);
}

TEST_F(PersistentManagerTest, TheManagerInstallsTheObjectModelHooksWhileItExists)
{
    // Depends on earlier tests having deleted their managers, as TearDown does.
    EXPECT_EQ(nullptr, GetPersistentManager());
    EXPECT_EQ(nullptr, GetInstalledHooks<PersistentManagerHooks>());
    CreateManager();
    EXPECT_EQ(m_Manager, GetPersistentManager());
    ASSERT_NE(nullptr, GetInstalledHooks<PersistentManagerHooks>());
    // The object model loads through this hook, which is how following a PPtr reaches the manager.
    EXPECT_NE(nullptr, GetInstalledHooks<PersistentManagerHooks>()->readObject);
    // Deleted here and not in TearDown, so that the removal of the hooks can be checked.
    delete m_Manager;
    m_Manager = nullptr;
    EXPECT_EQ(nullptr, GetPersistentManager());
    EXPECT_EQ(nullptr, GetInstalledHooks<PersistentManagerHooks>());
}

// Under the data folder's digest list a file is read once and its digest
// checked on those bytes, which the objects are then read from: a file changed
// on disk before it is opened is refused, and one changed after it was opened
// cannot slip its change in unchecked.
TEST_F(PersistentManagerTest, AFileUnderTheDigestListIsReadFromTheBytesThatWereChecked)
{
    // The other objects hold at most 3100, which keeps this byte pattern easy to find in the file.
    static const std::int32_t kStored = 0x5EEDF00D;
    static const std::int32_t kChanged = 0x0BADF00D;
    // Enough objects that the file spans many blocks of the on-disk cache,
    // whose first block has long been evicted once the metadata at the
    // file's end is read.
    std::vector<PMObjectRecipe> objects;
    for (int i = 1; i <= 3000; i++)
        objects.push_back({i, i == 1 ? kStored : 100 + i, 0, "", 0});
    std::string digests;
    for (const char* name : {"before.asset", "after.asset"})
    {
        WriteDataFile(name, objects);
        std::string bytes;
        ASSERT_TRUE(ReadStringFromFile(&bytes, DataPath(name)));
        // Makes sure the file really is larger than four blocks of 16384 bytes; a smaller one
        // would not test the eviction described above.
        ASSERT_GT(bytes.size(), 4u * 16384u);
        // The digests are taken from the unchanged files, before either one is altered.
        digests += DigestLine(name, bytes);
    }
    TempFolder::WriteFile(DataPath(kFileDigestsFileName), digests);
    // Overwrites the stored value in place, as another program might.
    const auto change = [this](const std::string& name)
    {
        std::string bytes;
        ASSERT_TRUE(ReadStringFromFile(&bytes, DataPath(name)));
        const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&kStored), sizeof(kStored)));
        ASSERT_NE(std::string::npos, at);
        // Opened for reading and writing, which keeps the existing contents. The file's length is
        // unchanged, so the header's size check cannot be what refuses it.
        std::fstream file(DataPath(name), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(at));
        file.write(reinterpret_cast<const char*>(&kChanged), sizeof(kChanged));
        ASSERT_TRUE(file.good());
    };
    CreateManager();
    std::string error;
    // Must come before either file is opened, since the check is made on opening.
    ASSERT_TRUE(m_Manager->LoadFileDigests(m_DataFolder, error)) << error;
    LogCapture log;

    // Changed before the manager has opened it, so the digest check sees the new bytes.
    change("before.asset");
    const int before = m_Manager->GetInstanceIDFromPathAndFileID("before.asset", 1);
    EXPECT_EQ(nullptr, Load(before));
    EXPECT_EQ(1, log.CountExact("The serialized file '" + DataPath("before.asset") +
                                    "' could not be opened: its contents do not match the digest recorded in "
                                    "FileDigests.txt",
                                kError))
        << log.Dump();

    const int after = m_Manager->GetInstanceIDFromPathAndFileID("after.asset", 1);
    // Asking for availability opens the file, so its bytes have been checked before the change
    // below.
    ASSERT_TRUE(m_Manager->IsObjectAvailable(after));
    change("after.asset");
    PMTestObject* read = Load(after);
    ASSERT_NE(nullptr, read);
    // The disk now holds kChanged. Reading the old value proves that the object came from the
    // bytes already in memory.
    EXPECT_EQ(kStored, read->m_Value);
    // An object from the other end of the file, first read after the change: 100 + 3000 is 3100.
    PMTestObject* other = Load(m_Manager->GetInstanceIDFromPathAndFileID("after.asset", 3000));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(3100, other->m_Value);
    // The single entry is the refusal of before.asset; the later change to after.asset is not
    // reported.
    EXPECT_EQ(1u, log.Entries().size()) << log.Dump();
}
