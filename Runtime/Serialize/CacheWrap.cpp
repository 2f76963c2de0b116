/*
 * Moves a read or write cursor over a block cache, keeping at most one block locked at a time.
 * Small accesses are served from pointers into the locked block; when the window is too short, the
 * slow paths check bounds, change blocks through SetPosition and LockBlock, and copy piece by
 * piece. InitRead or InitWrite must come before any transfer, and End releases the block and fixes
 * a writer's length. A failed check empties the window, which steers later accesses into the slow
 * paths, where the sticky flag stops them.
 */
#include "Runtime/Serialize/CacheWrap.h"

#include <algorithm>
#include <climits>
#include <string>

#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Utilities/LogAssert.h"

// With null pointers the window is empty, so before Init a read yields zeros and a write is
// dropped.
CacheWrap::CacheWrap()
    : m_Cursor(nullptr)
    , m_BlockBegin(nullptr)
    , m_ReadEnd(nullptr)
    , m_BlockEnd(nullptr)
    , m_Block(-1)
    , m_BlockSize(1)
    , m_Cache(nullptr)
    , m_IsReading(false)
    , m_RangeStart(0)
    , m_RangeEnd(0)
    , m_Corrupted(false)
    , m_DetachedPosition(0)
{
}

CacheWrap::~CacheWrap()
{
    if (m_Block != -1 && m_Cache != nullptr)
        m_Cache->UnlockCacheBlock(m_Block);
}

void CacheWrap::Reset(CacheBase& cache, bool reading)
{
    // The old block must be released through the old cache, so this comes before m_Cache is
    // replaced.
    if (m_Block != -1 && m_Cache != nullptr)
        m_Cache->UnlockCacheBlock(m_Block);
    m_Cache = &cache;
    m_IsReading = reading;
    // SetPosition and Read divide by the block size, so it must never be 0.
    m_BlockSize = std::max(1, cache.GetCacheSize());
    m_Block = -1;
    m_Cursor = m_BlockBegin = m_ReadEnd = m_BlockEnd = nullptr;
    m_Corrupted = false;
}

void CacheWrap::InitRead(CacheBase& cache, int start, int size)
{
    Reset(cache, true);
    m_RangeStart = start;
    // Summed in 64 bits and capped, since a large start plus size could overflow an int.
    m_RangeEnd = static_cast<int>(std::min<std::int64_t>(INT_MAX, static_cast<std::int64_t>(start) + size));
    // Set before SetPosition, which may reject start; with no block locked, GetPosition then still
    // answers start.
    m_DetachedPosition = start;
    SetPosition(start);
}

void CacheWrap::InitWrite(CacheBase& cache, int start)
{
    Reset(cache, false);
    // The range stays unused when writing, because OutOfBoundsError looks at it only for readers.
    m_RangeStart = 0;
    m_RangeEnd = 0;
    m_DetachedPosition = start;
    SetPosition(start);
}

int CacheWrap::End()
{
    // Taken while the block is still locked, as the position is derived from its pointers.
    const int position = GetPosition();
    if (m_Cache == nullptr)
        return position;

    // Also catches a reader that Align4Read carried past its range, since that step checks nothing
    // itself.
    OutOfBoundsError(position, 0);
    // Writing 100 bytes over a 300-byte cache keeps its length at 300; only growth, or ending at
    // 0, resizes.
    if (!m_IsReading && (position > m_Cache->GetFileLength() || position == 0))
        m_Cache->Resize(position);

    if (m_Block != -1)
        m_Cache->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_Cursor = m_BlockBegin = m_ReadEnd = m_BlockEnd = nullptr;
    m_DetachedPosition = position;
    return position;
}

void CacheWrap::LockBlock(int block)
{
    if (m_Block != -1)
        m_Cache->UnlockCacheBlock(m_Block);
    m_Block = block;
    m_Cache->LockCacheBlock(block, &m_BlockBegin, &m_ReadEnd, &m_BlockEnd, m_IsReading);

    // Every block a reader locks stops at the end of its range, so a read
    // that runs past the object can never take the next object's bytes.
    if (m_IsReading)
    {
        // With a range ending at 1000 and 256-byte blocks, block 3 starts at 768 and keeps at most
        // 232 readable bytes; block 4 would start past the end and keeps none.
        const std::int64_t inRange = std::max<std::int64_t>(0, static_cast<std::int64_t>(m_RangeEnd) -
                                                                   static_cast<std::int64_t>(block) * m_BlockSize);
        if (m_ReadEnd - m_BlockBegin > inRange)
            m_ReadEnd = m_BlockBegin + inRange;
    }
}

