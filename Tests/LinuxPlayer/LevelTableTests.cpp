// The level table: a row expanded through the template and the real builder
// into a level whose set-up record and generated track carry the row's
// values; the rows, templates and keeper tables the builder refuses; the
// clip rules; and the game's own table against the keeper's.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/LevelTable.h"
#include "Tools/DataBuilder/SceneDescription.h"
#include "Tools/DataBuilder/SceneList.h"
#include "Tools/FileDumper/FileDumper.h"

namespace
{
using Json = nlohmann::json;

// The template holds what the rows don't give: the objects, the look of the level and each scatter
// without its "count". A row's gateNoun picks one entry of "gates": "letters" has "word" set and
// needs a gateWord, while "flags" takes none and brings an asset of its own. The tests reach
// LevelSetup by position, as objects[1], so the order of the two objects matters.
const char* const kTemplate = R"({
  "objects": [
    {"name": "Eye", "components": [{"class": "Camera"}]},
    {"name": "Level", "components": [{"script": "LevelSetup", "fields": {"startPage": "Briefing"}}]}
  ],
  "level": {
    "cells": [8, 40], "material": {"builtin": "Default-Diffuse.mat"},
    "pickups": {"object": {"name": "Pickup"}},
    "rocks": {"object": {"name": "Boulder"}},
    "trees": {"object": {"name": "Tree"}}
  },
  "gates": {
    "letters": {"word": true, "height": 1, "object": {"name": "Letter"}},
    "flags": {
      "assets": {"Flag Red": {"class": "Material", "fields": {"m_Shader": {"builtin": "Normal-Diffuse.shader"}}}},
      "object": {"name": "Flag", "components": [{"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "Flag Red"}]}}]}
    }
  }
})";

// A row that builds, and the start of each bad one. Its values sit close to the rules: 3 gates
// required of 4, medals falling from gold to bronze, and the reward Deck 2, the last entry of the
// keeper's three boardPrices. The pair in "kickers" is a count and a height.
const char* const kRow = R"({"name": "Hill", "timeLimit": 42, "requiredScore": 777, "requiredGates": 3,
    "gateNoun": "flags", "gateWord": "", "reward": ["Deck", 2], "medals": [900, 800, 700], "seed": 9, "length": 300,
    "slope": 15, "roughness": 0.3, "bank": 4, "kickers": [2, 1.1], "pickups": 5, "gates": 4, "rocks": 2, "trees": 7})";

// The keeper of the small game: one level and three boards.
const char* const kStart = R"({"objects": [{"name": "State", "components": [{"script": "GameStateKeeper",
    "fields": {"levelNames": ["Hill"], "boardPrices": [0, 0, 100], "animationPrices": [0, 5]}}]}]})";

// Wraps rows, which must be a JSON array, into a table that names the template and the keeper. The
// "rewards" map ties a reward kind to the keeper field with its prices, so the reward ["Deck", 2]
// stands for boardPrices[2].
Json Table(const Json& rows)
{
    Json table = Json::parse(R"({"template": "LevelTemplate.json",
        "keeper": {"script": "GameStateKeeper", "levelNames": "levelNames",
                   "rewards": {"Deck": "boardPrices", "Move": "animationPrices"}}})");
    table["levels"] = rows;
    return table;
}

// A content folder of a start scene and the table's levels.
class LevelTableTest : public ::testing::Test
{
protected:
    // Leaves a folder that builds, so a test changes only the files it is about. The folder check
    // comes first because the later paths hang on it, and a fatal failure here keeps GoogleTest
    // from running the test body.
    void SetUp() override
    {
        ASSERT_FALSE(m_Temp.Path().empty());
        m_Content = m_Temp.MakeFolder("Content");
        m_Temp.MakeFolder("Content/Scenes");
        TempFolder::WriteFile(m_Content + "/Scenes/Start.json", kStart);
        TempFolder::WriteFile(m_Content + "/LevelTemplate.json", kTemplate);
        WriteTable(Table(Json::array({Json::parse(kRow)})));
        TempFolder::WriteFile(m_Content + "/Scenes.json",
                              R"({"scenes": ["Start", "Hill"], "levels": "Levels.json", "tags": ["Cull"]})");
    }

