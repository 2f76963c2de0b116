/*
 * Checks the mapping between key codes and key names in both directions: a sweep over the whole
 * code range for round trips and unique names, a table of fixed pairs, and the answers for unknown
 * input.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Input/KeyNames.h"

namespace
{
// The gaps in the table, written out by hand so that a name lost or added by mistake shows up.
// Codes 65 to 90 are the ASCII capitals; letter keys use the lower-case codes 97 to 122.
bool HasNoName(int code)
{
    return (code >= 0 && code <= 7) || code == 10 || code == 11 || (code >= 14 && code <= 18) ||
           (code >= 20 && code <= 26) || (code >= 28 && code <= 31) || code == 37 || (code >= 65 && code <= 90) ||
           (code >= 123 && code <= 126) || (code >= 128 && code <= 159) || (code >= 297 && code <= 299);
}
} // namespace

TEST(KeyNames, EveryNamedCodeRoundTripsAndNamesAreUnique)
{
    std::set<std::string> names;
    for (int code = 0; code < kKeyCodeCount; code++)
    {
        const std::string name = KeyToString(code);
        SCOPED_TRACE(code);
        if (HasNoName(code))
        {
            EXPECT_EQ("", name);
            continue;
        }
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(code, StringToKey(name)) << name;
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
    }
    // 92 codes have no name.
    EXPECT_EQ(438u, names.size());
}

TEST(KeyNames, NamesOfTheTable)
{
    // Mostly the ends of each run. Joysticks take 20 codes each: joystick 9 button 19 is 350 + 8 *
    // 20 + 19 = 529.
    const struct
    {
        int code;
        const char* name;
    } cases[] = {
        {8, "backspace"},
        {9, "tab"},
        {12, "clear"},
        {13, "return"},
        {19, "pause"},
        {27, "escape"},
        {32, "space"},
        {33, "!"},
        {34, "\""},
        {35, "#"},
        {36, "$"},
        {38, "&"},
        {39, "'"},
        {47, "/"},
        {48, "0"},
        {57, "9"},
        {58, ":"},
        {64, "@"},
        {91, "["},
        {92, "\\"},
        {93, "]"},
        {96, "`"},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {265, "[9]"},
        {266, "[.]"},
        {267, "[/]"},
        {268, "[*]"},
        {269, "[-]"},
        {270, "[+]"},
        {271, "enter"},
        {272, "equals"},
        {273, "up"},
        {276, "left"},
        {280, "page up"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {304, "left shift"},
        {306, "left ctrl"},
        {310, "left cmd"},
        {311, "left super"},
        {313, "alt gr"},
        {316, "print screen"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {369, "joystick 1 button 19"},
        {370, "joystick 2 button 0"},
        {529, "joystick 9 button 19"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.name, KeyToString(c.code)) << c.code;
        EXPECT_EQ(c.code, StringToKey(c.name)) << c.name;
    }
}

TEST(KeyNames, UnknownNamesAndCodes)
{
    // 0 means unknown, and no name maps to it. Matching is case-sensitive, and "mouse 7" and
    // "joystick 10" lie one past the last of their runs.
    EXPECT_EQ(0, StringToKey("Space"));
    EXPECT_EQ(0, StringToKey("SPACE"));
    EXPECT_EQ(0, StringToKey(""));
    EXPECT_EQ(0, StringToKey("joystick 10 button 0"));
    EXPECT_EQ(0, StringToKey("mouse 7"));
    // Code 37 is inside the range but has no name; -1 and 530 are outside it. All of them give an
    // empty string.
    EXPECT_EQ("", KeyToString(37));
    EXPECT_EQ("", KeyToString(-1));
    EXPECT_EQ("", KeyToString(530));
    EXPECT_EQ("", KeyToString(0));
}
