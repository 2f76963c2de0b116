/*
 * Checks image memory arithmetic and pixel operations against bytes worked out by hand, covering
 * sizes, mip counts, clipped views, clears, flips, format changes, padding, mip chains and DXT
 * block copies. Tests on plain formats mostly fill an Image, call one operation and compare the
 * raw buffer, so channel order and row layout are part of what they pin down. A view made by
 * ClipImage shares the memory of its Image, which lets a test change the view and inspect the
 * parent. The DXT copy tests first fill their target with 0xAA, so an untouched byte can be told
 * from a copied or cleared one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Color.h"
#include "Tests/TestSupport/LogCapture.h"

namespace image_tests
{
namespace
{
struct SizeCase
{
    int width, height, format, bytes;
};

TEST(Image, SizeOfOneImagePerFormat)
{
    // DXT sides round up to whole 4 x 4 blocks: 5 x 5 DXT5 takes 2 x 2 blocks of 16 bytes, 64 in
    // all. Plain formats have no row padding, so 7 x 3 RGB24 is 7 * 3 * 3 = 63 bytes.
    const SizeCase cases[] = {
        {1, 1, kTexFormatDXT1, 8},         {5, 5, kTexFormatDXT5, 64},       {8, 4, kTexFormatDXT3, 32},
        {4, 4, kTexFormatPVRTC_RGB4, 32},  // padded to 8 x 8
        {4, 4, kTexFormatPVRTC_RGBA2, 32}, // padded to 16 x 8
        {7, 3, kTexFormatRGB24, 63},       {3, 3, kTexFormatARGBFloat, 144}, {5, 2, kTexFormatRGB565, 20},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(c.bytes, CalculateImageSize(c.width, c.height, c.format))
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(Image, MipMapCountFollowsTheLargestSide)
{
    // Sides halve rounding down until 1 is left: 300, 150, 75, 37, 18, 9, 4, 2, 1 makes nine
    // levels. Depth counts as a side too, so 2 x 2 x 16 needs five.
    const int cases[][4] = {
        // width, height, depth, levels
        {256, 64, 1, 9}, {1, 1, 1, 1}, {300, 200, 1, 9}, {1, 1024, 1, 11}, {2, 2, 16, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[3], CalculateMipMapCount3D(c[0], c[1], c[2])) << c[0] << "x" << c[1] << "x" << c[2];
}

TEST(Image, AllocatesPackedRowsOnlyForPlainFormats)
{
    Image rgb(3, 2, kTexFormatRGB24);
    ASSERT_TRUE(rgb.IsValidImage());
    // Three pixels of three bytes, not rounded up to a multiple of four, so row 1 starts at byte
    // 9.
    EXPECT_EQ(9, rgb.GetRowBytes());
    EXPECT_EQ(rgb.GetImageData() + 9, rgb.GetRowPtr(1));

    // Covers a compressed format, a zero and a negative side, two format values that are not
    // accepted, and a size whose byte count does not fit an int: one row of INT_MAX pixels at 16
    // bytes each is already too much.
    const int refused[][3] = {{4, 4, kTexFormatDXT1},
                              {0, 4, kTexFormatRGBA32},
                              {4, -1, kTexFormatRGBA32},
                              {4, 4, kTexFormatAlpha16},
                              {4, 4, 0},
                              {INT_MAX, INT_MAX, kTexFormatARGBFloat}};
    for (const auto& c : refused)
    {
        Image image(c[0], c[1], c[2]);
        EXPECT_FALSE(image.IsValidImage()) << c[0] << "x" << c[1] << " format " << c[2];
        // A refused image must not keep the requested width, or a caller looping over it would
        // touch memory that is not there.
        EXPECT_EQ(0, image.GetWidth());
    }
}

TEST(Image, ReferenceWithoutMemoryOrFormatIsEmpty)
{
    // Two rows of two RGBA32 pixels, 8 bytes a row. Each refused reference below changes just one
    // argument of the valid one.
    uint8_t pixels[16] = {};
    EXPECT_TRUE(ImageReference(2, 2, 8, kTexFormatRGBA32, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(2, 2, 8, kTexFormatRGBA32, nullptr).IsValidImage());
    EXPECT_FALSE(ImageReference(2, 2, 8, kTexFormatDXT5, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(0, 2, 8, kTexFormatRGBA32, pixels).IsValidImage());
}

struct ClipCase
{
    int x, y, width, height;
    // The offset is in bytes from the start of the parent, y * 12 + x * 3 after clamping: (3, 2)
    // gives 24 + 9 = 33.
    int clippedWidth, clippedHeight, offset;
};

TEST(Image, ClipImageClampsToTheImage)
{
    Image image(4, 3, kTexFormatRGB24); // 12 bytes a row
    // The start is clamped into the image and the size is then cut to what remains. A negative
    // start moves to 0 without shortening the size, so x = -2 with width 3 still gives width 3. In
    // the INT_MAX entry the sum x + width would overflow an int, so the limit has to be found
    // another way.
    const ClipCase cases[] = {
        {1, 1, 2, 1, 2, 1, 15},
        {3, 2, 5, 5, 1, 1, 33},
        {-2, -1, 3, 3, 3, 3, 0},
        {10, 1, 2, 2, 0, 2, 24}, // right of the image: no width, pointer at the edge
        {1, 7, 2, 2, 2, 0, 39},  // above the image
        {1, 1, INT_MAX, INT_MAX, 3, 2, 15},
    };
    for (const ClipCase& c : cases)
    {
        const ImageReference clipped = image.ClipImage(c.x, c.y, c.width, c.height);
        EXPECT_EQ(c.clippedWidth, clipped.GetWidth()) << c.x << "," << c.y;
        EXPECT_EQ(c.clippedHeight, clipped.GetHeight()) << c.x << "," << c.y;
        EXPECT_EQ(c.offset, clipped.GetImageData() - image.GetImageData()) << c.x << "," << c.y;
        // A view keeps the row stride of its parent however narrow it is; stepping by its own
        // width would land in the wrong row.
        EXPECT_EQ(12, clipped.GetRowBytes());
    }
    EXPECT_EQ(0, ImageReference().ClipImage(0, 0, 2, 2).GetWidth());
}

TEST(Image, ClearSelectsChannels)
{
    // Four different values, none equal to the background of 99, so swapped or skipped channels
    // show up.
    const ColorRGBA32 color(10, 20, 30, 40);
    const struct
    {
        ImageReference::ClearMode mode;
        uint8_t expected[4];
    } cases[] = {
        {ImageReference::CLEAR_COLOR, {10, 20, 30, 99}},
        {ImageReference::CLEAR_ALPHA, {99, 99, 99, 40}},
        {ImageReference::CLEAR_COLOR_ALPHA, {10, 20, 30, 40}},
    };
    for (const auto& c : cases)
    {
        Image image(2, 2, kTexFormatRGBA32);
        std::memset(image.GetImageData(), 99, 16);
        image.ClearImage(color, c.mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(0, std::memcmp(image.GetImageData() + i * 4, c.expected, 4))
                << "mode " << c.mode << " pixel " << i;
    }

    // Only the view is cleared, and a layout without alpha ignores an alpha clear.
    Image rgb(3, 1, kTexFormatRGB24);
    std::memset(rgb.GetImageData(), 7, 9);
    // The view is pixel 1, bytes 3 to 5 of the row. Its neighbours must still hold 7 after both
    // clears.
    ImageReference middle = rgb.ClipImage(1, 0, 1, 1);
    middle.ClearImage(color, ImageReference::CLEAR_ALPHA);
    middle.ClearImage(color, ImageReference::CLEAR_COLOR);
    const uint8_t expected[9] = {7, 7, 7, 10, 20, 30, 7, 7, 7};
    EXPECT_EQ(0, std::memcmp(rgb.GetImageData(), expected, 9));
}

TEST(Image, ClearingAFloatImageIsRefused)
{
    Image image(1, 1, kTexFormatARGBFloat);
    const float before[4] = {0.25F, 0.5F, 2.0F, -1.0F};
    std::memcpy(image.GetImageData(), before, sizeof(before));
    // The capture has to exist before the clear, or the message would be missed.
    LogCapture log;
    image.ClearImage(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(1, log.CountExact("Clearing float images not supported in player", kError)) << log.Dump();
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), before, sizeof(before)));
}

TEST(Image, FlipReversesRowsOfTheViewOnly)
{
    Image image(2, 3, kTexFormatAlpha8);
    const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(image.GetImageData(), rows, 6);
    image.FlipImageY();
    const uint8_t flipped[6] = {5, 6, 3, 4, 1, 2};
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), flipped, 6));

    // Takes the right column of the two lower rows in memory, now 6 and 4. Flipping swaps just
    // those two bytes; the left column and the last row stay.
    ImageReference column = image.ClipImage(1, 0, 1, 2);
    column.FlipImageY();
    const uint8_t partly[6] = {5, 4, 3, 6, 1, 2};
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), partly, 6));
}

TEST(Image, ReformatKeepsTheBlockWhenNothingChanges)
{
    Image image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    std::memcpy(image.GetImageData(), pixels, 8);
    // Comparing addresses, not pixels, shows that a request for the same size and format does not
    // reallocate.
    const uint8_t* block = image.GetImageData();
    image.ReformatImage(2, 1, kTexFormatRGBA32);
    EXPECT_EQ(block, image.GetImageData());

    image.ReformatImage(4, 1, kTexFormatARGB32, ImageReference::BLIT_SCALE);
    ASSERT_TRUE(image.IsValidImage());
    EXPECT_EQ(16, image.GetRowBytes());
    // Each source pixel is doubled and its alpha moves to the front: RGBA 255, 0, 0, 255 becomes
    // ARGB 255, 255, 0, 0 twice.
    const uint8_t scaled[16] = {255, 255, 0, 0, 255, 255, 0, 0, 128, 0, 0, 255, 128, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), scaled, 16));
}

TEST(Image, MipMapsHalveDownToOnePixel)
{
    // 4 x 1, then 2 x 1 and 1 x 1 behind it in the same block.
    uint8_t chain[4 + 2 + 1] = {0, 100, 200, 240};
    // The height is already 1, so pairs along the row are averaged: (0 + 100) / 2 = 50, (200 +
    // 240) / 2 = 220, then (50 + 220) / 2 = 135.
    CreateMipMap(chain, 4, 1, 1, 1, kTexFormatAlpha8);
    EXPECT_EQ(50, chain[4]);
    EXPECT_EQ(220, chain[5]);
    EXPECT_EQ(135, chain[6]);

    // Slices of a volume stay apart and do not shrink.
    uint8_t volume[2 * 2 * 2 + 1 * 1 * 2] = {10, 10, 10, 10, 200, 200, 200, 200, 0, 0};
    // The next level is 1 x 1 with both slices kept. Averaging across slices would give 105
    // instead of 10 and 200.
    CreateMipMap(volume, 2, 2, 2, 1, kTexFormatAlpha8);
    EXPECT_EQ(10, volume[8]);
    EXPECT_EQ(200, volume[9]);
}

TEST(Image, PadBorderRepeatsTheLastRealColumnAndRow)
{
    Image image(4, 3, kTexFormatAlpha8);
    std::memset(image.GetImageData(), 0, 12);
    image.GetRowPtr(0)[0] = 1;
    image.GetRowPtr(0)[1] = 2;
    image.GetRowPtr(1)[0] = 3;
    image.GetRowPtr(1)[1] = 4;
    // The real area is the 2 x 2 corner. Columns 2 and 3 repeat column 1, and row 2 repeats the
    // padded row 1, so the corner outside both gets 4.
    PadImageBorder(image, 2, 2);
    const uint8_t expected[12] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), expected, 12));

    // A real area larger than the image is not padded (nothing to read from).
    PadImageBorder(image, 5, 1);
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), expected, 12));
}

std::vector<uint8_t> NumberedBlocks(int count, int blockBytes)
{
    std::vector<uint8_t> data(static_cast<size_t>(count * blockBytes));
    // Numbers start at 1 so that no source block looks like a cleared one.
    for (int i = 0; i < count; ++i)
        std::memset(&data[static_cast<size_t>(i * blockBytes)], i + 1, static_cast<size_t>(blockBytes));
    return data;
}

TEST(Image, CompressedCopyPlacesBlockRowsAndClearsTheRest)
{
    // 8 x 8 DXT5 source: 2 x 2 blocks numbered 1..4; 16 x 12 destination: 4 x 3 blocks.
    const std::vector<uint8_t> source = NumberedBlocks(4, 16);
    for (bool clearRest : {true, false})
    {
        std::vector<uint8_t> destination(12 * 16, 0xAA);
        BlitCopyCompressedImage(kTexFormatDXT5, source.data(), 8, 8, destination.data(), 16, 12, clearRest);
        const uint8_t rest = clearRest ? 0 : 0xAA;
        // Blocks lie row by row. The second source row has to start at destination block 4, not 2,
        // because a destination row is four blocks long.
        const uint8_t expected[12] = {1, 2, rest, rest, 3, 4, rest, rest, rest, rest, rest, rest};
        for (int block = 0; block < 12; ++block)
            for (int byte = 0; byte < 16; ++byte)
                ASSERT_EQ(expected[block], destination[static_cast<size_t>(block * 16 + byte)])
                    << "block " << block << " clear " << clearRest;
    }
}

TEST(Image, CompressedCopyNeverWritesPastASmallerDestination)
{
    // 16 x 8 DXT1 source (4 x 2 blocks) into 8 x 4 (2 x 1 blocks).
    const std::vector<uint8_t> source = NumberedBlocks(8, 8);
    // Room for the two real blocks and one guard block behind them, which must keep 0xAA.
    std::vector<uint8_t> destination(2 * 8 + 8, 0xAA);
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 16, 8, destination.data(), 8, 4, true);
    EXPECT_EQ(1, destination[0]);
    EXPECT_EQ(2, destination[8]);
    for (size_t i = 16; i < destination.size(); ++i)
        ASSERT_EQ(0xAA, destination[i]) << i;

    // Widened blocks take 16 bytes, so the two real ones end at byte 32 and the guard follows.
    std::vector<uint8_t> wide(2 * 16 + 16, 0xAA);
    BlitCopyCompressedDXT1ToDXT5(source.data(), 16, 8, wide.data(), 8, 4);
    for (size_t i = 32; i < wide.size(); ++i)
        ASSERT_EQ(0xAA, wide[i]) << i;
}

struct WidenCase
{
    const char* name;
    uint8_t block[8];
    // Whether the colours, and not just the alpha, must match between the two decoded blocks.
    bool sameColours;
};

TEST(Image, DXT1WidenedToDXT5DecodesOpaque)
{
    const WidenCase cases[] = {
        // First colour (red) greater than the second (blue): four colours,
        // which DXT5 colour blocks share.
        {"four colours", {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0xE4, 0x1B, 0xE4}, true},
        // Otherwise DXT1 has three colours and transparent black; DXT5 reads
        // such a block as four colours, so only the opaque alpha is promised.
        {"three colours", {0x1F, 0x00, 0x00, 0xF8, 0x1B, 0xE4, 0x1B, 0xE4}, false},
    };
    for (const WidenCase& c : cases)
    {
        // One DXT5 block and a guard of the same size.
        uint8_t dxt5[16 + 16];
        std::memset(dxt5, 0xAA, sizeof(dxt5));
        BlitCopyCompressedDXT1ToDXT5(c.block, 4, 4, dxt5, 4, 4);
        EXPECT_EQ(0xAA, dxt5[16]) << c.name;

        // The decoder is given 32-bit words, so the bytes are copied into word arrays, which also
        // gives them the right alignment.
        uint32_t dxt1Words[2];
        uint32_t dxt5Words[4];
        std::memcpy(dxt1Words, c.block, 8);
        std::memcpy(dxt5Words, dxt5, 16);
        uint32_t fromDXT1[16];
        uint32_t fromDXT5[16];
        DecompressNativeTextureFormat(kTexFormatDXT1, 4, 4, dxt1Words, 4, 4, fromDXT1);
        DecompressNativeTextureFormat(kTexFormatDXT5, 4, 4, dxt5Words, 4, 4, fromDXT5);
        for (int i = 0; i < 16; ++i)
        {
            const ColorRGBA32 a(fromDXT1[i]);
            const ColorRGBA32 b(fromDXT5[i]);
            EXPECT_EQ(255, b.a) << c.name << " pixel " << i;
            if (c.sameColours)
            {
                EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << c.name << " pixel " << i;
            }
        }
    }
}

TEST(Image, CompressedLevelsBlitThroughTheDecoder)
{
    // 6 x 2 DXT1: two solid red blocks (first colour red, indices 0).
    const uint8_t red[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    // Six pixels across need two blocks and two rows need one, hence 2 * 8 bytes.
    uint8_t level[16];
    std::memcpy(level, red, 8);
    std::memcpy(level + 8, red, 8);
    Image out(3, 1, kTexFormatARGB32);
    // The output is half the size on both axes. As the source is one solid colour, filtering must
    // not alter it, and the bytes can be compared exactly.
    ASSERT_TRUE(BlitCompressedImage(kTexFormatDXT1, level, 6, 2, out, ImageReference::BLIT_BILINEAR_SCALE));
    for (int x = 0; x < 3; ++x)
    {
        const uint8_t* p = out.GetImageData() + x * 4;
        EXPECT_EQ(255, p[0]);
        EXPECT_EQ(255, p[1]);
        EXPECT_EQ(0, p[2]);
        EXPECT_EQ(0, p[3]);
    }
    // A plain format has no blocks to decode, so the call reports failure.
    EXPECT_FALSE(BlitCompressedImage(kTexFormatRGBA32, level, 6, 2, out, ImageReference::BLIT_COPY));
}
} // namespace

} // namespace image_tests
