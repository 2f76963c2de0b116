/*
 * Turns scripted touches and tilts into replay text, runs the player on it as a separate process,
 * and checks what the run leaves behind. A GameBundle must be ready first, since each run reads
 * the copied data in it and puts its saves, frames and preferences in folders under the run's
 * name. The resulting ReplayRun carries the logs and folder paths that the checks then read, so
 * the bundle has to outlive them. Save files are parsed into sections, frames are sampled at
 * landscape points, and the game's own JSON content supplies expected values.
 */
#include "Tests/LinuxPlayer/GameReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "Tests/LinuxPlayer/PngReader.h"

namespace
{
// A replay runs for a minute of game time at most; under the sanitizers and
// on a loaded machine that takes a few minutes.
const double kRunTimeoutSeconds = 400.0;

std::string Number(double value)
{
    char text[32];
    // Four decimals keep times finer than a frame, 1/60 becoming 0.0167, and %f never switches to
    // exponent notation.
    std::snprintf(text, sizeof(text), "%.4f", value);
    return text;
}
} // namespace

SurfacePoint SurfaceFromGui(double guiX, double guiY)
{
    // A quarter turn: the GUI's upper left (0, 0) becomes (320, 0) and its lower right (480, 320)
    // becomes (0, 480).
    return SurfacePoint{320.0 - guiY, guiX};
}

double FrameTime(int frame)
{
    return frame / 60.0;
}

ReplayScript::ReplayScript()
{
    // Being the first record added, this stays ahead of any other at time 0 when Text sorts them.
    Tilt(0.0, 0.0, 0.0, -1.0);
}

void ReplayScript::Tilt(double time, double x, double y, double z)
{
    m_Records.push_back({time, "tilt " + Number(x) + " " + Number(y) + " " + Number(z)});
}

void ReplayScript::Touch(double time, uint64_t finger, const char* phase, double guiX, double guiY)
{
    // Touches are turned into surface points here alone, so the other methods pass GUI coordinates
    // and must not convert them beforehand.
    const SurfacePoint at = SurfaceFromGui(guiX, guiY);
    m_Records.push_back(
        {time, "touch " + std::to_string(finger) + " " + phase + " " + Number(at.x) + " " + Number(at.y)});
}

void ReplayScript::Tap(double time, const GuiRect& button)
{
    // For kLeft1, {30, 120, 220, 60}, the middle is (140, 150), which Touch writes as surface
    // point (170, 140).
    TapAt(time, button.x + button.width / 2.0, button.y + button.height / 2.0);
}

void ReplayScript::TapAt(double time, double guiX, double guiY)
{
    // Each tap, press and drag takes a new number, so a tap made while another finger is held
    // stays a separate touch.
    const uint64_t finger = m_NextFinger++;
    Touch(time, finger, "began", guiX, guiY);
    Touch(time + 0.1, finger, "ended", guiX, guiY);
}

uint64_t ReplayScript::Press(double time, double guiX, double guiY)
{
    const uint64_t finger = m_NextFinger++;
    Touch(time, finger, "began", guiX, guiY);
    // The place is kept because Release is given only the finger, and its "ended" record needs a
    // position too.
    m_Held.push_back({finger, {guiX, guiY}});
    return finger;
}

void ReplayScript::Release(double time, uint64_t finger)
{
    // The finger is lifted where it was put down and then forgotten, so a second Release of it, or
    // one of a number that Press never gave, fails the test and adds no record.
    for (auto held = m_Held.begin(); held != m_Held.end(); ++held)
    {
        if (held->first == finger)
        {
            Touch(time, finger, "ended", held->second.first, held->second.second);
            m_Held.erase(held);
            return;
        }
    }
    ADD_FAILURE() << "finger " << finger << " is not held";
}

