#include "Tools/DataBuilder/BuiltinResourceTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"

namespace
{
const int kSoftFileID = 10001;
const int kParticleFileID = 10300;
const int kEscBackFileID = 10401;
const int kEscTextFileID = 10402;

const BuiltinTextureRecipe kRecipes[] = {
    {kSoftFileID, "Soft.psd", 64, 64, kTexFormatARGB32, true},
    {kParticleFileID, "Default-Particle.psd", 64, 64, kTexFormatARGB32, true},
    {kEscBackFileID, "EscToExit_back.png", 256, 64, kTexFormatARGB32, false},
    {kEscTextFileID, "EscToExit_text.png", 256, 32, kTexFormatARGB32, false},
};

// Distance of the texel's centre from the texture's centre, 1 at the middle
// of an edge.
float RadiusAt(int x, int y, int width, int height)
{
    const float dx = (x + 0.5F - 0.5F * width) / (0.5F * width);
    const float dy = (y + 0.5F - 0.5F * height) / (0.5F * height);
    return std::sqrt(dx * dx + dy * dy);
}

// The spot cookie: bright in the middle, easing to nothing at the rim of the
// cone, so that the clamped border (and everything outside the cone) is dark.
ColorRGBAf SoftTexel(int x, int y, int width, int height)
{
    const float f = std::max(0.0F, 1.0F - RadiusAt(x, y, width, height));
    const float soft = f * f * (3.0F - 2.0F * f);
    return ColorRGBAf(soft, soft, soft, soft);
}

// A white puff: a Gaussian shifted and scaled to reach exactly zero at the
// rim, so that particles have no visible edge.
ColorRGBAf ParticleTexel(int x, int y, int width, int height)
{
    const float r = RadiusAt(x, y, width, height);
    const float edge = std::exp(-4.0F);
    const float alpha = std::max(0.0F, (std::exp(-4.0F * r * r) - edge) / (1.0F - edge));
    return ColorRGBAf(1.0F, 1.0F, 1.0F, alpha);
}

// The panel behind the hint: dark and half transparent, with rounded corners
// smoothed over one texel.
ColorRGBAf EscBackTexel(int x, int y, int width, int height)
{
    const float kCornerRadius = 16.0F;
    const float px = x + 0.5F;
    const float py = y + 0.5F;
    const float cx = std::min(std::max(px, kCornerRadius), width - kCornerRadius);
    const float cy = std::min(std::max(py, kCornerRadius), height - kCornerRadius);
    const float outside = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - (kCornerRadius - 1.0F);
    const float coverage = std::min(1.0F, std::max(0.0F, 1.0F - outside));
    return ColorRGBAf(0.1F, 0.1F, 0.1F, 0.6F * coverage);
}

// "PRESS ESC TO EXIT" in a 5 x 7 pixel font, each font pixel 2 x 2 texels,
// centred, white where the letters are and transparent elsewhere.
const char kHint[] = "PRESS ESC TO EXIT";
const int kGlyphWidth = 5;
const int kGlyphHeight = 7;
const int kGlyphAdvance = 6;
const int kGlyphScale = 2;

struct Glyph
{
    char letter;
    const char* rows[kGlyphHeight]; // top row first
};

const Glyph kGlyphs[] = {
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
};

bool GlyphPixel(char letter, int column, int row)
{
    for (const Glyph& glyph : kGlyphs)
    {
        if (glyph.letter == letter)
            return glyph.rows[row][column] == '#';
    }
    return false;
}

ColorRGBAf EscTextTexel(int x, int y, int width, int height)
{
    const int letters = static_cast<int>(std::strlen(kHint));
    const int textWidth = (letters * kGlyphAdvance - 1) * kGlyphScale;
    const int textHeight = kGlyphHeight * kGlyphScale;
    const int left = (width - textWidth) / 2;
    const int bottom = (height - textHeight) / 2;
    // Texture rows run bottom first, the font's top first.
    const int column = (x - left) / kGlyphScale;
    const int row = kGlyphHeight - 1 - (y - bottom) / kGlyphScale;
    bool on = false;
    if (x >= left && y >= bottom && x < left + textWidth && y < bottom + textHeight)
    {
        const int letter = column / kGlyphAdvance;
        const int inGlyph = column % kGlyphAdvance;
        on = inGlyph < kGlyphWidth && GlyphPixel(kHint[letter], inGlyph, row);
    }
    return ColorRGBAf(1.0F, 1.0F, 1.0F, on ? 1.0F : 0.0F);
}

ColorRGBAf TexelOf(int fileID, int x, int y, int width, int height)
{
    switch (fileID)
    {
    case kSoftFileID: return SoftTexel(x, y, width, height);
    case kParticleFileID: return ParticleTexel(x, y, width, height);
    case kEscBackFileID: return EscBackTexel(x, y, width, height);
    case kEscTextFileID: return EscTextTexel(x, y, width, height);
    default: return ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    }
}
} // namespace

const BuiltinTextureRecipe* GetBuiltinTextureRecipes(size_t& count)
{
    count = sizeof(kRecipes) / sizeof(kRecipes[0]);
    return kRecipes;
}

Texture2D* MakeBuiltinTexture(const BuiltinTextureRecipe& recipe)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    texture->SetName(recipe.name);
    if (!texture->InitTexture(recipe.width, recipe.height, recipe.format, recipe.mipMaps ? Texture2D::kMipmapMask : 0,
                              1))
    {
        delete texture;
        return nullptr;
    }
    for (int y = 0; y < recipe.height; y++)
    {
        for (int x = 0; x < recipe.width; x++)
            texture->SetPixel(0, x, y, TexelOf(recipe.fileID, x, y, recipe.width, recipe.height));
    }
    texture->RebuildMipMap();
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    return texture;
}
