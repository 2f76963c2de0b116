/*
 * Checks which relative paths may be joined to the data folder and what the joined path looks
 * like. The yes-or-no check and the resolver are tried on the same paths and must agree.
 */
#include <gtest/gtest.h>

#include "Runtime/SerializeFiles/ExternalFilePath.h"

namespace serialized_file_external_path_tests
{
TEST(SerializedFileExternalPath, ResolvesRelativePathsInsideTheDataFolder)
{
    struct Case
    {
        const char* path;
        const char* resolved;
    };
    // Components are judged whole: '.' and empty ones are dropped, and '..hidden' is an ordinary
    // name.
    const Case cases[] = {
        {"library/torvu default resources", "/data/library/torvu default resources"},
        {"mainData", "/data/mainData"},
        {"level0", "/data/level0"},
        {"./sub//level1", "/data/sub/level1"},
        {"a/./b/", "/data/a/b"},
        {"..hidden", "/data/..hidden"},
        {"dots../x", "/data/dots../x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(IsSafeDataFolderRelativePath(c.path));
        std::string resolved = "unchanged";
        ASSERT_TRUE(ResolvePathInDataFolder(c.path, "/data", resolved));
        EXPECT_EQ(c.resolved, resolved);
    }
}

TEST(SerializedFileExternalPath, RefusesPathsThatLeaveTheDataFolder)
{
    const char* const refused[] = {
        "",       "/etc/passwd",         "//server/share",        "..", "../level0", "library/../../secret",
        "a/b/..", "library\\..\\secret", "C:/Windows/system.ini", ".",  "./",
    };
    for (const char* path : refused)
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(IsSafeDataFolderRelativePath(path));
        std::string resolved = "unchanged";
        EXPECT_FALSE(ResolvePathInDataFolder(path, "/data", resolved));
        EXPECT_EQ("unchanged", resolved);
    }
    // The explicit length 12 carries the NUL and the '/../x' behind it; built without it, the
    // string would end at 'level0', which is accepted.
    EXPECT_FALSE(IsSafeDataFolderRelativePath(std::string("level0\0/../x", 12)));
}

} // namespace serialized_file_external_path_tests
