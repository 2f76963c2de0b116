#pragma once

#include <cstdint>
#include <string>

class AssetBundle;
class Object;

// Keeping an object across level loads belongs to the level loader, which is
// built above the bindings; the player installs its operation at start-up
// (Runtime/Utilities/Hooks.h).
typedef void DontDestroyOnLoadFunction(Object& object);
struct DontDestroyOnLoadHooks
{
    DontDestroyOnLoadFunction* dontDestroyOnLoad;
};

// Marks the object (and what it references) to survive level loads through
// the installed operation; an error without one, since the object would then
// silently go with the next load.
void KeepObjectAcrossLevelLoads(Object& object);

// Unloading an asset bundle closes the files it brought in, which the player
// owns; it installs its UnloadAssetBundle at start-up.
typedef void UnloadAssetBundleFunction(AssetBundle& bundle, bool unloadAllLoadedObjects);
struct AssetBundleUnloadHooks
{
    UnloadAssetBundleFunction* unloadAssetBundle;
};

// The rest of the level loader that scripts reach through Application, also
// installed by the player, as a hook table. Every member must be set.
struct LevelLoaderFunctions
{
    // Both load at the start of the next frame; a level that cannot be found
    // is the loader's to report.
    void (*loadLevel)(int32_t index, bool additive);
    void (*loadLevelNamed)(const std::string& name, bool additive);
    int32_t (*getLoadedLevel)();
    std::string (*getLoadedLevelName)();
    bool (*isLoadingLevel)();
    // Whether an asset bundle brought in a level of that name.
    bool (*hasLateBoundLevel)(const std::string& name);
    // Frees the shared assets nothing refers to any more.
    void (*collectUnusedAssets)();
};

// The one installer of the table: InstallHooks after checking that every member
// is set, since a gap would be a call through null later, far from its cause.
// An incomplete table is refused with an error and leaves none installed. The
// table must outlive its installation; null uninstalls. Returns the table it
// replaces.
const LevelLoaderFunctions* SetLevelLoaderFunctions(const LevelLoaderFunctions* functions);
// The installed table, or null after logging that `caller` needs a level
// loader that is not there.
const LevelLoaderFunctions* RequireLevelLoaderFunctions(const char* caller);
