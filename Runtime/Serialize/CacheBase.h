#pragma once

#include <cstdint>
#include <string>

// A source of serialized bytes presented as fixed-size blocks. Every streamed
// read and in-memory copy goes through one of these, so that the many small
// reads of a transfer touch memory while the backing store is read in large,
// aligned pieces.
//
// Block i covers positions [i * GetCacheSize(), (i + 1) * GetCacheSize()).
// LockCacheBlock hands out the block's memory: [begin, readEnd) holds data,
// [begin, blockEnd) may be written.
class CacheBase
{
public:
    virtual ~CacheBase() {}

    virtual void LockCacheBlock(int block, std::uint8_t** begin, std::uint8_t** readEnd, std::uint8_t** blockEnd,
                                bool reading) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual void Resize(int newLength) = 0;
    virtual int GetFileLength() const = 0;
    // The length DirectRead may serve without going through blocks.
    virtual int GetPhysicalFileLength() const = 0;
    // False when fewer than size bytes could be delivered; the missing bytes
    // are zero, never stale memory.
    virtual bool DirectRead(std::uint8_t* buffer, int position, int size) = 0;
    virtual void DirectWrite(const std::uint8_t* buffer, int position, int size) = 0;
    virtual int GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
};

// Reads [position, position + size) through the cache's blocks into buffer.
// Bytes beyond what a block holds are left as zero.
void ReadFileCache(CacheBase& cache, void* buffer, int position, int size);

// Copies only the part of [source, source + size) that lies inside [low, high)
// to the same relative place in destination.
void memcpy_constrained_src(void* destination, const void* source, int size, const void* low, const void* high);
// Copies only the part of [destination, destination + size) that lies inside
// [low, high), from the same relative place in source.
void memcpy_constrained_dst(void* destination, const void* source, int size, const void* low, const void* high);
