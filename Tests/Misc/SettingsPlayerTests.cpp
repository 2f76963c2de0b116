/*
 * Checks the player settings alone: their defaults, the repair of empty or placeholder names, the
 * dirty mark left by a change, and the exact bytes and type tree they are stored as. Objects come
 * from Object::Produce, are changed through AsPlayer, and are then inspected directly or sent
 * through WriteNative and a reader. The default product name follows the engine's current
 * directory, so the tests that expect it hold a CurrentDirectory guard from before the settings
 * are produced until they end.
 */
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

namespace
{
// The cast is unchecked, so the object must have been produced with the PlayerSettings class ID.
PlayerSettings& AsPlayer(Object& object)
{
    return static_cast<PlayerSettings&>(object);
}

// The engine's current directory for the length of a test.
class CurrentDirectory
{
public:
    // The old directory is saved in the initializer list, which runs before the body switches to
    // the new one.
    explicit CurrentDirectory(const std::string& path)
        : m_Previous(File::GetCurrentDirectory())
    {
        File::SetCurrentDirectory(path);
    }
    // Runs on an early return from a failed ASSERT too, so later tests do not inherit the
    // directory.
    ~CurrentDirectory() { File::SetCurrentDirectory(m_Previous); }

private:
    std::string m_Previous;
};
} // namespace

TEST(PlayerSettings, StartsWithDefaults)
{
    // Set before the object is produced: the product name expected below, "Data", is the last part
    // of this path and would otherwise depend on where the tests run.
    CurrentDirectory data("/games/Board/Data");
    ObjectHandle settings(Object::Produce(ClassID(PlayerSettings)));
    const PlayerSettings& player = AsPlayer(*settings);
    // The literal, unlike ClassID, would catch a change of the number itself.
    EXPECT_EQ(129, settings->GetClassID());
    EXPECT_EQ("YourCompanyName", player.GetCompanyName());
    EXPECT_EQ("Data", player.GetProductName());
    EXPECT_EQ(1024, player.defaultScreenWidth);
    EXPECT_EQ(768, player.defaultScreenHeight);
    EXPECT_EQ(600, player.defaultWebScreenWidth);
    EXPECT_EQ(450, player.defaultWebScreenHeight);
    EXPECT_EQ(1, player.displayResolutionDialog);
    EXPECT_FALSE(player.defaultIsFullScreen);
    EXPECT_FALSE(player.useAlphaInDashboard);
    EXPECT_FALSE(player.GetRunInBackground());
    EXPECT_FALSE(player.captureSingleScreen);
    EXPECT_EQ(0, player.firstStreamedLevelWithResources);
    EXPECT_EQ(0, player.torvuRebuildLibraryVersion);
    // The only one of the three version fields with a default other than 0; it appears as 0x16 in
    // the stored bytes further down.
    EXPECT_EQ(22, player.torvuForwardCompatibleVersion);
    EXPECT_EQ(0, player.torvuStandardAssetsVersion);
    EXPECT_EQ("", player.GetAbsoluteURL());
    EXPECT_EQ("", player.GetSrcValue());
}

TEST(PlayerSettings, LoadingAndCheckingRepairTheNames)
{
    // Has to outlive both loops, since each repaired product name takes the last part of this
    // path.
    CurrentDirectory data("/games/Board/Data");
    const struct
    {
        const char* company;
        const char* product;
        const char* expectedCompany;
        const char* expectedProduct;
    } cases[] = {
        {"", "", "YourCompanyName", "Data"},
        {"Snow Co", "TorvuPlayer", "Snow Co", "Data"},
        {"Snow Co", "Downhill", "Snow Co", "Downhill"},
        // Only the exact placeholder is replaced.
        {"Snow Co", "torvuplayer", "Snow Co", "torvuplayer"},
        {" ", "TorvuPlayer ", " ", "TorvuPlayer "},
    };
    // The first pass repairs through AwakeFromLoad and the second through CheckConsistency; both
    // must give the same names for all five cases.
    for (int check = 0; check < 2; check++)
    {
        for (const auto& c : cases)
        {
            // Names the pass as well as the case, because each pair of names is tried twice.
            SCOPED_TRACE(std::string(check ? "CheckConsistency " : "AwakeFromLoad ") + c.company + "/" + c.product);
            // A new object for each case, so no name repaired earlier can carry over.
            ObjectHandle settings(Object::Produce(ClassID(PlayerSettings)));
            AsPlayer(*settings).SetCompanyName(c.company);
            AsPlayer(*settings).SetProductName(c.product);
            if (check)
                settings->CheckConsistency();
            else
                settings->AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(c.expectedCompany, AsPlayer(*settings).GetCompanyName());
            EXPECT_EQ(c.expectedProduct, AsPlayer(*settings).GetProductName());
        }
    }
}

