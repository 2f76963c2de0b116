/*
 * Serves a file as fixed-size blocks kept in memory, opened on demand through the shared
 * open-files cache. Locking a block loads it if absent, stamps it as most recently used and counts
 * the lock; unlocking leaves it cached for later. When the block limit is reached, the unlocked
 * block with the oldest stamp is dropped. DirectRead goes to the file without touching the blocks.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/OpenFilesCache.h"
#include "Runtime/Utilities/LogAssert.h"

FileCacherRead::FileCacherRead(const std::string& pathName, int cacheSize, int maxCachedBlocks)
    : m_CacheSize(cacheSize)
    , m_MaxCachedBlocks(maxCachedBlocks)
    , m_FileSize(0)
    , m_UsageCounter(0)
    , m_Path(PathToAbsolutePath(pathName))
{
    // Measured once; block extents and the DirectRead check rely on this length from then on.
    m_FileSize = ::GetFileLength(m_Path);
}

FileCacherRead::~FileCacherRead()
{
    m_CacheBlocks.clear();
    // OpenCached was given the address of m_File, so the shared cache has to let go of it before
    // the member is destroyed.
    gOpenFilesCache.ForgetFile(&m_File);
    // Never opened outside the open-files cache, but make sure nothing leaks.
    if (m_File.IsOpen())
        m_File.Close();
}

void FileCacherRead::LockCacheBlock(int block, std::uint8_t** begin, std::uint8_t** readEnd, std::uint8_t** blockEnd,
                                    bool reading)
{
    const std::int64_t blockStart = static_cast<std::int64_t>(block) * m_CacheSize;
    // For a 1000-byte file and 256-byte blocks, block 3 expects 232 bytes and block 4 none.
    const int expected =
        static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(m_CacheSize, m_FileSize - blockStart)));

    std::map<int, CacheBlock>::iterator found = m_CacheBlocks.find(block);
    if (found == m_CacheBlocks.end())
    {
        // Room is made before inserting: the new entry starts unlocked with stamp 0 and would
        // itself be chosen as the oldest.
        if (static_cast<int>(m_CacheBlocks.size()) >= m_MaxCachedBlocks)
            FreeSingleCache();

        CacheBlock& fresh = m_CacheBlocks[block];
        fresh.data.reset(new std::uint8_t[m_CacheSize]);
        fresh.block = block;
        fresh.lockCount = 0;
        fresh.usageStamp = 0;
        fresh.validBytes = 0;

        if (expected >= 1)
        {
            gOpenFilesCache.OpenCached(&m_File, m_Path);
            // A negative result counts as no bytes, which keeps the clearing below within the
            // buffer.
            fresh.validBytes = std::max(0, m_File.Read(static_cast<int>(blockStart), fresh.data.get(), expected));
        }
        std::memset(fresh.data.get() + fresh.validBytes, 0, m_CacheSize - fresh.validBytes);
        found = m_CacheBlocks.find(block);
    }

    CacheBlock& cached = found->second;
    // The counter rises with each lock, so a smaller stamp means a block was locked longer ago.
    m_UsageCounter++;
    cached.usageStamp = m_UsageCounter;
    cached.lockCount++;

    *begin = cached.data.get();
    *blockEnd = cached.data.get() + m_CacheSize;
    *readEnd = cached.data.get() + std::min(expected, cached.validBytes);
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    std::map<int, CacheBlock>::iterator found = m_CacheBlocks.find(block);
    if (found == m_CacheBlocks.end())
        return;

    found->second.lockCount--;
    // Only shrinks a cache that grew past its limit while blocks were locked. The block dropped is
    // the oldest unlocked one, not necessarily this one.
    if (found->second.lockCount == 0 && static_cast<int>(m_CacheBlocks.size()) > m_MaxCachedBlocks)
        FreeSingleCache();
}

void FileCacherRead::FreeSingleCache()
{
    std::map<int, CacheBlock>::iterator oldest = m_CacheBlocks.end();
    for (std::map<int, CacheBlock>::iterator i = m_CacheBlocks.begin(); i != m_CacheBlocks.end(); ++i)
    {
        if (i->second.lockCount != 0)
            continue;
        if (oldest == m_CacheBlocks.end() || i->second.usageStamp < oldest->second.usageStamp)
            oldest = i;
    }
    // With every block locked the cache grows past its maximum until they are unlocked.
    if (oldest != m_CacheBlocks.end())
        m_CacheBlocks.erase(oldest);
}

void FileCacherRead::Resize(int newLength)
{
    FatalErrorString("Never to be called");
}

bool FileCacherRead::DirectRead(std::uint8_t* buffer, int position, int size)
{
    if (size <= 0)
        return size == 0;
    // Widened to 64 bits so that the subtraction cannot overflow.
    if (static_cast<std::int64_t>(m_FileSize) - position < size)
        FatalErrorString("m_FileSize - position < size");

    gOpenFilesCache.OpenCached(&m_File, m_Path);
    const int read = std::max(0, m_File.Read(position, buffer, size));
    // A short read is padded with zeros and reported as false, which makes CacheWrap flag its
    // cursor.
    if (read < size)
        std::memset(buffer + read, 0, size - read);
    return read == size;
}

std::vector<int> FileCacherRead::GetCachedBlocks() const
{
    // Indices come out ascending, the map's order, and include locked blocks.
    std::vector<int> blocks;
    for (std::map<int, CacheBlock>::const_iterator i = m_CacheBlocks.begin(); i != m_CacheBlocks.end(); ++i)
        blocks.push_back(i->first);
    return blocks;
}
