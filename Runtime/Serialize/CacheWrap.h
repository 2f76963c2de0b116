#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

class CacheBase;

// The cursor of a streamed transfer over a CacheBase. A reader is confined to
// one object's byte range: the first failed bounds check logs why, sets the
// sticky corruption flag, and from then on every read of this cursor yields
// zeros without further messages, so an object's Transfer always completes.
//
// Scalar reads and writes are inlined as a pointer comparison and a copy;
// only block crossings and errors call out.
class CacheWrap
{
public:
    CacheWrap();
    ~CacheWrap();
    CacheWrap(const CacheWrap&) = delete;
    CacheWrap& operator=(const CacheWrap&) = delete;

    // Reading mode over [start, start + size) of the cache.
    void InitRead(CacheBase& cache, int start, int size);
    // Writing mode from start.
    void InitWrite(CacheBase& cache, int start = 0);
    // Releases the locked block and returns the final position; a writer that
    // ended beyond the cache's length (or at 0) resizes the cache to it.
    int End();

    void SetPosition(int position);
    int GetPosition() const
    {
        if (m_Block == -1)
            return m_DetachedPosition;
        return static_cast<int>(m_Cursor - m_BlockBegin) + m_Block * m_BlockSize;
    }

    void Read(void* buffer, int size);
    void Write(const void* buffer, int size);

    template<class T>
    void ReadValue(T& value)
    {
        if (m_ReadEnd - m_Cursor >= static_cast<std::ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            UpdateReadCache(&value, sizeof(T));
    }

    template<class T>
    void WriteValue(const T& value)
    {
        if (m_BlockEnd - m_Cursor >= static_cast<std::ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            UpdateWriteCache(&value, sizeof(T));
    }

    // Positional read, as the type-tree driven reader uses it.
    template<class T>
    typename std::enable_if<std::is_arithmetic<T>::value>::type Read(T& value, int position)
    {
        SetPosition(position);
        ReadValue(value);
    }

    void UpdateReadCache(void* buffer, int size);
    void UpdateWriteCache(const void* buffer, int size);

    // Skips to the next multiple of 4 without reading the padding.
    void Align4Read();
    // Writes zero bytes up to the next multiple of 4.
    void Align4Write();

    // Logs and flags each failed check; true when the cursor is (now or
    // already) corrupted. Nothing is checked once it is.
    bool OutOfBoundsError(int position, int size);

    // A stored element count must be non-negative and its elements (each at
    // least elementByteSize bytes) must fit in what remains of the range
    // before it may size a container. On failure the cursor is corrupted.
    bool ValidateArrayCount(int count, int elementByteSize);

    // Exchanges the whole state, locked block included, so that another
    // transfer can read on from where this cursor stands and hand it back.
    void Swap(CacheWrap& other)
    {
        std::swap(m_Cursor, other.m_Cursor);
        std::swap(m_BlockBegin, other.m_BlockBegin);
        std::swap(m_ReadEnd, other.m_ReadEnd);
        std::swap(m_BlockEnd, other.m_BlockEnd);
        std::swap(m_Block, other.m_Block);
        std::swap(m_BlockSize, other.m_BlockSize);
        std::swap(m_Cache, other.m_Cache);
        std::swap(m_IsReading, other.m_IsReading);
        std::swap(m_RangeStart, other.m_RangeStart);
        std::swap(m_RangeEnd, other.m_RangeEnd);
        std::swap(m_Corrupted, other.m_Corrupted);
        std::swap(m_DetachedPosition, other.m_DetachedPosition);
    }

    bool IsCorrupted() const { return m_Corrupted; }
    bool IsReading() const { return m_IsReading; }
    CacheBase* GetCacheBase() const { return m_Cache; }
    int GetRangeStart() const { return m_RangeStart; }
    int GetRangeEnd() const { return m_RangeEnd; }

private:
    void Reset(CacheBase& cache, bool reading);
    void LockBlock(int block);
    void ReportCorruption(const char* reason);
    void MarkCorrupted();

    std::uint8_t* m_Cursor;
    std::uint8_t* m_BlockBegin;
    std::uint8_t* m_ReadEnd;
    std::uint8_t* m_BlockEnd;
    int m_Block;
    int m_BlockSize;
    CacheBase* m_Cache;
    bool m_IsReading;
    int m_RangeStart;
    int m_RangeEnd;
    bool m_Corrupted;
    // Where the cursor stands while no block is locked.
    int m_DetachedPosition;
};
