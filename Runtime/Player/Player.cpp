/*
 * Starts the player, loads its managers and first scene, forwards level requests and takes
 * everything down again. Start-up runs in two halves around the creation of the graphics device:
 * the first checks "mainData", creates the persistent manager and loads the few managers needed
 * early, the second initialises the classes and fills the global manager slots. Both halves write
 * to the shared manager context, where a slot is read from the file ID one above it. Shut-down
 * asks the scripts first; a full one deletes the objects before the managers and the script
 * runtime, and the persistent manager goes last.
 */
#include "Runtime/Player/Player.h"

#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Input/WebViewController.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Player/GarbageCollectSharedAssets.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Player/SettingsServices.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

std::string gApplicationContentsFolderPath;

// The array size is fixed by kPreloadManagerCount. Taking an entry out without lowering the count
// would leave a 0 at the end, which the preload loop would read as slot 0.
const int kPreloadManagers[kPreloadManagerCount] = {
    ManagerContext::kPlayerSettings, ManagerContext::kInputManager,    ManagerContext::kBuildSettings,
    ManagerContext::kRenderManager,  ManagerContext::kQualitySettings,
};

namespace
{
const char* const kMainData = "mainData";

// Load times on the player's own clock.
class PlayerLoadTiming : public LoadTiming
{
public:
    double TimeSinceStartup() override { return GetTimeSinceStartup(); }
};

class PlayerWebViewPause : public WebViewPause
{
public:
    void SetPaused(bool pause) override { SetPlayerPause(pause); }
};

class PlayerBuiltinScriptSetup : public BuiltinScriptSetup
{
public:
    void SetupBuiltinScript(Object& script, const std::string& className, const std::string& assemblyIdentifier,
                            bool isEditorScript) override
    {
        // The cast is unchecked: callers must pass a MonoScript. The class name also serves as the
        // path name, as a built-in script has no source file of its own here.
        MonoScript& monoScript = static_cast<MonoScript&>(script);
        monoScript.Init("", 0, className, assemblyIdentifier, isEditorScript);
        monoScript.SetPathName(className);
    }
};

// The object of `path` at `fileID`, loaded when needed; null when it cannot
// be read or is not of class `classID`.
Object* LoadManagerFromFile(const std::string& path, int fileID, int classID)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return nullptr;
    Object* object = ReadObjectFromPersistentManager(persistent->GetInstanceIDFromPathAndFileID(path, fileID));
    // A derived class is accepted too, so a slot may ask for a base class and get a more specific
    // manager.
    if (object == nullptr || !object->IsDerivedFrom(classID))
        return nullptr;
    return object;
}

// Scripts no longer get a cursor they could lose once the player goes.
void ReleaseCursorForQuit()
{
    ScreenManager& screen = GetScreenManager();
    screen.SetShowCursor(true);
    screen.SetCursorInWindow(false);
    screen.SetShowCursor(screen.GetShowCursor());
    screen.SetLockCursor(false);
    screen.SetAllowCursorLock(false);
    screen.SetLockCursor(false);
}

// Destroys the game objects first, as they take their components with them. The second pass looks
// up the IDs afresh, so a component that went with its game object comes back as null and not as a
// stale pointer.
void DestroyObjectsOfSet(const std::set<int>& ids)
{
    for (std::set<int>::const_iterator i = ids.begin(); i != ids.end(); ++i)
    {
        Object* object = Object::IDToPointer(*i);
        if (object != nullptr && object->GetClassID() == ClassID(GameObject))
            DestroyObject(object);
    }
    for (std::set<int>::const_iterator i = ids.begin(); i != ids.end(); ++i)
        DestroyObject(Object::IDToPointer(*i));
}

// What the scripting API's Application reaches of the level loader.
void LoadLevelByIndex(int32_t index, bool additive)
{
    PlayerLoadLevel(index, additive);
}

void LoadLevelByName(const std::string& name, bool additive)
{
    PlayerLoadLevel(name, additive);
}

bool HasLateBoundLevel(const std::string& name)
{
    return GetLevelLoading().GetHasDelayLoadLateBoundLevel(name);
}

