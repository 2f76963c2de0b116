/*
 * Drives two ways assets leave memory: the sweep that deletes shared assets nothing uses, and the
 * unloading of an asset bundle. Each fixture writes data files, starts the player and loads a file
 * completely, so that a null lookup later means deleted and not merely never loaded. Objects are
 * then checked by instance ID, because pointers kept across a sweep or an unload may dangle. The
 * list of swept class names, the archive flag and the installed archive service are global state,
 * which the fixtures set again for each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Player/GarbageCollectSharedAssets.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Player/PlayerTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Assets of "sharedassets0" by file ID.
enum
{
    kUsedMaterial = 1,
    kUsedTexture = 2, // referenced by the used material only
    kLooseTexture = 3,
    kLooseMaterial = 4,
    kLooseMesh = 5,
    kMarkedTexture = 6, // given hide flag 4 after loading
    // Equal to the last file ID, not one past it: SetUp loops from 1 through this value, so the
    // IDs must stay free of gaps.
    kAssetCount = 6
};

class PlayerAssetSweep : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // Replaces the global list of classes the sweep looks at, so it must name the class of
        // each asset written below.
        GetSharedAssetClassNames() = {"SweepTexture", "SweepMaterial", "SweepMesh"};
        WriteStandardData(2);
        FileContents assets;
        SweepMaterial* used = AddObject<SweepMaterial>(assets, kUsedMaterial);
        // This is the sole reference to the texture, so the texture lives exactly as long as
        // something keeps the material.
        used->m_Texture = AddObject<SweepTexture>(assets, kUsedTexture);
        AddObject<SweepTexture>(assets, kLooseTexture);
        AddObject<SweepMaterial>(assets, kLooseMaterial);
        AddObject<SweepMesh>(assets, kLooseMesh);
        AddObject<SweepTexture>(assets, kMarkedTexture);
        WriteDataFile("sharedassets0", assets);
        ASSERT_TRUE(StartPlayer());

        // Nothing refers to the loose assets, so they are brought into memory by loading the whole
        // file.
        ASSERT_EQ(0, GetPersistentManager()->LoadFileCompletely("sharedassets0", nullptr, -1));
        for (int fileID = 1; fileID <= kAssetCount; fileID++)
            ASSERT_NE(nullptr, Loaded(fileID)) << fileID;
        Loaded(kMarkedTexture)->SetHideFlags(kDontSave);

        // A run-time object that uses the material, as a scene object would.
        m_Holder = static_cast<PlayerProbe*>(Object::Produce(PlayerProbe::GetClassIDStatic()));
        // The root of the chain holder, material, texture. Clearing this one field leaves both
        // assets without a user.
        m_Holder->m_Asset = Loaded(kUsedMaterial);
    }

    int AssetID(int fileID) const
    {
        return GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0", fileID);
    }
    // Looks in memory without loading anything. Resolving a PPtr would bring a freed asset back
    // and hide that it was deleted.
    Object* Loaded(int fileID) const { return Object::IDToPointer(AssetID(fileID)); }

    PlayerProbe* m_Holder = nullptr;
};
} // namespace

TEST_F(PlayerAssetSweep, UnusedPersistentAssetsAreDeleted)
{
    // Of a swept class and used by nothing, just like the loose texture, but it comes from no
    // file, and that is what must spare it.
    SweepTexture* runtimeTexture = static_cast<SweepTexture*>(Object::Produce(SweepTexture::GetClassIDStatic()));
    const int runtimeTextureID = runtimeTexture->GetInstanceID();

    PreloadAndGarbageCollectSharedAssets();

    EXPECT_NE(nullptr, Loaded(kUsedMaterial));
    EXPECT_NE(nullptr, Loaded(kUsedTexture)) << "reached through the material";
    EXPECT_EQ(nullptr, Loaded(kLooseTexture));
    EXPECT_EQ(nullptr, Loaded(kLooseMaterial));
    EXPECT_EQ(nullptr, Loaded(kLooseMesh));
    EXPECT_NE(nullptr, Loaded(kMarkedTexture)) << "marked to survive";
    EXPECT_EQ(runtimeTexture, Object::IDToPointer(runtimeTextureID)) << "made at run time";

    // A freed asset is still in its file and loads again when asked for.
    EXPECT_NE(nullptr, static_cast<Object*>(PPtr<Object>(AssetID(kLooseMesh))));
}

TEST_F(PlayerAssetSweep, ReleasingTheLastUserFreesTheChain)
{
    m_Holder->m_Asset = PPtr<Object>();
    // One pass has to free both: the texture is still referenced by the material, but a reference
    // from an unused asset must not count as a use.
    GarbageCollectSharedAssets(false, false);
    EXPECT_EQ(nullptr, Loaded(kUsedMaterial));
    EXPECT_EQ(nullptr, Loaded(kUsedTexture));
}

TEST_F(PlayerAssetSweep, OnlyTheNamedClassesAreSwept)
{
    // The unknown name must not keep the mesh from being swept, while loose assets of unlisted
    // classes stay.
    GetSharedAssetClassNames() = {"SweepMesh", "NoSuchClass"};
    PreloadAndGarbageCollectSharedAssets();
    EXPECT_NE(nullptr, Loaded(kLooseTexture));
    EXPECT_NE(nullptr, Loaded(kLooseMaterial));
    EXPECT_EQ(nullptr, Loaded(kLooseMesh));
}

TEST_F(PlayerAssetSweep, AReplacingLoadSweepsTheFirstLevelDoesNot)
{
    std::set<int> ids;
    GameReleaseLoadLevel("mainData", ids, false);
    EXPECT_NE(nullptr, Loaded(kLooseTexture)) << "no collection without garbage collection";

    // Without this the level load would destroy the holder, and the used texture would lose its
    // root along with it.
    DontDestroyOnLoad(*m_Holder);
    PlayerLoadLevel(1, false);
    GetLevelLoading().LoadLevelIfWanted();
    EXPECT_EQ(nullptr, Loaded(kLooseTexture));
    EXPECT_NE(nullptr, Loaded(kUsedTexture)) << "the kept holder still uses it";

    // The same level is loaded again with the holder now empty, so the lost reference is what
    // changes the outcome.
    m_Holder->m_Asset = PPtr<Object>();
    PlayerLoadLevel(1, false);
    GetLevelLoading().LoadLevelIfWanted();
    EXPECT_EQ(nullptr, Loaded(kUsedTexture));
}

namespace
{
// An instance ID no object in memory has (the environment's start-up made
// some), stepping from `start` by `step`.
int UnusedInstanceID(int start, int step)
{
    int id = start;
    // If 42 is taken the next try is 44, and after -8 comes -10: stepping away from zero keeps the
    // sign, and a step of two keeps the parity.
    while (Object::IDToPointer(id) != nullptr)
        id += step;
    return id;
}
} // namespace

TEST(GarbageCollectorOld, QueuesUnvisitedReferencesAndKeepsThem)
{
    GarbageCollectorOld collector;
    const int positive = UnusedInstanceID(42, 2);
    const int negative = UnusedInstanceID(-8, -2);
    // Zero, positive and negative IDs must all come back unchanged, even though no object has
    // them.
    EXPECT_EQ(0, collector.GenerateInstanceID(0, 0));
    EXPECT_EQ(positive, collector.GenerateInstanceID(positive, 0));
    EXPECT_EQ(negative, collector.GenerateInstanceID(negative, 0));
    std::set<int> live;
    // No object answers to these IDs: they are dropped when resolved.
    collector.CollectWithRoots(std::vector<int>{0, UnusedInstanceID(1234, 2)}, live);
    EXPECT_TRUE(live.empty());
}

TEST(GarbageCollectorOld, SweepsTextureMaterialAndMeshByDefault)
{
    // Reads the same global list that PlayerAssetSweep overwrites, so it passes only while the
    // default is in place.
    const std::vector<std::string> expected = {"Texture", "Material", "Mesh"};
    EXPECT_EQ(expected, GetSharedAssetClassNames());
}

// ---------------------------------------------------------------------------
// Unloading asset bundles

namespace
{
// Global because the archive object is a static shared by all tests of the fixture; SetUp turns it
// back on.
bool gArchiveHoldsFiles = true;

// The stand-in stream's archive: its files while it holds them; it has no
// reference to give back.
class ListArchiveFiles : public BundleArchives
{
public:
    // The stream is ignored, so a fake pointer will do. The name must match the data file written
    // in SetUp, or the unload would not find the file to close.
    bool GetFileNames(TorvuWebStream*, std::vector<std::string>& fileNames) override
    {
        if (!gArchiveHoldsFiles)
            return false;
        fileNames.push_back("CAB-archive");
        return true;
    }
};

class PlayerBundleUnload : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        WriteStandardData(1);
        FileContents archive;
        AddObject<SweepTexture>(archive, 1);
        AddProbeObject(archive, 2, "FromBundle");
        WriteDataFile("CAB-archive", archive);
        ASSERT_TRUE(StartPlayer());
        ASSERT_EQ(0, GetPersistentManager()->LoadFileCompletely("CAB-archive", nullptr, -1));
        m_Texture = GetPersistentManager()->GetInstanceIDFromPathAndFileID("CAB-archive", 1);
        ASSERT_NE(nullptr, Object::IDToPointer(m_Texture));

        m_Bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
        m_BundleID = m_Bundle->GetInstanceID();
        gArchiveHoldsFiles = true;
        // Static, so the installed pointer stays valid for longer than any one fixture object.
        static ListArchiveFiles archiveFiles;
        InstallService<BundleArchives>(&archiveFiles);
    }

    void TearDown() override
    {
        InstallService<BundleArchives>(nullptr);
        PlayerTest::TearDown();
    }

    // Points at a plain int: good for telling a set stream from null, but it must never be
    // dereferenced as a web stream.
    TorvuWebStream* FakeStream() { return reinterpret_cast<TorvuWebStream*>(&m_StreamStandIn); }

    int m_StreamStandIn = 0;
    int m_Texture = 0;
    int m_BundleID = 0;
    AssetBundle* m_Bundle = nullptr;
};
} // namespace

TEST_F(PlayerBundleUnload, UnloadingEverythingDestroysTheLoadedObjectsAndClosesTheFiles)
{
    m_Bundle->SetWebStream(FakeStream());
    LogCapture log;
    UnloadAssetBundle(*m_Bundle, true);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(nullptr, Object::IDToPointer(m_BundleID));
    EXPECT_EQ(nullptr, Object::IDToPointer(m_Texture));
    EXPECT_EQ(nullptr, FindGameObject("FromBundle"));
    EXPECT_FALSE(GetPersistentManager()->IsStreamOpen(GetPersistentManager()->InsertPathName("CAB-archive", false)));
}

TEST_F(PlayerBundleUnload, UnloadingOnlyTheBundleKeepsItsObjects)
{
    m_Bundle->SetWebStream(FakeStream());
    // With false the bundle object goes, but what was loaded from it stays in memory.
    UnloadAssetBundle(*m_Bundle, false);
    EXPECT_EQ(nullptr, Object::IDToPointer(m_BundleID));
    EXPECT_NE(nullptr, Object::IDToPointer(m_Texture));
    EXPECT_NE(nullptr, FindGameObject("FromBundle"));
}

TEST_F(PlayerBundleUnload, ABundleWhoseArchiveIsGoneIsReported)
{
    // Covers a bundle with no stream at all, then one whose archive no longer lists its files.
    // Both must log the error once and destroy nothing, so the second pass can use the same
    // bundle.
    for (int withStream = 0; withStream < 2; withStream++)
    {
        m_Bundle->SetWebStream(withStream ? FakeStream() : nullptr);
        gArchiveHoldsFiles = false;
        LogCapture log;
        UnloadAssetBundle(*m_Bundle, true);
        EXPECT_EQ(1, log.CountExact("Resource file has already been unloaded.", kError)) << log.Dump();
        EXPECT_EQ(m_Bundle, Object::IDToPointer(m_BundleID));
        EXPECT_NE(nullptr, Object::IDToPointer(m_Texture));
    }
    // The bundle is still alive here, so the fake stream is taken off before its destruction could
    // act on it.
    m_Bundle->SetWebStream(nullptr);
}

TEST_F(PlayerBundleUnload, ABundleDestroyedAnyOtherWayClosesItsArchiveFiles)
{
    // The files read from the archive's memory; once the bundle lets the
    // archive go, nothing may read them again.
    m_Bundle->SetWebStream(FakeStream());
    // Bypasses UnloadAssetBundle: destroying the bundle must close the files by itself, yet leave
    // the loaded texture alone.
    DestroyObject(m_Bundle);
    EXPECT_EQ(nullptr, Object::IDToPointer(m_BundleID));
    EXPECT_NE(nullptr, Object::IDToPointer(m_Texture));
    EXPECT_FALSE(GetPersistentManager()->IsStreamOpen(GetPersistentManager()->InsertPathName("CAB-archive", false)));
}
