/*
 * Appends values and single bits to a chain of malloc'd cells and copies them into one block on
 * request. Whole values and finished bit bytes alike go through StoreBytes, which writes to the
 * last cell and adds a larger one when the value does not fit. Pending bits sit outside the cells
 * until a byte is full or a flush pads it, so stores keep their order.
 */
#include "Runtime/Filters/Mesh/CustomArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

CustomArray::CustomArray(size_t startSize, const void* initialData)
    : m_BitMask(0)
    , m_BitCount(0)
    , m_Collapsed(nullptr)
{
    // A cell of zero bytes would never grow by doubling.
    AddCell(startSize != 0 ? startSize : 1);
    if (initialData != nullptr && startSize != 0)
    {
        std::memcpy(m_Cells[0].data, initialData, startSize);
        m_Cells[0].used = startSize;
    }
}

CustomArray::~CustomArray()
{
    for (Cell& cell : m_Cells)
        std::free(cell.data);
    std::free(m_Collapsed);
}

void CustomArray::AddCell(size_t capacity)
{
    Cell cell;
    cell.data = static_cast<std::uint8_t*>(std::malloc(capacity));
    if (cell.data == nullptr)
        throw std::bad_alloc();
    cell.used = 0;
    cell.capacity = capacity;
    m_Cells.push_back(cell);
}

void CustomArray::StoreBytes(const void* bytes, size_t count)
{
    Cell* cell = &m_Cells.back();
    if (cell->capacity - cell->used < count)
    {
        // Doubling repeats until the value fits: after a 4-byte cell, 10 bytes get a cell of 16.
        // The tail of the old cell stays unused, so no value is split across cells.
        size_t capacity = cell->capacity * 2;
        while (capacity < count)
            capacity *= 2;
        AddCell(capacity);
        // AddCell may reallocate the vector, which leaves the earlier cell pointer dangling.
        cell = &m_Cells.back();
    }
    std::memcpy(cell->data + cell->used, bytes, count);
    cell->used += count;
}

void CustomArray::FlushPendingBits()
{
    // Ends because StoreBit resets the count at eight: pending bits 1, 0, 1 become 10100000, the
    // byte 0xA0.
    while (m_BitCount != 0)
        StoreBit(false);
}

CustomArray& CustomArray::Store(std::uint32_t value)
{
    FlushPendingBits();
    StoreBytes(&value, sizeof(value));
    return *this;
}

CustomArray& CustomArray::Store(std::uint16_t value)
{
    FlushPendingBits();
    StoreBytes(&value, sizeof(value));
    return *this;
}

CustomArray& CustomArray::StoreBit(bool bit)
{
    m_BitMask = static_cast<std::uint8_t>((m_BitMask << 1) | (bit ? 1 : 0));
    if (++m_BitCount == 8)
    {
        StoreBytes(&m_BitMask, 1);
        m_BitMask = 0;
        m_BitCount = 0;
    }
    return *this;
}

size_t CustomArray::GetSize() const
{
    size_t size = 0;
    for (const Cell& cell : m_Cells)
        size += cell.used;
    return size;
}

void* CustomArray::Collapse(void* destination)
{
    FlushPendingBits();
    std::uint8_t* out = static_cast<std::uint8_t*>(destination);
    if (out == nullptr)
    {
        std::free(m_Collapsed);
        m_Collapsed = nullptr;
        // Measured after the flush, so the padded bit byte is counted.
        size_t size = GetSize();
        // One byte at least, so that an empty array still answers a buffer.
        m_Collapsed = static_cast<std::uint8_t*>(std::malloc(size != 0 ? size : 1));
        if (m_Collapsed == nullptr)
            throw std::bad_alloc();
        out = m_Collapsed;
    }
    size_t offset = 0;
    for (const Cell& cell : m_Cells)
    {
        if (cell.used != 0)
            std::memcpy(out + offset, cell.data, cell.used);
        offset += cell.used;
    }
    return out;
}
