#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The process-wide name tables of tags and layers. Built-in names are
// registered at start-up; the project's own names join them whenever the
// TagManager is read, which starts again from the built-in set.

enum
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,

    // Tags of the project are numbered from here, in the order of the stored list.
    kFirstUserTag = 20000,
    // The highest tag number written back with the project's tags.
    kLastUserTag = 30000,
};

enum
{
    kDefaultLayer = 0,
    kTransparentFXLayer = 1,
    kIgnoreRaycastLayer = 2,
    kWaterLayer = 4,

    // Layers 0 to 7 belong to the engine; the project names 8 to 31.
    kNumberOfBuiltinLayers = 8,
    kFirstUserLayer = 8,
    kNumberOfLayers = 32,
};

// Refuses a name or number that is already taken (with a warning); the first
// registration stays.
void RegisterTag(uint32_t tag, const std::string& name);
void RegisterLayer(uint32_t layer, const std::string& name);

// Empties the tables and registers the built-in tags and layers.
void RegisterDefaultTagsAndLayerMasks();

// The registered name, or an empty string.
const std::string& TagToString(uint32_t tag);
// The registered tag number, or -1.
int StringToTag(const std::string& name);

// The layer's name; empty for an unnamed layer and for a number outside 0 to 31
// (scripts can pass any number).
const std::string& LayerToString(uint32_t layer);
// The registered layer number, or -1.
int StringToLayer(const std::string& name);

// The names of the tags numbered kFirstUserTag to kLastUserTag, ascending.
void GetUserTagNames(std::vector<std::string>& names);

// The layer of a new game object.
inline int GetDefaultLayer()
{
    return kDefaultLayer;
}

// The index of the highest set bit; -1 for 0.
int HighestBit(uint32_t value);
