/*
 * Pins down how the player's command line becomes a PlayerOptions, down to the exact text of each
 * refusal. Most tests go through a small wrapper that supplies the program name; the frame list
 * parser, the check for frames past the run and the two bundle folder checks are called directly.
 * Tables of cases carry the edge values, and each case starts from fresh options and an empty
 * error, so nothing leaks from one to the next. The folder tests build small trees in a temporary
 * folder, because those checks look at the disk.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PlatformDependent/LinuxPlayer/PlayerOptions.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
// Puts a program name in front, as in a real argv, so the cases list only what a user would type.
// The vector is taken by value, which leaves the case tables unchanged by the insert.
bool Parse(std::vector<const char*> arguments, PlayerOptions& options, std::string& error)
{
    arguments.insert(arguments.begin(), "torvu-player");
    return ParsePlayerOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}
} // namespace

TEST(PlayerOptions, DefaultsWithoutArguments)
{
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_TRUE(options.bundleFolder.empty());
    EXPECT_FALSE(options.headless);
    // -1 stands for no frame limit, which keeps it apart from --frames 0, a run of no frames.
    EXPECT_EQ(-1, options.frames);
    EXPECT_TRUE(options.dumpFrames.empty());
    EXPECT_FALSE(options.stats);
    EXPECT_FALSE(options.help);
    // 0 means that no scale was asked for; it cannot clash with a given one, since --scale accepts
    // only 1 to 16.
    EXPECT_EQ(0, options.windowScale);
    EXPECT_FALSE(options.fullscreen);
    EXPECT_FALSE(options.noRender);
}

// Headless and no-render are separate settings: giving both sets both, and neither gets in the way
// of the options after them.
TEST(PlayerOptions, NoRenderIsAFlagOfItsOwn)
{
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--no-render", "--frames", "600", "--stats"}, options, error)) << error;
    EXPECT_TRUE(options.noRender);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(600, options.frames);
}

// --no-render is absent because it is refused together with --dump-frames. --help stands in the
// middle on purpose of the check: the options after it, such as --scale 3, are still read.
TEST(PlayerOptions, ReadsEveryOption)
{
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--data", "/bundle", "--headless", "--frames", "600", "--dump-frames", "1,3-4", "--dump-dir",
                       "/tmp/d", "--replay", "tap.replay", "--stats", "--unpaced", "--help", "--scale", "3",
                       "--fullscreen", "--fixed-clock"},
                      options, error))
        << error;
    EXPECT_EQ("/bundle", options.bundleFolder);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(600, options.frames);
    // "1,3-4" becomes single frames, with both ends of the range included.
    EXPECT_EQ((std::set<int>{1, 3, 4}), options.dumpFrames);
    EXPECT_EQ("/tmp/d", options.dumpFolder);
    EXPECT_EQ("tap.replay", options.replayPath);
    EXPECT_TRUE(options.stats);
    EXPECT_TRUE(options.unpaced);
    EXPECT_TRUE(options.fixedClock);
    EXPECT_TRUE(options.help);
    EXPECT_EQ(3, options.windowScale);
    EXPECT_TRUE(options.fullscreen);
}

// The message is compared in full, so a change of wording in the parser has to be made here too.
// Note that "-1" after --frames is taken as its value and not as another option, and that an
// unknown option with "=1" attached is reported without the value.
TEST(PlayerOptions, RefusesWhatItCannotUse)
{
    const struct
    {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-1"}, "--frames wants a frame count, not \"-1\""},
        {{"--frames", "ten"}, "--frames wants a frame count, not \"ten\""},
        {{"--frames", "99999999999999999999"}, "--frames wants a frame count, not \"99999999999999999999\""},
        {{"--dump-frames", "1"}, "--dump-frames needs --dump-dir"},
        {{"--dump-frames", "0", "--dump-dir", "d"}, "--dump-frames wants frame numbers like 1,5,10-12, not \"0\""},
        {{"--data"}, "--data needs a value"},
        {{"--window"}, "unknown option --window"},
        {{"mainData"}, "unknown option mainData"},
        {{"--frames=ten"}, "--frames wants a frame count, not \"ten\""},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--window=1"}, "unknown option --window"},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not \"0\""},
        {{"--scale", "-2"}, "--scale wants a whole number from 1 to 16, not \"-2\""},
        {{"--scale=1.5"}, "--scale wants a whole number from 1 to 16, not \"1.5\""},
        {{"--scale", "two"}, "--scale wants a whole number from 1 to 16, not \"two\""},
        {{"--scale", "17"}, "--scale wants a whole number from 1 to 16, not \"17\""},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--no-render=1"}, "--no-render takes no value"},
        {{"--fixed-clock=1"}, "--fixed-clock takes no value"},
        // Frames that are never drawn can't be dumped.
        {{"--no-render", "--dump-frames", "1", "--dump-dir", "d"},
         "--dump-frames needs drawn frames, and --no-render draws none"},
    };
    // Options and error are made anew for each case, so an error left by one cannot satisfy the
    // next.
    for (const auto& test : cases)
    {
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(Parse(test.arguments, options, error)) << test.error;
        EXPECT_EQ(test.error, error);
    }
}

// Frames count from 1, ranges include both ends, and a set holds the result, so "2,2" gives just
// {2}. A backward range, a gap, a stray sign or a space makes the whole list invalid.
TEST(PlayerOptions, FrameListsAndTheirMistakes)
{
    const struct
    {
        const char* text;
        bool valid;
        std::set<int> frames;
    } cases[] = {
        {"7", true, {7}},
        {"1,5,10-12", true, {1, 5, 10, 11, 12}},
        {"3-3", true, {3}},
        {"2,2", true, {2}},
        {"", false, {}},
        {"0", false, {}},
        {"5-3", false, {}},
        {"1,", false, {}},
        {",1", false, {}},
        {"1-", false, {}},
        {"-4", false, {}},
        {"1-2-3", false, {}},
        {"x", false, {}},
        {"1 ,2", false, {}},
        // A range that would fill memory with frame numbers.
        {"1-99999999", false, {}},
    };
    for (const auto& test : cases)
    {
        std::set<int> frames;
        EXPECT_EQ(test.valid, ParseFrameList(test.text, frames)) << test.text;
        // Checked for refused lists as well: "1," starts with a good number, yet must leave the
        // set empty instead of half filled.
        EXPECT_EQ(test.frames, frames) << test.text;
    }
}

// Looks only for each option's name somewhere in the text, so the descriptions can be reworded
// freely.
TEST(PlayerOptions, UsageNamesEveryOption)
{
    const std::string usage = GetPlayerUsage();
    for (const char* option : {"--data", "--headless", "--frames", "--dump-frames", "--dump-dir", "--replay", "--stats",
                               "--no-render", "--fixed-clock", "--version", "--help"})
        EXPECT_NE(std::string::npos, usage.find(option)) << option;
}

// The attached form must give the same results as a separate value, for numbers, lists and paths
// alike.
TEST(PlayerOptions, ValuesMayBeAttachedWithAnEqualsSign)
{
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(
        Parse({"--data=/bundle", "--frames=7", "--dump-frames=2,4", "--dump-dir=/tmp/d=x", "--replay=", "--version"},
              options, error))
        << error;
    EXPECT_EQ("/bundle", options.bundleFolder);
    EXPECT_EQ(7, options.frames);
    EXPECT_EQ((std::set<int>{2, 4}), options.dumpFrames);
    // Only the first '=' splits.
    EXPECT_EQ("/tmp/d=x", options.dumpFolder);
    // An attached value may be empty: "--replay=" is accepted, while a bare "--data" at the end of
    // the line is refused for want of a value.
    EXPECT_EQ("", options.replayPath);
    EXPECT_TRUE(options.version);
}

// The last frame of a run still counts as reached: with 10 frames, 10 is dumped, while 11 and 20
// are named in rising order. With 0 frames even frame 1 is never reached, and with -1 there is no
// end to run past.
TEST(PlayerOptions, FramesPastTheRunAreNamed)
{
    const struct
    {
        int frames;
        std::set<int> dumps;
        std::vector<int> never;
    } cases[] = {
        {10, {1, 10}, {}},
        {10, {5, 11, 20}, {11, 20}},
        {0, {1}, {1}},
        {-1, {1000000}, {}},
    };
    for (const auto& test : cases)
    {
        PlayerOptions options;
        // The fields are set directly, without the parser, so this test depends on
        // GetFramesNeverDumped alone.
        options.frames = test.frames;
        options.dumpFrames = test.dumps;
        EXPECT_EQ(test.never, GetFramesNeverDumped(options)) << test.frames;
    }
}

// A folder called Data that holds mainData is replaced by its parent, with or without a trailing
// slash. "other/Levels" holds mainData too but has another name, so its parent would have no Data
// folder, and it is refused.
TEST(PlayerOptions, DataMayNameTheDataFolderItself)
{
    TempFolder temp("torvu-bundle-names");
    // An empty path would mean there is no folder to build the trees in, so the test stops before
    // writing anything.
    ASSERT_FALSE(temp.Path().empty());
    temp.MakeFolder("bundle/Data");
    TempFolder::WriteFile(temp / "bundle/Data/mainData", "x");
    temp.MakeFolder("other/Levels");
    TempFolder::WriteFile(temp / "other/Levels/mainData", "x");
    temp.MakeFolder("nothing");
    const struct
    {
        std::string given;
        bool ok;
        std::string resolved;
    } cases[] = {
        {temp / "bundle", true, temp / "bundle"},
        {temp / "bundle/Data", true, temp / "bundle"},
        {temp / "bundle/Data/", true, temp / "bundle"},
        {temp / "nothing", true, temp / "nothing"}, // the engine says what is missing
        {temp / "other/Levels", false, temp / "other/Levels"},
    };
    for (const auto& test : cases)
    {
        // ResolveBundleFolder rewrites its argument in place, so each case passes a copy and keeps
        // the given path for the messages.
        std::string folder = test.given;
        std::string error;
        EXPECT_EQ(test.ok, ResolveBundleFolder(folder, error)) << test.given;
        // Holds for the refused case as well, whose path must come back as it was given.
        EXPECT_EQ(test.resolved, folder);
        if (!test.ok)
        {
            EXPECT_NE(std::string::npos, error.find("pass the folder that holds Data")) << error;
        }
    }
}

// Walks through the ways a folder can fall short, from missing altogether, through a file in its
// place and no Data folder, to Data without mainData. Each has its own message, and the last two
// tell the user the builder command with the path filled in.
TEST(PlayerOptions, BundleFolderMustHoldMainData)
{
    TempFolder temp("torvu-bundle-check");
    ASSERT_FALSE(temp.Path().empty());
    temp.MakeFolder("bundle/Data");
    TempFolder::WriteFile(temp / "bundle/Data/mainData", "x");
    // Damaged, but there: the engine names what is wrong with it.
    temp.MakeFolder("odd/Data/mainData");
    // Data exists here but is empty, while "plain" below lacks even Data; "missing" in the table
    // is never created.
    temp.MakeFolder("empty/Data");
    temp.MakeFolder("plain");
    TempFolder::WriteFile(temp / "file", "x");
    const struct
    {
        std::string folder;
        std::string error; // empty: accepted
    } cases[] = {
        {temp / "bundle", ""},
        {temp / "odd", ""},
        {temp / "missing", "--data " + (temp / "missing") + ": no such folder"},
        {temp / "file", "--data " + (temp / "file") + " is not a folder"},
        {temp / "plain", "--data " + (temp / "plain") +
                             " holds no Data folder; pass the folder that holds Data "
                             "(torvu-databuilder " +
                             (temp / "plain/Data") + " writes one there)"},
        {temp / "empty", "--data " + (temp / "empty") +
                             " holds a Data folder without mainData; build it with "
                             "torvu-databuilder " +
                             (temp / "empty/Data")},
    };
    for (const auto& test : cases)
    {
        std::string error;
        // The expected text doubles as the verdict: an empty one means the folder has to be
        // accepted.
        EXPECT_EQ(test.error.empty(), CheckBundleFolder(test.folder, error)) << test.folder;
        // An accepted folder must also leave the error untouched, that is, empty.
        EXPECT_EQ(test.error, error);
    }
}
