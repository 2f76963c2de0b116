/*
 * Gives path names dense integer IDs by pairing a lower-cased lookup map with a vector of the
 * names as first inserted. An ID is the index into that vector and into the base class's per-path
 * tables.
 */
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"

#include "Runtime/Utilities/Word.h"

PathNamePersistentManager::PathNamePersistentManager(int options, int cacheBlockCount)
    : PersistentManager(options, cacheBlockCount)
{
}

PathNamePersistentManager::~PathNamePersistentManager()
{
}

int PathNamePersistentManager::InsertFileIdentifier(const FileIdentifier& identifier, bool create)
{
    return InsertPathName(identifier.pathName, create);
}

int PathNamePersistentManager::InsertPathName(const std::string& pathName, bool create)
{
    const std::string key = ToLower(pathName);
    std::map<std::string, int>::const_iterator found = m_PathToID.find(key);
    if (found != m_PathToID.end())
        return found->second;
    if (!create)
        return -1;

    // The ID is the size before the push: with two names known, the third gets 2. AddStream has to
    // follow each push, or the base class's tables would fall out of step.
    const int pathID = static_cast<int>(m_PathNames.size());
    m_PathNames.push_back(pathName);
    m_PathToID[key] = pathID;
    AddStream();
    return pathID;
}

std::string PathNamePersistentManager::PathIDToPathName(int pathID)
{
    if (pathID < 0 || static_cast<size_t>(pathID) >= m_PathNames.size())
        return std::string();
    return m_PathNames[pathID];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifier(int pathID)
{
    return FileIdentifier(PathIDToPathName(pathID));
}
