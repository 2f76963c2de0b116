/*
 * Sorts 32-bit keys by moving their positions, one byte at a time from the lowest to the highest,
 * and keeps the resulting order between calls. A sort first checks whether the kept order already
 * fits the new keys and stops there if so. Otherwise it counts all four bytes in one sweep, turns
 * each count table into start offsets and scatters the ranks from one buffer into the other,
 * swapping the two after each pass.
 */
#include "Runtime/Filters/Mesh/RadixSorter.h"

#include <cstring>
#include <new>

RadixSorter::RadixSorter()
    : m_Capacity(0)
    , m_CurrentCount(0)
    , m_Ranks(nullptr)
    , m_Ranks2(nullptr)
{
}

RadixSorter::~RadixSorter()
{
    delete[] m_Ranks;
    delete[] m_Ranks2;
}

void RadixSorter::ResetRanks()
{
    for (std::uint32_t i = 0; i < m_Capacity; i++)
        m_Ranks[i] = i;
    m_CurrentCount = 0;
}

RadixSorter& RadixSorter::Sort(const std::uint32_t* keys, std::uint32_t count, bool signedKeys)
{
    // Empty input leaves the ranks of the previous sort in place.
    if (keys == nullptr || count == 0)
        return *this;

    if (count > m_Capacity)
    {
        std::uint32_t* ranks = new std::uint32_t[count];
        // Both buffers must exist before the old ones go, so a failed allocation leaves the sorter
        // as it was.
        std::uint32_t* ranks2 = new (std::nothrow) std::uint32_t[count];
        if (ranks2 == nullptr)
        {
            delete[] ranks;
            throw std::bad_alloc();
        }
        delete[] m_Ranks;
        delete[] m_Ranks2;
        m_Ranks = ranks;
        m_Ranks2 = ranks2;
        m_Capacity = count;
        ResetRanks();
    }
    else if (count != m_CurrentCount)
    {
        // The previous order is only a valid start for the same number of
        // keys: fewer keys would leave ranks pointing past the end.
        ResetRanks();
    }
    m_CurrentCount = count;

    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    bool alreadySorted = true;
    if (signedKeys)
    {
        std::int32_t previous = static_cast<std::int32_t>(keys[m_Ranks[0]]);
        for (std::uint32_t i = 0; i < count; i++)
        {
            std::int32_t key = static_cast<std::int32_t>(keys[m_Ranks[i]]);
            if (key < previous)
                alreadySorted = false;
            previous = key;
        }
    }
    else
    {
        std::uint32_t previous = keys[m_Ranks[0]];
        for (std::uint32_t i = 0; i < count; i++)
        {
            std::uint32_t key = keys[m_Ranks[i]];
            if (key < previous)
                alreadySorted = false;
            previous = key;
        }
    }
    if (alreadySorted)
        return *this;

    // The counts do not depend on the order of the keys, so one sweep serves all four passes.
    for (std::uint32_t i = 0; i < count; i++)
    {
        std::uint32_t key = keys[i];
        m_Histogram[0][key & 0xFF]++;
        m_Histogram[1][(key >> 8) & 0xFF]++;
        m_Histogram[2][(key >> 16) & 0xFF]++;
        m_Histogram[3][key >> 24]++;
    }

    for (int pass = 0; pass < 4; pass++)
    {
        const std::uint32_t* counts = m_Histogram[pass];
        const int shift = pass * 8;

        // Every key has the same byte here: the pass would not change the order.
        if (counts[(keys[0] >> shift) & 0xFF] == count)
            continue;

        if (signedKeys && pass == 3)
        {
            // Negative keys (top byte 128..255) come first.
            m_Offset[128] = 0;
            for (int i = 129; i < 256; i++)
                m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
            // For keys -1 (top byte 255) and 1 (top byte 0), offset 255 is 0 and offset 0 is 0 + 1
            // = 1, so -1 lands first.
            m_Offset[0] = m_Offset[255] + counts[255];
            for (int i = 1; i < 128; i++)
                m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
        }
        else
        {
            m_Offset[0] = 0;
            for (int i = 1; i < 256; i++)
                m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
        }

        // Walking the ranks in their current order keeps keys with equal bytes in the order of the
        // earlier passes; without that, the lower bytes would be lost.
        for (std::uint32_t i = 0; i < count; i++)
        {
            std::uint32_t position = m_Ranks[i];
            std::uint32_t byte = (keys[position] >> shift) & 0xFF;
            m_Ranks2[m_Offset[byte]++] = position;
        }
        // The newest order is in m_Ranks after each pass, so a pointer from an earlier GetRanks
        // call may now refer to the scratch buffer.
        std::uint32_t* swap = m_Ranks;
        m_Ranks = m_Ranks2;
        m_Ranks2 = swap;
    }
    return *this;
}
