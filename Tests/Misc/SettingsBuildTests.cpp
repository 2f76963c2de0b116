/*
 * Tests the build settings: packing a version text into a number, the level list with its file
 * names and lookup, and the stored form. Most level tests go through MakeLoadedBuildSettings,
 * which fills an object and then wakes it as if it had been read from disk. The stored data holds
 * the levels, five flags and the version text. The level files and the packed version are not in
 * it, so they have to be derived again after a read.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

namespace
{
// The cast is unchecked, so the object must really be a BuildSettings.
BuildSettings& AsBuild(Object& object)
{
    return static_cast<BuildSettings&>(object);
}

// AwakeFromLoad comes last because it works on the values the setters stored. For an empty list it
// adds one level with an empty name.
ObjectHandle MakeLoadedBuildSettings(const std::vector<std::string>& levels, const std::string& version = "1.6.0")
{
    ObjectHandle settings(Object::Produce(ClassID(BuildSettings)));
    AsBuild(*settings).SetLevels(levels);
    AsBuild(*settings).SetVersion(version);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    return settings;
}
} // namespace

TEST(BuildSettingsVersion, PacksVersionTexts)
{
    // Read the packed number as hex digits: two for the major version, one each for minor, patch
    // and type, and three for the revision. "2.1.2f3" gives 02, 1, 2, 8, 003. The digits are
    // decimal, so major 19 is 0x19. The type codes are 2 for d, 4 for a, 6 for b and 8 for f or r,
    // in either case. Empty text gives 0 as a whole, without the release code 8 that "3" gets.
    const struct
    {
        const char* text;
        uint32_t packed;
    } cases[] = {
        {"1.6.0", 0x01608000u},
        {"2.1.2f3", 0x02128003u},
        {"1.5.0b12", 0x01506012u},
        {"10.0.0", 0x10008000u},
        {"19.0.0", 0x19008000u},
        {"", 0u},
        // Missing parts count as 0, a missing type as a release.
        {"3", 0x03008000u},
        {"3.", 0x03008000u},
        {"2.1", 0x02108000u},
        {"2.1.", 0x02108000u},
        // A letter where a dot is expected starts the type.
        {"2a1", 0x02004001u},
        {"2.1d5", 0x02102005u},
        {"2.1.0R2", 0x02108002u},
        {"2.1.0F2", 0x02108002u},
        {"2.1.0A2", 0x02104002u},
        {"2.1.0D2", 0x02102002u},
        {"2.1.0B2", 0x02106002u},
        // An unknown type letter has code 0.
        {"2.1.0x7", 0x02100007u},
        // At most three revision digits are read.
        {"1.0.0f1234", 0x01008123u},
        {"12.3.4b567", 0x12346567u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.packed, static_cast<uint32_t>(GetNumericVersion(c.text)));
    }
}

TEST(BuildSettingsVersion, StrayCharactersStayInsideTheirOwnDigit)
{
    // Characters below '0' would make negative digits; each field must still
    // hold a single decimal digit and leave the others alone.
    const char* const texts[] = {"1.-.0", "-", "1.0.0f-/", "1.6.0f\x01\x02\x03", "\xff.\xff.\xff"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const uint32_t packed = static_cast<uint32_t>(GetNumericVersion(text));
        // Nibbles count from the lowest: 0 to 2 are the revision, 3 the type, 4 the patch, 5 the
        // minor and 6 and 7 the major version.
        for (int nibble = 0; nibble < 8; nibble++)
        {
            if (nibble == 3)
                continue; // the type code
            EXPECT_LE((packed >> (nibble * 4)) & 0xFu, 9u) << "nibble " << nibble;
        }
    }
    // The mask leaves out nibble 5, the minor digit, because that is where the stray '-' was read.
    // All the other digits must be those of "1.0.0".
    EXPECT_EQ(0x01008000u, static_cast<uint32_t>(GetNumericVersion("1.-.0")) & 0xFF0FFFFFu);
}

TEST(BuildSettings, StartsWithDefaults)
{
    // AwakeFromLoad is not called here, so the level list is still empty and the count is 0. The
    // packed version is set even so.
    ObjectHandle settings(Object::Produce(ClassID(BuildSettings)));
    const BuildSettings& build = AsBuild(*settings);
    EXPECT_EQ(141, settings->GetClassID());
    EXPECT_EQ("1.6.0", build.GetVersion());
    EXPECT_EQ(0x01608000, build.GetNumericVersion());
    EXPECT_TRUE(build.IsDebugBuild());
    EXPECT_EQ(0, build.GetLevelCount());
    EXPECT_TRUE(build.GetLevelFiles().empty());
    for (int i = 0; i < BuildSettings::kReservedFlagCount; i++)
        EXPECT_TRUE(build.GetReservedFlag(i));
}

TEST(BuildSettings, LevelFilesFollowTheLevelList)
{
    ObjectHandle settings =
        MakeLoadedBuildSettings({"Assets/Menu.scene", "Assets/Levels/Mountain.scene", "Hill"}, "2.1.2f3");
    const BuildSettings& build = AsBuild(*settings);
    EXPECT_EQ(3, build.GetLevelCount());
    EXPECT_EQ(0x02128003, build.GetNumericVersion());

    // The first level is stored in "mainData" and level n in "level" followed by n - 1, so index 2
    // is "level1". The name is the path without folders and extension. An index below 0 or past
    // the end gives empty strings.
    const struct
    {
        int index;
        const char* path;
        const char* name;
    } cases[] = {
        {0, "mainData", "Menu"}, {1, "level0", "Mountain"}, {2, "level1", "Hill"}, {3, "", ""}, {-1, "", ""},
        {1000, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.path, build.GetLevelPathName(c.index));
        EXPECT_EQ(c.name, build.GetLevelName(c.index));
    }
}

TEST(BuildSettings, FindsLevelsByBareNameIgnoringCase)
{
    ObjectHandle settings = MakeLoadedBuildSettings(
        {"Assets/Menu.scene", "Assets/Levels/Mountain.scene", "Other/mountain.unity", "Valley", "a.b/Run.x.scene"});
    const BuildSettings& build = AsBuild(*settings);

    // Only the stored path is reduced to its bare name, never the query, so "Menu.scene" finds
    // nothing. Just the last extension is cut: "a.b/Run.x.scene" becomes "Run.x".
    // "Other/mountain.unity" cannot be reached by name, because index 1 matches first.
    const struct
    {
        const char* name;
        int index;
    } cases[] = {
        {"Menu", 0},    {"menu", 0},  {"MOUNTAIN", 1}, // the first match wins
        {"Valley", 3},  {"Run.x", 4}, {"Assets/Menu.scene", -1}, {"Menu.scene", -1},
        {"Levels", -1}, {"", -1},     {"Nowhere", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.index, build.GetLevelIndex(c.name));
    }
}

TEST(BuildSettings, AnEmptyLevelListStillHasTheFirstLevel)
{
    ObjectHandle settings = MakeLoadedBuildSettings({});
    const BuildSettings& build = AsBuild(*settings);
    EXPECT_EQ(1, build.GetLevelCount());
    EXPECT_EQ("mainData", build.GetLevelPathName(0));
    EXPECT_EQ("", build.GetLevelName(0));
    EXPECT_EQ("", build.GetLevelPathName(1));
    // The added level has an empty name, so an empty query finds it. In a list without such a
    // level the same query gives -1.
    EXPECT_EQ(0, build.GetLevelIndex(""));
    EXPECT_EQ(std::vector<std::string>(1, std::string()), build.GetLevels());
}

TEST(BuildSettingsSerialization, StoresLevelsFlagsAndVersion)
{
    ObjectHandle settings = MakeLoadedBuildSettings({"Ab"}, "2.1");
    // The flags start out true, so clearing the middle one shows their order in the bytes: 01 01
    // 00 01 01. With three bytes of padding they take 8, and the stored version is the text "2.1"
    // and not its packed number.
    AsBuild(*settings).SetReservedFlag(2, false);
    // The list as loaded, before AwakeFromLoad added anything, is what is stored.
    EXPECT_EQ(PrintBytes({0x01, 0x00, 0x00, 0x00,                         // one level
                          0x02, 0x00, 0x00, 0x00, 'A',  'b',  0x00, 0x00, // "Ab", aligned
                          0x01, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, // five flags, aligned
                          0x03, 0x00, 0x00, 0x00, '2',  '.',  '1',  0x00}),
              PrintBytes(WriteNative(*settings)));

    TypeTree tree;
    // The flag 0x4000 sits where the bytes above are padded to four: on the character array of
    // each string and on the last of the five flags. The nodes that contain such a node carry
    // 0x8000.
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ("BuildSettings Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{2}, MetaFlags{0x8000}\n"
              "  vector levels // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x8000}\n"
              "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "      string data // ByteSize{-1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "        Array Array // ByteSize{-1}, Index{5}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
              "          SInt32 size // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "          char data // ByteSize{1}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "  bool m_ReservedFlag0 // ByteSize{1}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  bool m_ReservedFlag1 // ByteSize{1}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  bool m_ReservedFlag2 // ByteSize{1}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  bool m_ReservedFlag3 // ByteSize{1}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  bool m_ReservedFlag4 // ByteSize{1}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x4000}\n"
              "  string m_Version // ByteSize{-1}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "    Array Array // ByteSize{-1}, Index{14}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
              "      SInt32 size // ByteSize{4}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "      char data // ByteSize{1}, Index{16}, IsArray{0}, Version{1}, MetaFlags{0x1}\n",
              tree.DebugString());
}

TEST(BuildSettingsSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase c;
    c.name = "BuildSettings";
    c.classID = ClassID(BuildSettings);
    c.make = []
    {
        // The levels, version and flags differ from a new object's defaults, so a reader that
        // skips one of them is caught. release() keeps the handle from deleting the object on
        // return.
        ObjectHandle settings = MakeLoadedBuildSettings({"Assets/Menu.scene", "Assets/Ride.scene"}, "2.1.2f3");
        AsBuild(*settings).SetReservedFlag(0, false);
        AsBuild(*settings).SetReservedFlag(4, false);
        return settings.release();
    };
    c.expectSame = [](Object& original, Object& copy)
    {
        // The copy has only its stored fields until this call, so without it the level files would
        // not match.
        copy.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(AsBuild(original).GetLevels(), AsBuild(copy).GetLevels());
        EXPECT_EQ(AsBuild(original).GetLevelFiles(), AsBuild(copy).GetLevelFiles());
        EXPECT_EQ(AsBuild(original).GetNumericVersion(), AsBuild(copy).GetNumericVersion());
        for (int i = 0; i < BuildSettings::kReservedFlagCount; i++)
            EXPECT_EQ(AsBuild(original).GetReservedFlag(i), AsBuild(copy).GetReservedFlag(i));
    };
    ExpectRoundTrips(c);
}