void ReplayScript::Drag(double time, double guiX, double fromY, double toY, int frames)
{
    const uint64_t finger = m_NextFinger++;
    Touch(time, finger, "began", guiX, fromY);
    // Each position is worked out from the start and not from the step before, so rounding does
    // not pile up and the last step lands on toY. From 300 to 20 in 6 frames, step 1 is at
    // 253.3333 and step 6 at 20.
    for (int step = 1; step <= frames; step++)
        Touch(time + FrameTime(step), finger, "moved", guiX, fromY + (toY - fromY) * step / frames);
    Touch(time + FrameTime(frames + 1), finger, "ended", guiX, toY);
}

std::string ReplayScript::Text() const
{
    // A copy is sorted, so the script stays as it was and can be added to afterwards. The sort
    // must be stable: records with equal times keep the order in which they were added.
    std::vector<Record> records = m_Records;
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.time < b.time; });
    std::string text = "torvu-input-replay 1\n";
    for (const Record& record : records)
        text += Number(record.time) + " " + record.what + "\n";
    return text;
}

void ReplayScript::Write(const std::string& path) const
{
    TempFolder::WriteFile(path, Text());
}

GameBundle::GameBundle(const std::string& prefix)
    : m_Folder(prefix)
{
    // Every early return leaves m_Ready false, which tests check through Ready() before they run
    // anything.
    if (m_Folder.Path().empty())
        return;
    std::error_code error;
    // With the error_code argument a failed copy is reported through error instead of a thrown
    // filesystem exception, so it becomes a test failure that names the folder.
    std::filesystem::copy(TORVU_DATA_FOLDER, m_Folder / "Data", std::filesystem::copy_options::recursive, error);
    if (error)
    {
        ADD_FAILURE() << "copying " << TORVU_DATA_FOLDER << ": " << error.message();
        return;
    }
    m_Ready = true;
}

std::string ReplayRun::Describe() const
{
    return "exit " + std::to_string(process.exitStatus) + (process.timedOut ? " (timed out)" : "") + "\n--- stdout\n" +
           process.output + "\n--- stderr\n" + process.errors;
}

std::string ReplayRun::FramePath(int frame) const
{
    char name[32];
    // Must agree with the names the player writes: FrameDumpTest expects frame-000012.png for
    // frame 12.
    std::snprintf(name, sizeof(name), "/frame-%06d.png", frame);
    return frames + name;
}

std::string ReplayRun::SaveText(const std::string& name) const
{
    return TempFolder::ReadFile(saves + "/" + name);
}

size_t ReplayRun::SceneLoads() const
{
    const std::string line = "End Load File completely";
    size_t loads = 0;
    // The search goes on one character past the last match, which is enough because the line
    // cannot overlap itself.
    for (size_t at = process.output.find(line); at != std::string::npos; at = process.output.find(line, at + 1))
        loads++;
    return loads;
}

ReplayRun RunReplay(const GameBundle& bundle, const std::string& name, const std::string& replay, int frames,
                    const std::vector<int>& dumped)
{
    ReplayRun run;
    // Both folders hang on the run's name, so two runs in one bundle need different names or they
    // would mix their saves and frames.
    run.saves = bundle.Folder().MakeFolder(name + "/saves");
    run.frames = bundle.Folder().MakeFolder(name + "/frames");
    std::vector<std::string> arguments = {
        TORVU_PLAYER_PATH, "--data",   bundle.Path(), "--headless", "--fixed-clock",
        "--unpaced",       "--replay", replay,        "--frames",   std::to_string(frames)};
    if (!dumped.empty())
    {
        std::string list;
        for (int frame : dumped)
            list += (list.empty() ? "" : ",") + std::to_string(frame);
        arguments.insert(arguments.end(), {"--dump-frames", list, "--dump-dir", run.frames});
    }
    // Saves and preferences are directed into the bundle, so a run starts from its own folders.
    // The ASAN option turns off leak detection only; other address errors are still reported.
    run.process = RunProcess(arguments, kRunTimeoutSeconds,
                             {"DISPLAY=", "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0",
                              "TORVU_PREFS_DIR=" + (bundle / (name + "/prefs")), "TORVU_SAVE_DIR=" + run.saves});
    return run;
}

