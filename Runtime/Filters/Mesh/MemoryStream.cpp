/*
 * Reads and writes raw native-order bytes through two independent cursors over one buffer. The
 * typed reads and stores all funnel into readBuffer and storeBuffer, so the bounds check and the
 * growth each live in one place. Storing can replace the buffer, so a pointer from GetBuffer holds
 * only until the next store.
 */
#include "Runtime/Filters/Mesh/MemoryStream.h"

#include <cstdlib>
#include <cstring>

MemoryStream::MemoryStream(unsigned char* buffer, unsigned size)
    : m_OwnsBuffer(buffer == nullptr)
    , m_ReadPosition(0)
    , m_WritePosition(0)
    , m_Capacity(size)
    , m_Buffer(buffer)
{
    if (m_OwnsBuffer)
    {
        // malloc(0) may return null, which would look like a failed allocation, so an empty stream
        // still asks for one byte while its capacity stays 0.
        m_Buffer = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
        if (m_Buffer == nullptr)
            m_Capacity = 0;
    }
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        std::free(m_Buffer);
}

namespace
{
template<class T>
T ReadValue(MemoryStream& stream)
{
    // A refused read leaves the destination untouched, so the zero set here is what the caller
    // gets.
    T value{};
    stream.readBuffer(&value, sizeof(value));
    return value;
}
} // namespace

std::uint8_t MemoryStream::readByte()
{
    return ReadValue<std::uint8_t>(*this);
}

std::uint16_t MemoryStream::readWord()
{
    return ReadValue<std::uint16_t>(*this);
}

std::uint32_t MemoryStream::readDword()
{
    return ReadValue<std::uint32_t>(*this);
}

float MemoryStream::readFloat()
{
    return ReadValue<float>(*this);
}

double MemoryStream::readDouble()
{
    return ReadValue<double>(*this);
}

void MemoryStream::readBuffer(void* destination, unsigned size)
{
    // The sum is taken in 64 bits so that a huge size cannot wrap round and pass. A refused read
    // leaves the position where it was.
    if (static_cast<std::uint64_t>(m_ReadPosition) + size > m_Capacity)
        return;
    if (size > 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
}

MemoryStream& MemoryStream::storeByte(std::uint8_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeWord(std::uint16_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeDword(std::uint32_t value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeFloat(float value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeDouble(double value)
{
    return storeBuffer(&value, sizeof(value));
}

MemoryStream& MemoryStream::storeBuffer(const void* source, unsigned size)
{
    // Reaching the capacity exactly also grows: at position 12 of 16, storing 4 bytes moves to a
    // buffer of 16 + 4096 = 4112.
    if (static_cast<std::uint64_t>(m_WritePosition) + size >= m_Capacity)
    {
        const std::uint64_t grown =
            static_cast<std::uint64_t>(m_Capacity) + (size <= 4096 ? 4096u : 2ull * static_cast<std::uint64_t>(size));
        if (grown > 0xFFFFFFFFull)
            return *this;
        unsigned char* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(grown)));
        if (buffer == nullptr)
            return *this;
        if (m_WritePosition > 0)
            std::memcpy(buffer, m_Buffer, m_WritePosition);
        // A wrapped buffer stays with its caller. From here on the stream writes to its own copy.
        if (m_OwnsBuffer)
            std::free(m_Buffer);
        m_Buffer = buffer;
        m_OwnsBuffer = true;
        m_Capacity = static_cast<unsigned>(grown);
    }
    if (size > 0)
        std::memcpy(m_Buffer + m_WritePosition, source, size);
    m_WritePosition += size;
    return *this;
}
