/*
 * Drives level changes in the player from request to finished load. A request through
 * PlayerLoadLevel is checked at once and only recorded as pending in the object GetLevelLoading
 * returns; LoadLevelIfWanted carries it out later, and the tests look at the state on both sides
 * of that gap. Every test writes its data files before StartPlayer, and files to be removed or
 * replaced are touched only after it, so the build settings still list them. Results are read back
 * from the object table, the manager slots, the captured log and the probe state that scripts
 * write into.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Tests/Player/PlayerTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Gives the whole expected text, since the tests count exact matches rather than search for a
// part. The index is printed as it stands, so -1 gives "Level -1 couldn't be loaded ...".
std::string IndexMessage(int index)
{
    return "Level " + std::to_string(index) +
           " couldn't be loaded because it is not added to the build settings.\n"
           "To add a level to the build settings use the menu File->Build Settings...";
}

// The same wording with the name as it was asked for. An empty name leaves two spaces in a row,
// "Level  couldn't be loaded ...", which the empty case in LevelRequestsByName relies on.
std::string NameMessage(const std::string& name)
{
    return "Level " + name +
           " couldn't be loaded because it is not added to the build settings.\n"
           "To add a level to the build settings use the menu File->Build Settings...";
}

// The level is passed as text because the player reports it the way it was requested: "1" for a
// request by index, "Scene1" for the same level by name.
std::string FileMessage(const std::string& level, const std::string& path, const std::string& problem)
{
    return "Level " + level + " couldn't be loaded because its file '" + path + "' " + problem + ".";
}
} // namespace

TEST_F(PlayerTest, FirstLevelLoadsTheSceneOfMainData)
{
    WriteStandardData(2);
    // Opened before StartPlayer so that it covers messages from start-up and from the first load
    // as well.
    LogCapture log;
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    Torvu::GameObject* first = FindGameObject("First");
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(first->IsPersistent()) << "the scene belongs to the run time after loading";
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ(0, GetPlayerProbeState().Count("OnLevelWasLoaded 0")) << "the first level is not announced";

    // Walks global and level managers alike. A slot with class ID -1 has no class to fill it and
    // is passed over; every other slot must hold an object once the player has started.
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
    {
        if (GetManagerContext().m_SlotClassIDs[slot] != -1)
        {
            EXPECT_NE(nullptr, GetManagerPtrFromContext(slot)) << ManagerContext::GetSlotClassName(slot);
        }
    }
    EXPECT_TRUE(GetManagerPtrFromContext(ManagerContext::kTimeManager)->IsPersistent())
        << "global managers stay tied to mainData";
    // The behaviour manager is updated directly, without a frame around it, so exactly one
    // "Update" means that one probe, the one on "First", is registered.
    GetBehaviourManager()->Update();
    EXPECT_EQ(1, GetPlayerProbeState().Count("Update")) << "the probe is awake and registered";
}

TEST_F(PlayerTest, LevelRequestsByIndex)
{
    WriteStandardData(3);
    ASSERT_TRUE(StartPlayer());
    LevelLoading& loader = GetLevelLoading();

    struct Case
    {
        int index;
        bool valid;
    };
    // Three levels make 0 to 2 valid. 3 is the first index past the end, -1 the first before the
    // start.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, false}, {100, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Every case starts from a pending additive request for level 1. A refused request must
        // leave 1 and true behind, while an accepted one is not additive, so even the case with
        // index 1, which asks for the same level, shows by the flag that it replaced the old
        // request.
        loader.SetDelayLoadLevel(1, true);
        LogCapture log;
        PlayerLoadLevel(c.index, false);
        if (c.valid)
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            EXPECT_EQ(c.index, loader.GetPendingLevel());
            EXPECT_FALSE(loader.GetPendingAdditive()) << "the later request replaces the earlier one";
        }
        else
        {
            EXPECT_EQ(1, log.CountExact(IndexMessage(c.index), kError)) << log.Dump();
            EXPECT_EQ(1, loader.GetPendingLevel()) << "the earlier request stays";
            EXPECT_TRUE(loader.GetPendingAdditive());
        }
        EXPECT_TRUE(loader.GetPendingPath().empty());
        // Holds for refused indices too, because the earlier request for level 1 is still waiting.
        EXPECT_TRUE(IsLoadingLevel());
    }
}

TEST_F(PlayerTest, ListedLevelWithoutAReadableFileIsReportedByItsFile)
{
    WriteStandardData(3);
    ASSERT_TRUE(StartPlayer());
    // Level 1 is "level0": gone; level 2 is "level1": a directory in its place.
    ASSERT_EQ(0, std::remove(DataPath("level0").c_str()));
    // The file has to go first, since mkdir fails while something of that name exists.
    ASSERT_EQ(0, std::remove(DataPath("level1").c_str()));
    ASSERT_EQ(0, ::mkdir(DataPath("level1").c_str(), 0755));
    LevelLoading& loader = GetLevelLoading();

    struct Case
    {
        int index;
        const char* name;
        const char* file;
        const char* problem;
    };
    const Case cases[] = {{1, "Scene1", "level0", "does not exist"}, {2, "Scene2", "level1", "is a directory"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Drops any pending request, so that IsLoadingLevel at the end of the case speaks for
        // these two requests alone.
        loader.Reset();
        LogCapture log;
        PlayerLoadLevel(c.index, false);
        PlayerLoadLevel(std::string(c.name), false);
        // One file problem, reported twice under different labels: for the first case "Level 1
        // ..." comes from the request by index and "Level Scene1 ..." from the one by name. The
        // total of two rules out a further message about the build settings.
        EXPECT_EQ(1, log.CountExact(FileMessage(std::to_string(c.index), DataPath(c.file), c.problem), kError))
            << log.Dump();
        EXPECT_EQ(1, log.CountExact(FileMessage(c.name, DataPath(c.file), c.problem), kError)) << log.Dump();
        EXPECT_EQ(2u, log.Count()) << log.Dump();
        EXPECT_FALSE(IsLoadingLevel());
    }
}

TEST_F(PlayerTest, LevelRequestsByName)
{
    WriteStandardData(3);
    ASSERT_TRUE(StartPlayer());
    // Listed in the build settings, but its file is gone.
    ASSERT_EQ(0, std::remove(DataPath("level1").c_str()));
    LevelLoading& loader = GetLevelLoading();

    struct Case
    {
        const char* name;
        int level; // -1: refused
    };
    // "scene0" finds level 0, which is listed as "Scene0", so names are matched without regard to
    // case.
    const Case cases[] = {{"Scene1", 1}, {"scene0", 0}, {"Scene2", -1}, {"Nowhere", -1}, {"", -1}};
    const std::string missing = FileMessage("Scene2", DataPath("level1"), "does not exist");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetLevelLoading().Reset();
        LogCapture log;
        // Additive this time, so that a flag carried over correctly differs from the false used in
        // LevelRequestsByIndex.
        PlayerLoadLevel(std::string(c.name), true);
        if (c.level != -1)
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            EXPECT_EQ(c.level, loader.GetPendingLevel());
            EXPECT_TRUE(loader.GetPendingAdditive());
        }
        else
        {
            // A listed level whose file is gone is told apart from one not listed.
            const std::string expected = std::string(c.name) == "Scene2" ? missing : NameMessage(c.name);
            EXPECT_EQ(1, log.CountExact(expected, kError)) << log.Dump();
            EXPECT_EQ(1u, log.Count()) << log.Dump();
            EXPECT_FALSE(IsLoadingLevel());
            EXPECT_TRUE(loader.GetPendingPath().empty());
        }
    }
}

// A level that is not in the build settings can still be loaded when a stream named "BuildPlayer-"
// plus the level's name is present. It has no index, so it is tracked by path, and -1 stands in
// wherever a level number is expected.
TEST_F(PlayerTest, LateBoundLevelLoadsByFileNameAsLevelMinusOne)
{
    WriteStandardData(2);
    FileContents extra;
    AddProbeObject(extra, 1, "Extra");
    const std::vector<std::uint8_t> bytes = WriteToMemory(extra);
    ASSERT_TRUE(StartPlayer());
    // The stream name carries the prefix, while the requests below use the bare "Bonus". The
    // buffer stays alive to the end of the test, beyond the UnloadStream call.
    ASSERT_TRUE(
        GetPersistentManager()->LoadMemoryStream("BuildPlayer-Bonus", &bytes[0], static_cast<int>(bytes.size())));

    EXPECT_TRUE(GetLevelLoading().GetHasDelayLoadLateBoundLevel("Bonus"));
    EXPECT_FALSE(GetLevelLoading().GetHasDelayLoadLateBoundLevel("Other"));

    LogCapture log;
    PlayerLoadLevel(std::string("Bonus"), false);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ("BuildPlayer-Bonus", GetLevelLoading().GetPendingPath());
    EXPECT_EQ(-1, GetLevelLoading().GetPendingLevel());
    // A caller that polls IsLoadingLevel does not see this request; the pending path is what shows
    // it.
    EXPECT_FALSE(IsLoadingLevel()) << "only indexed levels count as loading";

    GetLevelLoading().LoadLevelIfWanted();
    EXPECT_NE(nullptr, FindGameObject("Extra"));
    EXPECT_EQ(nullptr, FindGameObject("First"));
    EXPECT_EQ(-1, PlayerGetLoadedLevel());
    EXPECT_EQ(1, GetPlayerProbeState().Count("OnLevelWasLoaded -1")) << GetPlayerProbeState().Dump();
    EXPECT_TRUE(GetLevelLoading().GetPendingPath().empty());

    // Once its bundle is gone the level cannot be asked for any more.
    GetPersistentManager()->UnloadStream("BuildPlayer-Bonus");
    EXPECT_FALSE(GetLevelLoading().GetHasDelayLoadLateBoundLevel("Bonus"));
}

TEST_F(PlayerTest, ReplacingLoadDestroysTheSceneAndAnnouncesTheLevel)
{
    WriteStandardData(3);
    ASSERT_TRUE(StartPlayer());
    // The global manager is remembered by pointer because the same object must still be there
    // afterwards. The level manager is remembered by ID because it is destroyed, and a new object
    // could take over its address.
    Object* timeManager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    const int behaviourManagerID = GetManagerPtrFromContext(ManagerContext::kBehaviourManager)->GetInstanceID();
    // With no request pending this call must change nothing, so it can be made every frame.
    GetLevelLoading().LoadLevelIfWanted();
    EXPECT_NE(nullptr, FindGameObject("First")) << "nothing requested, nothing loaded";

    PlayerLoadLevel(2, false);
    LogCapture log;
    GetLevelLoading().LoadLevelIfWanted();
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    EXPECT_EQ(nullptr, FindGameObject("First"));
    ASSERT_NE(nullptr, FindGameObject("Level2"));
    EXPECT_FALSE(FindGameObject("Level2")->IsPersistent());
    EXPECT_EQ(2, PlayerGetLoadedLevel());
    EXPECT_FALSE(IsLoadingLevel());
    EXPECT_EQ(1, GetPlayerProbeState().Count("OnLevelWasLoaded 2")) << GetPlayerProbeState().Dump();
    EXPECT_EQ(timeManager, GetManagerPtrFromContext(ManagerContext::kTimeManager));
    EXPECT_NE(nullptr, GetManagerPtrFromContext(ManagerContext::kBehaviourManager));
    EXPECT_EQ(nullptr, Object::IDToPointer(behaviourManagerID)) << "level managers are replaced";
    // A count of one shows that the new manager took the place of the old one instead of joining
    // it.
    EXPECT_EQ(1, CountObjectsOfClass(ClassID(BehaviourManager)));
}

TEST_F(PlayerTest, KeptObjectSurvivesAndIsParkedDuringTheLoad)
{
    WriteStandardData(2);
    ASSERT_TRUE(StartPlayer());
    Torvu::GameObject* first = FindGameObject("First");
    ASSERT_NE(nullptr, first);
    // Survival is checked through instance IDs, so a destroyed object is found as null and never
    // reached through a stale pointer.
    const int firstID = first->GetInstanceID();
    const int probeID = first->GetComponentAtIndex(0).GetInstanceID();
    DontDestroyOnLoad(*first);
    // Makes the probes add to their log entries whether this object is active at that moment.
    GetPlayerProbeState().watchedGameObject = firstID;

    PlayerLoadLevel(1, false);
    GetLevelLoading().LoadLevelIfWanted();

    ASSERT_EQ(first, Object::IDToPointer(firstID));
    EXPECT_NE(nullptr, Object::IDToPointer(probeID)) << "what the kept object references survives too";
    EXPECT_TRUE(first->IsActive());
    EXPECT_EQ(0, first->GetHideFlags()) << "the survival mark is temporary";
    ASSERT_NE(nullptr, FindGameObject("Level1"));

    // The first entry is the new level's probe waking while "First" is still parked inactive. The
    // message then reaches two probes, the kept one and the new one, and by that time "First" is
    // active again.
    const std::vector<std::string> expected = {"Awake watched inactive", "OnLevelWasLoaded 1 watched active",
                                               "OnLevelWasLoaded 1 watched active"};
    EXPECT_EQ(expected, GetPlayerProbeState().log);

    // Kept objects stay kept for every later load.
    PlayerLoadLevel(0, false);
    GetLevelLoading().LoadLevelIfWanted();
    // No second DontDestroyOnLoad call was made. Level 0 brings an object named "First" of its
    // own, so the kept one is looked up by ID and not by name.
    EXPECT_EQ(first, Object::IDToPointer(firstID));
    EXPECT_EQ(nullptr, FindGameObject("Level1"));
}

TEST_F(PlayerTest, AKeptComponentKeepsItsWholeGameObject)
{
    WriteStandardData(2);
    ASSERT_TRUE(StartPlayer());
    Torvu::GameObject* first = FindGameObject("First");
    ASSERT_NE(nullptr, first);
    const int firstID = first->GetInstanceID();
    const int probeID = first->GetComponentAtIndex(0).GetInstanceID();
    // Kept through its component alone, as a script keeps itself.
    DontDestroyOnLoad(first->GetComponentAtIndex(0));

    PlayerLoadLevel(1, false);
    GetLevelLoading().LoadLevelIfWanted();

    // Only the component was registered, so the load has to go from it to its game object and keep
    // that as well.
    ASSERT_EQ(first, Object::IDToPointer(firstID)) << "the component's game object survives";
    EXPECT_NE(nullptr, Object::IDToPointer(probeID));
    EXPECT_TRUE(first->IsActive());
    ASSERT_NE(nullptr, FindGameObject("Level1"));
}

TEST_F(PlayerTest, ObjectMarkedBeforeTheLoadKeepsItsMark)
{
    WriteStandardData(2);
    ASSERT_TRUE(StartPlayer());
    Torvu::GameObject* first = FindGameObject("First");
    ASSERT_NE(nullptr, first);
    // The flag is set by hand before the load, which puts a temporary survival mark of its own on
    // kept objects.
    first->SetHideFlags(kDontSave);
    DontDestroyOnLoad(*first);

    PlayerLoadLevel(1, false);
    GetLevelLoading().LoadLevelIfWanted();
    ASSERT_EQ(first, FindGameObject("First"));
    // Simply clearing the flag on every kept object after the load would give 0 here, so the load
    // must tell its own marks from earlier ones.
    EXPECT_EQ(kDontSave, first->GetHideFlags());
}

TEST_F(PlayerTest, DontDestroyOnLoadOfNullKeepsNothing)
{
    WriteStandardData(2);
    ASSERT_TRUE(StartPlayer());
    GetLevelLoading().DontDestroyOnLoad(nullptr);
    // The list has one entry after the null call, so the load below has to get past it without a
    // message and without sparing anything else.
    EXPECT_EQ(1u, GetLevelLoading().GetKeptObjects().size());
    PlayerLoadLevel(1, false);
    LogCapture log;
    GetLevelLoading().LoadLevelIfWanted();
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(nullptr, FindGameObject("First"));
}

TEST_F(PlayerTest, AdditiveLoadKeepsEverythingAndSendsNoMessage)
{
    WriteStandardData(2);
    ASSERT_TRUE(StartPlayer());
    // Compared by pointer below: an additive load must leave the very same level manager in its
    // slot, where a replacing load brings a new one.
    Object* behaviourManager = GetManagerPtrFromContext(ManagerContext::kBehaviourManager);

    PlayerLoadLevel(1, true);
    GetLevelLoading().LoadLevelIfWanted();

    EXPECT_NE(nullptr, FindGameObject("First"));
    ASSERT_NE(nullptr, FindGameObject("Level1"));
    EXPECT_FALSE(FindGameObject("Level1")->IsPersistent());
    // The loaded level stays the one last loaded by replacement, here level 0.
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ(behaviourManager, GetManagerPtrFromContext(ManagerContext::kBehaviourManager));
    EXPECT_TRUE(GetPlayerProbeState().log.empty()) << GetPlayerProbeState().Dump();
    GetBehaviourManager()->Update();
    // One update reaches two probes, the one on "First" and the one on "Level1".
    EXPECT_EQ(2, GetPlayerProbeState().Count("Update"));
}

// Loaded scene objects are cut loose from their file, and mainData holds the global managers
// beside its scene. Loading it again must release the scene objects but not those managers.
TEST_F(PlayerTest, AddingMainDataLeavesTheGlobalManagersTiedToTheirFile)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartPlayer());
    GameReleaseLoadLevelAdditive("mainData");
    // Stops at the global slots, since level managers do not stay tied to a file. Empty slots and
    // managers without a positive ID are passed over.
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager != nullptr && manager->GetInstanceID() > 0)
        {
            EXPECT_TRUE(manager->IsPersistent()) << ManagerContext::GetSlotClassName(slot);
        }
    }
}

TEST_F(PlayerTest, UnloadedSceneFileIsReported)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartPlayer());
    LogCapture log;
    std::set<int> ids;
    // Called directly, which goes round the file check that PlayerLoadLevel makes, so the failure
    // is met in the load itself.
    GameReleaseLoadLevel("level7", ids, false);
    EXPECT_EQ(1, log.CountExact("couldn't load scene: level7", kError)) << log.Dump();
    EXPECT_TRUE(ids.empty());
    EXPECT_NE(nullptr, GetManagerPtrFromContext(ManagerContext::kBehaviourManager))
        << "the slots are filled all the same";
}

TEST_F(PlayerTest, LevelNameAndCountComeFromTheBuildSettings)
{
    WriteStandardData(3);
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(3, PlayerGetLevelCount());
    EXPECT_EQ("Scene0", PlayerGetLoadedLevelName());
    PlayerLoadLevel(2, false);
    GetLevelLoading().LoadLevelIfWanted();
    // The name follows the loaded level, so it changes only once LoadLevelIfWanted has run: index
    // 2 gives "Scene2".
    EXPECT_EQ("Scene2", PlayerGetLoadedLevelName());
}
