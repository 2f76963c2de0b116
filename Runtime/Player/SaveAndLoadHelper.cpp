#include "Runtime/Player/SaveAndLoadHelper.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Player/GarbageCollectSharedAssets.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/SerializeFiles/ObjectCopyUtility.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts, GetTypeIdentity<int>());

namespace
{
// Why a listed level's file cannot be loaded, empty when it can.
std::string LevelFileProblem(const std::string& path)
{
    return DescribeFileReadProblem(CheckFileReadable(PathToAbsolutePath(path)));
}

bool IsLevelFileAvailable(const std::string& path)
{
    return !path.empty() && LevelFileProblem(path).empty();
}

// A level listed in the build settings whose file is gone must not be
// reported as a level that is not in the build settings.
void ReportUnavailableLevelFile(const std::string& level, const std::string& path)
{
    ErrorString("Level " + level + " couldn't be loaded because its file '" + PathToAbsolutePath(path) + "' " +
                LevelFileProblem(path) + ".");
}

std::string GetLevelPathName(int index)
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetLevelPathName(index) : std::string();
}

void AfterLoadWithoutCollection()
{
    RunActivePhase(PlayerPhase::kLevelLoaded);
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(kAfterLoadingCompleted);
}

// Managers lead a scene file; the scene's objects start at the first object
// of a known class that is not a manager. Objects of classes this build does
// not know are passed over wherever they are.
bool IsKnownNonManagerClass(int classID)
{
    return Object::ClassIDToRTTI(classID) != nullptr && !Object::IsDerivedFromClassID(classID, ClassID(GameManager));
}

// The scene objects of the engine: everything a scene is made of, not
// managers, not loaded from a file, not marked to survive.
void CollectSceneObjects(std::vector<int>& objects)
{
    objects.clear();
    std::vector<int> candidates;
    Object::FindAllDerivedObjects(ClassID(EditorExtension), &candidates);
    std::sort(candidates.begin(), candidates.end());
    for (size_t i = 0; i < candidates.size(); i++)
    {
        Object* object = Object::IDToPointer(candidates[i]);
        if (object == nullptr || object->IsPersistent() || (object->GetHideFlags() & kDontSave) != 0)
            continue;
        if (Object::IsDerivedFromClassID(object->GetClassID(), ClassID(GameManager)))
            continue;
        objects.push_back(candidates[i]);
    }
}

void MakeUnpersistentUnlessGlobalManager(const std::set<int>& ids)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return;
    for (std::set<int>::const_iterator i = ids.begin(); i != ids.end(); ++i)
    {
        Object* object = Object::IDToPointer(*i);
        if (object != nullptr && Object::IsDerivedFromClassID(object->GetClassID(), ClassID(GlobalGameManager)))
            continue;
        manager->MakeObjectUnpersistent(*i, kDontDestroyFromFile);
    }
}
} // namespace

LevelLoading::LevelLoading()
{
    Reset();
}

void LevelLoading::Reset()
{
    m_PendingLevel = -1;
    m_PendingPath.clear();
    m_Additive = false;
    m_LoadedLevel = 0;
    m_KeptObjects.clear();
}

void LevelLoading::SetDelayLoadLevel(int32_t index, bool additive)
{
    const std::string path = GetLevelPathName(index);
    if (path.empty())
    {
        ErrorString(Format("Level %d couldn't be loaded because it is not added to the build settings.\n"
                           "To add a level to the build settings use the menu File->Build Settings...",
                           index));
        return;
    }
    if (!IsLevelFileAvailable(path))
    {
        ReportUnavailableLevelFile(Format("%d", index), path);
        return;
    }
    m_PendingPath.clear();
    m_PendingLevel = index;
    m_Additive = additive;
}

void LevelLoading::SetDelayLoadLevel(const std::string& name, bool additive)
{
    BuildSettings* settings = GetBuildSettings();
    const int index = settings != nullptr ? settings->GetLevelIndex(name) : -1;
    const std::string path = GetLevelPathName(index);
    if (IsLevelFileAvailable(path))
    {
        m_PendingPath.clear();
        m_PendingLevel = index;
        m_Additive = additive;
        return;
    }
    if (!path.empty())
    {
        ReportUnavailableLevelFile(name, path);
        return;
    }
    if (SetDelayLoadLateBoundLevel(name, additive))
        return;
    ErrorString(Format("Level %s couldn't be loaded because it is not added to the build settings.\n"
                       "To add a level to the build settings use the menu File->Build Settings...",
                       name.c_str()));
}

std::string GetLateBoundLevelPath(const std::string& name)
{
    return "BuildPlayer-" + name;
}