std::pair<ReplayRun, ReplayRun> RunReplayTwice(const GameBundle& bundle, const std::string& replay, int frames,
                                               const std::vector<int>& dumped)
{
    // The lambda holds references to the arguments, which is sound because get() below waits for
    // the thread before this function returns. The names "first" and "second" keep the runs'
    // folders apart, and a test may create them beforehand to watch them.
    std::future<ReplayRun> second =
        std::async(std::launch::async, [&]() { return RunReplay(bundle, "second", replay, frames, dumped); });
    ReplayRun first = RunReplay(bundle, "first", replay, frames, dumped);
    return {std::move(first), second.get()};
}

void ExpectCleanRun(const ReplayRun& run)
{
    EXPECT_EQ(0, run.process.exitStatus) << run.Describe();
    for (const std::string* log : {&run.process.output, &run.process.errors})
    {
        std::istringstream lines(*log);
        std::string line;
        while (std::getline(lines, line))
        {
            // The first letter is left out so that both "Error" and "error" match; the same goes
            // for "xception" below.
            EXPECT_EQ(std::string::npos, line.find("rror")) << line << "\n" << run.Describe();
            EXPECT_EQ(std::string::npos, line.find("xception")) << line << "\n" << run.Describe();
            // Every report of the engine and the scripts, an error or a
            // warning, ends with where it came from; a session played as
            // meant gives none.
            EXPECT_EQ(std::string::npos, line.find("(Filename: ")) << line << "\n" << run.Describe();
        }
    }
}

void ExpectSameOutcome(const ReplayRun& first, const ReplayRun& second, const std::vector<int>& dumped)
{
    // Comparing the listings first catches a file that only the second run has, since the loop
    // below goes by the first run's names. Names are split at white space, so a save file's name
    // must not contain any.
    const std::string files = TempFolder::ListFolder(first.saves);
    EXPECT_EQ(files, TempFolder::ListFolder(second.saves));
    std::istringstream names(files);
    std::string name;
    while (names >> name)
        EXPECT_EQ(first.SaveText(name), second.SaveText(name)) << name;
    for (int frame : dumped)
    {
        const std::string a = TempFolder::ReadFile(first.FramePath(frame));
        // A missing frame reads as empty text, and two missing frames would otherwise count as
        // equal.
        EXPECT_FALSE(a.empty()) << first.FramePath(frame);
        // EXPECT_TRUE on the comparison keeps the raw PNG bytes out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(a == TempFolder::ReadFile(second.FramePath(frame)))
            << "the two runs' frame " << frame << " differs: " << first.FramePath(frame);
    }
}

std::vector<long> SaveSlot::Section(const std::string& marker) const
{
    // If a marker occurs twice, the first section wins.
    for (const auto& section : sections)
    {
        if (section.first == marker)
            return section.second;
    }
    return std::vector<long>();
}

long SaveSlot::Value(const std::string& marker, long missing) const
{
    const std::vector<long> values = Section(marker);
    // A section with no number or with several gives `missing`, the same as an absent one.
    return values.size() == 1 ? values[0] : missing;
}

SaveSlot ParseSaveSlot(const std::string& text)
{
    SaveSlot slot;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // The whole line is the marker, brackets included, and must equal a SlotMarker string to
        // be found. "[Points]" followed by "100" gives {"[Points]", {100}}. Lines before the first
        // marker are dropped, and a line in a section that does not start with a number counts as
        // 0.
        if (!line.empty() && line[0] == '[')
            slot.sections.push_back({line, std::vector<long>()});
        else if (!slot.sections.empty())
            slot.sections.back().second.push_back(std::strtol(line.c_str(), nullptr, 10));
    }
    return slot;
}

