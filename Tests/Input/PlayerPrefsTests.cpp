/*
 * Tests the player preferences: typed values held in memory, written to a text file by Sync and
 * read back after Reload. A value of one type can be read as another by way of its text form, and
 * that must give the same answers before and after a trip through the file. Further tests cover
 * the file's exact content, failed writes, damaged files and the choice of folder. The store is
 * process-wide, so the fixture points it at a temporary folder and puts the old one back.
 */
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerPrefsFile.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
// The store pointed at a folder of the test's own.
class PlayerPrefsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = PlayerPrefs::GetStoreFolder();
        // Nothing creates this subfolder beforehand; the first Sync has to.
        PlayerPrefs::SetStoreFolder(m_Folder / "Product");
    }

    void TearDown() override { PlayerPrefs::SetStoreFolder(m_Previous); }

    // Writes, forgets everything and reads the file again, as a restart does.
    void Restart()
    {
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(PlayerPrefs::Sync());
        PlayerPrefs::Reload();
    }

    TempFolder m_Folder;
    std::string m_Previous;
};

// Picks the setter that Store calls and with it the one value field of a case that counts; the
// other value fields are fillers.
enum StoredAs
{
    kAsInt,
    kAsFloat,
    kAsString
};

// One stored value and the three readings expected from it, whatever type it was stored as.
struct ConversionCase
{
    const char* what;
    StoredAs storedAs;
    int intValue;
    float floatValue;
    const char* stringValue;
    int expectedInt;
    float expectedFloat;
    const char* expectedString;
};

void Store(const std::string& key, const ConversionCase& c)
{
    switch (c.storedAs)
    {
    case kAsInt: EXPECT_TRUE(PlayerPrefs::SetInt(key, c.intValue)); break;
    case kAsFloat: EXPECT_TRUE(PlayerPrefs::SetFloat(key, c.floatValue)); break;
    case kAsString: EXPECT_TRUE(PlayerPrefs::SetString(key, c.stringValue)); break;
    }
}

// Reading across types goes through the text. 1e10F is kept as "1e+10", and the int reading stops
// at the first character that isn't a digit, giving 1. In "  -3.5e1x" the int reading ends at the
// point with -3, while the float reading takes the exponent too and gives -35. The largest int
// reads as 2147483648.0F because a float can't hold 2147483647 exactly.
const ConversionCase kConversions[] = {
    {"int", kAsInt, 42, 0, "", 42, 42.0F, "42"},
    {"negative int", kAsInt, -7, 0, "", -7, -7.0F, "-7"},
    {"largest int", kAsInt, 2147483647, 0, "", 2147483647, 2147483648.0F, "2147483647"},
    {"int read as float", kAsInt, 3, 0, "", 3, 3.0F, "3"},
    {"float read as int", kAsFloat, 0, 1.75F, "", 1, 1.75F, "1.75"},
    {"negative float read as int", kAsFloat, 0, -2.5F, "", -2, -2.5F, "-2.5"},
    {"float keeps every bit", kAsFloat, 0, 0.1F, "", 0, 0.1F, "0.1"},
    {"whole float", kAsFloat, 0, 3.0F, "", 3, 3.0F, "3"},
    {"large float reads its leading digits", kAsFloat, 0, 1e10F, "", 1, 1e10F, "1e+10"},
    {"text without a number", kAsString, 0, 0, "abc", 0, 0.0F, "abc"},
    {"text with a leading number", kAsString, 0, 0, "12abc", 12, 12.0F, "12abc"},
    {"blanks and a sign", kAsString, 0, 0, "  -3.5e1x", -3, -35.0F, "  -3.5e1x"},
    {"plus sign", kAsString, 0, 0, "+8", 8, 8.0F, "+8"},
    {"an int past the range is clamped", kAsString, 0, 0, "99999999999", 2147483647, 99999999999.0F, "99999999999"},
    {"and below it", kAsString, 0, 0, "-99999999999", -2147483647 - 1, -99999999999.0F, "-99999999999"},
    {"a float past the range", kAsString, 0, 0, "1e99", 1, std::numeric_limits<float>::infinity(), "1e99"},
    {"empty text", kAsString, 0, 0, "", 0, 0.0F, ""},
    {"text with tabs, newlines and backslashes", kAsString, 0, 0, "a\tb\nc\\d\re", 0, 0.0F, "a\tb\nc\\d\re"},
    {"UTF-8 text", kAsString, 0, 0,
     "Gr\xc3\xbc\xc3\x9f"
     "e",
     0, 0.0F,
     "Gr\xc3\xbc\xc3\x9f"
     "e"},
};

