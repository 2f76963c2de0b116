#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// A scene as its description file (Content/Scenes/<Name>.json) gives it,
// checked for shape: every key known, every value of the right JSON type,
// names present, counts in range. What only the engine can judge (classes,
// fields, references, asset files) is checked when the scene is built.
//
//     {
//       "assets": {
//         "Ground": {"mesh": {"generator": "grid", "size": [20, 20], "cells": [10, 10]}},
//         "Rock": {"mesh": {"file": "Meshes/rock.obj"}},
//         "Stripes": {"texture": "Textures/stripes.png", "mipmaps": false},
//         "Chime": {"audio": "Audio/chime.wav"},
//         "Rider": {"mesh": {"rig": "Rider/Rider.json"}},
//         "Stand": {"clip": "Rider/Clips.json"},
//         "Red": {"class": "Material", "fields": {"m_Shader": {"builtin": "Normal-Diffuse.shader"}}}
//       },
//       "managers": {"RenderSettings": {"m_Fog": true, "m_FogDensity": 0.05}},
//       "objects": [
//         {"name": "Main Camera", "position": [0, 1, -10], "rotation": [10, 0, 0],
//          "components": [{"class": "Camera", "fields": {"field of view": 60}}]},
//         {"name": "Spinner", "grid": {"count": 9, "spacing": 2}, "parent": "Main Camera", "tag": "Player",
//          "components": [{"script": "Spinner"},
//                         {"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Rock"}}}]}
//       ]
//     }
struct SceneComponentDescription
{
    // A registered class name; "MonoBehaviour" when `script` is set.
    std::string className;
    // The script class a MonoBehaviour runs; empty for other components.
    std::string script;
    // Serialized field name -> value; an empty object when none are given.
    // A script's are the behaviour's own (m_Enabled) and the script's.
    nlohmann::json fields = nlohmann::json::object();
};

struct SceneObjectDescription
{
    std::string name;
    int layer = 0;
    // A tag by name, built-in or the scene list's; empty for none.
    std::string tag;
    bool active = true;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf rotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    Vector3f scale = Vector3f(1.0F, 1.0F, 1.0F);
    // The name of the game object whose transform is the father; empty at
    // the root.
    std::string parent;
    // A rig file whose bones become the object's descendants (RigContent.h);
    // empty for none.
    std::string skeleton;
    // Fields of the game object itself.
    nlohmann::json fields = nlohmann::json::object();
    std::vector<SceneComponentDescription> components;
};

struct SceneAssetDescription
{
    enum Kind
    {
        kTexture, // `path`: a PNG file under the content folder
        kMesh,    // `mesh`: {"generator": ...} or {"file": OBJ path}
        kAudio,   // `path`: a WAV file (16-bit PCM) or an MP3 file under the content folder
        kClip,    // `path`: a clip file under the content folder; the clip of the asset's name
        kObject   // `className`: any registered class, from its defaults
    };
    std::string name;
    Kind kind = kObject;
    std::string path;
    // A clip's bone paths start below this path of the animated object
    // ("Stand" gives "Stand/Root/Pelvis"); empty, they start at its children.
    std::string under;
    bool mipMaps = true;
    nlohmann::json mesh;
    std::string className;
    nlohmann::json fields = nlohmann::json::object();
};

// A level manager the scene's file carries (its render settings, say), by
// class name, with the fields that differ from the class's defaults.
struct SceneManagerDescription
{
    std::string className;
    nlohmann::json fields = nlohmann::json::object();
};

struct SceneDescription
{
    // The scene's name (the file's name without ".json") and the file.
    std::string name;
    std::string file;
    std::vector<SceneAssetDescription> assets;
    std::vector<SceneManagerDescription> managers;
    // In file order, grid blocks expanded into their copies.
    std::vector<SceneObjectDescription> objects;
};

// Most game objects one scene may hold, grid copies included.
const size_t kMaxSceneObjects = 100000;

// Reads the description `text` of the scene `name` (`file` names it in
// messages). False, with `error` set to one message naming the file, the
// object or asset and the field, on the first mistake.
bool ParseSceneDescription(const std::string& text, const std::string& name, const std::string& file,
                           SceneDescription& scene, std::string& error);

// One entry of "objects" on its own, for the objects a level generator copies:
// checked as the scene's objects are. False with `error` set on a mistake.
bool ParseSceneObjectEntry(const nlohmann::json& value, const std::string& file, SceneObjectDescription& object,
                           std::string& error);
// Every parent names exactly one object and no object is its own ancestor;
// false with `error` naming the file and the object otherwise.
// False when `text` opens more than `limit` arrays and objects inside each
// other (outside strings): checked before the JSON library, which recurses,
// reads it.
bool NestingWithin(const std::string& text, int limit);

bool CheckSceneParents(const SceneDescription& scene, std::string& error);

// The message for a mistake at a place in a description:
//   <file>: object "<object>", component "<class>", field "<field>": <message>
// Parts that are empty are left out.
std::string DescriptionError(const std::string& file, const std::string& place, const std::string& field,
                             const std::string& message);
// `object "Name"`, `object "Name", component "Camera"`, `asset "Name"`.
std::string ObjectPlace(const std::string& object, const std::string& component = "");
std::string AssetPlace(const std::string& asset);
std::string ManagerPlace(const std::string& manager);
