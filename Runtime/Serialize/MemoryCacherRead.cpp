#include "Runtime/Serialize/MemoryCacherRead.h"

#include <algorithm>
#include <cstring>

MemoryCacherRead::MemoryCacherRead(const void* data, int length, const std::string& pathName)
    // The block interface hands out writable pointers; readers never write
    // through them.
    : m_Data(static_cast<std::uint8_t*>(const_cast<void*>(data)))
    , m_Length(std::max(0, length))
    , m_PathName(pathName)
{
}

// Pointers are formed only inside the buffer: a block beyond its end is
// presented as an empty window at the end, which every read treats as out of
// bounds.
void MemoryCacherRead::LockCacheBlock(int block, std::uint8_t** begin, std::uint8_t** readEnd, std::uint8_t** blockEnd,
                                      bool reading)
{
    const std::int64_t start = static_cast<std::int64_t>(block) * kCacheSize;
    if (start >= m_Length)
    {
        *begin = *readEnd = *blockEnd = m_Data + m_Length;
        return;
    }
    *begin = m_Data + start;
    *readEnd = *begin + std::min<std::int64_t>(kCacheSize, m_Length - start);
    *blockEnd = *readEnd;
}

bool MemoryCacherRead::DirectRead(std::uint8_t* buffer, int position, int size)
{
    if (size <= 0)
        return size == 0;
    const int available = std::max(0, std::min(size, m_Length - position));
    if (position >= 0 && available > 0)
        std::memcpy(buffer, m_Data + position, available);
    if (available < size)
        std::memset(buffer + std::max(0, available), 0, size - std::max(0, available));
    return available == size;
}