bool LevelLoading::GetHasDelayLoadLateBoundLevel(const std::string& name) const
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return false;
    manager->Lock();
    // Only a file that is open counts: once its bundle has been unloaded the
    // name is still known, but loading it would find nothing.
    const int pathID = manager->InsertPathName(GetLateBoundLevelPath(name), false);
    const bool known = pathID != -1 && manager->IsStreamOpen(pathID);
    manager->Unlock();
    return known;
}

bool LevelLoading::SetDelayLoadLateBoundLevel(const std::string& name, bool additive)
{
    if (!GetHasDelayLoadLateBoundLevel(name))
        return false;
    m_PendingPath = GetLateBoundLevelPath(name);
    m_PendingLevel = -1;
    m_Additive = additive;
    return true;
}

void LevelLoading::LoadLevelIfWanted()
{
    if (m_PendingLevel == -1 && m_PendingPath.empty())
        return;

    const int level = m_PendingLevel;
    const bool additive = m_Additive;
    const std::string path = level == -1 ? m_PendingPath : GetLevelPathName(level);
    // Cleared first: a script woken by the load may ask for the next level.
    m_PendingLevel = -1;
    m_PendingPath.clear();

    if (additive)
        GameReleaseLoadLevelAdditive(path);
    else
        LoadLevel(level, path);
}

void LevelLoading::LoadLevel(int index, const std::string& path)
{
    // A kept object survives with everything it references, weakly or
    // strongly: a behaviour's script and the assets and objects its fields
    // name (which the start-up scene's file holds, and which the load would
    // otherwise destroy with that scene). A component is kept with its whole
    // game object, whose destruction would take the component along.
    std::vector<int> roots;
    for (KeptObjects::const_iterator i = m_KeptObjects.begin(); i != m_KeptObjects.end(); ++i)
    {
        Object* object = *i;
        if (object == nullptr)
            continue;
        if (Object::IsDerivedFromClassID(object->GetClassID(), ClassID(Component)))
        {
            if (Torvu::GameObject* owner = static_cast<Torvu::Component*>(object)->GetGameObjectPtr())
                object = owner;
        }
        roots.push_back(object->GetInstanceID());
    }
    std::set<int> kept;
    GarbageCollectorOld references;
    references.CollectWithRoots(roots, kept);

    // Hide flag 4 carries the kept objects through DestroyWorld; objects that
    // had it already keep it afterwards.
    std::vector<PPtr<Object>> marked;
    std::vector<PPtr<Torvu::GameObject>> parked;
    for (std::set<int>::const_iterator i = kept.begin(); i != kept.end(); ++i)
    {
        Object* object = PPtr<Object>(*i);
        if (object == nullptr)
            continue;
        if ((object->GetHideFlags() & kDontSave) == 0)
        {
            object->SetHideFlags(object->GetHideFlags() | kDontSave);
            marked.push_back(PPtr<Object>(object));
        }
        if (object->GetClassID() == ClassID(GameObject))
        {
            Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(object);
            if (gameObject->IsActive())
            {
                parked.push_back(PPtr<Torvu::GameObject>(gameObject));
                gameObject->Deactivate(Torvu::kDeactivateForLevelLoad);
            }
        }
    }

    DestroyWorld();

    for (size_t i = 0; i < marked.size(); i++)
    {
        Object* object = marked[i];
        if (object != nullptr)
            object->SetHideFlags(object->GetHideFlags() & ~kDontSave);
    }

    m_LoadedLevel = index;
    std::set<int> ids;
    GameReleaseLoadLevel(path, ids, true);

    for (size_t i = 0; i < parked.size(); i++)
    {
        Torvu::GameObject* gameObject = parked[i];
        if (gameObject != nullptr && !gameObject->IsActive())
            gameObject->Activate();
    }

    MessageData data;
    data.SetData(index);
    SendMessageToEveryone(kLevelWasLoaded, data);

    if (TimeManager* time = GetTimeManager())
        time->DidFinishLoadingLevel();
}

void LevelLoading::DontDestroyOnLoad(Object* object)
{
    m_KeptObjects.insert(PPtr<Object>(object));
}

LevelLoading& GetLevelLoading()
{
    static LevelLoading loader;
    return loader;
}

