/*
 * Makes a uniquely named directory on disk for a test, helps fill and inspect it, and deletes the
 * whole tree at the end. The constructor stores the path only once the directory exists, and the
 * destructor takes an empty path to mean there is nothing to delete. Trouble in making, writing or
 * removing becomes a non-fatal googletest failure, so the test body runs on.
 */
#include "Tests/TestSupport/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace
{
std::string SystemTempFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error || folder.empty() ? std::string("/tmp") : folder.string();
}
} // namespace

TempFolder::TempFolder(const std::string& prefix)
{
    std::string pattern = SystemTempFolder() + "/" + prefix + "-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs the string's own buffer;
    // afterwards pattern holds the real name.
    if (mkdtemp(&pattern[0]) != nullptr)
        m_Path = pattern;
    else
        ADD_FAILURE() << "cannot make a temporary folder " << pattern << ": " << std::strerror(errno);
}

TempFolder::~TempFolder()
{
    if (m_Path.empty())
        return;
    std::error_code error;
    // The error_code form keeps remove_all from throwing out of a destructor.
    std::filesystem::remove_all(m_Path, error);
    if (error)
        ADD_FAILURE() << "cannot remove the temporary folder " << m_Path << ": " << error.message();
}

std::string TempFolder::MakeFolder(const std::string& relative) const
{
    const std::string path = *this / relative;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    EXPECT_FALSE(error) << "cannot make " << path << ": " << error.message();
    return error ? std::string() : path;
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
    std::error_code error;
    // An unreadable or missing folder ends the loop through error and gives an empty or shortened
    // list.
    for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
        names.push_back(entry->path().filename().string());
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : " ") + name;
    return list;
}
