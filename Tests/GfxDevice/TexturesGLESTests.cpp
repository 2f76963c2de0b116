/*
 * Checks what the GLES texture uploader hands to GL for each source format, mip chain and
 * capability set. The fixture swaps the two image upload entries of the GL table for captures that
 * log the call and keep a copy of the level's bytes. Tests build source data, upload it and
 * compare the captured levels: an equal pointer proves the level came straight from the source,
 * while converted or decoded levels are compared by content. Capabilities are global, so the
 * fixture sets them before each test and resets them after. The last tests check the extension
 * parser and the format table without a device.
 */
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

#include <cstring>
#include <vector>

namespace textures_gles_tests
{
namespace
{
// One level as GL received it, with a copy of its bytes (the uploader's
// scratch memory is gone once the upload returns).
struct UploadedLevel
{
    bool compressed;
    GLint level;
    GLint internalFormat;
    GLsizei width;
    GLsizei height;
    GLenum format;
    GLenum type;
    // Zero for uncompressed levels; format and type are zero for compressed ones.
    GLsizei imageSize;
    // Kept for comparison only: it may point into memory that is already freed.
    const void* pointer;
    std::vector<uint8_t> bytes;
};

// GL entries are plain function pointers and carry no fixture, so the captures reach the running
// test's list through this. It is null outside a test, and an upload then would crash.
std::vector<UploadedLevel>* gUploads = nullptr;

// Covers the format and type pairs these tests let through to GL, not the whole of GL.
int BytesPerPixel(GLenum format, GLenum type)
{
    // The type goes first: RGB565 arrives as GL_RGB, which the switch would count as 3 bytes and
    // so read past the source.
    if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT)
        return 2;
    switch (format)
    {
    case GL_ALPHA: return 1;
    case GL_RGB: return 3;
    // RGBA and BGRA both land here.
    default: return 4;
    }
}

// Stands in for glTexImage2D. The logged call leaves out the pixel pointer, so tests can compare
// it as fixed text.
void GL_APIENTRY CaptureTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                   GLint border, GLenum format, GLenum type, const void* pixels)
{
    RecordingGL::Current()->Record(
        GLCall("glTexImage2D", target, level, internalFormat, width, height, border, format, type));
    const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
    // Assumes rows without padding, which holds because the uploader sets the unpack alignment to
    // 1.
    const size_t size = size_t(width) * height * BytesPerPixel(format, type);
    gUploads->push_back(UploadedLevel{false, level, internalFormat, width, height, format, type, 0, pixels,
                                      std::vector<uint8_t>(bytes, bytes + size)});
}

// Stands in for glCompressedTexImage2D. The copy trusts imageSize, so the source must hold at
// least that many bytes from the level's start.
void GL_APIENTRY CaptureCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                             GLsizei height, GLint border, GLsizei imageSize, const void* data)
{
    RecordingGL::Current()->Record(
        GLCall("glCompressedTexImage2D", target, level, internalFormat, width, height, border, imageSize));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    gUploads->push_back(UploadedLevel{true, level, GLint(internalFormat), width, height, 0, 0, imageSize, data,
                                      std::vector<uint8_t>(bytes, bytes + imageSize)});
}

