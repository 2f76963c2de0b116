/*
 * Opens serialized files on demand and converts between stored references and instance IDs. A read
 * takes an instance ID to its (path ID, file ID) pair through the Remapper, gets the file from
 * GetStreamNameSpace and reads it with the path ID pushed on m_ActiveNameSpace. The top of that
 * stack tells FileIDToMemoryID and MemoryIDToFileID whose index tables apply, so a conversion
 * outside a push fails. m_Streams, m_GlobalToLocal and m_LocalToGlobal share the path ID as index,
 * and opening one file can lengthen them, because its externals are registered as paths.
 */
#include "Runtime/SerializeFiles/PersistentManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "Runtime/Serialize/SafeBinaryReadConversion.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/SerializeFiles/ExternalFilePath.h"
#include "Runtime/SerializeFiles/Remapper.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Sha256.h"
#include "Runtime/Utilities/Word.h"

double LoadTiming::TimeSinceStartup()
{
    using namespace std::chrono;
    // Counts from the steady clock's own arbitrary epoch, so only the difference of two readings
    // means anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace
{
// The hooks are plain functions with no context argument, so they find the manager here. The
// constructor sets it and the destructor clears it.
PersistentManager* gPersistentManager = nullptr;

double LoadTimeSeconds()
{
    return GetService<LoadTiming>().TimeSinceStartup();
}

// The object model reaches the manager only through these.
bool HookIsInstanceIDAvailable(int instanceID)
{
    return gPersistentManager != nullptr && gPersistentManager->IsObjectAvailable(instanceID);
}

Object* HookReadObject(int instanceID)
{
    // Without a manager nothing can be loaded, but an object already in memory is still found.
    if (gPersistentManager == nullptr)
        return Object::IDToPointer(instanceID);
    return gPersistentManager->ReadObject(instanceID);
}

void HookMakeObjectUnpersistent(int instanceID, int mode)
{
    if (gPersistentManager != nullptr)
        gPersistentManager->MakeObjectUnpersistent(instanceID, static_cast<UnpersistMode>(mode));
}

void HookInstanceIDToLocalIdentifier(int instanceID, int& localFileIndex, int& fileID)
{
    // Both values become 0, the null reference, when the object has no binding or cannot be named
    // from the active file.
    if (gPersistentManager == nullptr || !gPersistentManager->MemoryIDToFileID(instanceID, localFileIndex, fileID))
    {
        localFileIndex = 0;
        fileID = 0;
    }
}

void HookLocalIdentifierToInstanceID(int localFileIndex, int fileID, int& instanceID)
{
    if (gPersistentManager == nullptr)
    {
        instanceID = 0;
        return;
    }
    gPersistentManager->FileIDToMemoryID(localFileIndex, fileID, instanceID);
}

int HookStoredClassID(int instanceID)
{
    return gPersistentManager != nullptr ? gPersistentManager->GetSerializedClassID(instanceID) : -1;
}

// Filled by position, so the order here has to follow the field order of PersistentManagerHooks.
const PersistentManagerHooks kHooks = {
    &HookIsInstanceIDAvailable,       &HookReadObject,    &HookMakeObjectUnpersistent, &HookInstanceIDToLocalIdentifier,
    &HookLocalIdentifierToInstanceID, &HookStoredClassID,
};

// A request for a path ID that was never handed out gets a slot that is
// always empty and closed, so that no caller indexes past the tables.
StreamNameSpace& InvalidSlot()
{
    static StreamNameSpace slot;
    // Reset on each call, because callers get a writable reference and may have changed the slot
    // last time.
    slot = StreamNameSpace();
    return slot;
}
} // namespace

PersistentManager* GetPersistentManager()
{
    return gPersistentManager;
}

void AwakeObject(Object& object, AwakeFromLoadMode mode, int options)
{
    if (options & kCheckConsistencyAfterLoad)
        object.CheckConsistency();
    object.AwakeFromLoad(mode);
    // Comes last so that marks set while awaking are dropped too: a freshly loaded object counts
    // as unchanged.
    object.ClearDirtyMarksInternal();
}

const char* const kFileDigestsFileName = "FileDigests.txt";

PersistentManager::PersistentManager(int options, int cacheBlockCount)
    : m_Remapper(new Remapper())
    , m_CacheBlockCount(cacheBlockCount)
    , m_FileDigests(kFileDigestsFileName)
    , m_Options(options)
{
    gPersistentManager = this;
    InstallHooks(&kHooks);
    InitializeStdConverters();
}

PersistentManager::~PersistentManager()
{
    for (size_t i = 0; i < m_Streams.size(); i++)
    {
        delete m_Streams[i].stream;
        m_Streams[i].stream = nullptr;
    }
    delete m_Remapper;
    m_Remapper = nullptr;
    // If a manager built later has taken over the global and the hooks, both are left to it.
    if (gPersistentManager == this)
    {
        gPersistentManager = nullptr;
        InstallHooks<PersistentManagerHooks>(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Paths and files

void PersistentManager::AddStream()
{
    // All three tables grow together, so that one path ID indexes each of them.
    m_Streams.push_back(StreamNameSpace());
    m_GlobalToLocal.push_back(IndexMap());
    m_LocalToGlobal.push_back(IndexMap());
}

void PersistentManager::SetPathRemap(const std::string& from, const std::string& to)
{
    // There is one redirection: a second call replaces the first, and an empty `from` turns it
    // off.
    m_RemapFromPath = from;
    m_RemapToPath = to;
}

bool PersistentManager::LoadFileDigests(const std::string& folder, std::string& error)
{
    std::error_code pathError;
    // Stored as an absolute path, so a later change of the current directory does not alter which
    // folder is checked.
    m_DigestFolder = std::filesystem::absolute(folder, pathError).string();
    return m_FileDigests.Load(folder, error);
}

namespace
{
// The whole of the file at `path` (opened as the file reader opens it), read
// in pieces up to its end, whatever length it had when it was looked at
// (`expected`, which only reserves room); false when it cannot be opened or
// read, or holds more than `most` bytes.
bool ReadWholeFile(const std::string& path, size_t expected, size_t most, std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenFileWithPath(path, File::kReadPermission), &std::fclose);
    if (!file)
        return false;
    const size_t kPiece = 64 * 1024;
    std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[kPiece]);
    bytes.clear();
    bytes.reserve(std::min(expected, most));
    for (;;)
    {
        const size_t got = std::fread(piece.get(), 1, kPiece, file.get());
        // Written as a subtraction so that no sum can overflow; bytes.size() stays within `most`
        // because this test precedes each insert.
        if (got > most - bytes.size())
            return false;
        bytes.insert(bytes.end(), piece.get(), piece.get() + got);
        // A short piece means either the end or an error, which ferror tells apart below. A file
        // of exactly 131072 bytes takes three reads, the last one returning 0.
        if (got < kPiece)
            break;
    }
    return !std::ferror(file.get());
}
} // namespace

// There are three outcomes: true with `checked` set means read from `bytes`, true without it means
// open the file the usual way, and false means the digest list refuses it.
bool PersistentManager::ReadCheckedFile(const std::string& absolutePath, std::vector<std::uint8_t>& bytes,
                                        bool& checked, std::string& reason) const
{
    namespace fs = std::filesystem;
    checked = false;
    if (!m_FileDigests.IsPresent())
        return true;
    std::error_code error;
    const fs::path path(absolutePath);
    // Compares the directories themselves rather than their spelling, so two ways of writing the
    // same folder match. Only the file's immediate parent counts; a file in a subfolder is not
    // looked up in the list.
    if (!fs::equivalent(path.parent_path(), m_DigestFolder, error))
        return true;
    // What is not a readable regular file of a size the reader takes is left
    // for the file's own open to refuse, in its own words.
    const FileReadCheck check = CheckFileReadable(absolutePath);
    const size_t most = static_cast<size_t>(std::numeric_limits<std::int32_t>::max());
    if (check.problem != kFileReadable || check.size > static_cast<std::int64_t>(most))
        return true;
    // Read once: the digest is checked on the very bytes the file is then
    // read from, so a file changed on disk after the check is never used.
    if (!ReadWholeFile(absolutePath, static_cast<size_t>(check.size), most, bytes))
    {
        bytes.clear();
        return true;
    }
    Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    std::uint8_t digest[32];
    hash.Finish(digest);
    // The list is asked by bare file name, without the folder, and with the digest as hex text.
    if (!m_FileDigests.CheckDigest(path.filename().string(), Sha256::ToHex(digest), reason))
        return false;
    checked = true;
    return true;
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path) const
{
    // Tested on the name as given, before it is resolved, so the redirection's target never passes
    // through the data folder rule.
    if (!m_RemapFromPath.empty() && stricmp(m_RemapFromPath.c_str(), path.c_str()) == 0)
        return m_RemapToPath;

    std::string resolved;
    if (!ResolvePathInDataFolder(path, File::GetCurrentDirectory(), resolved))
        return std::string();
    return PathToAbsolutePath(resolved);
}

StreamNameSpace& PersistentManager::GetStreamNameSpace(int pathID)
{
    if (pathID < 0 || static_cast<size_t>(pathID) >= m_Streams.size())
        return InvalidSlot();

    StreamNameSpace& slot = m_Streams[pathID];
    // An open file and one refused for its digest are both settled. Any other closed slot goes
    // through the whole attempt again.
    if (slot.stream != nullptr || slot.digestRefused)
        return slot;

    const std::string pathName = PathIDToPathName(pathID);
    if (pathName.empty())
        return slot;
    const std::string absolutePath = RemapToAbsolutePath(pathName);
    // A missing file is no error here: the slot is returned closed without a message, and the file
    // is found by a later call once it exists.
    if (absolutePath.empty() || !IsFileCreated(absolutePath))
        return slot;

    std::vector<std::uint8_t> checkedBytes;
    bool checked = false;
    std::string digestReason;
    if (!ReadCheckedFile(absolutePath, checkedBytes, checked, digestReason))
    {
        if (!slot.refusalReported)
            ErrorString("The serialized file '" + absolutePath + "' could not be opened: " + digestReason);
        slot.refusalReported = true;
        slot.digestRefused = true;
        return slot;
    }
    SerializedFile* file = new SerializedFile();
    // Checked bytes are moved into the file, which then reads from memory; an unchecked file is
    // read from disk through a block cache of m_CacheBlockCount blocks.
    const bool opened = checked ? file->InitializeFileBytes(absolutePath, std::move(checkedBytes), 0)
                                : file->Initialize(absolutePath, 16384, m_CacheBlockCount, true, 0);
    if (!opened)
    {
        // The message is skipped when the file has already logged its own error, so that one
        // failure does not appear twice.
        if (!slot.refusalReported && !file->WasLastErrorLogged())
            ErrorString("The serialized file '" + absolutePath + "' could not be opened: " + file->GetLastError());
        slot.refusalReported = true;
        delete file;
        return slot;
    }
    // Has to be stored before PostLoadStreamNameSpace, which looks the file up in m_Streams. After
    // that call `slot` may refer to freed memory and must not be used.
    slot.stream = file;
    PostLoadStreamNameSpace(pathID);
    // Registering the file's externals may have grown m_Streams.
    return m_Streams[pathID];
}

bool PersistentManager::IsStreamOpen(int pathID) const
{
    return pathID >= 0 && static_cast<size_t>(pathID) < m_Streams.size() && m_Streams[pathID].stream != nullptr;
}

SerializedFile* PersistentManager::GetOpenStream(int pathID)
{
    return GetStreamNameSpace(pathID).stream;
}

void PersistentManager::PostLoadStreamNameSpace(int pathID)
{
    SerializedFile* file = m_Streams[pathID].stream;
    // Taking the larger value keeps file IDs that were handed out for this path while its file was
    // closed.
    m_Streams[pathID].highestID = std::max(m_Streams[pathID].highestID, file->GetHighestID());

    // Copied: inserting paths below may not touch the file, but the vector
    // is the file's own and the loop must not depend on that.
    const std::vector<FileIdentifier> externals = file->GetExternalRefs();
    for (size_t i = 0; i < externals.size(); i++)
    {
        // Local indices start at 1, so externals[0] gets index 1. Inserting may lengthen the outer
        // tables, which is why they are indexed anew on each pass instead of being held by
        // reference. If two externals name the same path, both indices resolve to it and the later
        // one is used for writing.
        const int globalID = InsertFileIdentifier(externals[i], true);
        const int localIndex = static_cast<int>(i) + 1;
        m_GlobalToLocal[pathID][globalID] = localIndex;
        m_LocalToGlobal[pathID][localIndex] = globalID;
    }
    // Written after the externals, so a file that lists itself still refers to its own objects
    // with index 0.
    m_GlobalToLocal[pathID][pathID] = 0;
    m_LocalToGlobal[pathID][0] = pathID;
}

SerializedFile* PersistentManager::GetSerializedFileInternal(const std::string& path)
{
    Lock();
    SerializedFile* file = GetOpenStream(InsertPathName(path, true));
    Unlock();
    return file;
}

// The slot is touched only once the buffer has been accepted, so a failure leaves the path closed
// as it was.
bool PersistentManager::LoadMemoryStream(const std::string& path, const void* buffer, int length)
{
    const int pathID = InsertPathName(path, true);
    if (pathID < 0)
        return false;
    // Replacing an open file would strand the objects read from it and the
    // references being converted against its tables.
    if (m_Streams[pathID].stream != nullptr)
        return false;

    // The name only labels the file in messages; nothing is opened by it.
    std::string label = RemapToAbsolutePath(path);
    if (label.empty())
        label = path;
    SerializedFile* file = new SerializedFile();
    if (!file->InitializeMemory(label, buffer, length, 0))
    {
        delete file;
        return false;
    }
    m_Streams[pathID].stream = file;
    PostLoadStreamNameSpace(pathID);
    return true;
}

void PersistentManager::UnloadStream(const std::string& path)
{
    // Looked up without creating, so unloading an unknown path does not add it to the tables.
    const int pathID = InsertPathName(path, false);
    if (pathID < 0 || m_Streams[pathID].stream == nullptr)
        return;
    delete m_Streams[pathID].stream;
    m_Streams[pathID].stream = nullptr;
    // The indices belong to the file just closed and are built again by PostLoadStreamNameSpace
    // when it reopens. highestID stays, so file IDs already handed out remain taken.
    m_GlobalToLocal[pathID].clear();
    m_LocalToGlobal[pathID].clear();
}

// ---------------------------------------------------------------------------
// Identities

int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int fileID)
{
    // No file is opened for this, so an ID can be had for an object before its file is first
    // needed.
    return m_Remapper->GetOrGenerateMemoryID(InsertPathName(path, true), fileID);
}

// Turns a stored reference into an instance ID by way of the active file's table. If path 0 is
// being read and its external 2 is path 5, then (2, 40) gives the ID of file ID 40 in path 5,
// while (0, 40) gives that of file ID 40 in path 0. A file ID of 0, an index not in the table or
// an empty stack gives 0.
void PersistentManager::FileIDToMemoryID(int localFileIndex, int fileID, int& instanceID)
{
    instanceID = 0;
    if (fileID == 0)
        return;
    if (m_ActiveNameSpace.empty())
    {
        ErrorString("A file reference was converted while no file is being read.");
        return;
    }

    const int activePathID = m_ActiveNameSpace.back();
    int targetPathID = activePathID;
    if (localFileIndex != 0)
    {
        const IndexMap& localToGlobal = m_LocalToGlobal[activePathID];
        IndexMap::const_iterator found = localToGlobal.find(localFileIndex);
        if (found == localToGlobal.end())
            return;
        targetPathID = found->second;
    }
    instanceID = m_Remapper->GetOrGenerateMemoryID(targetPathID, fileID);
}

// The reverse conversion, for the file on top of the stack. The null reference succeeds as (0, 0);
// an object without a binding also leaves (0, 0) but returns false, so the result tells the two
// apart.
bool PersistentManager::MemoryIDToFileID(int instanceID, int& localFileIndex, int& fileID)
{
    localFileIndex = 0;
    fileID = 0;
    if (instanceID == 0)
        return true;

    Remapper::PathIDAndFileID bound;
    if (!m_Remapper->InstanceIDToPathIDAndFileID(instanceID, bound))
        return false;
    if (m_ActiveNameSpace.empty())
    {
        ErrorString("An object reference was converted while no file is being written.");
        return false;
    }

    const int activePathID = m_ActiveNameSpace.back();
    IndexMap& globalToLocal = m_GlobalToLocal[activePathID];
    IndexMap::const_iterator found = globalToLocal.find(bound.pathID);
    // An open file has an entry for its own path with index 0, so references within the file end
    // here and never add it as an external.
    if (found != globalToLocal.end())
    {
        localFileIndex = found->second;
        fileID = bound.fileID;
        return true;
    }

    // A new external can only be recorded in an open file.
    SerializedFile* file = m_Streams[activePathID].stream;
    if (file == nullptr)
        return false;
    file->AddExternalRef(PathIDToFileIdentifier(bound.pathID));
    // The size after adding is the new entry's index, counted from 1: a file with two externals
    // gives the third index 3. Both tables are updated, so the next reference to that path reuses
    // the index.
    const int newIndex = static_cast<int>(file->GetExternalRefs().size());
    globalToLocal[bound.pathID] = newIndex;
    m_LocalToGlobal[activePathID][newIndex] = bound.pathID;
    localFileIndex = newIndex;
    fileID = bound.fileID;
    return true;
}

std::string PersistentManager::GetPathName(int instanceID)
{
    const int pathID = m_Remapper->GetPathID(instanceID);
    if (pathID < 0)
        return std::string();
    return PathIDToPathName(pathID);
}

int PersistentManager::GetSerializedClassID(int instanceID)
{
    Remapper::PathIDAndFileID bound;
    if (!m_Remapper->InstanceIDToPathIDAndFileID(instanceID, bound))
        return -1;
    // May open the file, but creates no object: the class ID comes from the file's entry.
    SerializedFile* file = GetOpenStream(bound.pathID);
    if (file == nullptr || !file->IsAvailable(bound.fileID))
        return -1;
    return file->GetClassID(bound.fileID);
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    Remapper::PathIDAndFileID bound;
    if (!m_Remapper->InstanceIDToPathIDAndFileID(instanceID, bound))
        return false;
    SerializedFile* file = GetOpenStream(bound.pathID);
    if (file == nullptr || !file->IsAvailable(bound.fileID))
        return false;
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(bound.fileID));
    // An entry can exist and still be unavailable: no object can be made of a class that is
    // unknown, abstract or without a factory.
    return rtti != nullptr && !rtti->isAbstract && rtti->factory != nullptr;
}

