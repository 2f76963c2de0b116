/*
 * Collects live objects and ready-made object data under file IDs and lays them out as one
 * serialized file, in memory or on disk. Writing serializes the entries, settles one type tree per
 * type ID, checks the bytes against that tree, and then emits the aligned data and the metadata,
 * with the header filled in last. While live objects are transferred, a hook leads their
 * references back to the active writer, which turns instance IDs into a local file index and a
 * file ID. Objects and external mappings therefore have to be added before writing, or references
 * to them are stored as null.
 */
#include "Runtime/SerializeWriter/SerializedFileWriter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Object data starts on this boundary, so that the alignment the transfers
// apply relative to the start of their data holds in the file too.
const int kObjectAlignment = 8;

// The conversion hook is a plain function pointer with no room for a writer, so the one it serves
// is kept here. ScopedWriterHooks sets it, and it is null when no write is under way.
SerializedFileWriter* gActiveWriter = nullptr;

// Appends metadata values in the byte order being written.
class MetadataWriter
{
public:
    MetadataWriter(std::vector<std::uint8_t>& output, bool swap)
        : m_Output(output)
        , m_Swap(swap)
    {
    }

    // T fixes how many bytes go into the file, which is why callers spell it out. The value is a
    // copy, so swapping it leaves the caller's own untouched.
    template<class T>
    void Write(T value)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        m_Output.insert(m_Output.end(), bytes, bytes + sizeof(T));
    }

    void WriteString(const std::string& value)
    {
        // An embedded NUL would end the stored string early and shift
        // everything after it; the part before it is what a reader sees.
        const size_t length = std::strlen(value.c_str());
        m_Output.insert(m_Output.end(), value.c_str(), value.c_str() + length + 1);
    }

private:
    std::vector<std::uint8_t>& m_Output;
    bool m_Swap;
};

// Parents go before their children, and the child count is what lets a reader rebuild the nesting.
// Version 2 has one more word and version 3 lacks the index and the meta flags: a leaf "int" named
// "x" takes 6 bytes of strings plus six words in version 6, 30 bytes, but 22 in version 3 and 34
// in version 2.
void WriteTypeTreeNode(const TypeTree& node, MetadataWriter& writer, int formatVersion)
{
    writer.WriteString(node.m_TypeName);
    writer.WriteString(node.m_FieldName);
    writer.Write<std::int32_t>(node.m_ByteSize);
    if (formatVersion == 2)
        writer.Write<std::int32_t>(0);
    if (formatVersion != 3)
        writer.Write<std::int32_t>(node.m_Index);
    writer.Write<std::int32_t>(node.m_IsArray);
    writer.Write<std::int32_t>(node.m_Version);
    if (formatVersion != 3)
        writer.Write<std::int32_t>(node.m_MetaFlags);
    writer.Write<std::int32_t>(static_cast<std::int32_t>(node.m_Children.size()));
    for (TypeTree::const_iterator i = node.m_Children.begin(); i != node.m_Children.end(); ++i)
        WriteTypeTreeNode(*i, writer, formatVersion);
}

// Trees that give the same bytes the same meaning, node for node.
bool SameTree(const TypeTree& lhs, const TypeTree& rhs)
{
    // The child counts are compared here as well, so the loop below can test one iterator for the
    // end and still advance both.
    if (lhs.m_TypeName != rhs.m_TypeName || lhs.m_FieldName != rhs.m_FieldName || lhs.m_ByteSize != rhs.m_ByteSize ||
        lhs.m_IsArray != rhs.m_IsArray || lhs.m_Version != rhs.m_Version || lhs.m_MetaFlags != rhs.m_MetaFlags ||
        lhs.m_Index != rhs.m_Index || lhs.m_Children.size() != rhs.m_Children.size())
        return false;
    TypeTree::const_iterator l = lhs.m_Children.begin();
    TypeTree::const_iterator r = rhs.m_Children.begin();
    for (; l != lhs.m_Children.end(); ++l, ++r)
    {
        if (!SameTree(*l, *r))
            return false;
    }
    return true;
}

