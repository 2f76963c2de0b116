/*
 * Checks when the string merely points at the caller's text and when it owns a buffer: built from
 * a pointer and a length it borrows, copied or assigned from a string with text it allocates, and
 * without text it holds null and owns nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "Runtime/Utilities/UTF16String.h"

namespace
{
const uint16_t kText[] = {'H', 'i', 0x20AC};
}

TEST(UTF16String, BorrowsWithoutCopying)
{
    UTF16String borrowed(kText, 3);
    EXPECT_EQ(kText, borrowed.text);
    EXPECT_EQ(3, borrowed.length);
    EXPECT_FALSE(borrowed.owns);
}

TEST(UTF16String, EmptyOrNullGivesNullText)
{
    const std::pair<const uint16_t*, int> inputs[] = {{nullptr, 0}, {kText, 0}, {nullptr, 5}, {kText, -1}};
    for (const auto& input : inputs)
    {
        UTF16String string(input.first, input.second);
        EXPECT_EQ(nullptr, string.text);
        EXPECT_EQ(0, string.length);
        EXPECT_FALSE(string.owns);

        UTF16String copy(string);
        EXPECT_EQ(nullptr, copy.text);
        EXPECT_EQ(0, copy.length);
        EXPECT_FALSE(copy.owns);
    }
    UTF16String defaulted;
    EXPECT_EQ(nullptr, defaulted.text);
    EXPECT_EQ(0, defaulted.length);
}

TEST(UTF16String, CopyAllocatesItsOwnBuffer)
{
    uint16_t source[] = {'a', 'b', 'c'};
    UTF16String borrowed(source, 3);
    UTF16String copy(borrowed);
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(source, copy.text);
    ASSERT_EQ(3, copy.length);

    // Changing the source shows that the copy does not share its memory, as the borrowed string
    // does.
    source[0] = 'z';
    EXPECT_EQ('a', copy.text[0]);
    EXPECT_EQ('b', copy.text[1]);
    EXPECT_EQ('c', copy.text[2]);

    UTF16String copyOfCopy(copy);
    EXPECT_TRUE(copyOfCopy.owns);
    EXPECT_NE(copy.text, copyOfCopy.text);
    EXPECT_EQ('a', copyOfCopy.text[0]);
}

TEST(UTF16String, AssignmentCopiesAndReleases)
{
    UTF16String first(kText, 3);
    UTF16String owned(first);
    UTF16String other(kText, 2);
    // The old three-unit buffer gives way to a two-unit copy; though the right side only borrows,
    // the result owns.
    owned = other;
    EXPECT_TRUE(owned.owns);
    EXPECT_EQ(2, owned.length);
    EXPECT_NE(kText, owned.text);
    EXPECT_EQ('H', owned.text[0]);

    UTF16String& alias = owned;
    // Self-assignment through a reference: releasing the old buffer before copying would destroy
    // the very text being copied.
    owned = alias;
    EXPECT_EQ(2, owned.length);
    EXPECT_EQ('i', owned.text[1]);

    owned = UTF16String();
    EXPECT_EQ(nullptr, owned.text);
    EXPECT_FALSE(owned.owns);
}
