#include "Runtime/GfxDevice/PVRTCDecompression.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace pvrtc_decompression_tests
{
namespace
{
typedef std::array<int, 4> Texel;

// Colour words. B sits in bits 16-31, A in bits 1-15, bit 0 is the mode.
// Opaque (top bit set): B is RGB 5-5-5, A is RGB 5-5-4.
const uint32_t kOpaqueWhiteB = 0xFFFFu << 16;
const uint32_t kOpaqueBlackA = 0x8000u;
const uint32_t kOpaqueWhiteA = 0xFFFEu;
const uint32_t kModeBit = 1;

struct Block
{
    uint32_t modulation;
    uint32_t colors;
};

std::vector<uint8_t> Blocks(const std::vector<Block>& blocks)
{
    std::vector<uint8_t> data(blocks.size() * 8);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        for (int b = 0; b < 4; ++b)
        {
            data[i * 8 + b] = uint8_t(blocks[i].modulation >> (8 * b));
            data[i * 8 + 4 + b] = uint8_t(blocks[i].colors >> (8 * b));
        }
    }
    return data;
}

std::vector<uint32_t> Decode(int format, int width, int height, const std::vector<uint8_t>& data)
{
    EXPECT_EQ(size_t(CalculateImageSize(width, height, format)), data.size());
    std::vector<uint32_t> words((data.size() + 3) / 4);
    std::memcpy(words.data(), data.data(), data.size());
    std::vector<uint32_t> pixels(size_t(width) * height + 1, 0xDEADBEEF);
    DecompressNativeTextureFormat(format, width, height, words.data(), width, height, pixels.data());
    EXPECT_EQ(pixels.back(), 0xDEADBEEFu) << "wrote past the destination";
    return pixels;
}

Texel TexelAt(const std::vector<uint32_t>& pixels, int width, int x, int y)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &pixels[y * width + x], 4);
    return Texel{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Grey level of a pixel blending black A and white B by `eighths`.
Texel Grey(int value, int alpha = 255)
{
    return Texel{value, value, value, alpha};
}
} // namespace

TEST(PVRTCDecompression, FourBppStandardModulationBlendsInEighths)
{
    // Every block the same: black A, white B; pixel i modulated by i & 3.
    const std::vector<uint8_t> data = Blocks(std::vector<Block>(4, Block{0xE4E4E4E4, kOpaqueWhiteB | kOpaqueBlackA}));
    const std::vector<uint32_t> pixels = Decode(kTexFormatPVRTC_RGBA4, 8, 8, data);
    // Weights 0, 3/8, 5/8, 1 of 255: 0, 95.6, 159.4, 255.
    const Texel expected[4] = {Grey(0), Grey(96), Grey(159), Grey(255)};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(TexelAt(pixels, 8, x, y), expected[x & 3]) << x << "," << y;
}

TEST(PVRTCDecompression, FourBppPunchThroughModeHalvesAndClearsAlpha)
{
    const std::vector<uint8_t> data =
        Blocks(std::vector<Block>(4, Block{0xE4E4E4E4, kOpaqueWhiteB | kOpaqueBlackA | kModeBit}));
    const std::vector<uint32_t> pixels = Decode(kTexFormatPVRTC_RGBA4, 8, 8, data);
    const Texel expected[4] = {Grey(0), Grey(128), Grey(128, 0), Grey(255)};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(TexelAt(pixels, 8, x, 5), expected[x & 3]) << x;
}

