/*
 * Checks the conversion from UTF-8 to UTF-16 at two levels. One table of inputs runs through both
 * whole-text overloads, and further tests drive the pointer form, which reports a result code and
 * moves its source and target pointers. At the upper level an illegal sequence fails and discards
 * all output, while input that ends inside a sequence succeeds and drops just the tail. The
 * pointer form tells these apart, along with a full target, and leaves both pointers after the
 * last complete character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/ConvertUTF.h"

namespace
{
// Test-side encoder, straight from the UTF-8 bit layout.
std::string EncodeUTF8(UTF32 c)
{
    // Each continuation byte carries six bits and the lead byte the rest: 0x20AC gives E2 (0x2),
    // 82 (0x02) and AC (0x2C). Surrogates are encoded like any other value, which the surrogate
    // test below relies on.
    std::string out;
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
    return out;
}

// For a failing input expectedUnits is empty, since units converted before the fault are not
// reported either.
struct ConvertCase
{
    std::string input;
    bool expectedResult;
    std::vector<UTF16> expectedUnits;
    const char* what;
};

// Googletest finds this overload by argument-dependent lookup and shows the description for a
// parameter instead of its raw bytes.
void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << c.what;
}

class ConvertUTF8toUTF16Cases : public ::testing::TestWithParam<ConvertCase>
{
};

// The groups are legal input, illegal input and input that ends too early. A lead byte that
// announces more bytes than are left counts as cut off before its value is judged, so "a\xC0"
// succeeds while "\xC0\x80" fails. The embedded nul needs an explicit length, as a plain literal
// would end there.
const ConvertCase kCases[] = {
    {"", true, {}, "empty input"},
    {"abc", true, {'a', 'b', 'c'}, "ascii"},
    {std::string("a\0b", 3), true, {'a', 0, 'b'}, "embedded nul"},
    {"\xC2\x80", true, {0x80}, "smallest two-byte"},
    {"\xC3\xA9", true, {0xE9}, "two-byte"},
    {"\xDF\xBF", true, {0x7FF}, "largest two-byte"},
    {"\xE0\xA0\x80", true, {0x800}, "smallest three-byte"},
    {"\xE2\x82\xAC", true, {0x20AC}, "three-byte"},
    {"\xED\x9F\xBF", true, {0xD7FF}, "just below the surrogates"},
    {"\xEE\x80\x80", true, {0xE000}, "just above the surrogates"},
    {"\xEF\xBF\xBF", true, {0xFFFF}, "largest three-byte"},
    {"\xF0\x90\x80\x80", true, {0xD800, 0xDC00}, "smallest four-byte"},
    {"\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}, "surrogate pair, high unit first"},
    {"\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}, "U+10FFFF"},
    {"x\xF0\x9F\x98\x80y", true, {'x', 0xD83D, 0xDE00, 'y'}, "pair between ascii"},

    {"\x80", false, {}, "lone continuation byte"},
    {"\xBF", false, {}, "lone last continuation byte"},
    {"abc\x80", false, {}, "continuation after valid text discards it all"},
    {"\xED\xA0\x80", false, {}, "encoded high surrogate"},
    {"\xED\xBF\xBF", false, {}, "encoded low surrogate"},
    {"\xC0\x80", false, {}, "overlong nul"},
    {"\xC1\xBF", false, {}, "overlong with lead C1"},
    {"\xC0\xAF", false, {}, "overlong slash"},
    {"\xE0\x80\xAF", false, {}, "overlong three-byte"},
    {"\xE0\x9F\xBF", false, {}, "largest overlong three-byte"},
    {"\xF0\x80\x80\xAF", false, {}, "overlong four-byte"},
    {"\xF0\x8F\xBF\xBF", false, {}, "largest overlong four-byte"},
    {"\xF4\x90\x80\x80", false, {}, "above U+10FFFF"},
    {"\xF5\x80\x80\x80", false, {}, "lead F5"},
    {"\xF7\xBF\xBF\xBF", false, {}, "lead F7"},
    {"\xF8\x88\x80\x80\x80", false, {}, "five-byte form"},
    {"\xFC\x84\x80\x80\x80\x80", false, {}, "six-byte form"},
    {"\xC2\x41", false, {}, "ascii where a continuation belongs"},
    {"\xE2\x28\xA1", false, {}, "bad second byte"},
    {"\xE2\x82\x28", false, {}, "bad third byte"},
    {"\xF0\x9F\x98\xC0", false, {}, "bad fourth byte"},
    {"\xC3\xC3\xA9", false, {}, "lead where a continuation belongs"},

    {"ab\xE2\x82", true, {'a', 'b'}, "ends inside a three-byte sequence"},
    {"\xF0\x9F\x98", true, {}, "ends inside a four-byte sequence"},
    {"\xC3", true, {}, "lone lead byte"},
    {"a\xC0", true, {'a'}, "truncation is checked before legality"},
    {"\xFE", true, {}, "lead FE reaches past the end before it is judged"},
};
} // namespace

TEST_P(ConvertUTF8toUTF16Cases, BufferOverload)
{
    const ConvertCase& c = GetParam();
    // One unit per input byte is enough, since one to three bytes give one unit and four bytes
    // give two. The extra unit at the end keeps its marker value unless the converter writes too
    // far.
    std::vector<UTF16> buffer(c.input.size() + 1, 0xBEEF);
    int count = -1;
    EXPECT_EQ(c.expectedResult,
              ConvertUTF8toUTF16(c.input.data(), static_cast<int>(c.input.size()), buffer.data(), count));
    // This check has to stop the test on failure, because count is used next to slice the buffer.
    ASSERT_EQ(static_cast<int>(c.expectedUnits.size()), count);
    EXPECT_EQ(c.expectedUnits, std::vector<UTF16>(buffer.begin(), buffer.begin() + count));
    // Nothing is written past the byte-count capacity.
    EXPECT_EQ(0xBEEF, buffer.back());
}

TEST_P(ConvertUTF8toUTF16Cases, VectorOverload)
{
    const ConvertCase& c = GetParam();
    // The vector starts with old contents, so they must be replaced on success and cleared on
    // failure.
    std::vector<UTF16> output(7, 0x1234);
    EXPECT_EQ(c.expectedResult, ConvertUTF8toUTF16(c.input, output));
    EXPECT_EQ(c.expectedUnits, output);
}

INSTANTIATE_TEST_SUITE_P(ConvertUTF, ConvertUTF8toUTF16Cases, ::testing::ValuesIn(kCases));

TEST(ConvertUTF, EveryCodePointConvertsToItsUTF16Form)
{
    std::string input;
    std::vector<UTF16> expected;
    for (UTF32 c = 0; c <= 0x10FFFF; ++c)
    {
        // Surrogates have no legal UTF-8 form, and a single one would make the whole conversion
        // fail.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        input += EncodeUTF8(c);
        if (c < 0x10000)
            expected.push_back(static_cast<UTF16>(c));
        else
        {
            // For U+1F600 the offset is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower
            // ten bits, 0x200, give 0xDE00.
            expected.push_back(static_cast<UTF16>(0xD800 + ((c - 0x10000) >> 10)));
            expected.push_back(static_cast<UTF16>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    std::vector<UTF16> output;
    ASSERT_TRUE(ConvertUTF8toUTF16(input, output));
    EXPECT_TRUE(expected == output);
}

TEST(ConvertUTF, EncodedSurrogatesAreIllegalInEitherMode)
{
    for (UTF32 c = 0xD800; c <= 0xDFFF; ++c)
    {
        // The leading 'a' shows where the conversion stops: one byte consumed and one unit
        // written, with the source left on the illegal sequence.
        const std::string encoded = "a" + EncodeUTF8(c);
        for (ConversionFlags flags : {strictConversion, lenientConversion})
        {
            const UTF8* source = reinterpret_cast<const UTF8*>(encoded.data());
            UTF16 buffer[4];
            UTF16* target = buffer;
            ASSERT_EQ(sourceIllegal, ConvertUTF8toUTF16(&source, source + encoded.size(), &target, buffer + 4, flags))
                << std::hex << c;
            EXPECT_EQ(reinterpret_cast<const UTF8*>(encoded.data()) + 1, source);
            EXPECT_EQ(buffer + 1, target);
        }
    }
}

// Code points above U+10FFFF (and surrogates) never get past the legality
// check, so neither mode writes U+FFFD for them.
TEST(ConvertUTF, CodePointsAboveTheUnicodeRangeAreIllegalInEitherMode)
{
    const std::string inputs[] = {"\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF", "\xF8\x88\x80\x80\x80",
                                  "\xFD\xBF\xBF\xBF\xBF\xBF"};
    for (const std::string& input : inputs)
    {
        for (ConversionFlags flags : {strictConversion, lenientConversion})
        {
            const UTF8* begin = reinterpret_cast<const UTF8*>(input.data());
            const UTF8* source = begin;
            UTF16 buffer[8];
            UTF16* target = buffer;
            EXPECT_EQ(sourceIllegal, ConvertUTF8toUTF16(&source, begin + input.size(), &target, buffer + 8, flags));
            // The very first sequence is illegal, so neither pointer moves.
            EXPECT_EQ(begin, source);
            EXPECT_EQ(buffer, target);
        }
    }
}

TEST(ConvertUTF, PointersAdvancePastWhatWasConverted)
{
    // One, two and four bytes make 7 in all, and they become 1 + 1 + 2 = 4 units.
    const std::string input = "a\xC3\xA9\xF0\x9F\x98\x80";
    const UTF8* begin = reinterpret_cast<const UTF8*>(input.data());
    const UTF8* end = begin + input.size();

    struct Case
    {
        int capacity;
        ConversionResult result;
        int bytesConsumed;
        int unitsWritten;
    };
    // Consumed bytes fall on the ends of characters, at 1, 3 and 7. With room for two units, 'a'
    // and the two-byte character fit, which makes 3 bytes.
    const Case cases[] = {
        {0, targetExhausted, 0, 0},
        {1, targetExhausted, 1, 1},
        {2, targetExhausted, 3, 2},
        // One unit of room is not enough for a pair: rewound to the lead byte.
        {3, targetExhausted, 3, 2},
        {4, conversionOK, 7, 4},
        {10, conversionOK, 7, 4},
    };
    for (const Case& c : cases)
    {
        UTF16 buffer[10];
        const UTF8* source = begin;
        UTF16* target = buffer;
        EXPECT_EQ(c.result, ConvertUTF8toUTF16(&source, end, &target, buffer + c.capacity, strictConversion))
            << c.capacity;
        EXPECT_EQ(c.bytesConsumed, source - begin) << c.capacity;
        EXPECT_EQ(c.unitsWritten, target - buffer) << c.capacity;
    }
}

TEST(ConvertUTF, ExhaustedSourceStopsAtTheLeadByte)
{
    const std::string input = "ab\xF0\x9F\x98";
    const UTF8* begin = reinterpret_cast<const UTF8*>(input.data());
    const UTF8* source = begin;
    UTF16 buffer[8];
    UTF16* target = buffer;
    EXPECT_EQ(sourceExhausted,
              ConvertUTF8toUTF16(&source, begin + input.size(), &target, buffer + 8, strictConversion));
    // The source stays on the lead byte of the unfinished sequence, so a caller can carry on from
    // there once the missing byte has arrived.
    EXPECT_EQ(begin + 2, source);
    EXPECT_EQ(buffer + 2, target);
}

TEST(ConvertUTF, NonPositiveByteCountsConvertNothing)
{
    UTF16 buffer[2] = {0xBEEF, 0xBEEF};
    int count = -1;
    EXPECT_TRUE(ConvertUTF8toUTF16("ab", 0, buffer, count));
    EXPECT_EQ(0, count);
    // A negative count is treated like an empty text: it succeeds, sets the count to 0 and leaves
    // the buffer as it was.
    EXPECT_TRUE(ConvertUTF8toUTF16("ab", -5, buffer, count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0xBEEF, buffer[0]);
}
