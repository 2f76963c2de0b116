#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

// Every level of the game's table, loaded by the real player headless on the
// fixed clock through the menu the way a player reaches it: from the hub's
// play button to the level list, a row's start button, the level's briefing
// and its run, then the pause corner and the pause page's button back to the
// level list. The list shows its first five rows without scrolling, so each
// of six players gets a copy of the content whose table and keeper list five
// other levels first; every level is unlocked by the save slot the player
// starts with. No error may reach the log.
namespace
{
using Json = nlohmann::json;

const double kTimeoutSeconds = 400.0;
const int kLevelsPerRun = 5;

struct GuiRect
{
    int x, y, width, height;
};
const GuiRect kLeftButton1 = {30, 120, 220, 60};
const GuiRect kLeftButton2 = {30, 180, 220, 60};
const GuiRect kRightButton1 = {290, 250, 180, 60};

// The landscape screen lies on its side in the 320 x 480 surface the replay
// speaks of.
std::string SurfacePoint(int guiX, int guiY)
{
    return std::to_string(320 - guiY) + " " + std::to_string(guiX);
}

std::string Time(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", seconds);
    return text;
}

int g_Finger = 0;

std::string Tap(double at, const GuiRect& button)
{
    const std::string point = SurfacePoint(button.x + button.width / 2, button.y + button.height / 2);
    const std::string id = std::to_string(++g_Finger);
    return Time(at) + " touch " + id + " began " + point + "\n" + Time(at + 0.1) + " touch " + id + " ended " + point +
           "\n";
}

// Seconds from a row's tap to the next row's.
const double kLevelSeconds = 7.0;

// The hub's play, the level list, then per level: its row, the briefing's
// start (and how-to-play's OK where the level shows it; elsewhere a tap on
// the ride), the pause corner and the pause page's button to the menu, which
// opens on the level list again.
std::string Replay()
{
    std::string replay = "torvu-input-replay 1\n0.000 tilt 0 0 -1\n";
    replay += Tap(1.0, kLeftButton1) + Tap(2.0, kLeftButton2);
    for (int k = 0; k < kLevelsPerRun; k++)
    {
        const double start = 3.0 + kLevelSeconds * k;
        const GuiRect row = {47, 40 + 60 * k - 22, 200, 60};
        replay += Tap(start, row);
        replay += Tap(start + 2.5, kRightButton1);
        replay += Tap(start + 3.5, kRightButton1);
        const std::string corner = std::to_string(++g_Finger);
        replay += Time(start + 4.5) + " touch " + corner + " began 300 20\n";
        replay += Time(start + 4.6) + " touch " + corner + " ended 300 20\n";
        replay += Tap(start + 5.5, kRightButton1);
    }
    return replay;
}

// A save slot with every level unlocked and the start's items.
std::string UnlockedSlot(size_t levels)
{
    std::string slot = "[Points]\n100\n";
    for (const char* marker : {"[Unlocked]", "[Scores]", "[Medals]"})
    {
        slot += std::string(marker) + "\n";
        for (size_t i = 0; i < levels; i++)
            slot += std::string(marker == std::string("[Unlocked]") ? "1" : "0") + "\n";
    }
    slot += "[Riders]\n10\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n";
    slot += "[Gliders]\n10\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n";
    slot += "[Moves]\n10\n20\n30\n40\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n";
    return slot;
}

struct Tour
{
    std::vector<std::string> levels;
    ProcessResult built;
    ProcessResult run;
};

// A copy of the content whose table and keeper list the levels from `first`
// on before the others, built and toured.
Tour RunTour(const TempFolder& bundle, size_t first)
{
    namespace fs = std::filesystem;
    Tour tour;
    const std::string name = "tour" + std::to_string(first);
    const std::string content = bundle / (name + "/Content");
    fs::create_directories(bundle / name);
    fs::copy(TORVU_CONTENT_DIR, content, fs::copy_options::recursive);

    Json table = Json::parse(TempFolder::ReadFile(content + "/Levels.json"));
    Json& rows = table["levels"];
    Json turned = Json::array();
    for (size_t i = 0; i < rows.size(); i++)
        turned.push_back(rows[(first + i) % rows.size()]);
    rows = turned;
    TempFolder::WriteFile(content + "/Levels.json", table.dump());
    // The levels alone after the start-up and menu scenes: the bench scenes
    // are not toured.
    Json list = Json::parse(TempFolder::ReadFile(content + "/Scenes.json"));
    Json scenes = Json::array({"Startup", "MainMenu"});
    for (const Json& row : rows)
        scenes.push_back(row["name"]);
    list["scenes"] = scenes;
    TempFolder::WriteFile(content + "/Scenes.json", list.dump());
    Json start = Json::parse(TempFolder::ReadFile(content + "/Scenes/Startup.json"));
    for (Json& object : start["objects"])
    {
        for (Json& component : object["components"])
        {
            if (component.value("script", "") != "GameStateKeeper")
                continue;
            Json names = Json::array();
            for (const Json& row : rows)
                names.push_back(row["name"]);
            component["fields"]["levelNames"] = names;
        }
    }
    TempFolder::WriteFile(content + "/Scenes/Startup.json", start.dump());
    for (int k = 0; k < kLevelsPerRun && static_cast<size_t>(k) < rows.size(); k++)
        tour.levels.push_back(rows[k]["name"].get<std::string>());

    tour.built = RunProcess({TORVU_DATABUILDER_PATH, "--content", content, bundle / (name + "/Data")}, kTimeoutSeconds);
    if (tour.built.exitStatus != 0)
        return tour;
    const std::string saves = bundle.MakeFolder(name + "/saves");
    TempFolder::WriteFile(saves + "/save-slot-0.txt", UnlockedSlot(rows.size()));
    TempFolder::WriteFile(bundle / (name + "/tour.txt"), Replay());
    const int frames = static_cast<int>((3.0 + kLevelSeconds * kLevelsPerRun + 1.0) * 60.0);
    tour.run = RunProcess({TORVU_PLAYER_PATH, "--data", bundle / name, "--headless", "--fixed-clock", "--unpaced",
                           "--replay", bundle / (name + "/tour.txt"), "--frames", std::to_string(frames)},
                          kTimeoutSeconds,
                          {"DISPLAY=", "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0",
                           "TORVU_PREFS_DIR=" + bundle / (name + "/prefs"), "TORVU_SAVE_DIR=" + saves});
    return tour;
}
} // namespace

