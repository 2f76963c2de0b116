/*
 * Serves blocks of a caller's vector as windows into the vector itself, tracking a logical length
 * apart from the vector's size. Writing grows the vector with zeros and leaves m_Length alone,
 * while Resize sets both. Reads stop at the smaller of the two, so bytes written past m_Length
 * cannot be read until Resize takes them in.
 */
#include "Runtime/Serialize/MemoryCacher.h"

#include <algorithm>
#include <cstring>

MemoryCacher::MemoryCacher(std::vector<std::uint8_t>& data, int length)
    : m_Data(data)
    , m_Length(std::max(0, length))
    , m_LockCount(0)
{
}

void MemoryCacher::LockCacheBlock(int block, std::uint8_t** begin, std::uint8_t** readEnd, std::uint8_t** blockEnd,
                                  bool reading)
{
    m_LockCount++;
    const size_t start = static_cast<size_t>(block) * kCacheSize;
    if (!reading)
    {
        // Growth may move the vector's storage, which invalidates pointers from earlier locks.
        // With m_Length 600, locking block 2 grows a shorter vector to 768 bytes and puts readEnd
        // 88 bytes past begin.
        if (m_Data.size() < start + kCacheSize)
            m_Data.resize(start + kCacheSize, 0);
        *begin = m_Data.data() + start;
        *blockEnd = *begin + kCacheSize;
        *readEnd = *begin +
                   std::max<std::int64_t>(0, std::min<std::int64_t>(kCacheSize, static_cast<std::int64_t>(m_Length) -
                                                                                    static_cast<std::int64_t>(start)));
        return;
    }

    // A reader must not change the caller's vector, so its window stops at
    // whatever the vector holds; nothing is ever written through it.
    const size_t held = std::min<size_t>(m_Data.size(), m_Length);
    if (start >= held)
    {
        *begin = *readEnd = *blockEnd = m_Data.data() + held;
        return;
    }
    *begin = m_Data.data() + start;
    *readEnd = *begin + std::min<size_t>(kCacheSize, held - start);
    *blockEnd = *readEnd;
}

void MemoryCacher::Resize(int newLength)
{
    m_Length = std::max(0, newLength);
    m_Data.resize(m_Length, 0);
}

bool MemoryCacher::DirectRead(std::uint8_t* buffer, int position, int size)
{
    if (size <= 0)
        return size == 0;
    const int available =
        std::max(0, std::min(size, static_cast<int>(std::min<size_t>(m_Data.size(), m_Length)) - position));
    if (position >= 0 && available > 0)
        std::memcpy(buffer, m_Data.data() + position, available);
    // The part past the held bytes is zeroed, so a short read leaves no stale content there.
    if (available < size)
        std::memset(buffer + available, 0, size - available);
    return available == size;
}

void MemoryCacher::DirectWrite(const std::uint8_t* buffer, int position, int size)
{
    if (position < 0 || size <= 0)
        return;
    const size_t end = static_cast<size_t>(position) + size;
    if (m_Data.size() < end)
        m_Data.resize(end, 0);
    std::memcpy(m_Data.data() + position, buffer, size);
}
