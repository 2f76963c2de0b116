/*
 * Checks how object references are remapped, collected and copied, using probes whose reference
 * fields differ in their meta flags. A transfer walks an object's references and hands each ID,
 * with the flags combined around it, to a functor whose result is the ID to store. The tests build
 * up from the flag stack and the single remap rules to whole objects, then to the walk over strong
 * references, the making of empty copies, and the copying of one object's data. FillReferences and
 * ReferencesOf use the field order of CopyProbe::Transfer, so expected lists can be read position
 * by position.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/SerializeFiles/IDCollectorFunctor.h"
#include "Runtime/SerializeFiles/ObjectCopyUtility.h"
#include "Runtime/SerializeFiles/RemapFunctor.h"
#include "Tests/SerializeFiles/ObjectCopyTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Pairs of instance ID and combined meta flags, in the order of the visits.
typedef std::vector<std::pair<int, int>> Visits;

// Fills every reference of the probe with a distinct made-up ID.
void FillReferences(CopyProbe& probe)
{
    // These IDs stand for no live object. Tests that use them therefore check how raw IDs are
    // treated, without loading or following a target.
    probe.m_Plain.SetInstanceID(1002);
    probe.m_Kept.SetInstanceID(1004);
    probe.m_Cleared.SetInstanceID(1006);
    probe.m_Weak.SetInstanceID(1008);
    probe.m_Owned.SetInstanceID(1010);
    probe.m_OwnedList = {PPtr<Object>(1012), PPtr<Object>(1014)};
    probe.m_Slot.target.SetInstanceID(1016);
}

// The list entries sit between m_Owned and the slot, so the slot's position depends on the list
// length. After FillReferences the result has eight entries: indices 5 and 6 are the list and
// index 7 is the slot.
std::vector<int> ReferencesOf(const CopyProbe& probe)
{
    std::vector<int> ids = {probe.m_Plain.GetInstanceID(), probe.m_Kept.GetInstanceID(),
                            probe.m_Cleared.GetInstanceID(), probe.m_Weak.GetInstanceID(),
                            probe.m_Owned.GetInstanceID()};
    for (size_t i = 0; i < probe.m_OwnedList.size(); i++)
        ids.push_back(probe.m_OwnedList[i].GetInstanceID());
    ids.push_back(probe.m_Slot.target.GetInstanceID());
    return ids;
}

// Runs a full transfer over the object with a functor that returns each ID as it came, so the
// object keeps its references. The flag check afterwards shows that each push made during the walk
// was matched by a pop.
Visits VisitsOf(Object& object)
{
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0);
    transfer.SetGenerateIDFunctor(&functor);
    object.VirtualRedirectTransfer(transfer);
    EXPECT_EQ(0, transfer.GetMetaFlags()) << "the stack must be back at its bottom";
    return functor.visits;
}
} // namespace

// ---------------------------------------------------------------------------
// The remapping transfer

TEST(RemapPPtrTransfer, MetaFlagStackOrsEveryLevelAndKeepsItsBottom)
{
    RemapPPtrTransfer transfer(0);
    EXPECT_EQ(0, transfer.GetMetaFlags());
    transfer.PushMetaFlag(0x2);
    EXPECT_EQ(0x2, transfer.GetMetaFlags());
    transfer.PushMetaFlag(0x40);
    EXPECT_EQ(0x42, transfer.GetMetaFlags());
    // Pushing a bit that is already set still adds a level. The first pop must therefore give 0x42
    // again and not 0x40, which is what clearing the popped bit would give.
    transfer.PushMetaFlag(0x2);
    EXPECT_EQ(0x42, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(0x42, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(0x2, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(0, transfer.GetMetaFlags());
    // An unbalanced pop leaves the bottom 0 in place.
    transfer.PopMetaFlag();
    EXPECT_EQ(0, transfer.GetMetaFlags());
    // The stack must still work after the extra pop, with the new flag combined onto the bottom 0.
    transfer.PushMetaFlag(0x80);
    EXPECT_EQ(0x80, transfer.GetMetaFlags());
}

TEST_F(ObjectCopyTest, EveryReferenceIsVisitedOnceInFieldOrderWithItsEnclosingFlags)
{
    CopyProbe* probe = MakeProbe(7);
    probe->m_Label = "not a reference";
    FillReferences(*probe);

    // The label and the value are no references and must not appear. The last entry carries two
    // masks, one from the struct field m_Slot and one from the target inside it.
    const Visits expected = {
        {1002, 0},
        {1004, kDontRemapReferenceMask},
        {1006, kClearReferenceOnRemapMask},
        {1008, kClearUnmappedReferenceMask},
        {1010, kStrongPPtrMask},
        {1012, kStrongPPtrMask},
        {1014, kStrongPPtrMask},
        {1016, kClearReferenceOnRemapMask | kClearUnmappedReferenceMask},
    };
    EXPECT_EQ(expected, VisitsOf(*probe));
}

// ---------------------------------------------------------------------------
// The remap rules

TEST_F(ObjectCopyTest, RemapRulesApplyInOrder)
{
    CreateManager();
    // No such file is written. Asking for the ID is enough to get one that counts as a file object
    // in the cases below.
    const int fileObject = m_Manager->GetInstanceIDFromPathAndFileID("remap.assets", 1);
    const int runtimeObject = MakeProbe()->GetInstanceID();
    const int mapped = MakeProbe()->GetInstanceID();
    const int mappedTo = MakeProbe()->GetInstanceID();
    const InstanceIDRemap remap = {{mapped, mappedTo}};

    struct Case
    {
        const char* what;
        int metaFlags;
        int remapFlags;
        int id;
        int expected;
    };
    // Read together, the cases fix the order of the rules. A reference marked 0x4 is cleared if
    // remap flag 4 is set, then 0x2 keeps the ID, then a map entry replaces it, then 0x80 clears
    // it, then remap flag 1 clears run-time objects, and what is left stays. So 0x6 on a mapped ID
    // with flag 4 gives 0, because clearing comes first, while 0x82 on an unmapped ID keeps it.
    const Case cases[] = {
        {"mapped", 0, 0, mapped, mappedTo},
        {"unmapped", 0, 0, runtimeObject, runtimeObject},
        {"null stays null", 0, kCloneRemapFlags, 0, 0},
        {"0x2 keeps a mapped reference", 0x2, 0, mapped, mapped},
        {"0x2 keeps it with the clone flags", 0x2, kCloneRemapFlags, mapped, mapped},
        {"0x4 without remap flag 4 is remapped", 0x4, 0, mapped, mappedTo},
        {"0x4 with remap flag 4 clears a mapped reference", 0x4, kClearMarkedReferences, mapped, 0},
        {"0x4 with the clone flags clears an unmapped one", 0x4, kCloneRemapFlags, runtimeObject, 0},
        {"clearing comes before keeping", 0x6, kClearMarkedReferences, mapped, 0},
        {"0x80 clears an unmapped reference", 0x80, 0, runtimeObject, 0},
        {"0x80 remaps a mapped reference", 0x80, 0, mapped, mappedTo},
        {"keeping comes before clearing unmapped", 0x82, 0, runtimeObject, runtimeObject},
        {"remap flag 1 clears a run-time object", 0, kClearReferencesToRuntimeObjects, runtimeObject, 0},
        {"remap flag 1 keeps a file object", 0, kClearReferencesToRuntimeObjects, fileObject, fileObject},
        {"remap flag 1 still remaps", 0, kClearReferencesToRuntimeObjects, mapped, mappedTo},
        {"0x80 comes before the file test", 0x80, kClearReferencesToRuntimeObjects, fileObject, 0},
        {"0x2 comes before the file test", 0x2, kClearReferencesToRuntimeObjects, runtimeObject, runtimeObject},
        {"0x40 means nothing to the remapper", 0x40, 0, runtimeObject, runtimeObject},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new functor per case takes that case's remap flags; the map is shared by all of them.
        RemapFunctor functor(remap, c.remapFlags);
        EXPECT_EQ(c.expected, functor.GenerateInstanceID(c.id, c.metaFlags));
    }
}

TEST_F(ObjectCopyTest, RemapWithAnEmptyMapAndNoFlagsClearsOnlyReferencesMarkedForUnmapped)
{
    CopyProbe* probe = MakeProbe();
    FillReferences(*probe);
    RemapPPtrs(*probe, InstanceIDRemap(), 0);
    // The two zeros are m_Weak and the slot's target, the references that carry
    // kClearUnmappedReferenceMask. m_Cleared keeps 1006, because its mark has no effect without
    // the matching remap flag.
    EXPECT_EQ((std::vector<int>{1002, 1004, 1006, 0, 1010, 1012, 1014, 0}), ReferencesOf(*probe));
}

TEST_F(ObjectCopyTest, CloneRemapRedirectsMappedReferencesClearsMarkedOnesAndKeepsTheRest)
{
    CopyProbe* probe = MakeProbe();
    FillReferences(*probe);
    // Every reference's target is mapped except m_Owned's second list entry.
    InstanceIDRemap remap;
    for (int id : {1002, 1004, 1006, 1008, 1010, 1012, 1016})
        remap[id] = id + 5000;
    RemapPPtrs(*probe, remap, kCloneRemapFlags);
    // 1002 becomes 6002 by the map. 1004 stays although it is mapped, because its field forbids
    // remapping. 1006 and 1016 are mapped too but cleared, the latter through the mask on the
    // enclosing struct. 1008 is cleared only when unmapped, so it becomes 6008, and 1014 has no
    // map entry and stays.
    EXPECT_EQ((std::vector<int>{6002, 1004, 0, 6008, 6010, 6012, 1014, 0}), ReferencesOf(*probe));
}

TEST_F(ObjectCopyTest, RemapFlag1KeepsReferencesToLoadedFileObjectsOnly)
{
    std::vector<std::uint8_t> bytes = WriteProbeFile({11}, {});
    CreateManager();
    ASSERT_TRUE(m_Manager->LoadMemoryStream("probes.assets", bytes.data(), static_cast<int>(bytes.size())));
    // Turning the PPtr into a pointer is what loads the object from the memory stream, so the
    // remap below meets a live file object.
    CopyProbe* loaded = dynamic_cast<CopyProbe*>(
        static_cast<Object*>(PPtr<Object>(m_Manager->GetInstanceIDFromPathAndFileID("probes.assets", 1))));
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(11, loaded->m_Value);
    CopyProbe* runtime = MakeProbe();

    CopyProbe* holder = MakeProbe();
    holder->m_Plain = loaded;
    holder->m_Owned = runtime;
    // With an empty map no reference can be redirected, so the outcome depends on the flag alone.
    // The run-time object is cleared although it is alive and strongly referenced.
    RemapPPtrs(*holder, InstanceIDRemap(), kClearReferencesToRuntimeObjects);
    EXPECT_EQ(loaded->GetInstanceID(), holder->m_Plain.GetInstanceID());
    EXPECT_EQ(0, holder->m_Owned.GetInstanceID());
}

TEST_F(ObjectCopyTest, RemappingObjectsThatReferToEachOtherVisitsEachReferenceOnce)
{
    CopyProbe* a = MakeProbe(1);
    CopyProbe* b = MakeProbe(2);
    a->m_Owned = b;
    a->m_Plain = a;
    b->m_Owned = a;
    b->m_OwnedList = {PPtr<Object>(b), PPtr<Object>(a)};

    // The replacement IDs 100 and 200 are not keys of the map, so a replaced reference has no
    // further entry to follow. Self references are treated like others: a->m_Plain named a and
    // becomes 100.
    const InstanceIDRemap remap = {{a->GetInstanceID(), 100}, {b->GetInstanceID(), 200}};
    RemapPPtrs(*a, remap, kCloneRemapFlags);
    RemapPPtrs(*b, remap, kCloneRemapFlags);
    EXPECT_EQ(200, a->m_Owned.GetInstanceID());
    EXPECT_EQ(100, a->m_Plain.GetInstanceID());
    EXPECT_EQ(100, b->m_Owned.GetInstanceID());
    EXPECT_EQ((std::vector<PPtr<Object>>{PPtr<Object>(200), PPtr<Object>(100)}), b->m_OwnedList);
}

// ---------------------------------------------------------------------------
// Collecting an island

TEST_F(ObjectCopyTest, CollectingStartsWithTheObjectAndFollowsOnlyStrongReferences)
{
    CopyProbe* root = MakeProbe();
    CopyProbe* owned = MakeProbe();
    CopyProbe* listed = MakeProbe();
    CopyProbe* ownedByOwned = MakeProbe();
    CopyProbe* plain = MakeProbe();
    CopyProbe* weak = MakeProbe();
    CopyProbe* inSlot = MakeProbe();
    CopyProbe* ownedByPlain = MakeProbe();

    // Four probes belong to the island: root, its owned object, the listed one, and the one owned
    // by the owned object. The null entry and the ID 1000000, which has no object, must be passed
    // over without ending the walk.
    root->m_Owned = owned;
    root->m_OwnedList = {PPtr<Object>(listed), PPtr<Object>(0), PPtr<Object>(1000000)};
    owned->m_Owned = ownedByOwned;
    root->m_Plain = plain;
    root->m_Kept = plain;
    root->m_Weak = weak;
    root->m_Slot.target = inSlot;
    // This is a strong reference, but it starts at an object that root reaches only through fields
    // without the strong flag. Neither plain nor ownedByPlain may be collected.
    plain->m_Owned = ownedByPlain;

    std::set<int> island;
    CollectPPtrs(*root, island);
    EXPECT_EQ((std::set<int>{root->GetInstanceID(), owned->GetInstanceID(), listed->GetInstanceID(),
                             ownedByOwned->GetInstanceID()}),
              island);
    // References are read, never changed; a missing target is left as it is.
    EXPECT_EQ(1000000, root->m_OwnedList[2].GetInstanceID());
}

TEST_F(ObjectCopyTest, CollectingEndsOnSelfReferencesAndCycles)
{
    CopyProbe* self = MakeProbe();
    self->m_Owned = self;
    // Three strong references to the same object must still yield one entry and a walk that ends.
    self->m_OwnedList = {PPtr<Object>(self), PPtr<Object>(self)};
    std::set<int> island;
    CollectPPtrs(*self, island);
    EXPECT_EQ((std::set<int>{self->GetInstanceID()}), island);

    CopyProbe* a = MakeProbe();
    CopyProbe* b = MakeProbe();
    CopyProbe* c = MakeProbe();
    a->m_Owned = b;
    b->m_Owned = c;
    c->m_Owned = a;
    // The extra reference gives b a second way in besides a. Whichever probe the walk starts from,
    // the result must be the same three IDs.
    c->m_OwnedList = {PPtr<Object>(b)};
    for (CopyProbe* start : {a, b, c})
    {
        std::set<int> cycle;
        CollectPPtrs(*start, cycle);
        EXPECT_EQ((std::set<int>{a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}), cycle);
    }
}

TEST_F(ObjectCopyTest, CollectingAVeryLongChainDoesNotExhaustTheCallStack)
{
    // Deep enough that one call frame per level would overflow a thread's stack.
    const int kLength = 200000;
    std::vector<CopyProbe*> chain;
    chain.reserve(kLength);
    for (int i = 0; i < kLength; i++)
        chain.push_back(MakeProbe(i));
    for (int i = 0; i + 1 < kLength; i++)
        chain[i]->m_Owned = chain[i + 1];
    // Closing the chain into a ring makes the walk also recognise its starting point after 200000
    // steps.
    chain.back()->m_Owned = chain.front();

    std::set<int> island;
    CollectPPtrs(*chain.front(), island);
    EXPECT_EQ(static_cast<size_t>(kLength), island.size());
    // The last probe is reached only through all the others, so its presence shows that the walk
    // got to the end.
    EXPECT_EQ(1u, island.count(chain.back()->GetInstanceID()));
}

TEST_F(ObjectCopyTest, CollectingLoadsStronglyReferencedFileObjectsOnDemand)
{
    // File: 1 owns 2; 3 is owned by nobody.
    std::vector<std::uint8_t> bytes = WriteProbeFile({10, 20, 30}, {2, 0, 0});
    CreateManager();
    ASSERT_TRUE(m_Manager->LoadMemoryStream("island.assets", bytes.data(), static_cast<int>(bytes.size())));
    // Asking for an ID does not load the object, which the assertion on IDToPointer below
    // confirms. The loading seen later is therefore the work of CollectPPtrs.
    const int first = m_Manager->GetInstanceIDFromPathAndFileID("island.assets", 1);
    const int third = m_Manager->GetInstanceIDFromPathAndFileID("island.assets", 3);

    CopyProbe* root = MakeProbe();
    root->m_Owned.SetInstanceID(first);
    root->m_Plain.SetInstanceID(third);
    ASSERT_EQ(nullptr, Object::IDToPointer(first));

    std::set<int> island;
    CollectPPtrs(*root, island);
    CopyProbe* loaded = dynamic_cast<CopyProbe*>(Object::IDToPointer(first));
    ASSERT_NE(nullptr, loaded);
    // The ID of the second object is taken from the loaded first one. Its value 20 then proves
    // that the reference leads to file ID 2.
    const int second = loaded->m_Owned.GetInstanceID();
    ASSERT_NE(nullptr, Object::IDToPointer(second));
    EXPECT_EQ(20, static_cast<CopyProbe*>(Object::IDToPointer(second))->m_Value);
    EXPECT_EQ((std::set<int>{root->GetInstanceID(), first, second}), island);
    // The third object is named by m_Plain alone, which is not strong, so the walk must not even
    // load it.
    EXPECT_EQ(nullptr, Object::IDToPointer(third));
}

TEST_F(ObjectCopyTest, CollectorFunctorLeavesReferencesUnchangedAndIgnoresWeakOnes)
{
    CopyProbe* target = MakeProbe();
    std::set<int> ids;
    IDCollectorFunctor collector(ids);
    EXPECT_EQ(target->GetInstanceID(), collector.GenerateInstanceID(target->GetInstanceID(), 0));
    EXPECT_TRUE(ids.empty());
    // A strong reference whose ID has no object is handed back unchanged but not collected.
    EXPECT_EQ(777776, collector.GenerateInstanceID(777776, kStrongPPtrMask));
    EXPECT_TRUE(ids.empty());
    // The strong flag is tested as one bit among others, so an additional 0x2 does not stop the
    // collecting.
    EXPECT_EQ(target->GetInstanceID(), collector.GenerateInstanceID(target->GetInstanceID(), kStrongPPtrMask | 0x2));
    EXPECT_EQ((std::set<int>{target->GetInstanceID()}), ids);
}

TEST_F(ObjectCopyTest, ProducingAnIslandMakesEmptyCopiesInAscendingSourceOrderForNewKeysOnly)
{
    CopyProbe* root = MakeProbe(1);
    CopyProbe* a = MakeProbe(2);
    CopyProbe* b = MakeProbe(3);
    root->m_OwnedList = {PPtr<Object>(b), PPtr<Object>(a)};
    root->m_Plain = MakeProbe(4);

    // This entry exists beforehand, so a must keep 424242 and get no copy. The probe in m_Plain is
    // not strongly referenced and gets no entry at all.
    InstanceIDRemap remap = {{a->GetInstanceID(), 424242}};
    CollectAndProduceIsland(*root, remap);
    // The copies are registered for deletion in TearDown. 424242 is registered too, but has no
    // object and is skipped there.
    for (InstanceIDRemap::const_iterator i = remap.begin(); i != remap.end(); ++i)
        m_Made.push_back(i->second);

    ASSERT_EQ(3u, remap.size());
    EXPECT_EQ(424242, remap[a->GetInstanceID()]);
    // Fresh IDs count down, so ascending sources get descending copies.
    const int rootCopy = remap[root->GetInstanceID()];
    const int bCopy = remap[b->GetInstanceID()];
    // root was made first and so has a higher ID than b. In ascending order b is copied before
    // root, and as new IDs count down, b's copy has the higher ID of the two.
    EXPECT_GT(root->GetInstanceID(), b->GetInstanceID());
    EXPECT_GT(bCopy, rootCopy);
    for (int copyID : {rootCopy, bCopy})
    {
        CopyProbe* copy = dynamic_cast<CopyProbe*>(Object::IDToPointer(copyID));
        ASSERT_NE(nullptr, copy);
        // The sources hold the values 1 and 3, so a 0 shows that no data was copied. The empty
        // event list shows that the copies were neither cleared nor awakened yet.
        EXPECT_EQ(0, copy->m_Value);
        EXPECT_TRUE(copy->m_OwnedList.empty());
        EXPECT_TRUE(copy->m_Events.empty());
    }
}

// ---------------------------------------------------------------------------
// Copying one object

TEST_F(ObjectCopyTest, CopySerializedCopiesDataKeepsRawReferencesThenClearsAndAwakes)
{
    CopyProbe* source = MakeProbe(42);
    source->m_Label = "label";
    FillReferences(*source);
    source->m_Plain = source;
    CopyProbe* destination = MakeProbe();
    // The destination starts with values the copy has to change. Without them, the later checks
    // for a reset transient, hide flags of 0 and fresh dirty marks would pass even if nothing
    // happened.
    destination->m_Transient = 9;
    destination->SetHideFlags(kHideAndDontSave);
    destination->ClearDirtyMarksInternal();

    LogCapture log;
    CopySerialized(*source, *destination);
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    EXPECT_EQ(42, destination->m_Value);
    EXPECT_EQ("label", destination->m_Label);
    // Raw IDs: even the self reference names the source, not the copy.
    EXPECT_EQ(ReferencesOf(*source), ReferencesOf(*destination));
    EXPECT_EQ(source->GetInstanceID(), destination->m_Plain.GetInstanceID());
    EXPECT_EQ(0, destination->m_Transient);
    EXPECT_EQ(0, destination->GetHideFlags());
    // The order matters: properties are cleared for cloning first, so AwakeFromLoad already sees
    // the cleaned object.
    EXPECT_EQ((std::vector<std::string>{"clear", "awake 0"}), destination->m_Events);
    EXPECT_EQ(0x3, destination->GetDirtyMarks());
    EXPECT_TRUE(source->m_Events.empty());
}

TEST_F(ObjectCopyTest, CopySerializedRefusesObjectsOfDifferentClasses)
{
    CopyProbe* source = MakeProbe(5);
    OtherCopyProbe* other = static_cast<OtherCopyProbe*>(Object::Produce(OtherCopyProbe::GetClassIDStatic()));
    m_Made.push_back(other->GetInstanceID());
    other->m_Text = "kept";

    LogCapture log;
    CopySerialized(*source, *other);
    // The error text is the failed condition itself, so rewording that condition in CopySerialized
    // breaks this check.
    EXPECT_EQ(1, log.CountExact("source.GetClassID() != destination.GetClassID()", kError)) << log.Dump();
    EXPECT_EQ("kept", other->m_Text);
}

TEST_F(ObjectCopyTest, ATruncatedCopyBufferIsReportedAndKeepsWhatWasRead)
{
    CopyProbe* source = MakeProbe(5);
    source->m_Label = "some text";
    std::vector<std::uint8_t> buffer;
    LogCapture log;
    const int written = WriteObjectToVector(*source, buffer);
    // The return value is the byte count of the buffer, and an intact write logs nothing. Log
    // entries counted further down thus come from the read.
    EXPECT_EQ(static_cast<int>(buffer.size()), written);
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    // Cutting six bytes damages the end of the data. m_Value is the first field CopyProbe itself
    // transfers, well before the cut, so it still arrives as 5.
    buffer.resize(buffer.size() - 6);
    CopyProbe* copy = MakeProbe();
    ReadObjectFromVector(*copy, buffer);
    EXPECT_GE(log.Count(), 1u);
    EXPECT_EQ(5, copy->m_Value);
}