TEST(LevelsEndToEnd, EveryLevelOfTheTableLoadsAndStartsItsRunWithoutAnError)
{
    TempFolder bundle("torvu-levels");
    ASSERT_FALSE(bundle.Path().empty());
    const Json table = Json::parse(TempFolder::ReadFile(TORVU_CONTENT_DIR "/Levels.json"));
    const size_t levels = table["levels"].size();
    ASSERT_EQ(30u, levels);
    g_Finger = 0;
    Replay();

    // Three players at a time, each a process of its own.
    std::vector<Tour> tours;
    for (size_t first = 0; first < levels; first += 3 * kLevelsPerRun)
    {
        std::vector<std::future<Tour>> running;
        for (size_t next = first; next < first + 3 * kLevelsPerRun && next < levels; next += kLevelsPerRun)
            running.push_back(std::async(std::launch::async, [&bundle, next]() { return RunTour(bundle, next); }));
        for (std::future<Tour>& tour : running)
            tours.push_back(tour.get());
    }

    std::vector<std::string> toured;
    for (const Tour& tour : tours)
    {
        SCOPED_TRACE(tour.levels.empty() ? "" : tour.levels[0]);
        ASSERT_EQ(0, tour.built.exitStatus) << tour.built.output << tour.built.errors;
        const ProcessResult& run = tour.run;
        const std::string described =
            "exit " + std::to_string(run.exitStatus) + "\n--- stdout\n" + run.output + "\n--- stderr\n" + run.errors;
        ASSERT_EQ(0, run.exitStatus) << described;
        EXPECT_EQ(std::string::npos, run.output.find("rror")) << described;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << described;
        EXPECT_EQ(std::string::npos, run.errors.find("rror")) << described;
        // Start-up and the menu, then each level and the menu after it.
        size_t loads = 0;
        for (size_t at = run.output.find("End Load File completely"); at != std::string::npos;
             at = run.output.find("End Load File completely", at + 1))
            loads++;
        EXPECT_EQ(2u + 2u * tour.levels.size(), loads) << described;
        toured.insert(toured.end(), tour.levels.begin(), tour.levels.end());
    }
    EXPECT_EQ(levels, toured.size());
}