TEST(PVRTCDecompression, TranslucentColorsExpandThroughFourBitAlpha)
{
    // B: alpha 7 of 7, red 15, green 0, blue 8 of 15. A: alpha 3, red 0,
    // green 15, blue 5 of 7.
    const uint32_t colorB = 0x7F08;
    const uint32_t colorA = (3u << 12) | (15u << 4) | (5u << 1);
    const uint32_t colors = (colorB << 16) | colorA;
    const struct
    {
        uint32_t modulation;
        int format;
        Texel expected;
    } cases[] = {
        // blue 8 of 15 -> 17 of 31 -> 140; alpha 7 -> 14 of 15 -> 238
        {0xFFFFFFFF, kTexFormatPVRTC_RGBA4, {255, 0, 140, 238}},
        // blue 5 of 7 -> 22 of 31 -> 181; alpha 3 -> 6 of 15 -> 102
        {0x00000000, kTexFormatPVRTC_RGBA4, {0, 255, 181, 102}},
        // the RGB formats are opaque whatever the blocks say
        {0x00000000, kTexFormatPVRTC_RGB4, {0, 255, 181, 255}},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> data = Blocks(std::vector<Block>(4, Block{c.modulation, colors}));
        const std::vector<uint32_t> pixels = Decode(c.format, 8, 8, data);
        EXPECT_EQ(TexelAt(pixels, 8, 3, 6), c.expected) << c.format << " " << c.modulation;
    }
}

TEST(PVRTCDecompression, ColorsAreUpscaledBilinearlyFromBlockCentresWithWrapping)
{
    // Only block (0, 0) has a white A; modulation 0 shows A alone.
    std::vector<Block> blocks(4, Block{0, kOpaqueWhiteB | kOpaqueBlackA});
    blocks[0].colors = kOpaqueWhiteB | kOpaqueWhiteA;
    const std::vector<uint32_t> pixels = Decode(kTexFormatPVRTC_RGBA4, 8, 8, Blocks(blocks));
    // Block centres are at (2, 2) and (6, 6); (4, 2) is half way; (0, 0) is a
    // quarter of block (0, 0) and three quarters of the wrapped neighbours.
    EXPECT_EQ(TexelAt(pixels, 8, 2, 2), Grey(255));
    EXPECT_EQ(TexelAt(pixels, 8, 4, 2), Grey(128));
    EXPECT_EQ(TexelAt(pixels, 8, 0, 0), Grey(64));
    EXPECT_EQ(TexelAt(pixels, 8, 6, 6), Grey(0));
    // Past the last centre the image wraps round to block (0, 0) again: 1/16.
    EXPECT_EQ(TexelAt(pixels, 8, 7, 7), Grey(16));
    EXPECT_EQ(TexelAt(pixels, 8, 6, 7), Grey(0));
}

TEST(PVRTCDecompression, BlocksAreReadInMortonOrderWithYInTheLowBit)
{
    const struct
    {
        int width;
        int dataIndex;
        int centreX, centreY;
    } cases[] = {
        // 2 x 2 blocks: block (0, 1) is the second in memory, (1, 0) the third.
        {8, 1, 2, 6},
        {8, 2, 6, 2},
        // 4 x 2 blocks: the high x bit follows the interleaved pair.
        {16, 2, 6, 2},
        {16, 4, 10, 2},
        {16, 7, 14, 6},
    };
    for (const auto& c : cases)
    {
        const int blockCount = c.width / 4 * 2;
        std::vector<Block> blocks(blockCount, Block{0, kOpaqueWhiteB | kOpaqueBlackA});
        blocks[c.dataIndex].colors = kOpaqueWhiteB | kOpaqueWhiteA;
        const std::vector<uint32_t> pixels = Decode(kTexFormatPVRTC_RGBA4, c.width, 8, Blocks(blocks));
        for (int by = 0; by < 2; ++by)
        {
            for (int bx = 0; bx < c.width / 4; ++bx)
            {
                const int x = bx * 4 + 2;
                const int y = by * 4 + 2;
                const bool lit = x == c.centreX && y == c.centreY;
                EXPECT_EQ(TexelAt(pixels, c.width, x, y), Grey(lit ? 255 : 0))
                    << c.width << " data " << c.dataIndex << " block " << bx << "," << by;
            }
        }
    }
}

TEST(PVRTCDecompression, TwoBppDirectModeIsOneBitPerPixel)
{
    const std::vector<uint8_t> data = Blocks(std::vector<Block>(4, Block{0xAAAAAAAA, kOpaqueWhiteB | kOpaqueBlackA}));
    const std::vector<uint32_t> pixels = Decode(kTexFormatPVRTC_RGBA2, 16, 8, data);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(TexelAt(pixels, 16, x, y), Grey((x & 1) ? 255 : 0)) << x << "," << y;
}

