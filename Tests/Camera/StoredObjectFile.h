#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"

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