class TextureUpload : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        // The base builds the device first; only then are the two entries replaced and the list
        // connected.
        RecordedDeviceTest::SetUp();
        gGL.glTexImage2D = CaptureTexImage2D;
        gGL.glCompressedTexImage2D = CaptureCompressedTexImage2D;
        gUploads = &uploads;
        // The default for these tests is a context with BGRA but without PVRTC. Tests that need
        // another set replace the whole structure, so a fresh one with only hasPVRTC set has no
        // BGRA.
        TextureUploadCapsGLES caps;
        caps.hasBGRA = true;
        SetTextureUploadCapsGLES(caps);
    }

    void TearDown() override
    {
        // Disconnected before the base deletes the device, and the global capabilities are reset
        // so that no later test inherits them.
        gUploads = nullptr;
        ResetTextureUploadCapsGLES();
        RecordedDeviceTest::TearDown();
    }

    // Calls the uploader directly under the name 42, bypassing the device;
    // DeviceForwardsTwoDimensionalUploads covers the way through the device.
    void Upload(const std::vector<uint8_t>& data, int width, int height, int format, int mipCount = 1,
                int masterTextureLimit = 0, TextureDimension dim = kTexDim2D)
    {
        UploadTexture2DGLES(42, dim, data.data(), width, height, format, mipCount, false, masterTextureLimit);
    }

    // Builds levels packed back to back, the layout the uploader walks. Each side halves but stops
    // at 1, and each level takes its CalculateImageSize, padding included.
    static std::vector<uint8_t> MipChain(int width, int height, int format, int mipCount)
    {
        size_t size = 0;
        for (int i = 0; i < mipCount; ++i)
            size += CalculateImageSize(std::max(width >> i, 1), std::max(height >> i, 1), format);
        std::vector<uint8_t> data(size);
        // Gives 1, 8, 15 and so on. As 7 is odd, no value repeats within 256 bytes, so a shifted
        // copy does not pass for the right one.
        for (size_t i = 0; i < size; ++i)
            data[i] = uint8_t(i * 7 + 1);
        return data;
    }

    std::vector<UploadedLevel> uploads;
};

// A 4 x 4 DXT1 block of one colour (index 0 everywhere).
void PutSolidDXT1Block(uint8_t* block, uint16_t color565)
{
    // Clearing the block sets all indices to 0, which selects the first end point, so only that
    // colour has to be written, low byte first.
    std::memset(block, 0, 8);
    block[0] = uint8_t(color565);
    block[1] = uint8_t(color565 >> 8);
}
} // namespace

TEST_F(TextureUpload, FormatsGLTakesAsTheyAreGoStraightFromTheTexturesMemory)
{
    const struct
    {
        int format;
        GLint internalFormat;
        GLenum glFormat;
        GLenum type;
    } cases[] = {
        {kTexFormatAlpha8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
        {kTexFormatRGB24, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
        {kTexFormatRGBA32, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatRGB565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    };
    for (const auto& c : cases)
    {
        // All cases share one fixture, so levels of the previous case must go before the count is
        // checked.
        uploads.clear();
        const std::vector<uint8_t> data = MipChain(8, 4, c.format, 1);
        Upload(data, 8, 4, c.format);
        ASSERT_EQ(uploads.size(), 1u) << c.format;
        const UploadedLevel& level = uploads[0];
        EXPECT_EQ(level.internalFormat, c.internalFormat) << c.format;
        EXPECT_EQ(level.format, c.glFormat) << c.format;
        EXPECT_EQ(level.type, c.type) << c.format;
        EXPECT_EQ(level.width, 8);
        EXPECT_EQ(level.height, 4);
        EXPECT_EQ(level.level, 0);
        // The same address means no conversion and no scratch copy took place.
        EXPECT_EQ(level.pointer, static_cast<const void*>(data.data())) << c.format;
    }
}

TEST_F(TextureUpload, BindsTheNameOnUnitZeroWithByteAlignment)
{
    const std::vector<uint8_t> data = MipChain(2, 2, kTexFormatRGBA32, 1);
    Upload(data, 2, 2, kTexFormatRGBA32);
    // The whole log is compared, so order counts and any extra call fails. The alignment has to be
    // set before the image: with GL's default of 4, rows whose length is not a multiple of 4 would
    // be read with padding.
    EXPECT_EQ(gl.Calls(), (std::vector<std::string>{
                              GLCall("glActiveTexture", GL_TEXTURE0),
                              GLCall("glEnable", GL_TEXTURE_2D),
                              GLCall("glBindTexture", GL_TEXTURE_2D, 42),
                              GLCall("glPixelStorei", GL_UNPACK_ALIGNMENT, 1),
                              GLCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE),
                          }))
        << gl.Dump();
}

TEST_F(TextureUpload, ARGB32IsByteReversedForBGRA)
{
    // The bytes are A, R, G, B. Reversing 10, 20, 30, 40 gives 40, 30, 20, 10, which is B, G, R,
    // A.
    const std::vector<uint8_t> data = {10, 20, 30, 40, 1, 2, 3, 4};
    Upload(data, 2, 1, kTexFormatARGB32);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].internalFormat, GL_RGBA);
    EXPECT_EQ(uploads[0].format, GLenum(GL_BGRA_EXT));
    EXPECT_EQ(uploads[0].bytes, (std::vector<uint8_t>{40, 30, 20, 10, 4, 3, 2, 1}));
    // The source is const, so the swapped bytes have to be somewhere else.
    EXPECT_NE(uploads[0].pointer, static_cast<const void*>(data.data()));
}