// ---------------------------------------------------------------------------
// Loading

Object* PersistentManager::ProduceAndAwake(SerializedFile& file, int fileID, int instanceID)
{
    Object* object = file.ReadObject(fileID, instanceID, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->SetIsPersistent(true);
    AwakeObject(*object, kDidLoadFromDisk, m_Options);
    return object;
}

Object* PersistentManager::ReadObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Producing a second object under a live ID would orphan the first.
    if (Object* live = Object::IDToPointer(instanceID))
        return live;

    Remapper::PathIDAndFileID bound;
    if (!m_Remapper->InstanceIDToPathIDAndFileID(instanceID, bound))
        return nullptr;
    SerializedFile* file = GetOpenStream(bound.pathID);
    if (file == nullptr)
        return nullptr;

    // The references inside the object are converted during this read and need its own file on
    // top. A stack rather than a single value lets one read start within another, and each push
    // needs its pop before any return.
    m_ActiveNameSpace.push_back(bound.pathID);
    Object* object = file->ReadObject(bound.fileID, instanceID, kCreateObjectDefault);
    m_ActiveNameSpace.pop_back();
    if (object == nullptr)
        return nullptr;

    // Awoken outside the push: references it follows now load against their
    // own files.
    object->SetIsPersistent(true);
    AwakeObject(*object, kDidLoadFromDisk, m_Options);
    return object;
}

