#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

struct SceneDescription;

// The game's levels as one table, each row a short description that the
// builder expands into a whole scene through one shared template. The scene
// list names the table ("levels": "Levels.json", a file of the content
// folder) and lists the levels among its scenes; a listed scene with a row is
// made from it, and must then have no description file of its own.
//
//     {
//       "template": "LevelTemplate.json",
//       "keeper": {"script": "GameStateKeeper", "levelNames": "levelNames",
//                  "rewards": {"Deck": "boardPrices", "Style": "riderTexturePrices", "Move": "animationPrices"}},
//       "levels": [
//         {"name": "Tutorial", "timeLimit": 30, "requiredScore": 500, "requiredGates": 0, "gateNoun": "",
//          "gateWord": "", "reward": ["Deck", 3], "medals": [3000, 1500, 500], "seed": 1, "length": 480,
//          "slope": 12, "roughness": 0.2, "bank": 5, "kickers": [3, 0.8], "pickups": 12, "gates": 0,
//          "rocks": 6, "trees": 90},
//         ...
//       ]
//     }
//
// The template is a scene description (SceneDescription.h) with a "level"
// whose scatters have no counts, and beside it "gates": the gate scatter by
// gate noun, one of which may spell the level's gate word ("word": true):
//
//     "gates": {"letters": {"word": true, "height": 1, "object": {...}}, "gates": {"object": {...}}}
//
// A row gives every one of its fields: the requirements, the reward and the
// medal thresholds go to the template's one object running LevelSetup, the
// rest to the level generator (LevelGenerator.h). The keeper's entry names
// the script whose table of level names the rows must match, name for name
// and in order, and the tables a reward kind's index counts in.
struct LevelTable
{
    // The table's file, for messages.
    std::string path;
    // The template's scene description, without its "gates", and those.
    nlohmann::json scene;
    nlohmann::json gates = nlohmann::json::object();
    std::string keeperScript;
    std::string levelNamesField;
    // Reward kind -> the keeper's table its index counts in.
    std::vector<std::pair<std::string, std::string>> rewards;
    struct Row
    {
        std::string name;
        nlohmann::json values;
    };
    std::vector<Row> rows;
};

// The fields every row gives, in the order the reference lists them.
std::vector<std::string> LevelTableColumns();

// Reads the table `file` of the content folder and its template. False, with
// `error` naming the file and the field, when either can't be read, a name
// is no plain file name of the folder, or the keeper's entry or a row's name
// is missing or given twice. The rows' other fields are checked as they are
// expanded.
bool ReadLevelTable(const std::string& contentFolder, const std::string& file, LevelTable& table, std::string& error);

// The row of a level, or null.
const LevelTable::Row* FindLevelRow(const LevelTable& table, const std::string& name);

// Expands `row` through the template into `scene`, checked as a description
// file is. False, with `error` naming the table, the level and the field, on
// a missing, unknown or malformed field, a gate noun the template has no
// gates for, a gate word where the gates spell none (or none where they do),
// a gate requirement the level's gates cannot meet, or medal thresholds out
// of order.
bool ExpandLevelRow(const LevelTable& table, const LevelTable::Row& row, SceneDescription& scene, std::string& error);

// The checks that need every scene of the build: each row's level is listed
// in `sceneNames`, and the keeper's script (in whichever scene runs it) names
// exactly the table's levels in the table's order and has each reward's
// index within the reward kind's table. False with `error` naming the table,
// the level and the field.
bool CheckLevelTable(const LevelTable& table, const std::vector<std::string>& sceneNames,
                     const std::vector<SceneDescription>& scenes, std::string& error);

// The part of the scene reference that describes the level table.
std::string LevelTableReferenceText();
