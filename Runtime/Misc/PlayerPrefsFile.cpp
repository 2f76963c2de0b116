/*
 * Turns the preference map into text and back, and converts between number and text for reads
 * across types. Writing and reading mirror each other: Escape keeps tabs and newlines out of keys
 * and strings, so ParsePlayerPrefs can split on raw newlines and ParseLine on raw tabs before
 * Unescape restores them. The file parser is strict and rejects a number with leftovers, while
 * PlayerPrefTextToInt and PlayerPrefTextToFloat take the leading number and ignore the rest.
 */
#include "Runtime/Misc/PlayerPrefsFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Compared as the whole first line, so even a trailing space or carriage return makes the file
// unknown.
const char kHeader[] = "TorvuPlayerPrefs 1";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string Escape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\0': escaped += "\\0"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// False for a backslash at the end or before an unknown letter; text then holds what was decoded
// so far, so callers must discard it.
bool Unescape(const char* begin, const char* end, std::string& text)
{
    text.clear();
    for (const char* c = begin; c != end; ++c)
    {
        if (*c != '\\')
        {
            text += *c;
            continue;
        }
        if (++c == end)
            return false;
        switch (*c)
        {
        case '\\': text += '\\'; break;
        case 't': text += '\t'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case '0': text += '\0'; break;
        default: return false;
        }
    }
    return true;
}

bool ParseLine(const char* begin, const char* end, std::string& key, PlayerPrefValue& value)
{
    // The type must be exactly one character. The key ends at the second tab and may be empty.
    const char* firstTab = static_cast<const char*>(std::memchr(begin, '\t', static_cast<size_t>(end - begin)));
    if (firstTab == nullptr || firstTab - begin != 1)
        return false;
    const char* secondTab =
        static_cast<const char*>(std::memchr(firstTab + 1, '\t', static_cast<size_t>(end - firstTab - 1)));
    if (secondTab == nullptr || !Unescape(firstTab + 1, secondTab, key))
        return false;
    const char* valueBegin = secondTab + 1;
    switch (*begin)
    {
    case 'i':
    {
        value.type = PlayerPrefValue::kInt;
        const std::from_chars_result result = std::from_chars(valueBegin, end, value.intValue);
        // Both checks are needed: "12x" parses as 12 but stops early, and "99999999999" is
        // consumed whole but is out of range.
        return result.ec == std::errc() && result.ptr == end;
    }
    case 'f':
    {
        // Written by PlayerPrefFloatToText, which also writes inf and nan.
        value.type = PlayerPrefValue::kFloat;
        const std::from_chars_result result = std::from_chars(valueBegin, end, value.floatValue);
        return result.ec == std::errc() && result.ptr == end;
    }
    case 's': value.type = PlayerPrefValue::kString; return Unescape(valueBegin, end, value.stringValue);
    default: return false;
    }
}
} // namespace

std::string PlayerPrefValue::ToText() const
{
    switch (type)
    {
    case kInt: return std::to_string(intValue);
    case kFloat: return PlayerPrefFloatToText(floatValue);
    default: return stringValue;
    }
}

bool ParsePlayerPrefs(const std::string& text, PlayerPrefMap& values, int& skippedLines)
{
    values.clear();
    skippedLines = 0;
    if (text.empty())
        return true;

    size_t position = 0;
    bool first = true;
    while (position < text.size())
    {
        size_t lineEnd = text.find('\n', position);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const char* begin = text.data() + position;
        const char* end = text.data() + lineEnd;
        position = lineEnd + 1;

        if (first)
        {
            first = false;
            if (std::string(begin, end) != kHeader)
                return false;
            continue;
        }
        if (begin == end)
            continue;
        // Fresh for each line, so a half-read line leaves nothing behind for the next.
        std::string key;
        PlayerPrefValue value;
        // A key that occurs twice keeps its last value.
        if (ParseLine(begin, end, key, value))
            values[key] = value;
        else
            skippedLines++;
    }
    return true;
}

std::string WritePlayerPrefs(const PlayerPrefMap& values)
{
    std::string text = kHeader;
    text += '\n';
    // std::map iterates in key order, so equal stores give equal files.
    for (PlayerPrefMap::const_iterator i = values.begin(); i != values.end(); ++i)
    {
        const PlayerPrefValue& value = i->second;
        text += value.type == PlayerPrefValue::kInt ? 'i' : (value.type == PlayerPrefValue::kFloat ? 'f' : 's');
        text += '\t';
        text += Escape(i->first);
        text += '\t';
        // Number text has no tab, newline or backslash, so only strings need escaping.
        text += value.type == PlayerPrefValue::kString ? Escape(value.stringValue) : value.ToText();
        text += '\n';
    }
    return text;
}

int32_t PlayerPrefTextToInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        i++;
    }
    int64_t magnitude = 0;
    // The negative limit is one larger, 2147483648, as int32_t reaches down to -2147483648; 64
    // bits hold it without overflow.
    const int64_t limit =
        negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    for (; i < text.size() && IsDigit(text[i]); i++)
    {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next multiplication small, so any number of digits
        // is fine: "99999999999" becomes 2147483647 at its tenth digit and stays there.
        if (magnitude > limit)
            magnitude = limit;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

float PlayerPrefTextToFloat(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        i++;
    // The sign is handled here because std::from_chars accepts no leading plus.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        i++;
    }

    // The longest prefix that is a decimal number.
    const size_t start = i;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers but "." isn't.
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        i++, digits++;
    if (i < text.size() && text[i] == '.')
    {
        i++;
        while (i < text.size() && IsDigit(text[i]))
            i++, digits++;
    }
    if (digits == 0)
    {
        // Only three letters are compared, so "infinity" reads as infinity too; a sign before nan
        // has no effect.
        if (text.compare(start, 3, "inf") == 0)
            return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        if (text.compare(start, 3, "nan") == 0)
            return std::numeric_limits<float>::quiet_NaN();
        return 0.0F;
    }
    size_t end = i;
    bool positiveExponent = true;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        // The exponent counts only when a digit follows: "2e" and "2e+" read as 2, "2e3" as 2000.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
        {
            positiveExponent = text[j] == '+';
            j++;
        }
        if (j < text.size() && IsDigit(text[j]))
        {
            while (j < text.size() && IsDigit(text[j]))
                j++;
            end = j;
        }
    }

    float value = 0.0F;
    const std::from_chars_result result = std::from_chars(text.data() + start, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range)
        value = positiveExponent ? std::numeric_limits<float>::infinity() : 0.0F;
    return negative ? -value : value;
}

std::string PlayerPrefFloatToText(float value)
{
    char buffer[64];
    // The error code isn't looked at, as the shortest form of a float, such as "0.1", is far
    // shorter than the buffer. std::to_chars adds no NUL, so the length comes from result.ptr.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}
