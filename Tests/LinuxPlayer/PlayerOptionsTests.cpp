#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/LinuxPlayer/PlayerOptions.h"

namespace
{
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
    EXPECT_EQ(-1, options.frames);
    EXPECT_TRUE(options.dumpFrames.empty());
    EXPECT_FALSE(options.stats);
    EXPECT_FALSE(options.help);
}

TEST(PlayerOptions, ReadsEveryOption)
{
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--data", "/bundle", "--headless", "--frames", "600", "--dump-frames", "1,3-4", "--dump-dir",
                       "/tmp/d", "--replay", "tap.replay", "--stats", "--unpaced", "--help"},
                      options, error))
        << error;
    EXPECT_EQ("/bundle", options.bundleFolder);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(600, options.frames);
    EXPECT_EQ((std::set<int>{1, 3, 4}), options.dumpFrames);
    EXPECT_EQ("/tmp/d", options.dumpFolder);
    EXPECT_EQ("tap.replay", options.replayPath);
    EXPECT_TRUE(options.stats);
    EXPECT_TRUE(options.unpaced);
    EXPECT_TRUE(options.help);
}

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
    };
    for (const auto& test : cases)
    {
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(Parse(test.arguments, options, error)) << test.error;
        EXPECT_EQ(test.error, error);
    }
}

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
        EXPECT_EQ(test.frames, frames) << test.text;
    }
}

TEST(PlayerOptions, UsageNamesEveryOption)
{
    const std::string usage = GetPlayerUsage();
    for (const char* option :
         {"--data", "--headless", "--frames", "--dump-frames", "--dump-dir", "--replay", "--stats", "--help"})
        EXPECT_NE(std::string::npos, usage.find(option)) << option;
}
