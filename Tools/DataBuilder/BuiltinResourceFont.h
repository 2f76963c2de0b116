#pragma once

#include <string>

#include "Tools/DataBuilder/FontRasterizer.h"

class Font;
class Shader;
class Texture2D;
namespace Torvu
{
class Material;
}

// The built-in font "Arial Rounded Bold.ttf" that text components fall back
// to: a bold sans face drawn through FreeType (FontRasterizer.h) into an
// Alpha8 texture, a material on the built-in text shader ("GUI/Text Shader")
// holding that texture, and a non-grid Font whose glyphs index the texture
// by character code. It holds printable ASCII (32 to 126) and Latin-1 (160 to
// 255).
//
// Glyph quads (CharacterInfo::vert) are in pixels, y up, relative to the pen
// at the top left of the line as both text layouts place it: the baseline
// lies `ascender` pixels below the pen, so vert.y = bearingY - ascender and
// vert.height = -(bitmap height). Advances, kerning and the line spacing are
// whole pixels.
struct BuiltinFontParts
{
    Texture2D* texture = nullptr;
    Torvu::Material* material = nullptr;
    Font* font = nullptr;
};

// The catalogue's file IDs of the three parts.
const int kBuiltinFontMaterialFileID = 10100;
const int kBuiltinFontFileID = 10102;
const int kBuiltinFontTextureFileID = 10103;
// The parts' catalogue name is the engine's kBuiltinFontName
// (Runtime/Text/TextMeshGenerator.h), under which text finds the font.
extern const char* const kBuiltinFontShaderName; // "GUI/Text Shader"
const int kBuiltinFontPixelSize = 20;

// The face the builder draws unless told otherwise (DejaVu Sans Bold, found
// when the build was configured).
const char* GetDefaultBuiltinFontFile();

// The glyphs, metrics and kerning of the built-in font drawn from `fontFile`:
// the codes above at kBuiltinFontPixelSize on the first atlas they fit on
// (256 x 256, else 512 x 256). False, with the reason logged, when the face
// cannot be read or drawn.
bool RasterizeBuiltinFont(const std::string& fontFile, RasterizedFont& font);

// The three parts made from the drawn glyphs, named as the catalogue names
// them (the material without the extension, like the other built-in
// materials). The caller owns them and deletes the font first, then the
// material, then the texture. False, with the reason logged and nothing
// made, when the shader cannot hold the texture.
bool MakeBuiltinFont(const RasterizedFont& glyphs, Shader& textShader, BuiltinFontParts& parts);
