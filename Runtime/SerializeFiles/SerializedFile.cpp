/*
 * Loads the tables of one serialized file and builds its objects on demand. The Initialize methods
 * set up a cache over a file or a block of memory, and FinalizeInit resets the per-load state and
 * goes on to ReadHeader and ReadMetadata, which fill the type, object and external tables.
 * ReadObject then goes from file ID to object entry to type entry and reads the object's bytes
 * through the same cache, so loading must have succeeded first. A refused load leaves its reason
 * in m_LastError.
 */
#include "Runtime/SerializeFiles/SerializedFile.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFileObjectIO.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kInvalidHeaderMessage = "Fatal error while reading file. Header is invalid!";

// snprintf cuts the text at 255 characters. Callers append path and class names to the result
// instead of formatting them here, so a long name is not cut. A format with one placeholder simply
// ignores b.
std::string FormatString(const char* format, int a, int b = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

// A moving read pointer over the metadata block that never leaves it. The
// first read that would cross the end fails, and so does every later one.
class MetadataReader
{
public:
    MetadataReader(const std::uint8_t* begin, const std::uint8_t* end, bool swap)
        : m_Cursor(begin)
        , m_End(end)
        , m_Swap(swap)
    {
    }

    template<class T>
    bool Read(T& value)
    {
        // The check comes before the copy, so a failed read changes neither value nor the cursor.
        // memcpy is needed because fields follow strings of any length and may start at an
        // unaligned address.
        if (Remaining() < sizeof(T))
            return false;
        std::memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        if (m_Swap)
            SwapEndianBytes(value);
        return true;
    }

    // A NUL-terminated string that ends inside the block.
    bool ReadString(std::string& value)
    {
        if (Remaining() == 0)
            return false;
        // The search is limited to the block, so a string without its NUL is refused instead of
        // running on. For the bytes 'a', 'b', 0 the value becomes "ab" and the cursor advances by
        // 3.
        const void* nul = std::memchr(m_Cursor, 0, Remaining());
        if (nul == nullptr)
            return false;
        const std::uint8_t* stop = static_cast<const std::uint8_t*>(nul);
        value.assign(reinterpret_cast<const char*>(m_Cursor), stop - m_Cursor);
        m_Cursor = stop + 1;
        return true;
    }

    size_t Remaining() const { return static_cast<size_t>(m_End - m_Cursor); }
    const std::uint8_t* GetCursor() const { return m_Cursor; }
    void SetCursor(const std::uint8_t* cursor) { m_Cursor = cursor; }
    const std::uint8_t* GetEnd() const { return m_End; }

private:
    const std::uint8_t* m_Cursor;
    const std::uint8_t* m_End;
    bool m_Swap;
};

// The fewest bytes a stored node takes: two empty strings and its words.
size_t MinimumNodeSize(int formatVersion)
{
    // This gives 30 bytes for version 2, 18 for version 3 and 26 otherwise. The word counts must
    // match what ReadTypeTreeNode reads for each version, or CountFits would turn down valid trees
    // or let oversized counts pass.
    if (formatVersion == 2)
        return 2 + 7 * 4;
    if (formatVersion == 3)
        return 2 + 4 * 4;
    return 2 + 6 * 4;
}

// A count of entries of at least minimumSize bytes each must fit in what is
// left of the block before anything is sized or looped by it.
bool CountFits(std::int32_t count, size_t minimumSize, const MetadataReader& reader)
{
    // The product is formed in 64 bits: 200000000 entries of 26 bytes make 5200000000, which would
    // wrap in 32 bits and could seem to fit. The sign is tested first because a negative count
    // would turn into a huge unsigned one.
    return count >= 0 && static_cast<std::uint64_t>(count) * minimumSize <= reader.Remaining();
}

enum TypeTreeReadResult
{
    kTypeTreeRead,
    // Too deep or too many children: logged here.
    kTypeTreeInvalid,
    // Ran out of block: the caller says where.
    kTypeTreeTruncated
};

// Reads a node and then its children by recursion, in the order they are stored. The root counts
// as depth 1, so a tree of exactly kMaxTypeTreeDepth levels is still accepted. On failure the node
// may be partly filled, and the caller has to discard it.
TypeTreeReadResult ReadTypeTreeNode(TypeTree& node, MetadataReader& reader, int formatVersion, int depth)
{
    if (depth > kMaxTypeTreeDepth)
    {
        ErrorString(kInvalidHeaderMessage);
        return kTypeTreeInvalid;
    }

    std::int32_t byteSize = 0, ignored = 0, index = -1, isArray = 0, version = 0, metaFlags = 0, childCount = 0;
    if (!reader.ReadString(node.m_TypeName) || !reader.ReadString(node.m_FieldName) || !reader.Read(byteSize))
        return kTypeTreeTruncated;
    // Version 2 has an extra word here, which is read only to step over it. Version 3 stores
    // neither index nor meta flags, so these keep their defaults of -1 and 0.
    if (formatVersion == 2 && !reader.Read(ignored))
        return kTypeTreeTruncated;
    if (formatVersion != 3 && !reader.Read(index))
        return kTypeTreeTruncated;
    if (!reader.Read(isArray) || !reader.Read(version))
        return kTypeTreeTruncated;
    if (formatVersion != 3 && !reader.Read(metaFlags))
        return kTypeTreeTruncated;
    if (!reader.Read(childCount))
        return kTypeTreeTruncated;

    node.m_ByteSize = byteSize;
    node.m_Index = index;
    node.m_IsArray = isArray;
    node.m_Version = version;
    node.m_MetaFlags = metaFlags;

    if (childCount < 0 || childCount > kMaxTypeTreeChildren)
    {
        ErrorString(kInvalidHeaderMessage);
        return kTypeTreeInvalid;
    }
    // A count within kMaxTypeTreeChildren can still be more than the rest of the block can hold;
    // this stops it before any child is created.
    if (!CountFits(childCount, MinimumNodeSize(formatVersion), reader))
        return kTypeTreeTruncated;

    for (std::int32_t i = 0; i < childCount; i++)
    {
        // The child is appended first and then filled in place, so the parent pointer is set
        // before its own children are read.
        node.m_Children.push_back(TypeTree());
        TypeTree& child = node.m_Children.back();
        child.m_Parent = &node;
        const TypeTreeReadResult result = ReadTypeTreeNode(child, reader, formatVersion, depth + 1);
        if (result != kTypeTreeRead)
            return result;
    }
    return kTypeTreeRead;
}
} // namespace

