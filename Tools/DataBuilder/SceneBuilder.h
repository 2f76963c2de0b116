#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Tools/DataBuilder/ScriptClasses.h"

class MadeObjects;
class MonoScript;
class Object;
struct SceneDescription;

// What a scene's references and files may reach beyond the scene itself.
struct SceneBuildInputs
{
    // Scene files name assets by paths inside this folder.
    std::string contentFolder;
    // The built-in resources by their catalogue names ("Default-Diffuse.mat"),
    // in catalogue order where names repeat.
    std::multimap<std::string, Object*> builtins;
    // The script assets by class name; every script a scene runs is here.
    std::map<std::string, MonoScript*> scripts;
    // The script classes of the built assemblies: script components are
    // checked against them and may set the script's own fields. Null when
    // the build has no assemblies; a script's own fields can't be set then.
    const ScriptClasses* scriptClasses = nullptr;
    // The tags objects may carry, by name, with their numbers: the built-in
    // ones and the game's, in number order.
    std::vector<std::pair<std::string, int>> tags;
};

// A script behaviour's own fields, stored after the behaviour's engine
// fields (SerializedFileWriter::AppendFields).
struct BuiltScriptFields
{
    Object* behaviour;
    ScriptFieldValues values;
};

// One scene's objects in the order they are written: its assets, then each
// game object followed by its transform and its components.
struct BuiltScene
{
    // The level managers, written before everything else: loading takes a
    // file's leading managers as the level's.
    std::vector<Object*> managers;
    std::vector<Object*> objects;
    // Whether a field refers to a built-in resource, so that the scene's
    // file needs the resource file among its externals.
    bool refersToBuiltins = false;
    std::vector<BuiltScriptFields> scriptFields;
    // What the scene builds but the player would not show as the description
    // seems to mean (a GUI text no camera draws), one message each, named as
    // errors are; the build goes on.
    std::vector<std::string> warnings;
};

// Makes the scene's assets, game objects and components through the engine's
// classes (owned by `made`) and sets every field the description gives
// through the classes' own serialization. The objects are built in place,
// never activated: the stored active bit wakes them when the player loads.
// False, with `error` naming the file, the object or asset and the field, on
// the first mistake; `built.warnings` gets what is allowed but looks wrong.
bool BuildSceneObjects(const SceneDescription& scene, const SceneBuildInputs& inputs, MadeObjects& made,
                       BuiltScene& built, std::string& error);
