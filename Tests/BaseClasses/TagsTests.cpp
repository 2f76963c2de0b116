/*
 * Exercises the free functions that map tags and layers between names and numbers, plus
 * HighestBit. The fixture restores the builtin tables before and after each of its tests, because
 * registrations go into global state. Tests that expect warnings open a LogCapture before
 * registering and then compare the exact text and the number of entries. The name and number
 * directions are checked separately, since a clash in one still lets the other take the new entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Tests/TestSupport/LogCapture.h"

namespace tags_tests
{
namespace
{
class TagsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDefaultTagsAndLayerMasks(); }
    void TearDown() override { RegisterDefaultTagsAndLayerMasks(); }
};

struct NamedNumber
{
    uint32_t number;
    const char* name;
};

// Number 4 is absent on purpose: the round-trip test expects it to read as an empty name.
const NamedNumber kBuiltinTags[] = {
    {0, "Untagged"},   {1, "Respawn"}, {2, "Finish"},         {3, "EditorOnly"},
    {5, "MainCamera"}, {6, "Player"},  {7, "GameController"},
};

const NamedNumber kBuiltinLayers[] = {
    {0, "Default"},
    {1, "TransparentFX"},
    {2, "Ignore Raycast"},
    {4, "Water"},
};

TEST_F(TagsTest, EveryBuiltinTagRoundTrips)
{
    for (const NamedNumber& tag : kBuiltinTags)
    {
        EXPECT_EQ(tag.name, TagToString(tag.number));
        // The lookup gives a signed int, with -1 for a miss, so the unsigned table number is cast
        // to match.
        EXPECT_EQ(static_cast<int>(tag.number), StringToTag(tag.name));
    }
    EXPECT_EQ("", TagToString(4));
    EXPECT_EQ("", TagToString(8));
    EXPECT_EQ("", TagToString(kFirstUserTag));
}

TEST_F(TagsTest, EveryBuiltinLayerRoundTripsAndTheRestAreUnnamed)
{
    for (const NamedNumber& layer : kBuiltinLayers)
    {
        EXPECT_EQ(layer.name, LayerToString(layer.number));
        EXPECT_EQ(static_cast<int>(layer.number), StringToLayer(layer.name));
    }
    // Samples the gap at 3, the slots after the last builtin layer, and 31, the highest valid
    // index.
    const uint32_t unnamed[] = {3, 5, 6, 7, 8, 20, 31};
    for (uint32_t layer : unnamed)
        EXPECT_EQ("", LayerToString(layer)) << layer;
    EXPECT_EQ(0, GetDefaultLayer());
}

TEST_F(TagsTest, UnknownNamesAreMinusOne)
{
    // Matching is exact: case counts in "player" and so does the trailing space in "Untagged ".
    // The empty name is unknown too, so unnamed layers are not entered under it.
    const char* unknown[] = {"Enemy", "player", "", "Untagged "};
    for (const char* name : unknown)
    {
        EXPECT_EQ(-1, StringToTag(name)) << name;
        EXPECT_EQ(-1, StringToLayer(name)) << name;
    }
    // Tag names are not layer names and the reverse.
    EXPECT_EQ(-1, StringToLayer("Player"));
    EXPECT_EQ(-1, StringToTag("Water"));
}

TEST_F(TagsTest, LayerToStringRefusesNumbersOutsideTheTable)
{
    // 32 is the first index past the table. The values from 0x80000000 up would turn negative in a
    // signed comparison and slip under an upper bound.
    const uint32_t outside[] = {32, 33, 1000, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t layer : outside)
        EXPECT_EQ("", LayerToString(layer)) << layer;
    // A negative number from a script arrives as a large unsigned one.
    EXPECT_EQ("", LayerToString(static_cast<uint32_t>(-1)));
}

TEST_F(TagsTest, UserTagsAndLayersJoinTheTables)
{
    RegisterTag(kFirstUserTag, "Enemy");
    RegisterTag(kFirstUserTag + 1, "Pickup");
    RegisterLayer(9, "Terrain");

    EXPECT_EQ(20000, StringToTag("Enemy"));
    EXPECT_EQ(20001, StringToTag("Pickup"));
    EXPECT_EQ("Pickup", TagToString(20001));
    EXPECT_EQ(9, StringToLayer("Terrain"));
    EXPECT_EQ("Terrain", LayerToString(9));

    std::vector<std::string> names;
    GetUserTagNames(names);
    // The builtin tags are not part of this list, and the names come in the order of their
    // numbers.
    EXPECT_EQ(std::vector<std::string>({"Enemy", "Pickup"}), names);
}

TEST_F(TagsTest, DuplicateTagNameWarnsOnceAndKeepsTheFirstNumber)
{
    LogCapture log;
    RegisterTag(20000, "Enemy");
    RegisterTag(20001, "Enemy");

    EXPECT_EQ(1, log.CountExact("Default GameObject Tag: Enemy already registered", kWarning)) << log.Dump();
    // The total matters as well: number 20001 was free, so the name clash must be the sole entry.
    EXPECT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ(20000, StringToTag("Enemy"));
    EXPECT_EQ("Enemy", TagToString(20001));
}

TEST_F(TagsTest, DuplicateTagNumberWarnsAndKeepsTheFirstName)
{
    LogCapture log;
    RegisterTag(6, "Hero");

    EXPECT_EQ(1, log.CountExact("Default GameObject Tag for name: Hero already registered", kWarning)) << log.Dump();
    EXPECT_EQ(1u, log.Count()) << log.Dump();
    // Number to name keeps the first entry, here the builtin "Player".
    EXPECT_EQ("Player", TagToString(6));
    // The name itself was free, so it now leads to the taken number.
    EXPECT_EQ(6, StringToTag("Hero"));
}

TEST_F(TagsTest, EmptyTagNamesDoNotWarnAboutTheName)
{
    LogCapture log;
    RegisterTag(20000, "");
    RegisterTag(20001, "");
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    // The second empty name is dropped silently, and the lookup stays with the first number,
    // 20000.
    EXPECT_EQ(20000, StringToTag(""));
}

TEST_F(TagsTest, DuplicateLayerRegistrationsWarnWithTheirTexts)
{
    LogCapture log;
    // The name is taken but slot 9 is free, so the name keeps leading to 4 while 9 also reads as
    // "Water".
    RegisterLayer(9, "Water");
    EXPECT_EQ(1, log.CountExact("Default GameObject BitMask: Water already registered", kWarning)) << log.Dump();
    EXPECT_EQ(4, StringToLayer("Water"));
    EXPECT_EQ("Water", LayerToString(9));

    // Cleared so that the count below covers the next registration alone.
    log.Clear();
    // The opposite clash: slot 2 is taken and keeps its name, but the free name "Glass" now leads
    // to 2.
    RegisterLayer(2, "Glass");
    EXPECT_EQ(1, log.CountExact("Default GameObject BitMask for name: Glass already registered", kWarning))
        << log.Dump();
    EXPECT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ("Ignore Raycast", LayerToString(2));
    EXPECT_EQ(2, StringToLayer("Glass"));

    log.Clear();
    RegisterLayer(10, "");
    RegisterLayer(11, "");
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(TagsTest, RegisterDefaultsStartsAgainFromTheBuiltinSet)
{
    RegisterTag(20000, "Enemy");
    RegisterLayer(12, "Terrain");
    // This call must drop user entries from both directions of both tables, not just add the
    // builtin ones again.
    RegisterDefaultTagsAndLayerMasks();

    EXPECT_EQ(-1, StringToTag("Enemy"));
    EXPECT_EQ("", TagToString(20000));
    EXPECT_EQ(-1, StringToLayer("Terrain"));
    EXPECT_EQ("", LayerToString(12));
    EXPECT_EQ(6, StringToTag("Player"));
}

TEST(HighestBit, GivesTheIndexOfTheHighestSetBit)
{
    const struct
    {
        uint32_t value;
        // Zero has no set bit and gives -1. Lower bits do not matter: 768 is 512 + 256, so the
        // answer is bit 9, and 0x00F00000 has bits 20 to 23 set, so it is 23.
        int expected;
    } cases[] = {
        {0, -1},  {1, 0},   {2, 1},       {3, 1},        {15, 3},           {16, 4},           {255, 7},
        {256, 8}, {768, 9}, {0xFFFF, 15}, {0x10000, 16}, {0x00F00000u, 23}, {0x80000000u, 31}, {0xFFFFFFFFu, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, HighestBit(c.value)) << c.value;
    // The unsigned literal keeps the shift into bit 31 well defined.
    for (int bit = 0; bit < 32; bit++)
        EXPECT_EQ(bit, HighestBit(1u << bit));
}
} // namespace

} // namespace tags_tests