int LoadSceneCompletely(const std::string& path, std::map<int, int>*)
{
    RunActivePhase(PlayerPhase::kSceneLoadStart);

    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
        context.m_SlotManagers[slot] = nullptr;

    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return 1;

    std::map<int, std::set<int>> managers;
    std::vector<int> fileIDs;
    persistent->GetAllFileIDs(path, fileIDs);
    for (size_t i = 0; i < fileIDs.size(); i++)
    {
        const int instanceID = persistent->GetInstanceIDFromPathAndFileID(path, fileIDs[i]);
        const int classID = persistent->GetSerializedClassID(instanceID);
        if (Object::ClassIDToRTTI(classID) == nullptr)
            continue;
        if (!Object::IsDerivedFromClassID(classID, ClassID(GameManager)))
            break;
        managers[classID].insert(instanceID);
    }
    // The global managers are not in level files; those in memory come back.
    std::vector<int> loaded;
    Object::FindAllDerivedObjects(ClassID(GameManager), &loaded);
    for (size_t i = 0; i < loaded.size(); i++)
    {
        if (Object* manager = Object::IDToPointer(loaded[i]))
            managers[manager->GetClassID()].insert(loaded[i]);
    }

    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
    {
        const int classID = context.m_SlotClassIDs[slot];
        if (classID == -1)
            continue;
        Object* manager = nullptr;
        std::map<int, std::set<int>>::const_iterator found = managers.find(classID);
        if (found != managers.end() && !found->second.empty())
            manager = PPtr<Object>(*found->second.begin());
        // A manager entry that cannot be read must not leave the slot empty:
        // the engine calls every manager without checking.
        if (manager == nullptr)
            manager = CreateManager(classID);
        context.m_SlotManagers[slot] = manager;
    }

    return persistent->LoadFileCompletely(path, nullptr, -1);
}

void GameReleaseLoadLevel(const std::string& path, std::set<int>& ids, bool collectGarbage)
{
    if (LoadSceneCompletely(path) != 0)
        ErrorString("couldn't load scene: " + path);

    ids.clear();
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->GetObjectIDsAtPath(path, ids);
    // From here on the scene belongs to the run time, not to its file.
    MakeUnpersistentUnlessGlobalManager(ids);

    ResetInput();

    if (collectGarbage)
    {
        PreloadAndGarbageCollectSharedAssets();
        CleanupAfterLoad();
    }
    else
    {
        AfterLoadWithoutCollection();
    }

    if (QualitySettings* quality = GetQualitySettings())
        quality->Apply(-1);
}

void GameReleaseLoadLevelAdditive(const std::string& path)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return;

    std::vector<int> fileIDs;
    persistent->GetAllFileIDs(path, fileIDs);
    size_t first = 0;
    while (first < fileIDs.size())
    {
        const int instanceID = persistent->GetInstanceIDFromPathAndFileID(path, fileIDs[first]);
        if (IsKnownNonManagerClass(persistent->GetSerializedClassID(instanceID)))
            break;
        first++;
    }
    if (first < fileIDs.size())
        persistent->LoadFileCompletely(path, &fileIDs[first], static_cast<int>(fileIDs.size() - first));

    std::set<int> ids;
    persistent->GetObjectIDsAtPath(path, ids);
    // Adding "mainData" must not untie the global managers from their file.
    MakeUnpersistentUnlessGlobalManager(ids);
}

void DestroyWorld()
{
    RunActivePhase(PlayerPhase::kBeforeDestroyWorld);

    std::vector<int> objects;
    CollectSceneObjects(objects);
    // Game objects first: destroying one takes its components along.
    for (size_t i = 0; i < objects.size(); i++)
    {
        Object* object = Object::IDToPointer(objects[i]);
        if (object != nullptr && object->GetClassID() == ClassID(GameObject))
            DestroyObject(object);
    }
    for (size_t i = 0; i < objects.size(); i++)
        DestroyObject(Object::IDToPointer(objects[i]));

    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
    {
        Object* manager = context.m_SlotManagers[slot];
        if (manager != nullptr && Object::IsDerivedFromClassID(manager->GetClassID(), ClassID(LevelGameManager)))
            DestroyObject(manager);
    }

    RunActivePhase(PlayerPhase::kWorldDestroyed);

    CollectSceneObjects(objects);
    if (!objects.empty())
        ErrorString("!objects.empty ()");
    std::vector<int> levelManagers;
    if (Object::FindAllDerivedObjects(ClassID(LevelGameManager), &levelManagers) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID (LevelGameManager), NULL)");
}

void CleanupAfterLoad()
{
    RunActivePhase(PlayerPhase::kReleaseTextMeshes);
    RunActivePhase(PlayerPhase::kReleaseRenderTextures);
    if (GfxDevice* device = GetGfxDevicePtr())
        device->InvalidateState();
    RunActivePhase(PlayerPhase::kReleaseScriptGUIState);
    RunActivePhase(PlayerPhase::kCollectScriptHeap);
    RunActivePhase(PlayerPhase::kParticles);
    RunActivePhase(PlayerPhase::kRenderers);
    AfterLoadWithoutCollection();
}
