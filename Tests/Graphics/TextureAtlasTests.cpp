/*
 * Checks the planning of a texture atlas, which works from sizes, formats and mip flags without
 * any pixels. CalculateTextureAtlasLayout picks the atlas size and format, shrinks inputs that do
 * not fit and gives each one a rectangle; the table compares whole layouts, and later tests cover
 * fill order, failure and odd limits. The last test drives the Node tree directly, where padding
 * and alignment decide the position of the next rectangle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/TextureAtlas.h"

namespace texture_atlas_tests
{
namespace
{
TextureAtlasInput Plain(int width, int height, bool mipMap = false)
{
    return {width, height, kTexFormatRGBA32, mipMap};
}

TextureAtlasInput Compressed(int format, int width, int height, bool mipMap = false)
{
    return {width, height, format, mipMap};
}

// One row of LayoutTable: the call's inputs and limit, then the atlas it must produce. `expected`
// has one entry per input, in input order; its first two numbers are whole pixels kept as floats
// and cast back to int when compared.
struct LayoutCase
{
    const char* name;
    std::vector<TextureAtlasInput> inputs;
    int maximumSize;
    int width, height, format;
    bool mipMap;
    // Per input: the packed size and the rectangle in texture coordinates.
    std::vector<std::vector<float>> expected; // packed width, packed height, u, v, uv width, uv height
};

TEST(TextureAtlas, LayoutTable)
{
    // Texture coordinates are pixels divided by the atlas size, so 100 texels in a 128 wide atlas
    // span 100 / 128. Halving an input also gives up compression, which is why a lone 2048 DXT1
    // texture ends as ARGB32. With a maximum of 4 raised to 8, the 64 x 64 input is halved three
    // times. One input with mip maps is enough to give the atlas mip maps, even where the mixture
    // rules out a compressed format.
    const LayoutCase cases[] = {
        {"one texture fills the atlas", {Plain(64, 64)}, 1024, 64, 64, kTexFormatARGB32, false, {{64, 64, 0, 0, 1, 1}}},
        {"two side by side",
         {Plain(64, 64), Plain(64, 64)},
         1024,
         128,
         64,
         kTexFormatARGB32,
         false,
         {{64, 64, 0, 0, 0.5F, 1}, {64, 64, 0.5F, 0, 0.5F, 1}}},
        {"too large is halved first",
         {Compressed(kTexFormatDXT1, 2048, 2048)},
         1024,
         1024,
         1024,
         kTexFormatARGB32,
         false,
         {{1024, 1024, 0, 0, 1, 1}}},
        {"maximum below 8 counts as 8", {Plain(64, 64)}, 4, 8, 8, kTexFormatARGB32, false, {{8, 8, 0, 0, 1, 1}}},
        {"DXT1 with RGBA32 is uncompressed",
         {Compressed(kTexFormatDXT1, 16, 16), Plain(16, 16)},
         1024,
         32,
         16,
         kTexFormatARGB32,
         false,
         {{16, 16, 0, 0, 0.5F, 1}, {16, 16, 0.5F, 0, 0.5F, 1}}},
        {"DXT1 with DXT5 is DXT5",
         {Compressed(kTexFormatDXT1, 16, 16, true), Compressed(kTexFormatDXT5, 16, 16, true)},
         1024,
         32,
         16,
         kTexFormatDXT5,
         true,
         {{16, 16, 0, 0, 0.5F, 1}, {16, 16, 0.5F, 0, 0.5F, 1}}},
        {"only DXT1 stays DXT1",
         {Compressed(kTexFormatDXT1, 8, 8)},
         1024,
         8,
         8,
         kTexFormatDXT1,
         false,
         {{8, 8, 0, 0, 1, 1}}},
        {"DXT3 is uncompressed",
         {Compressed(kTexFormatDXT3, 8, 8)},
         1024,
         8,
         8,
         kTexFormatARGB32,
         false,
         {{8, 8, 0, 0, 1, 1}}},
        {"PVRTC leaves the mode",
         {Compressed(kTexFormatPVRTC_RGBA4, 8, 8)},
         1024,
         8,
         8,
         kTexFormatDXT1,
         false,
         {{8, 8, 0, 0, 1, 1}}},
        {"mixed mip maps are uncompressed",
         {Compressed(kTexFormatDXT1, 8, 8, true), Compressed(kTexFormatDXT1, 8, 8, false)},
         1024,
         16,
         8,
         kTexFormatARGB32,
         true,
         {{8, 8, 0, 0, 0.5F, 1}, {8, 8, 0.5F, 0, 0.5F, 1}}},
        // 64 x 32 is the first estimate; 100 texels wide needs the width doubled
        // after the height has caught up. The first split runs across the
        // height, so the second texture goes below the first.
        {"grows until the widest fits",
         {Plain(100, 10), Plain(10, 100)},
         1024,
         128,
         128,
         kTexFormatARGB32,
         false,
         {{100, 10, 0, 0, 100 / 128.0F, 10 / 128.0F}, {10, 100, 0, 10 / 128.0F, 10 / 128.0F, 100 / 128.0F}}},
        // Two 64 x 64 do not fit a 64 x 64 maximum: every texture above 4 x 4 is
        // halved, the 4 x 4 one is not, and the atlas is no longer compressed.
        {"shrinks all but the smallest",
         {Compressed(kTexFormatDXT1, 64, 64), Compressed(kTexFormatDXT1, 64, 64), Compressed(kTexFormatDXT1, 4, 4)},
         64,
         64,
         64,
         kTexFormatARGB32,
         false,
         {{32, 32, 0, 0, 0.5F, 0.5F}, {32, 32, 0.5F, 0, 0.5F, 0.5F}, {4, 4, 0, 0.5F, 4 / 64.0F, 4 / 64.0F}}},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureAtlasLayout layout;
        ASSERT_TRUE(CalculateTextureAtlasLayout(c.inputs, c.maximumSize, 0, layout));
        EXPECT_EQ(c.width, layout.width);
        EXPECT_EQ(c.height, layout.height);
        EXPECT_EQ(c.format, layout.format);
        EXPECT_EQ(c.mipMap, layout.mipMap);
        // The sizes must agree before the loop indexes placements by the expected entries.
        ASSERT_EQ(c.expected.size(), layout.placements.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const TextureAtlasPlacement& p = layout.placements[i];
            const std::vector<float>& e = c.expected[i];
            EXPECT_EQ(static_cast<int>(e[0]), p.width) << "input " << i;
            EXPECT_EQ(static_cast<int>(e[1]), p.height) << "input " << i;
            EXPECT_FLOAT_EQ(e[2], p.uv.x) << "input " << i;
            EXPECT_FLOAT_EQ(e[3], p.uv.y) << "input " << i;
            EXPECT_FLOAT_EQ(e[4], p.uv.width) << "input " << i;
            EXPECT_FLOAT_EQ(e[5], p.uv.height) << "input " << i;
        }
    }
}

TEST(TextureAtlas, FillsLargerAreasFirst)
{
    TextureAtlasLayout layout;
    ASSERT_TRUE(CalculateTextureAtlasLayout({Plain(8, 8), Plain(32, 32), Plain(16, 16)}, 1024, 0, layout));
    // The areas are 64, 1024 and 256, so input 1 goes first, then 2, then 0. Only `order` is
    // sorted; placements keep the input order, so placements[1] is the 32 x 32 texture and sits at
    // the origin.
    EXPECT_EQ((std::vector<int>{1, 2, 0}), layout.order);
    EXPECT_EQ(0, layout.placements[1].x);
    EXPECT_EQ(0, layout.placements[1].y);
}

TEST(TextureAtlas, InputsThatNeverFitOrHaveNoAreaFail)
{
    // 4 x 4 textures are never halved: 5 of them cannot share an 8 x 8 atlas.
    std::vector<TextureAtlasInput> many(5, Plain(4, 4));
    TextureAtlasLayout layout;
    // An 8 x 8 atlas has room for exactly four 4 x 4 squares. With shrinking ruled out for that
    // size, the search has to give up instead of looping.
    EXPECT_FALSE(CalculateTextureAtlasLayout(many, 8, 0, layout));
    EXPECT_FALSE(CalculateTextureAtlasLayout({Plain(0, 16)}, 1024, 0, layout));
}

TEST(TextureAtlas, MaximumThatIsNoPowerOfTwoStillEnds)
{
    TextureAtlasLayout layout;
    // Two 600 wide textures need 1200 side by side, more than 1000 in either direction, so they
    // have to shrink. The sizes reached are left open; the test requires an end and a result
    // within the limit.
    ASSERT_TRUE(CalculateTextureAtlasLayout({Plain(600, 600), Plain(600, 600)}, 1000, 0, layout));
    EXPECT_LE(layout.width, 1000);
    EXPECT_LE(layout.height, 1000);
}

TEST(TextureAtlas, SecondPlacementFollowsPaddingAndAlignment)
{
    const struct
    {
        int padding;
        bool align;
        float x;
    } cases[] = {{0, false, 10}, {1, false, 11}, {0, true, 12}, {3, true, 16}};
    // The second rectangle starts at the first one's width plus padding, rounded up to a multiple
    // of 4 when aligned: 10 + 3 = 13 becomes 16, and 10 alone becomes 12. These are small whole
    // numbers, which floats hold exactly, so plain equality works.
    for (const auto& c : cases)
    {
        Node root;
        root.rect = Rectf(0, 0, 64, 64);
        ASSERT_NE(nullptr, root.Insert(10, 10, c.padding, c.align));
        const Node* second = root.Insert(10, 10, c.padding, c.align);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(c.x, second->rect.x) << "padding " << c.padding << " align " << c.align;
        EXPECT_EQ(0, second->rect.y);
    }

    // An exact fit is allowed and uses up the node, so even 1 x 1 is refused afterwards. Reset
    // frees the space but keeps the rectangle, since the same 8 x 8 insert works again without
    // setting it anew.
    Node full;
    full.rect = Rectf(0, 0, 8, 8);
    EXPECT_NE(nullptr, full.Insert(8, 8, 0, false));
    EXPECT_EQ(nullptr, full.Insert(1, 1, 0, false));
    full.Reset();
    EXPECT_NE(nullptr, full.Insert(8, 8, 0, false));
}
} // namespace

} // namespace texture_atlas_tests
