/*
 * Reads the scene list and the scene descriptions it names, and holds the parsed scenes against
 * the rules the list carries. ReadSceneList checks the list's form and fills a SceneList, with one
 * helper per kind of rule; LoadSceneDescription then reads one scene's file and hands the text to
 * ParseSceneDescription. CheckSceneRules and CheckRequiredObjects judge one scene at a time, while
 * CheckClipRules takes the scenes together, since a rule may draw clip names from a script that
 * runs in another scene. Functions that can fail stop at the first mistake, return false and leave
 * one message in `error`.
 */
#include "Tools/DataBuilder/SceneList.h"

#include <strings.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataBuilder/ContentAssets.h"
#include "Tools/DataBuilder/ObjectFields.h"
#include "Tools/DataBuilder/SceneDescription.h"

namespace
{
// A description is a few kilobytes; anything near this is a mistake.
const std::uintmax_t kMaxDescriptionSize = 16u << 20;

// Turns the outcomes of ReadCappedFile into messages that begin with the path. The system's reason
// is added just for a file whose size can't be had.
bool ReadText(const std::string& path, std::string& text, std::string& error)
{
    std::error_code code;
    switch (ReadCappedFile(path, kMaxDescriptionSize, text, code))
    {
    case kCappedReadOk: return true;
    case kCappedReadNoSize: error = path + ": can't be read: " + code.message(); return false;
    case kCappedReadTooLarge:
        // Shifting right by 20 undoes the shift in the constant: 16u << 20 bytes is printed as 16
        // MB.
        error = path + ": larger than " + std::to_string(kMaxDescriptionSize >> 20) + " MB";
        return false;
    // Leaves the switch for the general message below it, which also serves a result the switch
    // doesn't list, so the function can't end without setting `error`.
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
        // Compares bytes with ASCII ranges, so accented letters are refused along with '.' and
        // '/'. A name therefore can't hold a path of its own: "../Main" fails at its first
        // character.
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == ' ';
        if (!allowed)
            return false;
    }
    return true;
}
// A name of at most 256 bytes, without NUL.
bool IsShortName(const nlohmann::json& entry)
{
    return entry.is_string() && !entry.get<std::string>().empty() && entry.get<std::string>().size() <= 256 &&
           entry.get<std::string>().find('\0') == std::string::npos;
}

// Appends one pair of script and object names to list.requires for each key. On a mistake the
// pairs read before it stay in the list, so a caller has to drop the list when this returns false.
bool ReadRequires(const std::string& path, const nlohmann::json& requires, SceneList& list, std::string& error)
{
    const char* const kForm = "expected {SCRIPT: [OBJECT, ...], ...}";
    if (!requires.is_object())
    {
        error = DescriptionError(path, "", "requires", std::string(kForm) + ", got " + DescribeJsonType(requires));
        return false;
    }
    if (requires.size() > kMaxRequiredEntries)
    {
        error = DescriptionError(path, "", "requires", "more than " + std::to_string(kMaxRequiredEntries) + " scripts");
        return false;
    }
    // nlohmann::json keeps an object's keys sorted, so the rules come out in order of script name,
    // not in file order, and the mistake reported first is the first by name.
    for (const auto& item : requires.items())
    {
        const std::string field = "requires." + item.key();
        // An empty array passes: the script is then listed but asks for no object. The key is
        // tested here because it is the script's name and gets the same length limit as the names
        // in the array.
        if (item.key().empty() || item.key().size() > 256 || !item.value().is_array() ||
            item.value().size() > kMaxRequiredEntries)
        {
            error = DescriptionError(path, "", field,
                                     std::string(kForm) + " with at most " + std::to_string(kMaxRequiredEntries) +
                                         " object names per script");
            return false;
        }
        std::vector<std::string> names;
        for (const nlohmann::json& entry : item.value())
        {
            if (!IsShortName(entry))
            {
                error = DescriptionError(path, "", field,
                                         entry.dump() + " is no object name (a string of 1 to 256 bytes without NUL)");
                return false;
            }
            names.push_back(entry.get<std::string>());
        }
        list.requires.emplace_back(item.key(), names);
    }
    return true;
}
// Reads three levels: script, groups, field names. Field names need only be strings here; one that
// a component doesn't have is passed over later by CheckSceneRules. Mistakes below the top level
// are reported under the script's key, such as "sameLength.Spinner".
bool ReadSameLength(const std::string& path, const nlohmann::json& rules, SceneList& list, std::string& error)
{
    const char* const kForm = "expected {SCRIPT: [[FIELD, ...], ...], ...}";
    if (!rules.is_object() || rules.size() > kMaxRequiredEntries)
    {
        error = DescriptionError(path, "", "sameLength", kForm);
        return false;
    }
    for (const auto& item : rules.items())
    {
        const std::string field = "sameLength." + item.key();
        if (!item.value().is_array() || item.value().size() > kMaxRequiredEntries)
        {
            error = DescriptionError(path, "", field, kForm);
            return false;
        }
        std::vector<std::vector<std::string>> groups;
        for (const nlohmann::json& group : item.value())
        {
            if (!group.is_array() || group.size() > kMaxRequiredEntries)
            {
                error = DescriptionError(path, "", field, kForm);
                return false;
            }
            // The order inside a group is kept, and it counts: the first field that holds an array
            // sets the length the others are measured by.
            std::vector<std::string> names;
            for (const nlohmann::json& name : group)
            {
                if (!name.is_string())
                {
                    error = DescriptionError(path, "", field, kForm);
                    return false;
                }
                names.push_back(name.get<std::string>());
            }
            groups.push_back(names);
        }
        list.sameLength.emplace_back(item.key(), groups);
    }
    return true;
}
// Reads a list of names for ReadClipRules, both for "clips" and for each script under "fields". It
// appends to `names`, so on false the entries before the bad one are already there. An empty list
// is accepted.
bool ReadNames(const std::string& path, const std::string& field, const nlohmann::json& value,
               std::vector<std::string>& names, std::string& error)
{
    if (!value.is_array() || value.size() > kMaxRequiredEntries)
    {
        error = DescriptionError(path, "", field,
                                 "expected a list of at most " + std::to_string(kMaxRequiredEntries) + " names");
        return false;
    }
    for (const nlohmann::json& entry : value)
    {
        if (!IsShortName(entry))
        {
            error = DescriptionError(path, "", field,
                                     entry.dump() + " is no name (a string of 1 to 256 bytes without NUL)");
            return false;
        }
        names.push_back(entry.get<std::string>());
    }
    return true;
}

bool ReadClipRules(const std::string& path, const nlohmann::json& rules, SceneList& list, std::string& error)
{
    const char* const kForm = "expected [{\"script\": SCRIPT or \"object\": NAME, \"clips\": [CLIP, ...], "
                              "\"fields\": {SCRIPT: [FIELD, ...]}}, ...]";
    if (!rules.is_array() || rules.size() > kMaxRequiredEntries)
    {
        error = DescriptionError(path, "", "clips", kForm);
        return false;
    }
    for (size_t i = 0; i < rules.size(); i++)
    {
        const nlohmann::json& rule = rules[i];
        const std::string field = "clips[" + std::to_string(i) + "]";
        // The two contains() results are equal when both keys are given or neither is, and both
        // cases are refused. With exactly one key, and IsShortName refusing an empty name,
        // CheckClipRules can take an empty `script` or `object` as not given.
        if (!rule.is_object() || (rule.contains("script") == rule.contains("object")))
        {
            error = DescriptionError(path, "", field, std::string(kForm) + "; a rule names a script or an object");
            return false;
        }
        // "clips" and "fields" may both be left out. Such a rule asks for no clip by name, but
        // CheckClipRules still requires an Animation on the objects it selects.
        SceneList::ClipRule read;
        for (const auto& item : rule.items())
        {
            if (item.key() == "script" || item.key() == "object")
            {
                if (!IsShortName(item.value()))
                {
                    error = DescriptionError(path, "", field + "." + item.key(), "expected a name");
                    return false;
                }
                (item.key() == "script" ? read.script : read.object) = item.value().get<std::string>();
            }
            else if (item.key() == "clips")
            {
                if (!ReadNames(path, field + ".clips", item.value(), read.clips, error))
                    return false;
            }
            else if (item.key() == "fields")
            {
                if (!item.value().is_object() || item.value().size() > kMaxRequiredEntries)
                {
                    error = DescriptionError(path, "", field + ".fields", "expected {SCRIPT: [FIELD, ...], ...}");
                    return false;
                }
                // Each entry names a script and those of its fields whose values list clip names.
                // The names themselves aren't known yet; CheckClipRules looks them up in the
                // parsed scenes through FieldNames.
                for (const auto& script : item.value().items())
                {
                    std::vector<std::string> names;
                    if (!ReadNames(path, field + ".fields." + script.key(), script.value(), names, error))
                        return false;
                    read.fields.emplace_back(script.key(), names);
                }
            }
            else
            {
                // An unknown key is an error so that a misspelt one, "clip" for "clips" say,
                // doesn't silently drop part of the rule.
                error = DescriptionError(path, "", field + "." + item.key(),
                                         "unknown key (the keys are script, object, clips, fields)");
                return false;
            }
        }
        list.clips.push_back(read);
    }
    return true;
}

// The names of the clips an Animation's fields refer to: references to the
// scene's clip assets, each named as its clip.
std::vector<std::string> AnimationClips(const SceneDescription& scene, const SceneComponentDescription& animation)
{
    std::vector<nlohmann::json> references;
    // contains() must come before the lookup, since operator[] on a const json has undefined
    // behaviour for a missing key. A clip given in both m_Animation and m_Animations is gathered
    // twice, which doesn't matter to a caller that just searches the result.
    if (animation.fields.contains("m_Animation"))
        references.push_back(animation.fields["m_Animation"]);
    if (animation.fields.contains("m_Animations") && animation.fields["m_Animations"].is_array())
    {
        for (const nlohmann::json& entry : animation.fields["m_Animations"])
            references.push_back(entry);
    }
    std::vector<std::string> clips;
    for (const nlohmann::json& reference : references)
    {
        // Entries that aren't {"asset": NAME} are passed over without a message; this function
        // gathers names and doesn't judge the fields.
        if (!reference.is_object() || !reference.contains("asset") || !reference["asset"].is_string())
            continue;
        const std::string name = reference["asset"].get<std::string>();
        for (const SceneAssetDescription& asset : scene.assets)
        {
            // The kind is compared too, so a reference to an asset that isn't a clip, a texture
            // for instance, doesn't count as a clip of that name.
            if (asset.name == name && asset.kind == SceneAssetDescription::kClip)
                clips.push_back(name);
        }
    }
    return clips;
}

// The fields' entries in the first scene that runs the script.
bool FieldNames(const std::vector<SceneDescription>& scenes, const std::string& script, const std::string& field,
                std::vector<std::string>& names, std::string& from)
{
    for (const SceneDescription& scene : scenes)
    {
        for (const SceneObjectDescription& object : scene.objects)
        {
            for (const SceneComponentDescription& component : object.components)
            {
                // The first component that runs the script, in scene, object and component order,
                // settles the result; later ones aren't looked at, even if this one lacks the
                // field. The order of `scenes` therefore decides whose entries are used.
                if (component.script != script)
                    continue;
                // Set before the field is looked up, so it names the place even when no entry is
                // found. It ends up in CheckClipRules' message to show where a clip name was asked
                // for.
                from = script + "'s " + field + " (" + scene.file + ", object \"" + object.name + "\")";
                if (component.fields.contains(field) && component.fields[field].is_array())
                {
                    for (const nlohmann::json& entry : component.fields[field])
                    {
                        if (entry.is_string())
                            names.push_back(entry.get<std::string>());
                    }
                }
                // True means that the script was found, not that there are names: a field that is
                // absent or no array gives true with nothing added.
                return true;
            }
        }
    }
    return false;
}
} // namespace

