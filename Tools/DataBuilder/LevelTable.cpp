/*
 * Turns a table of levels and one shared template into a scene description per level. Reading
 * comes first and checks the outer shape: the keys, the keeper's names, unique row names, and a
 * template with one set-up record and scatters that carry no counts. A row's other columns are
 * checked when it is expanded, against the single list kColumns; its values then go into a copy of
 * the template, which is dumped to text and parsed as a scene description. A last check compares
 * the table with the scene list and with the keeper's component in parsed scenes. Each step stops
 * at its first mistake, returning false with the message in `error`.
 */
#include "Tools/DataBuilder/LevelTable.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataBuilder/ContentAssets.h"
#include "Tools/DataBuilder/JsonFields.h"
#include "Tools/DataBuilder/ObjectFields.h"
#include "Tools/DataBuilder/SceneDescription.h"

namespace
{
using Json = nlohmann::json;

// The table and its template are a few tens of kilobytes.
const std::uintmax_t kMaxTableSize = 4u << 20;
// Also bounds the duplicate search in ReadLevelTable, which compares each row with the ones before
// it: about 500,000 name comparisons at 1000 rows.
const size_t kMaxRows = 1000;
// Counted in bytes of the string, so a letter that UTF-8 stores in two bytes counts twice.
const size_t kMaxTextLength = 64;
// The script of the set-up record the rows fill in.
const char* const kSetupScript = "LevelSetup";

// Selects the check in RowReader::CheckColumn; a new kind needs a case there.
enum ColumnKind
{
    kText,    // a string of at most 64 bytes
    kWhole,   // a whole number from low to high
    kNumber,  // any number: the level generator judges its range
    kReward,  // [KIND, INDEX]
    kMedals,  // [GOLD, SILVER, BRONZE], falling or equal
    kKickers, // [COUNT, HEIGHT]
};

// `low` and `high` bound whole numbers: the value of a kWhole column, each score of kMedals, the
// count of kKickers. The other kinds leave them at 0, 0, which is not a range. Doubles hold bounds
// up to 4294967295 exactly.
struct Column
{
    const char* name;
    ColumnKind kind;
    double low;
    double high;
};

// The one list of a row's fields: it decides what is unknown, what is missing, the order of the
// checks and the text of the messages. A new column is required in every row at once, and
// ExpandLevelRow must also pass it on, since that function picks values by name. The seed's upper
// bound is the largest value of the 32-bit unsigned seed in TrackSettings.
const Column kColumns[] = {
    {"name", kText, 0, 0},
    {"timeLimit", kWhole, 0, 3600},
    {"requiredScore", kWhole, 0, 10000000},
    {"requiredGates", kWhole, 0, 10000},
    {"gateNoun", kText, 0, 0},
    {"gateWord", kText, 0, 0},
    {"reward", kReward, 0, 0},
    {"medals", kMedals, 0, 10000000},
    {"seed", kWhole, 0, 4294967295.0},
    {"length", kNumber, 0, 0},
    {"slope", kNumber, 0, 0},
    {"roughness", kNumber, 0, 0},
    {"bank", kNumber, 0, 0},
    {"kickers", kKickers, 0, 100},
    {"pickups", kWhole, 0, 10000},
    {"gates", kWhole, 0, 10000},
    {"rocks", kWhole, 0, 10000},
    {"trees", kWhole, 0, 10000},
};

// The scatters a row counts, besides the gates.
const char* const kCountedScatters[] = {"pickups", "rocks", "trees"};

// Accepts a whole value however it is written: 4 and 4.0 pass, 4.5 does not.
bool IsWhole(const Json& value)
{
    return value.is_number_integer() || value.is_number_unsigned() ||
           (value.is_number_float() && std::floor(value.get<double>()) == value.get<double>());
}

// A plain file name of the content folder: no folder, no way out of it.
bool IsContentFileName(const std::string& name)
{
    // The leading dot rules out "." and ".."; slashes and colons fail the letter test below, so
    // the name can't lead to another folder.
    if (name.empty() || name.size() > 128 || name[0] == '.')
        return false;
    for (char c : name)
    {
        // Spelled-out ranges instead of isalnum keep the result independent of the locale and
        // refuse the bytes of non-ASCII letters.
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == '.';
        if (!allowed)
            return false;
    }
    return true;
}

// Reads, bounds and parses one file; the table and the template both pass through here and share
// its limits. Each failure puts the path in front of the reason. `document` holds a usable value
// only when this returns true.
bool ReadJsonFile(const std::string& path, Json& document, std::string& error)
{
    std::string text;
    std::error_code code;
    switch (ReadCappedFile(path, kMaxTableSize, text, code))
    {
    case kCappedReadOk: break;
    case kCappedReadNoSize: error = path + ": can't be read: " + code.message(); return false;
    case kCappedReadTooLarge:
        // The shift turns bytes back into megabytes: 4 << 20 is 4194304, and shifted down by 20 it
        // prints as 4.
        error = path + ": larger than " + std::to_string(kMaxTableSize >> 20) + " MB";
        return false;
    case kCappedReadFailed: error = path + ": can't be read"; return false;
    }
    // Depth is judged on the raw text, before a tree is built from it. ExpandLevelRow later dumps
    // such a tree, and the library's dump recurses once per level.
    if (!NestingWithin(text, 64))
    {
        error = path + ": nested more than 64 deep";
        return false;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    document = Json::parse(text, nullptr, false);
    if (document.is_discarded())
    {
        error = path + ": not valid JSON";
        return false;
    }
    return true;
}

// Shared by the row checks, the table checks and the file label given to the scene parser, so that
// messages name a row the same way, as in: level "PineRun".
std::string LevelPlace(const std::string& name)
{
    return "level \"" + name + "\"";
}

// Checks one row's fields and types; the level generator checks the track's
// ranges when the level is expanded.
class RowReader : public JsonFieldReader
{
public:
    RowReader(const LevelTable& table, const LevelTable::Row& row, std::string& error)
        : m_Table(table)
        , m_Row(row)
        , m_Error(error)
    {
    }

    // Returns false in every case, so a check can end in `return Fail(...)`. ExpandLevelRow uses
    // it as well, for rules that span several columns.
    bool Fail(const std::string& field, const std::string& message) override
    {
        m_Error = DescriptionError(m_Table.path, LevelPlace(m_Row.name), field, message);
        return false;
    }

    // Looks for unknown fields first and for missing ones second, so a misspelt "timelimit" is
    // reported under that spelling rather than as a missing "timeLimit". Once this returns true,
    // each column is present with the type of its kind, which ExpandLevelRow relies on when it
    // reads values without testing them.
    bool Check()
    {
        const Json& values = m_Row.values;
        for (const auto& item : values.items())
        {
            bool known = false;
            for (const Column& column : kColumns)
                known = known || item.key() == column.name;
            if (!known)
                return Fail(item.key(), "unknown field (a row gives " + ColumnList() + ")");
        }
        for (const Column& column : kColumns)
        {
            // Must come before the lookup: `values` is const, and the const operator[] has no
            // defined result for an absent key.
            if (!values.contains(column.name))
                return Fail(column.name, "missing (a row gives " + ColumnList() + ")");
            if (!CheckColumn(column, values[column.name]))
                return false;
        }
        return true;
    }

private:
    // Built from kColumns, so the messages follow the list when a column is added.
    static std::string ColumnList()
    {
        std::string list;
        for (const Column& column : kColumns)
            list += (list.empty() ? "" : ", ") + std::string(column.name);
        return list;
    }

    // Adapts the column's double bounds to the base class's integer check and drops the number it
    // reads, as only pass or fail matters here. This method hides the base's of the same name,
    // hence the qualified call.
    bool Whole(const Json& value, const std::string& field, double low, double high)
    {
        std::int64_t whole = 0;
        return JsonFieldReader::Whole(value, field, static_cast<std::int64_t>(low), static_cast<std::int64_t>(high),
                                      whole);
    }

    bool CheckColumn(const Column& column, const Json& value)
    {
        const std::string field = column.name;
        switch (column.kind)
        {
        case kText:
            // The zero byte needs its own test: JSON can write it as an escape, and a std::string
            // keeps it and counts it like any other byte.
            if (!value.is_string() || value.get<std::string>().size() > kMaxTextLength ||
                value.get<std::string>().find('\0') != std::string::npos)
                return Expected(value, field, "a text of at most " + std::to_string(kMaxTextLength) + " bytes");
            return true;
        case kWhole: return Whole(value, field, column.low, column.high);
        case kNumber:
            if (!value.is_number())
                return Expected(value, field, "a number");
            return true;
        case kReward:
        {
            if (!value.is_array() || value.size() != 2 || !value[0].is_string())
                return Expected(value, field, "[KIND, INDEX]");
            const std::string kind = value[0].get<std::string>();
            // The list of kinds is gathered during the search but used only in the message when
            // the kind is unknown.
            std::string kinds;
            bool known = false;
            for (const auto& reward : m_Table.rewards)
            {
                kinds += (kinds.empty() ? "" : ", ") + reward.first;
                known = known || reward.first == kind;
            }
            if (!known)
                return Fail(field, "unknown reward kind \"" + kind + "\" (the kinds are " + kinds + ")");
            // Only a coarse bound. Whether the index lies within the keeper's table of that kind
            // is decided in CheckLevelTable, which has the parsed scenes.
            return Whole(value[1], field + "[1]", 0, 1000000);
        }
        case kMedals:
        {
            if (!value.is_array() || value.size() != 3)
                return Expected(value, field, "[GOLD, SILVER, BRONZE]");
            for (size_t i = 0; i < 3; i++)
            {
                // Each entry must pass as a number before the comparison below reads it as a
                // double.
                if (!Whole(value[i], field + "[" + std::to_string(i) + "]", column.low, column.high))
                    return false;
            }
            // [3000, 2000, 1000] and [2000, 2000, 1000] pass; [1000, 2000, 500] fails because gold
            // is below silver.
            if (value[0].get<double>() < value[1].get<double>() || value[1].get<double>() < value[2].get<double>())
                return Fail(field, value.dump() + ": gold takes at least silver's score, silver at least bronze's");
            return true;
        }
        case kKickers:
            // The height only has to be a number, its range being left to the level generator; the
            // count is held to the column's 0 to 100.
            if (!value.is_array() || value.size() != 2 || !value[1].is_number())
                return Expected(value, field, "[COUNT, HEIGHT]");
            return Whole(value[0], field + "[0]", column.low, column.high);
        }
        // Each case above returns, so only a kind without a case gets here, and its value passes
        // unchecked.
        return true;
    }

    // References, not copies: the table, the row and the error string must outlive the reader.
    const LevelTable& m_Table;
    const LevelTable::Row& m_Row;
    std::string& m_Error;
};

// The one object of the template running the set-up record.
Json* FindSetup(Json& scene)
{
    // Null means none or more than one; the callers treat both alike. The pointer leads into
    // `scene`, so it serves only that document, and a copy needs its own search. `scene` must
    // already have an "objects" array, since the non-const lookup in the loop would otherwise
    // insert a null.
    Json* found = nullptr;
    for (Json& object : scene["objects"])
    {
        if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
            continue;
        for (Json& component : object["components"])
        {
            // With a text default, value() returns a std::string, so this compares characters and
            // not addresses; a component without a script compares as empty.
            if (component.is_object() && component.value("script", "") == kSetupScript)
            {
                // A second match makes the choice ambiguous, so the search gives up instead of
                // filling in the first.
                if (found != nullptr)
                    return nullptr;
                found = &component;
            }
        }
    }
    return found;
}

// The keeper's component and the object holding it in any of the scenes.
const SceneObjectDescription* FindKeeper(const std::vector<SceneDescription>& scenes, const std::string& script,
                                         const SceneComponentDescription** component, const SceneDescription** scene)
{
    // The first match in scene, object and component order wins. The results point into `scenes`
    // and hold as long as that vector is unchanged; with no match, both output pointers stay as
    // the caller set them.
    for (const SceneDescription& candidate : scenes)
    {
        for (const SceneObjectDescription& object : candidate.objects)
        {
            for (const SceneComponentDescription& entry : object.components)
            {
                if (entry.script == script)
                {
                    *component = &entry;
                    *scene = &candidate;
                    return &object;
                }
            }
        }
    }
    return nullptr;
}
} // namespace

// Takes the names from kColumns, in its order, so that they match what RowReader requires.
std::vector<std::string> LevelTableColumns()
{
    std::vector<std::string> names;
    for (const Column& column : kColumns)
        names.push_back(column.name);
    return names;
}

// Works through the keeper, then the rows, then the template. A row is only checked for being an
// object with a name of its own; its other fields wait for ExpandLevelRow. After a failure `table`
// may be partly filled and is not to be used.
bool ReadLevelTable(const std::string& contentFolder, const std::string& file, LevelTable& table, std::string& error)
{
    // Clears what an earlier read left; old rows would otherwise show up as duplicates of the new
    // ones.
    table = LevelTable();
    table.path = AppendPathName(contentFolder, file);
    if (!IsContentFileName(file))
    {
        error = "\"" + file + "\" is no file name of the content folder (letters, digits, '_', '-' and '.')";
        return false;
    }
    Json document;
    if (!ReadJsonFile(table.path, document, error))
        return false;
    // For mistakes in the table's own file. Those in the template are reported with
    // DescriptionError directly, because they must name templatePath instead.
    const auto fail = [&](const std::string& field, const std::string& message)
    {
        error = DescriptionError(table.path, "", field, message);
        return false;
    };
    if (!document.is_object())
        return fail("", "expected an object with \"template\", \"keeper\" and \"levels\"");
    // Runs before the checks for required keys, so a misspelt key is named itself instead of being
    // reported as a missing one.
    for (const auto& item : document.items())
    {
        if (item.key() != "template" && item.key() != "keeper" && item.key() != "levels")
            return fail(item.key(), "unknown key (the keys are template, keeper, levels)");
    }

    // The keeper's entry.
    if (!document.contains("keeper") || !document["keeper"].is_object())
        return fail("keeper", "expected {\"script\": SCRIPT, \"levelNames\": FIELD, \"rewards\": {KIND: FIELD, ...}}");
    const Json& keeper = document["keeper"];
    for (const auto& item : keeper.items())
    {
        if (item.key() != "script" && item.key() != "levelNames" && item.key() != "rewards")
            return fail("keeper." + item.key(), "unknown key (the keys are script, levelNames, rewards)");
    }
    // An empty name is refused too, as both are matched later: the script against the components
    // of the scenes, the field against that component's fields.
    for (const char* key : {"script", "levelNames"})
    {
        if (!keeper.contains(key) || !keeper[key].is_string() || keeper[key].get<std::string>().empty())
            return fail(std::string("keeper.") + key, "expected a name");
    }
    table.keeperScript = keeper["script"].get<std::string>();
    table.levelNamesField = keeper["levelNames"].get<std::string>();
    if (!keeper.contains("rewards") || !keeper["rewards"].is_object() || keeper["rewards"].empty())
        return fail("keeper.rewards", "expected {KIND: FIELD, ...} with at least one kind");
    // The pairs keep the kind first and the keeper's field second. The library's default object is
    // sorted by key, so the kinds appear in messages in that order and not as written in the file.
    for (const auto& item : keeper["rewards"].items())
    {
        if (!item.value().is_string() || item.value().get<std::string>().empty())
            return fail("keeper.rewards." + item.key(), "expected the name of the keeper's table the index counts in");
        table.rewards.emplace_back(item.key(), item.value().get<std::string>());
    }

    // The rows, by name.
    if (!document.contains("levels") || !document["levels"].is_array() || document["levels"].empty())
        return fail("levels", "expected a list of rows, one per level");
    if (document["levels"].size() > kMaxRows)
        return fail("levels", "more than " + std::to_string(kMaxRows) + " rows");
    for (size_t i = 0; i < document["levels"].size(); i++)
    {
        const Json& row = document["levels"][i];
        const std::string field = "levels[" + std::to_string(i) + "]";
        if (!row.is_object())
            return fail(field, "expected an object of the level's fields, got " + DescribeJsonType(row));
        if (!row.contains("name") || !row["name"].is_string() || row["name"].get<std::string>().empty())
            return fail(field + ".name", "every row names its level");
        const std::string name = row["name"].get<std::string>();
        // Searches only the rows added so far, so of two equal names the later one is reported,
        // with its index.
        if (FindLevelRow(table, name) != nullptr)
            return fail(field + ".name", "\"" + name + "\" has two rows");
        // The row keeps its whole JSON object, "name" included, because RowReader requires that
        // column as well.
        table.rows.push_back({name, row});
    }

    // The template: a scene description and its gates by noun.
    if (!document.contains("template") || !document["template"].is_string())
        return fail("template", "expected the file name of the levels' template");
    const std::string templateFile = document["template"].get<std::string>();
    if (!IsContentFileName(templateFile))
        return fail("template", "\"" + templateFile + "\" is no file name of the content folder");
    const std::string templatePath = AppendPathName(contentFolder, templateFile);
    Json scene;
    if (!ReadJsonFile(templatePath, scene, error))
        return false;
    // Establishes the types that later code takes for granted: FindSetup walks "objects", and
    // ExpandLevelRow writes into "level".
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array() || !scene.contains("level") ||
        !scene["level"].is_object())
    {
        error = DescriptionError(templatePath, "", "", "expected a scene description with \"objects\" and \"level\"");
        return false;
    }
    if (scene.contains("gates"))
    {
        // Moved out of the scene, because ExpandLevelRow picks one entry by noun and the text
        // handed to the scene parser should not carry the whole set.
        table.gates = scene["gates"];
        scene.erase("gates");
        if (!table.gates.is_object())
        {
            error = DescriptionError(templatePath, "", "gates", "expected {NOUN: SCATTER, ...}");
            return false;
        }
        for (const auto& item : table.gates.items())
        {
            const Json& gate = item.value();
            // "word" must be a boolean because ExpandLevelRow reads it with a boolean default, and
            // the library throws when the stored type doesn't fit. "count" is refused because the
            // row's number goes there.
            if (!gate.is_object() || !gate.contains("object") || gate.contains("count") ||
                (gate.contains("word") && !gate["word"].is_boolean()) ||
                (gate.contains("assets") && !gate["assets"].is_object()))
            {
                error = DescriptionError(templatePath, "", "gates." + item.key(),
                                         "expected a scatter without \"count\" (the rows give it), with "
                                         "\"word\": true where the gates spell the level's gate word and "
                                         "\"assets\" that only these gates use");
                return false;
            }
        }
    }
    // Only proves that there is exactly one. ExpandLevelRow repeats the search in its copy and
    // dereferences the result without a test, relying on this check.
    Json* setup = FindSetup(scene);
    if (setup == nullptr)
    {
        error = DescriptionError(templatePath, "", "objects",
                                 std::string("exactly one object of the template runs ") + kSetupScript +
                                     ", which the rows fill in");
        return false;
    }
    // ExpandLevelRow writes "count" straight into these three, so each must already be an object
    // here.
    for (const char* counted : kCountedScatters)
    {
        const Json& level = scene["level"];
        if (!level.contains(counted) || !level[counted].is_object() || level[counted].contains("count"))
        {
            error = DescriptionError(templatePath, "", std::string("level.") + counted,
                                     "expected a scatter without \"count\" (the rows give it)");
            return false;
        }
    }
    // ExpandLevelRow sets this key only for rows with gates; one given here would stay in the
    // levels whose row asks for none.
    if (scene["level"].contains("gates"))
    {
        error = DescriptionError(templatePath, "", "level.gates", "the gates are the template's \"gates\", by noun");
        return false;
    }
    // Stored last, without its "gates", once all checks have passed.
    table.scene = scene;
    return true;
}

