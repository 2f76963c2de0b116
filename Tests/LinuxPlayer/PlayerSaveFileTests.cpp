#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

namespace player_save_file_tests
{
// The game's save files as the real player writes them: a bundle of a
// start-up scene whose game-state object carries the keeper and the save
// file, run headless. The saves go beside "Data" in the bundle, or, when that
// cannot be made, under $XDG_DATA_HOME.
namespace
{
const double kTimeoutSeconds = 60.0;

const char* const kStartScene = R"({"objects": [{"name": "GameState", "components": [
    {"script": "GameStateKeeper"}, {"script": "SaveFile"}, {"class": "AudioSource"}]}]})";
const char* const kMenuScene = R"({"objects": [{"name": "Menu"}]})";

// The defaults' first lines: 100 points, the first level open.
const char* const kDefaultStart = "[Points]\n100\n[Unlocked]\n1\n0\n0\n";

class PlayerSaveFile : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Content.reset(new TempFolder("torvu-save-content"));
        const std::string content = s_Content->Path();
        ASSERT_FALSE(content.empty());
        TempFolder::WriteFile(content + "/Scenes.json", R"({"scenes": ["Start", "MainMenu"]})");
        ASSERT_FALSE(s_Content->MakeFolder("Scenes").empty());
        TempFolder::WriteFile(content + "/Scenes/Start.json", kStartScene);
        TempFolder::WriteFile(content + "/Scenes/MainMenu.json", kMenuScene);
    }

    static void TearDownTestSuite() { s_Content.reset(); }

    void SetUp() override
    {
        const ProcessResult built = RunProcess({TORVU_DATABUILDER_PATH, "--content", s_Content->Path(), "--shaders",
                                                TORVU_BUILTIN_SHADER_DIR, m_Bundle / "Data"},
                                               kTimeoutSeconds);
        ASSERT_EQ(0, built.exitStatus) << built.output << built.errors;
    }

    ProcessResult RunPlayer(const std::vector<std::string>& environment = std::vector<std::string>())
    {
        std::vector<std::string> settings = {"DISPLAY=",
                                             "WAYLAND_DISPLAY=",
                                             "ASAN_OPTIONS=detect_leaks=0",
                                             "TORVU_PREFS_DIR=" + (m_Bundle / "prefs"),
                                             "TORVU_SAVE_DIR=",
                                             "XDG_DATA_HOME=" + (m_Bundle / "xdg")};
        settings.insert(settings.end(), environment.begin(), environment.end());
        return RunProcess({TORVU_PLAYER_PATH, "--data", m_Bundle.Path(), "--headless", "--frames", "5"},
                          kTimeoutSeconds, settings);
    }

    static std::string Describe(const ProcessResult& result)
    {
        return "exit " + std::to_string(result.exitStatus) + "\n--- stdout\n" + result.output + "\n--- stderr\n" +
               result.errors;
    }

    static bool Exists(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    static std::unique_ptr<TempFolder> s_Content;
    TempFolder m_Bundle{"torvu-save-bundle"};
};

std::unique_ptr<TempFolder> PlayerSaveFile::s_Content;

TEST_F(PlayerSaveFile, AFreshBundleGetsTheIndexAndTheDefaultsBesideItsData)
{
    const ProcessResult first = RunPlayer();
    ASSERT_EQ(0, first.exitStatus) << Describe(first);
    const std::string folder = m_Bundle / "savedata";
    EXPECT_EQ("0\n", TempFolder::ReadFile(folder + "/saveindex.txt"));
    const std::string slot = TempFolder::ReadFile(folder + "/save-slot-0.txt");
    EXPECT_EQ(0u, slot.find(kDefaultStart)) << slot;
    EXPECT_EQ("save-slot-0.txt saveindex.txt", TempFolder::ListFolder(folder));
    EXPECT_EQ(std::string::npos, first.output.find("Exception")) << Describe(first);
}

// The second run reads what is there: the index's slot, whose damaged line
// it reports, and it makes nothing anew.
TEST_F(PlayerSaveFile, ALaterRunReadsTheSlotTheIndexNames)
{
    const ProcessResult first = RunPlayer();
    ASSERT_EQ(0, first.exitStatus) << Describe(first);
    const std::string folder = m_Bundle / "savedata";
    TempFolder::WriteFile(folder + "/saveindex.txt", "2\n");
    const std::string slot = "[Points]\n777\n[Medals]\n1\nsilver\n";
    TempFolder::WriteFile(folder + "/save-slot-2.txt", slot);

    const ProcessResult second = RunPlayer();
    ASSERT_EQ(0, second.exitStatus) << Describe(second);
    EXPECT_NE(std::string::npos, second.output.find("A save slot line is not a number and is skipped: " + folder +
                                                    "/save-slot-2.txt line 5"))
        << Describe(second);
    EXPECT_EQ("2\n", TempFolder::ReadFile(folder + "/saveindex.txt"));
    EXPECT_EQ(slot, TempFolder::ReadFile(folder + "/save-slot-2.txt"));
    EXPECT_EQ("save-slot-0.txt save-slot-2.txt saveindex.txt", TempFolder::ListFolder(folder));
}

