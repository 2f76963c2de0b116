#pragma once

#include <string>
#include <vector>

struct SceneDescription;

// The game's scenes in level order, as the content folder's "Scenes.json"
// lists them, each described by "Scenes/<Name>.json" beside it:
//
//     {"scenes": ["First", "Second", "Bench"]}
//
// False, with `error` naming the file, when the list can't be read or names
// a scene twice or in a form that is no file name.
bool ReadSceneList(const std::string& contentFolder, std::vector<std::string>& names, std::string& error);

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