int PersistentManager::LoadFileCompletely(const std::string& path, const int* fileIDs, int count)
{
    const double start = LoadTimeSeconds();
    const int pathID = InsertPathName(path, true);
    SerializedFile* file = GetOpenStream(pathID);
    if (file == nullptr)
        return 1;

    std::vector<int> allFileIDs;
    // A null list selects the whole file whatever `count` says, and so does a negative count with
    // a list.
    if (count < 0 || fileIDs == nullptr)
    {
        file->GetAllFileIDs(allFileIDs);
        fileIDs = allFileIDs.data();
        count = static_cast<int>(allFileIDs.size());
    }

    // One push covers the whole loop, awaking included; the early return above comes before it, so
    // the stack stays balanced.
    m_ActiveNameSpace.push_back(pathID);
    for (int i = 0; i < count; i++)
    {
        const int instanceID = m_Remapper->GetOrGenerateMemoryID(pathID, fileIDs[i]);
        // Checked on each pass, not once up front, because awaking one object may already have
        // loaded others from the list. Awaking those again here would run their AwakeFromLoad
        // twice.
        if (instanceID == 0 || Object::IDToPointer(instanceID) != nullptr)
            continue;
        // An awake call may have unloaded the file; what is left cannot be read.
        file = m_Streams[pathID].stream;
        if (file == nullptr)
            break;
        ProduceAndAwake(*file, fileIDs[i], instanceID);
    }
    m_ActiveNameSpace.pop_back();

    // The clock counts seconds and the message shows milliseconds: 0.25 is printed as 250.000000.
    printf_console("\n\nEnd Load File completely %f\n\n", (LoadTimeSeconds() - start) * 1000.0);
    return 0;
}