    void WriteTable(const Json& table) { TempFolder::WriteFile(m_Content + "/Levels.json", table.dump()); }

    DataBuilderOptions Options()
    {
        DataBuilderOptions options;
        options.outputFolder = m_Temp / "Data";
        options.assemblyFolder = TORVU_ASSEMBLY_FOLDER;
        options.shaderFolder = TORVU_BUILTIN_SHADER_DIR;
        options.contentFolder = m_Content;
        return options;
    }

    TempFolder m_Temp{"torvu-level-table"};
    std::string m_Content;
};

// Reads the table and expands one row without building a data folder. FindLevelRow gives a null
// pointer for a name without a row; that becomes an error here, since the row is dereferenced for
// ExpandLevelRow.
bool Expand(const std::string& content, const std::string& name, SceneDescription& scene, std::string& error)
{
    LevelTable table;
    if (!ReadLevelTable(content, "Levels.json", table, error))
        return false;
    const LevelTable::Row* row = FindLevelRow(table, name);
    if (row == nullptr)
    {
        error = "no row " + name;
        return false;
    }
    return ExpandLevelRow(table, *row, scene, error);
}

} // namespace

// The row through the real builder: the written level's set-up record holds
// the row's requirements, reward and medals, its scatters the row's counts,
// and the generator made the track the row's settings describe.
TEST_F(LevelTableTest, ARowBuildsIntoALevelCarryingItsValues)
{
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
    }
    FileDumperOptions options;
    options.printTypeTrees = false;
    // The checks below search the text for single lines. A line lost to the limit would fail a
    // search, or let the check for an absent name pass without cause.
    options.maxLinesPerObject = 100000;
    std::ostringstream out;
    // Hill is the second scene of the list and lands in level0: the numbers start after the first
    // scene.
    ASSERT_EQ(kDumpOK, DumpSerializedFile(m_Temp / "Data/level0", options, out));
    const std::string dump = out.str();
    // Scattered objects are numbered from 0, so the highest number shows the count: 5 pickups end
    // at "Pickup 4", 4 gates at "Flag 3", 2 rocks at "Boulder 1" and 7 trees at "Tree 6". "Flag
    // Red" is the asset that the flags gates bring along.
    for (const char* line :
         {"startPage (string) = \"Briefing\"", "timeLimit (float) = 42", "requiredScore (int) = 777",
          "requiredGates (int) = 3", "gateNoun (string) = \"flags\"", "rewardKind (string) = \"Deck\"",
          "rewardIndex (int) = 2", "goldScore (int) = 900", "silverScore (int) = 800", "bronzeScore (int) = 700",
          "m_Name (string) = \"Pickup 4\"", "m_Name (string) = \"Flag 3\"", "m_Name (string) = \"Boulder 1\"",
          "m_Name (string) = \"Tree 6\"", "m_Name (string) = \"Flag Red\""})
        EXPECT_NE(std::string::npos, dump.find(line)) << line;
    // The other side of the counts: the next number up must not exist. "Letter 0" shows that the
    // gates the row doesn't pick leave no objects.
    for (const char* absent : {"m_Name (string) = \"Pickup 5\"", "m_Name (string) = \"Flag 4\"",
                               "m_Name (string) = \"Tree 7\"", "m_Name (string) = \"Letter 0\""})
        EXPECT_EQ(std::string::npos, dump.find(absent)) << absent;

    // The expansion is the level a description with the row's settings makes,
    // object for object and bit for bit.
    SceneDescription expanded, written;
    std::string error;
    ASSERT_TRUE(Expand(m_Content, "Hill", expanded, error)) << error;
    // Builds by hand what the expansion should give. The update call replaces whole top-level
    // keys, which suits plain values such as seed; the row's kickers pair [2, 1.1] has to be
    // spelled out as count and height.
    Json level = Json::parse(kTemplate)["level"];
    level.update(Json::parse(R"({"seed": 9, "length": 300, "slope": 15, "roughness": 0.3, "bank": 4,
        "kickers": {"count": 2, "height": 1.1}})"));
    // The counts go in one by one, since update would replace a whole scatter and drop its
    // "object".
    level["pickups"]["count"] = 5;
    level["rocks"]["count"] = 2;
    level["trees"]["count"] = 7;
    // The picked gates become the level's "gates". Their assets belong to the scene and not to the
    // scatter, so they are taken out before the count is added.
    level["gates"] = Json::parse(kTemplate)["gates"]["flags"];
    level["gates"].erase("assets");
    level["gates"]["count"] = 4;
    // The two leading objects need only their names here, but they must be there, or the lists
    // would differ in length and each index would point at another object.
    const std::string text = R"({"objects": [{"name": "Eye"}, {"name": "Level"}], "level": )" + level.dump() + "}";
    ASSERT_TRUE(ParseSceneDescription(text, "Hill", "Hill.json", written, error)) << error;
    ASSERT_EQ(written.objects.size(), expanded.objects.size());
    for (size_t i = 0; i < written.objects.size(); i++)
    {
        SCOPED_TRACE(written.objects[i].name);
        EXPECT_EQ(written.objects[i].name, expanded.objects[i].name);
        EXPECT_EQ(written.objects[i].position, expanded.objects[i].position);
        EXPECT_EQ(written.objects[i].rotation, expanded.objects[i].rotation);
    }
    const SceneAssetDescription* track = nullptr;
    // The is_object test must come first: value() throws on JSON that is no object, and an asset
    // such as a material has no mesh. If several assets were tracks, the last would win.
    for (const SceneAssetDescription& asset : expanded.assets)
        track = asset.mesh.is_object() && asset.mesh.value("generator", "") == "track" ? &asset : track;
    ASSERT_NE(nullptr, track);
    EXPECT_EQ(9, track->mesh["seed"]);
    EXPECT_EQ(300, track->mesh["length"]);
    EXPECT_EQ(2, track->mesh["kickers"]["count"]);
}

