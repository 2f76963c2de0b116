/*
 * Keeps one static table of scene recipes and answers lookups and orderings from it. The pointers
 * it gives out lead into that table, so callers don't own them.
 */
#include "Tools/DataBuilder/SceneRecipe.h"

#include <strings.h>

const std::vector<SceneRecipe>& GetSceneRecipes()
{
    // The bench scene's 300 behaviours are the load the per-frame budget is
    // measured against.
    static const std::vector<SceneRecipe> recipes = {
        {"First", 3, true, 1},
        {"Second", 5, true, 0},
        {"Bench", 300, false, 0},
    };
    return recipes;
}

const SceneRecipe* FindSceneRecipe(const std::string& name)
{
    for (const SceneRecipe& recipe : GetSceneRecipes())
    {
        if (strcasecmp(recipe.name, name.c_str()) == 0)
            return &recipe;
    }
    return nullptr;
}

std::vector<const SceneRecipe*> OrderSceneRecipes(const std::string& firstScene)
{
    const std::vector<SceneRecipe>& recipes = GetSceneRecipes();
    const SceneRecipe* first = firstScene.empty() ? &recipes.front() : FindSceneRecipe(firstScene);
    std::vector<const SceneRecipe*> ordered;
    if (first == nullptr)
        return ordered;
    ordered.push_back(first);
    for (const SceneRecipe& recipe : recipes)
    {
        // Compares addresses, which works because `first` points into this same table: with
        // `firstScene` "second" the order is Second, First, Bench.
        if (&recipe != first)
            ordered.push_back(&recipe);
    }
    return ordered;
}
