#pragma once

#include <cstddef>

class Texture2D;

// The textures of the built-in resource file that the engine itself uses,
// computed here rather than painted: the default spot-light cookie, the
// default particle and the two images of the "Esc to exit" hint. The GUI
// skin's images and the font texture come with the GUI and font builders.
struct BuiltinTextureRecipe
{
    int fileID;       // the catalogue's file ID
    const char* name; // the catalogue's name
    int width;
    int height;
    int format;
    bool mipMaps;
};

const BuiltinTextureRecipe* GetBuiltinTextureRecipes(size_t& count);

// The recipe's texture with its pixels filled in, named as the catalogue
// names it and clamped (each is drawn once, never tiled); its owner deletes
// it. Null when the texture cannot be made.
Texture2D* MakeBuiltinTexture(const BuiltinTextureRecipe& recipe);
