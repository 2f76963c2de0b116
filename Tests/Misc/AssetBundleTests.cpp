/*
 * Checks how AssetBundle stores, finds, reads and releases its contents. A bundle holds a preload
 * table, a container that maps paths to entries, and a main asset; an entry names a slice of the
 * preload table by index and size, plus the asset itself. The file tests write objects into a byte
 * buffer, load it through the persistent manager and compare the instance IDs found in the bundle
 * with those the manager assigned to the same file IDs. The remaining tests cover the type tree,
 * path lookup, reference remapping and the web stream a bundle hands back when destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Misc/ResourceTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// A flat copy of one container entry that can be compared and printed. The asset is kept as an
// instance ID, so a test can use made-up IDs with no object behind them.
struct Info
{
    std::string path;
    int preloadIndex;
    int preloadSize;
    int asset;

    bool operator==(const Info& other) const
    {
        return path == other.path && preloadIndex == other.preloadIndex && preloadSize == other.preloadSize &&
               asset == other.asset;
    }
};

// Lets a failed comparison print readable entries, such as "assets/a [0, 0] 5", instead of raw
// bytes.
std::ostream& operator<<(std::ostream& stream, const Info& info)
{
    return stream << info.path << " [" << info.preloadIndex << ", " << info.preloadSize << "] " << info.asset;
}

// Keeps the order of the range, so comparing the result with a list also checks how the container
// orders its entries.
std::vector<Info> Entries(AssetBundle::range range)
{
    std::vector<Info> entries;
    for (AssetBundle::iterator i = range.first; i != range.second; ++i)
        entries.push_back(
            Info{i->first, i->second.preloadIndex, i->second.preloadSize, i->second.asset.GetInstanceID()});
    return entries;
}

std::vector<Info> All(const AssetBundle& bundle)
{
    return Entries(AssetBundle::range(bundle.GetAll().begin(), bundle.GetAll().end()));
}

std::vector<int> PreloadIDs(const AssetBundle& bundle)
{
    std::vector<int> ids;
    for (size_t i = 0; i < bundle.GetPreloadTable().size(); i++)
        ids.push_back(bundle.GetPreloadTable()[i].GetInstanceID());
    return ids;
}

// Writes straight into the container, so the path is stored exactly as given, capitals included,
// and a repeated path adds another entry instead of replacing the first.
void Insert(AssetBundle& bundle, const std::string& path, int index, int size, int asset)
{
    bundle.GetContainerInternal().insert(
        std::make_pair(path, AssetBundle::AssetInfo(index, size, PPtr<Object>(asset))));
}

// Global because the service object below has no other link to the test. It outlives a test, so
// the test that uses it clears it first.
std::vector<TorvuWebStream*> gReleased;

// Notes the pointer without following it, which is why the test can pass an address that is not a
// real stream.
struct RecordRelease : BundleArchives
{
    void ReleaseWebStream(TorvuWebStream* stream) override { gReleased.push_back(stream); }
};
} // namespace

// Compares the full layout as text, so renaming, reordering or retyping a serialized field fails
// here. Nodes are indexed depth first from 0 to 30. A size of -1 marks a node whose length varies,
// such as a string or anything that contains one, while fixed sizes add up: AssetInfo is 4 + 4 + 8
// = 16. The root carries version 2, which sets this layout apart from the older one that is
// upgraded in a later test.
TEST_F(ResourceTest, AssetBundleTypeTree)
{
    AssetBundle* bundle = Make<AssetBundle>();
    TypeTree tree;
    GenerateTypeTree(*bundle, tree);
    EXPECT_EQ("AssetBundle Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{2}, MetaFlags{0x8000}\n"
              "  string m_Name // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x8001}\n"
              "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
              "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "      char data // ByteSize{1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "  vector m_PreloadTable // ByteSize{-1}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "    Array Array // ByteSize{-1}, Index{6}, IsArray{1}, Version{1}, MetaFlags{0x20000}\n"
              "      SInt32 size // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "      PPtr<Object> data // ByteSize{8}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "        SInt32 m_FileID // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "        SInt32 m_PathID // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "  map m_Container // ByteSize{-1}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x28000}\n"
              "    Array Array // ByteSize{-1}, Index{12}, IsArray{1}, Version{1}, MetaFlags{0x28000}\n"
              "      SInt32 size // ByteSize{4}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "      pair data // ByteSize{-1}, Index{14}, IsArray{0}, Version{1}, MetaFlags{0x28000}\n"
              "        string first // ByteSize{-1}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x28000}\n"
              "          Array Array // ByteSize{-1}, Index{16}, IsArray{1}, Version{1}, MetaFlags{0x24001}\n"
              "            SInt32 size // ByteSize{4}, Index{17}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "            char data // ByteSize{1}, Index{18}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "        AssetInfo second // ByteSize{16}, Index{19}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "          int preloadIndex // ByteSize{4}, Index{20}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "          int preloadSize // ByteSize{4}, Index{21}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "          PPtr<Object> asset // ByteSize{8}, Index{22}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "            SInt32 m_FileID // ByteSize{4}, Index{23}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "            SInt32 m_PathID // ByteSize{4}, Index{24}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "  AssetInfo m_MainAsset // ByteSize{16}, Index{25}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "    int preloadIndex // ByteSize{4}, Index{26}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "    int preloadSize // ByteSize{4}, Index{27}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "    PPtr<Object> asset // ByteSize{8}, Index{28}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
              "      SInt32 m_FileID // ByteSize{4}, Index{29}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
              "      SInt32 m_PathID // ByteSize{4}, Index{30}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n",
              tree.DebugString());
}

TEST_F(ResourceTest, AssetBundlePathLookupLowerCasesTheQuery)
{
    AssetBundle* bundle = Make<AssetBundle>();
    Insert(*bundle, "prefabs/ship", 0, 2, 10);
    Insert(*bundle, "prefabs/ship", 2, 1, 12);
    Insert(*bundle, "Prefabs/Boat", 3, 1, 14);
    const std::vector<Info> ships = {{"prefabs/ship", 0, 2, 10}, {"prefabs/ship", 2, 1, 12}};
    // Both entries stored under the one path come back, in the order in which they were inserted.
    EXPECT_EQ(ships, Entries(bundle->GetPathRange("Prefabs/SHIP")));
    // The query is lower-cased but the stored key is not, so "Prefabs/Boat" is looked up as
    // "prefabs/boat" and misses even the identical key. Paths have to be stored in lower case to
    // be found.
    EXPECT_EQ(std::vector<Info>(), Entries(bundle->GetPathRange("Prefabs/Boat")));
    EXPECT_EQ(std::vector<Info>(), Entries(bundle->GetPathRange("prefabs/boat")));
    // The entry that lookup cannot reach is still part of the full container.
    EXPECT_EQ(3u, bundle->GetAll().size());
}

TEST_F(ResourceTest, AVersion2BundleFileReadsBack)
{
    // Declared outside the block because the manager reads from this buffer after the writer and
    // the source objects are gone.
    std::vector<std::uint8_t> bytes;
    {
        SerializedFileWriter writer;
        AssetBundle bundle(kCreateObjectDefault);
        BuiltinStandIn::Texture2D first(kCreateObjectDefault);
        BuiltinStandIn::Material second(kCreateObjectDefault);
        first.SetName("first");
        second.SetName("second");
        bundle.SetName("bundle");
        // The first texture is listed twice on purpose: the table is a plain list, and repeated
        // references have to survive the round trip.
        bundle.GetPreloadTableInternal() = {PPtr<Object>(&first), PPtr<Object>(&second), PPtr<Object>(&first)};
        Insert(bundle, "assets/first", 0, 1, first.GetInstanceID());
        // Index 1 and size 2 name table entries 1 and 2, that is second and then first. The next
        // entry has the same path and covers all three.
        Insert(bundle, "assets/pair", 1, 2, second.GetInstanceID());
        Insert(bundle, "assets/pair", 0, 3, first.GetInstanceID());
        bundle.SetMainAssetInternal(AssetBundle::AssetInfo(1, 2, PPtr<Object>(&second)));
        // The number given with each object is its file ID, by which the manager is asked for the
        // matching instance ID below.
        writer.AddObject(bundle, 1);
        writer.AddObject(first, 2);
        writer.AddObject(second, 3);
        ASSERT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kBigEndian));
    }
    CreateManager();
    ASSERT_TRUE(m_Manager->LoadMemoryStream("bundle.assets", bytes.data(), static_cast<int>(bytes.size())));
    const int bundleID = m_Manager->GetInstanceIDFromPathAndFileID("bundle.assets", 1);
    const int firstID = m_Manager->GetInstanceIDFromPathAndFileID("bundle.assets", 2);
    const int secondID = m_Manager->GetInstanceIDFromPathAndFileID("bundle.assets", 3);

    // Capturing starts before the pointer is followed, since that is what loads the bundle; a
    // message logged while reading would make the count at the end nonzero.
    LogCapture log;
    AssetBundle* bundle = dynamic_cast<AssetBundle*>(static_cast<Object*>(PPtr<Object>(bundleID)));
    ASSERT_NE(nullptr, bundle);
    EXPECT_STREQ("bundle", bundle->GetName());
    // The references were written from the original objects and must now name the loaded ones,
    // which the manager has given instance IDs of its own.
    EXPECT_EQ((std::vector<int>{firstID, secondID, firstID}), PreloadIDs(*bundle));
    // The table is read into storage of exactly the needed size, with no spare room left by
    // gradual growth.
    EXPECT_EQ(3u, bundle->GetPreloadTable().capacity());
    // Entries with equal paths keep the order in which they were inserted; they are not sorted by
    // preload index, or the last two would be swapped.
    const std::vector<Info> expected = {
        {"assets/first", 0, 1, firstID}, {"assets/pair", 1, 2, secondID}, {"assets/pair", 0, 3, firstID}};
    EXPECT_EQ(expected, All(*bundle));
    // The main asset has no path of its own, so both sides get the same one and the Info
    // comparison can be reused.
    EXPECT_EQ((Info{"", 1, 2, secondID}),
              (Info{"", bundle->GetMainAsset().preloadIndex, bundle->GetMainAsset().preloadSize,
                    bundle->GetMainAsset().asset.GetInstanceID()}));
    Object* mainAsset = bundle->GetMainAsset().asset;
    ASSERT_NE(nullptr, mainAsset);
    EXPECT_STREQ("second", mainAsset->GetName());
    // This bundle came from a memory stream in the manager and not from a download, so no stream
    // is attached to it.
    EXPECT_EQ(nullptr, bundle->GetWebStream());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(ResourceTest, AVersion1BundleIsUpgradedOnReading)
{
    std::vector<std::uint8_t> bytes;
    {
        // The old layout, stored as class AssetBundle. With no persistent
        // manager a reference written for a file is (0, instance ID): so
        // references set to 2 and 3 name file IDs 2 and 3 of the same file.
        AssetBundleVersion1 old(kCreateObjectDefault);
        old.SetName("old bundle");
        // Inserted out of order and with a repeated path, to show below that keys are sorted while
        // equal keys keep their insertion order.
        old.m_Container.insert(std::make_pair(std::string("assets/b"), PPtr<Object>(3)));
        old.m_Container.insert(std::make_pair(std::string("assets/a"), PPtr<Object>(2)));
        old.m_Container.insert(std::make_pair(std::string("assets/b"), PPtr<Object>(2)));
        old.m_MainAsset.SetInstanceID(3);
        TypeTree oldTree;
        // The old type tree is stored with the data, so the reader can tell that the bytes follow
        // the old layout.
        GenerateTypeTree(old, oldTree);
        std::vector<std::uint8_t> oldData;
        WriteObjectToVector(old, oldData, kReadWriteFromSerializedFile);

        SerializedFileWriter writer;
        BuiltinStandIn::Texture2D a(kCreateObjectDefault);
        BuiltinStandIn::Texture2D b(kCreateObjectDefault);
        a.SetName("a");
        b.SetName("b");
        // The data goes in under the class ID of AssetBundle, so loading produces a current
        // AssetBundle from old bytes. The two textures must get file IDs 2 and 3, since the
        // references above are already fixed to those numbers.
        ASSERT_EQ(1, writer.AddObjectData(ClassID(AssetBundle), oldTree, oldData, 1));
        writer.AddObject(a, 2);
        writer.AddObject(b, 3);
        ASSERT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    }
    CreateManager();
    ASSERT_TRUE(m_Manager->LoadMemoryStream("old.assets", bytes.data(), static_cast<int>(bytes.size())));
    const int bundleID = m_Manager->GetInstanceIDFromPathAndFileID("old.assets", 1);
    const int aID = m_Manager->GetInstanceIDFromPathAndFileID("old.assets", 2);
    const int bID = m_Manager->GetInstanceIDFromPathAndFileID("old.assets", 3);

    LogCapture log;
    AssetBundle* bundle = dynamic_cast<AssetBundle*>(static_cast<Object*>(PPtr<Object>(bundleID)));
    ASSERT_NE(nullptr, bundle);
    EXPECT_STREQ("old bundle", bundle->GetName());
    EXPECT_TRUE(bundle->GetPreloadTable().empty());
    // The old container maps a path directly to an object and has no preload data, so index and
    // size become 0. The assets come through unchanged: a first, then the two entries for b with
    // file ID 3 before file ID 2.
    const std::vector<Info> expected = {{"assets/a", 0, 0, aID}, {"assets/b", 0, 0, bID}, {"assets/b", 0, 0, aID}};
    EXPECT_EQ(expected, All(*bundle));
    EXPECT_EQ(0, bundle->GetMainAsset().preloadIndex);
    EXPECT_EQ(0, bundle->GetMainAsset().preloadSize);
    // The old main asset was a bare reference, and the upgrade places it in the asset field of an
    // AssetInfo.
    EXPECT_EQ(bID, bundle->GetMainAsset().asset.GetInstanceID());
    Object* mainAsset = bundle->GetMainAsset().asset;
    ASSERT_NE(nullptr, mainAsset);
    EXPECT_STREQ("b", mainAsset->GetName());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// Each reference has to be visited once with its flag. A reference that is skipped would keep its
// old ID after a remap.
TEST_F(ResourceTest, RemappingVisitsPreloadTableContainerValuesAndMainAssetWithTheirFlag)
{
    AssetBundle* bundle = Make<AssetBundle>();
    bundle->GetPreloadTableInternal() = {PPtr<Object>(20), PPtr<Object>(22)};
    Insert(*bundle, "z", 0, 1, 24);
    Insert(*bundle, "a", 1, 1, 26);
    bundle->SetMainAssetInternal(AssetBundle::AssetInfo(0, 2, PPtr<Object>(28)));
    ReferenceRecorder recorder;
    RemapObjectReferences(*bundle, recorder);
    // The visits follow the serialized field order: preload table, container, main asset. The
    // container is walked by key, so "a" with 26 comes before "z" with 24 although it was inserted
    // later. The flag is the one shown on the reference fields in the type tree.
    const std::vector<std::pair<int, int>> expected = {
        {20, 0x20000}, {22, 0x20000}, {26, 0x20000}, {24, 0x20000}, {28, 0x20000}};
    EXPECT_EQ(expected, recorder.visits);
}

TEST_F(ResourceTest, DestroyingABundleReleasesItsStreamOnce)
{
    gReleased.clear();
    // Static, because the service registry is given a pointer to it and the object must outlive
    // its use there.
    static RecordRelease recordRelease;
    InstallService<BundleArchives>(&recordRelease);
    int fakeStreamStorage = 0;
    // Just a distinct non-null address to recognise later; nothing in this test reads a stream
    // from it.
    TorvuWebStream* stream = reinterpret_cast<TorvuWebStream*>(&fakeStreamStorage);

    AssetBundle* withStream = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
    withStream->SetWebStream(stream);
    AssetBundle* withoutStream = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
    // Destroyed first while the list is still empty, which shows that a bundle without a stream
    // makes no release call at all.
    DestroyObject(withoutStream);
    EXPECT_TRUE(gReleased.empty());
    DestroyObject(withStream);
    EXPECT_EQ((std::vector<TorvuWebStream*>{stream}), gReleased);

    // Without the download code nothing is called.
    InstallService<BundleArchives>(nullptr);
    AssetBundle* orphan = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
    orphan->SetWebStream(stream);
    DestroyObject(orphan);
    // The count is still the one from withStream: with no service installed, destroying a bundle
    // that has a stream must neither crash nor record anything.
    EXPECT_EQ(1u, gReleased.size());
}
