#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/Type.h"

class CacheBase;
class TypeTree;

// Format versions this reader accepts: 2 up to kCurrentSerializedFileVersion.
// The writer (SerializedFileWriter.h) always produces the current one.
enum
{
    kCurrentSerializedFileVersion = 6,
    kSerializedFileHeaderSize = 12,
    // Deeper type trees or nodes with more children are refused as damaged.
    kMaxTypeTreeDepth = 50,
    kMaxTypeTreeChildren = 5000
};

// A file of engine objects: a 12-byte big-endian header (metadata size, file
// size, format version), the objects' data, and a metadata block at the end
// holding the stored type tree of each class, a table of object entries and
// the external files that references point into.
//
// The persistent manager owns one per opened path:
//
//     SerializedFile* file = new SerializedFile();
//     if (!file->Initialize(absolutePath, 16384, blockCount, true, 0))
//         delete file;                       // header or metadata refused
//     ...
//     Object* object = file->ReadObject(fileID, instanceID, kCreateObjectDefault);
//
// Everything in the file is untrusted: the metadata parser never reads past
// the metadata block, and object data is read through bounds-checked cursors
// confined to the object's own byte range. The player only reads; files are
// written by SerializedFileWriter, which the player does not link.
class SerializedFile
{
public:
    struct ObjectInfo
    {
        std::int32_t byteStart;
        std::int32_t byteSize;
        std::int32_t typeID;
        std::int16_t classID;
        std::int16_t isDestroyed;
    };

    typedef std::map<int, Type> TypeMap;
    typedef std::map<int, ObjectInfo> ObjectMap;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens a file on disk through a FileCacherRead of blockCount blocks of
    // blockSize bytes and reads its header and metadata. A metadata block that
    // runs past its end, or an object table whose file IDs are not strictly
    // ascending (a repeated ID among them), refuses the file, logged with the
    // file's path. Asking for a
    // writable file logs "Write serialize not supported", opens nothing and
    // answers true: the player never writes serialized files.
    bool Initialize(const std::string& path, int blockSize, int blockCount, bool readOnly, int options);
    // The same over a caller's buffer, which is neither copied nor owned and
    // must outlive the file.
    bool InitializeMemory(const std::string& path, const void* buffer, int length, int options);
    // The same over the bytes of the file at `path`, already read, which the
    // file keeps: every later read takes them, whatever happens to the file
    // on disk.
    bool InitializeFileBytes(const std::string& path, std::vector<std::uint8_t> bytes, int options);

    // Produces the object stored under fileID with the given instance ID and
    // fills it: on the streamed path when the stored tree of its type matches
    // the running class's own, through SafeBinaryRead otherwise. Null for a
    // missing entry or one destroyed while running (silently), an entry the
    // file marks destroyed, a class that cannot be produced or that is not the
    // class its stored tree describes, or a type ID with no stored tree (all
    // logged). The object is neither marked persistent nor awoken here.
    Object* ReadObject(int fileID, int instanceID, ObjectCreationMode mode);

    bool IsAvailable(int fileID) const;
    // Only after IsAvailable answered true.
    int GetClassID(int fileID) const;
    // Marks the entry destroyed; an unknown ID gets a destroyed entry and false.
    bool DestroyObject(int fileID);
    // Appends, ascending, the IDs of live entries whose class can be produced.
    void GetAllFileIDs(std::vector<int>& fileIDs) const;
    // The largest file ID in the table, destroyed entries included; 0 when empty.
    int GetHighestID() const;

    // Appends an external file; its local file index is the new count.
    void AddExternalRef(const FileIdentifier& identifier);
    const std::vector<FileIdentifier>& GetExternalRefs() const { return m_Externals; }

    // What the header and metadata held. For tools (the file dumper) and tests.
    int GetFormatVersion() const { return m_FormatVersion; }
    int GetMetadataOffset() const { return m_MetadataOffset; }
    int GetMetadataSize() const { return m_MetadataSize; }
    bool ShouldSwapBytes() const { return m_SwapBytes; }
    const std::string& GetTrailingName() const { return m_TrailingName; }
    const TypeMap& GetTypes() const { return m_Types; }
    const ObjectMap& GetObjects() const { return m_Objects; }
    // The stored tree of a type ID, null when the file holds none.
    const TypeTree* GetStoredTypeTree(int typeID) const;
    CacheBase* GetCacheBase() const { return m_Cache; }
    const std::string& GetPathName() const { return m_PathName; }

    // Why the last Initialize refused the file, in words ("" after success).
    // The header checks themselves log nothing; tools print this instead.
    const std::string& GetLastError() const { return m_LastError; }
    // Whether that refusal was already logged (damaged metadata is).
    bool WasLastErrorLogged() const { return m_LastErrorLogged; }

private:
    bool FinalizeInit(int options);
    bool ReadHeader();
    bool ReadMetadata(int metadataSize);
    bool Refuse(const std::string& reason);
    // " in the object with file ID <id> (<class> '<name>') of '<path>'", which
    // follows the size-mismatch messages.
    std::string DescribeObject(int fileID, const Object& object) const;
    // Logs, once per file ID, that the object stored under it cannot be loaded.
    void ReportUnloadableObject(int fileID, const std::string& reason);

    int m_FormatVersion;
    int m_MetadataOffset;
    std::string m_TrailingName;
    TypeMap m_Types;
    ObjectMap m_Objects;
    bool m_SwapBytes;
    std::vector<FileIdentifier> m_Externals;
    CacheBase* m_Cache;
    // What InitializeFileBytes was given; m_Cache reads from it.
    std::vector<std::uint8_t> m_FileBytes;

    int m_MetadataSize;
    std::string m_PathName;
    std::string m_LastError;
    bool m_LastErrorLogged;
    std::set<int> m_ReportedUnloadable;
    // Entries the file itself marks destroyed, as opposed to entries
    // destroyed while running.
    std::set<int> m_StoredDestroyed;
};

// Reads one stored type-tree node and its subtree from [*cursor, end),
// advancing *cursor. Fails, logging "Fatal error while reading file. Header
// is invalid!", on a tree nested deeper than kMaxTypeTreeDepth or a node with
// a negative or too large child count; fails, logging why, on a string without
// its NUL or a value that would run past end. Exposed for tests and tools.
bool ReadTypeTree(TypeTree& node, const std::uint8_t** cursor, const std::uint8_t* end, int formatVersion, bool swap);