// Trees from Transfer are shallow; this bounds trees handed in by callers.
const int kMaxWalkDepth = 256;

// Walks data as the tree describes it, byte-reversing every scalar wider
// than a byte and every array count when swap is set. False when the data
// does not have the shape the tree describes.
bool WalkData(const TypeTree& node, std::uint8_t* data, size_t size, size_t& position, bool swap, int depth)
{
    // The subtractions from size below are unsigned and would wrap if position were past the end;
    // this test and the one at the return keep that from happening.
    if (depth > kMaxWalkDepth || position > size)
        return false;

    if (node.m_IsArray != 0)
    {
        if (size - position < 4)
            return false;
        std::int32_t count;
        std::memcpy(&count, data + position, 4);
        // The count was copied out first because the data comes in native order; read after the
        // reversal, a count of 1 would become 16777216.
        if (swap)
            std::reverse(data + position, data + position + 4);
        position += 4;
        // An element takes at least one byte, so a count above the bytes left can't be right: with
        // 10 bytes left, 11 elements are refused before the loop starts.
        if (count < 0 || static_cast<size_t>(count) > size - position)
            return false;
        if (count > 0)
        {
            if (node.m_Children.empty())
                return false;
            // The last child describes an element. Children before it are not walked, since the
            // count has been consumed above.
            const TypeTree& element = node.m_Children.back();
            for (std::int32_t i = 0; i < count; i++)
            {
                const size_t before = position;
                if (!WalkData(element, data, size, position, swap, depth + 1))
                    return false;
                // An element of no bytes would loop without end on a bad tree.
                if (position == before)
                    return false;
            }
        }
    }
    else if (node.m_Children.empty())
    {
        // A leaf with a negative size has no extent to step over, so it fails rather than moving
        // position backwards.
        if (node.m_ByteSize < 0 || static_cast<size_t>(node.m_ByteSize) > size - position)
            return false;
        // Leaves of other widths are stepped over with their bytes unchanged.
        if (swap && (node.m_ByteSize == 2 || node.m_ByteSize == 4 || node.m_ByteSize == 8))
            std::reverse(data + position, data + position + node.m_ByteSize);
        position += node.m_ByteSize;
    }
    else
    {
        for (TypeTree::const_iterator i = node.m_Children.begin(); i != node.m_Children.end(); ++i)
        {
            if (!WalkData(*i, data, size, position, swap, depth + 1))
                return false;
        }
    }

    // Padding follows the whole node, for an array after its last element, and counts from the
    // start of the data: 5 becomes 8, while 8 stays. The padding must be present in the data, or
    // the return below fails.
    if ((node.m_MetaFlags & kAlignBytesFlag) != 0)
        position = (position + 3) & ~static_cast<size_t>(3);
    return position <= size;
}

// A reference as transfers describe it: two 32-bit words under "PPtr<...>".
bool IsReferenceNode(const TypeTree& node)
{
    // The child count and word checks matter as much as the name, because the caller rewrites
    // eight bytes on the strength of this answer.
    if (node.m_IsArray != 0 || node.m_TypeName.compare(0, 5, "PPtr<") != 0 || node.m_Children.size() != 2)
        return false;
    for (const TypeTree& word : node.m_Children)
    {
        if (word.m_ByteSize != 4 || !word.m_Children.empty() || word.m_IsArray != 0)
            return false;
    }
    return true;
}

