/*
 * Makes a uniquely named folder for a test, deletes its whole tree on destruction, and offers
 * small helpers to write, read and list files.
 */
#include "Tests/Input/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// A nonzero result from remove stops the nftw walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}
} // namespace

TempFolder::TempFolder()
{
    // mkdtemp overwrites the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/torvu-input-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(nullptr, made);
    m_Path = made != nullptr ? made : "/tmp";
}

TempFolder::~TempFolder()
{
    // "/tmp" is the fallback after a failed mkdtemp and must not be emptied. FTW_DEPTH visits
    // contents before their folder, and FTW_PHYS does not follow symbolic links.
    if (m_Path != "/tmp")
        nftw(m_Path.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempFolder::WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    EXPECT_TRUE(file.good()) << path;
}

std::string TempFolder::ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string TempFolder::ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str()))
    {
        while (const dirent* entry = readdir(folder))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(folder);
    }
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : " ") + name;
    return list;
}