SaveSlot DefaultSaveSlot()
{
    // Pads the given start with zeros up to the size: list(13, {10, 1}) is 10, 1 and eleven zeros.
    auto list = [](size_t size, std::vector<long> start)
    {
        start.resize(size, 0);
        return start;
    };
    SaveSlot slot;
    // Tests compare this list whole and change entries by index, the points at 0 and the boards at
    // 5, so the order must match the file's. Among riders and boards 10 means worn, 1 owned and 0
    // not owned.
    slot.sections = {{SlotMarker::kPoints, {100}},
                     {SlotMarker::kUnlocked, list(30, {1})},
                     {SlotMarker::kScores, list(30, {})},
                     {SlotMarker::kMedals, list(30, {})},
                     {SlotMarker::kRiders, list(13, {10, 1})},
                     {SlotMarker::kBoards, list(13, {10, 1})},
                     {SlotMarker::kMoves, list(16, {10, 20, 30, 40})}};
    return slot;
}

bool LandscapeFrame::Load(const std::string& path)
{
    return ReadPNGAsRGBA(path, m_SurfaceWidth, m_SurfaceHeight, m_Pixels) && m_SurfaceWidth > 0 && m_SurfaceHeight > 0;
}

void LandscapeFrame::At(int guiX, int guiY, int rgb[3]) const
{
    // The whole-pixel form of SurfaceFromGui: the extra 1 is needed because GUI row 0 lies in the
    // last column, 319 and not 320. On a surface 320 wide, GUI point (60, 230) is column 89 of row
    // 60, so its bytes start at (60 * 320 + 89) * 4 = 77156.
    const int x = m_SurfaceWidth - 1 - guiY;
    const int y = guiX;
    if (x < 0 || y < 0 || x >= m_SurfaceWidth || y >= m_SurfaceHeight)
    {
        // No byte value comes within the tolerance of -1000, so a point outside the frame matches
        // no colour: ExpectProbes fails on it and ExpectNoProbes passes. A frame that was never
        // loaded has size 0 and answers this way everywhere.
        rgb[0] = rgb[1] = rgb[2] = -1000;
        return;
    }
    const uint8_t* pixel = &m_Pixels[(static_cast<size_t>(y) * m_SurfaceWidth + x) * 4];
    for (int c = 0; c < 3; c++)
        rgb[c] = pixel[c];
}

namespace
{
bool Near(const int a[3], const int b[3])
{
    for (int c = 0; c < 3; c++)
    {
        // The tolerance applies to each channel by itself and includes its limit: with 24, a 40
        // matches 64 but not 65.
        if (std::abs(a[c] - b[c]) > kProbeTolerance)
            return false;
    }
    return true;
}

std::string Colour(const int rgb[3])
{
    return "(" + std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]) + ")";
}
} // namespace

void ExpectProbes(const std::string& framePath, const std::vector<FrameProbe>& probes)
{
    LandscapeFrame frame;
    // A failed ASSERT leaves only this function; the calling test carries on with its next check.
    ASSERT_TRUE(frame.Load(framePath)) << framePath;
    for (const FrameProbe& probe : probes)
    {
        int rgb[3];
        frame.At(probe.x, probe.y, rgb);
        EXPECT_TRUE(Near(rgb, probe.rgb)) << probe.what << " at " << probe.x << ", " << probe.y << " is " << Colour(rgb)
                                          << ", not " << Colour(probe.rgb) << ", in " << framePath;
    }
}

void ExpectNoProbes(const std::string& framePath, const std::vector<FrameProbe>& probes)
{
    LandscapeFrame frame;
    // The load has to be asserted here, because a frame without pixels would pass each of the
    // checks below.
    ASSERT_TRUE(frame.Load(framePath)) << framePath;
    for (const FrameProbe& probe : probes)
    {
        int rgb[3];
        frame.At(probe.x, probe.y, rgb);
        EXPECT_FALSE(Near(rgb, probe.rgb))
            << probe.what << " shows at " << probe.x << ", " << probe.y << " in " << framePath;
    }
}

