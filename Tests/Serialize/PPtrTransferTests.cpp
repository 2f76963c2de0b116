/*
 * Checks how object references are stored, read back and remapped. Holder is written to bytes and
 * read again, first with plain instance IDs and then through hooks that convert them to a file
 * index and file ID. Graph is passed to RemapPPtrTransfer, which hands references to a functor and
 * writes its answers back in place. Both use one Transfer method per type, so the order of its
 * TRANSFER lines fixes the byte layout and the order of visits.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// Has both kinds of reference, to show that they share one stored form, followed by a plain number
// that reveals any shift in the layout.
struct Holder
{
    DECLARE_SERIALIZE(Holder)
    PPtr<Object> m_Target;
    ImmediatePtr<Object> m_Cached;
    int m_Count = 0;
};
template<class TransferFunction>
void Holder::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Target);
    TRANSFER(m_Cached);
    TRANSFER(m_Count);
}

// Stored pairs are (local file index, file ID); these stand in for the
// persistent manager: instance ID n lives in file 1 under file ID n * 10, and
// IDs it does not know convert to (0, 0).
void TestToFile(int instanceID, int& localFileIndex, int& fileID)
{
    // Instance ID 12 becomes (1, 120), while 0 and negative IDs become (0, 0).
    localFileIndex = instanceID > 0 ? 1 : 0;
    fileID = instanceID > 0 ? instanceID * 10 : 0;
}
void TestToMemory(int localFileIndex, int fileID, int& instanceID)
{
    // The way back: (1, 120) gives 12, and a file index other than 1 gives 0, the null reference.
    instanceID = localFileIndex == 1 ? fileID / 10 : 0;
}

// Installs the conversion hooks for the length of a test and removes them at its end. It must be
// alive during each transfer that uses kReadWriteFromSerializedFile here.
class PersistentManagerScope
{
public:
    PersistentManagerScope()
    {
        m_Hooks = PersistentManagerHooks();
        m_Hooks.instanceIDToLocalIdentifier = &TestToFile;
        m_Hooks.localIdentifierToInstanceID = &TestToMemory;
        InstallHooks<PersistentManagerHooks>(&m_Hooks);
    }
    ~PersistentManagerScope() { InstallHooks<PersistentManagerHooks>(nullptr); }

private:
    // A member rather than a local of the constructor, so the installed address stays valid until
    // the destructor uninstalls it.
    PersistentManagerHooks m_Hooks;
};
} // namespace

TEST(PPtrTransfer, TypeTreeHoldsFileIDAndPathID)
{
    Holder holder;
    TypeTree tree;
    GenerateTypeTreeForData(holder, tree);
    // The root's 20 bytes are 8 for each reference and 4 for the number. Both reference types
    // appear as PPtr<Object>, and indices count nodes depth first.
    EXPECT_EQ("Holder Base // ByteSize{20}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  PPtr<Object> m_Target // ByteSize{8}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "    SInt32 m_FileID // ByteSize{4}, Index{2}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "    SInt32 m_PathID // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "  PPtr<Object> m_Cached // ByteSize{8}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "    SInt32 m_FileID // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "    SInt32 m_PathID // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "  int m_Count // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x0}\n",
              tree.DebugString());
}

TEST(PPtrTransfer, WithoutFileOptionTheInstanceIDIsStoredThenZero)
{
    Holder holder;
    holder.m_Target.SetInstanceID(1234);
    holder.m_Cached.SetInstanceID(-6);
    holder.m_Count = 3;
    std::vector<std::uint8_t> bytes;
    WriteDataToVector(holder, bytes);
    // Without the file option each reference is its instance ID and a zero word. Negative IDs such
    // as -6 are kept as they are.
    EXPECT_EQ(ByteBuilder().Int32(1234).Int32(0).Int32(-6).Int32(0).Int32(3).Get(), bytes);

    // The second word is ignored on reading.
    bytes[4] = 0x55;
    Holder read;
    ReadDataFromBuffer(read, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(1234, read.m_Target.GetInstanceID());
    EXPECT_FALSE(read.m_Cached.IsResolved()) << "a read reference resolves on first use";
    EXPECT_EQ(-6, read.m_Cached.GetInstanceID());
    EXPECT_EQ(3, read.m_Count);
}

TEST(PPtrTransfer, WithFileOptionReferencesGoThroughThePersistentManager)
{
    PersistentManagerScope persistentManager;
    Holder holder;
    holder.m_Target.SetInstanceID(12);
    holder.m_Cached.SetInstanceID(-2); // the conversion fails: stored as 0, 0
    std::vector<std::uint8_t> bytes;
    WriteDataToVector(holder, bytes, kReadWriteFromSerializedFile);
    // 12 is stored as file index 1 and file ID 120. The final zero is m_Count, which keeps its
    // default.
    EXPECT_EQ(ByteBuilder().Int32(1).Int32(120).Int32(0).Int32(0).Int32(0).Get(), bytes);

    Holder read;
    ReadDataFromBuffer(read, bytes.data(), static_cast<int>(bytes.size()), kReadWriteFromSerializedFile);
    EXPECT_EQ(12, read.m_Target.GetInstanceID());
    EXPECT_EQ(0, read.m_Cached.GetInstanceID());

    // The same layout with each word's bytes reversed. The words must be swapped before the
    // conversion, or the file index would not be 1 and the target would read as 0 instead of 70 /
    // 10 = 7.
    const std::vector<std::uint8_t> big =
        ByteBuilder().Int32(1, true).Int32(70, true).Int32(0, true).Int32(0, true).Int32(9, true).Get();
    Holder swapped;
    ReadDataFromBuffer<true>(swapped, big.data(), static_cast<int>(big.size()),
                             kReadWriteFromSerializedFile | kSwapEndianess);
    EXPECT_EQ(7, swapped.m_Target.GetInstanceID());
    EXPECT_EQ(9, swapped.m_Count);
}

namespace
{
// A nested struct whose reference has a flag of its own, to be combined with the flag on the
// member that holds the struct.
struct Leaf
{
    DECLARE_SERIALIZE(Leaf)
    PPtr<Object> m_Ref;
    Vector3f m_Position;
};
template<class TransferFunction>
void Leaf::Transfer(TransferFunction& transfer)
{
    TRANSFER_WITH_FLAGS(m_Ref, kClearUnmappedReferenceMask);
    TRANSFER(m_Position);
}

// Mixes single, nested, listed and mapped references with plain data, which remapping must leave
// alone.
struct Graph
{
    DECLARE_SERIALIZE(Graph)
    PPtr<Object> m_Plain;
    Leaf m_Owned;
    std::vector<PPtr<Object>> m_List;
    std::map<PPtr<Object>, PPtr<Object>> m_Map;
    std::vector<int> m_Numbers;
    int m_Count = 0;
};
template<class TransferFunction>
void Graph::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Plain);
    TRANSFER_WITH_FLAGS(m_Owned, kStrongPPtrMask);
    TRANSFER_WITH_FLAGS(m_List, kDontRemapReferenceMask);
    TRANSFER(m_Map);
    TRANSFER(m_Numbers);
    TRANSFER(m_Count);
}

class RecordingFunctor : public GenerateIDFunctor
{
public:
    // Records the calls in order. Adding 1000 makes it visible that the answer was written back: 2
    // becomes 1002.
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        seen.push_back(std::make_pair(instanceID, metaFlags));
        return instanceID + 1000;
    }
    std::vector<std::pair<int, int>> seen;
};
} // namespace

TEST(RemapPPtrTransfer, VisitsEveryReferenceWithItsEnclosingFlags)
{
    Graph graph;
    graph.m_Plain.SetInstanceID(2);
    graph.m_Owned.m_Ref.SetInstanceID(4);
    graph.m_Owned.m_Position = Vector3f(1, 2, 3);
    graph.m_List = {PPtr<Object>(6), PPtr<Object>(8)};
    graph.m_Map[PPtr<Object>(10)] = PPtr<Object>(12);
    graph.m_Numbers = {1, 2};
    graph.m_Count = 5;

    RecordingFunctor functor;
    RemapPPtrTransfer remap(0);
    // The functor is passed by address, so it has to outlive the transfer.
    remap.SetGenerateIDFunctor(&functor);
    graph.Transfer(remap);
    EXPECT_EQ(0, remap.GetMetaFlags());

    // Visits follow Graph::Transfer. The nested reference has the flags of m_Owned and its own,
    // list elements have the flags of the list, and the map contributes its value 12 but not its
    // key 10.
    const std::vector<std::pair<int, int>> expected = {
        {2, 0},
        {4, kStrongPPtrMask | kClearUnmappedReferenceMask},
        {6, kDontRemapReferenceMask},
        {8, kDontRemapReferenceMask},
        {12, 0},
    };
    EXPECT_EQ(expected, functor.seen);
    EXPECT_EQ(1002, graph.m_Plain.GetInstanceID());
    EXPECT_EQ(1004, graph.m_Owned.m_Ref.GetInstanceID());
    EXPECT_EQ(1006, graph.m_List[0].GetInstanceID());
    EXPECT_EQ(1008, graph.m_List[1].GetInstanceID());
    ASSERT_EQ(1u, graph.m_Map.size());
    EXPECT_EQ(10, graph.m_Map.begin()->first.GetInstanceID()) << "keys stay";
    EXPECT_EQ(1012, graph.m_Map.begin()->second.GetInstanceID());
    EXPECT_EQ(std::vector<int>({1, 2}), graph.m_Numbers);
    EXPECT_EQ(5, graph.m_Count);
    EXPECT_EQ(Vector3f(1, 2, 3), graph.m_Owned.m_Position);
}

// A pushed flag is added to those already in force, so 0x40 and then 0x2 give 0x42, and a pop
// returns to the flags before that push.
TEST(RemapPPtrTransfer, MetaFlagStackNestsAndNeverPopsItsBottom)
{
    RemapPPtrTransfer remap(kReadWriteFromSerializedFile);
    EXPECT_TRUE(remap.NeedsInstanceIDRemapping());
    EXPECT_EQ(0, remap.GetMetaFlags());
    remap.PushMetaFlag(0x40);
    remap.PushMetaFlag(0x2);
    EXPECT_EQ(0x42, remap.GetMetaFlags());
    remap.PopMetaFlag();
    EXPECT_EQ(0x40, remap.GetMetaFlags());
    remap.PopMetaFlag();
    // One pop more than there were pushes. It must leave the bottom entry of 0 in place, so that
    // the next push still gives exactly 0x4.
    remap.PopMetaFlag();
    EXPECT_EQ(0, remap.GetMetaFlags());
    remap.PushMetaFlag(0x4);
    EXPECT_EQ(0x4, remap.GetMetaFlags());
}
