#include "Runtime/SerializeFiles/ExternalFilePath.h"

#include <vector>

#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> components;
    std::string current;
    for (size_t i = 0; i < path.size(); i++)
    {
        if (path[i] == '/')
        {
            components.push_back(current);
            current.clear();
        }
        else
            current += path[i];
    }
    components.push_back(current);
    return components;
}
} // namespace

bool IsSafeDataFolderRelativePath(const std::string& pathName)
{
    if (pathName.empty() || pathName[0] == '/')
        return false;
    // Paths use "/" only. A backslash is refused rather than taken as part of
    // a name, so that a "..\" written on another platform cannot escape
    // wherever the path ends up being interpreted.
    if (pathName.find('\\') != std::string::npos)
        return false;
    // "C:..." names a drive on the platforms that have them.
    if (pathName.size() >= 2 && pathName[1] == ':')
        return false;
    if (pathName.find('\0') != std::string::npos)
        return false;

    bool namesSomething = false;
    const std::vector<std::string> components = SplitComponents(pathName);
    for (size_t i = 0; i < components.size(); i++)
    {
        if (components[i] == "..")
            return false;
        if (!components[i].empty() && components[i] != ".")
            namesSomething = true;
    }
    return namesSomething;
}

bool ResolvePathInDataFolder(const std::string& pathName, const std::string& dataFolder, std::string& resolved)
{
    if (!IsSafeDataFolderRelativePath(pathName))
        return false;

    std::string relative;
    const std::vector<std::string> components = SplitComponents(pathName);
    for (size_t i = 0; i < components.size(); i++)
    {
        if (components[i].empty() || components[i] == ".")
            continue;
        relative = AppendPathName(relative, components[i]);
    }
    resolved = AppendPathName(dataFolder, relative);
    return true;
}