// Entry point for callers that hold a raw block. The cursor is moved to where reading stopped, on
// failure too. Only truncation is logged here, since ReadTypeTreeNode has already logged a tree
// that is too deep or too wide.
bool ReadTypeTree(TypeTree& node, const std::uint8_t** cursor, const std::uint8_t* end, int formatVersion, bool swap)
{
    MetadataReader reader(*cursor, end, swap);
    const TypeTreeReadResult result = ReadTypeTreeNode(node, reader, formatVersion, 1);
    *cursor = reader.GetCursor();
    if (result == kTypeTreeTruncated)
        ErrorString("Fatal error while reading file. A type tree runs past the end of the metadata.");
    return result == kTypeTreeRead;
}

SerializedFile::SerializedFile()
    : m_FormatVersion(kCurrentSerializedFileVersion)
    , m_MetadataOffset(kSerializedFileHeaderSize)
    , m_SwapBytes(false)
    , m_Cache(nullptr)
    , m_MetadataSize(0)
    , m_LastErrorLogged(false)
{
}

SerializedFile::~SerializedFile()
{
    // This runs before the members are destroyed, so the cache is gone before m_FileBytes, the
    // memory it may have been set up on.
    delete m_Cache;
}

bool SerializedFile::Initialize(const std::string& path, int blockSize, int blockCount, bool readOnly, int options)
{
    m_PathName = path;
    // The old cache goes before the bytes it may refer to. Swapping with an empty vector gives the
    // memory back, which clear() need not do.
    delete m_Cache;
    m_Cache = nullptr;
    std::vector<std::uint8_t>().swap(m_FileBytes);
    if (readOnly)
    {
        if (blockSize <= 0 || blockCount <= 0)
            return Refuse("The cache needs at least one block of at least one byte");
        m_Cache = new FileCacherRead(path, blockSize, blockCount);
    }
    else
        ErrorString("Write serialize not supported");
    // Without readOnly there is no cache: FinalizeInit then returns true without reading a header,
    // and ReadObject returns null for every file ID.
    return FinalizeInit(options);
}

