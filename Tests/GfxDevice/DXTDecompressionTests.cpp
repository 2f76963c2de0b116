/*
 * Checks the software decoder for DXT1, DXT3 and DXT5 blocks against texel values worked out by
 * hand. The helpers write end points and indices in little-endian order, Decode runs the format
 * dispatcher on a prefilled destination, and TexelAt splits a result into red, green, blue and
 * alpha. Later tests cover levels that are not a multiple of four in size, and formats the
 * dispatcher must leave alone.
 */
#include "Runtime/GfxDevice/DXTDecompression.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace dxt_decompression_tests
{
namespace
{
// Integer components let expected values such as i * 17 stand in a braced list, where a narrowing
// conversion to bytes would not compile.
typedef std::array<int, 4> Texel;

Texel TexelAt(const std::vector<uint32_t>& pixels, int width, int x, int y)
{
    // The bytes are taken in memory order, red first, so the result does not depend on how the
    // host orders a 32-bit word. The width must be that of the destination, not of the level.
    uint8_t bytes[4];
    std::memcpy(bytes, &pixels[y * width + x], 4);
    return Texel{bytes[0], bytes[1], bytes[2], bytes[3]};
}

void PutLE16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The colour half of a block: two 5-6-5 end points and 2-bit indices, pixel i
// at bits 2i.
void PutColorBlock(uint8_t* block, uint32_t c0, uint32_t c1, uint32_t indices)
{
    PutLE16(block, c0);
    PutLE16(block + 2, c1);
    PutLE32(block + 4, indices);
}

// Compared as numbers, 0xF800 is greater than 0x001F. Putting red first therefore selects the
// four-colour mode of DXT1, and putting blue first selects the three-colour mode.
const uint32_t kRed565 = 0xF800;
const uint32_t kBlue565 = 0x001F;
// Index i & 3 for pixel i: every row runs through the four palette entries.
const uint32_t kIndicesByColumn = 0xE4E4E4E4;

std::vector<uint32_t> Decode(int format, int width, int height, const std::vector<uint8_t>& data, int destinationWidth,
                             int destinationHeight)
{
    // The decoder takes 32-bit words, so the bytes are copied into a word array, rounded up to
    // whole words.
    std::vector<uint32_t> words((data.size() + 3) / 4);
    std::memcpy(words.data(), data.data(), data.size());
    // The fill value marks pixels that the decoder has not written.
    std::vector<uint32_t> pixels(size_t(destinationWidth) * destinationHeight, 0xDEADBEEF);
    DecompressNativeTextureFormat(format, width, height, words.data(), destinationWidth, destinationHeight,
                                  pixels.data());
    return pixels;
}
} // namespace

TEST(DXTDecompression, DXT1FourColorBlockInterpolatesThirds)
{
    std::vector<uint8_t> block(8);
    PutColorBlock(block.data(), kRed565, kBlue565, kIndicesByColumn);
    const std::vector<uint32_t> pixels = Decode(kTexFormatDXT1, 4, 4, block, 4, 4);
    // Red 255 and blue 255 end points; 2/3 + 1/3 = 170 and 85, rounded.
    const Texel expected[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(TexelAt(pixels, 4, x, y), expected[x]) << x << "," << y;
}

TEST(DXTDecompression, DXT1ThreeColorBlockHasTransparentBlack)
{
    // With the smaller end point first, index 2 is the midpoint, 127.5 rounded to 128, and index 3
    // is black with alpha 0.
    std::vector<uint8_t> block(8);
    PutColorBlock(block.data(), kBlue565, kRed565, kIndicesByColumn);
    const std::vector<uint32_t> pixels = Decode(kTexFormatDXT1, 4, 4, block, 4, 4);
    const Texel expected[4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 0, 0}};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(TexelAt(pixels, 4, x, 2), expected[x]) << x;
}

TEST(DXTDecompression, EqualEndPointsUseThreeColorMode)
{
    std::vector<uint8_t> block(8);
    // All indices are 3. Equal end points must count as three-colour mode, which makes the texel
    // transparent; the four-colour mode would give opaque red.
    PutColorBlock(block.data(), kRed565, kRed565, 0xFFFFFFFF);
    const std::vector<uint32_t> pixels = Decode(kTexFormatDXT1, 4, 4, block, 4, 4);
    EXPECT_EQ(TexelAt(pixels, 4, 3, 3), (Texel{0, 0, 0, 0}));
}

// The top bits of a channel are repeated below it: 16 is 10000 and becomes 10000100 = 132, and 32
// is 100000 and becomes 10000010 = 130. A shift alone would give 128 for both and would turn white
// into 248.
TEST(DXTDecompression, ColorsExpandByBitReplication)
{
    std::vector<uint8_t> block(8);
    // r 16 of 31, g 32 of 63, b 16 of 31; then pure white.
    PutColorBlock(block.data(), 0x8410, 0xFFFF, 0);
    std::vector<uint32_t> pixels = Decode(kTexFormatDXT1, 4, 4, block, 4, 4);
    EXPECT_EQ(TexelAt(pixels, 4, 0, 0), (Texel{132, 130, 132, 255}));
    PutColorBlock(block.data(), 0xFFFF, 0x0000, 0);
    pixels = Decode(kTexFormatDXT1, 4, 4, block, 4, 4);
    EXPECT_EQ(TexelAt(pixels, 4, 0, 0), (Texel{255, 255, 255, 255}));
}

TEST(DXTDecompression, DXT3AlphaIsNibbleTimesSeventeenAndColorsStayFourColor)
{
    // The first eight bytes hold the alpha nibbles, low nibble first, so byte 0x10 gives pixel 0
    // the value 0 and pixel 1 the value 1. Multiplying by 17 maps 15 to 255.
    std::vector<uint8_t> block(16);
    // Pixel i gets alpha nibble i.
    const uint8_t alphaBytes[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    std::memcpy(block.data(), alphaBytes, 8);
    // Colour 0 below colour 1 would be the three-colour mode in DXT1; index 3
    // is then 1/3 blue + 2/3 red instead of transparent black.
    PutColorBlock(block.data() + 8, kBlue565, kRed565, 0xFFFFFFFF);
    const std::vector<uint32_t> pixels = Decode(kTexFormatDXT3, 4, 4, block, 4, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(TexelAt(pixels, 4, i % 4, i / 4), (Texel{170, 0, 85, i * 17})) << i;
}

// Results are rounded to the nearest integer: with 255 and 0, index 2 is 6 * 255 / 7 = 218.6, so
// 219. With 0 and 255, index 2 is 255 / 5 = 51.
TEST(DXTDecompression, DXT5AlphaInterpolatesEightAndSixValueModes)
{
    const struct
    {
        uint8_t a0, a1;
        int palette[8];
    } cases[] = {
        // a0 > a1: six interpolated steps in sevenths.
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        // a0 <= a1: four steps in fifths, then 0 and 255.
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> block(16);
        block[0] = c.a0;
        block[1] = c.a1;
        // Pixel i gets 3-bit index i & 7, pixel i at bits 3i.
        uint64_t indices = 0;
        // The sixteen indices take 48 bits, and some cross a byte border: pixel 2 uses bits 6 to
        // 8. Packing them in a 64-bit value first and then writing six bytes, lowest first, avoids
        // handling that case.
        for (int i = 0; i < 16; ++i)
            indices |= uint64_t(i & 7) << (3 * i);
        for (int i = 0; i < 6; ++i)
            block[2 + i] = uint8_t(indices >> (8 * i));
        PutColorBlock(block.data() + 8, 0xFFFF, 0xFFFF, 0);
        const std::vector<uint32_t> pixels = Decode(kTexFormatDXT5, 4, 4, block, 4, 4);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(TexelAt(pixels, 4, i % 4, i / 4), (Texel{255, 255, 255, c.palette[i & 7]}))
                << int(c.a0) << " pixel " << i;
    }
}

// A width of 6 needs two blocks and a height of 2 needs one. When the destination has room for
// whole blocks, the padding texels outside the 6 x 2 level are written too.
TEST(DXTDecompression, SixByTwoLevelDecodesTwoBlocksIntoEightByFour)
{
    std::vector<uint8_t> data(16);
    PutColorBlock(data.data(), kRed565, 0, 0);
    PutColorBlock(data.data() + 8, kBlue565, 0, 0);
    const std::vector<uint32_t> pixels = Decode(kTexFormatDXT1, 6, 2, data, 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(TexelAt(pixels, 8, x, y), x < 4 ? (Texel{255, 0, 0, 255}) : (Texel{0, 0, 255, 255}))
                << x << "," << y;
}

TEST(DXTDecompression, DestinationOfTheLevelSizeIsNotOverrun)
{
    std::vector<uint8_t> data(16);
    PutColorBlock(data.data(), kRed565, 0, 0);
    PutColorBlock(data.data() + 8, kBlue565, 0, 0);
    // One spare pixel behind a 6 x 2 destination must stay untouched.
    std::vector<uint32_t> pixels(6 * 2 + 1, 0xDEADBEEF);
    // Calls the decoder directly because Decode allocates a destination with no spare pixel. Texel
    // (5, 1) is index 11, the last valid one, and index 12 is the guard.
    DecompressDXT1(6, 2, data.data(), 6, 2, pixels.data());
    EXPECT_EQ(TexelAt(pixels, 6, 5, 1), (Texel{0, 0, 255, 255}));
    EXPECT_EQ(TexelAt(pixels, 6, 3, 0), (Texel{255, 0, 0, 255}));
    EXPECT_EQ(pixels[12], 0xDEADBEEFu);
}

TEST(DXTDecompression, OtherFormatsWriteNothing)
{
    // 64 bytes are enough for 4 x 4 pixels of 32 bits. The 0xFF data differs from the fill value,
    // so even a plain copy would be noticed.
    std::vector<uint8_t> data(64, 0xFF);
    for (int format : {0, int(kTexFormatRGBA32), int(kTexFormatARGB32), 13, 29, 34})
    {
        const std::vector<uint32_t> pixels = Decode(format, 4, 4, data, 4, 4);
        for (uint32_t p : pixels)
            EXPECT_EQ(p, 0xDEADBEEFu) << format;
    }
}

} // namespace dxt_decompression_tests