// Works rule by rule: first it gathers the clip names the rule asks for, then it goes through the
// objects of all scenes that the rule selects and requires each name in the object's Animation. A
// rule that selects no object passes.
bool CheckClipRules(const SceneList& list, const std::vector<SceneDescription>& scenes, std::string& error)
{
    for (const SceneList::ClipRule& rule : list.clips)
    {
        // Each asked-for clip with where the ask comes from.
        std::vector<std::pair<std::string, std::string>> wanted;
        for (const std::string& clip : rule.clips)
            wanted.emplace_back(clip, "the scene list's \"clips\"");
        for (const auto& script : rule.fields)
        {
            for (const std::string& field : script.second)
            {
                std::vector<std::string> names;
                std::string from;
                // A script that runs in none of the scenes adds no names; this isn't reported as a
                // mistake.
                if (!FieldNames(scenes, script.first, field, names, from))
                    continue;
                for (const std::string& name : names)
                    wanted.emplace_back(name, from);
            }
        }
        // Worded to follow "object ..." or "it" in the messages below, as in `runs Spinner` or `is
        // named "Rider"`.
        const std::string chosen = rule.script.empty() ? "is named \"" + rule.object + "\"" : "runs " + rule.script;
        for (const SceneDescription& scene : scenes)
        {
            for (const SceneObjectDescription& object : scene.objects)
            {
                // The tests for empty are needed: components other than a MonoBehaviour have an
                // empty `script`, so a rule given by object name would otherwise select every
                // object that has such a component.
                bool selected = !rule.object.empty() && object.name == rule.object;
                for (const SceneComponentDescription& component : object.components)
                    selected = selected || (!rule.script.empty() && component.script == rule.script);
                if (!selected)
                    continue;
                // Points into `scene`, which isn't changed here, so it stays valid through the
                // checks. If an object has several Animations, the first one is judged.
                const SceneComponentDescription* animation = nullptr;
                for (const SceneComponentDescription& component : object.components)
                {
                    if (component.className == "Animation" && animation == nullptr)
                        animation = &component;
                }
                if (animation == nullptr)
                {
                    error = scene.file + ": object \"" + object.name + "\" " + chosen +
                            " and has no Animation, which the scene list's \"clips\" asks for";
                    return false;
                }
                const std::vector<std::string> clips = AnimationClips(scene, *animation);
                for (const auto& clip : wanted)
                {
                    if (std::find(clips.begin(), clips.end(), clip.first) != clips.end())
                        continue;
                    error = DescriptionError(scene.file, ObjectPlace(object.name, "Animation"), "m_Animations",
                                             "no clip \"" + clip.first + "\", which the object is asked for (it " +
                                                 chosen + "; the clip is named by " + clip.second + ")");
                    return false;
                }
            }
        }
    }
    return true;
}

