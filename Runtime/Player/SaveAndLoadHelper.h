#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"

class MessageIdentifier;
class Object;

// "OnLevelWasLoaded" with the index of the level, sent to scripts.
extern MessageIdentifier kLevelWasLoaded;

// Scripts ask for a level during a frame; the level loader remembers the
// request and carries it out at the start of the next frame, so that nothing
// of the old scene is destroyed under a running script.
class LevelLoading
{
public:
    typedef std::set<PPtr<Object>> KeptObjects;

    LevelLoading();

    // Forgets any request and the kept objects; the first level counts as 0.
    void Reset();

    // Both log an error and leave an earlier request in place when the level
    // cannot be found; a later request of the same frame replaces an earlier one.
    void SetDelayLoadLevel(int32_t index, bool additive);
    void SetDelayLoadLevel(const std::string& name, bool additive);
    // Schedules the level stored in the file "BuildPlayer-<name>" (brought in
    // by an asset bundle); false when no such file is known.
    bool SetDelayLoadLateBoundLevel(const std::string& name, bool additive);
    bool GetHasDelayLoadLateBoundLevel(const std::string& name) const;

    void LoadLevelIfWanted();
    // Replaces the scene by the file at `path`, keeping what DontDestroyOnLoad
    // marked, and tells everyone with "OnLevelWasLoaded".
    void LoadLevel(int index, const std::string& path);

    void DontDestroyOnLoad(Object* object);

    int32_t GetPendingLevel() const { return m_PendingLevel; }
    const std::string& GetPendingPath() const { return m_PendingPath; }
    bool GetPendingAdditive() const { return m_Additive; }
    int32_t GetLoadedLevel() const { return m_LoadedLevel; }
    const KeptObjects& GetKeptObjects() const { return m_KeptObjects; }

private:
    int32_t m_PendingLevel;
    std::string m_PendingPath;
    bool m_Additive;
    int32_t m_LoadedLevel;
    KeptObjects m_KeptObjects;
};

LevelLoading& GetLevelLoading();

// The file name a late-bound level named `name` is stored under.
std::string GetLateBoundLevelPath(const std::string& name);

// Loads a scene file as the new scene: fills the manager slots from the file
// (or from the managers in memory, or new ones) and loads every object. 0 on
// success, else the persistent manager's error. The map is not used.
int LoadSceneCompletely(const std::string& path, std::map<int, int>* unused = nullptr);

// LoadSceneCompletely, then unties the scene's objects from the file (global
// managers stay tied to it), resets input and, with collectGarbage, frees the
// shared assets nothing uses any more. `ids` receives the file's objects.
void GameReleaseLoadLevel(const std::string& path, std::set<int>& ids, bool collectGarbage);
// Adds the scene objects of a file to the current scene; nothing is destroyed
// and no manager changes.
void GameReleaseLoadLevelAdditive(const std::string& path);

// Destroys the scene: every run-time object that is not a manager and not
// marked to survive (hide flag 4), then the level managers.
void DestroyWorld();
void CleanupAfterLoad();
