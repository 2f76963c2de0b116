#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

// Streamed transfers of plain transferable values (structs, containers,
// scalars) to and from memory, for tools, tests and values held outside
// engine objects. Engine objects go through their own redirects instead.

// Replaces the vector's content with the value's data; returns the size written.
template<class T>
int WriteDataToVector(T& data, std::vector<std::uint8_t>& buffer, int options = 0)
{
    buffer.clear();
    MemoryCacher cache(buffer, 0);
    StreamedBinaryWrite<false> writer;
    CacheWrap& cursor = writer.Init(options);
    cursor.InitWrite(cache, 0);
    SerializeTraits<T>::Transfer(data, writer);
    return cursor.End();
}

// Reads the value from [buffer, buffer + size); returns the position where
// reading stopped. With kSwap the data is read as byte-swapped.
template<bool kSwap = false, class T>
int ReadDataFromBuffer(T& data, const void* buffer, int size, int options = 0)
{
    MemoryCacherRead cache(buffer, size);
    StreamedBinaryRead<kSwap> reader;
    CacheWrap& cursor = reader.Init(options);
    cursor.InitRead(cache, 0, size);
    SerializeTraits<T>::Transfer(data, reader);
    return cursor.End();
}
