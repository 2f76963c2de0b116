/*
 * Exercises the pixels Texture2D holds in memory: single and block access, bilinear lookup,
 * sizing, mip levels, PNG encoding and screen reads. Many tests use a small texture whose colours
 * encode the texel's own coordinates, so a wrong address shows up as a wrong colour. Refusals are
 * observed through a LogCapture created before the call under test, usually followed by a check
 * that pixels or size stayed as they were. The tables of cases build a fresh texture in each
 * round, so one case cannot affect the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
const ColorRGBAf kWhite(1, 1, 1, 1);

// A 4 x 4 ARGB32 texture whose texel (x, y) has red x/255, green y/255.
TextureHolder MakeCoordinateTexture(int wrapMode)
{
    TextureHolder texture = MakeTexture2D();
    texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1);
    // x / 255 is stored as exactly the byte x, so texel (3, 2) holds red 3 and green 2 and reads
    // back without rounding loss.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(0, x, y, ColorRGBAf(x / 255.0f, y / 255.0f, 0, 1));
    // The fill stays inside the image, so the wrap mode matters only to the reads and writes a
    // test makes afterwards.
    texture->GetSettings().m_WrapMode = wrapMode;
    return texture;
}

// The tolerance is far below one byte step (1 / 255 is about 0.004), so a component that is off by
// a single stored byte fails. A failure is reported at these lines, which is why `what` has to
// name the case.
void ExpectColor(const ColorRGBAf& expected, const ColorRGBAf& got, const std::string& what)
{
    EXPECT_NEAR(expected.r, got.r, 1e-6f) << what;
    EXPECT_NEAR(expected.g, got.g, 1e-6f) << what;
    EXPECT_NEAR(expected.b, got.b, 1e-6f) << what;
    EXPECT_NEAR(expected.a, got.a, 1e-6f) << what;
}
} // namespace

TEST(Texture2DPixels, CoordinatesOutsideTheImageWrapOrClampByWrapMode)
{
    struct Case
    {
        int wrap;
        int x, y;
        int expectX, expectY;
    };
    // Repeat takes the coordinate modulo 4 and keeps it positive: -9 + 12 = 3 and -5 + 8 = 3. The
    // lowest int is a multiple of 4 and lands on 0, which negating it first could not deliver
    // without overflow; it is spelled as a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {kTexWrapRepeat, -1, 0, 3, 0},
        {kTexWrapRepeat, 4, 5, 0, 1},
        {kTexWrapRepeat, -4, -5, 0, 3},
        {kTexWrapRepeat, -9, 2, 3, 2},
        {kTexWrapRepeat, -2147483647 - 1, 0, 0, 0},
        {kTexWrapClamp, -5, 3, 0, 3},
        {kTexWrapClamp, 7, -2, 3, 0},
        {kTexWrapClamp, 2, 100, 2, 3},
    };
    for (const Case& c : cases)
    {
        TextureHolder texture = MakeCoordinateTexture(c.wrap);
        const std::string what =
            "wrap " + std::to_string(c.wrap) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        ExpectColor(ColorRGBAf(c.expectX / 255.0f, c.expectY / 255.0f, 0, 1), texture->GetPixel(0, c.x, c.y), what);

        // Writes land on the same texel.
        texture->SetPixel(0, c.x, c.y, ColorRGBAf(0, 0, 1, 1));
        // Blue is 0 everywhere in the coordinate texture, so blue 1 at the expected texel shows
        // that SetPixel wrapped the position as GetPixel did. Byte 255 reads back as exactly 1, so
        // no tolerance is needed.
        EXPECT_EQ(1.0f, texture->GetPixel(0, c.expectX, c.expectY).b) << what;
    }
}

TEST(Texture2DPixels, StoredBytesPerFormatAndRounding)
{
    struct Case
    {
        int format;
        ColorRGBAf color;
        std::vector<uint8_t> bytes;
    };
    // In the first row alpha 0.25 * 255 = 63.75 becomes 64 and is stored first, red 2 is cut to
    // 255, green -1 to 0, and blue 127.5 goes up to 128. In the second row 0.002 * 255 = 0.51
    // becomes 1, where truncation would give 0.
    const Case cases[] = {
        // Components clamp to [0, 1]; halves round away from zero.
        {kTexFormatARGB32, ColorRGBAf(2, -1, 0.5f, 0.25f), {64, 255, 0, 128}},
        {kTexFormatARGB32, ColorRGBAf(0.002f, 0.999f, 0, 1), {255, 1, 255, 0}},
        {kTexFormatRGB24, ColorRGBAf(0.5f, 0.25f, 1, 0), {128, 64, 255}},
        {kTexFormatAlpha8, ColorRGBAf(0, 0, 0, 0.5f), {128}},
    };
    for (const Case& c : cases)
    {
        TextureHolder texture = MakeTexture2D();
        ASSERT_TRUE(texture->InitTexture(2, 2, c.format, 0, 1));
        texture->SetPixel(0, 1, 1, c.color);
        // Texel (1, 1) of a 2 x 2 image is number 1 * 2 + 1 = 3 and rows are packed without
        // padding, so it starts at 3 times the pixel size: byte 9 for RGB24. The pointer is used
        // again for the block comparison, so `texture` has to stay alive and keep its size until
        // then.
        const uint8_t* texel = texture->GetRawImageData() + 3 * c.bytes.size();
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(texel, texel + c.bytes.size())) << "format " << c.format;

        // The block write rounds the same way.
        TextureHolder block = MakeTexture2D();
        block->InitTexture(2, 2, c.format, 0, 1);
        block->SetPixels(1, 1, 1, 1, 1, &c.color, 0);
        EXPECT_EQ(0, std::memcmp(texel, block->GetRawImageData() + 3 * c.bytes.size(), c.bytes.size()))
            << "format " << c.format;
    }
}

TEST(Texture2DPixels, BlockWriteStoresNaNComponentsAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so a clamp built from comparisons can let it through to
    // the integer conversion. Green is an ordinary 1, so the expected bytes also show that the
    // valid component next to the NaNs is kept.
    const ColorRGBAf color(nan, 1, nan, nan);
    TextureHolder texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(1, 1, kTexFormatARGB32, 0, 1));
    texture->SetPixels(0, 0, 1, 1, 1, &color, 0);
    const uint8_t* texel = texture->GetRawImageData();
    // ARGB32 stores alpha first.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 0}), std::vector<uint8_t>(texel, texel + 4));
}

TEST(Texture2DPixels, Alpha8ColourIsTheByteOneForPixelReadsAndWhiteForBlockReads)
{
    // 0.2 * 255 = 51, so the stored alpha is exactly 51 / 255.
    TextureHolder texture = MakeFilledTexture(2, 2, kTexFormatAlpha8, false, ColorRGBAf(0, 0, 0, 0.2f));
    const float alpha = 51 / 255.0f;
    // A single pixel read gives the colour channels the byte value 1, not 1.
    const ColorRGBAf oneByte(1 / 255.0f, 1 / 255.0f, 1 / 255.0f, alpha);
    ExpectColor(oneByte, texture->GetPixel(0, 0, 0), "GetPixel");
    // The four texels are equal, so the weights at (0.3, 0.7) cancel out and the blend must match
    // the single read, including its colour channels.
    ExpectColor(oneByte, texture->GetPixelBilinear(0, 0.3f, 0.7f), "GetPixelBilinear");
    ColorRGBAf block[4];
    ASSERT_TRUE(texture->GetPixels(0, 0, 2, 2, 0, block));
    for (const ColorRGBAf& c : block)
        ExpectColor(ColorRGBAf(1, 1, 1, alpha), c, "GetPixels");
}

TEST(Texture2DPixels, BlockReadRunsRowByRowFromTheFirstRow)
{
    TextureHolder texture = MakeCoordinateTexture(kTexWrapRepeat);
    ColorRGBAf block[6];
    // Colour i belongs to x = 1 + i % 3 and y = 2 + i / 3, so i = 4 is texel (2, 3). The block
    // ends exactly on the last column and row, the furthest a rectangle may reach.
    ASSERT_TRUE(texture->GetPixels(1, 2, 3, 2, 0, block));
    for (int i = 0; i < 6; ++i)
        ExpectColor(ColorRGBAf((1 + i % 3) / 255.0f, (2 + i / 3) / 255.0f, 0, 1), block[i],
                    "colour " + std::to_string(i));
}

TEST(Texture2DPixels, RefusedBlockRequestsLogAndChangeNothing)
{
    struct Case
    {
        int format;
        int x, y, width, height, mip, colorCount;
        const char* message; // null: nothing logged
    };
    // The empty row is 5 high on an image of height 4 and still passes silently, so emptiness
    // counts before the bounds do. Level 2 of 8 x 4 is 2 x 1, which makes a 2 x 2 block too high
    // there. With x = 0x7ffffff0 and width 0x20 the sum exceeds the largest int, so the bounds
    // check must hold without relying on x + width.
    const Case cases[] = {
        {kTexFormatARGB32, 0, 0, 0, 5, 0, 0, nullptr},
        {kTexFormatARGB32, 0, 0, -1, 2, 0, 4, "Width and height must be positive"},
        {kTexFormatARGB32, 0, 0, 2, 2, 0, 3, "Array size must be at least width*height"},
        // An 8 x 4 data chain has 4 levels.
        {kTexFormatARGB32, 0, 0, 1, 1, 4, 1, "Invalid mip level"},
        {kTexFormatARGB32, 0, 0, 1, 1, -1, 1, "Invalid mip level"},
        {kTexFormatARGB32, 7, 0, 2, 1, 0, 2, "Texture rectangle is out of bounds"},
        {kTexFormatARGB32, 0, 0, 2, 2, 2, 4, "Texture rectangle is out of bounds"},
        {kTexFormatARGB32, 0x7ffffff0, 0, 0x20, 1, 0, 0x20, "Texture rectangle is out of bounds"},
        {kTexFormatDXT1, 0, 0, 1, 1, 0, 1,
         "Unsupported image format - the texture needs to be either ARGB32, RGB24 or Alpha8"},
        {kTexFormatRGB565, 0, 0, 1, 1, 0, 1,
         "Unsupported image format - the texture needs to be either ARGB32, RGB24 or Alpha8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message ? c.message : "empty rectangle");
        TextureHolder texture = MakeTexture2D();
        ASSERT_TRUE(texture->InitTexture(8, 4, c.format, Texture2D::kMipmapMask, 1));
        const std::vector<uint8_t> before(texture->GetRawImageData(),
                                          texture->GetRawImageData() + texture->GetCompleteImageSize());

        // 64 entries exceed every row's count, so a row fails on the count it passes and not on
        // the real buffer. The value 0.5 marks entries that a refused read must leave alone.
        std::vector<ColorRGBAf> colors(64, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        LogCapture log;
        texture->SetPixels(c.x, c.y, c.width, c.height, c.colorCount, colors.data(), c.mip);
        const bool read = texture->GetPixels(c.x, c.y, c.width, c.height, c.mip, colors.data());
        if (c.message == nullptr)
        {
            EXPECT_TRUE(read);
            EXPECT_EQ(0u, log.Count()) << log.Dump();
        }
        else
        {
            // GetPixels is given no colour count, so the row offering 3 colours for a 2 x 2 block
            // is refused by SetPixels alone and logs once. In the other refused rows both calls
            // log the same text. The -1 x 2 row has the product -2, which its count of 4 exceeds,
            // so it expects 2 as well.
            EXPECT_EQ(c.colorCount >= c.width * c.height ? 2 : 1, log.CountExact(c.message, kError)) << log.Dump();
        }
        EXPECT_EQ(before, std::vector<uint8_t>(texture->GetRawImageData(),
                                               texture->GetRawImageData() + texture->GetCompleteImageSize()));
        // In the row with too few colours the read itself succeeds and overwrites the marker, so
        // it is left out here.
        if (c.message != nullptr && c.colorCount >= c.width * c.height)
        {
            EXPECT_EQ(0.5f, colors[0].r) << "a refused read writes nothing";
        }
    }
}

TEST(Texture2DPixels, UndefinedImageReadsWhite)
{
    // The texture is black, so white can only come from the fallback for an undefined image.
    TextureHolder texture = MakeFilledTexture(2, 2, kTexFormatRGB24, false, ColorRGBAf(0, 0, 0, 1));
    LogCapture log;
    ExpectColor(kWhite, texture->GetPixel(1, 0, 0), "GetPixel");
    ExpectColor(kWhite, texture->GetPixelBilinear(-1, 0, 0), "GetPixelBilinear");
    // With one image the valid index is 0, and both 1 and -1 fall outside. The bilinear read
    // reports under GetPixel's text, hence one message counted twice.
    EXPECT_EQ(2, log.CountExact("GetPixel called on an undefined image (valid values are 0 - 0", kError)) << log.Dump();
}

TEST(Texture2DPixels, BilinearReadWeighsTheFourNeighbours)
{
    TextureHolder texture = MakeCoordinateTexture(kTexWrapClamp);
    // u = 1.25 / 4 is a quarter of the way from column 1 to column 2.
    const ColorRGBAf c = texture->GetPixelBilinear(0, 1.25f / 4, 2.5f / 4);
    // Columns 1 and 2 weigh 0.75 and 0.25, so red is 0.75 * 1 + 0.25 * 2 = 1.25; rows 2 and 3
    // weigh half each, so green is 2.5. Texel x therefore sits at u = x / 4, with no half-texel
    // shift.
    ExpectColor(ColorRGBAf(1.25f / 255, 2.5f / 255, 0, 1), c, "inside");
    // Clamped at the right edge, repeated at the left.
    ExpectColor(ColorRGBAf(3 / 255.0f, 0, 0, 1), texture->GetPixelBilinear(0, 1.0f, 0), "clamped");
    texture->GetSettings().m_WrapMode = kTexWrapRepeat;
    // u * 4 = 3.5 lies midway between column 3 and, by repeating, column 0: (3 + 0) / 2 = 1.5.
    // Clamping would have used column 3 twice and given 3.
    ExpectColor(ColorRGBAf(1.5f / 255, 0, 0, 1), texture->GetPixelBilinear(0, 3.5f / 4, 0), "repeated");
}

TEST(Texture2DPixels, InitTextureBoundsAndFormats)
{
    struct Case
    {
        int width, height, format, imageCount;
        const char* message;
    };
    // The size limit is inclusive: 10000 passes and 10001 does not. A null message also stands for
    // the expected return value, true.
    const Case cases[] = {
        {10000, 1, kTexFormatAlpha8, 1, nullptr},
        {10001, 1, kTexFormatAlpha8, 1, "Texture has out of range widht / height"},
        {4, -1, kTexFormatAlpha8, 1, "Texture has out of range widht / height"},
        {4, 4, 13, 1, "TextureFormat is invalid!"},
        {4, 4, 0, 1, "TextureFormat is invalid!"},
        {4, 4, kTexFormatARGB32, 0, "Texture has an invalid image count"},
        // 10000 x 10000 float pixels twice over do not fit the stored sizes.
        {10000, 10000, kTexFormatARGBFloat, 2, "Texture has an invalid image count"},
    };
    for (const Case& c : cases)
    {
        // Starting from a red 2 x 2 texture gives a refused call something recognisable to leave
        // in place.
        TextureHolder texture = MakeFilledTexture(2, 2, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
        LogCapture log;
        EXPECT_EQ(c.message == nullptr, texture->InitTexture(c.width, c.height, c.format, 0, c.imageCount)) << c.width;
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.CountExact(c.message, kError)) << log.Dump();
            EXPECT_EQ(2, texture->GetDataWidth()) << "a refused size keeps the texture";
            EXPECT_EQ(1.0f, texture->GetPixel(0, 1, 1).r);
        }
    }
}

TEST(Texture2DPixels, ResizeRefusesCompressedFormatsAndDropsThePixels)
{
    TextureHolder texture = MakeFilledTexture(4, 4, kTexFormatARGB32, true, ColorRGBAf(1, 0, 0, 1));
    {
        LogCapture log;
        EXPECT_FALSE(texture->Resize(8, 8, kTexFormatDXT1, false));
        EXPECT_EQ(1, log.CountExact("Can't resize to a compressed texture format", kError)) << log.Dump();
        EXPECT_EQ(4, texture->GetDataWidth());
    }
    ASSERT_TRUE(texture->Resize(64, 64, kTexFormatRGB24, false));
    EXPECT_EQ(64, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_FALSE(texture->HasMipMap());
    // RGB24 stores no alpha and reads it as 1, so a cleared pixel is (0, 0, 0, 1). Red here would
    // mean that old pixels were carried over.
    ExpectColor(ColorRGBAf(0, 0, 0, 1), texture->GetPixel(0, 0, 0), "new pixels are cleared");

    ASSERT_TRUE(texture->Resize(16, 2));
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat()) << "the two-argument form keeps the format";
}

TEST(Texture2DPixels, RebuildMipMapFiltersEachLevelFromTheOneAbove)
{
    TextureHolder texture = MakeFilledTexture(4, 2, kTexFormatARGB32, true, ColorRGBAf(0, 0, 0, 1));
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
    texture->SetPixel(0, 1, 0, ColorRGBAf(1, 1, 1, 1));
    texture->SetPixel(0, 0, 1, ColorRGBAf(1, 1, 1, 1));
    texture->SetPixel(0, 1, 1, ColorRGBAf(1, 1, 1, 1));
    // The lower levels must be refreshed from the edited level 0 here. Columns 0 and 1 are white
    // in both rows, so 4 x 2 averages to the two texels 1 and 0, and those to a single 0.5. The
    // tolerance of 0.01 is needed because no byte is exactly 0.5: 128 / 255 is about 0.502.
    texture->UpdateImageData();
    ColorRGBAf level1[2];
    ASSERT_TRUE(texture->GetPixels(0, 0, 2, 1, 1, level1));
    EXPECT_NEAR(1.0f, level1[0].r, 0.01f);
    EXPECT_NEAR(0.0f, level1[1].r, 0.01f);
    ColorRGBAf level2;
    ASSERT_TRUE(texture->GetPixels(0, 0, 1, 1, 2, &level2));
    EXPECT_NEAR(0.5f, level2.r, 0.01f);
}

TEST(Texture2DPixels, EncodeToPNGReadsBackThroughTheDecoder)
{
    TextureHolder texture = MakeCoordinateTexture(kTexWrapRepeat);
    // The other texels are opaque, so this one shows whether alpha survives the round trip.
    texture->SetPixel(0, 3, 0, ColorRGBAf(1, 0, 0, 0.5f));
    std::vector<uint8_t> png;
    ASSERT_TRUE(texture->EncodeToPNG(png));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(0x89, png[0]);

    TextureHolder decoded = MakeTexture2D();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*decoded, png.data(), png.size()));
    ASSERT_EQ(4, decoded->GetDataWidth());
    ASSERT_EQ(4, decoded->GetDataHeight());
    // The texels differ from row to row, so an image that came back upside down would fail too:
    // (0, 0) has green 0 and (0, 3) has green 3.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ExpectColor(texture->GetPixel(0, x, y), decoded->GetPixel(0, x, y),
                        "texel " + std::to_string(x) + ", " + std::to_string(y));

    TextureHolder alpha = MakeFilledTexture(2, 2, kTexFormatAlpha8, false, kWhite);
    LogCapture log;
    std::vector<uint8_t> none;
    EXPECT_FALSE(alpha->EncodeToPNG(none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(1, log.CountExact("Unsupported image format - the texture needs to be ARGB32 or RGB24", kError))
        << log.Dump();
}

TEST(Texture2DPixels, ReadPixelsChecksImageAndFormatAndLeavesPixelsWithoutAScreen)
{
    TextureHolder texture = MakeFilledTexture(4, 4, kTexFormatARGB32, false, ColorRGBAf(0, 1, 0, 1));
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    LogCapture log;
    texture->ReadPixels(2, 0, 0, 4, 4, 0, 0, true, false);
    EXPECT_EQ(1, log.CountExact("ReadPixels called on undefined image 2 (valid values are 0 - 0", kError))
        << log.Dump();
    // Texel (0, 0) is red and (0, 3) is green, so flipping without having read anything would
    // bring green to (0, 0) and its red would be 0.
    texture->ReadPixels(0, 0, 0, 4, 4, 0, 0, true, true);
    EXPECT_EQ(1.0f, texture->GetPixel(0, 0, 0).r) << "nothing was read, so nothing is flipped";

    TextureHolder alpha = MakeFilledTexture(2, 2, kTexFormatAlpha8, false, kWhite);
    alpha->ReadPixels(0, 0, 0, 2, 2, 0, 0, false, false);
    // The same capture is still running, and a count of 1 also shows that the ARGB32 calls above
    // did not log this text.
    EXPECT_EQ(1, log.CountExact("Unsupported image format - the texture needs to be ARGB32 or RGB24", kError))
        << log.Dump();
}
