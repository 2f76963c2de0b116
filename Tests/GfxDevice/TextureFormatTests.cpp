/*
 * Pins down the arithmetic on texture format codes that needs no device: which codes are valid,
 * how many bytes a pixel or row takes, and how large one image is. Each test is a table walked in
 * a loop, and a failure prints the offending format.
 */
#include "Runtime/GfxDevice/TextureFormat.h"

#include <gtest/gtest.h>

namespace texture_format_tests
{
TEST(TextureFormat, ValidCodesAreOneToTwelveAndThirtyToThirtyThree)
{
    // The range runs past both ends and across the gap from 13 to 29, so an off-by-one at any edge
    // shows.
    for (int format = -1; format <= 40; ++format)
    {
        const bool expected = (format >= 1 && format <= 12) || (format >= 30 && format <= 33);
        EXPECT_EQ(IsValidTextureFormat(format), expected) << format;
    }
}

TEST(TextureFormat, BytesPerPixelAndRowBytes)
{
    const struct
    {
        int format;
        int bytes;
    } cases[] = {
        {0, 0},
        {kTexFormatAlpha8, 1},
        {kTexFormatARGB4444, 2},
        {kTexFormatRGB24, 3},
        {kTexFormatRGBA32, 4},
        {kTexFormatARGB32, 4},
        {kTexFormatARGBFloat, 16},
        {kTexFormatRGB565, 2},
        {kTexFormatRGB24Raw, 3},
        {kTexFormatAlpha16, 2},
        {kTexFormatDXT1, 0},
        {kTexFormatDXT3, 0},
        {kTexFormatDXT5, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetBytesFromTextureFormat(c.format), c.bytes) << c.format;
        EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, c.format), 7 * c.bytes) << c.format;
    }
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, kTexFormatRGB24), 21);
}

TEST(TextureFormat, ImageSizesRoundBlocksAndPVRTCMinimums)
{
    // Partial DXT blocks round up: 6 x 2 takes two blocks of 8 bytes. PVRTC is padded to at least
    // 8 x 8 at 4 bpp and 16 x 8 at 2 bpp, hence 32 bytes for 4 x 4 in both.
    const struct
    {
        int width, height, format, size;
    } cases[] = {
        {1, 1, kTexFormatDXT1, 8},           {4, 4, kTexFormatDXT1, 8},
        {6, 2, kTexFormatDXT1, 16},          {5, 5, kTexFormatDXT5, 64},
        {8, 4, kTexFormatDXT3, 32},          {4, 4, kTexFormatPVRTC_RGB4, 32},
        {4, 4, kTexFormatPVRTC_RGBA4, 32},   {16, 16, kTexFormatPVRTC_RGBA4, 128},
        {4, 4, kTexFormatPVRTC_RGB2, 32},    {8, 8, kTexFormatPVRTC_RGBA2, 32},
        {32, 16, kTexFormatPVRTC_RGB2, 128}, {3, 5, kTexFormatRGB24, 45},
        {2, 2, kTexFormatARGBFloat, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.size)
            << c.width << "x" << c.height << " format " << c.format;
}

} // namespace texture_format_tests
