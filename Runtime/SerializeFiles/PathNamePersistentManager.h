#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/SerializeFiles/PersistentManager.h"

// The player's persistent manager: a file is identified by its path name
// alone. Names that differ only in ASCII case are one path and keep the case
// of their first insertion; path IDs count up from 0 in order of first
// insertion and are never reused or removed.
//
//     PathNamePersistentManager* manager = new PathNamePersistentManager(0, 2);
//     manager->SetPathRemap("library/torvu default resources", builtinResourcePath);
//     manager->LoadFileCompletely("mainData", nullptr, -1);
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager(int options, int cacheBlockCount);
    ~PathNamePersistentManager() override;

    int InsertFileIdentifier(const FileIdentifier& identifier, bool create) override;
    int InsertPathName(const std::string& pathName, bool create) override;
    // "" for an ID never handed out.
    std::string PathIDToPathName(int pathID) override;
    FileIdentifier PathIDToFileIdentifier(int pathID) override;

    int GetPathCount() const { return static_cast<int>(m_PathNames.size()); }

private:
    std::map<std::string, int> m_PathToID; // lower-cased name -> path ID
    std::vector<std::string> m_PathNames;  // by path ID, as first inserted
};