void CollectUnusedAssets()
{
    GarbageCollectSharedAssets(false, false);
}

// Filled by position: the entries must keep the order of the fields in LevelLoaderFunctions.
const LevelLoaderFunctions kLevelLoaderFunctions = {
    &LoadLevelByIndex, &LoadLevelByName,   &PlayerGetLoadedLevel, &PlayerGetLoadedLevelName,
    &IsLoadingLevel,   &HasLateBoundLevel, &CollectUnusedAssets,
};
} // namespace

// ---------------------------------------------------------------------------
// Start-up

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    gApplicationContentsFolderPath = applicationFolder;

    const std::string mainDataPath = AppendPathName(dataFolder, kMainData);
    // Checked before any global engine object is touched, so a wrong data folder leaves a previous
    // persistent manager in place.
    const FileReadCheck mainData = CheckFileReadable(mainDataPath);
    if (mainData.problem != kFileReadable)
    {
        // Something is there, but not a file the player can read: say what.
        if (mainData.problem != kFileMissing)
            ErrorString("'" + mainDataPath + "' " + DescribeFileReadProblem(mainData) + ".");
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }

    // The persistent manager is made once per process; a host starting the
    // engine again (tests) must not leave the previous one registered.
    delete GetPersistentManager();
    // Later steps do not get this pointer passed; they fetch the manager through
    // GetPersistentManager, so it has to exist before any load below.
    PathNamePersistentManager* persistent = new PathNamePersistentManager(0, 2);
    // Static because the service is installed by address and is used after this function has
    // returned.
    static PlayerLoadTiming loadTiming;
    InstallService<LoadTiming>(&loadTiming);

    // The data builder lists the digest of every serialized file it writes;
    // a damaged file is then refused by name instead of loading wrong values.
    std::string digestError;
    if (!persistent->LoadFileDigests(dataFolder, digestError))
    {
        printf_console("Failed reading the file digests: %s\n", digestError.c_str());
        return false;
    }

    // The loads that follow name "mainData" without its folder, so the data folder must be the
    // current directory before them.
    File::SetCurrentDirectory(dataFolder);
    const std::string resourcePath = AppendPathName(applicationFolder, "Data/torvu default resources");
    persistent->SetPathRemap(kResourcePath, resourcePath);
    // Something in its place that is not a readable file: each lookup of a
    // built-in font, skin or mesh says it is missing, only this says why.
    const FileReadCheck resources = CheckFileReadable(resourcePath);
    // A missing file is passed over without a message, and start-up goes on in either case.
    if (resources.problem != kFileReadable && resources.problem != kFileMissing)
        ErrorString("The built-in resource file '" + resourcePath + "' " + DescribeFileReadProblem(resources) + ".");

    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    // Comes after InitializeEngineNoGraphics, since the managers can be created from the file only
    // once the object model can load.
    const std::string error = PlayerLoadSettingsAndInput(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool InitializeEngineNoGraphics()
{
    // The shell has registered the classes. Loading the settings needs no
    // class initialised; that waits for the graphics (InitializeEngineGraphics).
    InitializeObjectModel({}, kObjectModelLoading | kRegisterDefaultTags);
    // Screen, input and the version queries read the settings through these.
    InstallSettingsHooks();
    // Each subsystem fills the seams the layers below it leave for it.
    RunPlayerPhase(GetPlayerModules(), PlayerPhase::kInstallSeams);
    // The scripting API reaches the level loader through this.
    static const DontDestroyOnLoadHooks kDontDestroyOnLoad = {&DontDestroyOnLoad};
    // The hook tables and the pause object are handed over by address, hence static: they have to
    // outlive this call.
    InstallHooks(&kDontDestroyOnLoad);
    SetLevelLoaderFunctions(&kLevelLoaderFunctions);
    static const AssetBundleUnloadHooks kAssetBundleUnload = {&UnloadAssetBundle};
    InstallHooks(&kAssetBundleUnload);
    // Closing the web screen resumes the player loop.
    static PlayerWebViewPause webViewPause;
    InstallService<WebViewPause>(&webViewPause);
    return true;
}

std::string PlayerLoadSettingsAndInput(const std::string& path)
{
    ManagerContext& context = GetManagerContext();
    for (int i = 0; i < kPreloadManagerCount; i++)
    {
        const int slot = kPreloadManagers[i];
        const int classID = context.m_SlotClassIDs[slot];
        // A manager whose class is not part of this build has nothing to load.
        if (classID == -1)
            continue;
        // File IDs start at 1 while slots start at 0, so slot 0 is file ID 1 and slot 4 is file ID
        // 5.
        Object* manager = LoadManagerFromFile(path, slot + 1, classID);
        // The first failure ends the loop; slots filled before it keep their managers, and the
        // caller gives up the start.
        if (manager == nullptr)
            return Format("Could not preload global game manager #%i", slot);
        SetManagerPtrInContext(slot, manager);
    }
    return std::string();
}

bool InitializeEngineGraphics(bool)
{
    // Set only after the last module has succeeded. A call after a failure therefore runs all the
    // steps again, while a call after a success does nothing.
    static bool initialized = false;
    if (initialized)
        return true;

    // The classes come first because the built-in resources and the modules' graphics steps below
    // work with initialised classes.
    InitializeObjectModel({}, kInitializeClasses | kBuildMessageHandlers);
    GetBuiltinResourceManager().InitializeResources();
    for (const RuntimeModule* module : GetActivePlayerModules())
    {
        // A module without a graphics step is skipped; the first one that fails stops the rest.
        if (module->initializeGraphics != nullptr && !module->initializeGraphics())
            return false;
    }
    InstallFrameStatsHook();
    initialized = true;
    return true;
}

bool PlayerInitEngineGraphics(bool unused)
{
    if (!InitializeEngineGraphics(unused))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }

    // The scripts are bound to fixed file IDs; making them twice would leave
    // two objects claiming each ID.
    static bool scriptsRegistered = false;
    // Kept apart from the result of the manager load below: if that load fails and the function is
    // called again, the scripts are still not made twice.
    if (!scriptsRegistered)
    {
        static PlayerBuiltinScriptSetup scriptSetup;
        InstallService<BuiltinScriptSetup>(&scriptSetup);
        GetBuiltinResourceManager().RegisterBuiltinScripts();
        scriptsRegistered = true;
    }

    const std::string error = PlayerLoadGlobalManagers(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Fills the global slots in rising order, from the file where it has a manager and with a new
// default one where it has not. Managers the preload table has already loaded are found again
// under the same path and file ID and are not read twice.
std::string PlayerLoadGlobalManagers(const char* path)
{
    ManagerContext& context = GetManagerContext();
    PersistentManager* persistent = GetPersistentManager();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        const int classID = context.m_SlotClassIDs[slot];
        if (classID == -1)
        {
            // The class is not part of this build, so the slot is emptied, not left with an older
            // pointer.
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }

        const int fileID = slot + 1;
        int serializedClassID = -1;
        if (persistent != nullptr)
            serializedClassID =
                persistent->GetSerializedClassID(persistent->GetInstanceIDFromPathAndFileID(path, fileID));

        // Asks for the class stored in the file before loading anything. This tells "no manager
        // kept here", which gets defaults, from "a manager is here but cannot be read", which is
        // an error.
        if (Object::IsDerivedFromClassID(serializedClassID, ClassID(GlobalGameManager)))
        {
            Object* manager = LoadManagerFromFile(path, fileID, classID);
            if (manager == nullptr)
                return Format("Could not load global game manager #%i\n", slot);
            SetManagerPtrInContext(slot, manager->IsDerivedFrom(ClassID(GameManager)) ? manager : nullptr);
        }
        else
        {
            // The file keeps no manager here: the class's defaults apply.
            SetManagerPtrInContext(slot, CreateManager(classID));
        }
    }

    // Runs after the loop because it works on the managers that are live by then, both loaded and
    // newly created.
    const std::string problems = ResetManagerContextFromLoaded();
    if (!problems.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", problems.c_str());
    return std::string();
}

Object* CreateManager(int classID)
{
    Object* manager = Object::Produce(classID, 0, kCreateObjectDefault);
    if (manager == nullptr)
        return nullptr;
    // No file supplies values for this object, so Reset has to give it its defaults before anyone
    // reads it.
    manager->Reset();
    manager->SetName(Object::ClassIDToString(classID).c_str());
    return manager;
}

void PlayerLoadFirstLevel()
{
    GetLevelLoading().Reset();
    std::set<int> ids;
    GameReleaseLoadLevel(kMainData, ids, false);
    // Done after the load, so that the clock starts from the loaded scene and not from before it.
    if (TimeManager* time = GetTimeManager())
        time->ResetTime();
}

// ---------------------------------------------------------------------------
// Levels

void PlayerLoadLevel(int32_t index, bool additive)
{
    // Only notes the request. The scene that is running, including the script that called, stays
    // in place until the level loader acts on it.
    GetLevelLoading().SetDelayLoadLevel(index, additive);
}

void PlayerLoadLevel(const std::string& name, bool additive)
{
    GetLevelLoading().SetDelayLoadLevel(name, additive);
}

void DontDestroyOnLoad(Object& object)
{
    GetLevelLoading().DontDestroyOnLoad(&object);
}

int32_t PlayerGetLoadedLevel()
{
    return GetLevelLoading().GetLoadedLevel();
}

std::string PlayerGetLoadedLevelName()
{
    BuildSettings* settings = GetBuildSettings();
    // Without build settings there are no names to look up: the name is empty, and the level count
    // below is 0.
    return settings != nullptr ? settings->GetLevelName(PlayerGetLoadedLevel()) : std::string();
}

bool IsLoadingLevel()
{
    // The test is against -1 and not 0, because 0 is a real level index: the first scene.
    return GetLevelLoading().GetPendingLevel() != -1;
}

int32_t PlayerGetLevelCount()
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

// Reads the archive's file names first, as the bundle is the way to them and is gone at the end. A
// bundle without a stream, or whose stream has no known archive, is reported and left untouched.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    std::vector<std::string> fileNames;
    TorvuWebStream* stream = bundle.GetWebStream();
    if (stream == nullptr || !GetService<BundleArchives>().GetFileNames(stream, fileNames))
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }

    PersistentManager* persistent = GetPersistentManager();
    // With the flag off, objects already read from the bundle stay alive and only the bundle goes.
    if (unloadAllLoadedObjects && persistent != nullptr)
    {
        std::set<int> loaded;
        // One set gathers the IDs of all the files, so an object is listed once however often it
        // is found.
        for (size_t i = 0; i < fileNames.size(); i++)
            persistent->GetLoadedObjectIDsAtPath(fileNames[i], loaded);
        // The bundle itself goes last, below.
        loaded.erase(bundle.GetInstanceID());
        DestroyObjectsOfSet(loaded);
    }

    // Destroying the bundle closes its archive's files before it lets the
    // archive go.
    DestroyObject(&bundle);
}