bool SerializedFile::InitializeMemory(const std::string& path, const void* buffer, int length, int options)
{
    m_PathName = path;
    delete m_Cache;
    std::vector<std::uint8_t>().swap(m_FileBytes);
    m_Cache = new MemoryCacherRead(buffer, length);
    return FinalizeInit(options);
}

bool SerializedFile::InitializeFileBytes(const std::string& path, std::vector<std::uint8_t> bytes, int options)
{
    m_PathName = path;
    delete m_Cache;
    m_Cache = nullptr;
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return Refuse(FormatString("The file is too long to read (%zu bytes)", bytes.size()));
    // The bytes move into the member first, so the cache is set up on storage that lives as long
    // as this object and not on the parameter. The size check above makes the cast to int
    // lossless.
    m_FileBytes = std::move(bytes);
    // Named as a file read from disk is, for the message of a corrupted read.
    m_Cache = new MemoryCacherRead(m_FileBytes.data(), static_cast<int>(m_FileBytes.size()), PathToAbsolutePath(path));
    return FinalizeInit(options);
}

bool SerializedFile::FinalizeInit(int options)
{
    m_FormatVersion = kCurrentSerializedFileVersion;
    m_MetadataOffset = kSerializedFileHeaderSize;
    // With a cache this value is provisional: ReadMetadata replaces it with what the file's own
    // byte-order byte says.
    m_SwapBytes = (options & kSwapEndianess) != 0;
    m_LastError.clear();
    m_LastErrorLogged = false;
    m_ReportedUnloadable.clear();
    m_StoredDestroyed.clear();
    if (m_Cache == nullptr)
        return true;
    return ReadHeader();
}

// Records the reason without logging it and returns false, so that a check can refuse and return
// in one statement.
bool SerializedFile::Refuse(const std::string& reason)
{
    m_LastError = reason;
    return false;
}

bool SerializedFile::ReadHeader()
{
    const int length = m_Cache->GetFileLength();
    if (length < kSerializedFileHeaderSize)
        return Refuse(FormatString("The file is too short to hold a header (%d bytes)", length));

    std::int32_t header[3];
    ReadFileCache(*m_Cache, header, 0, sizeof(header));
    // The header words are swapped whatever the options say; the byte-order byte applies only to
    // what comes after it in the metadata and to object data.
    for (int i = 0; i < 3; i++)
        header[i] = static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(header[i])));
    const std::int32_t metadataSize = header[0];
    const std::int32_t fileSize = header[1];
    m_FormatVersion = header[2];
    m_MetadataOffset = static_cast<int>(static_cast<std::int64_t>(fileSize) - metadataSize);
    m_MetadataSize = metadataSize;

    if (metadataSize == -1)
        return Refuse("The metadata size is -1");
    // The block must at least hold its byte-order byte; an empty one would
    // have that byte read from past the end of the file.
    if (metadataSize == 0)
        return Refuse("The metadata size is 0");
    if (m_Cache->GetFileLength() != fileSize)
        return Refuse(FormatString("The header's file size %d differs from the file's length %d", fileSize, length));
    // Computed in 64 bits because a damaged size could overflow an int. In a file of 1000 bytes a
    // metadata size of 200 gives offset 800, while 1200 gives -200 and is refused. A negative size
    // puts the offset past the end, so it is refused here as well.
    const std::int64_t metadataOffset = static_cast<std::int64_t>(fileSize) - metadataSize;
    if (metadataOffset < 0 || metadataOffset > length)
        return Refuse(FormatString("The metadata size %d does not fit in the file of %d bytes", metadataSize, length));
    if (m_FormatVersion == 1)
        return Refuse("Format version 1 is not supported");
    if (m_FormatVersion > kCurrentSerializedFileVersion)
        return Refuse(FormatString("Format version %d is newer than the newest supported version %d", m_FormatVersion,
                                   kCurrentSerializedFileVersion));

    return ReadMetadata(metadataSize);
}