void CacheWrap::SetPosition(int position)
{
    // Size 0 lets the cursor stand exactly at the end of the range, where a finished read leaves
    // it.
    if (m_Cache == nullptr || OutOfBoundsError(position, 0))
        return;

    const int block = position / m_BlockSize;
    // Moves inside the locked block cost no unlock and lock.
    if (block != m_Block)
        LockBlock(block);
    m_Cursor = m_BlockBegin + (position - block * m_BlockSize);
}

void CacheWrap::ReportCorruption(const char* reason)
{
    const std::string path = m_Cache != nullptr ? m_Cache->GetPathName() : std::string("none");
    DebugStringToFile("The file '" + path + "' is corrupted! Remove it and launch torvu again!\n" + reason, 0, __FILE__,
                      __LINE__, kFatal);
}

// Collapsing the readable and writable window sends every later access of
// this cursor down the slow path, which answers zeros once flagged.
void CacheWrap::MarkCorrupted()
{
    m_Corrupted = true;
    m_ReadEnd = m_BlockBegin;
    m_BlockEnd = m_BlockBegin;
}

bool CacheWrap::OutOfBoundsError(int position, int size)
{
    if (m_Corrupted)
        return true;

    // Every failed check is logged before the flag is set, so one bad access can give several
    // reasons.
    bool failed = false;
    if (position < 0)
    {
        ReportCorruption("[Position smaller than 0]");
        failed = true;
    }
    if (size < 0)
    {
        ReportCorruption("[Size smaller than 0]");
        failed = true;
    }
    // Only readers are bounded; a writer may pass the cache's length, which End then adjusts.
    if (m_IsReading)
    {
        const std::int64_t end = static_cast<std::int64_t>(position) + size;
        if (end > m_Cache->GetFileLength())
        {
            ReportCorruption("[Position out of bounds!]");
            failed = true;
        }
        if (end > m_RangeEnd)
        {
            ReportCorruption("[Position out of bounds!]");
            failed = true;
        }
        if (position < m_RangeStart)
        {
            ReportCorruption("[Position out of bounds!]");
            failed = true;
        }
    }

    if (failed)
        MarkCorrupted();
    return m_Corrupted;
}

bool CacheWrap::ValidateArrayCount(int count, int elementByteSize)
{
    if (m_Corrupted)
        return false;
    if (count < 0)
    {
        ReportCorruption("[Size smaller than 0]");
        MarkCorrupted();
        return false;
    }
    if (!m_IsReading || m_Cache == nullptr)
        return true;

    const std::int64_t limit = std::min<std::int64_t>(m_RangeEnd, m_Cache->GetFileLength());
    const std::int64_t remaining = limit - GetPosition();
    // The product is taken in 64 bits so a huge count cannot wrap. With 40 bytes left, 10 elements
    // of 4 bytes pass and 11 fail. An element size below 1 counts as 1, so the count itself stays
    // bounded.
    if (static_cast<std::int64_t>(count) * std::max(1, elementByteSize) > remaining)
    {
        ReportCorruption("[Position out of bounds!]");
        MarkCorrupted();
        return false;
    }
    return true;
}

void CacheWrap::UpdateReadCache(void* buffer, int size)
{
    // Cleared up front so that the early return below still leaves zeros in the buffer.
    if (size > 0)
        std::memset(buffer, 0, size);
    const int position = GetPosition();
    if (m_Cache == nullptr || OutOfBoundsError(position, size))
        return;

    std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
    int done = 0;
    while (done < size)
    {
        // The copy below does not move the cursor; this does, locking the next block when needed.
        // A 4-byte value at position 254 of 256-byte blocks takes two bytes from each block.
        SetPosition(position + done);
        if (m_Corrupted)
            break;
        const std::ptrdiff_t available = m_ReadEnd - m_Cursor;
        if (available <= 0)
        {
            // Within the bounds, yet the block holds no data here: the source
            // came up short. Never hand out bytes that were not read.
            ReportCorruption("[Position out of bounds!]");
            MarkCorrupted();
            break;
        }
        const int count = static_cast<int>(std::min<std::ptrdiff_t>(available, size - done));
        std::memcpy(out + done, m_Cursor, count);
        done += count;
    }

    if (m_Corrupted)
    {
        // Bytes already copied are wiped too: the caller gets the whole value or only zeros.
        std::memset(buffer, 0, size);
        return;
    }
    SetPosition(position + size);
}

