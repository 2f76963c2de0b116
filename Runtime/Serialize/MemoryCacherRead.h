#pragma once

#include "Runtime/Serialize/CacheBase.h"

// Presents a caller's memory buffer (not copied, not owned) as a cache. The
// buffer is only read; blocks are windows straight into it.
class MemoryCacherRead : public CacheBase
{
public:
    enum
    {
        kCacheSize = 4096
    };

    // `pathName` names the bytes in the message of a corrupted read.
    MemoryCacherRead(const void* data, int length, const std::string& pathName = "none");

    void LockCacheBlock(int block, std::uint8_t** begin, std::uint8_t** readEnd, std::uint8_t** blockEnd,
                        bool reading) override;
    void UnlockCacheBlock(int block) override {}
    void Resize(int newLength) override {}
    int GetFileLength() const override { return m_Length; }
    int GetPhysicalFileLength() const override { return m_Length; }
    bool DirectRead(std::uint8_t* buffer, int position, int size) override;
    void DirectWrite(const std::uint8_t* buffer, int position, int size) override {}
    int GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return m_PathName; }

private:
    std::uint8_t* m_Data;
    int m_Length;
    std::string m_PathName;
};
