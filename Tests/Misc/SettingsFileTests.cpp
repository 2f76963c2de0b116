/*
 * Writes player, build and quality settings into one serialized file in memory, reopens those
 * bytes as "mainData" and checks that the values survive. The single test runs once for each byte
 * order, with the preference store cleared before and after. Its objects are filled first, then
 * written under fixed file IDs, then read back through ReadBack, which also runs AwakeFromLoad on
 * what it gets.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

namespace
{
// File IDs of the settings in "mainData": the manager slot plus one.
const int kPlayerSettingsFileID = 1;
const int kBuildSettingsFileID = 12;
const int kQualitySettingsFileID = 14;

class SettingsFile : public ::testing::TestWithParam<SerializedFileWriter::ByteOrder>
{
protected:
    // A stored quality preference wins over the level in a file, so one left behind by another
    // test would change what the quality settings load.
    void SetUp() override { PlayerPrefs::DeleteAll(); }
    void TearDown() override { PlayerPrefs::DeleteAll(); }

    ObjectHandle ReadBack(SerializedFile& file, int fileID)
    {
        // Static, so the IDs stay distinct across both byte orders: the first object gets 300002,
        // the next 300004.
        static int nextInstanceID = 300000;
        nextInstanceID += 2;
        ObjectHandle object(file.ReadObject(fileID, nextInstanceID, kCreateObjectDefault));
        // A null object goes back to the caller, whose ASSERT_NE ends the test before it is used.
        if (object)
            object->AwakeFromLoad(kDidLoadFromDisk);
        return object;
    }
};
} // namespace

TEST_P(SettingsFile, GlobalSettingsReadBackFromAWrittenFile)
{
    ObjectHandle player(Object::Produce(ClassID(PlayerSettings)));
    PlayerSettings& playerSettings = static_cast<PlayerSettings&>(*player);
    playerSettings.SetCompanyName("Snow Company");
    playerSettings.SetProductName("Downhill");
    playerSettings.SetRunInBackground(true);
    playerSettings.torvuForwardCompatibleVersion = 31;

    ObjectHandle build(Object::Produce(ClassID(BuildSettings)));
    BuildSettings& buildSettings = static_cast<BuildSettings&>(*build);
    buildSettings.SetLevels({"Assets/Menu.scene", "Assets/Mountain.scene", "Assets/Results.scene"});
    buildSettings.SetVersion("2.1.2f3");
    buildSettings.SetReservedFlag(1, false);

    ObjectHandle quality(Object::Produce(ClassID(QualitySettings)));
    QualitySettings& qualitySettings = static_cast<QualitySettings&>(*quality);
    qualitySettings.SetCurrentIndex(1);
    // Written through the reference, so 3 is kept as it is until CheckConsistency at the end of
    // the test turns it into 2.
    qualitySettings.GetQualityForIndex(1).blendWeights = 3;
    qualitySettings.GetQualityForIndex(6).shadowDistance = 75.0F;
    // SetCurrentIndex(1) above also stored a preference. Left in place, it would supply level 1 on
    // loading even if the file held another level.
    PlayerPrefs::DeleteAll();

    SerializedFileWriter writer;
    ASSERT_EQ(kPlayerSettingsFileID, writer.AddObject(*player, kPlayerSettingsFileID));
    ASSERT_EQ(kBuildSettingsFileID, writer.AddObject(*build, kBuildSettingsFileID));
    ASSERT_EQ(kQualitySettingsFileID, writer.AddObject(*quality, kQualitySettingsFileID));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("mainData", bytes.data(), static_cast<int>(bytes.size()), 0));

    ObjectHandle playerCopy = ReadBack(file, kPlayerSettingsFileID);
    ASSERT_NE(nullptr, playerCopy.get());
    ASSERT_EQ(ClassID(PlayerSettings), playerCopy->GetClassID());
    const PlayerSettings& playerRead = static_cast<PlayerSettings&>(*playerCopy);
    EXPECT_EQ("Snow Company", playerRead.GetCompanyName());
    EXPECT_EQ("Downhill", playerRead.GetProductName());
    EXPECT_TRUE(playerRead.GetRunInBackground());
    EXPECT_EQ(31, playerRead.torvuForwardCompatibleVersion);

    ObjectHandle buildCopy = ReadBack(file, kBuildSettingsFileID);
    ASSERT_NE(nullptr, buildCopy.get());
    ASSERT_EQ(ClassID(BuildSettings), buildCopy->GetClassID());
    const BuildSettings& buildRead = static_cast<BuildSettings&>(*buildCopy);
    EXPECT_EQ(3, buildRead.GetLevelCount());
    // The number in the path name is one below the index here: index 2 gives "level1".
    EXPECT_EQ("level1", buildRead.GetLevelPathName(2));
    // "mountain" finds "Assets/Mountain.scene" at index 1, so this lookup works without folder,
    // extension or matching case.
    EXPECT_EQ(1, buildRead.GetLevelIndex("mountain"));
    EXPECT_EQ(0x02128003, buildRead.GetNumericVersion());
    EXPECT_FALSE(buildRead.GetReservedFlag(1));
    // Flag 2 was not touched above, so it shows that clearing flag 1 leaves its neighbour set.
    EXPECT_TRUE(buildRead.GetReservedFlag(2));

    ObjectHandle qualityCopy = ReadBack(file, kQualitySettingsFileID);
    ASSERT_NE(nullptr, qualityCopy.get());
    ASSERT_EQ(ClassID(QualitySettings), qualityCopy->GetClassID());
    QualitySettings& qualityRead = static_cast<QualitySettings&>(*qualityCopy);
    EXPECT_EQ(1, qualityRead.GetCurrentIndex());
    EXPECT_EQ(75.0F, qualityRead.GetQualityForIndex(6).shadowDistance);
    // Comes after the other quality checks because it may change values.
    qualityCopy->CheckConsistency();
    EXPECT_EQ(2, qualityRead.GetQualityForIndex(1).blendWeights);
}

// One of the two orders differs from the host's own, so one run has to swap bytes on reading.
INSTANTIATE_TEST_SUITE_P(ByteOrders, SettingsFile,
                         ::testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));