// Every mistake in a row, the template or the table, and a keeper that
// disagrees with the table, fails the build naming the level and the field.
TEST_F(LevelTableTest, ABadRowFailsTheBuildNamingTheLevelAndTheField)
{
    struct Case
    {
        const char* what;
        std::function<void(Json& row)> change;
        const char* error;
    };
    const std::string level = "Levels.json: level \"Hill\", ";
    // Each case spoils a row that otherwise builds, so the message can be tied to the change.
    const Case cases[] = {
        {"a missing field", [](Json& row) { row.erase("medals"); },
         "field \"medals\": missing (a row gives name, timeLimit"},
        {"an unknown field", [](Json& row) { row["trickz"] = 3; }, "field \"trickz\": unknown field"},
        {"a text for a number", [](Json& row) { row["requiredScore"] = "lots"; },
         "field \"requiredScore\": expected a whole number, got a string"},
        {"a negative count", [](Json& row) { row["trees"] = -1; }, "field \"trees\": -1 is outside 0 to 10000"},
        {"an unknown reward kind",
         [](Json& row) {
             row["reward"] = Json::array({"Hat", 0});
         },
         "field \"reward\": unknown reward kind \"Hat\" (the kinds are Deck, Move)"},
        {"a reward beyond the keeper's table",
         [](Json& row) {
             // boardPrices has 3 entries, so 0 to 2 are valid and 3 is the first index past the
             // end.
             row["reward"] = Json::array({"Deck", 3});
         },
         "field \"reward\": Deck 3 is beyond the 3 entries of the keeper's boardPrices"},
        {"medals out of order",
         [](Json& row) {
             row["medals"] = Json::array({700, 800, 900});
         },
         "field \"medals\": [700,800,900]: gold takes at least silver's score"},
        {"a gate noun the template lacks", [](Json& row) { row["gateNoun"] = "hoops"; },
         "field \"gateNoun\": \"hoops\" names no gates of the template (they are flags, letters)"},
        {"more gates required than there are", [](Json& row) { row["requiredGates"] = 5; },
         "field \"requiredGates\": 5 gates are required and the level has 4"},
        {"a word on gates that spell none", [](Json& row) { row["gateWord"] = "SKI"; },
         "field \"gateWord\": only gates that spell a word take one"},
        {"letter gates without a word",
         [](Json& row)
         {
             row["gateNoun"] = "letters";
             // Without this the row would still ask for 3 gates; with 0, the missing word is what
             // is left to refuse.
             row["requiredGates"] = 0;
         },
         "field \"gateWord\": the \"letters\" gates spell the level's gate word; give one"},
        {"a word whose letters are not all required",
         [](Json& row)
         {
             row["gateNoun"] = "letters";
             // The word has 4 letters and the row has 4 gates, but requiredGates is still the 3 of
             // kRow.
             row["gateWord"] = "SNOW";
         },
         "field \"requiredGates\": a level spelling \"SNOW\" requires its 4 letters, not 3"},
        {"a slope the generator refuses", [](Json& row) { row["slope"] = 80; },
         "field \"slope\": 80 is outside 1.0 to 45.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Json row = Json::parse(kRow);
        c.change(row);
        WriteTable(Table(Json::array({row})));
        // A new capture per case keeps an earlier case's message from passing for this one's.
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(Options()));
        EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
        EXPECT_TRUE(log.Contains(level) || log.Contains("Levels.json, level \"Hill\"")) << log.Dump();
    }
}