bool CheckSceneRules(const SceneList& list, const SceneDescription& scene, std::string& error)
{
    // A negative count means that the list sets none. ReadSceneList accepts 0 to 1000, so a
    // negative value can't come from the file, and 0 is a real rule: no cameras at all.
    if (list.cameras >= 0)
    {
        int cameras = 0;
        for (const SceneObjectDescription& object : scene.objects)
        {
            // Counts components, not objects, whether or not the object is active. Grid blocks are
            // already expanded, so a block of 3 with one Camera each counts as 3.
            for (const SceneComponentDescription& component : object.components)
                cameras += component.className == "Camera" ? 1 : 0;
        }
        if (cameras != list.cameras)
        {
            error = scene.file + ": the scene holds " + std::to_string(cameras) +
                    " cameras; every scene of the list (its \"cameras\") holds " + std::to_string(list.cameras);
            return false;
        }
    }
    for (const auto& rule : list.sameLength)
    {
        for (const SceneObjectDescription& object : scene.objects)
        {
            for (const SceneComponentDescription& component : object.components)
            {
                if (component.script != rule.first)
                    continue;
                for (const std::vector<std::string>& group : rule.second)
                {
                    const std::string* first = nullptr;
                    size_t length = 0;
                    for (const std::string& name : group)
                    {
                        // A field that is missing or no array is left out of the comparison,
                        // whereas an empty array takes part with length 0.
                        if (!component.fields.contains(name) || !component.fields[name].is_array())
                            continue;
                        const size_t size = component.fields[name].size();
                        // The first array found sets the length for its group. With arrays of 3
                        // entries, none given, and 4 entries, the first sets 3, the second is
                        // skipped and the third fails with 4 against 3.
                        if (first == nullptr)
                        {
                            first = &name;
                            length = size;
                        }
                        else if (size != length)
                        {
                            error = scene.file + ": object \"" + object.name + "\", " + rule.first + " gives " +
                                    *first + " " + std::to_string(length) + " entries and " + name + " " +
                                    std::to_string(size) +
                                    "; the scene list's \"sameLength\" has them run side by side";
                            return false;
                        }
                    }
                }
            }
        }
    }
    return true;
}