// ---------------------------------------------------------------------------
// Shut-down

bool NotifyPlayerQuit()
{
    // Without player settings the managers were never loaded, so there is no game to ask and
    // quitting goes ahead.
    if (GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;

    InputManager* input = GetInputManager();
    // Set before the message goes out: a script cancels by clearing the flag in its handler, and
    // setting it afterwards would wipe out that answer.
    if (input != nullptr)
        input->SetShouldQuit(true);
    SendMessageToEveryone(kPlayerQuit, MessageData());

    // Read back after every handler has run. With no input manager there is no flag to clear, so
    // the quit cannot be cancelled.
    const bool quit = input == nullptr || input->GetShouldQuit();
    if (quit)
        ReleaseCursorForQuit();
    return quit;
}

bool PlayerCleanup(bool cleanupEverything, bool forceQuit)
{
    // Holds the player loop while the scripts are asked; a cancelled quit lifts the pause again.
    gPlayerPause = true;
    // NotifyPlayerQuit stands first in the condition so that it runs for a forced quit as well:
    // the scripts are told, but their refusal is ignored.
    if (!NotifyPlayerQuit() && !forceQuit)
    {
        gPlayerPause = false;
        return false;
    }

    PlayerPrefs::Sync();
    if (cleanupEverything)
    {
        // The engine goes before the script runtime, so that objects with script parts are deleted
        // while the runtime is still up.
        CleanupEngine();
        CleanupMono();
    }
    iphone::InputShutdown();
    // Must stay behind CleanupEngine, which uses the persistent manager to detach the managers
    // from their file.
    delete GetPersistentManager();
    return true;
}

void CleanupEngine()
{
    // The objects go before the object model, because the deletion passes ask them for their
    // class.
    CleanupAllObjects(false);
    CleanupObjectModel();
    RunActivePhase(PlayerPhase::kCleanupShaders);
}

namespace
{
// Deletes the live objects that `condition` picks, in one pass.
template<class Condition>
void DeleteObjectsWhere(Condition condition)
{
    // Collects first and deletes afterwards, because a delete changes the map being walked. All
    // IDs are taken before the first delete; an object already gone by its turn is looked up as
    // null, and deleting null does nothing.
    std::vector<Object*> doomed;
    const Object::IDToPointerMap& objects = Object::GetIDToPointerMap();
    for (Object::IDToPointerMap::const_iterator i = objects.begin(); i != objects.end(); ++i)
    {
        if (condition(*i->second))
            doomed.push_back(i->second);
    }
    // Deleting a game object deletes its components: look each one up again.
    std::vector<int> ids;
    for (size_t i = 0; i < doomed.size(); i++)
        ids.push_back(doomed[i]->GetInstanceID());
    for (size_t i = 0; i < ids.size(); i++)
        delete Object::IDToPointer(ids[i]);
}

bool IsMarked(const Object& object)
{
    return (object.GetHideFlags() & kDontSave) != 0;
}

bool IsManager(const Object& object)
{
    return object.IsDerivedFrom(ClassID(GameManager));
}
} // namespace

// Works from the scene towards the managers: game objects, other objects, render buffers,
// managers, then whatever is left. The managers come late so that objects being deleted can still
// reach them.
void CleanupAllObjects(bool keepMarked)
{
    const auto isGameObject = [](const Object& object) { return object.GetClassID() == ClassID(GameObject); };
    // Unmarked game objects go before marked ones. Components leave with their game objects, so
    // the passes after these two deal with what stands alone, such as assets.
    DeleteObjectsWhere([&](const Object& object) { return isGameObject(object) && !IsMarked(object); });
    DeleteObjectsWhere([&](const Object& object) { return isGameObject(object); });
    DeleteObjectsWhere([](const Object& object) { return !IsManager(object) && !IsMarked(object); });
    if (!keepMarked)
        DeleteObjectsWhere([](const Object& object) { return !IsManager(object); });

    RunActivePhase(PlayerPhase::kReleaseRenderBuffers);

    ManagerContext& context = GetManagerContext();
    PersistentManager* persistent = GetPersistentManager();
    // Runs from the highest slot down, the reverse of the order in which the global slots are
    // filled, and stops at 1: a manager in slot 0 is left to the last pass.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; slot--)
    {
        Object* manager = context.m_SlotManagers[slot];
        if (manager == nullptr)
            continue;
        // Cuts the manager's tie to its file while it is still alive and its ID can be asked for.
        if (persistent != nullptr)
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);
        delete manager;
        // Cleared at once, since deleting the next manager may look into the context and must not
        // find a dead pointer.
        context.m_SlotManagers[slot] = nullptr;
    }

    // Takes the managers that sat in no slot and the one in slot 0. Here keepMarked spares marked
    // objects, managers among them.
    if (keepMarked)
        DeleteObjectsWhere([](const Object& object) { return !IsMarked(object); });
    else
        DeleteObjectsWhere([](const Object&) { return true; });

    RunActivePhase(PlayerPhase::kClearMaterialProperties);
}