// The defaults 555 and "default" occur nowhere among the expected values, so a reading that fell
// back to its default would fail.
void ExpectConversions(const std::string& key, const ConversionCase& c)
{
    EXPECT_TRUE(PlayerPrefs::HasKey(key));
    EXPECT_EQ(c.expectedInt, PlayerPrefs::GetInt(key, 555));
    EXPECT_EQ(c.expectedFloat, PlayerPrefs::GetFloat(key, 555.0F));
    EXPECT_EQ(c.expectedString, PlayerPrefs::GetString(key, "default"));
}
} // namespace

TEST_F(PlayerPrefsStore, ValuesReadAcrossTypesBeforeAndAfterARestart)
{
    // All cases are stored together under numbered keys, so one restart covers the whole table.
    for (size_t i = 0; i < sizeof(kConversions) / sizeof(kConversions[0]); i++)
        Store("key " + std::to_string(i), kConversions[i]);
    for (int pass = 0; pass < 2; pass++)
    {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after a restart");
        for (size_t i = 0; i < sizeof(kConversions) / sizeof(kConversions[0]); i++)
        {
            SCOPED_TRACE(kConversions[i].what);
            ExpectConversions("key " + std::to_string(i), kConversions[i]);
        }
        // Between the passes everything is written and read again, so the second pass checks
        // escaping and number formatting in the file.
        if (pass == 0)
            Restart();
    }
}

TEST_F(PlayerPrefsStore, MissingKeysGiveTheDefault)
{
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    EXPECT_EQ(17, PlayerPrefs::GetInt("missing", 17));
    EXPECT_EQ(2.5F, PlayerPrefs::GetFloat("missing", 2.5F));
    EXPECT_EQ("fallback", PlayerPrefs::GetString("missing", "fallback"));
    // Without a default argument, a missing key gives 0 or an empty string.
    EXPECT_EQ(0, PlayerPrefs::GetInt("missing"));
    EXPECT_EQ("", PlayerPrefs::GetString("missing"));
}

// A key holds one value of one type; setting another type replaces it instead of adding a second
// entry.
TEST_F(PlayerPrefsStore, SettingAnotherTypeReplacesTheValue)
{
    PlayerPrefs::SetString("k", "text");
    PlayerPrefs::SetInt("k", 5);
    EXPECT_EQ("5", PlayerPrefs::GetString("k"));
    PlayerPrefs::SetFloat("k", 0.5F);
    // The text is now "0.5", and its leading digits give 0.
    EXPECT_EQ(0, PlayerPrefs::GetInt("k"));
    EXPECT_EQ(0.5F, PlayerPrefs::GetFloat("k"));
    Restart();
    EXPECT_EQ("0.5", PlayerPrefs::GetString("k"));
}

TEST_F(PlayerPrefsStore, DeletedKeysAreGoneAfterARestart)
{
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    // An empty key is valid and has to survive the file like the others.
    PlayerPrefs::SetInt("", 3);
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey(""));
    // The restart shows that a deletion reaches the file, not just the memory.
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(2, PlayerPrefs::GetInt("b"));
    EXPECT_EQ(3, PlayerPrefs::GetInt(""));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
    // Syncing an emptied store has to overwrite the old file, or "b" would return here.
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsStore, UnsyncedChangesAreLostOnARestart)
{
    PlayerPrefs::SetInt("kept", 1);
    Restart();
    PlayerPrefs::SetInt("lost", 2);
    // Reload without Sync drops what is in memory, so only what the earlier restart wrote is left.
    PlayerPrefs::Reload();
    EXPECT_TRUE(PlayerPrefs::HasKey("kept"));
    EXPECT_FALSE(PlayerPrefs::HasKey("lost"));
}

