#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An append-only byte array kept as a list of cells: the first cell has the
// size given to the constructor and every further cell twice the size of the
// one before, so appending never moves what was stored. Collapse copies the
// cells into one contiguous buffer at the end.
class CustomArray
{
public:
    // startSize is the first cell's capacity in bytes; when initialData is
    // given, startSize bytes of it are copied into the first cell as content.
    explicit CustomArray(size_t startSize = 4096, const void* initialData = nullptr);
    ~CustomArray();
    CustomArray(const CustomArray&) = delete;
    CustomArray& operator=(const CustomArray&) = delete;

    CustomArray& Store(std::uint32_t value);
    CustomArray& Store(std::uint16_t value);
    // Bits are packed most significant first; a byte is written once eight
    // are pending, and any other store first pads the pending byte with zeros.
    CustomArray& StoreBit(bool bit);

    // With a null destination: pads a pending bit byte, frees the buffer of
    // the previous collapse and returns a new buffer (owned by the array)
    // holding every stored byte in order. With a destination: copies there
    // (it must hold GetSize() bytes) and returns it.
    void* Collapse(void* destination = nullptr);

    // Bytes stored so far, not counting pending bits.
    size_t GetSize() const;
    int GetCellCount() const { return static_cast<int>(m_Cells.size()); }
    size_t GetCellCapacity(int cell) const { return m_Cells[cell].capacity; }
    size_t GetCellUsedSize(int cell) const { return m_Cells[cell].used; }

private:
    struct Cell
    {
        std::uint8_t* data;
        size_t used;
        size_t capacity;
    };

    void FlushPendingBits();
    void StoreBytes(const void* bytes, size_t count);
    void AddCell(size_t capacity);

    std::vector<Cell> m_Cells;
    std::uint8_t m_BitMask;
    int m_BitCount;
    std::uint8_t* m_Collapsed;
};
