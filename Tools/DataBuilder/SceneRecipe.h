#pragma once

#include <string>
#include <vector>

// What one scene of the game holds. Scenes are made in code from these
// recipes, so that the data folder always matches the engine that reads it.
struct SceneRecipe
{
    // The scene's name, as the build settings list it ("Scenes/<name>.scene").
    const char* name;
    // Game objects that each carry one Spinner, laid out on a grid.
    int spinnerCount;
    // A game object whose LevelSwitcher loads `switchTarget` on the first tap.
    bool hasLevelSwitcher;
    int switchTarget;
};

// First scene, second level, and the bench scene (300 spinners).
const std::vector<SceneRecipe>& GetSceneRecipes();

// Case-insensitive; null when no recipe has that name.
const SceneRecipe* FindSceneRecipe(const std::string& name);

// The recipes in level order: `firstScene` (empty: the table's first) as
// level 0, then the others in table order. Empty when the name is unknown.
std::vector<const SceneRecipe*> OrderSceneRecipes(const std::string& firstScene);