// ---------------------------------------------------------------------------
// Enumeration

void PersistentManager::GetAllFileIDs(const std::string& path, std::vector<int>& fileIDs)
{
    // Cleared first, so a file that cannot be opened gives an empty list and not the caller's old
    // contents.
    fileIDs.clear();
    SerializedFile* file = GetOpenStream(InsertPathName(path, true));
    if (file != nullptr)
        file->GetAllFileIDs(fileIDs);
}

void PersistentManager::GetObjectIDsAtPath(const std::string& path, std::set<int>& instanceIDs)
{
    std::vector<int> fileIDs;
    GetAllFileIDs(path, fileIDs);
    const int pathID = InsertPathName(path, true);
    for (size_t i = 0; i < fileIDs.size(); i++)
    {
        // Listing has a side effect: an entry that had no instance ID gets one, though its object
        // is not loaded.
        const int instanceID = m_Remapper->GetOrGenerateMemoryID(pathID, fileIDs[i]);
        if (instanceID != 0)
            instanceIDs.insert(instanceID);
    }
    // Adds loaded objects bound to the path that the file may not hold yet, such as those just
    // made persistent. The set drops duplicates, and IDs the caller already had in it are kept.
    GetLoadedObjectIDsAtPath(path, instanceIDs);
}

int PersistentManager::CountObjectIDsAtPath(const std::string& path)
{
    std::set<int> instanceIDs;
    GetObjectIDsAtPath(path, instanceIDs);
    return static_cast<int>(instanceIDs.size());
}