// Checks the list's "requires" rules for one scene. A rule applies when some component in the
// scene runs its script; then each listed name must belong to at least one object, compared
// exactly, case included.
bool CheckRequiredObjects(const SceneList& list, const SceneDescription& scene, std::string& error)
{
    for (const auto& rule : list.requires)
    {
        bool runs = false;
        for (const SceneObjectDescription& object : scene.objects)
        {
            for (const SceneComponentDescription& component : object.components)
                runs = runs || component.script == rule.first;
        }
        // A scene that doesn't run the script owes it nothing, so one list can serve scenes of
        // different content.
        if (!runs)
            continue;
        for (const std::string& name : rule.second)
        {
            bool held = false;
            for (const SceneObjectDescription& object : scene.objects)
                held = held || object.name == name;
            if (!held)
            {
                error = scene.file + ": the scene runs " + rule.first + ", which needs an object named \"" + name +
                        "\" (the scene list's \"requires\"), and has none";
                return false;
            }
        }
    }
    return true;
}

// A given list file is used as it stands and isn't joined to the content folder; an empty one
// stands for Scenes.json in that folder.
std::string SceneListPath(const std::string& contentFolder, const std::string& listFile)
{
    return listFile.empty() ? AppendPathName(contentFolder, "Scenes.json") : listFile;
}

