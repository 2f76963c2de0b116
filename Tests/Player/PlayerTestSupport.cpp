/*
 * Lets the player tests run the engine's own start-up on data they wrote themselves. A test fills
 * a list of objects paired with file IDs; writing it serializes the list and then deletes every
 * object, and StartEngine or StartPlayer reads the data back. Probe components log their callbacks
 * and messages into one shared state, whose fields the tests also set to steer the probes. Since
 * managers, pause flag, current directory and asset names outlive a single test, SetUp and
 * TearDown save them, reset them or check that they are gone.
 */
#include "Tests/Player/PlayerTestSupport.h"

#include <cstdlib>
#include <sstream>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Player/GarbageCollectSharedAssets.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PathNameUtility.h"

// ---------------------------------------------------------------------------
// Probe state

PlayerProbeState& GetPlayerProbeState()
{
    // Built on first use and shared by the tests, the probes and the message handlers, so changes
    // through the returned reference are seen by all of them.
    static PlayerProbeState state;
    return state;
}

void PlayerLog(const std::string& entry)
{
    GetPlayerProbeState().log.push_back(entry);
}

// The user data is read as a C string when the call finally runs, so it must be terminated and
// live that long. A string literal does.
void LogDelayedCall(Object*, void* userData)
{
    PlayerLog(static_cast<const char*>(userData));
}

// Compares whole entries: "OnApplicationPause" does not count an "OnApplicationPause true".
int PlayerProbeState::Count(const std::string& entry) const
{
    int count = 0;
    for (size_t i = 0; i < log.size(); i++)
        count += log[i] == entry ? 1 : 0;
    return count;
}

std::string PlayerProbeState::Dump() const
{
    std::string out;
    for (size_t i = 0; i < log.size(); i++)
        out += log[i] + "\n";
    return out;
}

// ---------------------------------------------------------------------------
// Test classes

namespace
{
// Looks the object up by ID at each call instead of keeping a pointer, because a level load may
// have deleted it in the meantime; that case gives "gone". The cast is unchecked, so the watched
// ID must belong to a game object.
std::string WatchedState()
{
    const int id = GetPlayerProbeState().watchedGameObject;
    Torvu::GameObject* watched = static_cast<Torvu::GameObject*>(Object::IDToPointer(id));
    if (watched == nullptr)
        return "gone";
    return watched->IsActive() ? "active" : "inactive";
}

// Logs "OnLevelWasLoaded 1" for level 1, or "OnLevelWasLoaded 1 watched gone" when a watched
// object no longer exists. The suffix records the state of that object at the moment the message
// arrives.
void OnLevelWasLoadedProbe(Object*, int, MessageData& data)
{
    std::ostringstream entry;
    entry << "OnLevelWasLoaded " << data.GetData<int>();
    if (GetPlayerProbeState().watchedGameObject != 0)
        entry << " watched " << WatchedState();
    PlayerLog(entry.str());
}

void OnApplicationPauseProbe(Object*, int, MessageData& data)
{
    PlayerLog(data.GetData<bool>() ? "OnApplicationPause true" : "OnApplicationPause false");
}

// The entry is logged before the veto, so a cancelled quit is counted as well. The veto takes back
// the quit request on the input manager, which may not exist if the message comes without a
// started player.
void OnApplicationQuitProbe(Object*, int, MessageData&)
{
    PlayerLog("OnApplicationQuit");
    if (GetPlayerProbeState().cancelQuit && GetInputManager() != nullptr)
        GetInputManager()->SetShouldQuit(false);
}
} // namespace

PlayerProbe::PlayerProbe(ObjectCreationMode mode)
    : Behaviour(mode)
{
}

PlayerProbe::~PlayerProbe()
{
}

template<class TransferFunction>
void PlayerProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Asset);
}

void PlayerProbe::Update()
{
    PlayerLog("Update");
    PlayerProbeState& state = GetPlayerProbeState();
    // -1 stands for no request, which leaves 0 usable as a level. The request is cleared in the
    // shared state, not in the probe, so that the load is asked for once and not on each later
    // update.
    if (state.requestLevelInUpdate != -1)
    {
        PlayerLoadLevel(state.requestLevelInUpdate, false);
        state.requestLevelInUpdate = -1;
    }
}

void PlayerProbe::FixedUpdate()
{
    PlayerLog("FixedUpdate");
}

void PlayerProbe::LateUpdate()
{
    PlayerLog("LateUpdate");
    PlayerProbeState& state = GetPlayerProbeState();
    if (state.scheduleInLateUpdate)
    {
        // Cleared before scheduling, so one setting of the flag gives one delayed call rather than
        // one per frame.
        state.scheduleInLateUpdate = false;
        // The cast only fits the untyped user data parameter; LogDelayedCall does not write to the
        // text.
        CallDelayed(&LogDelayedCall, PPtr<Object>(this), 0.0F, const_cast<char*>("Delayed after LateUpdate"), 0.0F,
                    nullptr, kRunDynamicFrameRate);
    }
}

