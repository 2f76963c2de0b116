/*
 * Holds two ways of filling an object from stored data against each other: streaming subtrees
 * whose layout matches, and walking field by field. MakeVessel builds the same vessel around the
 * current Cabin or an older layout of it, Store writes it with that layout's tree, and
 * CheckLayoutCases reads it both ways and compares. The nodes remember the outcome of their layout
 * comparison, so a read leaves marks in the stored tree and the order of reads within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SafeBinaryReadConversion.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Utilities/dynamic_bitset.h"
#include "Tests/Serialize/SafeBinaryReadTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace safe_binary_read_streamed_path_tests
{
// Subtrees whose stored layout is the class's own are read by the streamed
// reader; these tests hold its results against the field-by-field walk,
// which an override set of every node forces everywhere.
namespace
{
// Two four-byte fields without padding, so a stored Keel takes 8 bytes. The defaults of -1 differ
// from the written values, which makes a field that was not read show up in a comparison.
struct Keel
{
    DECLARE_SERIALIZE_NO_PPTR(Keel)
    float m_Depth = -1.0F;
    int m_Ribs = -1;
    bool operator==(const Keel& o) const { return m_Depth == o.m_Depth && m_Ribs == o.m_Ribs; }
};
template<class TransferFunction>
void Keel::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Depth);
    TRANSFER(m_Ribs);
}

// The layout that the older cabin structs are measured against. It mixes a string, a single byte
// with padding and a vector of records, so that a change in one field leaves other parts of the
// cabin matching.
struct Cabin
{
    DECLARE_SERIALIZE_NO_PPTR(Cabin)
    int m_Beds = -1;
    std::string m_Label = "none";
    bool m_Lit = false;
    std::vector<Keel> m_Frames;
    bool operator==(const Cabin& o) const
    {
        return m_Beds == o.m_Beds && m_Label == o.m_Label && m_Lit == o.m_Lit && m_Frames == o.m_Frames;
    }
};
template<class TransferFunction>
void Cabin::Transfer(TransferFunction& transfer)
{
    // The version is stored in the tree and belongs to the layout. CabinVersion1 leaves this call
    // out and is therefore taken as different.
    transfer.SetVersion(2);
    TRANSFER(m_Beds);
    TRANSFER(m_Label);
    TRANSFER(m_Lit);
    // Pads after the one-byte m_Lit so that the element count of m_Frames starts on a four-byte
    // boundary. Writer and reader must both make this call at the same place, or the count would
    // be read from the wrong bytes.
    transfer.Align();
    TRANSFER(m_Frames);
}

// The running class: records nested directly and in vectors, next to
// scalars, a string and a vector of scalars.
template<class CabinType>
struct VesselOf
{
    // The string is the same for each CabinType, so a vessel stored with an older cabin is still
    // read as the running class.
    static const char* GetTypeString() { return "Vessel"; }
    // What DECLARE_SERIALIZE declares: the reader may take the streamed path.
    static constexpr bool kTransfersForEveryKind = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Crew);
        TRANSFER(m_Keel);
        TRANSFER(m_Cabin);
        TRANSFER(m_Cabins);
        TRANSFER(m_Spares);
        TRANSFER(m_Name);
        TRANSFER(m_Log);
    }
    int m_Crew = -1;
    Keel m_Keel;
    CabinType m_Cabin;
    std::vector<CabinType> m_Cabins;
    std::vector<Keel> m_Spares;
    std::string m_Name = "unnamed";
    std::vector<int> m_Log;
};
typedef VesselOf<Cabin> Vessel;

bool operator==(const Vessel& a, const Vessel& b)
{
    return a.m_Crew == b.m_Crew && a.m_Keel == b.m_Keel && a.m_Cabin == b.m_Cabin && a.m_Cabins == b.m_Cabins &&
           a.m_Spares == b.m_Spares && a.m_Name == b.m_Name && a.m_Log == b.m_Log;
}

// Cabins as older builds stored them.
struct CabinWithRetiredField
{
    // Names the running type, so the stored cabin is accepted as a Cabin although this struct is a
    // different C++ type.
    static const char* GetTypeString() { return "Cabin"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Beds);
        // Placed between two fields the running class does ask for, so a reader that merely
        // continued after m_Beds would take the paint value for the label's length.
        TRANSFER(m_Paint);
        TRANSFER(m_Label);
        TRANSFER(m_Lit);
        transfer.Align();
        TRANSFER(m_Frames);
    }
    int m_Beds = 0;
    int m_Paint = 0;
    std::string m_Label;
    bool m_Lit = false;
    std::vector<Keel> m_Frames;
};

struct CabinWithoutLit
{
    static const char* GetTypeString() { return "Cabin"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Beds);
        TRANSFER(m_Label);
        TRANSFER(m_Frames);
    }
    int m_Beds = 0;
    std::string m_Label;
    std::vector<Keel> m_Frames;
};

struct CabinRenamed
{
    static const char* GetTypeString() { return "Cabin"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // Reaches the running m_Beds through the rename registered in EnsureConversions. Without
        // that registration m_Beds would keep its default of -1.
        TRANSFER(m_Bunks);
        TRANSFER(m_Label);
        TRANSFER(m_Lit);
        transfer.Align();
        TRANSFER(m_Frames);
    }
    int m_Bunks = 0;
    std::string m_Label;
    bool m_Lit = false;
    std::vector<Keel> m_Frames;
};

struct CabinRetyped
{
    static const char* GetTypeString() { return "Cabin"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Beds);
        TRANSFER(m_Label);
        TRANSFER(m_Lit);
        transfer.Align();
        TRANSFER(m_Frames);
    }
    // Two stored bytes where the running class holds a four-byte int. The value arrives through a
    // standard converter, so InitializeStdConverters has to run before the read.
    short m_Beds = 0;
    std::string m_Label;
    bool m_Lit = false;
    std::vector<Keel> m_Frames;
};

// Inherits the type string and the fields but hides the base Transfer with one that never calls
// SetVersion. The stored fields equal those of CabinWithoutLit, and the declared version is what
// differs.
struct CabinVersion1 : CabinWithoutLit
{
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Beds);
        TRANSFER(m_Label);
        TRANSFER(m_Frames);
    }
};

// Sets just the fields that exist under the same name in all the cabin layouts. Beds and lighting
// are left to the callback given to MakeVessel. Seed 1 gives the label "cabin 1" and the frames
// {0.5, 1} and {2.0, 2}.
template<class CabinType>
void FillCabin(CabinType& cabin, int seed)
{
    cabin.m_Label = "cabin " + std::to_string(seed);
    cabin.m_Frames = {{0.5F * static_cast<float>(seed), seed}, {2.0F, seed + 1}};
}

// Seed 1 goes to the direct cabin and seeds 2, 3 and 4 to the vector. Both fill steps use the same
// seed, so vessels made from different layouts hold equal values wherever they share a field.
template<class CabinType>
VesselOf<CabinType> MakeVessel(void (*fillBeds)(CabinType&, int))
{
    VesselOf<CabinType> vessel;
    vessel.m_Crew = 12;
    vessel.m_Keel = {3.5F, 40};
    FillCabin(vessel.m_Cabin, 1);
    fillBeds(vessel.m_Cabin, 1);
    for (int i = 2; i < 5; i++)
    {
        CabinType cabin;
        FillCabin(cabin, i);
        fillBeds(cabin, i);
        vessel.m_Cabins.push_back(cabin);
    }
    vessel.m_Spares = {{1.0F, 1}, {2.0F, 2}, {3.0F, 3}};
    vessel.m_Name = "Fram";
    vessel.m_Log = {7, 8, 9};
    return vessel;
}

// Odd seeds are lit: seed 1 gives 2 beds and a lit cabin, seed 2 gives 4 beds and an unlit one.
// The other setters must keep the same arithmetic, since their cabins are compared with the ones
// made here.
void SetBedsLit(Cabin& c, int seed)
{
    c.m_Beds = seed * 2;
    c.m_Lit = (seed & 1) != 0;
}
void SetRetired(CabinWithRetiredField& c, int seed)
{
    c.m_Beds = seed * 2;
    c.m_Paint = 99;
    c.m_Lit = (seed & 1) != 0;
}
void SetWithoutLit(CabinWithoutLit& c, int seed)
{
    c.m_Beds = seed * 2;
}
// SetWithoutLit cannot stand in for this, although the class derives from CabinWithoutLit: a
// function pointer does not convert to one with a derived parameter type.
void SetVersion1(CabinVersion1& c, int seed)
{
    c.m_Beds = seed * 2;
}
void SetRenamed(CabinRenamed& c, int seed)
{
    c.m_Bunks = seed * 2;
    c.m_Lit = (seed & 1) != 0;
}
void SetRetyped(CabinRetyped& c, int seed)
{
    c.m_Beds = static_cast<short>(seed * 2);
    c.m_Lit = (seed & 1) != 0;
}

// Counts the node itself and all its descendants, so a leaf gives 1. ReadFieldByField sizes its
// bitset with the result; a smaller set would leave out the nodes with the highest indices.
int CountNodes(const TypeTree& tree)
{
    int count = 1;
    for (const TypeTree& child : tree.m_Children)
        count += CountNodes(child);
    return count;
}

// The field-by-field walk of the same data: an override set naming every
// stored node changes nothing but the path taken.
Vessel ReadFieldByField(const StoredObject& stored, int options)
{
    dynamic_bitset all(CountNodes(stored.tree));
    for (size_t i = 0; i < all.size(); i++)
        all.set(i);
    Vessel read;
    SafeReadDataFromBuffer(read, stored.tree, stored.bytes.data(), stored.Size(), options, &all);
    return read;
}

// The static initialiser runs once per process however many tests call this. The comma expression
// does both registrations first and then yields true for the variable.
void EnsureConversions()
{
    static const bool once =
        (InitializeStdConverters(), SafeBinaryRead::RegisterAllowNameConversion("Cabin", "m_Bunks", "m_Beds"), true);
    (void)once;
}

struct LayoutCase
{
    const char* name;
    StoredObject stored;
    // Whether the stored cabins hold the running Cabin layout.
    bool cabinsMatch;
    // Worked out from the written values and not from a read, so an error common to both paths is
    // still noticed.
    Vessel expected;
};

std::vector<LayoutCase> MakeCases(bool swapped)
{
    EnsureConversions();
    std::vector<LayoutCase> cases;
    const Vessel current = MakeVessel<Cabin>(SetBedsLit);
    cases.push_back({"same layout", Store(current, swapped), true, current});

    // A field the stored cabins lack keeps its default; everything else is
    // as written.
    Vessel noLit = current;
    // Of the seeds 1 to 4, cabins 1 and 3 were written as lit. Both go back to the class default
    // here, because the stored layouts in question have no m_Lit to read.
    noLit.m_Cabin.m_Lit = false;
    for (Cabin& c : noLit.m_Cabins)
        c.m_Lit = false;

    cases.push_back(
        {"field retired since", Store(MakeVessel<CabinWithRetiredField>(SetRetired), swapped), false, current});
    cases.push_back({"field added since", Store(MakeVessel<CabinWithoutLit>(SetWithoutLit), swapped), false, noLit});
    cases.push_back(
        {"field renamed, old name registered", Store(MakeVessel<CabinRenamed>(SetRenamed), swapped), false, current});
    cases.push_back({"field retyped, converted", Store(MakeVessel<CabinRetyped>(SetRetyped), swapped), false, current});
    cases.push_back({"older version", Store(MakeVessel<CabinVersion1>(SetVersion1), swapped), false, noLit});
    return cases;
}

// A path that is not found fails the test but returns the root, so that the caller can go on with
// a valid reference.
const TypeTree& Field(const TypeTree& tree, const char* path)
{
    const TypeTree* found = FindAttributeInTypeTree(tree, path);
    EXPECT_NE(nullptr, found) << path;
    return found != nullptr ? *found : tree;
}

// A node carries this mark once it has itself been compared and found equal. A child of a streamed
// node stays unmarked, since the comparison of its parent already covered it. A node with neither
// mark has not been compared.
bool TakenStreamed(const TypeTree& node)
{
    return node.m_MatchingLayout.load() != nullptr;
}
bool TakenFieldByField(const TypeTree& node)
{
    return node.m_DifferingLayout.load() != nullptr;
}

void CheckLayoutCases(bool swapped)
{
    const int options = swapped ? kSwapEndianess : 0;
    for (const LayoutCase& c : MakeCases(swapped))
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // This read has to come first. It uses an override set and leaves the nodes unmarked,
        // which the next check relies on; the plain read further down marks them.
        const Vessel reference = ReadFieldByField(c.stored, options);
        EXPECT_TRUE(reference == c.expected);
        EXPECT_FALSE(TakenStreamed(c.stored.tree) || TakenFieldByField(c.stored.tree))
            << "an override set keeps to the field-by-field walk";

        Vessel read;
        SafeReadDataFromBuffer(read, c.stored.tree, c.stored.bytes.data(), c.stored.Size(), options);
        EXPECT_TRUE(read == reference);
        EXPECT_EQ(0u, log.Count()) << log.Dump();

        const TypeTree& tree = c.stored.tree;
        if (c.cabinsMatch)
        {
            EXPECT_TRUE(TakenStreamed(tree)) << "the whole object in one go";
            // The keel was read as part of the vessel and was never compared by itself.
            EXPECT_FALSE(TakenStreamed(Field(tree, "m_Keel")));
            continue;
        }
        // Only the subtrees that changed are walked field by field.
        EXPECT_TRUE(TakenFieldByField(tree));
        EXPECT_TRUE(TakenStreamed(Field(tree, "m_Keel")));
        EXPECT_TRUE(TakenFieldByField(Field(tree, "m_Cabin")));
        EXPECT_TRUE(TakenStreamed(Field(tree, "m_Cabin.m_Frames.Array.data")));
        EXPECT_TRUE(TakenFieldByField(Field(tree, "m_Cabins.Array.data")));
        EXPECT_TRUE(TakenStreamed(Field(tree, "m_Spares.Array.data")));

        // A second object read with the same stored tree takes the same paths.
        Vessel again;
        // The marks from the earlier read are now in place, so this run covers the branch that
        // uses remembered answers in place of a new comparison.
        SafeReadDataFromBuffer(again, tree, c.stored.bytes.data(), c.stored.Size(), options);
        EXPECT_TRUE(again == reference);
    }
}
} // namespace

TEST(SafeBinaryReadStreamedPath, MatchingSubtreesReadAsTheFieldByFieldWalkDoes)
{
    CheckLayoutCases(false);
}

TEST(SafeBinaryReadStreamedPath, ByteSwappedDataReadsTheSameOnBothPaths)
{
    CheckLayoutCases(true);
}

TEST(SafeBinaryReadStreamedPath, MatchesTheStreamedReaderOnTheCurrentLayout)
{
    const Vessel written = MakeVessel<Cabin>(SetBedsLit);
    const StoredObject stored = Store(written);
    // Read without a type tree, which works here because the data was written by this very class
    // in the same field order.
    Vessel streamed;
    MemoryCacherRead cache(stored.bytes.data(), stored.Size());
    StreamedBinaryRead<false> reader;
    CacheWrap& cursor = reader.Init(0);
    cursor.InitRead(cache, 0, stored.Size());
    streamed.Transfer(reader);
    const int streamedEnd = cursor.End();

    Vessel read;
    // Equal end positions show that both readers consumed the same number of bytes, which equal
    // values alone would not prove.
    EXPECT_EQ(streamedEnd, SafeRead(read, stored));
    EXPECT_TRUE(read == streamed);
    EXPECT_TRUE(read == written);
}

// A node compared once keeps its answer for the class; a node of another
// tree with the same address must not inherit it, and a copy starts afresh.
TEST(SafeBinaryReadStreamedPath, CopiedAndReassignedTreesCompareAgain)
{
    EnsureConversions();
    const StoredObject current = Store(MakeVessel<Cabin>(SetBedsLit));
    StoredObject older = Store(MakeVessel<CabinWithoutLit>(SetWithoutLit));
    Vessel read;
    SafeRead(read, current);
    ASSERT_TRUE(TakenStreamed(current.tree));

    const TypeTree copy(current.tree);
    EXPECT_FALSE(TakenStreamed(copy));

    // Reassigning gives the node the older layout; reading must find out.
    const std::vector<std::uint8_t> olderBytes = older.bytes;
    StoredObject reused = current;
    SafeRead(read, reused);
    // Confirms that the node already remembers a match. Without that, the reassignment below would
    // have no stale answer to get rid of and the test would prove nothing.
    ASSERT_TRUE(TakenStreamed(reused.tree));
    // Assigns into the existing node, so its address stays the same while the layout beneath it
    // changes.
    reused.tree = older.tree;
    reused.bytes = olderBytes;
    Vessel fromOlder;
    SafeRead(fromOlder, reused);
    EXPECT_FALSE(fromOlder.m_Cabin.m_Lit);
    // The direct cabin was made with seed 1, so it has 1 * 2 = 2 beds.
    EXPECT_EQ(2, fromOlder.m_Cabin.m_Beds);
    EXPECT_EQ("Fram", fromOlder.m_Name);
    EXPECT_TRUE(TakenFieldByField(reused.tree));
}

// Damage inside a subtree read on the streamed path is caught by the same
// cursor checks: one report, nothing sized from the bad count, zeros after.
TEST(SafeBinaryReadStreamedPath, CorruptCountInAStreamedSubtreeIsReportedOnce)
{
    EnsureConversions();
    const StoredObject clean = Store(MakeVessel<CabinWithoutLit>(SetWithoutLit));
    // m_Crew (4), m_Keel (8), m_Cabin: m_Beds (4), then m_Label's count.
    const int labelCount = 16;
    // The first count is below zero. The second, 1 << 28 = 268435456, is a valid positive number
    // but reaches far past the end of the object, so each case runs into a different cursor check.
    const struct
    {
        const char* name;
        std::int32_t count;
        const char* reason;
    } cases[] = {
        {"negative", -5, "[Size smaller than 0]"},
        {"beyond the object", 1 << 28, "[Position out of bounds!]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from an undamaged copy in each round, so the damage of one case does not carry
        // over into the next.
        StoredObject stored = clean;
        stored.PutInt32(labelCount, c.count);
        LogCapture log;
        Vessel read;
        SafeRead(read, stored);
        EXPECT_EQ(1, log.CountExact(CorruptionMessage("none", c.reason), kFatal)) << log.Dump();
        EXPECT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(12, read.m_Crew) << "fields before the damage are read";
        // The keel occupies bytes 4 to 11, ahead of the damaged count at 16, and so keeps its
        // written values.
        EXPECT_TRUE(read.m_Keel == (Keel{3.5F, 40}));
        EXPECT_TRUE(read.m_Cabin.m_Label.empty());
        EXPECT_TRUE(read.m_Cabin.m_Frames.empty()) << "zeros once flagged";
        EXPECT_TRUE(read.m_Spares.empty());
        EXPECT_TRUE(read.m_Name.empty());
    }
}

} // namespace safe_binary_read_streamed_path_tests
