/*
 * Turns the command line into player options and works out which folder holds the game's data.
 * Parsing goes through the arguments one at a time, then checks the combinations that only make
 * sense together. The folder helpers are separate steps: resolving accepts the Data folder itself
 * and rewrites it to the folder around it, and checking then explains what is absent from a folder
 * without the main data file. Failures come back as false, with a message in error where the
 * function takes one.
 */
#include "PlatformDependent/LinuxPlayer/PlayerOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Frame numbers and counts are capped well inside int, so that arithmetic on
// them cannot overflow.
const long kMaxFrameNumber = 100000000L;
// A range that would put millions of entries into the set is a typo.
const long kMaxDumpFrames = 100000L;

// Reads the whole of begin to end as one decimal number from minimum to kMaxFrameNumber; value is
// written only on success.
bool ParseFrameNumber(const char* begin, const char* end, long minimum, int& value)
{
    // An empty text would otherwise parse as 0, and strtol would accept a leading plus sign.
    if (begin == end || *begin == '-' || *begin == '+')
        return false;
    // strtol needs a terminator, and inside a list the item ends at a comma or dash instead.
    std::string text(begin, end);
    errno = 0;
    char* stop = nullptr;
    const long parsed = strtol(text.c_str(), &stop, 10);
    // errno catches numbers too large for long, and a stop short of the terminator catches
    // trailing text such as 12x.
    if (errno != 0 || *stop != '\0' || parsed < minimum || parsed > kMaxFrameNumber)
        return false;
    value = static_cast<int>(parsed);
    return true;
}
} // namespace

// Collects into a set of its own and merges at the end, so a bad item anywhere leaves frames as it
// was. Frames already there are kept, which lets a repeated option add to the earlier list.
bool ParseFrameList(const std::string& text, std::set<int>& frames)
{
    std::set<int> parsed;
    const char* cursor = text.c_str();
    const char* const end = cursor + text.size();
    if (cursor == end)
        return false;
    // The cursor may equal end after a trailing comma; that last pass sees an empty item and
    // refuses the list, so 1, is an error.
    while (cursor <= end)
    {
        const char* comma = static_cast<const char*>(memchr(cursor, ',', end - cursor));
        const char* itemEnd = comma ? comma : end;
        // The search stops at the item's end, so a dash in a later item is not taken for this
        // one's. In 5,10-12 the first item has no dash and the second splits into 10 and 12; -5
        // fails because the part before its dash is empty.
        const char* dash = static_cast<const char*>(memchr(cursor, '-', itemEnd - cursor));
        int first = 0;
        int last = 0;
        if (dash == nullptr)
        {
            if (!ParseFrameNumber(cursor, itemEnd, 1, first))
                return false;
            last = first;
        }
        else if (!ParseFrameNumber(cursor, dash, 1, first) || !ParseFrameNumber(dash + 1, itemEnd, 1, last) ||
                 last < first)
            return false;
        // Tested before anything is inserted, so a huge range costs no memory. With an empty set
        // 1-100000 gives 99999 and passes, while 1-100001 gives 100000 and is refused. Frames
        // listed twice count twice here: 1-60000,1-60000 gives 59999 + 60000 and is refused,
        // although the set would hold only 60000.
        if (static_cast<long>(last) - first + static_cast<long>(parsed.size()) >= kMaxDumpFrames)
            return false;
        for (int frame = first; frame <= last; frame++)
            parsed.insert(frame);
        if (comma == nullptr)
            break;
        cursor = comma + 1;
    }
    frames.insert(parsed.begin(), parsed.end());
    return true;
}

