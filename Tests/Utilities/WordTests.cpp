/*
 * Checks the string helpers: ASCII case mapping, comparison without case, the prefix test, and
 * conversion between numbers and text. The single-character case functions are run over all 256
 * byte values, the others over tables or single calls that pin exact results, including the limits
 * of int and the length at which formatted text is cut.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Runtime/Utilities/Word.h"

TEST(Word, ToLowerMapsOnlyAsciiCapitals)
{
    for (int byte = 0; byte < 256; ++byte)
    {
        const char c = static_cast<char>(byte);
        const char expected = (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : c;
        EXPECT_EQ(expected, ToLower(c)) << "byte " << byte;
    }
    // The ASCII neighbours of 'A' and 'Z' must stay as they are, which catches a range that is one
    // too wide.
    EXPECT_EQ('@', ToLower('@'));
    EXPECT_EQ('[', ToLower('['));
    EXPECT_EQ('z', ToLower('Z'));
    EXPECT_EQ('a', ToLower('A'));
}

TEST(Word, ToUpperMapsOnlyAsciiSmallLetters)
{
    for (int byte = 0; byte < 256; ++byte)
    {
        const char c = static_cast<char>(byte);
        const char expected = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : c;
        EXPECT_EQ(expected, ToUpper(c)) << "byte " << byte;
    }
}

TEST(Word, StringCaseFunctionsMapEveryByte)
{
    // The bytes C3 84 are a capital letter in UTF-8 but lie outside ASCII, so neither direction
    // may change them.
    const std::string mixed = "Main Camera_01\xC3\x84z";
    EXPECT_EQ("main camera_01\xC3\x84z", ToLower(mixed));
    EXPECT_EQ("MAIN CAMERA_01\xC3\x84Z", ToUpper(mixed));
    EXPECT_EQ("Main Camera_01\xC3\x84z", mixed);

    std::string inplace = mixed;
    ToUpperInplace(inplace);
    EXPECT_EQ(ToUpper(mixed), inplace);
    ToLowerInplace(inplace);
    EXPECT_EQ(ToLower(mixed), inplace);

    // The length is given because a literal alone would end at the NUL; the B after it must still
    // be lowered.
    std::string withNul("A\0B", 3);
    ToLowerInplace(withNul);
    EXPECT_EQ(std::string("a\0b", 3), withNul);
}

TEST(Word, StricmpComparesLoweredSignedBytes)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"", "", 0},
        {"a", "b", -1},
        {"b", "A", 1},
        {"ab", "a", 1},
        {"a", "ab", -1},
        {"Transform", "transform", 0},
        // '[' (0x5B) sorts after 'Z' but before 'z': folding happens first.
        {"[", "Z", -1},
        // Bytes above 127 are negative as signed chars.
        {"\xC0", "a", -1},
        {"a", "\xC0", 1},
    };
    for (const Case& c : cases)
    {
        const int result = stricmp(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so the table checks only the order; exact differences
        // follow below.
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << "\"" << c.a << "\" vs \"" << c.b << "\"";
    }
    // The result is the difference of the first lowered bytes that differ: here 'b' against the
    // terminator, 98 - 0. In the last check 0xC0 as a signed char is -64, giving -64 - 97 = -161.
    EXPECT_EQ('b' - 0, stricmp("ab", "a"));
    EXPECT_EQ('a' - 'b', stricmp("A", "b"));
    EXPECT_EQ(static_cast<signed char>(0xC0) - 'a', stricmp("\xC0", "A"));
}

TEST(Word, BeginsWithIsCaseSensitive)
{
    struct Case
    {
        const char* str;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"TorvuEngine.Rigidbody", "TorvuEngine.", true},
        {"TorvuEngine.", "TorvuEngine.", true},
        {"TorvuEngine", "TorvuEngine.", false},
        {"Torvu", "TorvuEngine.", false},
        {"", "TorvuEngine.", false},
        {"torvuengine.Rigidbody", "TorvuEngine.", false},
        {"MyScript", "", true},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, BeginsWith(c.str, c.prefix)) << "\"" << c.str << "\" / \"" << c.prefix << "\"";
}

// Leading white space and one sign are accepted, and reading stops at the first non-digit: "0x10"
// gives the 0 before the x, and "- 5" gives 0 as no digit follows the sign.
TEST(Word, StringToIntFollowsAtol)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  \t\n-17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // 32-bit longs saturated; so does this.
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StringToInt(c.text)) << "\"" << c.text << "\"";
}

TEST(Word, IntToStringFormatsDecimal)
{
    EXPECT_EQ("0", IntToString(0));
    EXPECT_EQ("-12", IntToString(-12));
    EXPECT_EQ("2147483647", IntToString(INT_MAX));
    EXPECT_EQ("-2147483648", IntToString(INT_MIN));
}

TEST(Word, FormatUsesPrintfConventions)
{
    EXPECT_EQ("level3", Format("level%d", 3));
    EXPECT_EQ("a=1.50 b=x", Format("a=%.2f b=%s", 1.5, "x"));
    EXPECT_EQ("", Format("%s", ""));
}

TEST(Word, VFormatCutsLongResultsAt10239Characters)
{
    const std::string longArgument(20000, 'x');
    const std::string result = Format("%s", longArgument.c_str());
    EXPECT_EQ(10239u, result.size());
    EXPECT_EQ(std::string(10239, 'x'), result);

    const std::string exact(10239, 'y');
    EXPECT_EQ(exact, Format("%s", exact.c_str()));
    const std::string oneMore(10240, 'y');
    EXPECT_EQ(exact, Format("%s", oneMore.c_str()));
    // The limit counts the whole result, not the argument: "ab" takes two characters and leaves
    // room for 10237.
    const std::string prefixed = Format("ab%s", longArgument.c_str());
    EXPECT_EQ("ab" + std::string(10237, 'x'), prefixed);
}