// Walks data as WalkData does and hands each reference's two words to
// `convert`, which replaces them in place. False when the data does not have
// the shape the tree describes.
template<class Convert>
bool ConvertReferencesInData(const TypeTree& node, std::uint8_t* data, size_t size, size_t& position, int depth,
                             Convert& convert)
{
    if (depth > kMaxWalkDepth || position > size)
        return false;

    // This has to be tested before the other shapes: a reference also has children and would
    // otherwise be walked as two plain integers and left unconverted.
    if (IsReferenceNode(node))
    {
        if (size - position < 8)
            return false;
        std::int32_t words[2];
        // Copied out and back because the words may lie at any offset in the byte buffer.
        std::memcpy(words, data + position, sizeof(words));
        convert(words);
        std::memcpy(data + position, words, sizeof(words));
        position += 8;
    }
    else if (node.m_IsArray != 0)
    {
        if (size - position < 4)
            return false;
        std::int32_t count;
        // The count is taken in native order, so references must be converted before the data is
        // swapped for a big-endian file.
        std::memcpy(&count, data + position, 4);
        position += 4;
        if (count < 0 || static_cast<size_t>(count) > size - position)
            return false;
        if (count > 0)
        {
            if (node.m_Children.empty())
                return false;
            const TypeTree& element = node.m_Children.back();
            for (std::int32_t i = 0; i < count; i++)
            {
                const size_t before = position;
                if (!ConvertReferencesInData(element, data, size, position, depth + 1, convert) || position == before)
                    return false;
            }
        }
    }
    else if (node.m_Children.empty())
    {
        if (node.m_ByteSize < 0 || static_cast<size_t>(node.m_ByteSize) > size - position)
            return false;
        position += node.m_ByteSize;
    }
    else
    {
        for (TypeTree::const_iterator i = node.m_Children.begin(); i != node.m_Children.end(); ++i)
        {
            if (!ConvertReferencesInData(*i, data, size, position, depth + 1, convert))
                return false;
        }
    }

    if ((node.m_MetaFlags & kAlignBytesFlag) != 0)
        position = (position + 3) & ~static_cast<size_t>(3);
    return position <= size;
}

// Numbers the nodes in visiting order from `next`, as a generated tree
// numbers them, leaving out those that take no index.
void RenumberNodes(TypeTree& node, int& next)
{
    // A node at -1 keeps it, but its children are still visited: with next at 7, such a node with
    // two indexed leaves gives them 7 and 8, and next ends at 9.
    if (node.m_Index != -1)
        node.m_Index = next++;
    for (TypeTree& child : node.m_Children)
        RenumberNodes(child, next);
}

// Takes the maximum over the whole subtree. If no node has an index the result is -1, so numbering
// that goes on from one above it starts at 0.
int HighestIndex(const TypeTree& node)
{
    int highest = node.m_Index;
    for (const TypeTree& child : node.m_Children)
        highest = std::max(highest, HighestIndex(child));
    return highest;
}

// Walks from offset 0 and then compares the rounded-up end with the data size: a walk that ends at
// 5 accepts 8 bytes of data but not 9.
bool WalkWholeData(const TypeTree& tree, std::vector<std::uint8_t>& data, bool swap)
{
    size_t position = 0;
    if (!WalkData(tree, data.data(), data.size(), position, swap, 0))
        return false;
    // Only the alignment after the last field may go undescribed.
    return ((position + 3) & ~static_cast<size_t>(3)) >= data.size();
}
} // namespace

// Expects native order, since the counts steer the walk. A second call is no way back for data
// with arrays, because it would take the reversed counts for real ones.
bool SwapEndianBytesOfData(const TypeTree& tree, std::vector<std::uint8_t>& data)
{
    // Checked first, so that data of the wrong shape is left as it was.
    if (!WalkWholeData(tree, data, false))
        return false;
    return WalkWholeData(tree, data, true);
}

SerializedFileWriter::SerializedFileWriter()
    : m_FormatVersion(kCurrentSerializedFileVersion)
    , m_HighestFileID(0)
{
}

SerializedFileWriter::~SerializedFileWriter()
{
}