// An exact, case-sensitive match. The pointer leads into table.rows and holds until the rows
// change; null when no row has the name.
const LevelTable::Row* FindLevelRow(const LevelTable& table, const std::string& name)
{
    for (const LevelTable::Row& row : table.rows)
    {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

// Checks the row, settles its gates, fills in the set-up record and the track and scatter
// settings, and parses the result into `scene`. The table is only read, so one table serves any
// number of rows, in any order.
bool ExpandLevelRow(const LevelTable& table, const LevelTable::Row& row, SceneDescription& scene, std::string& error)
{
    // Nothing may be read from the row before this passes: the lookups and conversions below don't
    // test for absent fields or wrong types.
    RowReader reader(table, row, error);
    if (!reader.Check())
        return false;
    const Json& values = row.values;
    // A full copy, so that one row's counts and fields don't carry over into the next.
    Json document = table.scene;

    // The gates: the template's scatter of the row's noun.
    const std::string noun = values["gateNoun"].get<std::string>();
    const std::string word = values["gateWord"].get<std::string>();
    const long long gates = values["gates"].get<long long>();
    const long long requiredGates = values["requiredGates"].get<long long>();
    Json gateScatter;
    // The noun must exist in the template only if the row has gates or gives a word. A row with 0
    // gates and no word leaves gateScatter null, whatever its noun says.
    if (gates > 0 || !word.empty())
    {
        if (!table.gates.contains(noun))
        {
            std::string nouns;
            for (const auto& item : table.gates.items())
                nouns += (nouns.empty() ? "" : ", ") + item.key();
            return reader.Fail("gateNoun", "\"" + noun + "\" names no gates of the template (they are " + nouns + ")");
        }
        gateScatter = table.gates[noun];
    }
    // The object test comes first because value() throws on the null that a row without gates
    // leaves here.
    const bool spells = gateScatter.is_object() && gateScatter.value("word", false);
    if (spells && word.empty())
        return reader.Fail("gateWord", "the \"" + noun + "\" gates spell the level's gate word; give one");
    if (!spells && !word.empty())
        return reader.Fail("gateWord", "only gates that spell a word take one; the \"" + noun + "\" gates do not");
    // With the word "SNOW" requiredGates must be 4. The next check then demands at least 4 gates,
    // so a word given to a row with 0 gates is refused there.
    if (spells && requiredGates != static_cast<long long>(word.size()))
        return reader.Fail("requiredGates", "a level spelling \"" + word + "\" requires its " +
                                                std::to_string(word.size()) + " letters, not " +
                                                std::to_string(requiredGates));
    if (requiredGates > gates)
        return reader.Fail("requiredGates", std::to_string(requiredGates) + " gates are required and the level has " +
                                                std::to_string(gates));
    // A positive requirement means gates > 0 by now, so the noun has already matched one of the
    // template's gates; this refuses the remaining case, a key that is itself empty.
    if (requiredGates > 0 && noun.empty())
        return reader.Fail("gateNoun", "a level that requires gates names them");

    // The set-up record.
    Json& setup = *FindSetup(document);
    // `fields` refers into `document`, so what is written through it ends up in the text parsed at
    // the end.
    if (!setup.contains("fields"))
        setup["fields"] = Json::object();
    Json& fields = setup["fields"];
    struct Given
    {
        const char* field;
        Json value;
        // The script starts the field at zero or an empty text: a row's zero
        // or empty text is left out, as a description would leave it.
        bool zeroByDefault;
    };
    // A requiredScore of 0 leaves the field out, while a bronze medal of 0 is still written,
    // because the medals and the reward kind are not marked as zero by default.
    const Given given[] = {
        {"timeLimit", values["timeLimit"], true},         {"requiredScore", values["requiredScore"], true},
        {"requiredGates", values["requiredGates"], true}, {"gateNoun", values["gateNoun"], true},
        {"rewardKind", values["reward"][0], false},       {"rewardIndex", values["reward"][1], true},
        {"goldScore", values["medals"][0], false},        {"silverScore", values["medals"][1], false},
        {"bronzeScore", values["medals"][2], false},
    };
    for (const Given& entry : given)
    {
        // Refused even when the row's value would be left out: otherwise a template's timeLimit
        // would quietly stand in for a row that says 0. The mistake is the template's, so the
        // message doesn't name the row.
        if (fields.contains(entry.field))
        {
            error = DescriptionError(table.path, "", "template",
                                     std::string("the template's ") + kSetupScript + " gives " + entry.field +
                                         ", which the rows give");
            return false;
        }
        const bool none = (entry.value.is_number() && entry.value.get<double>() == 0.0) ||
                          (entry.value.is_string() && entry.value.get<std::string>().empty());
        if (!(entry.zeroByDefault && none))
            fields[entry.field] = entry.value;
    }
    // The script's own word stands where the gates spell none; where they
    // spell one, the set-up record counts its letters itself.
    if (!word.empty())
    {
        fields["gateWordText"] = word;
        // Has to follow the loop above, which has just written the number: for "SNOW" the 4 is set
        // there and removed here.
        fields.erase("requiredGates");
    }

    // The level generator's settings.
    Json& level = document["level"];
    // Replaces any values the template gives for these five; their ranges are judged when the
    // level is expanded.
    for (const char* key : {"seed", "length", "slope", "roughness", "bank"})
        level[key] = values[key];
    // An object already in the template is kept, so its other keys survive and only count and
    // height are replaced.
    if (!level.contains("kickers") || !level["kickers"].is_object())
        level["kickers"] = Json::object();
    level["kickers"]["count"] = values["kickers"][0];
    level["kickers"]["height"] = values["kickers"][1];
    // A zero is written as well, so each of these scatters has a count.
    for (const char* counted : kCountedScatters)
        level[counted]["count"] = values[counted];
    // A row with 0 gates gets no "gates" key at all, and none of the assets that belong to them.
    if (gates > 0)
    {
        // Assets only these gates use join the scene with them.
        if (gateScatter.contains("assets"))
        {
            if (!document.contains("assets"))
                document["assets"] = Json::object();
            for (const auto& item : gateScatter["assets"].items())
            {
                // Overwriting would silently change an asset that the rest of the template uses,
                // so a shared name is an error.
                if (document["assets"].contains(item.key()))
                    return reader.Fail("gateNoun", "the \"" + noun + "\" gates bring the asset \"" + item.key() +
                                                       "\", which the template has already");
                document["assets"][item.key()] = item.value();
            }
            // "assets" and "word" steer this function and are taken out before the scatter joins
            // the level. gateScatter is a copy, so table.gates keeps both for the next row.
            gateScatter.erase("assets");
        }
        gateScatter.erase("word");
        gateScatter["count"] = gates;
        level["gates"] = gateScatter;
    }

    // Joins the table's path and the row's name into the file label, so that messages from the
    // scene parser lead back to the row.
    const std::string file = table.path + ", " + LevelPlace(row.name);
    return ParseSceneDescription(document.dump(), row.name, file, scene, error);
}

// Compares the table with what lies outside it: the scene list, and the keeper's component where
// one of the scenes has it. The keeper's fields come from parsed scenes, so this can't be done
// while the table is being read.
bool CheckLevelTable(const LevelTable& table, const std::vector<std::string>& sceneNames,
                     const std::vector<SceneDescription>& scenes, std::string& error)
{
    for (const LevelTable::Row& row : table.rows)
    {
        if (std::find(sceneNames.begin(), sceneNames.end(), row.name) == sceneNames.end())
        {
            error = DescriptionError(table.path, LevelPlace(row.name), "name",
                                     "the scene list does not list the level, so it would not be built");
            return false;
        }
    }
    const SceneComponentDescription* component = nullptr;
    const SceneDescription* keeperScene = nullptr;
    const SceneObjectDescription* keeper = FindKeeper(scenes, table.keeperScript, &component, &keeperScene);
    // Without a keeper in these scenes there is nothing to compare names or rewards with, and the
    // table passes on the scene list alone.
    if (keeper == nullptr)
        return true;
    const std::string keeperPlace =
        keeperScene->file + ": object \"" + keeper->name + "\", " + table.keeperScript + " ";
    const std::string keeperWhere = " (" + keeperScene->file + ", object \"" + keeper->name + "\")";

    // Name for name and in order.
    const Json& names =
        component->fields.contains(table.levelNamesField) ? component->fields[table.levelNamesField] : Json();
    // An absent field was replaced by a null value above, so missing and wrongly typed lists end
    // in the same message.
    if (!names.is_array())
    {
        error =
            keeperPlace + "gives no " + table.levelNamesField + "; the level table " + table.path + " lists the levels";
        return false;
    }
    // Runs to the longer of the two lists, so a surplus at either end is found: with 3 names and 4
    // rows, index 3 compares an empty name with the fourth row's. Row names are never empty after
    // ReadLevelTable, so an empty rowName means that the rows have run out.
    for (size_t i = 0; i < std::max(names.size(), table.rows.size()); i++)
    {
        const std::string named = i < names.size() && names[i].is_string() ? names[i].get<std::string>() : "";
        const std::string rowName = i < table.rows.size() ? table.rows[i].name : "";
        if (named != rowName)
        {
            error = keeperPlace + "names " + (named.empty() ? "no level" : "\"" + named + "\"") + " at " +
                    table.levelNamesField + "[" + std::to_string(i) + "], and row " + std::to_string(i) +
                    " of the level table " + table.path + " is " +
                    (rowName.empty() ? "missing" : "\"" + rowName + "\"") + "; the two list the levels in one order";
            return false;
        }
    }

    // Each reward within its kind's table.
    for (const LevelTable::Row& row : table.rows)
    {
        const Json& reward = row.values.contains("reward") ? row.values["reward"] : Json();
        // A malformed reward is passed over rather than reported: RowReader rejects it when the
        // row is expanded, and reading it here would need types it may not have.
        if (!reward.is_array() || reward.size() != 2 || !reward[0].is_string() || !IsWhole(reward[1]))
            continue;
        for (const auto& kind : table.rewards)
        {
            if (kind.first != reward[0].get<std::string>())
                continue;
            const Json& items = component->fields.contains(kind.second) ? component->fields[kind.second] : Json();
            const double index = reward[1].get<double>();
            // Indices count from zero: a table of 5 entries takes 0 to 4 and refuses 5. A missing
            // table counts as having 0 entries, so index 0 is refused too.
            if (!items.is_array() || index >= static_cast<double>(items.size()))
            {
                error = DescriptionError(table.path, LevelPlace(row.name), "reward",
                                         kind.first + " " + reward[1].dump() + " is beyond the " +
                                             std::to_string(items.is_array() ? items.size() : 0) +
                                             " entries of the keeper's " + kind.second + keeperWhere);
                return false;
            }
        }
    }
    return true;
}

// The field table in this text is written by hand, not built from kColumns, so a new, renamed or
// rerouted column has to be changed here as well. Inside the raw string, line breaks and quotes
// stand as they are, but a closing parenthesis directly followed by a double quote would end it.
std::string LevelTableReferenceText()
{
    std::string text = R"(
## The level table

The game's levels are rows of one table, `Content/Levels.json`, which the scene list names (`"levels": "Levels.json"`)
and whose levels it lists among its scenes in the keeper's order. The builder expands each row through one template,
`Content/LevelTemplate.json`: a scene description holding the objects every level has (the camera, the set-up record,
the board and rider, the readouts) and a `"level"` whose scatters have no counts, with beside it `"gates"`, the gate
scatter by gate noun (`"word": true` for gates that spell the level's gate word; `"assets"` that only those gates use).
A level of the table has no description file of its own.

```json
{"name": "PineRun", "timeLimit": 60, "requiredScore": 1000, "requiredGates": 0, "gateNoun": "gates", "gateWord": "",
 "reward": ["Move", 4], "medals": [3000, 2000, 1000], "seed": 3, "length": 480, "slope": 12, "roughness": 0.25,
 "bank": 5, "kickers": [3, 0.9], "pickups": 12, "gates": 4, "rocks": 6, "trees": 90}
```

A row gives every one of these fields; a missing or unknown one fails the build.

| field | goes to | meaning |
|---|---|---|
| `name` | the scene | the level's scene name |
| `timeLimit` | `LevelSetup.timeLimit` | seconds of the run |
| `requiredScore` | `LevelSetup.requiredScore` | score the run must reach; 0 for none |
| `requiredGates` | `LevelSetup.requiredGates` | gates the run must pass, at most the level's `gates`; for gates that spell a word, its length |
| `gateNoun` | `LevelSetup.gateNoun` | what the gates are called, and which of the template's gates the level has |
| `gateWord` | `LevelSetup.gateWordText` | the word the gates spell; empty where they spell none |
| `reward` | `LevelSetup.rewardKind`, `rewardIndex` | `[KIND, INDEX]`, the index within the keeper's table of that kind |
| `medals` | `LevelSetup.goldScore`, `silverScore`, `bronzeScore` | `[GOLD, SILVER, BRONZE]`, falling or equal |
| `seed`, `length`, `slope`, `roughness`, `bank` | the level's track | as in `"level"` above |
| `kickers` | the level's track | `[COUNT, HEIGHT]` |
| `pickups`, `gates`, `rocks`, `trees` | the level's scatters | how many of each |

A zero or empty requirement, gate noun or reward index is left to the set-up record's own start value. The table's
`"keeper"` names the script and field that list the levels (`{"script": "GameStateKeeper", "levelNames": "levelNames"}`),
which must name the rows in order, and per reward kind the keeper's table its index counts in (`"rewards": {"Deck":
"boardPrices", ...}`). To add a level, add its row, its name to the keeper's level names (with an entry in each table
that runs beside them) and to the scene list.
)";
    return text;
}
