#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Utilities/DigestList.h"

class Remapper;
class SerializedFile;

// The data builder's list of the digests of the serialized files it writes.
extern const char* const kFileDigestsFileName; // "FileDigests.txt"

// What MakeObjectUnpersistent does besides unbinding the instance ID.
enum UnpersistMode
{
    // Only unbinds: the file entry stays loadable under a new ID.
    kDontDestroyFromFile = 0,
    // Marks the file entry destroyed, as destroying the object does.
    kDestroyFromFileUnpersist = kDestroyFromFile,
    // Marks it destroyed and keeps the instance ID for the (path, file ID)
    // pair, so that binding the pair again gives the old ID back.
    kDestroyFromFileAndReserveInstanceID = 2
};

// One opened path: its file (owned; null while closed or unopenable) and the
// highest file ID known for it, so that objects made persistent there never
// take an ID the file already uses.
struct StreamNameSpace
{
    StreamNameSpace()
        : stream(nullptr)
        , highestID(0)
        , refusalReported(false)
        , digestRefused(false)
    {
    }

    SerializedFile* stream;
    int highestID;
    // The file was refused and the reason logged; opening is still tried again
    // at the next request, but the reason is logged only once.
    bool refusalReported;
    // The file's contents did not match the digest list: it is not read
    // again for the rest of the run.
    bool digestRefused;
};

// Owns every opened serialized file and turns file identities into run-time
// identities. Each path name has a path ID; an object of a file is known by
// (path ID, file ID), and the Remapper binds that pair to its instance ID. A
// reference stored in a file names (local file index, file ID), where index 0
// is the file itself and n its n-th external file: per file, two tables
// translate local indices to path IDs and back.
//
// Loading on demand: following a PPtr whose object is not in memory reaches
// ReadObject through the object model's PersistentManagerHooks, which the
// manager installs while it exists. Files open on first need and stay open
// until UnloadStream or the manager's destruction.
//
// Path names are resolved against the engine's current directory (the data
// folder) and must stay inside it: names come out of serialized files and
// downloaded archives, so an absolute name or one that climbs out with ".."
// names no file. The one redirection set with SetPathRemap is exempt, since
// the engine itself chose its target.
//
// Main thread only; Lock and Unlock are hooks for callers that expect them.
class PersistentManager
{
public:
    PersistentManager(int options, int cacheBlockCount);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    virtual int InsertFileIdentifier(const FileIdentifier& identifier, bool create) = 0;
    // -1 when the path is unknown and create is false.
    virtual int InsertPathName(const std::string& pathName, bool create) = 0;
    virtual std::string PathIDToPathName(int pathID) = 0;
    virtual FileIdentifier PathIDToFileIdentifier(int pathID) = 0;

    // Paths and files.
    void SetPathRemap(const std::string& from, const std::string& to);
    // Reads the data folder's digest list (kFileDigestsFileName, see
    // DigestList): from then on a file of that folder opens only when its
    // contents match the list, and is refused with the reason logged
    // otherwise. A checked file is read whole, once, and its objects are read
    // from those bytes (held while it is open), never from the disk again.
    // Without the list nothing is checked. False with the reason
    // for a list that cannot be read; every file of the folder is then
    // refused.
    bool LoadFileDigests(const std::string& folder, std::string& error);
    // The redirected path when `path` equals the redirection's source ignoring
    // case; otherwise the path's absolute place in the data folder, or "" for
    // a path that may not be opened (absolute, or escaping with "..").
    std::string RemapToAbsolutePath(const std::string& path) const;
    // The path's slot, its file opened on first use (a failed open is retried
    // on the next call). Valid until the next path is inserted.
    StreamNameSpace& GetStreamNameSpace(int pathID);
    // Whether the path's file is open now; opens nothing.
    bool IsStreamOpen(int pathID) const;
    // Null when the file cannot be opened; inserts the path when new.
    SerializedFile* GetSerializedFileInternal(const std::string& path);
    // Registers a file held in memory (not copied; it must outlive its use).
    // A path whose file is already open keeps it, and false is returned.
    bool LoadMemoryStream(const std::string& path, const void* buffer, int length);
    // Closes the path's file. Bindings stay: objects read again later get the
    // instance IDs they had.
    void UnloadStream(const std::string& path);

