#pragma once

#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeBinaryRead.h"

// Reads a plain transferable value (struct, container, scalar) held in
// [buffer, buffer + size) through the type tree it was stored with, for
// tools, tests and values held outside engine objects. typeName is the type
// string the value declares for its own node, the key of its field renames.
// Returns the position where the cursor stopped.
template<class T>
int SafeReadDataFromBuffer(T& data, const char* typeName, const TypeTree& storedTree, const void* buffer, int size,
                           int options = 0, const dynamic_bitset* overrideSet = nullptr)
{
    MemoryCacherRead cache(buffer, size);
    SafeBinaryRead reader;
    CacheWrap& cursor = reader.Init(storedTree, 0, size, overrideSet, options);
    cursor.InitRead(cache, 0, size);
    reader.TransferWithTypeString(data, storedTree.m_FieldName.c_str(), typeName);
    return cursor.End();
}

template<class T>
int SafeReadDataFromBuffer(T& data, const TypeTree& storedTree, const void* buffer, int size, int options = 0,
                           const dynamic_bitset* overrideSet = nullptr)
{
    return SafeReadDataFromBuffer(data, SerializeTraits<T>::GetTypeString(&data), storedTree, buffer, size, options,
                                  overrideSet);
}
