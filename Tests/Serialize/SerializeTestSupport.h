/*
 * Supplies the serialization tests with hand-made input and expected error text. The builder
 * appends to one byte vector and returns itself, so calls chain. It adds no count, terminator or
 * padding on its own, so a test must spell out each of them.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// Builds hand-written serialized data byte by byte.
class ByteBuilder
{
public:
    ByteBuilder& Int32(std::int32_t value, bool bigEndian = false)
    {
        // Shifting an unsigned copy gives the same bytes on any host, even for negatives: -2
        // becomes 0xFFFFFFFE, stored as FE FF FF FF, or FF FF FF FE when bigEndian is set.
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; i++)
        {
            const int shift = bigEndian ? (3 - i) * 8 : i * 8;
            m_Bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
        return *this;
    }
    ByteBuilder& Bytes(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            m_Bytes.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    ByteBuilder& Text(const char* text)
    {
        while (*text)
            m_Bytes.push_back(static_cast<std::uint8_t>(*text++));
        return *this;
    }
    ByteBuilder& Fill(int count, int value)
    {
        m_Bytes.insert(m_Bytes.end(), count, static_cast<std::uint8_t>(value));
        return *this;
    }

    const std::vector<std::uint8_t>& Get() const { return m_Bytes; }
    int Size() const { return static_cast<int>(m_Bytes.size()); }
    const std::uint8_t* Data() const { return m_Bytes.data(); }

private:
    std::vector<std::uint8_t> m_Bytes;
};

inline std::string CorruptionMessage(const char* path, const char* reason)
{
    return std::string("The file '") + path + "' is corrupted! Remove it and launch torvu again!\n" + reason;
}