bool ReadSceneList(const std::string& contentFolder, const std::string& listFile, SceneList& list, std::string& error)
{
    // Clears whatever the caller's list held, since the readers below append. When the function
    // returns false, the list may be partly filled and isn't fit for use.
    list = SceneList();
    const std::string path = SceneListPath(contentFolder, listFile);
    std::string text;
    if (!ReadText(path, text, error))
        return false;
    // The last argument turns exceptions off: text that isn't JSON gives a discarded value, which
    // the next test catches.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
    {
        error = path + ": not valid JSON";
        return false;
    }
    const char* const kForm = ": expected {\"scenes\": [NAME, ...]} with at least one name, and optionally "
                              "\"tags\": [TAG, ...], \"requires\": {SCRIPT: [OBJECT, ...], ...}, \"cameras\": N and "
                              "\"sameLength\": {SCRIPT: [[FIELD, ...], ...], ...}";
    // The order of the tests matters: the key must be known to exist before operator[] reads it
    // from the const document.
    if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_array() ||
        document["scenes"].empty())
    {
        error = path + kForm;
        return false;
    }
    // Keys are checked before most values are read, so a misspelt optional section is reported
    // instead of being taken as absent.
    for (const auto& item : document.items())
    {
        if (item.key() != "scenes" && item.key() != "tags" && item.key() != "requires" && item.key() != "cameras" &&
            item.key() != "sameLength" && item.key() != "clips" && item.key() != "levels")
        {
            error = DescriptionError(path, "", item.key(),
                                     "unknown key (the keys are scenes, tags, requires, cameras, sameLength, clips, "
                                     "levels)");
            return false;
        }
    }
    for (const nlohmann::json& entry : document["scenes"])
    {
        if (!entry.is_string() || !IsSceneName(entry.get<std::string>()))
        {
            error = DescriptionError(path, "", "scenes",
                                     entry.dump() + " is no scene name (letters, digits, spaces, '_' and '-')");
            return false;
        }
        const std::string name = entry.get<std::string>();
        for (const std::string& other : list.scenes)
        {
            // Case is ignored because scene names become file names, and "Main" and "main" are one
            // file on some file systems. OrderScenes also ignores case, so this keeps its match
            // unambiguous.
            if (strcasecmp(other.c_str(), name.c_str()) == 0)
            {
                error = DescriptionError(path, "", "scenes", "\"" + name + "\" is listed twice");
                return false;
            }
        }
        list.scenes.push_back(name);
    }
    // The optional sections are read in a fixed order, whatever their order in the file, so with
    // several mistakes this order decides which is reported.
    if (document.contains("requires") && !ReadRequires(path, document["requires"], list, error))
        return false;
    if (document.contains("sameLength") && !ReadSameLength(path, document["sameLength"], list, error))
        return false;
    if (document.contains("clips") && !ReadClipRules(path, document["clips"], list, error))
        return false;
    if (document.contains("levels"))
    {
        if (!document["levels"].is_string() || document["levels"].get<std::string>().empty())
        {
            error = DescriptionError(path, "", "levels", "expected the file name of the level table");
            return false;
        }
        list.levels = document["levels"].get<std::string>();
    }
    if (document.contains("cameras"))
    {
        const nlohmann::json& cameras = document["cameras"];
        // is_number_integer() refuses 2.0 as well as text. A number too large for long long turns
        // negative and fails the lower bound: 18446744073709551615 is read as -1. The upper bound
        // makes the cast to int lossless.
        if (!cameras.is_number_integer() || cameras.get<long long>() < 0 || cameras.get<long long>() > 1000)
        {
            error = DescriptionError(path, "", "cameras", "expected a count of cameras from 0 to 1000");
            return false;
        }
        list.cameras = static_cast<int>(cameras.get<long long>());
    }
    // Returns early when there are no tags, so a section read after this point would be skipped
    // for such lists; new ones belong above it.
    if (!document.contains("tags"))
        return true;
    const nlohmann::json& tags = document["tags"];
    if (!tags.is_array())
    {
        error = DescriptionError(path, "", "tags", "expected a list of tag names, got " + DescribeJsonType(tags));
        return false;
    }
    if (tags.size() > kMaxSceneListTags)
    {
        error = DescriptionError(path, "", "tags", "more than " + std::to_string(kMaxSceneListTags) + " tags");
        return false;
    }
    for (const nlohmann::json& entry : tags)
    {
        if (!entry.is_string() || entry.get<std::string>().empty() || entry.get<std::string>().size() > 256 ||
            entry.get<std::string>().find('\0') != std::string::npos)
        {
            error = DescriptionError(path, "", "tags",
                                     entry.dump() + " is no tag name (a string of 1 to 256 bytes without NUL)");
            return false;
        }
        const std::string tag = entry.get<std::string>();
        for (const std::string& other : list.tags)
        {
            // Tags are compared exactly, unlike scene names: "Enemy" and "enemy" are two tags.
            if (other == tag)
            {
                error = DescriptionError(path, "", "tags", "\"" + tag + "\" is listed twice");
                return false;
            }
        }
        list.tags.push_back(tag);
    }
    return true;
}

