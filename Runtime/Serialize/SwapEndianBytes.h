/*
 * Reverses the byte order of scalars in place, for data stored in the opposite order to the
 * processor's. Single-byte overloads do nothing, and the template picks a swap by size.
 */
#pragma once

#include <cstdint>
#include <cstring>

inline void SwapEndianBytes(std::uint8_t&)
{
}
inline void SwapEndianBytes(std::int8_t&)
{
}
inline void SwapEndianBytes(char&)
{
}
inline void SwapEndianBytes(bool&)
{
}

// Reverses the bytes of a 2-, 4- or 8-byte value, whatever its type.
template<class T>
inline void SwapEndianBytes(T& value)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "SwapEndianBytes: unsupported size");
    if constexpr (sizeof(T) == 2)
    {
        // Swapping goes through an integer copy because a float with reversed bytes may not
        // survive being handled as a float, and memcpy avoids aliasing violations. 0x1234 becomes
        // 0x3412.
        std::uint16_t bits;
        std::memcpy(&bits, &value, 2);
        bits = __builtin_bswap16(bits);
        std::memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        bits = __builtin_bswap32(bits);
        std::memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        bits = __builtin_bswap64(bits);
        std::memcpy(&value, &bits, 8);
    }
}