// The probe logs all three kinds of update, so it joins all three managers and skips one that does
// not exist. RemoveFromManager has to mirror this list, or a manager would keep a probe that has
// left the others.
void PlayerProbe::AddToManager()
{
    if (GetBehaviourManager() != nullptr)
        GetBehaviourManager()->AddBehaviour(this);
    if (GetFixedBehaviourManager() != nullptr)
        GetFixedBehaviourManager()->AddBehaviour(this);
    if (GetLateBehaviourManager() != nullptr)
        GetLateBehaviourManager()->AddBehaviour(this);
}

void PlayerProbe::RemoveFromManager()
{
    if (GetBehaviourManager() != nullptr)
        GetBehaviourManager()->RemoveBehaviour(this);
    if (GetFixedBehaviourManager() != nullptr)
        GetFixedBehaviourManager()->RemoveBehaviour(this);
    if (GetLateBehaviourManager() != nullptr)
        GetLateBehaviourManager()->RemoveBehaviour(this);
}

void PlayerProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The ID test lets through probes read from a file and leaves out those a test creates, whose
    // IDs are negative.
    if (GetPlayerProbeState().watchedGameObject != 0 && GetInstanceID() > 0)
        PlayerLog("Awake watched " + WatchedState());
}

// The type given with each handler must match what the handler reads from the message: an int for
// the level, a bool for the pause. The quit message carries no data, hence the null.
void PlayerProbe::InitializeClass()
{
    Torvu::GameObject::RegisterMessageHandler(PlayerProbe::GetClassIDStatic(), kLevelWasLoaded, &OnLevelWasLoadedProbe,
                                              GetTypeIdentity<int>());
    Torvu::GameObject::RegisterMessageHandler(PlayerProbe::GetClassIDStatic(), kPlayerPause, &OnApplicationPauseProbe,
                                              GetTypeIdentity<bool>());
    Torvu::GameObject::RegisterMessageHandler(PlayerProbe::GetClassIDStatic(), kPlayerQuit, &OnApplicationQuitProbe,
                                              nullptr);
}

IMPLEMENT_CLASS(PlayerProbe, &PlayerProbe::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PlayerProbe)

template<class TransferFunction>
void SweepMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Texture);
}

IMPLEMENT_CLASS(SweepTexture, nullptr, nullptr)
IMPLEMENT_CLASS(SweepMaterial, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SweepMaterial)
IMPLEMENT_CLASS(SweepMesh, nullptr, nullptr)

// ---------------------------------------------------------------------------
// Environment

namespace
{
// Runs once before the first test of the process. It registers the engine's classes and then the
// test classes, and initializes the engine only after that, when all of them are known. The
// framework takes ownership of the instance passed to it.
class PlayerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterBaseClassesClasses();
        RegisterMiscClasses();
        RegisterInputClasses();
        ForceIncludeClass_PlayerProbe();
        ForceIncludeClass_SweepTexture();
        ForceIncludeClass_SweepMaterial();
        ForceIncludeClass_SweepMesh();
        InitializeEngineNoGraphics();
        InitializeEngineGraphics(false);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PlayerEnvironment());

void DeleteAllObjects()
{
    // The IDs are copied first, since each deletion changes the map that would otherwise be
    // walked.
    std::vector<int> ids;
    const Object::IDToPointerMap& objects = Object::GetIDToPointerMap();
    for (Object::IDToPointerMap::const_iterator i = objects.begin(); i != objects.end(); ++i)
        ids.push_back(i->first);
    // Game objects first: they take their components along.
    for (size_t i = 0; i < ids.size(); i++)
    {
        // Looked up again because an earlier deletion may already have taken this object along.
        Object* object = Object::IDToPointer(ids[i]);
        if (object != nullptr && object->GetClassID() == ClassID(GameObject))
        {
            object->SetIsPersistent(false);
            delete object;
        }
    }
    // Components that went with their game object now give null, and deleting null does nothing.
    for (size_t i = 0; i < ids.size(); i++)
        delete Object::IDToPointer(ids[i]);
}
} // namespace

// ---------------------------------------------------------------------------
// Fixture

void PlayerTest::SetUp()
{
    // An empty root means there is no temporary folder to work in, so the test stops here.
    ASSERT_FALSE(m_Root.empty());
    m_DataFolder = AppendPathName(m_Root, "Data");
    ASSERT_FALSE(m_Temp.MakeFolder("Data").empty());
    ASSERT_FALSE(m_Temp.MakeFolder("prefs").empty());
    m_PreviousCurrentDirectory = File::GetCurrentDirectory();
    PlayerPrefs::SetStoreFolder(AppendPathName(m_Root, "prefs"));
    m_PreviousSharedAssetNames = GetSharedAssetClassNames();
    GetPlayerProbeState().Clear();
    // A persistent manager still alive at this point would come from an earlier test, and its
    // files would mix with the ones written next.
    ASSERT_EQ(nullptr, GetPersistentManager());
}

