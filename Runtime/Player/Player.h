#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AssetBundle;
class Object;
class TorvuWebStream;

// The bundle path the shell started the engine with.
extern std::string gApplicationContentsFolderPath;

// Manager slots loaded from "mainData" before the graphics device exists, in
// loading order: player settings, input, build settings, render manager,
// quality settings.
enum
{
    kPreloadManagerCount = 5
};
extern const int kPreloadManagers[kPreloadManagerCount];

// --- Start-up, in the order the shell calls it.

// Needs "mainData" in the data folder; creates the persistent manager, makes
// the data folder the current directory, registers the classes and loads the
// managers of the preload table. False (after printing why) ends the player.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool InitializeEngineNoGraphics();
// Empty on success, else the reason.
std::string PlayerLoadSettingsAndInput(const std::string& path);

// After the graphics device exists: initialises the classes, the message
// handlers and the built-in resources, then loads all global managers.
bool PlayerInitEngineGraphics(bool unused);
bool InitializeEngineGraphics(bool unused);
// Fills slots 0 to 16 from the file (file ID = slot + 1), then binds every
// slot to the one live manager of its class. Empty on success.
std::string PlayerLoadGlobalManagers(const char* path);

// A new, reset manager of the class, named after it.
Object* CreateManager(int classID);

// "mainData" as the first scene: level 0, no "OnLevelWasLoaded".
void PlayerLoadFirstLevel();

// --- Levels, as scripts ask for them; loaded at the start of the next frame.

void PlayerLoadLevel(int32_t index, bool additive);
void PlayerLoadLevel(const std::string& name, bool additive);
// The object and everything it references survive replacing loads.
void DontDestroyOnLoad(Object& object);
int32_t PlayerGetLoadedLevel();
std::string PlayerGetLoadedLevelName();
bool IsLoadingLevel();
int32_t PlayerGetLevelCount();

// Destroys the bundle and closes its files; with unloadAllLoadedObjects also
// destroys every object loaded from them.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);

// --- Shut-down.

// Tells every object "OnApplicationQuit"; a script may cancel by clearing the
// input manager's quit flag. True when quitting goes ahead.
bool NotifyPlayerQuit();
// The player's exit: false (and the player running on) when a script
// cancelled and the quit is not forced. Flushes the preferences and shuts
// input down; only cleanupEverything tears the engine and the runtime down.
bool PlayerCleanup(bool cleanupEverything, bool forceQuit);
void CleanupEngine();
void CleanupAllObjects(bool keepMarked);