TEST_F(PlayerPrefsStore, TheFileIsTypedTextReplacedWhole)
{
    // Set in a different order from the file's: there the keys are sorted by byte value, capitals
    // before lower-case letters.
    PlayerPrefs::SetInt(kGraphicsQuality, 3);
    PlayerPrefs::SetInt(kResolutionWidth, 480);
    PlayerPrefs::SetFloat("volume", 0.75F);
    PlayerPrefs::SetString("name\tx", "a\\b\n");
    ASSERT_TRUE(PlayerPrefs::Sync());
    EXPECT_EQ(m_Folder / "Product/playerprefs", PlayerPrefs::GetStorePath());
    // A header line, then one line per key with type letter, key and value separated by tabs.
    // Tabs, newlines and backslashes inside keys and values are written as escapes, so they can't
    // be taken for separators.
    EXPECT_EQ("TorvuPlayerPrefs 1\n"
              "i\tScreenmanager Resolution Width\t480\n"
              "i\tTorvuGraphicsQuality\t3\n"
              "s\tname\\tx\ta\\\\b\\n\n"
              "f\tvolume\t0.75\n",
              TempFolder::ReadFile(PlayerPrefs::GetStorePath()));
    // Only the file is left behind: the temporary one was renamed over it.
    EXPECT_EQ("playerprefs", TempFolder::ListFolder(m_Folder / "Product"));

    struct stat info;
    ASSERT_EQ(0, stat(PlayerPrefs::GetStorePath().c_str(), &info));
    // Only the owner may read and write the file. The mask removes the file type bits from
    // st_mode.
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    PlayerPrefs::SetInt(kGraphicsQuality, 1);
    // The second Sync replaces a file that already exists, and again no temporary file may stay
    // behind.
    ASSERT_TRUE(PlayerPrefs::Sync());
    EXPECT_EQ("playerprefs", TempFolder::ListFolder(m_Folder / "Product"));
    PlayerPrefs::Reload();
    EXPECT_EQ(1, PlayerPrefs::GetInt(kGraphicsQuality));
}

TEST_F(PlayerPrefsStore, AFailedSyncLeavesTheOldFile)
{
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Sync());
    const std::string before = TempFolder::ReadFile(PlayerPrefs::GetStorePath());

    // A folder where the temporary file should go makes the write fail.
    const std::string temporary = PlayerPrefs::GetStorePath() + ".tmp-" + std::to_string(static_cast<long>(getpid()));
    // The name has to match the one Sync builds, including the process id. A folder of that name
    // can't be opened as a file for writing.
    ASSERT_EQ(0, mkdir(temporary.c_str(), 0700));
    PlayerPrefs::SetInt("a", 2);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Sync());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(kError, log.Entries()[0].mode);
    EXPECT_TRUE(log.Contains("The player preferences can't be saved")) << log.Dump();
    // The new content goes to the temporary file first, so a failure there leaves the old file
    // untouched, byte for byte.
    EXPECT_EQ(before, TempFolder::ReadFile(PlayerPrefs::GetStorePath()));
    rmdir(temporary.c_str());
}

TEST_F(PlayerPrefsStore, UnreadableLinesAreDroppedWithAWarning)
{
    // This folder already exists, so the file can be written by hand before any Sync.
    PlayerPrefs::SetStoreFolder(m_Folder.Path());
    // Four lines are bad: text after the number, an unknown type letter, an unknown escape and a
    // missing value. The blank line at the end isn't counted, and the good line after the bad ones
    // is still read.
    TempFolder::WriteFile(PlayerPrefs::GetStorePath(), "TorvuPlayerPrefs 1\n"
                                                       "i\tgood\t12\n"
                                                       "i\tbad int\t12x\n"
                                                       "x\tbad type\t1\n"
                                                       "s\tbad escape\t\\q\n"
                                                       "s\tno value\n"
                                                       "f\tgood float\t-0.5\n"
                                                       "\n");
    // Created after the folder is set and still in time, because the file is read only on the
    // first access to a value.
    LogCapture log;
    EXPECT_EQ(12, PlayerPrefs::GetInt("good"));
    EXPECT_EQ(-0.5F, PlayerPrefs::GetFloat("good float"));
    EXPECT_FALSE(PlayerPrefs::HasKey("bad int"));
    EXPECT_FALSE(PlayerPrefs::HasKey("no value"));
    // One warning covers all four lines.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(kWarning, log.Entries()[0].mode);
    EXPECT_TRUE(log.Contains("have 4 lines that can't be read")) << log.Dump();
}

TEST_F(PlayerPrefsStore, AFileOfAnotherFormatStartsEmpty)
{
    PlayerPrefs::SetStoreFolder(m_Folder.Path());
    // The second line would be valid by itself, but without the right header nothing in the file
    // is used.
    TempFolder::WriteFile(PlayerPrefs::GetStorePath(), "<plist>\ni\tx\t1\n");
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    EXPECT_EQ(1u, log.Count());
    EXPECT_TRUE(log.Contains("are not in a known format")) << log.Dump();
}