// The table, the scene list and the keeper list the same levels: a keeper
// naming other levels or another order, a row the list leaves out, a level
// with both a row and a description file, or a template without its set-up
// record fails the build.
TEST_F(LevelTableTest, TheKeeperAndTheSceneListAgreeWithTheTable)
{
    Json dale = Json::parse(kRow);
    // Dale differs from Hill in name alone and so shares its reward, Deck 2. The last case below
    // builds with both rows: the builder accepts a reward given twice, and it is the test of the
    // game's own table that asks for distinct ones.
    dale["name"] = "Dale";
    const Json both = Json::array({Json::parse(kRow), dale});
    struct Case
    {
        const char* what;
        Json rows;
        // list and keeperNames are JSON text for the scene list's "scenes" and the keeper's
        // levelNames. An empty error marks a case that must build.
        const char* list;
        const char* keeperNames;
        const char* error;
    };
    // The keeper must follow the row order, index by index. The scene list need only hold every
    // row: the last case lists Dale before Hill, against the table, and builds.
    const Case cases[] = {
        {"the keeper names another order", both, R"(["Start", "Hill", "Dale"])", R"(["Dale", "Hill"])",
         "GameStateKeeper names \"Dale\" at levelNames[0], and row 0 of the level table"},
        {"the keeper misses a level", both, R"(["Start", "Hill", "Dale"])", R"(["Hill"])",
         "GameStateKeeper names no level at levelNames[1], and row 1 of the level table"},
        {"a row the list leaves out", both, R"(["Start", "Hill"])", R"(["Hill", "Dale"])",
         "Levels.json: level \"Dale\", field \"name\": the scene list does not list the level"},
        {"two rows of one name", Json::array({Json::parse(kRow), Json::parse(kRow)}), R"(["Start", "Hill"])",
         R"(["Hill"])", "field \"levels[1].name\": \"Hill\" has two rows"},
        {"all agree", both, R"(["Start", "Dale", "Hill"])", R"(["Hill", "Dale"])", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteTable(Table(c.rows));
        TempFolder::WriteFile(m_Content + "/Scenes.json",
                              std::string(R"({"levels": "Levels.json", "tags": ["Cull"], "scenes": )") + c.list + "}");
        Json start = Json::parse(kStart);
        // The path by index relies on the keeper being the first component of the first object in
        // kStart.
        start["objects"][0]["components"][0]["fields"]["levelNames"] = Json::parse(c.keeperNames);
        TempFolder::WriteFile(m_Content + "/Scenes/Start.json", start.dump());
        LogCapture log;
        EXPECT_EQ(c.error[0] == '\0', BuildDataFolder(Options())) << log.Dump();
        if (c.error[0] != '\0')
        {
            EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
        }
    }

    // A level of the table has no description file besides.
    TempFolder::WriteFile(m_Content + "/Scenes/Hill.json", R"({"objects": []})");
    {
        // The loop's last case left a folder that builds, so Hill.json is the only reason to
        // refuse. That case has to stay last.
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(Options()));
        EXPECT_TRUE(log.Contains("Scenes/Hill.json: the level table ")) << log.Dump();
        EXPECT_TRUE(log.Contains("makes the scene \"Hill\"; leave out one of the two")) << log.Dump();
    }
    // Left in place, the file could make the builds below fail for this reason instead of the
    // template's.
    std::filesystem::remove(m_Content + "/Scenes/Hill.json");

    // The template's mistakes name the template.
    struct TemplateCase
    {
        std::function<void(Json&)> change;
        const char* error;
    };
    const TemplateCase templates[] = {
        {[](Json& scene) { scene["objects"].erase(1); },
         "LevelTemplate.json: field \"objects\": exactly one object of the template runs LevelSetup"},
        {[](Json& scene) { scene["level"]["trees"]["count"] = 3; },
         "LevelTemplate.json: field \"level.trees\": expected a scatter without \"count\""},
        {[](Json& scene) { scene["objects"][1]["components"][0]["fields"]["timeLimit"] = 5; },
         "the template's LevelSetup gives timeLimit, which the rows give"},
        {[](Json& scene)
         {
             // The two assets differ in texture but share the name "Flag Red", and the name alone
             // makes the clash.
             scene["gates"]["flags"]["assets"] = Json::parse(R"({"Flag Red": {"texture": "x.png"}})");
             scene["assets"] = Json::parse(R"({"Flag Red": {"texture": "y.png"}})");
         },
         "the \"flags\" gates bring the asset \"Flag Red\", which the template has already"},
    };
    for (const TemplateCase& c : templates)
    {
        SCOPED_TRACE(c.error);
        // The keeper cases left two rows, another scene list and another start scene. All three
        // are put back, or their mismatch could be reported instead of the template's mistake.
        WriteTable(Table(Json::array({Json::parse(kRow)})));
        Json scene = Json::parse(kTemplate);
        c.change(scene);
        TempFolder::WriteFile(m_Content + "/LevelTemplate.json", scene.dump());
        TempFolder::WriteFile(m_Content + "/Scenes.json",
                              R"({"scenes": ["Start", "Hill"], "levels": "Levels.json", "tags": ["Cull"]})");
        TempFolder::WriteFile(m_Content + "/Scenes/Start.json", kStart);
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(Options()));
        EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
    }

    // The table's and the template's names stay inside the content folder.
    TempFolder::WriteFile(m_Content + "/Scenes.json",
                          R"({"scenes": ["Start", "Hill"], "levels": "../Levels.json", "tags": ["Cull"]})");
    // The last broken template still lies in the folder, so the build would fail anyway. It is the
    // message that shows the table's name was refused.
    LogCapture log;
    EXPECT_FALSE(BuildDataFolder(Options()));
    EXPECT_TRUE(log.Contains("\"../Levels.json\" is no file name of the content folder")) << log.Dump();
}

