#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A resizable bit array in 32-bit words: bit i lives in word i / 32 at bit
// position i % 32. Class tests and message tests are one lookup here each.
class dynamic_bitset
{
public:
    typedef uint32_t block_type;
    enum
    {
        bits_per_block = 32
    };

    dynamic_bitset()
        : m_NumBits(0)
    {
    }
    explicit dynamic_bitset(size_t numBits)
        : m_NumBits(numBits)
        , m_Bits(BlocksFor(numBits), 0)
    {
    }

    size_t size() const { return m_NumBits; }
    size_t num_blocks() const { return m_Bits.size(); }
    bool empty() const { return m_NumBits == 0; }

    // Keeps the existing bits; the new ones take `value`.
    void resize(size_t numBits, bool value = false)
    {
        size_t oldBits = m_NumBits;
        m_Bits.resize(BlocksFor(numBits), value ? ~block_type(0) : block_type(0));
        m_NumBits = numBits;
        // The tail of the last old block may hold stale bits from an earlier, larger size.
        for (size_t i = oldBits; i < numBits && (i % bits_per_block) != 0; i++)
            set(i, value);
    }

    void clear()
    {
        m_Bits.clear();
        m_NumBits = 0;
    }

    bool test(size_t pos) const { return (m_Bits[pos / bits_per_block] >> (pos % bits_per_block)) & 1; }
    bool operator[](size_t pos) const { return test(pos); }

    void set(size_t pos, bool value = true)
    {
        block_type mask = block_type(1) << (pos % bits_per_block);
        if (value)
            m_Bits[pos / bits_per_block] |= mask;
        else
            m_Bits[pos / bits_per_block] &= ~mask;
    }
    void reset(size_t pos) { set(pos, false); }

    size_t count() const
    {
        size_t n = 0;
        for (size_t i = 0; i < m_NumBits; i++)
            n += test(i) ? 1 : 0;
        return n;
    }

    block_type block(size_t index) const { return m_Bits[index]; }

private:
    static size_t BlocksFor(size_t numBits) { return (numBits + bits_per_block - 1) / bits_per_block; }

    size_t m_NumBits;
    std::vector<block_type> m_Bits;
};