    // Identities.
    int GetInstanceIDFromPathAndFileID(const std::string& path, int fileID);
    // Conversions for the file on top of the active stack: the one being read.
    void FileIDToMemoryID(int localFileIndex, int fileID, int& instanceID);
    bool MemoryIDToFileID(int instanceID, int& localFileIndex, int& fileID);
    std::string GetPathName(int instanceID);
    // -1 when unbound, unopenable, missing or destroyed.
    int GetSerializedClassID(int instanceID);
    bool IsObjectAvailable(int instanceID);

    // Loading.
    // The live object, or the object read from its file, marked persistent
    // and awoken with kDidLoadFromDisk; null when it cannot be read.
    Object* ReadObject(int instanceID);
    // Loads and awakes the listed objects not yet in memory (count -1, or a
    // null list: every live object of the file). 1 when the file cannot be
    // opened, else 0.
    int LoadFileCompletely(const std::string& path, const int* fileIDs, int count);

    // Enumeration.
    void GetAllFileIDs(const std::string& path, std::vector<int>& fileIDs);
    void GetObjectIDsAtPath(const std::string& path, std::set<int>& instanceIDs);
    int CountObjectIDsAtPath(const std::string& path);
    void GetLoadedObjectIDsAtPath(const std::string& path, std::set<int>& instanceIDs);

    // Binding objects created at run time to file entries. A file ID of 0
    // takes the next free one and is written back.
    void MakeObjectsPersistent(const int* instanceIDs, int* fileIDs, int count, const std::string& path);
    void MakeObjectPersistentAtFileID(int instanceID, int fileID, const std::string& path);
    void MakeObjectUnpersistent(int instanceID, UnpersistMode mode);
    void DestroyFromFile(int instanceID);

    void Lock() {}
    void Unlock() {}

    int GetOptions() const { return m_Options; }
    int GetCacheBlockCount() const { return m_CacheBlockCount; }
    Remapper& GetRemapper() { return *m_Remapper; }
    // The path on top of the active stack; -1 while no file is being read.
    int GetActivePathID() const { return m_ActiveNameSpace.empty() ? -1 : m_ActiveNameSpace.back(); }

protected:
    void AddStream();

private:
    typedef std::map<int, int> IndexMap;

    void PostLoadStreamNameSpace(int pathID);
    // Reads one object of the pushed file and awakes it; null when unreadable.
    Object* ProduceAndAwake(SerializedFile& file, int fileID, int instanceID);
    SerializedFile* GetOpenStream(int pathID);
    // Whether the file at the absolute path may be opened as far as the digest
    // list is concerned; otherwise false with the reason. A file the list
    // checks is read here, once, into `bytes` (`checked` set): the file is to
    // be read from them, not from the disk again.
    bool ReadCheckedFile(const std::string& absolutePath, std::vector<std::uint8_t>& bytes, bool& checked,
                         std::string& reason) const;

    std::vector<StreamNameSpace> m_Streams;
    std::vector<IndexMap> m_GlobalToLocal;
    std::vector<IndexMap> m_LocalToGlobal;
    Remapper* m_Remapper;
    std::string m_RemapFromPath;
    std::string m_RemapToPath;
    int m_CacheBlockCount;
    DigestList m_FileDigests;
    std::string m_DigestFolder;
    std::deque<int> m_ActiveNameSpace;
    int m_Options;
};

// The one manager; null before start-up made it and after shut-down.
PersistentManager* GetPersistentManager();

// Where load times are measured, a service (Runtime/Utilities/Service.h): the
// player installs its own clock (GetTimeSinceStartup, in a layer above this
// one); without it (tools, tests) a monotonic clock of this library's own is
// used.
class LoadTiming
{
public:
    virtual ~LoadTiming() = default;
    // Seconds on a clock that never goes back.
    virtual double TimeSinceStartup();
};

// Finishes an object that was read from a file: CheckConsistency when the
// options hold kCheckConsistencyAfterLoad, then AwakeFromLoad(mode), then the
// change marks are cleared.
void AwakeObject(Object& object, AwakeFromLoadMode mode, int options);
