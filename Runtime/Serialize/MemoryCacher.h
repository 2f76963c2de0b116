#pragma once

#include <vector>

#include "Runtime/Serialize/CacheBase.h"

// Presents a growable byte vector (not owned) as a cache that can be read and
// written; in-memory object copies go through it. Small blocks make a written
// vector grow in small steps; the writer's End trims it to the written size.
class MemoryCacher : public CacheBase
{
public:
    enum
    {
        kCacheSize = 256
    };

    MemoryCacher(std::vector<std::uint8_t>& data, int length);

    void LockCacheBlock(int block, std::uint8_t** begin, std::uint8_t** readEnd, std::uint8_t** blockEnd,
                        bool reading) override;
    void UnlockCacheBlock(int block) override { m_LockCount--; }
    void Resize(int newLength) override;
    int GetFileLength() const override { return m_Length; }
    int GetPhysicalFileLength() const override { return m_Length; }
    bool DirectRead(std::uint8_t* buffer, int position, int size) override;
    void DirectWrite(const std::uint8_t* buffer, int position, int size) override;
    int GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }

    int GetLockCount() const { return m_LockCount; }

private:
    std::vector<std::uint8_t>& m_Data;
    int m_Length;
    int m_LockCount;
};