// Zero asks for the ID after the highest so far and, as a result, means refusal. Gaps are not
// filled: with 1 and 10 taken, 0 gives 11, though 5 can still be asked for by number. The caller
// has to enter the ID in m_FileIDs, as nothing but the highest value is recorded here.
int SerializedFileWriter::TakeFileID(int fileID)
{
    if (fileID < 0)
    {
        ErrorString(Format("Can't write an object with the negative file ID %d", fileID));
        return 0;
    }
    if (fileID == 0)
    {
        // One more than INT_MAX would overflow.
        if (m_HighestFileID == INT_MAX)
        {
            ErrorString("No file ID left to give an object");
            return 0;
        }
        fileID = m_HighestFileID + 1;
    }
    if (m_FileIDs.count(fileID) != 0)
    {
        ErrorString(Format("The file ID %d is already taken by another object", fileID));
        return 0;
    }
    if (fileID > m_HighestFileID)
        m_HighestFileID = fileID;
    return fileID;
}

// Checks the instance ID before taking a file ID, so a repeated object uses none up. The address
// is kept and the object is serialized at write time: it must still exist then, and changes made
// in between end up in the file.
int SerializedFileWriter::AddObject(Object& object, int fileID)
{
    if (m_InstanceToFileID.count(object.GetInstanceID()) != 0)
    {
        ErrorString(Format("The object with instance ID %d is already in the file", object.GetInstanceID()));
        return 0;
    }
    fileID = TakeFileID(fileID);
    if (fileID == 0)
        return 0;

    m_Entries.push_back(Entry());
    Entry& entry = m_Entries.back();
    entry.fileID = fileID;
    entry.classID = object.GetClassID();
    entry.typeID = entry.classID;
    entry.object = &object;
    // An index is stored rather than a pointer, because m_Entries may move its entries as it
    // grows.
    m_FileIDs[fileID] = static_cast<int>(m_Entries.size() - 1);
    m_InstanceToFileID[object.GetInstanceID()] = fileID;
    return fileID;
}

// Takes data that is already serialized, in native byte order; it is swapped at write time if need
// be. No instance ID is registered, so GetFileID and reference conversion don't find this entry,
// and references inside the data are written as they stand. A type ID of 0 stands for the class
// ID.
int SerializedFileWriter::AddObjectData(int classID, const TypeTree& tree, const std::vector<std::uint8_t>& nativeData,
                                        int fileID, int typeID)
{
    fileID = TakeFileID(fileID);
    if (fileID == 0)
        return 0;

    m_Entries.push_back(Entry());
    Entry& entry = m_Entries.back();
    entry.fileID = fileID;
    entry.classID = classID;
    entry.typeID = typeID != 0 ? typeID : classID;
    entry.object = nullptr;
    entry.nativeData = nativeData;
    entry.tree = tree;
    m_FileIDs[fileID] = static_cast<int>(m_Entries.size() - 1);
    return fileID;
}

// The object must have been added with AddObject first. The root of `fields` is a mere container
// whose children are the fields, and a second call for the same object replaces what the first one
// gave.
bool SerializedFileWriter::AppendFields(const Object& object, const TypeTree& fields,
                                        const std::vector<std::uint8_t>& nativeData)
{
    std::map<int, int>::const_iterator found = m_InstanceToFileID.find(object.GetInstanceID());
    if (found == m_InstanceToFileID.end())
    {
        ErrorString(Format("Can't append fields to the object with instance ID %d: it is not in the file",
                           object.GetInstanceID()));
        return false;
    }
    // Checked now, so that a mistake is reported where it was made.
    std::vector<std::uint8_t> data = nativeData;
    // Carried from field to field, since the data holds them one after another.
    size_t position = 0;
    for (const TypeTree& field : fields.m_Children)
    {
        if (!WalkData(field, data.data(), data.size(), position, false, 1))
        {
            ErrorString(
                Format("The fields appended to the object with file ID %d do not match their nodes", found->second));
            return false;
        }
    }
    if (((position + 3) & ~static_cast<size_t>(3)) < data.size())
    {
        ErrorString(Format("The fields appended to the object with file ID %d leave data over", found->second));
        return false;
    }
    // The lookup can't create an entry by accident: AddObject fills both maps together.
    Entry& entry = m_Entries[m_FileIDs[found->second]];
    entry.hasAppended = true;
    entry.appendedFields = fields;
    entry.appendedData = nativeData;
    return true;
}

