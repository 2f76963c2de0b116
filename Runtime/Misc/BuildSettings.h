#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"

// The scenes of the build and the version of the engine that wrote the data.
// Level 0 lives in "mainData", level i in "level<i-1>"; a level is also known
// by its bare scene name.
class BuildSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(BuildSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit BuildSettings(ObjectCreationMode mode);
    virtual ~BuildSettings();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The first level whose scene name (last path component without its
    // extension) matches, ignoring case; -1 when none does.
    int32_t GetLevelIndex(const std::string& name) const;
    // The scene name of a level; empty outside the list.
    std::string GetLevelName(int index) const;
    // The file that holds a level; empty outside the list of level files.
    std::string GetLevelPathName(int index) const;
    int GetLevelCount() const { return static_cast<int>(levels.size()); }

    const std::vector<std::string>& GetLevels() const { return levels; }
    void SetLevels(const std::vector<std::string>& scenePaths) { levels = scenePaths; }
    const std::vector<std::string>& GetLevelFiles() const { return m_LevelFiles; }

    const std::string& GetVersion() const { return m_Version; }
    void SetVersion(const std::string& version) { m_Version = version; }
    int32_t GetNumericVersion() const { return m_NumericVersion; }
    bool IsDebugBuild() const { return m_IsDebugBuild; }

    enum
    {
        kReservedFlagCount = 5
    };
    bool GetReservedFlag(int index) const { return m_ReservedFlags[index]; }
    void SetReservedFlag(int index, bool value) { m_ReservedFlags[index] = value; }

private:
    std::vector<std::string> levels;
    std::vector<std::string> m_LevelFiles;
    // Carried through the settings file unchanged; the player does not use them.
    bool m_ReservedFlags[kReservedFlagCount];
    bool m_IsDebugBuild;
    int32_t m_NumericVersion;
    std::string m_Version;
};

BuildSettings* GetBuildSettings();

// Packs a version text such as "2.1.2f3" into a number that orders versions:
// one nibble each for the major's tens and ones, minor, fix, the release type
// (d 2, a 4, b 6, f/r/none 8, anything else 0) and the revision's three digits.
// Parts missing from the text count as 0 (the type as a release); an empty
// text gives 0.
int32_t GetNumericVersion(const std::string& version);