namespace GameContent
{
namespace
{
nlohmann::json ReadJson(const std::string& relative)
{
    std::ifstream file(std::string(TORVU_CONTENT_DIR) + "/" + relative);
    // The false turns off parse exceptions, so a missing file and malformed JSON both come back as
    // a discarded value, which is reported here and returned as null.
    nlohmann::json value = nlohmann::json::parse(file, nullptr, false);
    if (value.is_discarded())
    {
        ADD_FAILURE() << "cannot read " << TORVU_CONTENT_DIR << "/" << relative;
        return nlohmann::json();
    }
    return value;
}

// The fields of the first script component of that class in a scene.
nlohmann::json ScriptFields(const std::string& scene, const std::string& script)
{
    // An unreadable scene was already reported by ReadJson and gives an empty object without a
    // second failure; a scene that lacks the script is reported at the end.
    const nlohmann::json description = ReadJson("Scenes/" + scene + ".json");
    if (!description.is_object() || !description.contains("objects"))
        return nlohmann::json::object();
    for (const nlohmann::json& object : description["objects"])
    {
        if (!object.contains("components"))
            continue;
        for (const nlohmann::json& component : object["components"])
        {
            if (component.value("script", "") == script)
                return component.value("fields", nlohmann::json::object());
        }
    }
    ADD_FAILURE() << "no " << script << " in the scene " << scene;
    return nlohmann::json::object();
}
} // namespace

nlohmann::json KeeperField(const std::string& field)
{
    // The start-up scene is the first that the game's list names.
    const nlohmann::json list = ReadJson("Scenes.json");
    // Reading a missing key of a constant JSON object is not allowed, so each key is checked
    // before it is used, here and for the field below.
    if (!list.is_object() || !list.contains("scenes") || list["scenes"].empty())
        return nlohmann::json();
    const nlohmann::json fields = ScriptFields(list["scenes"][0].get<std::string>(), "GameStateKeeper");
    return fields.contains(field) ? fields[field] : nlohmann::json();
}

// Looks the level up in the table first and falls back to a scene of that name. A matching row
// settles it, even if it holds none of the fields. Callers must check for a field before reading
// it, as absent ones are left out and not set to zero.
nlohmann::json LevelSetupFields(const std::string& level)
{
    // A level of the game's level table: its row gives the set-up record's
    // values, the medals' thresholds as a list from gold to bronze.
    const nlohmann::json list = ReadJson("Scenes.json");
    // In Scenes.json "levels" is the table's path relative to the content folder; in the table
    // file the same key holds the rows.
    if (list.is_object() && list.contains("levels") && list["levels"].is_string())
    {
        const nlohmann::json table = ReadJson(list["levels"].get<std::string>());
        if (table.is_object() && table.contains("levels"))
        {
            for (const nlohmann::json& row : table["levels"])
            {
                if (row.value("name", "") != level)
                    continue;
                nlohmann::json fields = nlohmann::json::object();
                for (const char* field : {"timeLimit", "requiredScore", "requiredGates"})
                {
                    if (row.contains(field))
                        fields[field] = row[field];
                }
                // Medals count only as a list of exactly three: [900, 600, 300] gives goldScore
                // 900, silverScore 600 and bronzeScore 300, while any other length sets none of
                // them.
                if (row.contains("medals") && row["medals"].is_array() && row["medals"].size() == 3)
                {
                    fields["goldScore"] = row["medals"][0];
                    fields["silverScore"] = row["medals"][1];
                    fields["bronzeScore"] = row["medals"][2];
                }
                return fields;
            }
        }
    }
    // A scene of its own.
    return ScriptFields(level, "LevelSetup");
}
} // namespace GameContent