// The appended fields go after the object's own, which end on a 4-byte
// boundary as every transfer's data does; their references become the file's.
bool SerializedFileWriter::AppendTo(Entry& entry, TypeTree& tree, std::vector<std::uint8_t>& data)
{
    // Alignment inside the appended data was reckoned from its own start, so it holds in the
    // joined data only if that start is a multiple of 4; 5 bytes are padded with zeros to 8.
    data.resize((data.size() + 3) & ~static_cast<size_t>(3), 0);
    // Converted in a copy, so that the entry keeps its instance IDs and a later write can convert
    // them afresh.
    std::vector<std::uint8_t> appended = entry.appendedData;
    // On the way in the first word is an instance ID; the second is overwritten without being
    // read.
    auto convert = [this](std::int32_t words[2])
    {
        int localFileIndex = 0;
        int fileID = 0;
        ConvertReference(words[0], localFileIndex, fileID);
        words[0] = localFileIndex;
        words[1] = fileID;
    };
    size_t position = 0;
    // Appended nodes are numbered on from the object's own, so that no index occurs twice: if the
    // highest is 12, the first added one is 13.
    int next = HighestIndex(tree) + 1;
    for (const TypeTree& field : entry.appendedFields.m_Children)
    {
        if (!ConvertReferencesInData(field, appended.data(), appended.size(), position, 1, convert))
            return false;
        tree.m_Children.push_back(field);
        TypeTree& added = tree.m_Children.back();
        // The copied node still has the parent it had in the caller's tree.
        added.m_Parent = &tree;
        RenumberNodes(added, next);
        // A size of -1 means there is no fixed size, and it spreads to the whole object: 12 and 4
        // give 16, but 12 and -1 give -1.
        if (added.m_ByteSize == -1 || tree.m_ByteSize == -1)
            tree.m_ByteSize = -1;
        else
            tree.m_ByteSize += added.m_ByteSize;
        // The root has to announce alignment that takes place in the added field or further down
        // in it.
        if ((added.m_MetaFlags & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0)
            tree.m_MetaFlags |= kAnyChildUsesAlignBytesFlag;
    }
    data.insert(data.end(), appended.begin(), appended.end());
    return true;
}

// Indices start at 1 because a local file index of 0 means the file itself. Identifiers are
// matched by path alone, so for a known path the first identifier stays and the new one's other
// members are ignored.
int SerializedFileWriter::AddExternalRef(const FileIdentifier& identifier)
{
    for (size_t i = 0; i < m_Externals.size(); i++)
    {
        if (m_Externals[i].pathName == identifier.pathName)
            return static_cast<int>(i + 1);
    }
    m_Externals.push_back(identifier);
    return static_cast<int>(m_Externals.size());
}

// Mapping the same instance ID again replaces its earlier target. An object that is also in the
// file is still referenced locally, as ConvertReference looks there first.
void SerializedFileWriter::MapExternalObject(int instanceID, const FileIdentifier& identifier, int fileID)
{
    const int localIndex = AddExternalRef(identifier);
    m_ExternalObjects[instanceID] = std::make_pair(localIndex, fileID);
}

// A refused version leaves the earlier setting in force.
bool SerializedFileWriter::SetFormatVersion(int version)
{
    if (version < 2 || version > kCurrentSerializedFileVersion)
        return false;
    m_FormatVersion = version;
    return true;
}

int SerializedFileWriter::GetFileID(const Object& object) const
{
    std::map<int, int>::const_iterator found = m_InstanceToFileID.find(object.GetInstanceID());
    return found != m_InstanceToFileID.end() ? found->second : 0;
}

// Gives 0 and 0 for null, 0 and the file ID for an object in this file, and the external's index
// and file ID for a mapped one: file ID 7 in the second external gives 2 and 7.
void SerializedFileWriter::ConvertReference(int instanceID, int& localFileIndex, int& fileID)
{
    localFileIndex = 0;
    fileID = 0;
    if (instanceID == 0)
        return;
    std::map<int, int>::const_iterator local = m_InstanceToFileID.find(instanceID);
    if (local != m_InstanceToFileID.end())
    {
        fileID = local->second;
        return;
    }
    std::map<int, std::pair<int, int>>::const_iterator external = m_ExternalObjects.find(instanceID);
    if (external != m_ExternalObjects.end())
    {
        localFileIndex = external->second.first;
        fileID = external->second.second;
        return;
    }
    // A reference without a target costs a warning and not the whole file; both results are still
    // 0 here.
    WarningString(Format("The reference to the object with instance ID %d is written as null: the object is "
                         "neither in the file nor mapped to an external file",
                         instanceID));
}

// With no writer active, the reference becomes null rather than keeping whatever the caller's
// variables held.
void SerializedFileWriter::ConvertReferenceHook(int instanceID, int& localFileIndex, int& fileID)
{
    if (gActiveWriter != nullptr)
        gActiveWriter->ConvertReference(instanceID, localFileIndex, fileID);
    else
        localFileIndex = fileID = 0;
}

namespace
{
// Routes the reference conversions of the objects being written to the
// writer, and puts back whatever was installed before, also on early returns.
class ScopedWriterHooks
{
public:
    // Starts from a copy of the installed hooks, so that the others go on working and just the
    // reference conversion changes. The table is handed over by address, so this object has to
    // stay in place until its destructor runs.
    ScopedWriterHooks(SerializedFileWriter& writer, void (*convert)(int, int&, int&))
        : m_Previous(GetInstalledHooks<PersistentManagerHooks>())
        , m_PreviousWriter(gActiveWriter)
    {
        if (m_Previous != nullptr)
            m_Hooks = *m_Previous;
        else
            std::memset(&m_Hooks, 0, sizeof(m_Hooks));
        m_Hooks.instanceIDToLocalIdentifier = convert;
        gActiveWriter = &writer;
        InstallHooks(&m_Hooks);
    }

    ~ScopedWriterHooks()
    {
        // Putting back the earlier writer as well lets a write started inside another one return
        // to the outer writer.
        InstallHooks(m_Previous);
        gActiveWriter = m_PreviousWriter;
    }

private:
    PersistentManagerHooks m_Hooks;
    const PersistentManagerHooks* m_Previous;
    SerializedFileWriter* m_PreviousWriter;
};
} // namespace

// Serializes and checks all entries before laying anything out. A failure in that first part
// leaves `output` as it was, while exceeding the size limit later leaves it partly filled, so its
// contents count only when the result is true.
bool SerializedFileWriter::WriteToMemory(std::vector<std::uint8_t>& output, ByteOrder order)
{
    // Memory is taken to be little-endian, so big-endian output is the case that needs swapping.
    const bool swap = order == kBigEndian;

    // Serialize every object and settle which tree each type ID stores.
    std::vector<std::vector<std::uint8_t>> data(m_Entries.size());
    std::vector<int> typeIDs(m_Entries.size());
    std::map<int, TypeTree> trees;
    // Layouts that belong to particular objects get -1, -2 and so on; the search below recognizes
    // them by the sign.
    int nextPerObjectTypeID = -1;
    {
        // The hooks are installed for this block alone, because the layout further down converts
        // no references.
        ScopedWriterHooks hooks(*this, &SerializedFileWriter::ConvertReferenceHook);
        for (size_t i = 0; i < m_Entries.size(); i++)
        {
            Entry& entry = m_Entries[i];
            TypeTree tree;
            int typeID = entry.typeID;
            if (entry.object != nullptr)
            {
                GenerateTypeTree(*entry.object, tree, kSerializedFileTypeTree);
                // With kSwapEndianess the class knows the bytes will be swapped
                // as the tree says, and pre-swaps what the tree cannot see (a
                // mesh's index bytes).
                WriteObjectToVector(*entry.object, data[i], kReadWriteFromSerializedFile | (swap ? kSwapEndianess : 0));
                // Has to come before the swap below, since array counts and references in the
                // appended data are read in native order.
                if (entry.hasAppended && !AppendTo(entry, tree, data[i]))
                {
                    ErrorString(Format("The fields appended to the object with file ID %d do not match their nodes",
                                       entry.fileID));
                    return false;
                }
                // A class whose layout varies per object, and an object with
                // fields appended to its own, gets a type entry per distinct
                // layout.
                if (entry.object->GetNeedsPerObjectTypeTree() || entry.hasAppended)
                {
                    // Zero means nothing found yet. Three objects with layouts A, B and A get -1,
                    // -2 and -1, so equal layouts share one stored tree.
                    typeID = 0;
                    for (std::map<int, TypeTree>::const_iterator t = trees.begin(); t != trees.end() && typeID == 0;
                         ++t)
                    {
                        if (t->first < 0 && SameTree(t->second, tree))
                            typeID = t->first;
                    }
                    if (typeID == 0)
                        typeID = nextPerObjectTypeID--;
                }
            }
            else
            {
                tree = entry.tree;
                data[i] = entry.nativeData;
            }

            // The first entry with a type ID settles its tree. Later ones must match it, because a
            // reader has just that one tree with which to interpret them all.
            std::map<int, TypeTree>::iterator known = trees.find(typeID);
            if (known == trees.end())
                trees[typeID] = tree;
            else if (!SameTree(known->second, tree))
            {
                ErrorString(Format("The object with file ID %d has another layout than the type ID %d it shares",
                                   entry.fileID, typeID));
                return false;
            }
            typeIDs[i] = typeID;

            // A Transfer that writes other fields than it declares would
            // give a file that reads as garbage; catch it here.
            if (!(swap ? SwapEndianBytesOfData(tree, data[i]) : WalkWholeData(tree, data[i], false)))
            {
                ErrorString(
                    Format("The data of the object with file ID %d does not match its type tree", entry.fileID));
                return false;
            }
        }
    }

    output.clear();
    // The header's room is reserved now, as its sizes are known only at the end and object offsets
    // count from the start of the file.
    output.resize(kSerializedFileHeaderSize, 0);

    // Objects in file ID order, each on an aligned start.
    std::vector<SerializedFile::ObjectInfo> infos(m_Entries.size());
    for (std::map<int, int>::const_iterator i = m_FileIDs.begin(); i != m_FileIDs.end(); ++i)
    {
        const int index = i->second;
        // The first object moves from 12 to 16; if it is 10 bytes long it ends at 26, and the next
        // one starts at 32.
        output.resize((output.size() + kObjectAlignment - 1) / kObjectAlignment * kObjectAlignment, 0);
        // Tested before the casts below, which would cut a larger offset down to 32 bits.
        if (output.size() + data[index].size() > static_cast<size_t>(INT_MAX))
        {
            ErrorString("The serialized file would be larger than 2 GB");
            return false;
        }
        SerializedFile::ObjectInfo& info = infos[index];
        info.byteStart = static_cast<std::int32_t>(output.size());
        // The padding before the next object is not counted, so a reader is confined to the
        // object's real bytes.
        info.byteSize = static_cast<std::int32_t>(data[index].size());
        info.typeID = typeIDs[index];
        info.classID = static_cast<std::int16_t>(m_Entries[index].classID);
        info.isDestroyed = 0;
        output.insert(output.end(), data[index].begin(), data[index].end());
    }

    // The metadata follows the last object without padding.
    const size_t metadataOffset = output.size();
    MetadataWriter writer(output, swap);
    // The order flag is a single byte, so it can be read before the order of the rest is known.
    output.push_back(swap ? 1 : 0);

    writer.Write<std::int32_t>(static_cast<std::int32_t>(trees.size()));
    for (std::map<int, TypeTree>::const_iterator i = trees.begin(); i != trees.end(); ++i)
    {
        writer.Write<std::int32_t>(i->first);
        WriteTypeTreeNode(i->second, writer, m_FormatVersion);
    }

    writer.Write<std::int32_t>(static_cast<std::int32_t>(m_FileIDs.size()));
    // The reader refuses a table whose IDs don't strictly ascend; the map's order and unique keys
    // see to that.
    for (std::map<int, int>::const_iterator i = m_FileIDs.begin(); i != m_FileIDs.end(); ++i)
    {
        const SerializedFile::ObjectInfo& info = infos[i->second];
        // An entry takes 20 bytes, four 32-bit values and two 16-bit ones, in the same layout for
        // all versions.
        writer.Write<std::int32_t>(i->first);
        writer.Write<std::int32_t>(info.byteStart);
        writer.Write<std::int32_t>(info.byteSize);
        writer.Write<std::int32_t>(info.typeID);
        writer.Write<std::uint16_t>(static_cast<std::uint16_t>(info.classID));
        writer.Write<std::uint16_t>(static_cast<std::uint16_t>(info.isDestroyed));
    }

    writer.Write<std::int32_t>(static_cast<std::int32_t>(m_Externals.size()));
    // The order must be kept, because references name an external by its place in this list plus
    // one. Versions 2 to 4 store just the path; 5 puts the guid and type before it, and 6 the
    // extra name before those.
    for (size_t i = 0; i < m_Externals.size(); i++)
    {
        const FileIdentifier& external = m_Externals[i];
        if (m_FormatVersion >= 6)
            writer.WriteString(external.extraName);
        if (m_FormatVersion >= 5)
        {
            for (int word = 0; word < 4; word++)
                writer.Write<std::uint32_t>(external.guid[word]);
            writer.Write<std::int32_t>(external.type);
        }
        writer.WriteString(external.pathName);
    }
    if (m_FormatVersion >= 5)
        writer.WriteString(m_TrailingName);

    // The earlier test covered the objects alone, and the metadata has been added since.
    if (output.size() > static_cast<size_t>(INT_MAX))
    {
        ErrorString("The serialized file would be larger than 2 GB");
        return false;
    }

    // The header is big-endian whatever the order of the rest.
    const std::uint32_t header[3] = {__builtin_bswap32(static_cast<std::uint32_t>(output.size() - metadataOffset)),
                                     __builtin_bswap32(static_cast<std::uint32_t>(output.size())),
                                     __builtin_bswap32(static_cast<std::uint32_t>(m_FormatVersion))};
    // Fills the 12 bytes reserved at the start. With objects ending at 40 and 100 bytes of
    // metadata, the values are 100, 140 and the version, and a reader finds the metadata at 140 -
    // 100 = 40.
    std::memcpy(output.data(), header, sizeof(header));
    return true;
}

// The whole file is built in memory first, so a failure there touches nothing on disk.
bool SerializedFileWriter::WriteToFile(const std::string& path, ByteOrder order)
{
    std::vector<std::uint8_t> bytes;
    if (!WriteToMemory(bytes, order))
        return false;

    // Written beside the target and renamed over it, so that a reader never
    // sees half a file.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        ErrorString("Can't open '" + temporary + "' for writing");
        return false;
    }
    // With an item size of 1 the result is a byte count, so a short write shows up as a
    // difference.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write, and its result counts too: buffered bytes may reach the
    // disk only here, and a full disk may first be noticed now.
    const bool closed = std::fclose(file) == 0;
    // The rename is attempted only when both earlier steps succeeded; otherwise an existing target
    // stays as it was and the temporary file is removed.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        ErrorString("Can't write the serialized file '" + path + "'");
        return false;
    }
    return true;
}
