/*
 * Checks how PackTextureAtlasSimple lays out textures, chooses the atlas format and mip maps, and
 * fills the atlas pixels or blocks. Each test builds its inputs and a small 4 x 4 atlas with
 * MakeFilled, packs, and then reads the result through the returned rectangles, AtlasPixel for
 * 4-byte formats or AtlasBlock for DXT. The call re-initialises the atlas on success unless there
 * is nothing to pack, so a changed size, format or content shows what it did. Textures are owned
 * by TextureHolder, while the packer gets an array of raw pointers that must stay valid during the
 * call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/PackTextureAtlas.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Rect.h"
#include "Tests/TestSupport/LogCapture.h"

namespace pack_texture_atlas_tests
{
namespace
{
struct ObjectDeleter
{
    // Deletes through the Object base class, which relies on that class having a virtual
    // destructor.
    void operator()(Object* object) const { delete object; }
};
typedef std::unique_ptr<Texture2D, ObjectDeleter> TextureHolder;
typedef std::vector<uint8_t> Bytes;

// A texture whose every pixel (uncompressed) or every block (DXT) of every
// level holds `unit`.
TextureHolder MakeFilled(int width, int height, int format, bool mipMaps, const Bytes& unit)
{
    // The holder takes ownership at once, so the texture is freed on every way out of the test.
    TextureHolder texture(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
    EXPECT_TRUE(texture->InitTexture(width, height, format, mipMaps ? Texture2D::kMipmapMask : 0, 1));
    uint8_t* data = texture->GetRawImageData(0);
    // Runs over the whole mip chain as one stretch of memory. The condition keeps the last copy
    // inside the image: a tail shorter than the unit is left unwritten.
    for (int offset = 0; offset + static_cast<int>(unit.size()) <= texture->GetCompleteImageSize();
         offset += static_cast<int>(unit.size()))
        std::memcpy(data + offset, unit.data(), unit.size());
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// DXT blocks that say which texture and which level they came from.
Bytes TaggedDXT1Block(uint8_t tag, uint8_t level)
{
    // These bytes are labels, not a meaningful picture, so they suit tests that copy blocks but
    // not tests that decode them. The fixed tail 1 to 6 would show a copy that is shifted or cut
    // short.
    return {tag, level, 1, 2, 3, 4, 5, 6};
}

// Marks every block of each level of a DXT1 texture with its level.
TextureHolder MakeTaggedDXT1(int size, bool mipMaps, uint8_t tag)
{
    // All levels start out marked as level 0; the loop below then rewrites the second byte of each
    // block.
    TextureHolder texture = MakeFilled(size, size, kTexFormatDXT1, mipMaps, TaggedDXT1Block(tag, 0));
    uint8_t* level = texture->GetRawImageData(0);
    const int levels = texture->CountDataMipmaps();
    // The side stops at 1 because the last levels still take one whole block. For size 8 the
    // levels take 32, 8, 8 and 8 bytes, so they start at 0, 32, 40 and 48.
    for (int i = 0, side = size; i < levels; ++i, side = std::max(side / 2, 1))
    {
        const int bytes = CalculateImageSize(side, side, kTexFormatDXT1);
        for (int b = 0; b < bytes; b += 8)
            level[b + 1] = static_cast<uint8_t>(i);
        level += bytes;
    }
    return texture;
}

// Solid red DXT1: first colour 0xf800, second 0, every index 0.
const Bytes kRedDXT1 = {0x00, 0xf8, 0x00, 0x00, 0, 0, 0, 0};
// Byte order follows the format, alpha first for ARGB32. The two blue constants are the same
// colour in the two layouts, used to show that channels are reordered.
const Bytes kRedARGB = {255, 255, 0, 0};
const Bytes kGreenARGB = {255, 0, 255, 0};
const Bytes kBlueRGBA = {0, 0, 255, 255};
const Bytes kBlueARGB = {255, 0, 0, 255};
const Bytes kClear = {0, 0, 0, 0};

// Reads one pixel of a level, assuming 4 bytes a pixel, so it must not be used on a DXT atlas.
// Coordinates are not checked, which is why tests confirm the atlas size first.
Bytes AtlasPixel(const Texture2D& atlas, int x, int y, int level = 0)
{
    const uint8_t* data = atlas.GetRawImageData(0) + CalculateMipMapOffset(atlas.GetDataWidth(), atlas.GetDataHeight(),
                                                                           atlas.GetTextureFormat(), level);
    const int width = std::max(atlas.GetDataWidth() >> level, 1);
    const uint8_t* pixel = data + (static_cast<size_t>(y) * width + x) * 4;
    return Bytes(pixel, pixel + 4);
}

// Block coordinates count 4 x 4 blocks within the level. A format other than DXT1 is taken to have
// 16-byte blocks.
Bytes AtlasBlock(const Texture2D& atlas, int level, int blockX, int blockY)
{
    const int format = atlas.GetTextureFormat();
    const int blockSize = format == kTexFormatDXT1 ? 8 : 16;
    const int width = std::max(atlas.GetDataWidth() >> level, 1);
    const uint8_t* data =
        atlas.GetRawImageData(0) + CalculateMipMapOffset(atlas.GetDataWidth(), atlas.GetDataHeight(), format, level);
    // The row length is rounded up to whole blocks, so a level 2 pixels wide still has one block a
    // row. In a 16 x 8 DXT1 atlas, level 1 is 8 wide, has two blocks a row, and block (1, 0)
    // starts 8 bytes into the level.
    const uint8_t* block = data + static_cast<size_t>(blockSize) * (blockY * ((width + 3) / 4) + blockX);
    return Bytes(block, block + blockSize);
}

std::string Describe(const Rectf& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

// Compares with a small float tolerance, as the rectangles are fractions of the atlas size. The
// whole rectangle is printed with each mismatch, since one wrong side says little about the
// layout.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << Describe(actual);
    EXPECT_FLOAT_EQ(expected.y, actual.y) << Describe(actual);
    EXPECT_FLOAT_EQ(expected.width, actual.width) << Describe(actual);
    EXPECT_FLOAT_EQ(expected.height, actual.height) << Describe(actual);
}

// Restores the device's largest texture size after a test that sets it.
struct ScopedMaxTextureSize
{
    // The old value is saved by the initialiser, before the body overwrites it.
    explicit ScopedMaxTextureSize(int size)
        : previous(gGraphicsCaps.maxTextureSize)
    {
        gGraphicsCaps.maxTextureSize = size;
    }
    // Runs also when a failed ASSERT leaves the test early, so the limit does not leak into later
    // tests.
    ~ScopedMaxTextureSize() { gGraphicsCaps.maxTextureSize = previous; }
    int previous;
};
} // namespace

TEST(PackTextureAtlas, AtlasSizesAndRectangles)
{
    struct Case
    {
        const char* label;
        std::vector<int> sides; // square ARGB32 inputs
        int padding;
        int maximumSize;
        int deviceMaximum; // 0: not known yet
        int atlasWidth;
        int atlasHeight;
        std::vector<Rectf> rects;
    };
    // With padding 2, two 8 x 8 textures side by side would need 18 columns, more than 16, so the
    // second starts at row 10. It ends at row 18, which takes a height of 32 and gives y = 10 /
    // 32. In the last case the sides 64, 8, 4 become 32, 4, 4, so the third starts at column 36
    // and x = 36 / 64 = 0.5625.
    const Case cases[] = {
        {"one texture", {64}, 0, 1024, 0, 64, 64, {Rectf(0, 0, 1, 1)}},
        {"two side by side", {64, 64}, 0, 1024, 0, 128, 64, {Rectf(0, 0, 0.5F, 1), Rectf(0.5F, 0, 0.5F, 1)}},
        {"padding between", {8, 8}, 2, 1024, 0, 16, 32, {Rectf(0, 0, 0.5F, 0.25F), Rectf(0, 10.0F / 32, 0.5F, 0.25F)}},
        {"maximum below 8 is 8", {8}, 0, 2, 0, 8, 8, {Rectf(0, 0, 1, 1)}},
        {"device maximum wins", {64, 64}, 0, 1024, 64, 64, 64, {Rectf(0, 0, 0.5F, 0.5F), Rectf(0.5F, 0, 0.5F, 0.5F)}},
        // Only fits after shrinking: every input above 4 x 4 halves, not just the largest.
        {"all shrink",
         {64, 8, 4},
         0,
         64,
         0,
         64,
         64,
         {Rectf(0, 0, 0.5F, 0.5F), Rectf(0.5F, 0, 0.0625F, 0.0625F), Rectf(0.5625F, 0, 0.0625F, 0.0625F)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Declared inside the loop so that each case sets its own limit and the previous one is
        // restored before the next.
        ScopedMaxTextureSize device(c.deviceMaximum);
        std::vector<TextureHolder> holders;
        // Raw pointers for the packer, in the same order as the holders. They stay valid while the
        // holders vector grows, since growing moves the holders and not the textures.
        std::vector<Texture2D*> inputs;
        for (int side : c.sides)
        {
            holders.push_back(MakeFilled(side, side, kTexFormatARGB32, false, kRedARGB));
            inputs.push_back(holders.back().get());
        }
        // Starts with a size that no case expects, so the size checks prove that the atlas was set
        // up anew.
        TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kGreenARGB);
        std::vector<Rectf> rects(inputs.size());
        ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), c.maximumSize, static_cast<int>(inputs.size()), inputs.data(),
                                           rects.data(), c.padding));
        EXPECT_EQ(c.atlasWidth, atlas->GetDataWidth());
        EXPECT_EQ(c.atlasHeight, atlas->GetDataHeight());
        EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
        for (size_t i = 0; i < rects.size(); ++i)
            ExpectRect(c.rects[i], rects[i]);
    }
}

TEST(PackTextureAtlas, DuplicatesShareARectangleAndNullEntriesGetNone)
{
    TextureHolder a = MakeFilled(64, 64, kTexFormatARGB32, false, kRedARGB);
    TextureHolder b = MakeFilled(64, 64, kTexFormatARGB32, false, kGreenARGB);
    TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kBlueARGB);
    Texture2D* inputs[] = {a.get(), nullptr, a.get(), b.get()};
    // Filled with 9 so that the zero rectangle of the null entry must have been written by the
    // call and not just left over.
    Rectf rects[4] = {Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9)};
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 1024, 4, inputs, rects, 0));
    // Two different textures of 64 fit in 128 x 64; packing the repeated one twice would need more
    // room.
    EXPECT_EQ(128, atlas->GetDataWidth());
    EXPECT_EQ(64, atlas->GetDataHeight());
    ExpectRect(Rectf(0, 0, 0.5F, 1), rects[0]);
    ExpectRect(Rectf(0, 0, 0, 0), rects[1]);
    ExpectRect(Rectf(0, 0, 0.5F, 1), rects[2]);
    ExpectRect(Rectf(0.5F, 0, 0.5F, 1), rects[3]);

    // Nothing but nulls: the atlas keeps what it has.
    Texture2D* nulls[] = {nullptr, nullptr};
    TextureHolder untouched = MakeFilled(4, 4, kTexFormatARGB32, false, kBlueARGB);
    // The first rectangle still holds the result of the packing above, so finding zero there shows
    // it is written even when nothing is packed. Having nothing to pack counts as success.
    ASSERT_TRUE(PackTextureAtlasSimple(untouched.get(), 1024, 2, nulls, rects, 0));
    ExpectRect(Rectf(0, 0, 0, 0), rects[0]);
    ExpectRect(Rectf(0, 0, 0, 0), rects[1]);
    EXPECT_EQ(4, untouched->GetDataWidth());
    EXPECT_EQ(kBlueARGB, AtlasPixel(*untouched, 3, 3));
}

TEST(PackTextureAtlas, UncompressedAtlasIsFilledByBlitsOverACleanBackground)
{
    // Red at (0, 0), green at (0, 10) below two rows of padding.
    TextureHolder red = MakeFilled(8, 8, kTexFormatARGB32, false, kRedARGB);
    TextureHolder green = MakeFilled(8, 8, kTexFormatARGB32, false, kGreenARGB);
    TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kBlueARGB);
    Texture2D* inputs[] = {red.get(), green.get()};
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 1024, 2, inputs, rects, 2));
    ASSERT_EQ(16, atlas->GetDataWidth());
    ASSERT_EQ(32, atlas->GetDataHeight());
    struct Probe
    {
        int x, y;
        Bytes value;
    };
    // Probes sit on both sides of each edge: red ends at (7, 7), columns from 8 on and rows 8 and
    // 9 are empty, green covers rows 10 to 17, and (15, 31) is the last pixel of the atlas.
    const Probe probes[] = {
        {0, 0, kRedARGB}, {7, 7, kRedARGB},    {8, 0, kClear},      {0, 8, kClear},
        {0, 9, kClear},   {0, 10, kGreenARGB}, {7, 17, kGreenARGB}, {15, 31, kClear},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(p.value, AtlasPixel(*atlas, p.x, p.y)) << p.x << ", " << p.y;
}

TEST(PackTextureAtlas, CompressedInputsInAnUncompressedAtlasAreDecoded)
{
    struct Case
    {
        const char* label;
        int dxtSide;
        bool withBlue; // a 4 x 4 RGBA32 input beside the DXT1 one
        int maximumSize;
        int atlasWidth;
        int atlasHeight;
    };
    // Mixing with RGBA32 makes the atlas ARGB32; so does halving a DXT input
    // to the maximum size.
    const Case cases[] = {
        {"mixed with RGBA32", 8, true, 1024, 8, 16},
        {"halved", 16, false, 8, 8, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A solid colour decodes and scales to exact bytes, so no tolerance is needed.
        TextureHolder dxt = MakeFilled(c.dxtSide, c.dxtSide, kTexFormatDXT1, false, kRedDXT1);
        TextureHolder blue = MakeFilled(4, 4, kTexFormatRGBA32, false, kBlueRGBA);
        TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kGreenARGB);
        std::vector<Texture2D*> inputs = {dxt.get()};
        if (c.withBlue)
            inputs.push_back(blue.get());
        std::vector<Rectf> rects(inputs.size());
        ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), c.maximumSize, static_cast<int>(inputs.size()), inputs.data(),
                                           rects.data(), 0));
        EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
        EXPECT_EQ(c.atlasWidth, atlas->GetDataWidth());
        EXPECT_EQ(c.atlasHeight, atlas->GetDataHeight());
        // In both cases red covers the first 8 x 8 pixels, once at its own size and once halved
        // from 16, so the same two probes serve.
        EXPECT_EQ(kRedARGB, AtlasPixel(*atlas, 0, 0));
        EXPECT_EQ(kRedARGB, AtlasPixel(*atlas, 7, 7));
        if (c.withBlue)
        {
            // The red texture fills the width of 8, so blue goes below it, at columns 0 to 3 and
            // rows 8 to 11. Its bytes must arrive in ARGB order, and (4, 8) just beside it stays
            // clear.
            EXPECT_EQ(kBlueARGB, AtlasPixel(*atlas, 0, 8));
            EXPECT_EQ(kBlueARGB, AtlasPixel(*atlas, 3, 11));
            EXPECT_EQ(kClear, AtlasPixel(*atlas, 4, 8));
        }
    }
}

TEST(PackTextureAtlas, AtlasFormatFollowsTheInputs)
{
    struct Case
    {
        const char* label;
        int formatA;
        bool mipsA;
        int formatB;
        bool mipsB;
        int atlasFormat;
        bool atlasMips;
    };
    // Blocks are kept only when all inputs can share one block format: DXT1 can be widened to
    // DXT5, in either order of inputs, but does not combine with DXT3. Inputs that disagree about
    // mip maps also fall back to ARGB32, and that atlas then has mip maps.
    const Case cases[] = {
        {"DXT1 + DXT1", kTexFormatDXT1, false, kTexFormatDXT1, false, kTexFormatDXT1, false},
        {"DXT1 + DXT5", kTexFormatDXT1, false, kTexFormatDXT5, false, kTexFormatDXT5, false},
        {"DXT5 + DXT1", kTexFormatDXT5, true, kTexFormatDXT1, true, kTexFormatDXT5, true},
        {"DXT3 + DXT1", kTexFormatDXT3, false, kTexFormatDXT1, false, kTexFormatARGB32, false},
        {"DXT1 + RGBA32", kTexFormatDXT1, false, kTexFormatRGBA32, false, kTexFormatARGB32, false},
        {"mip maps on one only", kTexFormatDXT1, true, kTexFormatDXT1, false, kTexFormatARGB32, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Sixteen zero bytes make one DXT3 or DXT5 block, two DXT1 blocks or four RGBA32 pixels,
        // so one unit serves all formats here. The content is not compared.
        TextureHolder a = MakeFilled(8, 8, c.formatA, c.mipsA, Bytes(16, 0));
        TextureHolder b = MakeFilled(8, 8, c.formatB, c.mipsB, Bytes(16, 0));
        TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kClear);
        Texture2D* inputs[] = {a.get(), b.get()};
        Rectf rects[2];
        // Created after the inputs and the atlas, so only messages from the packing itself are
        // counted.
        LogCapture log;
        ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 1024, 2, inputs, rects, 0));
        EXPECT_EQ(c.atlasFormat, atlas->GetTextureFormat());
        EXPECT_EQ(c.atlasMips, atlas->HasMipMap());
        // A DXT atlas keeps its copied levels: rebuilding them would be refused.
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
}

TEST(PackTextureAtlas, DXT1BlocksAreCopiedLevelByLevel)
{
    // Different tags tell the two sources apart, and the level byte shows whether an atlas level
    // was filled from the matching source level.
    TextureHolder a = MakeTaggedDXT1(8, true, 0xa0);
    TextureHolder b = MakeTaggedDXT1(8, true, 0xb0);
    TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kClear);
    Texture2D* inputs[] = {a.get(), b.get()};
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 1024, 2, inputs, rects, 0));
    // Format and size are asserted, not just expected, because AtlasBlock derives its offsets from
    // them and a wrong atlas could send the reads below out of bounds.
    ASSERT_EQ(kTexFormatDXT1, atlas->GetTextureFormat());
    ASSERT_EQ(16, atlas->GetDataWidth());
    ASSERT_EQ(8, atlas->GetDataHeight());
    ASSERT_TRUE(atlas->HasMipMap());

    // Level 0: 4 x 2 blocks, a on the left half and b on the right.
    for (int by = 0; by < 2; ++by)
    {
        EXPECT_EQ(TaggedDXT1Block(0xa0, 0), AtlasBlock(*atlas, 0, 0, by));
        EXPECT_EQ(TaggedDXT1Block(0xa0, 0), AtlasBlock(*atlas, 0, 1, by));
        EXPECT_EQ(TaggedDXT1Block(0xb0, 0), AtlasBlock(*atlas, 0, 2, by));
        EXPECT_EQ(TaggedDXT1Block(0xb0, 0), AtlasBlock(*atlas, 0, 3, by));
    }
    // Level 1 (8 x 4): one block each.
    EXPECT_EQ(TaggedDXT1Block(0xa0, 1), AtlasBlock(*atlas, 1, 0, 0));
    EXPECT_EQ(TaggedDXT1Block(0xb0, 1), AtlasBlock(*atlas, 1, 1, 0));
    // Level 2 (4 x 2) would put b half a block in: nothing is copied there.
    EXPECT_EQ(Bytes(8, 0), AtlasBlock(*atlas, 2, 0, 0));
}

TEST(PackTextureAtlas, DXT1InputsOfADXT5AtlasGetOpaqueAlpha)
{
    TextureHolder a = MakeTaggedDXT1(8, false, 0xa0);
    Bytes dxt5Block(16);
    // Sixteen different bytes, 0x50 to 0x5f, so a copy that is shifted or swaps the two halves of
    // the block is noticed.
    for (int i = 0; i < 16; ++i)
        dxt5Block[i] = static_cast<uint8_t>(0x50 + i);
    TextureHolder b = MakeFilled(8, 8, kTexFormatDXT5, false, dxt5Block);
    TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kClear);
    Texture2D* inputs[] = {a.get(), b.get()};
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 1024, 2, inputs, rects, 0));
    ASSERT_EQ(kTexFormatDXT5, atlas->GetTextureFormat());

    // The alpha half of a DXT5 block comes first. With every byte 0xff both end values are 255 and
    // each index is 7, which in that mode stands for 255, so all pixels are opaque. The eight DXT1
    // bytes follow unchanged.
    Bytes widened(8, 0xff);
    const Bytes source = TaggedDXT1Block(0xa0, 0);
    widened.insert(widened.end(), source.begin(), source.end());
    EXPECT_EQ(widened, AtlasBlock(*atlas, 0, 0, 0));
    // Block (1, 1) is the last one of the first texture; the second starts at block column 2, as
    // its pixels start at column 8.
    EXPECT_EQ(widened, AtlasBlock(*atlas, 0, 1, 1));
    EXPECT_EQ(dxt5Block, AtlasBlock(*atlas, 0, 2, 0));
    EXPECT_EQ(dxt5Block, AtlasBlock(*atlas, 0, 3, 1));
}

TEST(PackTextureAtlas, UncompressedAtlasRebuildsItsMipMaps)
{
    TextureHolder red = MakeFilled(8, 8, kTexFormatARGB32, true, kRedARGB);
    TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kClear);
    Texture2D* inputs[] = {red.get()};
    Rectf rect;
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.get(), 1024, 1, inputs, &rect, 0));
    ASSERT_TRUE(atlas->HasMipMap());
    EXPECT_EQ(kRedARGB, AtlasPixel(*atlas, 0, 0, 1));
    // Level 3 of an 8 x 8 atlas is the single last pixel. Averages of one solid colour stay that
    // colour, so it proves the chain was built down to the end.
    EXPECT_EQ(kRedARGB, AtlasPixel(*atlas, 0, 0, 3));
}

TEST(PackTextureAtlas, RefusedListsLeaveTheAtlasAsItWas)
{
    // Five 4 x 4 textures never fit an 8 x 8 atlas and cannot shrink.
    std::vector<TextureHolder> holders;
    std::vector<Texture2D*> inputs;
    for (int i = 0; i < 5; ++i)
    {
        holders.push_back(MakeFilled(4, 4, kTexFormatARGB32, false, kRedARGB));
        inputs.push_back(holders.back().get());
    }
    TextureHolder atlas = MakeFilled(4, 4, kTexFormatARGB32, false, kBlueARGB);
    std::vector<Rectf> rects(5);
    // An 8 x 8 atlas holds four such textures, and a side of 4 is not halved any further, so the
    // fifth has no place. The call must find that out before it touches the atlas.
    EXPECT_FALSE(PackTextureAtlasSimple(atlas.get(), 8, 5, inputs.data(), rects.data(), 0));
    EXPECT_EQ(4, atlas->GetDataWidth());
    EXPECT_EQ(kBlueARGB, AtlasPixel(*atlas, 1, 1));

    // The atlas cannot be its own input: it is re-initialised before the inputs are read.
    Texture2D* self[] = {holders[0].get(), atlas.get()};
    // Created after the first refusal, so only messages from the second call are counted.
    LogCapture log;
    EXPECT_FALSE(PackTextureAtlasSimple(atlas.get(), 1024, 2, self, rects.data(), 0));
    EXPECT_EQ(1, log.CountExact("PackTextures: the atlas cannot be one of the packed textures", kError)) << log.Dump();
    EXPECT_EQ(4, atlas->GetDataWidth());
}

} // namespace pack_texture_atlas_tests
