#pragma once

#include <string>

// A folder of its own under /tmp for one test, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    static void WriteFile(const std::string& path, const std::string& text);
    static std::string ReadFile(const std::string& path);
    // Names in the folder, sorted, without "." and "..".
    static std::string ListFolder(const std::string& path);

private:
    std::string m_Path;
};
