#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"

class Texture2D;

// The default GUI skin of the built-in resource file: "GameSkin/GameSkin.guiskin",
// a script behaviour of the built-in script "GUISkin", and the images its
// styles draw, computed here (rounded, outlined panels in a dark theme).
//
// The builder runs no scripts, so the behaviour cannot be written through a
// live script instance: its data is encoded here by a native mirror of the
// managed classes (GUISkin, GUIStyle, GUIStyleState, RectOffset, GUISettings)
// that visits the same fields, with the same names, type names and flags, in
// the same order as the engine's script-field transfer, and is stored with
// SerializedFileWriter::AddObjectData. Keep the mirror in step with
// Managed/TorvuEngine/GUISkin.cs, GUIStyle.cs and GUISettings.cs; the GUI
// skin tests compare its type tree with the one the engine generates from a
// loaded skin.

const int kBuiltinSkinFileID = 11000;
// The built-in script asset "GUISkin" (Runtime/Misc/BuiltinResourceManager.cpp).
const int kBuiltinSkinScriptFileID = 12001;

struct BuiltinSkinTextureRecipe
{
    int fileID;       // the catalogue's file ID, 11001 to 11026
    const char* name; // the catalogue's name, "GameSkin/..."
    int width;
    int height;
};

const BuiltinSkinTextureRecipe* GetBuiltinSkinTextureRecipes(size_t& count);

// The recipe's image, named as the catalogue names it, clamped, without mip
// maps; its owner deletes it. Null when the texture cannot be made.
Texture2D* MakeBuiltinSkinTexture(const BuiltinSkinTextureRecipe& recipe);

// The skin behaviour as the resource file stores it: the layout and the data
// (this machine's byte order). References are in the file's own form: the
// script, the images and the font are objects of the same file (local file
// index 0) at their catalogue file IDs; fontFileID 0 leaves the skin without
// a font, which selects the built-in font when the skin becomes current.
struct BuiltinSkinData
{
    TypeTree tree;
    std::vector<std::uint8_t> data;
};

void MakeBuiltinSkinData(int fontFileID, BuiltinSkinData& skin);
