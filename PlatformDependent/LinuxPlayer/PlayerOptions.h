#pragma once

#include <set>
#include <string>
#include <vector>

// The player's command line.
struct PlayerOptions
{
    // The bundle folder: the one that holds "Data". Empty: find it.
    std::string bundleFolder;
    // No window even where one could be opened.
    bool headless = false;
    // End after this many frames; -1 runs until quit (or killed, headless).
    int frames = -1;
    // Frames (counted from 1) whose pixels are written as PNG files into dumpFolder.
    std::set<int> dumpFrames;
    std::string dumpFolder;
    // Touches and tilt from an input replay file instead of the devices.
    std::string replayPath;
    // Print frame statistics at exit.
    bool stats = false;
    // Run frames back to back instead of on the 1/60 s deadline.
    bool unpaced = false;
    // Every frame is exactly 1/60 s of real and game time, however long it
    // takes, and the scripts' random numbers start from a fixed seed: a
    // replayed run is the same run every time.
    bool fixedClock = false;
    // Run every frame's game work but draw nothing (benchmarks without the
    // cost of rendering).
    bool noRender = false;
    // The window opens at this multiple of the surface; 0: the largest that
    // fits the desktop.
    int windowScale = 0;
    // The window covers the whole screen.
    bool fullscreen = false;
    bool help = false;
    bool version = false;
};

// False with a one-line reason in `error` on anything it cannot use.
bool ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error);

// "3,10,20-22": frame numbers from 1, ranges inclusive. False on anything else.
bool ParseFrameList(const std::string& text, std::set<int>& frames);

const char* GetPlayerUsage();

// The largest --scale taken: beyond it a window outgrows any screen.
const int kMaxWindowScale = 16;

// Frames named for dumping that a run of `frames` frames never reaches.
std::vector<int> GetFramesNeverDumped(const PlayerOptions& options);

// Whether `bundle` holds Data/mainData, the file a player bundle starts from.
bool HasMainData(const std::string& bundle);

// `--data` may name the data folder itself: then the bundle is the folder
// around it. False with the reason when the folder holds mainData but is not
// named Data (the player reads "<bundle>/Data"); true, unchanged, otherwise.
bool ResolveBundleFolder(std::string& folder, std::string& error);

// Whether the bundle folder named by --data holds Data/mainData (of any
// kind: a damaged one is the engine's to report); otherwise false with a
// one-line reason naming the folder and what it lacks.
bool CheckBundleFolder(const std::string& folder, std::string& error);
