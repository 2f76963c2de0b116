#include "Tools/DataBuilder/SceneList.h"

#include <strings.h>

#include <nlohmann/json.hpp>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataBuilder/ContentAssets.h"
#include "Tools/DataBuilder/ObjectFields.h"
#include "Tools/DataBuilder/SceneDescription.h"

namespace
{
// A description is a few kilobytes; anything near this is a mistake.
const std::uintmax_t kMaxDescriptionSize = 16u << 20;

bool ReadText(const std::string& path, std::string& text, std::string& error)
{
    std::error_code code;
    switch (ReadCappedFile(path, kMaxDescriptionSize, text, code))
    {
    case kCappedReadOk: return true;
    case kCappedReadNoSize: error = path + ": can't be read: " + code.message(); return false;
    case kCappedReadTooLarge:
        error = path + ": larger than " + std::to_string(kMaxDescriptionSize >> 20) + " MB";
        return false;
    case kCappedReadFailed: break;
    }
    error = path + ": can't be read";
    return false;
}

// Scene names become file names and build-settings paths.
bool IsSceneName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
    {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == ' ';
        if (!allowed)
            return false;
    }
    return true;
}
} // namespace

bool ReadSceneList(const std::string& contentFolder, std::vector<std::string>& names, std::string& error)
{
    names.clear();
    const std::string path = AppendPathName(contentFolder, "Scenes.json");
    std::string text;
    if (!ReadText(path, text, error))
        return false;
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (list.is_discarded())
    {
        error = path + ": not valid JSON";
        return false;
    }
    if (!list.is_object() || list.size() != 1 || !list.contains("scenes") || !list["scenes"].is_array() ||
        list["scenes"].empty())
    {
        error = path + ": expected {\"scenes\": [NAME, ...]} with at least one name";
        return false;
    }
    for (const nlohmann::json& entry : list["scenes"])
    {
        if (!entry.is_string() || !IsSceneName(entry.get<std::string>()))
        {
            error = DescriptionError(path, "", "scenes",
                                     entry.dump() + " is no scene name (letters, digits, spaces, '_' and '-')");
            return false;
        }
        const std::string name = entry.get<std::string>();
        for (const std::string& other : names)
        {
            if (strcasecmp(other.c_str(), name.c_str()) == 0)
            {
                error = DescriptionError(path, "", "scenes", "\"" + name + "\" is listed twice");
                return false;
            }
        }
        names.push_back(name);
    }
    return true;
}

std::vector<std::string> OrderScenes(const std::vector<std::string>& names, const std::string& firstScene)
{
    std::vector<std::string> ordered;
    size_t first = names.size();
    for (size_t i = 0; i < names.size() && first == names.size(); i++)
    {
        if (firstScene.empty() || strcasecmp(names[i].c_str(), firstScene.c_str()) == 0)
            first = i;
    }
    if (first == names.size())
        return ordered;
    ordered.push_back(names[first]);
    for (size_t i = 0; i < names.size(); i++)
    {
        if (i != first)
            ordered.push_back(names[i]);
    }
    return ordered;
}

std::string SceneDescriptionPath(const std::string& contentFolder, const std::string& name)
{
    return AppendPathName(AppendPathName(contentFolder, "Scenes"), name + ".json");
}

bool LoadSceneDescription(const std::string& contentFolder, const std::string& name, SceneDescription& scene,
                          std::string& error)
{
    const std::string path = SceneDescriptionPath(contentFolder, name);
    std::string text;
    if (!ReadText(path, text, error))
        return false;
    return ParseSceneDescription(text, name, path, scene, error);
}
