#pragma once

#include <string>
#include <utility>
#include <vector>

struct SceneDescription;

// The game's scenes in level order, as the content folder's "Scenes.json"
// lists them, each described by "Scenes/<Name>.json" beside it, and the
// game's own tags, which join the built-in ones in the tag settings (numbered
// in list order from the first user tag):
//
//     {"scenes": ["First", "Second", "Bench"], "tags": ["Board", "Pickup"]}
//
// It may also say which objects a scene must hold when one of its objects
// runs a given script, for scripts that look objects up by name:
//
//     "requires": {"LevelSetup": ["PreviewDeck", "Rider", "PreviewRider"]}
//
// how many cameras every scene holds:
//
//     "cameras": 1
//
// and which array fields of a script run side by side, so that every scene
// giving several of one group gives them at one length:
//
//     "sameLength": {"GameStateKeeper": [["levelNames", "medals"], ["boardPrices", "boardStates"]]}
//
// which animation clips an object's Animation must hold, for scripts that
// play clips by name: those listed, and those named by array fields of a
// script in any scene of the build (the game's keeper, which lives in the
// start-up scene); an object is chosen by a script it runs or by its name:
//
//     "clips": [{"script": "RiderAnimator", "clips": ["Stand", "InAir"]},
//               {"object": "PreviewRider", "fields": {"GameStateKeeper": ["animationClipNames"]}}]
//
// and the table the game's levels are made from (LevelTable.h), a file of
// the content folder:
//
//     "levels": "Levels.json"
struct SceneList
{
    std::vector<std::string> scenes;
    std::vector<std::string> tags;
    // Script class -> the names of the objects a scene running it must hold.
    std::vector<std::pair<std::string, std::vector<std::string>>> requires;
    // Cameras every scene holds; -1 when the list does not say.
    int cameras = -1;
    // Script class -> groups of its array fields that must be equally long.
    std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> sameLength;
    struct ClipRule
    {
        // One of the two is set: the objects running the script, or of the name.
        std::string script;
        std::string object;
        std::vector<std::string> clips;
        // Script class -> its array fields naming clips.
        std::vector<std::pair<std::string, std::vector<std::string>>> fields;
    };
    std::vector<ClipRule> clips;
    // The level table's file name; empty when the list has none.
    std::string levels;
};

// Most scripts a list's "requires" may name, and most objects per script.
const size_t kMaxRequiredEntries = 1000;

// Most tags a list may declare: the numbers the tag settings keep for them.
const size_t kMaxSceneListTags = 10001;

// Reads the list file `listFile`, another list of the content folder's
// scenes (the player's tests keep one of the demonstration scenes), or the
// content folder's "Scenes.json" when it is empty. False, with `error` naming
// the file, when the list can't be read, names a scene twice or in a form
// that is no file name, or declares a tag twice, an empty one or one longer
// than 256 bytes. Whether a tag is a built-in one is the builder's to judge.
bool ReadSceneList(const std::string& contentFolder, const std::string& listFile, SceneList& list, std::string& error);
// The content folder's "Scenes.json".
bool ReadSceneList(const std::string& contentFolder, SceneList& list, std::string& error);
// Its scene names alone.
bool ReadSceneList(const std::string& contentFolder, std::vector<std::string>& names, std::string& error);

// False, with `error` naming the scene's file, the script and the missing
// object, when `scene` runs a script of the list's "requires" without holding
// every object it names.
bool CheckRequiredObjects(const SceneList& list, const SceneDescription& scene, std::string& error);

// False, with `error` naming the scene's file, when `scene` holds another
// number of cameras than the list's "cameras", or gives fields of one of the
// list's "sameLength" groups at different lengths (naming both fields).
bool CheckSceneRules(const SceneList& list, const SceneDescription& scene, std::string& error);

// False, with `error` naming the scene's file, the object, the clip and the
// rule, when an object chosen by one of the list's "clips" rules has no
// Animation or its Animation lacks a clip the rule asks for. `scenes` are
// every scene of the build: the fields a rule names are read from whichever
// of them runs the script (a rule's fields are skipped when none does).
bool CheckClipRules(const SceneList& list, const std::vector<SceneDescription>& scenes, std::string& error);

// The list file a build reads: `listFile`, or the content folder's
// "Scenes.json" when it is empty.
std::string SceneListPath(const std::string& contentFolder, const std::string& listFile);

// `names` with `firstScene` (matched without regard to case; empty: the
// list's first) moved to the front, the others in list order. Empty when no
// scene has that name.
std::vector<std::string> OrderScenes(const std::vector<std::string>& names, const std::string& firstScene);

// The description file of a scene: <contentFolder>/Scenes/<name>.json.
std::string SceneDescriptionPath(const std::string& contentFolder, const std::string& name);

// Reads and checks the scene's description file; `error` names the file and
// what is wrong with it.
bool LoadSceneDescription(const std::string& contentFolder, const std::string& name, SceneDescription& scene,
                          std::string& error);