// Stops at the first argument it cannot accept. The options before it have been stored by then, so
// after false the contents of options are only partly filled in.
bool ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error)
{
    for (int i = 1; i < argc; i++)
    {
        std::string argument = argv[i];
        std::string attached;
        const bool hasAttached = SplitAttachedOptionValue(argument, attached);
        // A new option belongs in one of these two lists as well as in the chain below. Left out
        // of the first, it would get an empty value; left out of both, a value attached to it
        // would be ignored.
        const bool takesValue = argument == "--data" || argument == "--frames" || argument == "--dump-frames" ||
                                argument == "--dump-dir" || argument == "--replay" || argument == "--scale";
        const bool isFlag = argument == "--help" || argument == "--version" || argument == "--headless" ||
                            argument == "--stats" || argument == "--unpaced" || argument == "--fullscreen" ||
                            argument == "--no-render" || argument == "--fixed-clock";
        if (hasAttached && isFlag)
        {
            error = argument + " takes no value";
            return false;
        }
        if (takesValue && !hasAttached && i + 1 >= argc)
        {
            error = argument + " needs a value";
            return false;
        }
        // The increment consumes the next argument, so the loop does not see the value as an
        // option. It is taken whatever it looks like: --data --stats names a folder called
        // --stats. The check above has made sure that there is a next argument.
        const std::string value = !takesValue ? std::string() : hasAttached ? attached : std::string(argv[++i]);
        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--version")
            options.version = true;
        else if (argument == "--headless")
            options.headless = true;
        else if (argument == "--stats")
            options.stats = true;
        else if (argument == "--unpaced")
            options.unpaced = true;
        else if (argument == "--no-render")
            options.noRender = true;
        else if (argument == "--fixed-clock")
            options.fixedClock = true;
        else if (argument == "--fullscreen")
            options.fullscreen = true;
        else if (argument == "--data")
            options.bundleFolder = value;
        else if (argument == "--dump-dir")
            options.dumpFolder = value;
        else if (argument == "--replay")
            options.replayPath = value;
        else if (argument == "--frames")
        {
            // The minimum is 0 here, unlike for frame numbers, so a run of no frames can be asked
            // for.
            if (!ParseFrameNumber(value.data(), value.data() + value.size(), 0, options.frames))
            {
                error = "--frames wants a frame count, not \"" + value + "\"";
                return false;
            }
        }
        else if (argument == "--scale")
        {
            // The parser enforces the lower bound and the general cap; the scale's own upper bound
            // is tested on the stored number.
            if (!ParseFrameNumber(value.data(), value.data() + value.size(), 1, options.windowScale) ||
                options.windowScale > kMaxWindowScale)
            {
                error = "--scale wants a whole number from 1 to " + std::to_string(kMaxWindowScale) + ", not \"" +
                        value + "\"";
                return false;
            }
        }
        else if (argument == "--dump-frames")
        {
            if (!ParseFrameList(value, options.dumpFrames))
            {
                error = "--dump-frames wants frame numbers like 1,5,10-12, not \"" + value + "\"";
                return false;
            }
        }
        else
        {
            error = "unknown option " + argument;
            return false;
        }
    }
    // Checked after the loop, so the two options may come in either order. A dump folder without a
    // frame list is accepted.
    if (!options.dumpFrames.empty() && options.dumpFolder.empty())
    {
        error = "--dump-frames needs --dump-dir";
        return false;
    }
    if (!options.dumpFrames.empty() && options.noRender)
    {
        error = "--dump-frames needs drawn frames, and --no-render draws none";
        return false;
    }
    return true;
}

// The option names and the scale's range are written out by hand in this text, so a change to the
// parser or to kMaxWindowScale has to be repeated here.
const char* GetPlayerUsage()
{
    return "usage: torvu-player [options]\n"
           "\n"
           "Runs the game from a bundle folder that holds \"Data\".\n"
           "\n"
           "  --data DIR           the bundle folder (default: the executable's folder when it\n"
           "                       holds Data/mainData, else ../share/torvu from there, where\n"
           "                       an installed player's data is, else the build's own)\n"
           "  --headless           no window, even where there is a display\n"
           "  --scale N            open the window at N (1 to 16) times the game's 480x320\n"
           "                       picture (default: the largest that fits the desktop); the window\n"
           "                       can be resized, and the picture keeps its shape, with\n"
           "                       black borders around it\n"
           "  --fullscreen         fill the screen (with --scale N: N times, centred)\n"
           "  --frames N           end after N frames (headless runs without it go on until killed)\n"
           "  --dump-frames LIST   write frames of LIST (like 1,5,10-12) as PNG files ...\n"
           "  --dump-dir DIR       ... into DIR, named frame-NNNNNN.png\n"
           "  --replay FILE        touches and tilt from an input replay file\n"
           "  --stats              print frame statistics at exit\n"
           "  --unpaced            run frames back to back, not every 1/60 s\n"
           "  --fixed-clock        every frame is exactly 1/60 s of game and real time however\n"
           "                       long it takes, and script random numbers start from a fixed\n"
           "                       seed: with --replay, the same run every time\n"
           "  --no-render          run the game but draw nothing (for timing its other work)\n"
           "  --version            the player's version\n"
           "  --help               this text\n"
           "\n"
           "Options with a value also take it as --option=VALUE.\n"
           "\n"
           "The window shows the phone's 320x480 screen held on its side, as the game is\n"
           "played; the mouse (or a touch screen) is the finger, and a press on the black\n"
           "border is no touch. Frame dumps keep the screen's own 320x480 portrait pixels.\n";
}