TEST(PlayerPrefsFolder, FollowsTheConfigFolderAndTheProductName)
{
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // The values are copied because a later setenv or unsetenv may invalidate the pointer from
    // getenv. After that the pointer only tells whether the variable was set.
    const std::string saved = savedConfig != nullptr ? savedConfig : "";
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome != nullptr ? savedHome : "";
    const char* savedRun = std::getenv("TORVU_PREFS_DIR");
    const std::string run = savedRun != nullptr ? savedRun : "";
    // This variable takes priority over the config folder and would hide what is tested here.
    unsetenv("TORVU_PREFS_DIR");

    setenv("XDG_CONFIG_HOME", "/config/here", 1);
    EXPECT_EQ("/config/here/My Game", PlayerPrefs::GetDefaultStoreFolder("My Game"));
    // A product name is always exactly one folder.
    EXPECT_EQ("/config/here/a_b", PlayerPrefs::GetDefaultStoreFolder("a/b"));
    // ".." would lead out of the config folder and an empty name would add no folder, so both are
    // replaced by a fixed name.
    EXPECT_EQ("/config/here/TorvuPlayer", PlayerPrefs::GetDefaultStoreFolder(".."));
    EXPECT_EQ("/config/here/TorvuPlayer", PlayerPrefs::GetDefaultStoreFolder(""));

    // Relative values are not used.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // With XDG_CONFIG_HOME relative or unset, the folder falls back to .config under HOME.
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ("/home/player/.config/Game", PlayerPrefs::GetDefaultStoreFolder("Game"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ("/home/player/.config/Game", PlayerPrefs::GetDefaultStoreFolder("Game"));

    // No else is needed here or for TORVU_PREFS_DIR, since the test has already unset both. HOME
    // was set above and has to be removed again if it was missing before.
    if (savedConfig != nullptr)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    if (savedHome != nullptr)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
    if (savedRun != nullptr)
        setenv("TORVU_PREFS_DIR", run.c_str(), 1);
}

TEST(PlayerPrefsFolder, RunFolderSettingWinsOverTheConfigFolder)
{
    const char* savedRun = std::getenv("TORVU_PREFS_DIR");
    const std::string run = savedRun != nullptr ? savedRun : "";
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string config = savedConfig != nullptr ? savedConfig : "";
    // A known config folder makes the fallback result predictable on every machine.
    setenv("XDG_CONFIG_HOME", "/config/here", 1);

    // An absolute path is used exactly as given, with no product folder added. A relative, empty
    // or unset value falls back to the config folder plus the product name.
    const struct
    {
        const char* value; // nullptr: unset
        const char* expected;
    } cases[] = {
        {"/tmp/run-prefs", "/tmp/run-prefs"},
        {"relative/prefs", "/config/here/Game"},
        {"", "/config/here/Game"},
        {nullptr, "/config/here/Game"},
    };
    for (const auto& test : cases)
    {
        if (test.value != nullptr)
            setenv("TORVU_PREFS_DIR", test.value, 1);
        else
            unsetenv("TORVU_PREFS_DIR");
        EXPECT_EQ(test.expected, PlayerPrefs::GetDefaultStoreFolder("Game")) << (test.value ? test.value : "unset");
    }

    if (savedRun != nullptr)
        setenv("TORVU_PREFS_DIR", run.c_str(), 1);
    else
        unsetenv("TORVU_PREFS_DIR");
    if (savedConfig != nullptr)
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(PlayerPrefsText, IntAndFloatParsingOfText)
{
    // Both parsers skip leading blanks and read as far as the text makes a number; with none they
    // give 0. The int parser stops at a point or exponent, so "1e3" is 1 as int and 1000 as float.
    // An unfinished exponent as in "1e+" is left out, and "0x1A" ends at the x with 0. "1e-99" is
    // too small for a float and becomes 0.
    const struct
    {
        const char* text;
        int expectedInt;
        float expectedFloat;
    } cases[] = {
        {"", 0, 0.0F},
        {"   ", 0, 0.0F},
        {"-", 0, 0.0F},
        {".5", 0, 0.5F},
        {"5.", 5, 5.0F},
        {"1e3", 1, 1000.0F},
        {"1e", 1, 1.0F},
        {"1e+", 1, 1.0F},
        {"-0", 0, -0.0F},
        {"\t\n 42", 42, 42.0F},
        {"0x1A", 0, 0.0F},
        {"1e-99", 1, 0.0F},
        {"inf", 0, std::numeric_limits<float>::infinity()},
        {"-inf", 0, -std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expectedInt, PlayerPrefTextToInt(c.text));
        EXPECT_EQ(c.expectedFloat, PlayerPrefTextToFloat(c.text));
    }
    // Kept out of the table because NaN never compares equal, not even to itself.
    EXPECT_TRUE(std::isnan(PlayerPrefTextToFloat("nan")));
}
