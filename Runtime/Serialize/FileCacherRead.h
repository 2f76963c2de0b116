#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Utilities/File.h"

// Caches a file on disk in a few fixed-size blocks, evicting the least
// recently used unlocked block. The file's length is taken once, at creation;
// the file itself is opened lazily, through gOpenFilesCache, by the first read.
class FileCacherRead : public CacheBase
{
public:
    FileCacherRead(const std::string& pathName, int cacheSize, int maxCachedBlocks);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void LockCacheBlock(int block, std::uint8_t** begin, std::uint8_t** readEnd, std::uint8_t** blockEnd,
                        bool reading) override;
    void UnlockCacheBlock(int block) override;
    void Resize(int newLength) override;
    int GetFileLength() const override { return m_FileSize; }
    int GetPhysicalFileLength() const override { return m_FileSize; }
    bool DirectRead(std::uint8_t* buffer, int position, int size) override;
    void DirectWrite(const std::uint8_t* buffer, int position, int size) override {}
    int GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }

    // Block indices held in memory, ascending.
    std::vector<int> GetCachedBlocks() const;
    bool IsFileOpen() const { return m_File.IsOpen(); }

private:
    struct CacheBlock
    {
        std::unique_ptr<std::uint8_t[]> data;
        int block;
        int lockCount;
        int usageStamp;
        // Bytes the file actually delivered; a short or failed read leaves
        // the rest zero and outside the readable part of the block.
        int validBytes;
    };

    void FreeSingleCache();

    std::map<int, CacheBlock> m_CacheBlocks;
    int m_CacheSize;
    int m_MaxCachedBlocks;
    int m_FileSize;
    int m_UsageCounter;
    std::string m_Path;
    File m_File;
};