void CacheWrap::Read(void* buffer, int size)
{
    // A negative size would pass the pointer comparison and move the cursor backwards, so it is
    // sent to the bounds check instead.
    if (size >= 0 && m_ReadEnd - m_Cursor >= size)
    {
        if (size > 0)
            std::memcpy(buffer, m_Cursor, size);
        m_Cursor += size;
        return;
    }

    const int position = GetPosition();
    // The full range is checked once here, before it is split into head, whole blocks and tail.
    if (m_Cache == nullptr || OutOfBoundsError(position, size))
    {
        if (size > 0)
            std::memset(buffer, 0, size);
        return;
    }

    std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
    int done = 0;

    // Position 250, size 600 and 256-byte blocks give a 6-byte head that reaches the boundary, two
    // whole blocks read directly (512 bytes) and an 82-byte tail.
    const int intoBlock = position % m_BlockSize;
    if (intoBlock != 0)
    {
        done = std::min(size, m_BlockSize - intoBlock);
        UpdateReadCache(out, done);
    }

    // Whole blocks bypass the cache and go straight from the source.
    const std::int64_t physicalLeft =
        static_cast<std::int64_t>(m_Cache->GetPhysicalFileLength()) - (static_cast<std::int64_t>(position) + done);
    int wholeBlocks = (size - done) / m_BlockSize;
    // Only blocks lying entirely within the physical length may go direct; the loop below fetches
    // the others through the cache.
    if (physicalLeft < static_cast<std::int64_t>(wholeBlocks) * m_BlockSize)
        wholeBlocks = static_cast<int>(std::max<std::int64_t>(0, physicalLeft / m_BlockSize));
    if (wholeBlocks > 0 && !m_Corrupted)
    {
        const int bytes = wholeBlocks * m_BlockSize;
        if (!m_Cache->DirectRead(out + done, position + done, bytes))
        {
            ReportCorruption("[Position out of bounds!]");
            MarkCorrupted();
        }
        else
        {
            done += bytes;
            // The direct read leaves the cursor behind, and the tail's UpdateReadCache starts from
            // the cursor.
            SetPosition(position + done);
        }
    }

    while (done < size && !m_Corrupted)
    {
        const int count = std::min(m_BlockSize, size - done);
        UpdateReadCache(out + done, count);
        done += count;
    }

    // A failure in a later piece also voids the earlier ones.
    if (m_Corrupted)
        std::memset(buffer, 0, size);
}

void CacheWrap::UpdateWriteCache(const void* buffer, int size)
{
    const int position = GetPosition();
    if (m_Cache == nullptr || OutOfBoundsError(position, size))
        return;

    const std::uint8_t* in = static_cast<const std::uint8_t*>(buffer);
    int done = 0;
    while (done < size)
    {
        SetPosition(position + done);
        if (m_Corrupted)
            return;
        // Measured to the block's end, not to the end of its data, so a write can extend past what
        // the block held.
        const std::ptrdiff_t room = m_BlockEnd - m_Cursor;
        if (room <= 0)
        {
            // A cache that cannot take writes (a read-only memory buffer).
            ReportCorruption("[Position out of bounds!]");
            MarkCorrupted();
            return;
        }
        const int count = static_cast<int>(std::min<std::ptrdiff_t>(room, size - done));
        std::memcpy(m_Cursor, in + done, count);
        done += count;
    }
    SetPosition(position + size);
}

void CacheWrap::Write(const void* buffer, int size)
{
    if (size >= 0 && m_BlockEnd - m_Cursor >= size)
    {
        if (size > 0)
            std::memcpy(m_Cursor, buffer, size);
        m_Cursor += size;
        return;
    }
    if (size < 0)
    {
        // Called only to log the negative size and flag the cursor; nothing is written.
        OutOfBoundsError(GetPosition(), size);
        return;
    }

    const std::uint8_t* in = static_cast<const std::uint8_t*>(buffer);
    int done = 0;
    while (done < size && !m_Corrupted)
    {
        const int count = std::min(m_BlockSize, size - done);
        UpdateWriteCache(in + done, count);
        done += count;
    }
}

void CacheWrap::Align4Read()
{
    // Without a locked block there is no cursor pointer to advance.
    if (m_Block == -1)
        return;
    const int position = GetPosition();
    // Position 13 moves on 3 bytes to 16, while 16 stays. If this passes the readable end, the
    // next non-empty read takes the slow path, which works from the position.
    m_Cursor += ((position + 3) & ~3) - position;
}

void CacheWrap::Align4Write()
{
    // At position 13 this is 3; at 16 the inner term is 4, which the outer mask turns into 0.
    const int padding = (4 - (GetPosition() & 3)) & 3;
    const std::uint8_t zero = 0;
    for (int i = 0; i < padding; i++)
        WriteValue(zero);
}
