// Fuzzes the UTF-8 to UTF-16 converter with arbitrary bytes. Every buffer is
// sized exactly, so AddressSanitizer catches any write past the promised
// capacity; the checks below catch wrong results.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Utilities/ConvertUTF.h"

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void AppendUTF8(std::string& out, UTF32 c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Only legal UTF-8 is ever converted, so the units must be well-formed UTF-16
// and encode back to exactly the bytes consumed.
void CheckRoundTrip(const UTF16* units, size_t count, const uint8_t* consumed, size_t consumedBytes)
{
    std::string reencoded;
    for (size_t i = 0; i < count; ++i)
    {
        const UTF32 unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            Check(i + 1 < count);
            const UTF32 low = units[i + 1];
            Check(low >= 0xDC00 && low <= 0xDFFF);
            AppendUTF8(reencoded, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        }
        else
        {
            Check(unit < 0xDC00 || unit > 0xDFFF);
            AppendUTF8(reencoded, unit);
        }
    }
    Check(reencoded.size() == consumedBytes);
    Check(reencoded.compare(0, std::string::npos, reinterpret_cast<const char*>(consumed), consumedBytes) == 0);
}

struct Conversion
{
    ConversionResult result;
    size_t consumed;
    std::vector<UTF16> units;
};

Conversion Convert(const uint8_t* data, size_t size, size_t capacity, ConversionFlags flags)
{
    std::unique_ptr<UTF16[]> target(new UTF16[capacity > 0 ? capacity : 1]);
    const UTF8* source = data;
    UTF16* targetPos = target.get();
    const ConversionResult result =
        ConvertUTF8toUTF16(&source, data + size, &targetPos, target.get() + capacity, flags);

    Check(result == conversionOK || result == sourceExhausted || result == targetExhausted || result == sourceIllegal);
    Check(source >= data && source <= data + size);
    Check(targetPos >= target.get() && targetPos <= target.get() + capacity);
    Check((result == conversionOK) == (source == data + size));

    Conversion conversion;
    conversion.result = result;
    conversion.consumed = static_cast<size_t>(source - data);
    conversion.units.assign(target.get(), targetPos);
    Check(conversion.units.size() <= conversion.consumed);
    CheckRoundTrip(conversion.units.data(), conversion.units.size(), data, conversion.consumed);
    return conversion;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    // Convenience overload: the buffer holds exactly byte-count units.
    std::unique_ptr<UTF16[]> buffer(new UTF16[size > 0 ? size : 1]);
    int count = -1;
    const bool converted =
        ConvertUTF8toUTF16(reinterpret_cast<const char*>(data), static_cast<int>(size), buffer.get(), count);
    Check(count >= 0 && static_cast<size_t>(count) <= size);
    if (!converted)
        Check(count == 0);

    const Conversion full = Convert(data, size, size, lenientConversion);
    Check(full.result != targetExhausted);
    Check(converted == (full.result != sourceIllegal));
    if (converted)
        Check(full.units == std::vector<UTF16>(buffer.get(), buffer.get() + count));

    // Nothing that passes the legality check needs a replacement, so both
    // modes agree.
    const Conversion strict = Convert(data, size, size, strictConversion);
    Check(strict.result == full.result && strict.consumed == full.consumed && strict.units == full.units);

    // A short target stops at a character boundary; resuming from there gives
    // the same units as one conversion into a large enough buffer.
    const size_t capacity = size > 0 ? data[0] % (size + 1) : 0;
    const Conversion partial = Convert(data, size, capacity, lenientConversion);
    Check(partial.units.size() <= full.units.size());
    Check(std::equal(partial.units.begin(), partial.units.end(), full.units.begin()));
    if (partial.result == targetExhausted)
    {
        Check(partial.units.size() + 1 >= capacity);
        const Conversion rest = Convert(data + partial.consumed, size - partial.consumed, size, lenientConversion);
        Check(partial.consumed + rest.consumed == full.consumed);
        Check(partial.units.size() + rest.units.size() == full.units.size());
        Check(rest.result == full.result);
    }
    else
    {
        Check(partial.result == full.result && partial.consumed == full.consumed);
    }

    // The string overload agrees with the buffer one.
    std::vector<UTF16> output;
    Check(ConvertUTF8toUTF16(std::string(reinterpret_cast<const char*>(data), size), output) == converted);
    Check(output == std::vector<UTF16>(buffer.get(), buffer.get() + count));
    return 0;
}