TEST(PlayerSettings, AStoredEmptyCompanyNameReadsBackAsTheDefault)
{
    ObjectHandle stored(Object::Produce(ClassID(PlayerSettings)));
    // The new object starts with the default name, so it has to be emptied explicitly for the data
    // to hold an empty string.
    AsPlayer(*stored).SetCompanyName("");
    AsPlayer(*stored).SetProductName("Downhill");
    const Bytes data = WriteNative(*stored);

    ObjectHandle loaded(Object::Produce(ClassID(PlayerSettings)));
    ReadObjectFromVector(*loaded, data);
    // Reading fills in the fields and AwakeFromLoad repairs them, so the names are compared after
    // this call and not straight after the read.
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ("YourCompanyName", AsPlayer(*loaded).GetCompanyName());
    EXPECT_EQ("Downhill", AsPlayer(*loaded).GetProductName());
}

TEST(PlayerSettings, RunInBackgroundChangesOnlyTheStoredSwitch)
{
    ObjectHandle settings(Object::Produce(ClassID(PlayerSettings)));
    AsPlayer(*settings).SetProductName("Downhill");
    // SetProductName may have left a mark; with it cleared, the later check can only be met by
    // SetRunInBackground.
    settings->ClearDirtyMarksInternal();
    const Bytes before = WriteNative(*settings);

    AsPlayer(*settings).SetRunInBackground(true);
    EXPECT_TRUE(AsPlayer(*settings).GetRunInBackground());
    EXPECT_NE(0, settings->GetDirtyMarks());

    // Exactly one stored byte differs: the switch.
    const Bytes after = WriteNative(*settings);
    // Must hold before the loop, which indexes both buffers by the size of the first.
    ASSERT_EQ(before.size(), after.size());
    int differences = 0;
    for (size_t i = 0; i < before.size(); i++)
        differences += before[i] != after[i] ? 1 : 0;
    // The switch goes from 0 to 1 in a single byte, so a count of 2 or more would mean another
    // field changed with it.
    EXPECT_EQ(1, differences);
}