TEST_F(TextureUpload, ARGB32BecomesRGBAWithoutTheBGRAExtension)
{
    // Replaces the fixture's capabilities with none at all.
    SetTextureUploadCapsGLES(TextureUploadCapsGLES());
    const std::vector<uint8_t> data = {10, 20, 30, 40};
    Upload(data, 1, 1, kTexFormatARGB32);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].format, GLenum(GL_RGBA));
    // Here alpha moves from the front to the back and the colours keep their order.
    EXPECT_EQ(uploads[0].bytes, (std::vector<uint8_t>{20, 30, 40, 10}));
}

TEST_F(TextureUpload, ARGB4444ExpandsEachNibbleToAFullByte)
{
    // Low byte: green 2, blue 1. High byte: alpha 15, red 3.
    const std::vector<uint8_t> data = {0x21, 0xF3, 0x00, 0x00};
    Upload(data, 2, 1, kTexFormatARGB4444);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].format, GLenum(GL_BGRA_EXT));
    // A nibble is multiplied by 17, so 1, 2, 3 and 15 become 17, 34, 51 and 255, stored as B, G,
    // R, A. Full alpha therefore stays full and zero stays zero.
    EXPECT_EQ(uploads[0].bytes, (std::vector<uint8_t>{17, 34, 51, 255, 0, 0, 0, 0}));
}

