#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

// The game played by the real player from start-up, headless on the fixed
// clock, from an input replay: the menu's buttons by their places on the
// landscape screen, written out as the replay's surface points; runs on a
// fresh copy of the build's data folder with a save folder of their own; and
// what the tests read back afterwards: the log, the save files and the dumped
// frames.

// A rectangle of the menu's 480 x 320 landscape GUI, from its upper left, y
// down.
struct GuiRect
{
    int x, y, width, height;
};

// The menu's shared buttons.
namespace MenuButton
{
const GuiRect kLeft1 = {30, 120, 220, 60};
const GuiRect kLeft2 = {30, 180, 220, 60};
const GuiRect kLeft3 = {30, 240, 220, 60};
const GuiRect kRight1 = {290, 250, 180, 60};
const GuiRect kRight2 = {290, 190, 180, 60};
const GuiRect kRight3 = {290, 130, 180, 60};
const GuiRect kRight4 = {290, 70, 180, 60};
const GuiRect kTopRight = {385, 0, 95, 60};
const GuiRect kPrevious = {30, 250, 100, 60};
const GuiRect kAction = {140, 250, 200, 60};
const GuiRect kNext = {350, 250, 100, 60};
} // namespace MenuButton

// A point of the 320 x 480 portrait surface that replays and frame dumps
// speak of. The landscape screen lies on its side in it: the screen's upper
// left is the surface's upper right, its left-to-right runs down the surface.
struct SurfacePoint
{
    double x, y;
};
SurfacePoint SurfaceFromGui(double guiX, double guiY);

// The seconds at which a frame of 1/60 s starts on the fixed clock.
double FrameTime(int frame);

// An input replay being written: touches at landscape GUI points, tilt.
// Records may be added in any order; the text lists them by time.
class ReplayScript
{
public:
    // The device lies flat from the start.
    ReplayScript();

    void Tilt(double time, double x, double y, double z);
    // A tap in the middle of a button, released 0.1 s later: the menu's
    // buttons act on the release.
    void Tap(double time, const GuiRect& button);
    void TapAt(double time, double guiX, double guiY);
    // A finger put down and held; it gives the finger's number for Release.
    uint64_t Press(double time, double guiX, double guiY);
    void Release(double time, uint64_t finger);
    // A finger put down at (guiX, fromY), moved to (guiX, toY) in `frames`
    // even steps, one a frame, and lifted in the frame after.
    void Drag(double time, double guiX, double fromY, double toY, int frames);

    std::string Text() const;
    void Write(const std::string& path) const;

private:
    struct Record
    {
        double time;
        std::string what;
    };
    void Touch(double time, uint64_t finger, const char* phase, double guiX, double guiY);

    std::vector<Record> m_Records;
    std::vector<std::pair<uint64_t, std::pair<double, double>>> m_Held;
    uint64_t m_NextFinger = 1;
};

// A bundle folder holding a fresh copy of the build's data folder.
class GameBundle
{
public:
    explicit GameBundle(const std::string& prefix);
    // False when the folder or the copy could not be made.
    bool Ready() const { return m_Ready; }
    const std::string& Path() const { return m_Folder.Path(); }
    std::string operator/(const std::string& name) const { return m_Folder / name; }
    const TempFolder& Folder() const { return m_Folder; }

private:
    TempFolder m_Folder;
    bool m_Ready = false;
};

struct ReplayRun
{
    ProcessResult process;
    std::string saves;  // the save folder
    std::string frames; // where the frames were dumped

    std::string Describe() const;
    std::string FramePath(int frame) const;
    // The text of a file in the save folder ("" when it is missing).
    std::string SaveText(const std::string& name) const;
    // The scenes loaded, by the loader's line for each.
    size_t SceneLoads() const;
};