TEST(PlayerSettingsSerialization, StoresFieldsInOrderWithTheirFlags)
{
    ObjectHandle settings(Object::Produce(ClassID(PlayerSettings)));
    AsPlayer(*settings).SetCompanyName("Co");
    AsPlayer(*settings).SetProductName("Ride");
    AsPlayer(*settings).SetRunInBackground(true);
    AsPlayer(*settings).captureSingleScreen = true;
    // A string is its length, its characters and zeros up to a multiple of 4: "Co" takes 4 + 2 + 2
    // bytes, "Ride" 4 + 4 with no padding. Numbers have the low byte first, so 0x58 0x02 is
    // 0x0258, or 600. The two set flags are the third and fourth, runInBackground and
    // captureSingleScreen, and three zeros pad the five flags to 8 bytes. The last row holds the
    // three versions, with 22 in the middle.
    EXPECT_EQ(PrintBytes({0x02, 0x00, 0x00, 0x00, 'C',  'o',  0x00, 0x00, // companyName, aligned
                          0x04, 0x00, 0x00, 0x00, 'R',  'i',  'd',  'e',  // productName
                          0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, // 1024, 768
                          0x58, 0x02, 0x00, 0x00, 0xc2, 0x01, 0x00, 0x00, // 600, 450
                          0x01, 0x00, 0x00, 0x00,                         // displayResolutionDialog
                          0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, // five flags, aligned
                          0x00, 0x00, 0x00, 0x00,                         // firstStreamedLevelWithResources
                          0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
              PrintBytes(WriteNative(*settings)));

    TypeTree tree;
    // Nodes are numbered parent first, then children, so each string takes four indices and
    // defaultScreenWidth gets 9. A string has no fixed size, which is why both names and the root
    // report -1. Of the five bools, only m_ReservedFlag, the one that padding follows, has flags
    // other than 0.
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ(
        "PlayerSettings Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{2}, MetaFlags{0x8000}\n"
        "  string companyName // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0xc000}\n"
        "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
        "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
        "      char data // ByteSize{1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
        "  string productName // ByteSize{-1}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0xc000}\n"
        "    Array Array // ByteSize{-1}, Index{6}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
        "      SInt32 size // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
        "      char data // ByteSize{1}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
        "  int defaultScreenWidth // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "  int defaultScreenHeight // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "  int defaultWebScreenWidth // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "  int defaultWebScreenHeight // ByteSize{4}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "  int displayResolutionDialog // ByteSize{4}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
        "  bool defaultIsFullScreen // ByteSize{1}, Index{14}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
        "  bool useAlphaInDashboard // ByteSize{1}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
        "  bool runInBackground // ByteSize{1}, Index{16}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
        "  bool captureSingleScreen // ByteSize{1}, Index{17}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
        "  bool m_ReservedFlag // ByteSize{1}, Index{18}, IsArray{0}, Version{1}, MetaFlags{0x4000}\n"
        "  int firstStreamedLevelWithResources // ByteSize{4}, Index{19}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
        "  int torvuRebuildLibraryVersion // ByteSize{4}, Index{20}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
        "  int torvuForwardCompatibleVersion // ByteSize{4}, Index{21}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
        "  int torvuStandardAssetsVersion // ByteSize{4}, Index{22}, IsArray{0}, Version{1}, MetaFlags{0x1}\n",
        tree.DebugString());
}

TEST(PlayerSettingsSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase c;
    c.name = "PlayerSettings";
    c.classID = ClassID(PlayerSettings);
    // Each value set here differs from the default, so a field that a reader skipped would keep a
    // visibly different value. captureSingleScreen is the one stored field left alone.
    c.make = []
    {
        PlayerSettings* settings = static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings)));
        settings->SetCompanyName("Snow Company");
        settings->SetProductName("Downhill");
        settings->defaultScreenWidth = 480;
        settings->defaultScreenHeight = 320;
        settings->defaultWebScreenWidth = 1;
        settings->defaultWebScreenHeight = 2;
        settings->displayResolutionDialog = 0;
        settings->defaultIsFullScreen = true;
        settings->useAlphaInDashboard = true;
        settings->SetRunInBackground(true);
        settings->m_ReservedFlag = true;
        settings->firstStreamedLevelWithResources = 3;
        settings->torvuRebuildLibraryVersion = 7;
        // One above the default of 22, so a copy that merely kept its default fails the comparison
        // with 23.
        settings->torvuForwardCompatibleVersion = 23;
        settings->torvuStandardAssetsVersion = 9;
        return settings;
    };
    // Names are compared with the original, but the switch and the version with literals, which
    // also fails if original and copy share the same wrong value.
    c.expectSame = [](Object& original, Object& copy)
    {
        EXPECT_EQ(AsPlayer(original).GetCompanyName(), AsPlayer(copy).GetCompanyName());
        EXPECT_EQ(AsPlayer(original).GetProductName(), AsPlayer(copy).GetProductName());
        EXPECT_TRUE(AsPlayer(copy).GetRunInBackground());
        EXPECT_EQ(23, AsPlayer(copy).torvuForwardCompatibleVersion);
    };
    ExpectRoundTrips(c);
}
