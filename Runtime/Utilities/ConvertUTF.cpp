#include "Runtime/Utilities/ConvertUTF.h"

#include <climits>

namespace
{
const UTF32 kReplacementCharacter = 0xFFFD;
const UTF32 kMaxBMP = 0xFFFF;
const UTF32 kMaxUTF16 = 0x10FFFF;
const UTF32 kSurrogateHighStart = 0xD800;
const UTF32 kSurrogateLowStart = 0xDC00;
const UTF32 kSurrogateLowEnd = 0xDFFF;
const UTF32 kSupplementaryBase = 0x10000;

// How many bytes follow a lead byte, by the lead byte's high bits: 0xxxxxxx and
// the continuation bytes 10xxxxxx stand alone, 110xxxxx takes one more, 1110xxxx
// two, 11110xxx three, and the obsolete 111110xx and 1111110x forms four and
// five (never legal, but they still decide how far a sequence reaches).
constexpr UTF8 TrailingBytesFor(unsigned lead)
{
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

struct TrailingBytesTable
{
    UTF8 count[256];
};

constexpr TrailingBytesTable MakeTrailingBytesTable()
{
    TrailingBytesTable table = {};
    for (unsigned lead = 0; lead < 256; ++lead)
        table.count[lead] = TrailingBytesFor(lead);
    return table;
}

constexpr TrailingBytesTable trailingBytesForUTF8 = MakeTrailingBytesTable();

// Summing the bytes of a sequence with 6-bit shifts also sums their marker
// bits (the lead byte's length prefix and 10 of every continuation byte);
// subtracting this per length leaves the code point. Arithmetic wraps at 32 bits.
constexpr UTF32 OffsetFor(int trailingBytes)
{
    const UTF8 leadMarkers[6] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    UTF32 offset = leadMarkers[trailingBytes];
    for (int i = 0; i < trailingBytes; ++i)
        offset = (offset << 6) + 0x80;
    return offset;
}

constexpr UTF32 offsetsFromUTF8[6] = {OffsetFor(0), OffsetFor(1), OffsetFor(2),
                                      OffsetFor(3), OffsetFor(4), OffsetFor(5)};
static_assert(offsetsFromUTF8[1] == 0x00003080u && offsetsFromUTF8[3] == 0x03C82080u &&
                  offsetsFromUTF8[5] == 0x82082080u,
              "UTF-8 offsets");

// The lead byte bounds the second byte more tightly in four cases: E0 and F0
// exclude overlong forms, ED excludes the surrogates, F4 anything above U+10FFFF.
bool IsLegalUTF8Sequence(const UTF8* sequence, int length)
{
    if (length < 1 || length > 4)
        return false;
    const UTF8 lead = sequence[0];
    // 80..BF are continuation bytes, C0 and C1 could only start overlong forms.
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    if (lead > 0xF4)
        return false;
    if (length == 1)
        return true;

    UTF8 lowest = 0x80;
    UTF8 highest = 0xBF;
    switch (lead)
    {
    case 0xE0: lowest = 0xA0; break;
    case 0xED: highest = 0x9F; break;
    case 0xF0: lowest = 0x90; break;
    case 0xF4: highest = 0x8F; break;
    default: break;
    }
    if (sequence[1] < lowest || sequence[1] > highest)
        return false;

    for (int i = 2; i < length; ++i)
    {
        if (sequence[i] < 0x80 || sequence[i] > 0xBF)
            return false;
    }
    return true;
}
} // namespace

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;

    while (source < sourceEnd)
    {
        const UTF8* sequence = source;
        const int trailingBytes = trailingBytesForUTF8.count[*source];
        if (trailingBytes >= sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (!IsLegalUTF8Sequence(source, trailingBytes + 1))
        {
            result = sourceIllegal;
            break;
        }

        UTF32 ch = 0;
        for (int i = 0; i <= trailingBytes; ++i)
            ch = (ch << 6) + *source++;
        ch -= offsetsFromUTF8[trailingBytes];

        if (target >= targetEnd)
        {
            source = sequence;
            result = targetExhausted;
            break;
        }

        // The legality check already refuses surrogates and code points above
        // U+10FFFF; the flags only matter should that ever be relaxed.
        const bool isSurrogate = ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
        if (isSurrogate || ch > kMaxUTF16)
        {
            if (flags == strictConversion)
            {
                source = sequence;
                result = sourceIllegal;
                break;
            }
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        }
        else if (ch <= kMaxBMP)
        {
            *target++ = static_cast<UTF16>(ch);
        }
        else
        {
            if (target + 1 >= targetEnd)
            {
                source = sequence;
                result = targetExhausted;
                break;
            }
            ch -= kSupplementaryBase;
            *target++ = static_cast<UTF16>(kSurrogateHighStart + (ch >> 10));
            *target++ = static_cast<UTF16>(kSurrogateLowStart + (ch & 0x3FF));
        }
    }

    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8toUTF16(const char* source, int byteCount, UTF16* output, int& outputLength)
{
    outputLength = 0;
    if (byteCount <= 0)
        return true;

    // Every code unit needs at least one byte (a surrogate pair takes four), so
    // byteCount units always suffice.
    const UTF8* sourcePos = reinterpret_cast<const UTF8*>(source);
    UTF16* targetPos = output;
    const ConversionResult result =
        ConvertUTF8toUTF16(&sourcePos, sourcePos + byteCount, &targetPos, output + byteCount, lenientConversion);
    if (result == sourceIllegal)
        return false;
    outputLength = static_cast<int>(targetPos - output);
    return true;
}

bool ConvertUTF8toUTF16(const std::string& source, std::vector<UTF16>& output)
{
    if (source.size() > static_cast<size_t>(INT_MAX))
    {
        output.clear();
        return false;
    }
    output.assign(source.size(), 0);
    int count = 0;
    const bool converted = ConvertUTF8toUTF16(source.data(), static_cast<int>(source.size()), output.data(), count);
    output.resize(static_cast<size_t>(count));
    return converted;
}
