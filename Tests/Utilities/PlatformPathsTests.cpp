#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

#include "Runtime/Utilities/PlatformPaths.h"

// The path is fixed on first use for the life of the process, so the fallback
// and the shell's override are checked in one test, in that order.
TEST(PlatformPaths, ApplicationPathFallsBackToTheExecutableFolderUntilTheShellSetsIt)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    ASSERT_GT(length, 0);
    const std::string executable(buffer, static_cast<size_t>(length));
    const std::string executableFolder = executable.substr(0, executable.rfind('/'));

    EXPECT_EQ(executableFolder, GetApplicationPath());
    EXPECT_EQ(executableFolder, GetApplicationPath());
    EXPECT_EQ(executableFolder.substr(0, executableFolder.rfind('/')), GetApplicationFolder());

    SetApplicationPath("/opt/game/bin");
    EXPECT_EQ("/opt/game/bin", GetApplicationPath());
    EXPECT_EQ("/opt/game", GetApplicationFolder());

    SetApplicationPath("bin");
    EXPECT_EQ("", GetApplicationFolder());
}