void PlayerTest::TearDown()
{
    // Objects go first, while the persistent manager still exists. The slots are then cleared so
    // that none points to a deleted manager, and the persistent manager goes after them, as the
    // next SetUp demands.
    DeleteAllObjects();
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
        GetManagerContext().m_SlotManagers[slot] = nullptr;
    delete GetPersistentManager();
    GetLevelLoading().Reset();
    SetActivePlayerModules({});
    GetSharedAssetClassNames() = m_PreviousSharedAssetNames;
    gPlayerPause = false;
    gBeforeFirstFrame = true;
    gFrameStats.reset();
    gIsWorldPlaying = true;
    GetPlayerProbeState().Clear();
    // Start-up left the process inside the temporary data folder, which later tests cannot rely
    // on.
    File::SetCurrentDirectory(m_PreviousCurrentDirectory);
}

void PlayerTest::AddGlobalManager(FileContents& file, int slot)
{
    const int classID = GetManagerContext().m_SlotClassIDs[slot];
    if (classID == -1)
        return;
    Object* manager = CreateManager(classID);
    ASSERT_NE(nullptr, manager) << ManagerContext::GetSlotClassName(slot);
    file.push_back(std::make_pair(manager, slot + 1));
}

// Makes one manager for each global slot that has a class, and gives the build settings as many
// scenes as there are levels. With levels at 2 these are "Assets/Scene0.unity" and
// "Assets/Scene1.unity".
PlayerTest::FileContents PlayerTest::MakeGlobalManagers(int levels)
{
    FileContents file;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
        AddGlobalManager(file, slot);
    for (size_t i = 0; i < file.size(); i++)
    {
        if (file[i].first->GetClassID() != ClassID(BuildSettings))
            continue;
        std::vector<std::string> scenes;
        for (int level = 0; level < levels; level++)
            scenes.push_back("Assets/Scene" + std::to_string(level) + ".unity");
        static_cast<BuildSettings*>(file[i].first)->SetLevels(scenes);
    }
    return file;
}

// Uses two file IDs, fileID for the game object and fileID + 1 for its probe, so the caller must
// leave the next ID free. The optional out parameter is valid only until the file is written.
Torvu::GameObject* PlayerTest::AddProbeObject(FileContents& file, int fileID, const std::string& name,
                                              PlayerProbe** probe)
{
    Torvu::GameObject* gameObject = AddObject<Torvu::GameObject>(file, fileID);
    gameObject->SetName(name.c_str());
    PlayerProbe* component = AddObject<PlayerProbe>(file, fileID + 1);
    gameObject->AddComponent(component);
    // Stored active, without waking anything in the writing process.
    gameObject->SetActiveBitInternal(true);
    if (probe != nullptr)
        *probe = component;
    return gameObject;
}

// Uses up the list. Once the bytes are made, all objects in the process are deleted, not just the
// listed ones, so pointers a test still holds are dead afterwards. The data can then be loaded
// without meeting its originals.
std::vector<std::uint8_t> PlayerTest::WriteToMemory(FileContents& file)
{
    SerializedFileWriter writer;
    for (size_t i = 0; i < file.size(); i++)
        EXPECT_NE(0, writer.AddObject(*file[i].first, file[i].second));
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    DeleteAllObjects();
    file.clear();
    return bytes;
}

// The same contract as WriteToMemory, with the result stored in the data folder: the list comes
// back empty and no object survives.
void PlayerTest::WriteDataFile(const std::string& name, FileContents& file)
{
    SerializedFileWriter writer;
    for (size_t i = 0; i < file.size(); i++)
        EXPECT_NE(0, writer.AddObject(*file[i].first, file[i].second));
    EXPECT_TRUE(writer.WriteToFile(DataPath(name), SerializedFileWriter::kLittleEndian));
    DeleteAllObjects();
    file.clear();
}

// Level 0 lives in mainData together with the managers, so the files are numbered one below their
// level. With levels at 3, mainData holds "First", "level0" holds "Level1" and "level1" holds
// "Level2".
void PlayerTest::WriteStandardData(int levels)
{
    FileContents mainData = MakeGlobalManagers(levels);
    AddProbeObject(mainData, 100, "First");
    WriteDataFile("mainData", mainData);
    for (int level = 1; level < levels; level++)
    {
        FileContents file;
        AddProbeObject(file, 1, "Level" + std::to_string(level));
        WriteDataFile("level" + std::to_string(level - 1), file);
    }
}

bool PlayerTest::StartEngine()
{
    // The graphics phase is not tried when the first phase fails.
    return PlayerInitEngineNoGraphics(m_DataFolder, m_Root) && PlayerInitEngineGraphics(false);
}

bool PlayerTest::StartPlayer()
{
    if (!StartEngine())
        return false;
    PlayerLoadFirstLevel();
    return true;
}

std::string PlayerTest::DataPath(const std::string& name) const
{
    return AppendPathName(m_DataFolder, name);
}

// Returns the first match, so a name used twice gives either object; null means that none is
// loaded.
Torvu::GameObject* PlayerTest::FindGameObject(const std::string& name) const
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(ClassID(GameObject), &found);
    for (size_t i = 0; i < found.size(); i++)
    {
        if (name == found[i]->GetName())
            return static_cast<Torvu::GameObject*>(found[i]);
    }
    return nullptr;
}

int PlayerTest::CountObjectsOfClass(int classID) const
{
    return Object::FindAllDerivedObjects(classID, nullptr);
}
