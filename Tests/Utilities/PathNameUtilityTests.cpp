/*
 * Runs tables of literal paths through the path functions and compares the results; a failed row
 * prints its input. The rows fix above all how slashes are treated: when paths are joined, when
 * the last component is taken or cut off, and when a prefix must end at a component's border.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
struct PathCase
{
    const char* input;
    const char* expected;
};
} // namespace

TEST(PathNameUtility, AppendPathNameJoinsWithOneSeparator)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* expected;
    };
    const Case cases[] = {
        {"a/", "/b", "a/b"},
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"", "", ""},
        {"/x/Data", "level1", "/x/Data/level1"},
        // Only one separator is dropped at the joint.
        {"a//", "//b", "a///b"},
        {"/", "/", "/"},
        {"", "/b", "/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AppendPathName(c.a, c.b)) << "\"" << c.a << "\" + \"" << c.b << "\"";
}

// The result is what follows the last slash, or the whole input when there is none, so a trailing
// slash gives an empty name.
TEST(PathNameUtility, GetLastPathNameComponent)
{
    const PathCase cases[] = {
        {"dir/sub/file.txt", "file.txt"},
        {"file.txt", "file.txt"},
        {"dir/", ""},
        {"/", ""},
        {"", ""},
        {"/root", "root"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.expected, GetLastPathNameComponent(c.input)) << "\"" << c.input << "\"";
}

// The cut falls at the last slash and takes the slash too: "/root" becomes empty rather than "/",
// and a name without a slash leaves nothing.
TEST(PathNameUtility, DeleteLastPathNameComponent)
{
    const PathCase cases[] = {
        {"dir/sub/file.txt", "dir/sub"},
        {"file.txt", ""},
        {"dir/", "dir"},
        {"/root", ""},
        {"/", ""},
        {"", ""},
        {"/x/App.app", "/x"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.expected, DeleteLastPathNameComponent(c.input)) << "\"" << c.input << "\"";
}

// Only the last dot after the last slash counts: "archive.tar.gz" loses just ".gz" and
// "dir.old/file" nothing, while ".hidden" is all extension and leaves "dir/".
TEST(PathNameUtility, DeletePathNameExtensionOnlyTouchesTheLastComponent)
{
    const PathCase cases[] = {
        {"dir.old/file", "dir.old/file"},
        {"dir/file.txt", "dir/file"},
        {"archive.tar.gz", "archive.tar"},
        {"noextension", "noextension"},
        {"dir.old/file.txt", "dir.old/file"},
        {"dir/.hidden", "dir/"},
        {"name.", "name"},
        {"", ""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.expected, DeletePathNameExtension(c.input)) << "\"" << c.input << "\"";
}

// After the prefix the path must end or go on with a slash. "Assets/" therefore fails on
// "Assets/Foo", where 'F' comes next, but matches "Assets//Foo". An empty prefix matches without
// this condition.
TEST(PathNameUtility, StartsWithPathMatchesWholeComponentsIgnoringCase)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"Assets/Foo", "assets", true},   {"AssetsX", "Assets", false},
        {"Assets/Foo", "Assets/", false}, {"Assets//Foo", "Assets/", true},
        {"Assets/", "Assets/", true},     {"Assets", "Assets", true},
        {"assets", "ASSETS", true},       {"Asset", "Assets", false},
        {"Assets/Foo", "", true},         {"", "", true},
        {"Other/Foo", "Assets", false},   {"Assets/Foo/Bar", "assets/FOO", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StartsWithPath(c.path, c.prefix)) << "\"" << c.path << "\" / \"" << c.prefix << "\"";
}
