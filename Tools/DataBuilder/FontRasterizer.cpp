/*
 * Turns a font file into one coverage image plus the numbers needed to lay out text with it. The
 * settings are checked first, then FreeType opens the face and sets its size, which must happen
 * before any metrics are read or glyphs loaded. Each character is rendered, given a place by the
 * row packer and copied onto the atlas before the next one is loaded. Kerning comes last, over the
 * glyphs that were found. The result is built in a local object and handed over only at the end,
 * so a failure leaves the caller with an empty font.
 */
#include "Tools/DataBuilder/FontRasterizer.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
const int kMaxPixelSize = 512;
// Keeps the one-byte-per-texel image at 4096 * 4096 = 16777216 bytes or less.
const int kMaxAtlasSide = 4096;
const int kMaxCode = 0x10FFFF;

// 26.6 fixed point to whole pixels, halves away from zero.
int RoundFixed(FT_Pos value)
{
    // There are 64 units to a pixel, so adding 32 before dividing rounds to nearest. Negative
    // values are mirrored because integer division truncates towards zero: -96 (-1.5 pixels) gives
    // -(128 / 64) = -2, whereas (-96 + 32) / 64 would give -1.
    return value >= 0 ? static_cast<int>((value + 32) / 64) : -static_cast<int>((-value + 32) / 64);
}

// Owns the library and the face for one run.
class FaceScope
{
public:
    FaceScope() = default;
    // A copy would release the same FreeType handles a second time.
    FaceScope(const FaceScope&) = delete;
    FaceScope& operator=(const FaceScope&) = delete;
    ~FaceScope()
    {
        // The face goes first: closing the library also destroys the faces opened from it, and the
        // handle would then be dangling.
        if (m_Face != nullptr)
            FT_Done_Face(m_Face);
        if (m_Library != nullptr)
            FT_Done_FreeType(m_Library);
    }

    // Meant to be called once per object. Whatever was opened before a failure is released by the
    // destructor, so the early returns need no clean-up.
    bool Open(const std::string& file, std::string& error)
    {
        if (FT_Init_FreeType(&m_Library) != 0)
        {
            m_Library = nullptr;
            error = "FreeType could not start";
            return false;
        }
        // Index 0 takes the first face when the file is a collection of several.
        if (FT_New_Face(m_Library, file.c_str(), 0, &m_Face) != 0)
        {
            m_Face = nullptr;
            error = "Could not read the font " + file;
            return false;
        }
        if (!FT_IS_SCALABLE(m_Face))
        {
            error = "The font " + file + " has no outlines to draw at any size";
            return false;
        }
        return true;
    }

    // Borrowed: the handle is valid only while this object lives.
    FT_Face Face() const { return m_Face; }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

bool CheckSettings(const FontRasterizerSettings& settings, std::string& error)
{
    const std::string font = " for the font " + settings.fontFile;
    if (settings.pixelSize < 1 || settings.pixelSize > kMaxPixelSize)
    {
        error = "Pixel size " + std::to_string(settings.pixelSize) + " is out of range" + font;
        return false;
    }
    if (settings.atlasWidth < 1 || settings.atlasHeight < 1 || settings.atlasWidth > kMaxAtlasSide ||
        settings.atlasHeight > kMaxAtlasSide)
    {
        error = "Atlas size " + std::to_string(settings.atlasWidth) + " x " + std::to_string(settings.atlasHeight) +
                " is out of range" + font;
        return false;
    }
    if (settings.padding < 0)
    {
        error = "Negative glyph padding" + font;
        return false;
    }
    // A repeated code would take atlas room twice and repeat its kerning pairs, while FindGlyph
    // would only ever return the first.
    std::set<int> seen;
    for (int code : settings.codes)
    {
        if (code < 0 || code > kMaxCode)
        {
            error = "Character code " + std::to_string(code) + " is not a Unicode code point" + font;
            return false;
        }
        if (!seen.insert(code).second)
        {
            error = "Character code " + std::to_string(code) + " is asked for twice" + font;
            return false;
        }
    }
    return true;
}

// Places glyphs left to right in rows, a new row below the tallest glyph of
// the last one when the next does not fit beside it.
class RowPacker
{
public:
    RowPacker(int width, int height, int padding)
        : m_Width(width)
        , m_Height(height)
        , m_Padding(padding)
        , m_X(padding)
        , m_Y(padding)
    {
    }

    // On an atlas 16 wide with padding 1, glyphs 5 wide land at x = 1 and x = 7. The third would
    // need 13 + 5 + 1 = 19 texels, so it starts a new row at x = 1. Rows are never revisited, so
    // the order of the calls decides the layout.
    bool Place(int width, int height, int& x, int& y)
    {
        // A glyph without a bitmap takes no room and leaves the pen where it is.
        if (width == 0 || height == 0)
        {
            x = y = 0;
            return true;
        }
        if (m_X + width + m_Padding > m_Width)
        {
            m_Y += m_RowHeight + m_Padding;
            m_X = m_Padding;
            m_RowHeight = 0;
        }
        // The width is tested again because a glyph wider than the atlas does not fit even at the
        // start of a row. The height is tested for each glyph, since a later one in the same row
        // may be taller.
        if (m_X + width + m_Padding > m_Width || m_Y + height + m_Padding > m_Height)
            return false;
        x = m_X;
        y = m_Y;
        m_X += width + m_Padding;
        m_RowHeight = std::max(m_RowHeight, height);
        return true;
    }

private:
    int m_Width;
    int m_Height;
    int m_Padding;
    int m_X;
    int m_Y;
    int m_RowHeight = 0;
};

bool CopyBitmap(const FT_Bitmap& bitmap, int x, int y, RasterizedFont& font)
{
    // Only 256-level grey can be copied byte for byte as coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256)
        return false;
    // The distance between rows in bytes, which may exceed the width, so rows are copied one at a
    // time.
    const int pitch = bitmap.pitch;
    for (unsigned row = 0; row < bitmap.rows; row++)
    {
        // A negative pitch runs the rows bottom-up in memory.
        const unsigned char* source =
            pitch >= 0 ? bitmap.buffer + static_cast<size_t>(row) * pitch
                       : bitmap.buffer + static_cast<size_t>(bitmap.rows - 1 - row) * static_cast<size_t>(-pitch);
        // Relies on Place having kept the rectangle inside the atlas; nothing is checked here.
        // With an atlas 256 wide, x = 7, y = 1 and row 2 start at 3 * 256 + 7 = 775.
        uint8_t* target = font.coverage.data() + static_cast<size_t>(y + row) * font.atlasWidth + x;
        std::copy(source, source + bitmap.width, target);
    }
    return true;
}
} // namespace