// The scene list's clip rules: an object running the script, or of the
// name, holds every clip listed and every clip the keeper's fields name.
TEST_F(LevelTableTest, ClipRulesAskForTheListedClipsAndTheKeepersOnes)
{
    // ANIMATIONS is a placeholder, and the text is not valid JSON until a case fills it in.
    // PreviewRider can be matched by script or by name. The keeper names Method and Indy in one
    // field and Stand in another, so a rule can ask for either set.
    const std::string rider = R"({
      "assets": {"Stand": {"clip": "Rider/Clips.json"}, "Method": {"clip": "Rider/Clips.json"},
                 "Indy": {"clip": "Rider/Clips.json"}},
      "objects": [
        {"name": "Keeper", "components": [{"script": "GameStateKeeper",
            "fields": {"animationClipNames": ["Method", "Indy"], "boardStanceClips": ["Stand"]}}]},
        {"name": "PreviewRider", "components": [{"class": "Animation", "fields": {"m_Animations": [ANIMATIONS]}},
                                                {"script": "RiderAnimator"}]}]})";
    struct Case
    {
        const char* animations;
        const char* rules;
        const char* error;
    };
    // A rule asks for its own "clips" and those of the keeper fields it names, taken together: the
    // first case needs Stand from one and Method and Indy from the other. The rule for Spinner
    // builds although there is no clip Wave, since no object runs Spinner. The last case is
    // refused for its form: a rule takes "script" or "object", not both.
    const Case cases[] = {
        {R"({"asset": "Stand"}, {"asset": "Method"}, {"asset": "Indy"})",
         R"([{"script": "RiderAnimator", "clips": ["Stand"], "fields": {"GameStateKeeper": ["animationClipNames"]}}])",
         ""},
        {R"({"asset": "Stand"}, {"asset": "Method"})",
         R"([{"script": "RiderAnimator", "fields": {"GameStateKeeper": ["animationClipNames"]}}])",
         "object \"PreviewRider\", component \"Animation\", field \"m_Animations\": no clip \"Indy\", which the "
         "object is asked for (it runs RiderAnimator; the clip is named by GameStateKeeper's animationClipNames"},
        {R"({"asset": "Method"}, {"asset": "Indy"})", R"([{"object": "PreviewRider", "clips": ["Stand"]}])",
         "no clip \"Stand\", which the object is asked for (it is named \"PreviewRider\"; the clip is named by the "
         "scene list's \"clips\")"},
        {R"({"asset": "Stand"}, {"asset": "Method"}, {"asset": "Indy"})",
         R"([{"object": "PreviewRider", "fields": {"GameStateKeeper": ["boardStanceClips"]}, "clips": ["Wave"]}])",
         "no clip \"Wave\""},
        {R"({"asset": "Stand"})", R"([{"script": "Spinner", "clips": ["Wave"]}])", ""},
        {R"({"asset": "Stand"})", R"([{"script": "RiderAnimator", "object": "PreviewRider"}])",
         "field \"clips[0]\": expected [{\"script\": SCRIPT or \"object\": NAME"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rules);
        std::string scene = rider;
        // 10 is the length of the placeholder. The search minds case, so it passes over the
        // "m_Animations" that stands before it.
        scene.replace(scene.find("ANIMATIONS"), 10, c.animations);
        TempFolder::WriteFile(m_Content + "/Scenes/Ride.json", scene);
        // With no "levels" key the scene list uses no level table, so the row SetUp wrote plays no
        // part and Hill need not be listed.
        TempFolder::WriteFile(m_Content + "/Scenes.json",
                              std::string(R"({"scenes": ["Ride"], "clips": )") + c.rules + "}");
        DataBuilderOptions options = Options();
        options.contentFolder = m_Content;
        std::filesystem::create_directories(m_Content + "/Rider");
        // The loop copies the same file each time round. Without overwrite_existing, copy_file
        // throws once the target exists.
        std::filesystem::copy_file(TORVU_CONTENT_DIR "/Rider/Clips.json", m_Content + "/Rider/Clips.json",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(TORVU_CONTENT_DIR "/Rider/Rider.json", m_Content + "/Rider/Rider.json",
                                   std::filesystem::copy_options::overwrite_existing);
        LogCapture log;
        EXPECT_EQ(c.error[0] == '\0', BuildDataFolder(options)) << log.Dump();
        if (c.error[0] != '\0')
        {
            EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
        }
    }
}

