/*
 * ASCII case mapping, a case-insensitive compare, number conversion and printf-style formatting
 * for std::string. The string versions of the case functions copy their input and run the in-place
 * versions on the copy, and those map each byte through the char versions. IntToString runs
 * through Format and Format through VFormat, so the buffer there bounds them all.
 */
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToLower(const std::string& input)
{
    std::string result(input);
    ToLowerInplace(result);
    return result;
}

std::string ToUpper(const std::string& input)
{
    std::string result(input);
    ToUpperInplace(result);
    return result;
}

void ToLowerInplace(std::string& input)
{
    for (char& c : input)
        c = ToLower(c);
}

void ToUpperInplace(std::string& input)
{
    for (char& c : input)
        c = ToUpper(c);
}

int stricmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // The cast fixes the sign whatever plain char is on the platform: byte 0xE9 counts as -23
        // and sorts before 'a' (97).
        const signed char la = static_cast<signed char>(ToLower(*a));
        const signed char lb = static_cast<signed char>(ToLower(*b));
        if (la != lb)
            return la - lb;
        if (la == 0)
            return 0;
    }
}

bool BeginsWith(const std::string& str, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return str.size() >= length && str.compare(0, length, prefix) == 0;
}

int StringToInt(const std::string& str)
{
    // Values were 32-bit longs on the device; keep out-of-range text saturating
    // the way atol did there instead of wrapping.
    const long value = std::strtol(str.c_str(), nullptr, 10);
    // Where long has 64 bits, "3000000000" arrives here intact and becomes 2147483647.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string IntToString(long value)
{
    return Format("%li", value);
}

std::string VFormat(const char* format, va_list args)
{
    char buffer[10240];
    buffer[0] = '\0';
    va_list copy;
    // vsnprintf consumes the list it is given; working on a copy leaves the caller's args unread.
    va_copy(copy, args);
    const int written = vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (written < 0)
        return std::string();
    return std::string(buffer);
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormat(format, args);
    va_end(args);
    return result;
}