bool SerializedFile::ReadMetadata(int metadataSize)
{
    // The offset check above keeps [offset, offset + size) inside the file.
    std::vector<std::uint8_t> block(static_cast<size_t>(metadataSize));
    ReadFileCache(*m_Cache, block.data(), m_MetadataOffset, metadataSize);
    const std::uint8_t* const begin = block.data();
    const std::uint8_t* const end = begin + block.size();

    const std::uint8_t byteOrder = begin[0];
    if (byteOrder > 1)
        return Refuse(FormatString("The metadata's byte-order byte is %d", byteOrder));
    // 0 means the host's order and 1 the opposite. ReadObject uses the same flag for the object
    // data.
    m_SwapBytes = byteOrder != 0;

    // Starts after the byte-order byte, which has just been used.
    MetadataReader reader(begin + 1, end, m_SwapBytes);
    const std::string invalid = "Invalid metadata in the serialized file '" + m_PathName + "': ";
    // An empty reason means all is well so far. Each later stage tests it, so the first failure
    // skips the rest and ends in the common error exit at the bottom.
    std::string reason;

    std::int32_t typeCount = 0;
    if (!reader.Read(typeCount))
        reason = "the type count runs past the end";
    else if (!CountFits(typeCount, 4 + MinimumNodeSize(m_FormatVersion), reader))
        reason = FormatString("the type count %d does not fit in the metadata", typeCount);
    for (std::int32_t i = 0; reason.empty() && i < typeCount; i++)
    {
        std::int32_t classID = 0;
        if (!reader.Read(classID))
        {
            reason = FormatString("type entry %d runs past the end", i);
            break;
        }
        // The tree belongs to this loop until SetOldType receives it, so both failure exits rely
        // on the delete below.
        TypeTree* tree = new TypeTree();
        const TypeTreeReadResult result = ReadTypeTreeNode(*tree, reader, m_FormatVersion, 1);
        if (result != kTypeTreeRead)
        {
            delete tree;
            // This case returns at once, past the common exit, because ReadTypeTreeNode has
            // already logged an error for it.
            if (result == kTypeTreeInvalid)
                return Refuse(FormatString(
                    "The type tree of type entry %d (class ID %d) is too deep or has too many children", i, classID));
            reason = FormatString("the type tree of type entry %d (class ID %d) runs past the end", i, classID);
            break;
        }
        m_Types[classID].SetOldType(tree);
    }

    std::int32_t objectCount = 0;
    if (reason.empty())
    {
        if (!reader.Read(objectCount))
            reason = "the object count runs past the end";
        else if (!CountFits(objectCount, 20, reader))
            reason = FormatString("the object count %d does not fit in the metadata", objectCount);
    }
    for (std::int32_t i = 0; reason.empty() && i < objectCount; i++)
    {
        std::int32_t fileID = 0;
        ObjectInfo info = {0, 0, 0, 0, 0};
        std::uint16_t classID = 0;
        std::uint16_t isDestroyed = 0;
        // CountFits guaranteed the 20 bytes.
        reader.Read(fileID);
        reader.Read(info.byteStart);
        reader.Read(info.byteSize);
        reader.Read(info.typeID);
        reader.Read(classID);
        reader.Read(isDestroyed);
        // The 16 stored bits are taken as signed, so 65535 becomes -1.
        info.classID = static_cast<std::int16_t>(classID);
        info.isDestroyed = static_cast<std::int16_t>(isDestroyed);
        // The writer stores the table in ascending file-ID order. A repeated
        // ID would let one entry silently take the place of another, and
        // whatever refers to the first would then get an object of another
        // class; a table out of order is damaged the same way.
        if (!m_Objects.empty())
        {
            // Accepted entries are strictly ascending, so the last key in the map is the entry
            // before this one. The IDs 1, 3, 3 stop at entries 1 and 2 as a repeat; 1, 5, 4 stop
            // at entry 2 as out of order.
            const int previousID = m_Objects.rbegin()->first;
            if (fileID == previousID)
            {
                reason = "the object table repeats file ID " + std::to_string(fileID) + " (entries " +
                         std::to_string(i - 1) + " and " + std::to_string(i) + ")";
                break;
            }
            if (fileID < previousID)
            {
                reason = "the object table is not in ascending order: file ID " + std::to_string(fileID) + " (entry " +
                         std::to_string(i) + ") follows file ID " + std::to_string(previousID);
                break;
            }
        }
        m_Objects[fileID] = info;
        // Remembers which objects the file itself marks destroyed, as opposed to those that
        // DestroyObject marks later. Only the former are reported when ReadObject is asked for
        // them.
        if (isDestroyed != 0)
            m_StoredDestroyed.insert(fileID);
    }

    std::int32_t externalCount = 0;
    if (reason.empty())
    {
        // An entry is at least its path's NUL, plus the extra name's NUL and
        // the GUID and type words in the newer versions.
        size_t minimumExternal = 1;
        // The minimum comes to 21 bytes from version 5 and 22 from version 6. With 50 bytes left,
        // a version 6 file can therefore claim at most two externals.
        if (m_FormatVersion >= 5)
            minimumExternal += 20;
        if (m_FormatVersion >= 6)
            minimumExternal += 1;
        if (!reader.Read(externalCount))
            reason = "the external count runs past the end";
        else if (!CountFits(externalCount, minimumExternal, reader))
            reason = FormatString("the external count %d does not fit in the metadata", externalCount);
    }
    // Sized only once the count is known to fit, so a damaged count cannot cause a huge
    // allocation.
    if (reason.empty())
        m_Externals.resize(externalCount);
    for (std::int32_t i = 0; reason.empty() && i < externalCount; i++)
    {
        FileIdentifier& external = m_Externals[i];
        bool ok = true;
        // The order of the reads is the order in the file: extra name, GUID, type, path. Once ok
        // is false no further field is read.
        if (m_FormatVersion >= 6)
            ok = reader.ReadString(external.extraName);
        if (ok && m_FormatVersion >= 5)
        {
            for (int word = 0; word < 4 && ok; word++)
                ok = reader.Read(external.guid[word]);
            ok = ok && reader.Read(external.type);
        }
        ok = ok && reader.ReadString(external.pathName);
        // Externals are numbered from 1 in this message, while type and object entries are
        // numbered from 0.
        if (!ok)
            reason = FormatString("external entry %d runs past the end or lacks its NUL", i + 1);
    }

    if (reason.empty() && m_FormatVersion >= 5 && !reader.ReadString(m_TrailingName))
        reason = "the trailing name runs past the end or lacks its NUL";

    if (!reason.empty())
    {
        ErrorString(invalid + reason);
        // The table was resized before it was filled, so after a failure it may hold blank
        // entries; it is dropped as a whole.
        m_Externals.clear();
        m_StoredDestroyed.clear();
        Refuse("Invalid metadata: " + reason);
        // Tells this refusal, whose text has just been logged, from those that are only recorded
        // by Refuse.
        m_LastErrorLogged = true;
        return false;
    }
    return true;
}

