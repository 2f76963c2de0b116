#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Draws the glyphs of a font file through FreeType into one 8-bit coverage
// image and measures them, for the builder's bitmap fonts. The glyphs are
// packed in rows in the order of their codes, each kept `padding` texels away
// from its neighbours and from the image's edges so that filtering never
// reaches into another glyph. The same file and settings give the same image
// and numbers on every run.
struct FontRasterizerSettings
{
    std::string fontFile;
    // The em size in pixels.
    int pixelSize = 16;
    int atlasWidth = 256;
    int atlasHeight = 256;
    int padding = 1;
    // Character codes (Unicode); each at most once. Codes the face has no
    // glyph for are left out of the result.
    std::vector<int> codes;
};

// One glyph, in whole pixels.
struct RasterizedGlyph
{
    int code = 0;
    // The bitmap's top-left texel on the atlas, rows counted from the top.
    int atlasX = 0;
    int atlasY = 0;
    // The bitmap's size; both 0 for a glyph that draws nothing (the space).
    int width = 0;
    int height = 0;
    // The bitmap's left edge right of the pen, its top row above the baseline.
    int bearingX = 0;
    int bearingY = 0;
    // How far the pen moves on.
    int advance = 0;
};

// The adjustment of the advance between two glyphs, in pixels (negative: closer).
struct RasterizedKerning
{
    int first = 0;
    int second = 0;
    int pixels = 0;
};

struct RasterizedFont
{
    int pixelSize = 0;
    // The face's line metrics at that size: the highest point above the
    // baseline, the lowest below it (negative), and the distance between
    // baselines of successive lines.
    int ascender = 0;
    int descender = 0;
    int lineHeight = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    // atlasWidth x atlasHeight coverage values, top row first.
    std::vector<uint8_t> coverage;
    // In the order of the settings' codes.
    std::vector<RasterizedGlyph> glyphs;
    // Every non-zero pair among the glyphs, by first code, then second.
    std::vector<RasterizedKerning> kerning;

    // The glyph of `code`; null when the face has none.
    const RasterizedGlyph* FindGlyph(int code) const;
    uint8_t CoverageAt(int x, int y) const { return coverage[static_cast<size_t>(y) * atlasWidth + x]; }
};

// False, with `error` saying why (the font file named), when the file is not
// a face FreeType reads, a glyph cannot be drawn, the settings make no sense
// or the glyphs do not all fit on the atlas.
bool RasterizeFont(const FontRasterizerSettings& settings, RasterizedFont& font, std::string& error);
