/*
 * Checks the two-way binding between instance IDs and pairs of path ID and file ID, first on a
 * bare Remapper and then through the manager. A pair gets an instance ID on first mention, may
 * lose it again with or without a reservation, and can be rebound to another ID. The manager adds
 * the numbering of path names and the choice of file IDs when run-time objects become persistent.
 * Most steps depend on the bindings left by earlier ones, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/SerializeFiles/Remapper.h"
#include "Tests/SerializeFiles/PersistentManagerTestSupport.h"

TEST(Remapper, HandsOutEvenIDsInOrderOfFirstMention)
{
    Remapper remapper;
    EXPECT_EQ(2, remapper.GetOrGenerateMemoryID(0, 1));
    EXPECT_EQ(4, remapper.GetOrGenerateMemoryID(0, 7));
    EXPECT_EQ(6, remapper.GetOrGenerateMemoryID(1, 1));
    // A pair that was mentioned before gets its old ID, and the highest ID stays at 6.
    EXPECT_EQ(2, remapper.GetOrGenerateMemoryID(0, 1));
    EXPECT_EQ(6, remapper.GetHighestInstanceID());
    EXPECT_EQ(1, remapper.GetPathID(6));
    // -1 means that no pair is bound to the instance ID.
    EXPECT_EQ(-1, remapper.GetPathID(8));
    Remapper::PathIDAndFileID pair;
    ASSERT_TRUE(remapper.InstanceIDToPathIDAndFileID(4, pair));
    EXPECT_EQ(0, pair.pathID);
    EXPECT_EQ(7, pair.fileID);
}

TEST(Remapper, ARemovalWithReservationGivesTheIDBackToThePair)
{
    Remapper remapper;
    const int reserved = remapper.GetOrGenerateMemoryID(0, 1);
    const int dropped = remapper.GetOrGenerateMemoryID(0, 2);
    // The pair (0, 1) loses ID 2 but keeps a claim to it, while (0, 2) gives up ID 4 for good. So
    // below, the first pair gets 2 back, which uses up the reservation, and the second gets the
    // new ID 6 and not 4.
    remapper.Remove(reserved, true);
    remapper.Remove(dropped, false);
    EXPECT_EQ(-1, remapper.GetPathID(reserved));
    EXPECT_EQ(1u, remapper.GetReserved().size());

    EXPECT_EQ(reserved, remapper.GetOrGenerateMemoryID(0, 1));
    EXPECT_TRUE(remapper.GetReserved().empty());
    EXPECT_EQ(6, remapper.GetOrGenerateMemoryID(0, 2));
    // Removing an unbound ID changes nothing.
    remapper.Remove(100, true);
    EXPECT_TRUE(remapper.GetReserved().empty());
}

TEST(Remapper, SetupRemappingReplacesBothBindingsAndTheReservation)
{
    Remapper remapper;
    const int a = remapper.GetOrGenerateMemoryID(0, 1); // 2
    const int b = remapper.GetOrGenerateMemoryID(0, 2); // 4
    remapper.Remove(b, true);                           // (0, 2) reserves 4

    // Instance a moves to (0, 2): its old pair is dropped, the reservation too.
    remapper.SetupRemapping(a, 0, 2);
    // 0 is the answer for a pair without an instance.
    EXPECT_EQ(0, remapper.GetBoundInstanceID(0, 1));
    EXPECT_EQ(a, remapper.GetBoundInstanceID(0, 2));
    EXPECT_TRUE(remapper.GetReserved().empty());

    // A run-time ID takes over (0, 2): a is unbound.
    remapper.SetupRemapping(-10, 0, 2);
    EXPECT_EQ(-10, remapper.GetBoundInstanceID(0, 2));
    EXPECT_FALSE(remapper.IsInstanceIDBound(a));

    // The two maps stay exact inverses.
    ASSERT_EQ(remapper.GetFileToInstance().size(), remapper.GetInstanceToFile().size());
    // Equal sizes alone would not prove it. Together with each pair leading to an ID that leads
    // back to the same pair, they rule out a leftover entry on either side.
    for (Remapper::FileToInstanceMap::const_iterator i = remapper.GetFileToInstance().begin();
         i != remapper.GetFileToInstance().end(); ++i)
    {
        Remapper::PathIDAndFileID pair;
        ASSERT_TRUE(remapper.InstanceIDToPathIDAndFileID(i->second, pair));
        EXPECT_TRUE(pair == i->first);
    }
}

TEST(Remapper, LoadedObjectsAtAPathAreThoseInMemoryOverTheWholeFileIDRange)
{
    Remapper remapper;
    // The bounds of the int range catch a search that leaves out its first or last file ID. The
    // entries for path 0 at INT_MAX and path 2 catch one that runs into a neighbouring path.
    const int low = remapper.GetOrGenerateMemoryID(1, INT_MIN);
    const int high = remapper.GetOrGenerateMemoryID(1, INT_MAX);
    // This pair has an instance ID but no object is produced for it, so it must be missing from
    // the result.
    const int unloaded = remapper.GetOrGenerateMemoryID(1, 5);
    const int otherPath = remapper.GetOrGenerateMemoryID(2, 5);
    const int previousPath = remapper.GetOrGenerateMemoryID(0, INT_MAX);
    Object* objects[] = {
        Object::Produce(PMTestObject::GetClassIDStatic(), low),
        Object::Produce(PMTestObject::GetClassIDStatic(), high),
        Object::Produce(PMTestObject::GetClassIDStatic(), otherPath),
        Object::Produce(PMTestObject::GetClassIDStatic(), previousPath),
    };
    std::set<int> loaded;
    remapper.GetAllLoadedObjectsAtPath(1, loaded);
    EXPECT_EQ((std::set<int>{low, high}), loaded);
    EXPECT_EQ(0u, loaded.count(unloaded));
    // This test has no fixture to clean up, so it deletes the objects itself.
    for (Object* object : objects)
        delete object;
}

TEST_F(PersistentManagerTest, PathIDsCountUpAndIgnoreCase)
{
    CreateManager();
    EXPECT_EQ(0, m_Manager->InsertPathName("mainData", true));
    EXPECT_EQ(1, m_Manager->InsertPathName("level1", true));
    EXPECT_EQ(0, m_Manager->InsertPathName("MAINDATA", true));
    EXPECT_EQ(0, m_Manager->InsertPathName("maindata", false));
    // With false, an unknown name is only looked up. It takes no number, so the next insertion
    // still gets 2.
    EXPECT_EQ(-1, m_Manager->InsertPathName("level2", false));
    EXPECT_EQ(2, m_Manager->InsertFileIdentifier(FileIdentifier("Level2"), true));
    EXPECT_EQ(3, m_Manager->GetPathCount());

    // The first spelling is kept, although the same path was mentioned later in other cases.
    EXPECT_EQ("mainData", m_Manager->PathIDToPathName(0));
    // 3 equals the path count and is the first ID out of range, while -1 lies below it. Both yield
    // an empty name.
    EXPECT_EQ("", m_Manager->PathIDToPathName(3));
    EXPECT_EQ("", m_Manager->PathIDToPathName(-1));
    const FileIdentifier identifier = m_Manager->PathIDToFileIdentifier(2);
    EXPECT_EQ("Level2", identifier.pathName);
    EXPECT_EQ(0, identifier.type);
    EXPECT_EQ("", identifier.extraName);
    // A path ID never handed out has no file and no slot of its own.
    EXPECT_EQ(nullptr, m_Manager->GetStreamNameSpace(17).stream);
    EXPECT_FALSE(m_Manager->IsStreamOpen(17));
}

TEST_F(PersistentManagerTest, MakeObjectsPersistentTakesFreeOrRequestedFileIDs)
{
    WriteDataFile("existing", {{3, 1, 0, "", 0}, {9, 1, 0, "", 0}});
    CreateManager();
    PMTestObject* a = new PMTestObject(kCreateObjectDefault);
    PMTestObject* b = new PMTestObject(kCreateObjectDefault);
    PMTestObject* c = new PMTestObject(kCreateObjectDefault);
    PMTestObject* d = new PMTestObject(kCreateObjectDefault);

    // An empty path starts at 1.
    int ids[] = {a->GetInstanceID(), b->GetInstanceID()};
    // A file ID of 0 asks for a free one, and the chosen number is written back into the array.
    int fileIDs[] = {0, 0};
    m_Manager->MakeObjectsPersistent(ids, fileIDs, 2, "fresh");
    EXPECT_EQ(1, fileIDs[0]);
    EXPECT_EQ(2, fileIDs[1]);
    EXPECT_TRUE(a->IsPersistent());
    EXPECT_NE(0, a->GetDirtyMarks());
    EXPECT_EQ("fresh", m_Manager->GetPathName(a->GetInstanceID()));

    // A requested ID below the highest is used and the highest stays.
    m_Manager->MakeObjectPersistentAtFileID(c->GetInstanceID(), 10, "fresh");
    m_Manager->MakeObjectPersistentAtFileID(d->GetInstanceID(), 5, "fresh");
    EXPECT_EQ(d->GetInstanceID(),
              m_Manager->GetRemapper().GetBoundInstanceID(m_Manager->InsertPathName("fresh", false), 5));
    PMTestObject* e = new PMTestObject(kCreateObjectDefault);
    int eID = e->GetInstanceID();
    int eFileID = 0;
    m_Manager->MakeObjectsPersistent(&eID, &eFileID, 1, "fresh");
    // Numbering continues after the highest file ID, which is still 10 although 5 was bound last.
    // The gaps are not filled.
    EXPECT_EQ(11, eFileID);

    // An open file's own IDs count.
    ASSERT_NE(nullptr, m_Manager->GetSerializedFileInternal("existing"));
    int cID = c->GetInstanceID();
    int cFileID = 0;
    m_Manager->MakeObjectsPersistent(&cID, &cFileID, 1, "existing");
    // The file holds 3 and 9, so the next free ID is 10. That it equals c's former ID in "fresh"
    // is a coincidence, because cFileID was reset to 0.
    EXPECT_EQ(10, cFileID);
    EXPECT_EQ("existing", m_Manager->GetPathName(cID));
    // Moving c to another path releases its old pair, since an instance is bound to one pair at a
    // time.
    EXPECT_EQ(0, m_Manager->GetRemapper().GetBoundInstanceID(m_Manager->InsertPathName("fresh", false), 10));

    // Already bound there: unchanged.
    m_Manager->MakeObjectsPersistent(&cID, &cFileID, 1, "existing");
    EXPECT_EQ(10, cFileID);
    int again = 0;
    // Asking with 0 for an object already bound at this path returns its present file ID and does
    // not hand out 11.
    m_Manager->MakeObjectsPersistent(&cID, &again, 1, "existing");
    EXPECT_EQ(10, again);

    std::set<int> loaded;
    m_Manager->GetLoadedObjectIDsAtPath("fresh", loaded);
    // c is absent because it moved to "existing".
    EXPECT_EQ((std::set<int>{a->GetInstanceID(), b->GetInstanceID(), d->GetInstanceID(), eID}), loaded);

    for (PMTestObject* object : {a, b, c, d, e})
        DestroyObject(object);
    // The set is emptied by hand so that the IDs from the first query cannot hide the second
    // result.
    loaded.clear();
    m_Manager->GetLoadedObjectIDsAtPath("fresh", loaded);
    EXPECT_TRUE(loaded.empty());
}