// Creates the object under the given instance ID and fills it from the file. Null means that no
// object could be made. A size mismatch after reading is only logged, and the object is still
// returned.
Object* SerializedFile::ReadObject(int fileID, int instanceID, ObjectCreationMode mode)
{
    ObjectMap::const_iterator found = m_Objects.find(fileID);
    if (found == m_Objects.end() || m_Cache == nullptr)
        return nullptr;
    // Objects destroyed through DestroyObject return null silently; only a mark that came with the
    // file is worth a report.
    if (found->second.isDestroyed != 0)
    {
        // Something refers to it, so the file lost an object it needs.
        if (m_StoredDestroyed.count(fileID) != 0)
            ReportUnloadableObject(fileID, "the file marks it destroyed");
        return nullptr;
    }
    const ObjectInfo info = found->second;

    // Neither reader can fill an object whose layout the file does not tell.
    TypeMap::iterator typeEntry = m_Types.find(info.typeID);
    if (typeEntry == m_Types.end() || typeEntry->second.GetOldType() == nullptr)
    {
        ErrorString(
            FormatString("The object with file ID %d has no stored type tree for its type ID %d", fileID, info.typeID) +
            " in '" + m_PathName + "'");
        return nullptr;
    }
    Type& type = typeEntry->second;

    // A class ID that is not the class its stored tree describes, nor a class
    // derived from it, would fill one class from another's bytes. (Classes
    // without fields of their own store their base class's tree.)
    const std::string& storedClass = type.GetOldType()->m_TypeName;
    // A result of -1 means the stored class name is not known here, so there is nothing to compare
    // with and the check below is passed over.
    const int storedClassID = Object::StringToClassID(storedClass);
    const Object::RTTI* rtti = Object::ClassIDToRTTI(info.classID);
    // A class that cannot be produced is left to the Produce call below, which fails and reports
    // the more fitting reason.
    const bool producible = rtti != nullptr && rtti->factory != nullptr && !rtti->isAbstract;
    if (producible && storedClassID != -1 && !Object::IsDerivedFromClassID(info.classID, storedClassID))
    {
        ReportUnloadableObject(fileID, FormatString("its class ID %d (", info.classID) +
                                           Object::ClassIDToString(info.classID) +
                                           ") does not match its stored type (" + storedClass + ")");
        return nullptr;
    }

    Object* object = Object::Produce(info.classID, instanceID, mode);
    if (object == nullptr)
    {
        // This line is logged at every attempt, whereas ReportUnloadableObject speaks once per
        // file ID.
        ErrorString(FormatString("Could not produce class with ID %d", info.classID));
        ReportUnloadableObject(fileID, FormatString("its class ID %d is unknown or abstract", info.classID));
        return nullptr;
    }

    // The current layout is generated from the first object of the type that gets here and kept in
    // the type entry for later ones. Objects that need a tree of their own are left out, because
    // their layout cannot stand for the whole type.
    if (!object->GetNeedsPerObjectTypeTree() && type.GetNewType() == nullptr)
    {
        TypeTree* generated = new TypeTree();
        GenerateTypeTree(*object, *generated, kSerializedFileTypeTree);
        type.SetNewType(generated);
    }

    const int options = m_SwapBytes ? (kReadWriteFromSerializedFile | kSwapEndianess) : kReadWriteFromSerializedFile;
    // Compatible types are read straight through. For the others ReadObjectSafe is given the
    // stored tree, which describes the bytes as they were written.
    if (type.IsCompatible())
    {
        const int position = ReadObjectStreamed(*object, *m_Cache, info.byteStart, info.byteSize, options, m_SwapBytes);
        // A straight read must use up the entry exactly: with byteStart 100 and byteSize 40 it has
        // to end at 140.
        if (position - info.byteStart != info.byteSize)
            ErrorString("position - info.byteStart != info.byteSize" + DescribeObject(fileID, *object));
    }
    else
    {
        const int position =
            ReadObjectSafe(*object, *m_Cache, *type.GetOldType(), info.byteStart, info.byteSize, options);
        // A read guided by the stored tree may end early without complaint; only going beyond the
        // entry, past 140 in the same example, is logged.
        if (position - info.byteStart > info.byteSize)
            ErrorString("position - info.byteStart > info.byteSize" + DescribeObject(fileID, *object));
    }
    return object;
}

