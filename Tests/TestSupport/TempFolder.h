#pragma once

#include <string>

// A folder of its own under the system's temporary folder ($TMPDIR or /tmp),
// removed with everything in it when this goes. Several build folders run the
// same tests at once, so every folder gets a unique name. Keep it inside a
// test's or a suite's lifetime: failing to make or remove it is reported to
// the running test.
class TempFolder
{
public:
    // The folder is named "<prefix>-XXXXXX".
    explicit TempFolder(const std::string& prefix = "torvu");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    // Makes a folder inside, with any folders leading to it, and gives its
    // path (empty when it could not be made).
    std::string MakeFolder(const std::string& relative) const;

    static void WriteFile(const std::string& path, const std::string& text);
    static std::string ReadFile(const std::string& path);
    // Names in the folder, sorted, without "." and "..".
    static std::string ListFolder(const std::string& path);

private:
    std::string m_Path;
};