// Where the folder beside the data cannot be made (an installed player's
// data is not the user's to write), the saves go under $XDG_DATA_HOME.
TEST_F(PlayerSaveFile, AnUnusableFolderBesideTheDataFallsBackToTheUsersDataFolder)
{
    TempFolder::WriteFile(m_Bundle / "savedata", "a file where the folder would be");
    const ProcessResult run = RunPlayer();
    ASSERT_EQ(0, run.exitStatus) << Describe(run);
    const std::string folder = m_Bundle / "xdg/torvu-downhill";
    EXPECT_EQ("0\n", TempFolder::ReadFile(folder + "/saveindex.txt"));
    EXPECT_EQ(0u, TempFolder::ReadFile(folder + "/save-slot-0.txt").find(kDefaultStart));
    EXPECT_EQ("a file where the folder would be", TempFolder::ReadFile(m_Bundle / "savedata"));
}

// Tests and CI name the folder themselves.
TEST_F(PlayerSaveFile, TheVariableNamesTheFolder)
{
    const std::string folder = m_Bundle / "chosen";
    const ProcessResult run = RunPlayer({"TORVU_SAVE_DIR=" + folder});
    ASSERT_EQ(0, run.exitStatus) << Describe(run);
    EXPECT_EQ("0\n", TempFolder::ReadFile(folder + "/saveindex.txt"));
    EXPECT_FALSE(Exists(m_Bundle / "savedata"));
}
} // namespace

// The game itself: its start-up scene opens the menu scene once, the keeper
// and what it holds survive that load, and the first start writes the
// default progression at the sizes the game's lists have.
TEST(GameStartUp, TheStartUpSceneOpensTheMenuOnceAndWritesTheDefaults)
{
    TempFolder bundle("torvu-game-start");
    const ProcessResult built =
        RunProcess({TORVU_DATABUILDER_PATH, "--content", TORVU_CONTENT_DIR, bundle / "Data"}, kTimeoutSeconds);
    ASSERT_EQ(0, built.exitStatus) << built.output << built.errors;
    const std::string saves = bundle.MakeFolder("saves");
    const ProcessResult run =
        RunProcess({TORVU_PLAYER_PATH, "--data", bundle.Path(), "--headless", "--frames", "30"}, kTimeoutSeconds,
                   {"DISPLAY=", "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0",
                    "TORVU_PREFS_DIR=" + (bundle / "prefs"), "TORVU_SAVE_DIR=" + saves});
    const std::string described =
        "exit " + std::to_string(run.exitStatus) + "\n--- stdout\n" + run.output + "\n--- stderr\n" + run.errors;
    ASSERT_EQ(0, run.exitStatus) << described;
    EXPECT_EQ(std::string::npos, run.output.find("rror")) << described;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << described;
    // The start-up scene, then the menu scene, and no third load: a keeper
    // lost in the load would send the menu back to the start-up scene.
    size_t loads = 0;
    for (size_t at = run.output.find("End Load File completely"); at != std::string::npos;
         at = run.output.find("End Load File completely", at + 1))
        loads++;
    EXPECT_EQ(2u, loads) << described;

    EXPECT_EQ("0\n", TempFolder::ReadFile(saves + "/saveindex.txt"));
    // Seven sections: the points, then lists of 30, 30, 30, 13, 13 and 16.
    const std::string slot = TempFolder::ReadFile(saves + "/save-slot-0.txt");
    std::vector<size_t> counts;
    size_t start = 0;
    for (size_t end = slot.find('\n'); end != std::string::npos; start = end + 1, end = slot.find('\n', start))
    {
        const std::string line = slot.substr(start, end - start);
        if (!line.empty() && line[0] == '[')
            counts.push_back(0);
        else if (!counts.empty())
            counts.back()++;
    }
    EXPECT_EQ((std::vector<size_t>{1, 30, 30, 30, 13, 13, 16}), counts) << slot;
    EXPECT_EQ(0u, slot.find(kDefaultStart)) << slot;
}

} // namespace player_save_file_tests