TEST_F(TextureUpload, PVRTCGoesUpCompressedWhenTheContextTakesIt)
{
    TextureUploadCapsGLES caps;
    caps.hasPVRTC = true;
    SetTextureUploadCapsGLES(caps);
    // 16 x 8 at 4 bpp is 128 pixels, or 64 bytes, and 32 x 8 at 2 bpp is also 64. The other two
    // are below the minimum size and take 32.
    const struct
    {
        int format, width, height;
        GLint internalFormat;
        GLsizei size;
    } cases[] = {
        {kTexFormatPVRTC_RGBA4, 4, 4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 32},
        {kTexFormatPVRTC_RGB4, 16, 8, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 64},
        {kTexFormatPVRTC_RGB2, 8, 8, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 32},
        {kTexFormatPVRTC_RGBA2, 32, 8, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 64},
    };
    for (const auto& c : cases)
    {
        uploads.clear();
        const std::vector<uint8_t> data = MipChain(c.width, c.height, c.format, 1);
        Upload(data, c.width, c.height, c.format);
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_TRUE(uploads[0].compressed);
        EXPECT_EQ(uploads[0].internalFormat, c.internalFormat) << c.format;
        EXPECT_EQ(uploads[0].imageSize, c.size) << c.format << " " << c.width << "x" << c.height;
        EXPECT_EQ(uploads[0].pointer, static_cast<const void*>(data.data()));

        int internalFormat = 0;
        int size = 0;
        // The size helper has to agree with what the uploader really passed to GL.
        GetCompressedTextureFormat(c.format, c.width, c.height, &internalFormat, &size);
        EXPECT_EQ(internalFormat, c.internalFormat);
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(TextureUpload, PVRTCMipLevelsAdvanceByTheirPaddedSize)
{
    TextureUploadCapsGLES caps;
    caps.hasPVRTC = true;
    SetTextureUploadCapsGLES(caps);
    const std::vector<uint8_t> data = MipChain(16, 16, kTexFormatPVRTC_RGBA4, 3);
    Upload(data, 16, 16, kTexFormatPVRTC_RGBA4, 3);
    ASSERT_EQ(uploads.size(), 3u);
    // 16 x 16 takes 128 bytes and 8 x 8 takes 32. The 4 x 4 level is padded to 8 x 8 and also
    // takes 32, not 8. A level size computed without the padding would be too small for GL.
    const GLsizei sizes[3] = {128, 32, 32};
    const size_t offsets[3] = {0, 128, 160};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(uploads[i].level, i);
        EXPECT_EQ(uploads[i].width, 16 >> i);
        EXPECT_EQ(uploads[i].imageSize, sizes[i]);
        EXPECT_EQ(uploads[i].pointer, static_cast<const void*>(data.data() + offsets[i]));
    }
}

TEST_F(TextureUpload, PVRTCIsDecodedWhenTheContextCannotTakeIt)
{
    // Four blocks of opaque white B, modulation "all B".
    std::vector<uint8_t> data(32);
    // A 4 x 4 image still needs four blocks because of the minimum size. Bytes 0-3 are the
    // modulation, 4-5 an opaque black A and 6-7 an opaque white B, low byte first.
    for (int block = 0; block < 4; ++block)
    {
        std::memset(&data[block * 8], 0xFF, 4);
        data[block * 8 + 4] = 0x00;
        data[block * 8 + 5] = 0x80;
        data[block * 8 + 6] = 0xFF;
        data[block * 8 + 7] = 0xFF;
    }
    Upload(data, 4, 4, kTexFormatPVRTC_RGB4);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(uploads[0].compressed);
    EXPECT_EQ(uploads[0].width, 4);
    EXPECT_EQ(uploads[0].height, 4);
    EXPECT_EQ(uploads[0].format, GLenum(GL_RGBA));
    // White with full alpha in all 16 pixels; any share of the black A would show.
    EXPECT_EQ(uploads[0].bytes, std::vector<uint8_t>(4 * 4 * 4, 255));
}

TEST_F(TextureUpload, MasterTextureLimitSkipsTheLargestLevels)
{
    // A negative limit counts as 0, and one beyond the chain still leaves the smallest level, so 9
    // acts like 4.
    const struct
    {
        int limit;
        std::vector<int> sourceLevels;
    } cases[] = {
        {0, {0, 1, 2, 3, 4}}, {-3, {0, 1, 2, 3, 4}}, {2, {2, 3, 4}}, {4, {4}}, {9, {4}},
    };
    const std::vector<uint8_t> data = MipChain(16, 16, kTexFormatRGBA32, 5);
    // Running sums of the RGBA32 level sizes 1024, 256, 64 and 16.
    const size_t offsets[5] = {0, 1024, 1280, 1344, 1360};
    for (const auto& c : cases)
    {
        uploads.clear();
        Upload(data, 16, 16, kTexFormatRGBA32, 5, c.limit);
        ASSERT_EQ(uploads.size(), c.sourceLevels.size()) << c.limit;
        for (size_t i = 0; i < uploads.size(); ++i)
        {
            const int source = c.sourceLevels[i];
            // GL levels are numbered from 0 again after the skip: with limit 2, the 4 x 4 source
            // level at offset 1280 becomes level 0.
            EXPECT_EQ(uploads[i].level, GLint(i)) << c.limit;
            EXPECT_EQ(uploads[i].width, 16 >> source) << c.limit;
            EXPECT_EQ(uploads[i].height, 16 >> source) << c.limit;
            EXPECT_EQ(uploads[i].pointer, static_cast<const void*>(data.data() + offsets[source])) << c.limit;
        }
    }
}

TEST_F(TextureUpload, NonSquareLevelsStopHalvingAtOne)
{
    const std::vector<uint8_t> data = MipChain(8, 2, kTexFormatRGB24, 4);
    Upload(data, 8, 2, kTexFormatRGB24, 4);
    ASSERT_EQ(uploads.size(), 4u);
    const int sizes[4][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    // At 3 bytes a pixel the levels take 48, 12, 6 and 3 bytes. The height reaches 1 at the second
    // level and must stay there, or the later levels would have no size.
    const size_t offsets[4] = {0, 48, 60, 66};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(uploads[i].width, sizes[i][0]);
        EXPECT_EQ(uploads[i].height, sizes[i][1]);
        EXPECT_EQ(uploads[i].pointer, static_cast<const void*>(data.data() + offsets[i]));
    }
}

TEST_F(TextureUpload, RefusalsAreLoggedAndSendNothing)
{
    const struct
    {
        int width, height;
        TextureDimension dim;
        const char* message;
    } cases[] = {
        {1025, 4, kTexDim2D, "Texture is too big!"},
        {4, 1025, kTexDim2D, "Texture is too big!"},
        {4, 4, kTexDimCUBE, "Incorrect texture dimension!"},
        {4, 4, kTexDim3D, "Incorrect texture dimension!"},
    };
    // Large enough for either 1025-pixel case, so a missing size check shows as a failed
    // expectation and not as a read past the data.
    const std::vector<uint8_t> data(1025 * 4 * 4);
    for (const auto& c : cases)
    {
        gl.Clear();
        LogCapture log;
        Upload(data, c.width, c.height, kTexFormatRGBA32, 1, 0, c.dim);
        EXPECT_EQ(log.CountExact(c.message, kError), 1) << log.Dump();
        // Together with the line above: the one message is the expected one, and nothing else was
        // logged.
        EXPECT_EQ(log.Count(), 1u) << log.Dump();
        // The refusal comes before the texture is even bound, so GL state stays as it was.
        EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
    }
    // 1024 is the largest size taken.
    LogCapture log;
    Upload(std::vector<uint8_t>(1024 * 4), 1024, 1, kTexFormatAlpha8);
    EXPECT_EQ(log.Count(), 0u);
    // The list is not cleared after the loop, so a count of one also shows that the refused
    // uploads reached no capture.
    EXPECT_EQ(uploads.size(), 1u);
}

TEST_F(TextureUpload, FormatsWithoutAGLFormatStopAtTheFirstLevel)
{
    for (int format : {int(kTexFormatRGB24Raw), int(kTexFormatAlpha16), int(kTexFormatARGBFloat)})
    {
        LogCapture log;
        const std::vector<uint8_t> data = MipChain(4, 4, format, 3);
        Upload(data, 4, 4, format, 3);
        // Three levels are supplied but the message comes once, so the loop ends at the first
        // level and does not go on to fail at each.
        EXPECT_EQ(log.CountExact("Format not supported!", kError), 1) << format;
        EXPECT_TRUE(uploads.empty()) << format;
    }
}

TEST_F(TextureUpload, DXTLevelsAreDecodedAtTheirOwnSize)
{
    // 8 x 8 with four levels: 4 blocks, then 1, 1, 1. Each level its own colour.
    const uint16_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const uint8_t expected[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> data(7 * 8);
    // Blocks 0-3 form the 8 x 8 level and take colour 0; blocks 4, 5 and 6 are the smaller levels
    // and take colours 1, 2 and 3. A level read from the wrong offset shows up as the wrong
    // colour.
    for (int block = 0; block < 7; ++block)
        PutSolidDXT1Block(&data[block * 8], colors[block < 4 ? 0 : block - 3]);

    // The decoder prints one line per level to standard output, which serves here as a count of
    // the decodes.
    StdoutCapture out;
    Upload(data, 8, 8, kTexFormatDXT1, 4);
    const std::string printed = out.Stop();

    EXPECT_EQ(printed, "decompressing DXT\ndecompressing DXT\ndecompressing DXT\ndecompressing DXT\n");
    ASSERT_EQ(uploads.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        const int size = 8 >> i;
        EXPECT_EQ(uploads[i].level, i);
        EXPECT_EQ(uploads[i].width, size);
        EXPECT_EQ(uploads[i].height, size);
        EXPECT_EQ(uploads[i].internalFormat, GL_RGBA);
        EXPECT_EQ(uploads[i].format, GLenum(GL_RGBA));
        // The 2 x 2 and 1 x 1 levels are stored as whole blocks but go up as 16 and 4 bytes.
        // Asserted, as the loop below indexes by this size.
        ASSERT_EQ(uploads[i].bytes.size(), size_t(size * size * 4));
        for (int p = 0; p < size * size; ++p)
            ASSERT_EQ(std::memcmp(&uploads[i].bytes[p * 4], expected[i], 4), 0) << "level " << i << " pixel " << p;
    }
}

TEST_F(TextureUpload, DXT5IsUploadedInDecodedByteOrder)
{
    // Alpha end points 200 and 100, index 0 everywhere; colour red.
    std::vector<uint8_t> data(16, 0);
    data[0] = 200;
    data[1] = 100;
    // The colour half starts at byte 8; 0xF800, low byte first, is pure red in RGB565. Its index
    // bytes stay zero and select this first end point.
    data[8] = 0x00;
    data[9] = 0xF8;
    StdoutCapture out;
    Upload(data, 4, 4, kTexFormatDXT5);
    const std::string printed = out.Stop();
    EXPECT_EQ(printed.find("swapping DXT channels"), std::string::npos);
    ASSERT_EQ(uploads.size(), 1u);
    // R, G, B, A, although the fixture's context has BGRA. Alpha is the first end point, 200.
    EXPECT_EQ(std::vector<uint8_t>(uploads[0].bytes.begin(), uploads[0].bytes.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 200}));
}

TEST_F(TextureUpload, DeviceForwardsTwoDimensionalUploads)
{
    const std::vector<uint8_t> data = MipChain(4, 4, kTexFormatRGBA32, 1);
    // The name 7 differs from the helper's 42, so the bind shows that the device passed its own
    // argument on.
    device->UploadTexture2D(7, kTexDim2D, data.data(), 4, 4, kTexFormatRGBA32, 1, false, 0);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(gl.Count(GLCall("glBindTexture", GL_TEXTURE_2D, 7)), 1);
}

TEST(TextureUploadCaps, ReadFromWholeExtensionNames)
{
    // Names count only as whole words: pvrtc2 and the name ending in _not contain a known name and
    // must not match. BGRA is accepted with the EXT, APPLE or IMG prefix, and a trailing space
    // does no harm.
    const struct
    {
        const char* extensions;
        bool bgra, pvrtc;
    } cases[] = {
        {"", false, false},
        {"GL_EXT_texture_format_BGRA8888", true, false},
        {"GL_OES_x GL_APPLE_texture_format_BGRA8888 GL_IMG_texture_compression_pvrtc", true, true},
        {"GL_IMG_texture_compression_pvrtc2 GL_EXT_texture_format_BGRA8888_not", false, false},
        {"GL_IMG_texture_format_BGRA8888 ", true, false},
    };
    for (const auto& c : cases)
    {
        const TextureUploadCapsGLES caps = ParseTextureUploadCapsGLES(c.extensions);
        EXPECT_EQ(caps.hasBGRA, c.bgra) << c.extensions;
        EXPECT_EQ(caps.hasPVRTC, c.pvrtc) << c.extensions;
    }
    // A null string is accepted and means no extensions.
    EXPECT_FALSE(ParseTextureUploadCapsGLES(nullptr).hasBGRA);
}

TEST(TextureFormatGLES, TableRows)
{
    EXPECT_EQ(GetTextureFormatGLES(kTexFormatARGB32).format, GL_BGRA_EXT);
    EXPECT_EQ(GetTextureFormatGLES(kTexFormatARGB4444).internalFormat, GL_RGBA);
    // An internal format of -1 marks a format GL cannot take directly, even where the row still
    // names a type.
    EXPECT_EQ(GetTextureFormatGLES(kTexFormatAlpha16).internalFormat, -1);
    EXPECT_EQ(GetTextureFormatGLES(kTexFormatAlpha16).type, GL_UNSIGNED_SHORT);
    EXPECT_EQ(GetTextureFormatGLES(kTexFormatPVRTC_RGBA2).internalFormat, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG);
    EXPECT_EQ(GetTextureFormatGLES(kTexFormatDXT1).internalFormat, -1);
    // 0 and 13 lie just outside the first run of valid codes and also answer -1.
    EXPECT_EQ(GetTextureFormatGLES(0).internalFormat, -1);
    EXPECT_EQ(GetTextureFormatGLES(13).internalFormat, -1);
}

} // namespace textures_gles_tests