void PersistentManager::GetLoadedObjectIDsAtPath(const std::string& path, std::set<int>& instanceIDs)
{
    // Asks the Remapper alone and does not open the file.
    m_Remapper->GetAllLoadedObjectsAtPath(InsertPathName(path, true), instanceIDs);
}

// ---------------------------------------------------------------------------
// Making objects persistent

void PersistentManager::MakeObjectsPersistent(const int* instanceIDs, int* fileIDs, int count, const std::string& path)
{
    const int pathID = InsertPathName(path, true);
    if (pathID < 0)
        return;
    for (int i = 0; i < count; i++)
    {
        const int instanceID = instanceIDs[i];
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
        {
            ErrorString("Only objects in memory can be made persistent.");
            continue;
        }

        if (object->IsPersistent())
        {
            Remapper::PathIDAndFileID bound;
            // Already bound where the caller wants it: the binding stays, the object is not marked
            // dirty, and a requested 0 is answered with the existing file ID.
            if (m_Remapper->InstanceIDToPathIDAndFileID(instanceID, bound) && bound.pathID == pathID &&
                (fileIDs[i] == 0 || fileIDs[i] == bound.fileID))
            {
                fileIDs[i] = bound.fileID;
                continue;
            }
            // Bound elsewhere, so the old entry is destroyed and the old binding removed before
            // the new one is made.
            MakeObjectUnpersistent(instanceID, kDestroyFromFileUnpersist);
        }

        // Taken anew on each pass and after MakeObjectUnpersistent, which may open a file and so
        // move the slots in memory.
        StreamNameSpace& slot = m_Streams[pathID];
        int fileID = fileIDs[i];
        if (fileID == 0)
        {
            int highest = slot.highestID;
            if (slot.stream != nullptr)
                highest = std::max(highest, slot.stream->GetHighestID());
            // With 7 as the highest known ID, the object gets 8. The slot's mark is raised below,
            // so the next 0 in the same call gets 9 even though the file does not hold 8 yet.
            fileID = highest + 1;
        }
        // Explicit IDs count as well: after a request for 20, the next free one is 21. A lower
        // explicit ID leaves the mark alone.
        slot.highestID = std::max(slot.highestID, fileID);
        m_Remapper->SetupRemapping(instanceID, pathID, fileID);
        fileIDs[i] = fileID;
        object->SetDirty();
        object->SetIsPersistent(true);
    }
}

