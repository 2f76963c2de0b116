/*
 * Checks how Image::BlitImage converts, copies and scales pixels. A table holds one colour in each
 * of eight layouts, and every pair of layouts is blitted as source and destination. Results are
 * decoded by ReadProbe, which does not go through the blitter, so an error there cannot cancel
 * itself out. The remaining tests use tiny images with hand-computed bytes for float clamping,
 * partial copies, and nearest and bilinear scaling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"

namespace image_conversion_tests
{
namespace
{
// The probe colour (51, 170, 85, 204): every channel a multiple of 17, so
// 4-bit channels hold it exactly; 5- and 6-bit channels hold it within 4.
struct LayoutCase
{
    int format;
    std::vector<uint8_t> bytes; // the probe colour in this layout
    // A missing channel is not checked when this layout is the destination and is expected as 255
    // when it is the source.
    bool hasColor;
    bool hasAlpha;
    // Largest difference allowed per channel on the 0..255 scale.
    int tolerance;
};

// Lays the channels out as four consecutive floats in r, g, b, a order, 16 bytes in all, in the
// machine's own byte order.
std::vector<uint8_t> FloatBytes(float r, float g, float b, float a)
{
    const float values[4] = {r, g, b, a};
    std::vector<uint8_t> bytes(sizeof(values));
    std::memcpy(bytes.data(), values, sizeof(values));
    return bytes;
}

const std::vector<LayoutCase>& Layouts()
{
    // The 16-bit entries are stored low byte first. For ARGB4444, {0xA5, 0xC3} is the word 0xC3A5:
    // alpha 12, red 3, green 10, blue 5, and times 17 that is 204, 51, 170, 85.
    static const std::vector<LayoutCase> layouts = {
        {kTexFormatAlpha8, {204}, false, true, 0},
        {kTexFormatARGB4444, {0xA5, 0xC3}, true, true, 0},
        {kTexFormatRGB24, {51, 170, 85}, true, false, 0},
        {kTexFormatRGBA32, {51, 170, 85, 204}, true, true, 0},
        {kTexFormatARGB32, {204, 51, 170, 85}, true, true, 0},
        {kTexFormatARGBFloat, FloatBytes(51 / 255.0F, 170 / 255.0F, 85 / 255.0F, 204 / 255.0F), true, true, 0},
        {kTexFormatRGB565, {0x4A, 0x35}, true, false, 4}, // red 6, green 42, blue 10
        {kTexFormatRGB24Raw, {51, 170, 85}, true, false, 0},
    };
    return layouts;
}

// Reads one pixel of any of the eight layouts as 0..255 channels, written
// straight from the layout table rather than through the blitter.
void ReadProbe(int format, const uint8_t* p, int out[4])
{
    switch (format)
    {
    case kTexFormatAlpha8:
        // A value of -1 marks a channel the layout does not store. The caller skips these by its
        // hasColor and hasAlpha flags.
        out[0] = out[1] = out[2] = -1;
        out[3] = p[0];
        break;
    case kTexFormatARGB4444:
    {
        const int word = p[0] | (p[1] << 8);
        // Multiplying by 17 spreads 0..15 evenly over 0..255, since 15 * 17 = 255.
        out[0] = ((word >> 8) & 15) * 17;
        out[1] = ((word >> 4) & 15) * 17;
        out[2] = (word & 15) * 17;
        out[3] = ((word >> 12) & 15) * 17;
        break;
    }
    case kTexFormatRGB24:
    case kTexFormatRGB24Raw:
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        out[3] = -1;
        break;
    case kTexFormatRGBA32:
        for (int i = 0; i < 4; ++i)
            out[i] = p[i];
        break;
    case kTexFormatARGB32:
        out[0] = p[1];
        out[1] = p[2];
        out[2] = p[3];
        out[3] = p[0];
        break;
    case kTexFormatARGBFloat:
    {
        float f[4];
        std::memcpy(f, p, sizeof(f));
        // Adding one half rounds to the nearest integer; plain truncation could turn a 51 stored
        // as 50.99999 into 50.
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<int>(f[i] * 255.0F + 0.5F);
        break;
    }
    case kTexFormatRGB565:
    {
        const int word = p[0] | (p[1] << 8);
        // Widens with integer division, which rounds down: red 6 becomes 49 and blue 10 becomes
        // 82, against 51 and 85 in the probe. The tolerance of 4 absorbs this.
        out[0] = ((word >> 11) & 31) * 255 / 31;
        out[1] = ((word >> 5) & 63) * 255 / 63;
        out[2] = (word & 31) * 255 / 31;
        out[3] = -1;
        break;
    }
    // FAIL returns from the function without a value, which is why ReadProbe is void and answers
    // through its out array.
    default: FAIL() << "no such layout " << format;
    }
}

TEST(ImageConversion, BlitConvertsBetweenAllEightLayouts)
{
    const int probe[4] = {51, 170, 85, 204};
    for (const LayoutCase& from : Layouts())
    {
        // The pairs include each layout with itself, so plain copies are covered too.
        for (const LayoutCase& to : Layouts())
        {
            const int bytes = GetBytesFromTextureFormat(from.format);
            std::vector<uint8_t> source(from.bytes);
            ImageReference sourceImage(1, 1, bytes, from.format, source.data());
            Image destination(1, 1, to.format);
            destination.BlitImage(sourceImage, ImageReference::BLIT_COPY);

            int got[4];
            ReadProbe(to.format, destination.GetImageData(), got);
            // Precision may be lost on either side, so the coarser layout of the pair sets the
            // limit.
            const int tolerance = std::max(from.tolerance, to.tolerance);
            for (int c = 0; c < 4; ++c)
            {
                const bool destinationHas = c < 3 ? to.hasColor : to.hasAlpha;
                const bool sourceHas = c < 3 ? from.hasColor : from.hasAlpha;
                if (!destinationHas)
                    continue;
                // What the source lacks comes out full: opaque alpha, white colour.
                const int expected = sourceHas ? probe[c] : 255;
                EXPECT_LE(std::abs(got[c] - expected), tolerance)
                    << "format " << from.format << " -> " << to.format << " channel " << c << " got " << got[c];
            }
        }
    }
}

TEST(ImageConversion, FloatLayoutKeepsValuesOutsideTheByteRange)
{
    // Two values lie outside 0..1, so any clamping on the float path would show in the byte
    // comparison.
    float in[4] = {2.0F, -1.0F, 0.5F, 1.0F};
    Image copy(1, 1, kTexFormatARGBFloat);
    copy.BlitImage(ImageReference(1, 1, 16, kTexFormatARGBFloat, in), ImageReference::BLIT_COPY);
    EXPECT_EQ(0, std::memcmp(copy.GetImageData(), in, sizeof(in)));

    Image bytes(1, 1, kTexFormatRGBA32);
    bytes.BlitImage(copy, ImageReference::BLIT_COPY);
    // Converting to bytes clamps 2.0 to 255 and -1.0 to 0, and 0.5 * 255 = 127.5 rounds up to 128.
    const uint8_t clamped[4] = {255, 0, 128, 255};
    EXPECT_EQ(0, std::memcmp(bytes.GetImageData(), clamped, 4));
}

TEST(ImageConversion, CopyTouchesOnlyTheCommonArea)
{
    uint8_t source[2 * 2] = {1, 2, 3, 4};
    Image destination(3, 3, kTexFormatAlpha8);
    // Fills the destination with a value the source does not contain, so untouched pixels can be
    // recognised.
    std::memset(destination.GetImageData(), 9, 9);
    destination.BlitImage(ImageReference(2, 2, 2, kTexFormatAlpha8, source), ImageReference::BLIT_COPY);
    // Read as rows of three: the 2 x 2 source lands at the start of rows 0 and 1, and the last
    // column and last row keep their 9.
    const uint8_t expected[9] = {1, 2, 9, 3, 4, 9, 9, 9, 9};
    EXPECT_EQ(0, std::memcmp(destination.GetImageData(), expected, 9));
}

TEST(ImageConversion, NearestScalingRepeatsAndDropsWholePixels)
{
    // The tens digit tells the pixels apart and the units digit the channels, so checking the
    // first channel identifies the source pixel.
    uint8_t quad[2 * 2 * 3] = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
    Image up(4, 4, kTexFormatRGB24);
    up.BlitImage(ImageReference(2, 2, 6, kTexFormatRGB24, quad), ImageReference::BLIT_SCALE);
    const struct
    {
        // Two probes per source pixel, which should cover a 2 x 2 block after doubling.
        int x, y, value;
    } probes[] = {{0, 0, 10}, {1, 1, 10}, {3, 0, 20}, {2, 1, 20}, {0, 3, 30}, {1, 2, 30}, {3, 3, 40}, {2, 2, 40}};
    for (const auto& p : probes)
        EXPECT_EQ(p.value, up.GetRowPtr(p.y)[p.x * 3]) << p.x << "," << p.y;

    Image down(1, 1, kTexFormatRGB24);
    down.BlitImage(up, ImageReference::BLIT_SCALE);
    // One pixel is picked, not blended: the average of the four colours would give 25.
    EXPECT_EQ(10, down.GetImageData()[0]);
}

struct BilinearCase
{
    std::vector<uint8_t> source;
    int destinationWidth;
    std::vector<uint8_t> expected;
};

TEST(ImageConversion, BilinearScalingAlignsPixelCentres)
{
    // With centres aligned, destination x samples the source at (x + 0.5) * sourceWidth /
    // destinationWidth - 0.5. For 2 -> 4 that is -0.25, 0.25, 0.75 and 1.25, so the outer two
    // clamp and the inner two give 63.75 and 191.25, rounded to 64 and 191.
    const BilinearCase cases[] = {
        {{0, 255}, 4, {0, 64, 191, 255}},   // edges clamp, inner pixels blend
        {{0, 100, 200, 240}, 2, {50, 220}}, // halving averages pairs
        {{7, 99, 3}, 3, {7, 99, 3}},        // equal sizes copy
        {{40}, 3, {40, 40, 40}},
    };
    for (const BilinearCase& c : cases)
    {
        std::vector<uint8_t> source(c.source);
        // With one byte per pixel, the width also serves as the row size in bytes.
        const int width = static_cast<int>(source.size());
        Image out(c.destinationWidth, 1, kTexFormatAlpha8);
        out.BlitImage(ImageReference(width, 1, width, kTexFormatAlpha8, source.data()),
                      ImageReference::BLIT_BILINEAR_SCALE);
        for (int x = 0; x < c.destinationWidth; ++x)
            EXPECT_EQ(c.expected[static_cast<size_t>(x)], out.GetImageData()[x])
                << width << " -> " << c.destinationWidth << " at " << x;
    }
}

TEST(ImageConversion, BilinearScalingBlendsRowsAndConverts)
{
    // 1 x 2 RGBA32 (bottom black, top white) to 1 x 4 ARGB32: rows blend like columns.
    uint8_t column[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    Image out(1, 4, kTexFormatARGB32);
    out.BlitImage(ImageReference(1, 2, 4, kTexFormatRGBA32, column), ImageReference::BLIT_BILINEAR_SCALE);
    // The same weights as in the 2 -> 4 case for columns, counted from row 0 at the bottom.
    const uint8_t expected[4] = {0, 64, 191, 255};
    for (int y = 0; y < 4; ++y)
    {
        // Byte 0 is alpha in ARGB32. Both source pixels are opaque, so blending must leave it at
        // 255; bytes 1 and 3 are red and blue.
        EXPECT_EQ(255, out.GetRowPtr(y)[0]) << y;
        EXPECT_EQ(expected[y], out.GetRowPtr(y)[1]) << y;
        EXPECT_EQ(expected[y], out.GetRowPtr(y)[3]) << y;
    }
}
} // namespace

} // namespace image_conversion_tests
