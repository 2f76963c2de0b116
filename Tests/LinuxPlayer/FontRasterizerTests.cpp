/*
 * Checks the rasterizer that turns a font file into a coverage atlas with glyph boxes, metrics and
 * kerning. The tests start from one settings builder, change a field or two, and run the result
 * through a helper that expects success; the refusal test calls RasterizeFont itself, since it
 * needs the failure and its message. What comes back is then checked against itself, glyph boxes
 * against atlas texels and kerning pairs against the glyph list, and against loose bounds on the
 * default font's metrics. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/BuiltinResourceFont.h"
#include "Tools/DataBuilder/FontRasterizer.h"

namespace font_rasterizer_tests
{
namespace
{
// The 95 codes from 32 to 126 and the 96 from 160 to 255, 191 in all and ascending. The gap leaves
// out the control characters 127 to 159.
std::vector<int> PrintableAndLatin1()
{
    std::vector<int> codes;
    for (int code = 32; code <= 126; code++)
        codes.push_back(code);
    for (int code = 160; code <= 255; code++)
        codes.push_back(code);
    return codes;
}

// Settings that are meant to succeed at the default size. The atlas dimensions keep the defaults
// of the struct, so a test that needs other ones sets them on the returned copy.
FontRasterizerSettings Settings(int pixelSize = 20, int padding = 1)
{
    FontRasterizerSettings settings;
    settings.fontFile = GetDefaultBuiltinFontFile();
    settings.pixelSize = pixelSize;
    settings.padding = padding;
    settings.codes = PrintableAndLatin1();
    return settings;
}

RasterizedFont Rasterize(const FontRasterizerSettings& settings)
{
    RasterizedFont font;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. After a failure the caller goes on with whatever the font holds, so callers assert
    // sizes or pointers before they index or dereference.
    EXPECT_TRUE(RasterizeFont(settings, font, error)) << error;
    return font;
}

// The right and bottom edges are exclusive: a glyph at x 3 with width 10 covers texels 3 to 12. A
// glyph of no width contains nothing.
bool Inside(const RasterizedGlyph& glyph, int x, int y)
{
    return glyph.width != 0 && x >= glyph.atlasX && y >= glyph.atlasY && x < glyph.atlasX + glyph.width &&
           y < glyph.atlasY + glyph.height;
}

int CoverageSum(const RasterizedFont& font, const RasterizedGlyph& glyph)
{
    int sum = 0;
    for (int y = glyph.atlasY; y < glyph.atlasY + glyph.height; y++)
    {
        for (int x = glyph.atlasX; x < glyph.atlasX + glyph.width; x++)
            sum += font.CoverageAt(x, y);
    }
    return sum;
}
} // namespace

TEST(FontRasterizer, EveryGlyphSitsAloneOnTheAtlasWithItsPadding)
{
    for (int padding : {1, 3})
    {
        SCOPED_TRACE("padding " + std::to_string(padding));
        FontRasterizerSettings settings = Settings(20, padding);
        // Wider gaps take more room.
        settings.atlasWidth = padding == 1 ? 256 : 512;
        const RasterizedFont font = Rasterize(settings);
        // 95 + 96 codes, so the face has to supply each one asked for. The loop below relies on
        // this count when it indexes codes by glyph.
        ASSERT_EQ(191u, font.glyphs.size());
        ASSERT_EQ(static_cast<size_t>(settings.atlasWidth) * 256u, font.coverage.size());
        const std::vector<int> codes = PrintableAndLatin1();
        for (size_t i = 0; i < font.glyphs.size(); i++)
        {
            const RasterizedGlyph& a = font.glyphs[i];
            ASSERT_EQ(codes[i], a.code);
            if (a.width == 0)
                continue;
            // The padding also holds along the atlas border: with padding 3 on a 512 wide atlas a
            // box starts at 3 or later and ends at 509 or earlier.
            EXPECT_GE(a.atlasX, padding) << a.code;
            EXPECT_GE(a.atlasY, padding) << a.code;
            EXPECT_LE(a.atlasX + a.width + padding, font.atlasWidth) << a.code;
            EXPECT_LE(a.atlasY + a.height + padding, font.atlasHeight) << a.code;
            EXPECT_GT(CoverageSum(font, a), 0) << a.code;
            // Starting at i + 1 compares each pair once; the test is symmetric, so the other order
            // would add nothing.
            for (size_t j = i + 1; j < font.glyphs.size(); j++)
            {
                const RasterizedGlyph& b = font.glyphs[j];
                if (b.width == 0)
                    continue;
                // Two boxes are apart when the gap on at least one axis is the padding or more.
                // With padding 3, a box at x 3 of width 10 lets its right neighbour start at 16,
                // so neighbours share one gap and don't each bring their own.
                const bool apart =
                    a.atlasX + a.width + padding <= b.atlasX || b.atlasX + b.width + padding <= a.atlasX ||
                    a.atlasY + a.height + padding <= b.atlasY || b.atlasY + b.height + padding <= a.atlasY;
                EXPECT_TRUE(apart) << a.code << " and " << b.code;
            }
        }
        // Nothing is drawn outside the glyphs.
        int stray = 0;
        // Walks the whole atlas, padding included, and only counts, so that a bad atlas gives one
        // failure with a total and not one per texel.
        for (int y = 0; y < font.atlasHeight; y++)
        {
            for (int x = 0; x < font.atlasWidth; x++)
            {
                bool inGlyph = false;
                for (const RasterizedGlyph& glyph : font.glyphs)
                    inGlyph = inGlyph || Inside(glyph, x, y);
                if (!inGlyph && font.CoverageAt(x, y) != 0)
                    stray++;
            }
        }
        EXPECT_EQ(0, stray);
    }
}

TEST(FontRasterizer, GlyphsStandOnTheBaselineAsTheFaceDrawsThem)
{
    const RasterizedFont font = Rasterize(Settings(20));
    EXPECT_EQ(20, font.pixelSize);
    EXPECT_GT(font.ascender, 14);
    EXPECT_LT(font.descender, -2);
    EXPECT_GE(font.lineHeight, 20);
    // The descender is negative, so the difference is the full height from lowest to highest; two
    // pixels of slack are allowed on top.
    EXPECT_LE(font.lineHeight, font.ascender - font.descender + 2);

    const RasterizedGlyph* a = font.FindGlyph('A');
    const RasterizedGlyph* x = font.FindGlyph('x');
    const RasterizedGlyph* g = font.FindGlyph('g');
    const RasterizedGlyph* space = font.FindGlyph(' ');
    const RasterizedGlyph* i = font.FindGlyph('i');
    const RasterizedGlyph* w = font.FindGlyph('W');
    const RasterizedGlyph* aGrave = font.FindGlyph(0xC0);
    ASSERT_TRUE(a && x && g && space && i && w && aGrave);

    // Capitals stand on the baseline and take most of the em.
    EXPECT_EQ(a->bearingY, a->height);
    EXPECT_GE(a->height, 12);
    EXPECT_LE(a->height, font.ascender);
    EXPECT_GE(a->width, 12);
    EXPECT_GE(a->advance, a->width - 2);
    // Lower case is shorter; 'g' hangs below the baseline.
    EXPECT_LT(x->height, a->height);
    EXPECT_EQ(x->bearingY, x->height);
    EXPECT_GT(g->bearingY, 0);
    // bearingY is the top edge above the baseline, so bearingY - height is the bottom edge: 0 for
    // a glyph standing on the baseline, negative for one that hangs below it.
    EXPECT_LT(g->bearingY - g->height, -2);
    EXPECT_GE(g->bearingY - g->height, font.descender - 1);
    // An accent sits above the capital.
    EXPECT_GT(aGrave->bearingY, a->bearingY);
    // The space draws nothing but moves the pen.
    EXPECT_EQ(0, space->width);
    EXPECT_EQ(0, space->height);
    EXPECT_GT(space->advance, 0);
    // Holds only for a proportional face; in a fixed-width one both advances would be equal.
    EXPECT_GT(w->advance, 2 * i->advance);

    // Twice the size, about twice the glyph.
    FontRasterizerSettings large = Settings(40);
    large.codes = {'A'};
    const RasterizedFont big = Rasterize(large);
    ASSERT_EQ(1u, big.glyphs.size());
    // The tolerance leaves room for rounding at both sizes: a height of 14 at 20 pixels accepts 26
    // to 30 at 40.
    EXPECT_NEAR(2.0 * a->height, big.glyphs[0].height, 2.0);
    EXPECT_NEAR(2.0 * a->advance, big.glyphs[0].advance, 2.0);
}

TEST(FontRasterizer, KerningPairsAreOrderedNonZeroAndAmongTheGlyphs)
{
    const RasterizedFont font = Rasterize(Settings(20));
    ASSERT_FALSE(font.kerning.empty());
    // Stays 0 if the pair isn't found, so the final check fails for a missing "AV" as well as for
    // one that moves apart.
    int av = 0;
    for (size_t k = 0; k < font.kerning.size(); k++)
    {
        const RasterizedKerning& pair = font.kerning[k];
        EXPECT_NE(0, pair.pixels);
        EXPECT_NE(nullptr, font.FindGlyph(pair.first));
        EXPECT_NE(nullptr, font.FindGlyph(pair.second));
        if (k > 0)
        {
            const RasterizedKerning& previous = font.kerning[k - 1];
            // Strictly ascending by first code, then by second, which also rules out a pair listed
            // twice: (65, 84) may precede (65, 86), and both precede (66, 65).
            EXPECT_TRUE(previous.first < pair.first || (previous.first == pair.first && previous.second < pair.second))
                << k;
        }
        if (pair.first == 'A' && pair.second == 'V')
            av = pair.pixels;
    }
    // "AV" moves closer together.
    EXPECT_LT(av, 0);
}

TEST(FontRasterizer, SameSettingsGiveTheSameImageAndNumbers)
{
    const RasterizedFont first = Rasterize(Settings(20));
    const RasterizedFont second = Rasterize(Settings(20));
    EXPECT_TRUE(first.coverage == second.coverage);
    // Must stop the test on a mismatch, as the loop indexes both lists by the first one's size.
    ASSERT_EQ(first.glyphs.size(), second.glyphs.size());
    for (size_t i = 0; i < first.glyphs.size(); i++)
    {
        const RasterizedGlyph& a = first.glyphs[i];
        const RasterizedGlyph& b = second.glyphs[i];
        EXPECT_TRUE(a.code == b.code && a.atlasX == b.atlasX && a.atlasY == b.atlasY && a.width == b.width &&
                    a.height == b.height && a.bearingX == b.bearingX && a.bearingY == b.bearingY &&
                    a.advance == b.advance)
            << a.code;
    }
    ASSERT_EQ(first.kerning.size(), second.kerning.size());
}

TEST(FontRasterizer, CodesTheFaceLacksAreLeftOut)
{
    FontRasterizerSettings settings = Settings(20);
    // A private-use code point of the last plane: no text face draws it.
    settings.codes = {'A', 0x10FFFD, 'B'};
    const RasterizedFont font = Rasterize(settings);
    // A code without a glyph is no error: the call still succeeds, and the remaining glyphs keep
    // the order they were asked for.
    ASSERT_EQ(2u, font.glyphs.size());
    EXPECT_EQ('A', font.glyphs[0].code);
    EXPECT_EQ('B', font.glyphs[1].code);
    EXPECT_EQ(nullptr, font.FindGlyph(0x10FFFD));
}

TEST(FontRasterizer, RefusesWhatItCannotDraw)
{
    TempFolder temp("torvu-font-rasterizer");
    const std::string notAFont = temp.Path() + "/notes.ttf";
    TempFolder::WriteFile(notAFont, "not a font at all");
    const std::string missing = temp.Path() + "/missing.ttf";
    const std::string font = GetDefaultBuiltinFontFile();

    // Each case takes working settings and spoils one thing. The message is compared in full, so a
    // case can't pass by being refused for another reason.
    struct Case
    {
        const char* what;
        FontRasterizerSettings settings;
        std::string error;
    };
    std::vector<Case> cases;
    cases.push_back({"missing file", Settings(), "Could not read the font " + missing});
    // back() is the case just pushed, so each adjustment has to come before the next push_back.
    cases.back().settings.fontFile = missing;
    cases.push_back({"not a font", Settings(), "Could not read the font " + notAFont});
    cases.back().settings.fontFile = notAFont;
    cases.push_back({"atlas too small", Settings(),
                     "The glyphs of the font " + font + " at 20 pixels do not fit on 64 x 64 texels"});
    cases.back().settings.atlasWidth = 64;
    cases.back().settings.atlasHeight = 64;
    cases.push_back({"glyph wider than the atlas", Settings(),
                     "The glyphs of the font " + font + " at 20 pixels do not fit on 8 x 256 texels"});
    // The height is left alone, hence the 256 in the message. The 'A' at this size is at least 12
    // texels wide, so no arrangement could fit it into 8.
    cases.back().settings.atlasWidth = 8;
    cases.push_back({"no pixel size", Settings(0), "Pixel size 0 is out of range for the font " + font});
    cases.push_back({"no atlas", Settings(), "Atlas size 0 x 256 is out of range for the font " + font});
    cases.back().settings.atlasWidth = 0;
    cases.push_back({"negative padding", Settings(20, -1), "Negative glyph padding for the font " + font});
    cases.push_back({"code twice", Settings(), "Character code 65 is asked for twice for the font " + font});
    // The default codes already hold 65, so one more 'A' makes the duplicate.
    cases.back().settings.codes.push_back('A');
    cases.push_back(
        {"negative code", Settings(), "Character code -3 is not a Unicode code point for the font " + font});
    cases.back().settings.codes.push_back(-3);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RasterizedFont result;
        // A value no case asks for, so that the 0 expected below proves the call reset the result
        // and didn't merely leave it untouched.
        result.pixelSize = 99;
        std::string error;
        EXPECT_FALSE(RasterizeFont(c.settings, result, error));
        EXPECT_EQ(c.error, error);
        // Nothing of a half-made result is handed out.
        EXPECT_TRUE(result.glyphs.empty());
        EXPECT_TRUE(result.coverage.empty());
        EXPECT_EQ(0, result.pixelSize);
    }
}

} // namespace font_rasterizer_tests
