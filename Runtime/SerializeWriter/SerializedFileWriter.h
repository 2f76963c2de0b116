#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/TypeTree.h"

class Object;

// Writes serialized files for tools (the data builder) and tests; the player
// never links it. It produces the current format version in either byte
// order, with every class's type tree generated from its Transfer, and what
// it writes SerializedFile reads back.
//
//     SerializedFileWriter writer;
//     int goID = writer.AddObject(*gameObject);          // file ID 1
//     writer.AddObject(*transform);                      // file ID 2
//     writer.MapExternalObject(shader->GetInstanceID(), FileIdentifier("library/torvu default resources"), 7);
//     if (!writer.WriteToFile("Data/level0", SerializedFileWriter::kLittleEndian)) ...
//
// References inside the written objects are stored as (local file index,
// file ID): objects added to this writer as (0, their file ID), objects mapped
// with MapExternalObject as (their external's index, their file ID). A
// reference to anything else is written null, with a warning.
//
// Objects are serialized when Write... runs, not when added: they must stay
// alive until then. Each object's data is checked against its type tree
// before it is written, so a Transfer that writes other fields than it
// declares fails the write instead of producing a file that reads as garbage.
// A class that needs a type tree per object gets one type entry per distinct
// tree, under negative type IDs.
class SerializedFileWriter
{
public:
    enum ByteOrder
    {
        kLittleEndian = 0,
        kBigEndian = 1
    };

    SerializedFileWriter();
    ~SerializedFileWriter();
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // fileID 0 takes the next free ID (one above the highest used, from 1).
    // Returns the file ID, or 0 when refused (an ID in use, a negative ID, or
    // an object added twice), with an error logged.
    int AddObject(Object& object, int fileID = 0);

    // Data already encoded in this machine's byte order by a transfer whose
    // layout `tree` describes, stored as an object of classID. For tools that
    // produce data without a live object and tests of older layouts. Objects
    // sharing a typeID must share the tree; typeID 0 means classID.
    int AddObjectData(int classID, const TypeTree& tree, const std::vector<std::uint8_t>& nativeData, int fileID = 0,
                      int typeID = 0);

    // Fields stored after the added object's own, for a class whose stored
    // layout goes on beyond what its Transfer writes by itself (a script
    // behaviour written by a tool that runs no script): `fields` is a node
    // whose children describe them, `nativeData` their values in this
    // machine's byte order, with references as the instance IDs an in-memory
    // write gives (converted like the object's own when the file is written).
    // The object gets a type entry of its own layout. False, with an error
    // logged, when the object was not added or the data does not match the
    // nodes.
    bool AppendFields(const Object& object, const TypeTree& fields, const std::vector<std::uint8_t>& nativeData);

    // Returns the external's local file index, from 1; a path already listed
    // gives its existing index.
    int AddExternalRef(const FileIdentifier& identifier);
    // References to instanceID are written as (identifier's index, fileID).
    void MapExternalObject(int instanceID, const FileIdentifier& identifier, int fileID);

    void SetTrailingName(const std::string& name) { m_TrailingName = name; }
    // The writer produces kCurrentSerializedFileVersion; tests of the reader
    // may ask for 2 to 5 to get the older node and external layouts.
    bool SetFormatVersion(int version);
    int GetFormatVersion() const { return m_FormatVersion; }

    // False, with an error logged, when an object's data and tree disagree.
    bool WriteToMemory(std::vector<std::uint8_t>& output, ByteOrder order);
    // Written to path + ".tmp" and renamed over path.
    bool WriteToFile(const std::string& path, ByteOrder order);

    // The file ID an added object got; 0 when it was not added.
    int GetFileID(const Object& object) const;

private:
    struct Entry
    {
        int fileID;
        int classID;
        int typeID;
        Object* object; // null for AddObjectData
        std::vector<std::uint8_t> nativeData;
        TypeTree tree; // for AddObjectData
        // AppendFields: the fields' nodes and data.
        bool hasAppended = false;
        TypeTree appendedFields;
        std::vector<std::uint8_t> appendedData;
    };

    bool AppendTo(Entry& entry, TypeTree& tree, std::vector<std::uint8_t>& data);

    int TakeFileID(int fileID);
    void ConvertReference(int instanceID, int& localFileIndex, int& fileID);
    static void ConvertReferenceHook(int instanceID, int& localFileIndex, int& fileID);

    std::vector<Entry> m_Entries;
    std::map<int, int> m_FileIDs;                         // file ID -> index in m_Entries
    std::map<int, int> m_InstanceToFileID;                // objects of this file
    std::map<int, std::pair<int, int>> m_ExternalObjects; // instance ID -> (local index, file ID)
    std::vector<FileIdentifier> m_Externals;
    std::string m_TrailingName;
    int m_FormatVersion;
    int m_HighestFileID;
};

// Byte-reverses, in place, every value of data that was encoded in this
// machine's byte order by a transfer whose layout `tree` describes: scalars
// wider than a byte and the counts of arrays, walked as the tree says.
// Answers false when the data does not match the tree.
bool SwapEndianBytesOfData(const TypeTree& tree, std::vector<std::uint8_t>& data);
