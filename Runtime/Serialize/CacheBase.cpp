/*
 * Copies byte ranges that may only partly overlap the memory that holds them. ReadFileCache walks
 * the blocks a range touches, locking one at a time, and joins their pieces in the caller's
 * buffer. The two constrained copies clip a plain copy to an address window, one by its source and
 * the other by its destination, and keep the offset between both sides.
 */
#include "Runtime/Serialize/CacheBase.h"

#include <algorithm>
#include <cstring>

void ReadFileCache(CacheBase& cache, void* buffer, int position, int size)
{
    if (size <= 0 || position < 0)
        return;

    std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
    // Zeroing first means the loop need only copy what blocks really hold; gaps stay zero.
    std::memset(out, 0, size);

    const std::int64_t blockSize = cache.GetCacheSize();
    const std::int64_t end = static_cast<std::int64_t>(position) + size;
    const int firstBlock = static_cast<int>(position / blockSize);
    // The end is exclusive, hence the -1. With 256-byte blocks, position 250 and size 10, end is
    // 260 and blocks 0 and 1 are visited, giving 6 and then 4 bytes.
    const int lastBlock = static_cast<int>((end - 1) / blockSize);
    for (int block = firstBlock; block <= lastBlock; block++)
    {
        std::uint8_t* begin;
        std::uint8_t* readEnd;
        std::uint8_t* blockEnd;
        cache.LockCacheBlock(block, &begin, &readEnd, &blockEnd, true);

        const std::int64_t blockStart = block * blockSize;
        const std::int64_t copyStart = std::max<std::int64_t>(blockStart, position);
        const std::int64_t copyEnd = std::min<std::int64_t>(blockStart + (readEnd - begin), end);
        if (copyEnd > copyStart)
            std::memcpy(out + (copyStart - position), begin + (copyStart - blockStart),
                        static_cast<size_t>(copyEnd - copyStart));

        cache.UnlockCacheBlock(block);
    }
}

// Integer arithmetic keeps the range computations defined even when the
// source or destination range starts outside [low, high).
void memcpy_constrained_src(void* destination, const void* source, int size, const void* low, const void* high)
{
    const std::uintptr_t src = reinterpret_cast<std::uintptr_t>(source);
    const std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(low);
    const std::uintptr_t hi = reinterpret_cast<std::uintptr_t>(high);
    if (size <= 0 || hi <= lo)
        return;
    // Source 100, size 50 and window [120, 140) give begin 120 and end 140: 20 bytes land at
    // destination + 20.
    const std::uintptr_t begin = std::max(src, lo);
    const std::uintptr_t end = std::min(src + static_cast<std::uintptr_t>(size), hi);
    if (end <= begin)
        return;
    std::memcpy(static_cast<std::uint8_t*>(destination) + (begin - src), reinterpret_cast<const void*>(begin),
                end - begin);
}

void memcpy_constrained_dst(void* destination, const void* source, int size, const void* low, const void* high)
{
    const std::uintptr_t dst = reinterpret_cast<std::uintptr_t>(destination);
    const std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(low);
    const std::uintptr_t hi = reinterpret_cast<std::uintptr_t>(high);
    if (size <= 0 || hi <= lo)
        return;
    // Here the window clips the destination, so the skipped bytes are skipped in source too.
    const std::uintptr_t begin = std::max(dst, lo);
    const std::uintptr_t end = std::min(dst + static_cast<std::uintptr_t>(size), hi);
    if (end <= begin)
        return;
    std::memcpy(reinterpret_cast<void*>(begin), static_cast<const std::uint8_t*>(source) + (begin - dst), end - begin);
}