// Lists, in ascending order, the requested dumps that lie past the end of the run, so the caller
// can tell the user about them.
std::vector<int> GetFramesNeverDumped(const PlayerOptions& options)
{
    std::vector<int> never;
    // A negative count means the run has no set end, so no requested frame is out of reach.
    if (options.frames < 0)
        return never;
    // upper_bound finds the first frame greater than the count: with 10 frames and the list
    // 5,10,12 only 12 is returned, as frame 10 is still drawn.
    for (std::set<int>::const_iterator i = options.dumpFrames.upper_bound(options.frames);
         i != options.dumpFrames.end(); ++i)
        never.push_back(*i);
    return never;
}

bool HasMainData(const std::string& bundle)
{
    // Passing an error code makes a failed lookup return false instead of throwing.
    std::error_code failure;
    return std::filesystem::is_regular_file(std::filesystem::path(bundle) / "Data" / "mainData", failure);
}

// Returns true with folder unchanged when it holds mainData in neither place, which leaves the
// explanation to CheckBundleFolder. False is kept for a folder that holds mainData directly but is
// not named Data.
bool ResolveBundleFolder(std::string& folder, std::string& error)
{
    std::error_code failure;
    const std::filesystem::path given(folder);
    if (HasMainData(folder) || !std::filesystem::is_regular_file(given / "mainData", failure))
        return true;
    // The data folder itself: the bundle is the folder around it.
    const std::filesystem::path normal = given.lexically_normal();
    // A trailing slash leaves the normal form without a file name, so game/Data/ has to step up
    // once to become game/Data before its name can be compared.
    const std::filesystem::path named = normal.has_filename() ? normal : normal.parent_path();
    if (named.filename() == "Data")
    {
        // game/Data becomes game, while a bare Data has an empty parent and becomes the current
        // folder.
        folder = named.parent_path().empty() ? std::string(".") : named.parent_path().string();
        return true;
    }
    error = "--data " + folder +
            " holds mainData itself; the player reads it from a folder named Data: pass the folder that holds Data";
    return false;
}

bool CheckBundleFolder(const std::string& folder, std::string& error)
{
    namespace fs = std::filesystem;
    // The link itself is looked at, not its target, so even a dangling link named mainData counts
    // as present.
    std::error_code failure;
    // One that is there but cannot be read is the engine's to report, as
    // for any damaged data.
    if (fs::exists(fs::symlink_status(fs::path(folder) / "Data" / "mainData", failure)))
        return true;
    // The tests go from the outside in, so the message names the outermost thing that is wrong:
    // the folder, then its type, then Data, then mainData.
    const fs::file_status status = fs::status(folder, failure);
    if (!fs::exists(status))
        error = "--data " + folder + ": no such folder";
    else if (!fs::is_directory(status))
        error = "--data " + folder + " is not a folder";
    else if (!fs::is_directory(fs::path(folder) / "Data", failure))
        error = "--data " + folder + " holds no Data folder; pass the folder that holds Data (torvu-databuilder " +
                (fs::path(folder) / "Data").string() + " writes one there)";
    else
        error = "--data " + folder + " holds a Data folder without mainData; build it with torvu-databuilder " +
                (fs::path(folder) / "Data").string();
    return false;
}
