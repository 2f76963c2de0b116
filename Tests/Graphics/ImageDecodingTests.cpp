/*
 * Checks decoding of PNG and JPEG data into an ImageDecodeBuffer and encoding of images to PNG.
 * Input files are built in memory by MakePng and MakeJpeg, decoded, and compared with expected
 * pixels. Files list their top row first while decoded images keep the bottom row first, so most
 * comparisons go through FilePixel, which flips y. The single-format loaders return false for data
 * they refuse, and the refusal tests check that the target's size stays as it was.
 * LoadMemoryBufferIntoTexture instead reports success and shows a built-in error image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Fixtures/Images/ImageFileFixtures.h"
#include "Runtime/Graphics/ImageDecodeBuffer.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Tests/TestSupport/TempFolder.h"

namespace image_decoding_tests
{
namespace
{
// Pixel (x, y) of a decoded image, y counted from the top as in the file.
const uint8_t* FilePixel(const ImageReference& image, int x, int y)
{
    // The decoders produce ARGB32 from PNG and RGB24 from JPEG, so 4 and 3 bytes per pixel cover
    // both.
    const int bytes = image.GetFormat() == kTexFormatARGB32 ? 4 : 3;
    return image.GetRowPtr(image.GetHeight() - 1 - y) + x * bytes;
}

struct PngCase
{
    const char* name;
    PngFixture fixture;
    std::vector<uint8_t> expectedARGB; // top row first
    // Allowed difference per byte; nonzero only where gamma correction rounds.
    int tolerance;
};

// Each case fills in the fixture fields it needs and leaves the others at their defaults. Expected
// pixels are always four bytes, alpha first, whatever the file's colour type.
std::vector<PngCase> PngCases()
{
    std::vector<PngCase> cases;
    {
        PngFixture f;
        f.width = 2;
        f.height = 2;
        f.colorType = 3; // palette
        f.bitDepth = 2;
        f.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        // Three alpha values for four palette entries: the list may be shorter than the palette.
        f.transparency = {255, 128, 0}; // the fourth entry stays opaque
        // Two bits per index, highest bits first, each row padded to a whole byte: 0x10 is 00 01
        // and 0xB0 is 10 11.
        f.rows = {0x10, 0xB0};          // indices 0 1 / 2 3
        cases.push_back(
            {"palette with transparency", f, {255, 255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255}, 0});
    }
    {
        PngFixture f;
        f.width = 8;
        f.colorType = 0; // grey
        f.bitDepth = 1;
        // 0xB1 is 10110001 in binary, one pixel per bit from the highest down.
        f.rows = {0xB1};
        std::vector<uint8_t> expected;
        for (int bit : {1, 0, 1, 1, 0, 0, 0, 1})
            expected.insert(expected.end(), {255, uint8_t(bit * 255), uint8_t(bit * 255), uint8_t(bit * 255)});
        cases.push_back({"one-bit grey", f, expected, 0});
    }
    {
        PngFixture f;
        f.width = 2;
        f.colorType = 4; // grey with alpha
        // Samples come in pairs of grey and alpha. The second pixel is fully transparent and must
        // still keep its grey of 90.
        f.rows = {10, 200, 90, 0};
        cases.push_back({"grey with alpha", f, {200, 10, 10, 10, 0, 90, 90, 90}, 0});
    }
    {
        PngFixture f;
        f.width = 2;
        f.rows = {1, 2, 3, 4, 5, 6};
        cases.push_back({"RGB", f, {255, 1, 2, 3, 255, 4, 5, 6}, 0});
    }
    {
        PngFixture f;
        f.colorType = 6; // RGBA
        f.bitDepth = 16;
        // Samples are stored high byte first and reduced to their high byte, so 0x1234 becomes
        // 0x12. Alpha 0xDEF0 moves to the front as 0xDE.
        f.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
        cases.push_back({"16-bit RGBA", f, {0xDE, 0x12, 0x56, 0x9A}, 0});
    }
    {
        PngFixture f;
        // Five by five is the smallest size at which all seven interlace passes contain pixels.
        f.width = 5;
        f.height = 5;
        f.interlaced = true;
        std::vector<uint8_t> expected;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
            {
                // Blue numbers the pixels 0 to 24, so a pixel put in the wrong place by an
                // interlace pass cannot match by chance.
                const uint8_t r = uint8_t(x * 40), g = uint8_t(y * 40), b = uint8_t(x + y * 5);
                f.rows.insert(f.rows.end(), {r, g, b});
                expected.insert(expected.end(), {255, r, g, b});
            }
        cases.push_back({"interlaced RGB", f, expected, 0});
    }
    {
        // A linear file (gamma 1) shown on a screen of gamma 2: 64 -> 255 * (64 / 255)^0.5.
        PngFixture f;
        f.colorType = 0;
        f.gamma = 1.0;
        f.rows = {64};
        // The formula gives 127.7, so a tolerance of 1 accepts rounding either way.
        cases.push_back({"gamma chunk", f, {255, 128, 128, 128}, 1});
    }
    return cases;
}

TEST(ImageDecoding, PngBecomesARGB32BottomRowFirst)
{
    for (const PngCase& c : PngCases())
    {
        const std::vector<uint8_t> file = MakePng(c.fixture);
        ASSERT_FALSE(file.empty()) << c.name;
        ImageDecodeBuffer target;
        ASSERT_TRUE(LoadPngIntoTexture(target, file.data(), file.size())) << c.name;
        const Image& image = target.GetImage();
        ASSERT_EQ(c.fixture.width, image.GetWidth()) << c.name;
        ASSERT_EQ(c.fixture.height, image.GetHeight()) << c.name;
        // The target format is the same for grey, palette and 16-bit files.
        ASSERT_EQ(kTexFormatARGB32, image.GetFormat()) << c.name;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                for (int k = 0; k < 4; ++k)
                {
                    // Expected bytes run in file order. In a 2-pixel-wide image, pixel (1, 1)
                    // starts at (1 * 2 + 1) * 4 = 12.
                    const int expected = c.expectedARGB[static_cast<size_t>((y * image.GetWidth() + x) * 4 + k)];
                    EXPECT_LE(std::abs(FilePixel(image, x, y)[k] - expected), c.tolerance)
                        << c.name << " at " << x << "," << y << " byte " << k;
                }
    }
}

TEST(ImageDecoding, PngReinitialisesOnlyATargetOfAnotherSizeOrFormat)
{
    PngFixture f;
    f.width = 100;
    f.height = 50;
    f.rows.assign(100 * 50 * 3, 7);
    const std::vector<uint8_t> file = MakePng(f);

    // Differs from the file in both size and format, and has mipmaps, a setting that must survive
    // the reinitialisation.
    ImageDecodeBuffer other(64, 64, kTexFormatRGBA32, true);
    ASSERT_TRUE(LoadPngIntoTexture(other, file.data(), file.size()));
    EXPECT_EQ(100, other.GetDataWidth());
    EXPECT_EQ(50, other.GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, other.GetTextureFormat());
    EXPECT_TRUE(other.HasMipMap());

    ImageDecodeBuffer same(100, 50, kTexFormatARGB32);
    // Remembers where the pixels live. An unchanged address after loading shows that a matching
    // target is filled in place.
    const uint8_t* block = same.GetImage().GetImageData();
    ASSERT_TRUE(LoadPngIntoTexture(same, file.data(), file.size()));
    EXPECT_EQ(block, same.GetImage().GetImageData());
    // The last pixel of the file, byte 3 being blue, proves that the reused block was really
    // written to the end.
    EXPECT_EQ(7, FilePixel(same.GetImage(), 99, 49)[3]);
}

std::vector<uint8_t> Repeated(int count, std::vector<uint8_t> pixel)
{
    std::vector<uint8_t> out;
    // The pixel may have any number of bytes, so the helper serves one, three and four components.
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

TEST(ImageDecoding, GreyJpegBecomesRGB24WithEqualChannels)
{
    // The arguments are width, height, number of components and the pixels, top row first.
    const std::vector<uint8_t> file = MakeJpeg(16, 8, 1, Repeated(16 * 8, {120}));
    ASSERT_FALSE(file.empty());
    ImageDecodeBuffer target;
    ASSERT_TRUE(LoadJpegIntoTexture(target, file.data(), file.size()));
    const Image& image = target.GetImage();
    ASSERT_EQ(kTexFormatRGB24, image.GetFormat());
    ASSERT_EQ(16, image.GetWidth());
    ASSERT_EQ(8, image.GetHeight());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint8_t* p = FilePixel(image, x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[0], p[2]);
            // JPEG is lossy, so the value may shift slightly, but the three channels must stay
            // equal to each other.
            EXPECT_NEAR(120, p[0], 2);
        }
}

TEST(ImageDecoding, ColourJpegKeepsItsTopRowOnTop)
{
    // Top half red, bottom half blue.
    std::vector<uint8_t> pixels = Repeated(16 * 8, {240, 20, 20});
    const std::vector<uint8_t> blue = Repeated(16 * 8, {20, 20, 240});
    pixels.insert(pixels.end(), blue.begin(), blue.end());
    const std::vector<uint8_t> file = MakeJpeg(16, 16, 3, pixels);
    // A smaller target with mipmaps: loading must enlarge it and keep the mipmap setting.
    ImageDecodeBuffer target(4, 4, kTexFormatRGB24, true);
    ASSERT_TRUE(LoadJpegIntoTexture(target, file.data(), file.size()));
    EXPECT_TRUE(target.HasMipMap());
    const Image& image = target.GetImage();
    ASSERT_EQ(16, image.GetHeight());
    // Row 15 is the top because rows count from the bottom. Both samples are taken at column 8 of
    // the outermost rows, as far from the colour edge as possible.
    const uint8_t* top = image.GetRowPtr(15) + 3 * 8;
    const uint8_t* bottom = image.GetRowPtr(0) + 3 * 8;
    EXPECT_NEAR(240, top[0], 6);
    EXPECT_NEAR(20, top[2], 6);
    EXPECT_NEAR(20, bottom[0], 6);
    EXPECT_NEAR(240, bottom[2], 6);
}

TEST(ImageDecoding, TruncatedJpegDecodesAsFarAsItGoes)
{
    // Noise, so that the scan data (not the tables) makes up most of the file.
    std::vector<uint8_t> pixels(32 * 32 * 3);
    // A fixed seed makes the noise, and so the file and the cut point, the same on each run.
    uint32_t state = 12345;
    for (uint8_t& p : pixels)
    {
        // Unsigned arithmetic wraps modulo 2^32, as this generator needs. The top byte is used
        // because the low bits of such a generator repeat after short periods.
        state = state * 1664525U + 1013904223U;
        p = static_cast<uint8_t>(state >> 24);
    }
    const std::vector<uint8_t> file = MakeJpeg(32, 32, 3, pixels);
    ImageDecodeBuffer whole;
    ASSERT_TRUE(LoadJpegIntoTexture(whole, file.data(), file.size()));

    // Keeps the first three quarters of the file, which cuts through the scan data and loses the
    // end marker.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(file.size() * 3 / 4));
    ImageDecodeBuffer truncated;
    // Missing data is not a failure: the load succeeds with the full declared size.
    ASSERT_TRUE(LoadJpegIntoTexture(truncated, cut.data(), cut.size()));
    ASSERT_EQ(32, truncated.GetDataWidth());
    ASSERT_EQ(32, truncated.GetDataHeight());
    // The first block row was all there, so it decodes as from the whole file.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(FilePixel(whole.GetImage(), 0, y), FilePixel(truncated.GetImage(), 0, y), 32 * 3))
            << "row " << y;
}

TEST(ImageDecoding, FourComponentJpegIsRefused)
{
    const std::vector<uint8_t> file = MakeJpeg(8, 8, 4, Repeated(64, {0, 0, 0, 0}));
    ASSERT_FALSE(file.empty());
    ImageDecodeBuffer target(2, 2, kTexFormatARGB32);
    EXPECT_FALSE(LoadJpegIntoTexture(target, file.data(), file.size()));
    // A refused file must not resize the target.
    EXPECT_EQ(2, target.GetDataWidth());
}

std::vector<uint8_t> HugeJpeg()
{
    std::vector<uint8_t> file = MakeJpeg(8, 8, 1, Repeated(64, {90}));
    // Baseline frame header: FF C0, length, precision, height, width.
    for (size_t i = 0; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0)
        {
            // Sizes are stored high byte first and 60000 is 0xEA60. Counted from the marker, bytes
            // 5 and 6 hold the height and bytes 7 and 8 the width.
            file[i + 5] = file[i + 7] = 0xEA; // 60000 x 60000
            file[i + 6] = file[i + 8] = 0x60;
            return file;
        }
    // An empty result means no baseline header was found. The size test asserts against this
    // before using the data.
    return {};
}

// Describes a PNG that declares its size but carries no pixel data, so large dimensions cost
// nothing to build.
PngFixture HugePngHeader(int width, int height)
{
    PngFixture f;
    f.width = width;
    f.height = height;
    f.headerOnly = true;
    return f;
}

TEST(ImageDecoding, HugeDeclaredSizesAreRefusedBeforeAnythingIsSized)
{
    const std::vector<uint8_t> jpeg = HugeJpeg();
    ASSERT_FALSE(jpeg.empty());
    ImageDecodeBuffer target(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(LoadJpegIntoTexture(target, jpeg.data(), jpeg.size()));
    EXPECT_EQ(2, target.GetDataWidth());

    // The second and third files have few pixels but one very long side, so each side is limited
    // on its own and not just the total area.
    for (const PngFixture& f : {HugePngHeader(20000, 20000), HugePngHeader(20000, 1), HugePngHeader(1, 10001)})
    {
        const std::vector<uint8_t> png = MakePng(f);
        ASSERT_FALSE(png.empty());
        EXPECT_FALSE(LoadPngIntoTexture(target, png.data(), png.size())) << f.width << "x" << f.height;
        // The same target is used for all files, so a single one that touched it would show here.
        EXPECT_EQ(2, target.GetDataWidth());
        EXPECT_EQ(kTexFormatRGBA32, target.GetTextureFormat());
    }
}

// Expects the 8 x 8 error image without mipmaps. The ASSERT checks leave just this helper when
// they fail, and they come first so that the row comparisons never read an image of another size.
void ExpectErrorImage(const ImageDecodeBuffer& target)
{
    const Image& image = target.GetImage();
    ASSERT_EQ(8, image.GetWidth());
    ASSERT_EQ(8, image.GetHeight());
    ASSERT_EQ(kTexFormatRGB24, image.GetFormat());
    EXPECT_FALSE(target.HasMipMap());
    // A row is 8 pixels of 3 bytes, 24 in all. The built-in image is stored bottom row first, like
    // a decoded one.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(image.GetRowPtr(y), kDummyErrorImage + y * 24, 24)) << "row " << y;
    // The dot of the question mark sits at the bottom, in red.
    const uint8_t red[3] = {255, 0, 0};
    // The offset 3 * 3 selects the fourth pixel of the bottom row.
    EXPECT_EQ(0, std::memcmp(image.GetRowPtr(0) + 3 * 3, red, 3));
}

TEST(ImageDecoding, DataNoDecoderTakesShowsTheErrorImage)
{
    const std::vector<uint8_t> cmyk = MakeJpeg(8, 8, 4, Repeated(64, {0, 0, 0, 0}));
    PngFixture plain;
    plain.rows = {1, 2, 3};
    std::vector<uint8_t> corruptPng = MakePng(plain);
    // The signature takes 8 bytes and the header chunk 25, so 40 bytes keep a valid header and
    // break off inside the next chunk.
    corruptPng.resize(40);
    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"short", {0x89, 'P', 'N', 'G', 0}}, {"empty", {}}, {"cut-off PNG", corruptPng}, {"CMYK JPEG", cmyk},
        {"huge JPEG", HugeJpeg()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Size, format and mipmaps all differ from the error image, so each has to be changed by
        // the call.
        ImageDecodeBuffer target(16, 16, kTexFormatARGB32, true);
        // The result is true although nothing could be decoded, because the error image counts as
        // loaded content.
        EXPECT_TRUE(LoadMemoryBufferIntoTexture(target, c.data.data(), c.data.size()));
        ExpectErrorImage(target);
        // One update per call, even when both decoders were tried first.
        EXPECT_EQ(1, target.GetUpdateCount());
    }
}

TEST(ImageDecoding, MemoryBufferTriesJpegThenPng)
{
    const std::vector<uint8_t> jpeg = MakeJpeg(4, 4, 1, Repeated(16, {50}));
    ImageDecodeBuffer fromJpeg;
    EXPECT_TRUE(LoadMemoryBufferIntoTexture(fromJpeg, jpeg.data(), jpeg.size()));
    // The format reveals which decoder took the data: RGB24 comes from JPEG, ARGB32 from PNG.
    EXPECT_EQ(kTexFormatRGB24, fromJpeg.GetTextureFormat());
    EXPECT_EQ(4, fromJpeg.GetDataWidth());
    EXPECT_EQ(1, fromJpeg.GetUpdateCount());

    PngFixture f;
    f.width = 3;
    // Three pixels of three bytes in a single row.
    f.rows.assign(9, 1);
    const std::vector<uint8_t> png = MakePng(f);
    ImageDecodeBuffer fromPng;
    EXPECT_TRUE(LoadMemoryBufferIntoTexture(fromPng, png.data(), png.size()));
    EXPECT_EQ(kTexFormatARGB32, fromPng.GetTextureFormat());
    EXPECT_EQ(3, fromPng.GetDataWidth());
    EXPECT_EQ(1, fromPng.GetUpdateCount());
}

TEST(ImageDecoding, PngRoundTripKeepsPixelsAndRowOrder)
{
    Image image(3, 2, kTexFormatRGBA32);
    // Gives the 24 bytes the distinct values 5 to 235, so swapped channels, pixels or rows are
    // noticed.
    for (int i = 0; i < 3 * 2 * 4; ++i)
        image.GetImageData()[i] = static_cast<uint8_t>(i * 10 + 5);
    // The leading byte is there to show that encoding appends. It is not part of the PNG and is
    // skipped when decoding.
    std::vector<uint8_t> bytes = {'x'};
    ASSERT_TRUE(ConvertImageToPNGBuffer(image, bytes));
    EXPECT_EQ('x', bytes[0]); // appended, not replaced

    ImageDecodeBuffer decoded;
    ASSERT_TRUE(LoadPngIntoTexture(decoded, bytes.data() + 1, bytes.size() - 1));
    const Image& back = decoded.GetImage();
    ASSERT_EQ(3, back.GetWidth());
    ASSERT_EQ(2, back.GetHeight());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // The same y is used on both sides: encoding flips the rows into file order and
            // decoding flips them back.
            const uint8_t* rgba = image.GetRowPtr(y) + x * 4;
            const uint8_t* argb = back.GetRowPtr(y) + x * 4;
            EXPECT_EQ(rgba[3], argb[0]);
            EXPECT_EQ(rgba[0], argb[1]);
            EXPECT_EQ(rgba[1], argb[2]);
            EXPECT_EQ(rgba[2], argb[3]);
        }
}

TEST(ImageDecoding, PngColourTypeFollowsTheImageFormat)
{
    // Adds up to 25, the position of the colour type byte inside the header chunk.
    const int kColourTypeOffset = 8 + 4 + 4 + 4 + 4 + 1; // signature, chunk length and name, width, height, depth
    // Colour type 2 is RGB and 6 is RGB with alpha, so formats that store alpha expect 6 and the
    // others 2.
    const int cases[][2] = {
        {kTexFormatAlpha8, 6}, {kTexFormatRGB565, 2},    {kTexFormatRGB24, 2},
        {kTexFormatARGB32, 6}, {kTexFormatARGBFloat, 6},
    };
    for (const auto& c : cases)
    {
        Image image(2, 2, c[0]);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ConvertImageToPNGBuffer(image, bytes)) << c[0];
        // Has to stop the test here, since the next line reads the byte at that offset.
        ASSERT_GT(bytes.size(), static_cast<size_t>(kColourTypeOffset));
        EXPECT_EQ(c[1], bytes[kColourTypeOffset]) << "format " << c[0];
    }

    // An alpha map keeps its alpha; the missing colour comes out white.
    Image alpha(1, 1, kTexFormatAlpha8);
    alpha.GetImageData()[0] = 77;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ConvertImageToPNGBuffer(alpha, bytes));
    ImageDecodeBuffer decoded;
    ASSERT_TRUE(LoadPngIntoTexture(decoded, bytes.data(), bytes.size()));
    // In ARGB32 order: the alpha of 77 first, then white.
    const uint8_t expected[4] = {77, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(decoded.GetImage().GetImageData(), expected, 4));
}

TEST(ImageDecoding, EncodingNothingAppendsNothing)
{
    std::vector<uint8_t> bytes = {1, 2};
    // A default ImageReference holds no pixels; the call reports failure and leaves the buffer's
    // contents alone.
    EXPECT_FALSE(ConvertImageToPNGBuffer(ImageReference(), bytes));
    EXPECT_EQ(2u, bytes.size());
}

TEST(ImageDecoding, PngFileHoldsTheEncodedImage)
{
    TempFolder folder("torvu-image");
    Image image(2, 1, kTexFormatRGB24);
    const uint8_t pixels[6] = {9, 8, 7, 6, 5, 4};
    std::memcpy(image.GetImageData(), pixels, 6);

    const std::string path = folder / "shot.png";
    ASSERT_TRUE(ConvertImageToPNGFile(image, path));
    // The file comes back as a string, which holds zero bytes as well, so its size is the full
    // file size.
    const std::string text = TempFolder::ReadFile(path);
    ImageDecodeBuffer decoded;
    ASSERT_TRUE(LoadPngIntoTexture(decoded, text.data(), text.size()));
    // The RGB24 source has no alpha, so each decoded pixel starts with 255.
    const uint8_t expected[8] = {255, 9, 8, 7, 255, 6, 5, 4};
    EXPECT_EQ(0, std::memcmp(decoded.GetImage().GetImageData(), expected, 8));

    // The folder "missing" does not exist and is not created, so writing fails and the result is
    // false.
    EXPECT_FALSE(ConvertImageToPNGFile(image, folder / "missing/shot.png"));
}
} // namespace

} // namespace image_decoding_tests