// Builds the tail of a log message, such as " in the object with file ID 12 (Mesh 'Rock') of
// 'level0'". The quoted name is left out when it is null or empty.
std::string SerializedFile::DescribeObject(int fileID, const Object& object) const
{
    std::string text = FormatString(" in the object with file ID %d (", fileID) + object.GetClassName();
    // A component's name is its game object's, which asking for would load.
    const char* name = object.IsDerivedFrom(ClassID(Component)) ? nullptr : object.GetName();
    if (name != nullptr && *name != '\0')
        text += std::string(" '") + name + "'";
    return text + ") of '" + m_PathName + "'";
}

void SerializedFile::ReportUnloadableObject(int fileID, const std::string& reason)
{
    // The same object is asked for again at every reference to it.
    if (!m_ReportedUnloadable.insert(fileID).second)
        return;
    ErrorString(FormatString("The object with file ID %d", fileID) + " in '" + m_PathName +
                "' could not be loaded: " + reason);
}

bool SerializedFile::IsAvailable(int fileID) const
{
    ObjectMap::const_iterator found = m_Objects.find(fileID);
    return found != m_Objects.end() && found->second.isDestroyed == 0;
}

// Also answers for destroyed entries, so a class ID here does not mean that the object can be
// read; IsAvailable tells that.
int SerializedFile::GetClassID(int fileID) const
{
    ObjectMap::const_iterator found = m_Objects.find(fileID);
    if (found == m_Objects.end())
        return -1;
    return found->second.classID;
}

