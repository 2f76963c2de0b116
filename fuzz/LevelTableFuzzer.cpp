// Fuzzes the data builder's level table: the table's reader and its checks,
// then each of its first rows expanded through a small template into a scene
// description, and the table against a keeper. A table is either refused
// with one message naming the table or its template, or every row it asked
// for expands or is refused naming the table; nothing may crash or read out
// of bounds on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Tools/DataBuilder/LevelTable.h"
#include "Tools/DataBuilder/SceneDescription.h"

namespace
{
// Rows expanded per input: each makes a whole track.
const size_t kExpandedRows = 4;

std::string gFolder;

const char* const kTemplate = R"({
  "objects": [{"name": "Eye"}, {"name": "Level", "components": [{"script": "LevelSetup"}]}],
  "level": {"cells": [4, 16], "material": {"builtin": "Default-Diffuse.mat"},
            "pickups": {"object": {"name": "Pickup"}}, "rocks": {"object": {"name": "Boulder"}},
            "trees": {"object": {"name": "Tree"}}},
  "gates": {"letters": {"word": true, "object": {"name": "Letter"}},
            "gates": {"assets": {"Red": {"class": "Material"}}, "object": {"name": "Gate"}}}
})";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The table and template files and their folder go when the run ends.
void RemoveFolder()
{
    unlink((gFolder + "/Levels.json").c_str());
    unlink((gFolder + "/LevelTemplate.json").c_str());
    rmdir(gFolder.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/torvu-level-table-fuzz-XXXXXX";
    Check(mkdtemp(folder) != nullptr);
    gFolder = folder;
    std::atexit(RemoveFolder);
    WriteFile(gFolder + "/LevelTemplate.json", kTemplate, std::string(kTemplate).size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gFolder.empty())
        LLVMFuzzerInitialize(nullptr, nullptr);
    WriteFile(gFolder + "/Levels.json", data, size);
    LevelTable table;
    std::string error;
    if (!ReadLevelTable(gFolder, "Levels.json", table, error))
    {
        Check(StartsWith(error, gFolder + "/") || StartsWith(error, "\""));
        return 0;
    }
    std::vector<SceneDescription> scenes(1);
    std::vector<std::string> names = {"Start"};
    for (size_t i = 0; i < table.rows.size() && i < kExpandedRows; i++)
    {
        SceneDescription scene;
        if (ExpandLevelRow(table, table.rows[i], scene, error))
        {
            Check(scene.name == table.rows[i].name);
            Check(scene.objects.size() <= kMaxSceneObjects);
            names.push_back(scene.name);
            scenes.push_back(scene);
        }
        else
            Check(StartsWith(error, table.path));
    }

    // A keeper naming the first row and three boards.
    std::string keeper = R"({"objects": [{"name": "State", "components": [{"script": "GameStateKeeper", "fields": {
        "levelNames": ["A"], "boardPrices": [0, 0, 1], "animationPrices": [0]}}]}]})";
    Check(ParseSceneDescription(keeper, "Start", "Start.json", scenes[0], error));
    if (CheckLevelTable(table, names, scenes, error))
        return 0;
    Check(StartsWith(error, table.path) || StartsWith(error, "Start.json: "));
    return 0;
}