TEST(PVRTCDecompression, TwoBppInterpolatedModesFillTheCheckerboard)
{
    // Every stored (x + y even) pixel has value 2 (5/8). Bit 0 takes bit 1's
    // value, so pixel (0, 0) becomes 3 (8/8). With bit 0 set (one-direction
    // modes) pixel (4, 2), whose low bit is bit 20, also becomes 3.
    const struct
    {
        const char* name;
        uint32_t modulation;
        int x, y;
        int expected;
    } cases[] = {
        {"both", 0xAAAAAAAA, 0, 0, 255},
        {"both", 0xAAAAAAAA, 2, 0, 159},
        // (8 + 5 + 5 + 5) / 4 = 6 of 8
        {"both", 0xAAAAAAAA, 1, 0, 191},
        {"both", 0xAAAAAAAA, 3, 0, 159},
        // (8 + 5) / 2 = 7 of 8 from left and right
        {"horizontal", 0xAAAAAAAB, 1, 0, 223},
        {"horizontal", 0xAAAAAAAB, 3, 2, 223},
        {"horizontal", 0xAAAAAAAB, 4, 1, 159},
        // the same from above and below
        {"vertical", 0xAABAAAAB, 4, 1, 223},
        {"vertical", 0xAABAAAAB, 4, 3, 223},
        {"vertical", 0xAABAAAAB, 1, 0, 159},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> data =
            Blocks(std::vector<Block>(4, Block{c.modulation, kOpaqueWhiteB | kOpaqueBlackA | kModeBit}));
        const std::vector<uint32_t> pixels = Decode(kTexFormatPVRTC_RGBA2, 16, 8, data);
        EXPECT_EQ(TexelAt(pixels, 16, c.x, c.y), Grey(c.expected)) << c.name << " at " << c.x << "," << c.y;
        // The same place in the neighbouring block decodes alike.
        EXPECT_EQ(TexelAt(pixels, 16, c.x + 8, c.y + 4), Grey(c.expected))
            << c.name << " at " << c.x + 8 << "," << c.y + 4;
    }
}

TEST(PVRTCDecompression, LevelsBelowTheMinimumWriteOnlyTheirOwnPixels)
{
    const struct
    {
        int format, width, height;
    } cases[] = {
        {kTexFormatPVRTC_RGBA4, 4, 4},
        {kTexFormatPVRTC_RGB4, 1, 1},
        {kTexFormatPVRTC_RGBA2, 8, 8},
        {kTexFormatPVRTC_RGB2, 2, 1},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> data =
            Blocks(std::vector<Block>(4, Block{0xFFFFFFFF, kOpaqueWhiteB | kOpaqueBlackA}));
        const std::vector<uint32_t> pixels = Decode(c.format, c.width, c.height, data);
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_EQ(TexelAt(pixels, c.width, i % c.width, i / c.width), Grey(255)) << c.format;
    }
}

TEST(PVRTCDecompression, NonPowerOfTwoSizesStayInsideTheData)
{
    // 12 x 16 at 4 bpp is 96 bytes, twelve blocks, but a 3 x 4 grid has no
    // Morton order and block (2, 3) lands on index 13: blocks past the data
    // read as zero instead of past the buffer.
    const std::vector<uint8_t> data = Blocks(std::vector<Block>(12, Block{0xFFFFFFFF, kOpaqueWhiteB | kOpaqueBlackA}));
    const std::vector<uint32_t> pixels = Decode(kTexFormatPVRTC_RGBA4, 12, 16, data);
    EXPECT_EQ(TexelAt(pixels, 12, 2, 2), Grey(255));
    EXPECT_EQ(TexelAt(pixels, 12, 10, 14), Grey(0, 0));
}

} // namespace pvrtc_decompression_tests
