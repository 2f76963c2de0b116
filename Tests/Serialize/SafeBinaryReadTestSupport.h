#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SafeBinaryReadUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

// What a file holds for one object: the tree its class had when it was
// written, and the data.
struct StoredObject
{
    TypeTree tree;
    std::vector<std::uint8_t> bytes;

    int Size() const { return static_cast<int>(bytes.size()); }

    void PutInt32(int position, std::int32_t value) { std::memcpy(&bytes[position], &value, 4); }
};

// The streamed writer's layout, in either byte order.
template<bool kSwap, class T>
int WriteStreamed(T& value, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    MemoryCacher cache(bytes, 0);
    StreamedBinaryWrite<kSwap> writer;
    CacheWrap& cursor = writer.Init(0);
    cursor.InitWrite(cache, 0);
    SerializeTraits<T>::Transfer(value, writer);
    return cursor.End();
}

// Writes value with an "old" class's own Transfer and records that class's
// tree, as a build of that time would have stored them.
template<class T>
StoredObject Store(T value, bool swapped = false)
{
    StoredObject stored;
    GenerateTypeTreeForData(value, stored.tree);
    if (swapped)
        WriteStreamed<true>(value, stored.bytes);
    else
        WriteStreamed<false>(value, stored.bytes);
    return stored;
}

// Reads the stored object into a value of the running ("new") class.
template<class T>
int SafeRead(T& value, const StoredObject& stored, int options = 0)
{
    return SafeReadDataFromBuffer(value, stored.tree, stored.bytes.data(), stored.Size(), options);
}

// A hand-made stored node.
inline TypeTree MakeNode(const char* typeName, const char* fieldName, int byteSize, int metaFlags = 0, int isArray = 0)
{
    TypeTree node;
    node.m_TypeName = typeName;
    node.m_FieldName = fieldName;
    node.m_ByteSize = byteSize;
    node.m_MetaFlags = metaFlags;
    node.m_IsArray = isArray;
    return node;
}

inline TypeTree& AddChild(TypeTree& parent, const TypeTree& child)
{
    parent.m_Children.push_back(child);
    TypeTree& added = parent.m_Children.back();
    added.m_Parent = &parent;
    return added;
}
