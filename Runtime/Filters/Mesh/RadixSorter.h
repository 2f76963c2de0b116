#pragma once

#include <cstdint>

// Byte-wise radix sort of 32-bit keys that answers ranks (key positions in
// ascending key order) and leaves the keys alone. The sort is stable and
// starts from the ranks of the previous sort of as many keys, so sorting by
// one key after another orders by the last key, then the one before, and so on.
class RadixSorter
{
public:
    RadixSorter();
    ~RadixSorter();
    RadixSorter(const RadixSorter&) = delete;
    RadixSorter& operator=(const RadixSorter&) = delete;

    RadixSorter& Sort(const std::uint32_t* keys, std::uint32_t count, bool signedKeys = false);

    // count entries of the last sort; null before the first one.
    const std::uint32_t* GetRanks() const { return m_Ranks; }
    // Forgets the previous order; the next sort starts from 0, 1, 2, ...
    void ResetRanks();

private:
    std::uint32_t m_Histogram[4][256];
    std::uint32_t m_Offset[256];
    std::uint32_t m_Capacity;
    std::uint32_t m_CurrentCount;
    std::uint32_t* m_Ranks;
    std::uint32_t* m_Ranks2;
};