void PersistentManager::MakeObjectPersistentAtFileID(int instanceID, int fileID, const std::string& path)
{
    // `fileID` is this function's own copy, so an ID picked for 0 is not handed back to the
    // caller.
    MakeObjectsPersistent(&instanceID, &fileID, 1, path);
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, UnpersistMode mode)
{
    Object* object = Object::IDToPointer(instanceID);
    // Stops only for a live object that is not persistent. An ID whose object is not in memory
    // goes on, so a stored entry can be destroyed without loading it.
    if (object != nullptr && !object->IsPersistent())
        return;
    // Has to run before the Remapper forgets the ID, since DestroyFromFile finds the file entry
    // through that binding.
    if (mode == kDestroyFromFileUnpersist || mode == kDestroyFromFileAndReserveInstanceID)
        DestroyFromFile(instanceID);
    m_Remapper->Remove(instanceID, mode == kDestroyFromFileAndReserveInstanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DestroyFromFile(int instanceID)
{
    Remapper::PathIDAndFileID bound;
    if (!m_Remapper->InstanceIDToPathIDAndFileID(instanceID, bound))
        return;
    // Opens the file if it is closed; when that fails, no entry is marked and the caller is not
    // told.
    SerializedFile* file = GetOpenStream(bound.pathID);
    if (file != nullptr)
        file->DestroyObject(bound.fileID);
}
