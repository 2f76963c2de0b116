#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/Hooks.h"

// A file of one object (file ID 1) written by our writer from `stored`, a
// layout of the class's data other than the current one (an older version,
// odd field types), with the type tree that layout gives under rootName.
template<class T>
std::vector<std::uint8_t> WriteStoredObject(T& stored, const char* rootName, int classID,
                                            SerializedFileWriter::ByteOrder order = SerializedFileWriter::kLittleEndian)
{
    TypeTree tree;
    GenerateTypeTreeForData(stored, rootName, tree, kSerializedFileTypeTree);
    std::vector<std::uint8_t> data;
    WriteDataToVector(stored, data);
    SerializedFileWriter writer;
    EXPECT_EQ(1, writer.AddObjectData(classID, tree, data));
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, order));
    return bytes;
}

// What the persistent manager would do for the file being read: references
// to objects of this file lead to the live objects that were written.
inline std::map<int, int>& WrittenLiveObjects()
{
    static std::map<int, int> instanceIDs; // by file ID
    return instanceIDs;
}

inline void FileIDToWrittenLiveObject(int localFileIndex, int fileID, int& instanceID)
{
    const std::map<int, int>& written = WrittenLiveObjects();
    const auto found = written.find(fileID);
    instanceID = localFileIndex == 0 && found != written.end() ? found->second : 0;
}

// Live objects written by our writer into one file in `order`, and `read`,
// one of them, read back from it as a new object of instance ID `instanceID`
// with its references leading to the live objects. Null, with a failure,
// where writing or reading fails.
template<class T>
T* WriteAndReadBack(T& read, std::initializer_list<Object*> objects, SerializedFileWriter::ByteOrder order,
                    int instanceID)
{
    SerializedFileWriter writer;
    std::map<int, int>& written = WrittenLiveObjects();
    written.clear();
    for (Object* object : objects)
    {
        const int fileID = writer.AddObject(*object);
        EXPECT_NE(0, fileID) << "object " << object->GetInstanceID() << " not written";
        if (fileID == 0)
            return nullptr;
        written[fileID] = object->GetInstanceID();
    }
    std::vector<std::uint8_t> bytes;
    const bool writes = writer.WriteToMemory(bytes, order);
    EXPECT_TRUE(writes) << "the file is not written";
    if (!writes)
        return nullptr;

    SerializedFile file;
    const bool opens = file.InitializeMemory("written", bytes.data(), static_cast<int>(bytes.size()), 0);
    EXPECT_TRUE(opens) << "the written file does not open";
    if (!opens)
        return nullptr;
    PersistentManagerHooks hooks = {};
    hooks.localIdentifierToInstanceID = &FileIDToWrittenLiveObject;
    ScopedHooks<PersistentManagerHooks> scoped(&hooks);
    return dynamic_cast<T*>(file.ReadObject(writer.GetFileID(read), instanceID, kCreateObjectDefault));
}
