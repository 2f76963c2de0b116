#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "Runtime/Utilities/MemoryPoolAllocator.h"

// Binds the identity of an object in a file, (path ID, file ID), to the
// instance ID the object has at run time. Objects of files get positive even
// IDs 2, 4, 6 ... in the order in which they are first mentioned, whether by
// a reference being read or by a load; an ID, once handed out, is never given
// to another pair, so an object unloaded and read again comes back under the
// ID that references to it already hold.
class Remapper
{
public:
    // Ordered by path first, so that all pairs of one file form one range.
    struct PathIDAndFileID
    {
        PathIDAndFileID()
            : fileID(0)
            , pathID(0)
        {
        }
        PathIDAndFileID(int path, int file)
            : fileID(file)
            , pathID(path)
        {
        }

        std::int32_t fileID;
        std::int32_t pathID;

        friend bool operator<(const PathIDAndFileID& a, const PathIDAndFileID& b)
        {
            if (a.pathID != b.pathID)
                return a.pathID < b.pathID;
            return a.fileID < b.fileID;
        }
        friend bool operator==(const PathIDAndFileID& a, const PathIDAndFileID& b)
        {
            return a.pathID == b.pathID && a.fileID == b.fileID;
        }
    };

    // Every map of the remapper allocates its nodes from the shared pool of
    // their size: a scene load inserts one node per object into each of them.
    typedef std::map<PathIDAndFileID, int, std::less<PathIDAndFileID>,
                     memory_pool<std::pair<const PathIDAndFileID, int>>>
        FileToInstanceMap;
    typedef std::map<int, PathIDAndFileID, std::less<int>, memory_pool<std::pair<const int, PathIDAndFileID>>>
        InstanceToFileMap;

    Remapper();

    // The bound ID; otherwise the ID reserved for the pair, or the next even ID.
    int GetOrGenerateMemoryID(int pathID, int fileID);
    // Binds the two, dropping any other binding of either and any reservation
    // of the pair.
    void SetupRemapping(int instanceID, int pathID, int fileID);
    // Unbinds the instance ID. With reserve, the pair keeps the ID for the next
    // GetOrGenerateMemoryID.
    void Remove(int instanceID, bool reserve);

    // -1 when the ID is not bound.
    int GetPathID(int instanceID) const;
    // False, leaving pair alone, when the ID is not bound.
    bool InstanceIDToPathIDAndFileID(int instanceID, PathIDAndFileID& pair) const;
    // 0 when the pair is not bound.
    int GetBoundInstanceID(int pathID, int fileID) const;
    bool IsInstanceIDBound(int instanceID) const { return m_InstanceToFile.count(instanceID) != 0; }

    // Inserts the IDs bound to pairs of the path whose objects are in memory.
    void GetAllLoadedObjectsAtPath(int pathID, std::set<int>& objects) const;

    int GetHighestInstanceID() const { return m_HighestInstanceID; }
    const FileToInstanceMap& GetFileToInstance() const { return m_FileToInstance; }
    const InstanceToFileMap& GetInstanceToFile() const { return m_InstanceToFile; }
    const FileToInstanceMap& GetReserved() const { return m_Reserved; }

private:
    FileToInstanceMap m_FileToInstance;
    InstanceToFileMap m_InstanceToFile;
    FileToInstanceMap m_Reserved;
    std::int32_t m_HighestInstanceID;
};