// Marks the entry instead of erasing it. Returns whether the file ID was in the table before the
// call.
bool SerializedFile::DestroyObject(int fileID)
{
    ObjectMap::iterator found = m_Objects.find(fileID);
    if (found != m_Objects.end())
    {
        found->second.isDestroyed = 1;
        // From now on the object is gone by request, so ReadObject no longer reports it as lost by
        // the file.
        m_StoredDestroyed.erase(fileID);
        return true;
    }
    // An unknown ID gets an empty entry that is already marked destroyed. It counts towards
    // GetHighestID but is not available.
    ObjectInfo info = {0, 0, 0, 0, 1};
    m_Objects[fileID] = info;
    return false;
}

// Appends to the vector without clearing it, in ascending file-ID order. Destroyed objects and
// those of unknown or abstract classes are left out, since ReadObject would return null for them.
void SerializedFile::GetAllFileIDs(std::vector<int>& fileIDs) const
{
    fileIDs.reserve(fileIDs.size() + m_Objects.size());
    for (ObjectMap::const_iterator i = m_Objects.begin(); i != m_Objects.end(); ++i)
    {
        if (i->second.isDestroyed != 0)
            continue;
        const Object::RTTI* rtti = Object::ClassIDToRTTI(i->second.classID);
        if (rtti == nullptr || rtti->factory == nullptr || rtti->isAbstract)
            continue;
        fileIDs.push_back(i->first);
    }
}

int SerializedFile::GetHighestID() const
{
    if (m_Objects.empty())
        return 0;
    // The map is ordered by file ID, so its last key is the highest. Destroyed entries count too,
    // so the ID of one is not mistaken for a free one above the range.
    return m_Objects.rbegin()->first;
}

void SerializedFile::AddExternalRef(const FileIdentifier& identifier)
{
    m_Externals.push_back(identifier);
}

// Null when the type ID has no entry or the entry has no stored tree. The type entry keeps the
// tree, so the caller must not delete it.
const TypeTree* SerializedFile::GetStoredTypeTree(int typeID) const
{
    TypeMap::const_iterator found = m_Types.find(typeID);
    return found != m_Types.end() ? found->second.GetOldType() : nullptr;
}
