/*
 * Builds serialized files byte by byte for reader tests. MetadataBytes encodes single values, and
 * HandMadeFile uses it to lay out types, objects and externals in the form its version calls for.
 * The finished file is a 12-byte header, the data area and then the metadata. MakeNode and
 * AddChild put together the type trees that go into it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/TypeTree.h"

// Appends metadata values in either byte order. Written apart from the
// engine's writer, so that hand-made files check the reader independently.
class MetadataBytes
{
public:
    explicit MetadataBytes(bool bigEndian)
        : m_BigEndian(bigEndian)
    {
    }

    MetadataBytes& Byte(int value)
    {
        m_Bytes.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    // The cast keeps the bit pattern of negative values: -1 becomes four ff bytes in either order.
    MetadataBytes& Int32(std::int32_t value) { return Word(static_cast<std::uint32_t>(value), 4); }
    MetadataBytes& UInt16(int value) { return Word(static_cast<std::uint32_t>(value), 2); }
    // With the terminating NUL unless told otherwise.
    MetadataBytes& String(const std::string& text, bool terminate = true)
    {
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        if (terminate)
            m_Bytes.push_back(0);
        return *this;
    }
    // The fields of one stored node, then its children, as version says.
    MetadataBytes& Node(const TypeTree& node, int version)
    {
        NodeFields(node, version, static_cast<int>(node.m_Children.size()));
        for (TypeTree::const_iterator i = node.m_Children.begin(); i != node.m_Children.end(); ++i)
            Node(*i, version);
        return *this;
    }
    // The child count is a separate argument, so a caller can store a number that differs from the
    // children that follow.
    MetadataBytes& NodeFields(const TypeTree& node, int version, int childCount)
    {
        String(node.m_TypeName).String(node.m_FieldName).Int32(node.m_ByteSize);
        // Only version 2 has a word here, and its value does not come from the node. Besides the
        // two strings, a node takes 28 bytes in version 2, 16 in version 3 and 24 in the others.
        if (version == 2)
            Int32(0x7777);
        if (version != 3)
            Int32(node.m_Index);
        Int32(node.m_IsArray).Int32(node.m_Version);
        if (version != 3)
            Int32(node.m_MetaFlags);
        return Int32(childCount);
    }

    const std::vector<std::uint8_t>& Get() const { return m_Bytes; }

private:
    MetadataBytes& Word(std::uint32_t value, int size)
    {
        // With size 4, 0x01020304 is shifted by 24, 16, 8 and 0 in big-endian order, giving 01 02
        // 03 04; little-endian order gives 04 03 02 01. Bits above the given size are dropped.
        for (int i = 0; i < size; i++)
        {
            const int shift = m_BigEndian ? (size - 1 - i) * 8 : i * 8;
            m_Bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
        return *this;
    }

    bool m_BigEndian;
    std::vector<std::uint8_t> m_Bytes;
};

// A serialized file put together field by field.
struct HandMadeFile
{
    struct Entry
    {
        int fileID;
        int byteStart;
        int byteSize;
        int typeID;
        int classID;
        int isDestroyed;
    };

    int version = 6;
    // Applies to the metadata only: the bytes given to AddObject must already be in the wanted
    // order, and the header does not depend on it.
    bool bigEndian = false;
    std::vector<std::pair<int, TypeTree>> types;
    std::vector<Entry> objects;
    std::vector<std::uint8_t> data;
    std::vector<FileIdentifier> externals;
    std::string trailingName;

    // Places bytes in the data area (on a 4-byte boundary) and adds an entry.
    void AddObject(int fileID, int classID, int typeID, const std::vector<std::uint8_t>& bytes)
    {
        // The start is counted from the beginning of the file, header included. After a first
        // object of 5 bytes, three zeros follow and the next object starts at 12 + 8 = 20.
        while (data.size() % 4 != 0)
            data.push_back(0);
        const Entry entry = {
            fileID, 12 + static_cast<int>(data.size()), static_cast<int>(bytes.size()), typeID, classID, 0};
        data.insert(data.end(), bytes.begin(), bytes.end());
        objects.push_back(entry);
    }

    std::vector<std::uint8_t> Metadata() const
    {
        MetadataBytes m(bigEndian);
        m.Byte(bigEndian ? 1 : 0);
        m.Int32(static_cast<int>(types.size()));
        for (size_t i = 0; i < types.size(); i++)
            m.Int32(types[i].first).Node(types[i].second, version);
        m.Int32(static_cast<int>(objects.size()));
        for (size_t i = 0; i < objects.size(); i++)
        {
            const Entry& e = objects[i];
            // An entry takes 20 bytes: four 32-bit values and two 16-bit ones.
            m.Int32(e.fileID)
                .Int32(e.byteStart)
                .Int32(e.byteSize)
                .Int32(e.typeID)
                .UInt16(e.classID)
                .UInt16(e.isDestroyed);
        }
        m.Int32(static_cast<int>(externals.size()));
        for (size_t i = 0; i < externals.size(); i++)
        {
            const FileIdentifier& x = externals[i];
            // Version 6 puts the extra name in front, version 5 brought the GUID and type, and
            // older versions have just the path.
            if (version >= 6)
                m.String(x.extraName);
            if (version >= 5)
                m.Int32(x.guid[0]).Int32(x.guid[1]).Int32(x.guid[2]).Int32(x.guid[3]).Int32(x.type);
            m.String(x.pathName);
        }
        if (version >= 5)
            m.String(trailingName);
        return m.Get();
    }

    std::vector<std::uint8_t> Build() const { return WithMetadata(Metadata()); }

    // Header, the data area and the given metadata block.
    std::vector<std::uint8_t> WithMetadata(const std::vector<std::uint8_t>& metadata) const
    {
        // The header is left as zeros until the rest is in place, because it needs the total size.
        // With 8 bytes of data and 30 of metadata, that is 50.
        std::vector<std::uint8_t> file(12, 0);
        file.insert(file.end(), data.begin(), data.end());
        file.insert(file.end(), metadata.begin(), metadata.end());
        SetHeader(file, static_cast<int>(metadata.size()), static_cast<int>(file.size()), version);
        return file;
    }

    // Writes over the first 12 bytes, so the file must be at least that long. The words are
    // big-endian whatever the metadata uses: 50 is stored as 00 00 00 32.
    static void SetHeader(std::vector<std::uint8_t>& file, int metadataSize, int fileSize, int formatVersion)
    {
        const int words[3] = {metadataSize, fileSize, formatVersion};
        for (int w = 0; w < 3; w++)
            for (int i = 0; i < 4; i++)
                file[w * 4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(words[w]) >> ((3 - i) * 8));
    }
};

// A tree node built in one expression.
inline TypeTree MakeNode(const char* typeName, const char* fieldName, int byteSize, int metaFlags = 0, int isArray = 0)
{
    TypeTree node;
    node.m_TypeName = typeName;
    node.m_FieldName = fieldName;
    node.m_ByteSize = byteSize;
    node.m_MetaFlags = metaFlags;
    node.m_IsArray = isArray;
    node.m_Index = 0;
    return node;
}

inline TypeTree& AddChild(TypeTree& parent, const TypeTree& child)
{
    // The parent stores a copy, so the link is set on that copy and the reference returned is to
    // it; children added to the argument afterwards would not reach the tree.
    parent.m_Children.push_back(child);
    parent.m_Children.back().m_Parent = &parent;
    return parent.m_Children.back();
}