// The empty list file selects the default path in SceneListPath.
bool ReadSceneList(const std::string& contentFolder, SceneList& list, std::string& error)
{
    return ReadSceneList(contentFolder, std::string(), list, error);
}

// For callers that need just the scene names. `names` is replaced on failure too, with whatever
// was read before the mistake, so the return value has to be checked first.
bool ReadSceneList(const std::string& contentFolder, std::vector<std::string>& names, std::string& error)
{
    SceneList list;
    const bool read = ReadSceneList(contentFolder, list, error);
    names = list.scenes;
    return read;
}

// Moves the chosen scene to the front and keeps the others in their order: {"A", "B", "C"} with
// "b" gives B, A, C. An empty `firstScene` picks the first name, which leaves the order as it was.
std::vector<std::string> OrderScenes(const std::vector<std::string>& names, const std::string& firstScene)
{
    std::vector<std::string> ordered;
    // names.size() is no valid index and stands for "not found"; the loop ends as soon as it is
    // replaced.
    size_t first = names.size();
    for (size_t i = 0; i < names.size() && first == names.size(); i++)
    {
        if (firstScene.empty() || strcasecmp(names[i].c_str(), firstScene.c_str()) == 0)
            first = i;
    }
    // The empty result tells the caller that `firstScene` matches no name. An empty `names` gives
    // the same.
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

// Reads and parses one scene. The path is passed on as the description's file, so mistakes found
// in parsing name the same file as those found in reading. The classes, fields and list rules
// aren't judged here.
bool LoadSceneDescription(const std::string& contentFolder, const std::string& name, SceneDescription& scene,
                          std::string& error)
{
    const std::string path = SceneDescriptionPath(contentFolder, name);
    std::string text;
    if (!ReadText(path, text, error))
        return false;
    return ParseSceneDescription(text, name, path, scene, error);
}