// Runs the player on the bundle with the replay for `frames` frames on the
// fixed clock, unpaced, dumping the frames listed. `name` names the run's own
// folders in the bundle (saves, frames, preferences).
ReplayRun RunReplay(const GameBundle& bundle, const std::string& name, const std::string& replay, int frames,
                    const std::vector<int>& dumped);

// The same replay run twice at once, each run a process of its own.
std::pair<ReplayRun, ReplayRun> RunReplayTwice(const GameBundle& bundle, const std::string& replay, int frames,
                                               const std::vector<int>& dumped);

// The run ended normally and its log has no error line: nothing the engine,
// the runtime or a script reported (an error, an exception, a warning).
void ExpectCleanRun(const ReplayRun& run);

// Two runs of one replay left the same save files and byte-identical frames.
void ExpectSameOutcome(const ReplayRun& first, const ReplayRun& second, const std::vector<int>& dumped);

// A save slot file's sections: each marker with its numbers, in file order.
struct SaveSlot
{
    std::vector<std::pair<std::string, std::vector<long>>> sections;

    // The numbers of a section; empty when the slot has none.
    std::vector<long> Section(const std::string& marker) const;
    // The one number of a section, or `missing` when it does not hold one.
    long Value(const std::string& marker, long missing = -1) const;
};
SaveSlot ParseSaveSlot(const std::string& text);

// The slot markers.
namespace SlotMarker
{
const char* const kPoints = "[Points]";
const char* const kUnlocked = "[Unlocked]";
const char* const kScores = "[Scores]";
const char* const kMedals = "[Medals]";
const char* const kRiders = "[Riders]";
const char* const kBoards = "[Gliders]";
const char* const kMoves = "[Moves]";
} // namespace SlotMarker

// A new player's progression: 100 points, the first level open, the first
// rider texture and board worn and the second owned, the first four
// animations in the four trick slots.
SaveSlot DefaultSaveSlot();

// A dumped frame, read as the landscape screen it shows.
class LandscapeFrame
{
public:
    bool Load(const std::string& path);
    int Width() const { return m_SurfaceHeight; }
    int Height() const { return m_SurfaceWidth; }
    // The colour at a point of the landscape GUI.
    void At(int guiX, int guiY, int rgb[3]) const;
    // Pixels of the surface passing a test.
    template<typename Test>
    int Count(Test test) const
    {
        int count = 0;
        for (size_t at = 0; at + 3 < m_Pixels.size(); at += 4)
            count += test(m_Pixels[at], m_Pixels[at + 1], m_Pixels[at + 2]) ? 1 : 0;
        return count;
    }

private:
    int m_SurfaceWidth = 0;
    int m_SurfaceHeight = 0;
    std::vector<uint8_t> m_Pixels;
};

// A point of a frame expected to show a colour, give or take.
struct FrameProbe
{
    int x, y;
    int rgb[3];
    const char* what;
};
const int kProbeTolerance = 24;
void ExpectProbes(const std::string& framePath, const std::vector<FrameProbe>& probes);
// The opposite: none of the probes' colours shows at its point.
void ExpectNoProbes(const std::string& framePath, const std::vector<FrameProbe>& probes);

// Colours of the menu's pictures and styles, as the frames show them.
namespace MenuColour
{
const int kButton[3] = {40, 120, 200};
const int kInactive[3] = {110, 115, 125};
const int kPanel[3] = {30, 40, 70};
const int kBanner[3] = {24, 36, 70};
const int kGold[3] = {236, 190, 40};
const int kSilver[3] = {200, 205, 215};
const int kBronze[3] = {190, 115, 55};
} // namespace MenuColour

// The game's content, for what the tests must not copy: prices, level names,
// a level's thresholds.
namespace GameContent
{
// A field of the keeper in the start-up scene (null when missing).
nlohmann::json KeeperField(const std::string& field);
// The values of a level's set-up record, from the level table's row or the
// level's own scene (empty when missing).
nlohmann::json LevelSetupFields(const std::string& level);
} // namespace GameContent