// The game's own table: the four kinds of level, the rewards distinct items
// for sale as far as the levels go, and each level in the keeper's order.
TEST(GameLevels, TheTableHoldsEveryKindOfLevelAndRewardsDistinctItemsForSale)
{
    LevelTable table;
    std::string error;
    ASSERT_TRUE(ReadLevelTable(TORVU_CONTENT_DIR, "Levels.json", table, error)) << error;
    ASSERT_EQ(30u, table.rows.size());
    SceneDescription start;
    ASSERT_TRUE(LoadSceneDescription(TORVU_CONTENT_DIR, "Startup", start, error)) << error;
    // Points into start, which must stay alive and unchanged while the prices and names are read.
    // If several components ran GameStateKeeper, the last would be taken.
    const Json* keeper = nullptr;
    for (const SceneObjectDescription& object : start.objects)
        for (const SceneComponentDescription& component : object.components)
            keeper = component.script == "GameStateKeeper" ? &component.fields : keeper;
    ASSERT_NE(nullptr, keeper);

    // The counts can overlap: a level that has a gate word and requires both score and gates adds
    // to letters and to both. gatesOnly leaves out the levels with a word.
    int letters = 0, scoreOnly = 0, gatesOnly = 0, both = 0;
    std::set<std::pair<std::string, int>> rewards;
    // Counts the prices above 0 over the reward kinds together. The small game's [0, 0, 100] and
    // [0, 5] would give 2.
    size_t forSale = 0;
    for (const auto& kind : table.rewards)
    {
        // Neither owned from the start nor the special last item: a price.
        for (const Json& price : (*keeper)[kind.second])
            forSale += price.get<int>() > 0 ? 1 : 0;
    }
    for (size_t i = 0; i < table.rows.size(); i++)
    {
        const Json& row = table.rows[i].values;
        SCOPED_TRACE(table.rows[i].name);
        // Row and keeper entry share the index i, so the order has to match and not just the set
        // of names.
        EXPECT_EQ((*keeper)["levelNames"][i], table.rows[i].name);
        const int score = row["requiredScore"].get<int>();
        const int gates = row["requiredGates"].get<int>();
        letters += row["gateWord"].get<std::string>().empty() ? 0 : 1;
        scoreOnly += score > 0 && gates == 0 ? 1 : 0;
        gatesOnly += score == 0 && gates > 0 && row["gateWord"].get<std::string>().empty() ? 1 : 0;
        both += score > 0 && gates > 0 ? 1 : 0;
        const std::string kind = row["reward"][0].get<std::string>();
        const int index = row["reward"][1].get<int>();
        for (const auto& entry : table.rewards)
        {
            if (entry.first != kind)
                continue;
            EXPECT_GT((*keeper)[entry.second][index].get<int>(), 0) << kind << " " << index << " is not for sale";
        }
        // insert gives false in second when the pair is there already, so the later of two levels
        // with one reward is reported. The kind is part of the pair: Deck 3 and Move 3 are
        // different rewards.
        EXPECT_TRUE(rewards.insert({kind, index}).second) << kind << " " << index << " is two levels' reward";
        SceneDescription scene;
        ASSERT_TRUE(ExpandLevelRow(table, table.rows[i], scene, error)) << error;
    }
    EXPECT_EQ(4, letters);
    EXPECT_GE(scoreOnly, 5);
    EXPECT_GE(gatesOnly, 4);
    EXPECT_GE(both, 4);
    // With 30 rows and, say, 40 items for sale the smaller number is 30, so each level needs a
    // reward of its own.
    EXPECT_EQ(std::min(forSale, table.rows.size()), rewards.size());
    EXPECT_EQ("Tutorial", table.rows[0].name);
    EXPECT_EQ("FirstLetters", table.rows[1].name);
    EXPECT_EQ("SNOW", table.rows[1].values["gateWord"]);
}
