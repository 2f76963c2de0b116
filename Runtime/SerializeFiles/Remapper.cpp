/*
 * Keeps the two-way binding between file objects and instance IDs. m_FileToInstance and
 * m_InstanceToFile mirror each other, so whatever adds or drops a binding has to change both.
 * m_Reserved holds pairs that are unbound at the moment but have a claim on their former ID;
 * binding such a pair again, by either route, ends the reservation.
 */
#include "Runtime/SerializeFiles/Remapper.h"

#include <climits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"

Remapper::Remapper()
    : m_HighestInstanceID(0)
{
}

int Remapper::GetOrGenerateMemoryID(int pathID, int fileID)
{
    // One search serves both the lookup and the insertion: a scene load asks
    // for every object and every reference.
    const PathIDAndFileID pair(pathID, fileID);
    FileToInstanceMap::iterator position = m_FileToInstance.lower_bound(pair);
    if (position != m_FileToInstance.end() && position->first == pair)
        return position->second;

    int instanceID;
    FileToInstanceMap::iterator reserved = m_Reserved.find(pair);
    if (reserved != m_Reserved.end())
    {
        instanceID = reserved->second;
        m_Reserved.erase(reserved);
        m_InstanceToFile[instanceID] = pair;
    }
    else
    {
        // Handing out an ID twice would make two objects one; a null reference
        // is the only safe answer once the positive range is used up.
        if (m_HighestInstanceID > INT_MAX - 2)
        {
            ErrorString("No instance IDs are left for objects of serialized files.");
            return 0;
        }
        // From 2147483644 this yields 2147483646, the last even ID that fits; the call after that
        // takes the error exit above.
        m_HighestInstanceID += 2;
        instanceID = m_HighestInstanceID;
        // The largest ID so far: it goes at the end.
        m_InstanceToFile.emplace_hint(m_InstanceToFile.end(), instanceID, pair);
    }
    // Nothing has touched m_FileToInstance since the search, so position is still the right place
    // and no second search is needed.
    m_FileToInstance.emplace_hint(position, pair, instanceID);
    return instanceID;
}

void Remapper::SetupRemapping(int instanceID, int pathID, int fileID)
{
    const PathIDAndFileID pair(pathID, fileID);

    // Either side may already be bound elsewhere. Both old bindings go first, because overwriting
    // only the new keys would leave a half entry behind in the opposite map.
    InstanceToFileMap::iterator oldPair = m_InstanceToFile.find(instanceID);
    if (oldPair != m_InstanceToFile.end())
    {
        m_FileToInstance.erase(oldPair->second);
        m_InstanceToFile.erase(oldPair);
    }
    FileToInstanceMap::iterator oldInstance = m_FileToInstance.find(pair);
    if (oldInstance != m_FileToInstance.end())
    {
        m_InstanceToFile.erase(oldInstance->second);
        m_FileToInstance.erase(oldInstance);
    }

    m_FileToInstance[pair] = instanceID;
    m_InstanceToFile[instanceID] = pair;
    m_Reserved.erase(pair);
}

void Remapper::Remove(int instanceID, bool reserve)
{
    InstanceToFileMap::iterator found = m_InstanceToFile.find(instanceID);
    if (found == m_InstanceToFile.end())
        return;
    // The reservation and the erase below both read the pair through found, so the entry found
    // points at has to be erased last.
    if (reserve)
        m_Reserved[found->second] = instanceID;
    m_FileToInstance.erase(found->second);
    m_InstanceToFile.erase(found);
}

int Remapper::GetPathID(int instanceID) const
{
    InstanceToFileMap::const_iterator found = m_InstanceToFile.find(instanceID);
    return found != m_InstanceToFile.end() ? found->second.pathID : -1;
}

bool Remapper::InstanceIDToPathIDAndFileID(int instanceID, PathIDAndFileID& pair) const
{
    InstanceToFileMap::const_iterator found = m_InstanceToFile.find(instanceID);
    if (found == m_InstanceToFile.end())
        return false;
    pair = found->second;
    return true;
}

int Remapper::GetBoundInstanceID(int pathID, int fileID) const
{
    FileToInstanceMap::const_iterator found = m_FileToInstance.find(PathIDAndFileID(pathID, fileID));
    return found != m_FileToInstance.end() ? found->second : 0;
}

void Remapper::GetAllLoadedObjectsAtPath(int pathID, std::set<int>& objects) const
{
    // Pairs sort by path first, so the extreme file IDs enclose the whole path: for path 3 the
    // range starts at its lowest file ID and ends before the first pair of path 4.
    FileToInstanceMap::const_iterator i = m_FileToInstance.lower_bound(PathIDAndFileID(pathID, INT_MIN));
    FileToInstanceMap::const_iterator end = m_FileToInstance.upper_bound(PathIDAndFileID(pathID, INT_MAX));
    for (; i != end; ++i)
    {
        if (Object::IDToPointer(i->second) != nullptr)
            objects.insert(i->second);
    }
}