// A linear search; the pointer refers into `glyphs` and is lost when that vector changes.
const RasterizedGlyph* RasterizedFont::FindGlyph(int code) const
{
    for (const RasterizedGlyph& glyph : glyphs)
    {
        if (glyph.code == code)
            return &glyph;
    }
    return nullptr;
}

bool RasterizeFont(const FontRasterizerSettings& settings, RasterizedFont& font, std::string& error)
{
    font = RasterizedFont();
    if (!CheckSettings(settings, error))
        return false;
    FaceScope scope;
    if (!scope.Open(settings.fontFile, error))
        return false;
    FT_Face face = scope.Face();
    // A width of 0 means the same as the height.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(settings.pixelSize)) != 0)
    {
        error =
            "The font " + settings.fontFile + " cannot be drawn at " + std::to_string(settings.pixelSize) + " pixels";
        return false;
    }

    RasterizedFont result;
    result.pixelSize = settings.pixelSize;
    const FT_Size_Metrics& metrics = face->size->metrics;
    result.ascender = RoundFixed(metrics.ascender);
    result.descender = RoundFixed(metrics.descender);
    result.lineHeight = RoundFixed(metrics.height);
    result.atlasWidth = settings.atlasWidth;
    result.atlasHeight = settings.atlasHeight;
    // Starts as zero coverage, so the padding and unused space stay blank.
    result.coverage.assign(static_cast<size_t>(settings.atlasWidth) * settings.atlasHeight, 0);

    RowPacker packer(settings.atlasWidth, settings.atlasHeight, settings.padding);
    // Runs parallel to result.glyphs. Kerning is looked up by glyph index, not by character code,
    // and skipped characters must leave no gap in either list.
    std::vector<FT_UInt> glyphIndices;
    for (int code : settings.codes)
    {
        // Index 0 is the face's missing-glyph picture; skipping it keeps placeholder boxes off the
        // atlas.
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (index == 0)
            continue;
        // Hinted outlines, anti-aliased; embedded bitmaps would draw
        // differently from the rest.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
        {
            error = "The glyph of character " + std::to_string(code) + " in the font " + settings.fontFile +
                    " cannot be drawn";
            return false;
        }
        // The slot is reused by the next load, so its bitmap has to be copied within this pass of
        // the loop.
        const FT_GlyphSlot slot = face->glyph;
        RasterizedGlyph glyph;
        glyph.code = code;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.height = static_cast<int>(slot->bitmap.rows);
        if (glyph.width == 0 || glyph.height == 0)
            glyph.width = glyph.height = 0;
        else
        {
            glyph.bearingX = slot->bitmap_left;
            glyph.bearingY = slot->bitmap_top;
        }
        // Set for blank glyphs too: a space draws nothing but still moves the pen.
        glyph.advance = RoundFixed(slot->advance.x);
        if (!packer.Place(glyph.width, glyph.height, glyph.atlasX, glyph.atlasY))
        {
            error = "The glyphs of the font " + settings.fontFile + " at " + std::to_string(settings.pixelSize) +
                    " pixels do not fit on " + std::to_string(settings.atlasWidth) + " x " +
                    std::to_string(settings.atlasHeight) + " texels";
            return false;
        }
        if (glyph.width != 0 && !CopyBitmap(slot->bitmap, glyph.atlasX, glyph.atlasY, result))
        {
            error = "The glyph of character " + std::to_string(code) + " in the font " + settings.fontFile +
                    " is not an 8-bit coverage image";
            return false;
        }
        result.glyphs.push_back(glyph);
        glyphIndices.push_back(index);
    }

    if (FT_HAS_KERNING(face))
    {
        // Sorts positions instead of the glyphs themselves, which must keep the settings' order
        // and stay aligned with glyphIndices.
        std::vector<size_t> order(result.glyphs.size());
        for (size_t i = 0; i < order.size(); i++)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&result](size_t a, size_t b) { return result.glyphs[a].code < result.glyphs[b].code; });
        for (size_t first : order)
        {
            for (size_t second : order)
            {
                FT_Vector delta;
                // A pair that cannot be looked up is left without kerning rather than failing the
                // font.
                if (FT_Get_Kerning(face, glyphIndices[first], glyphIndices[second], FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                // Small adjustments vanish here: -20 units round to 0 and are not stored, -64
                // become -1.
                const int pixels = RoundFixed(delta.x);
                if (pixels != 0)
                    result.kerning.push_back({result.glyphs[first].code, result.glyphs[second].code, pixels});
            }
        }
    }
    font = std::move(result);
    return true;
}
