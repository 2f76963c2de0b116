// Decodes arbitrary bytes as DXT and PVRTC texture levels, directly and
// through the device's upload path (over a GL table that only reads what it
// is given). Every buffer is sized exactly, so AddressSanitizer catches any
// read past the level data or write past the destination; the checks below
// catch pixels written outside the rectangle the decoders promise.
//
// Input layout:
//   byte 0      format: index into kFormats (modulo its size)
//   byte 1      width - 1 (bits 0-6), bit 7: go through the upload path
//   byte 2      height - 1 (bits 0-6)
//   byte 3      destination width = width + (bits 0-3) - 8, at least 1;
//               destination height = height + (bits 4-7) - 8, at least 1;
//               for the upload path: the level count (bits 0-3) and the
//               master texture limit (bits 4-7)
//   data        the rest: the level data, exactly as long as the format
//               needs (inputs of another length are skipped)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

namespace
{
const int kFormats[] = {
    kTexFormatDXT1,        kTexFormatDXT3,       kTexFormatDXT5,        kTexFormatPVRTC_RGB2,
    kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4,
};
const uint32_t kSentinel = 0xA5C3E1F7;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template<typename F>
struct NoOpGL;

template<typename R, typename... A>
struct NoOpGL<R(GL_APIENTRY*)(A...)>
{
    static R GL_APIENTRY Call(A...) { return R(); }
};

volatile uint32_t gTouched;

// Reads every byte GL would read, so a short buffer shows up.
void GL_APIENTRY ReadTexImage2D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum format, GLenum,
                                const void* pixels)
{
    Check(format == GL_RGBA);
    const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
    uint32_t sum = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height) * 4; ++i)
        sum += bytes[i];
    gTouched = sum;
}

void GL_APIENTRY ReadCompressedTexImage2D(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei size,
                                          const void* data)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (GLsizei i = 0; i < size; ++i)
        sum += bytes[i];
    gTouched = sum;
}

GLFunctions MakeReadingTable()
{
    GLFunctions table = {};
#define TORVU_FUZZ_BIND(ret, name, params) table.name = &NoOpGL<decltype(table.name)>::Call;
    TORVU_GL_FOR_EACH_FUNCTION(TORVU_FUZZ_BIND)
#undef TORVU_FUZZ_BIND
    table.glTexImage2D = ReadTexImage2D;
    table.glCompressedTexImage2D = ReadCompressedTexImage2D;
    return table;
}

void DecodeDirectly(int format, int width, int height, int destinationWidth, int destinationHeight, const uint8_t* data,
                    size_t size)
{
    if (size != size_t(CalculateImageSize(width, height, format)))
        return;
    // An exact copy: the decoders read 32-bit words from an aligned block.
    std::unique_ptr<uint32_t[]> source(new uint32_t[(size + 3) / 4]);
    std::memcpy(source.get(), data, size);

    const size_t pixels = size_t(destinationWidth) * size_t(destinationHeight);
    std::unique_ptr<uint32_t[]> first(new uint32_t[pixels]);
    std::unique_ptr<uint32_t[]> second(new uint32_t[pixels]);
    std::fill(first.get(), first.get() + pixels, kSentinel);
    std::fill(second.get(), second.get() + pixels, kSentinel);
    DecompressNativeTextureFormat(format, width, height, source.get(), destinationWidth, destinationHeight,
                                  first.get());
    DecompressNativeTextureFormat(format, width, height, source.get(), destinationWidth, destinationHeight,
                                  second.get());
    Check(std::memcmp(first.get(), second.get(), pixels * 4) == 0);

    // DXT fills whole blocks, PVRTC exactly the level.
    const bool dxt = IsDXTTextureFormat(format);
    const int writtenWidth = std::min(destinationWidth, dxt ? (width + 3) / 4 * 4 : width);
    const int writtenHeight = std::min(destinationHeight, dxt ? (height + 3) / 4 * 4 : height);
    const bool opaque = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGB4;
    for (int y = 0; y < destinationHeight; ++y)
    {
        for (int x = 0; x < destinationWidth; ++x)
        {
            const uint32_t pixel = first[size_t(y) * destinationWidth + x];
            const bool inside = x < writtenWidth && y < writtenHeight;
            if (!inside)
            {
                Check(pixel == kSentinel);
                continue;
            }
            uint8_t rgba[4];
            std::memcpy(rgba, &pixel, 4);
            if (opaque)
                Check(rgba[3] == 255);
            if (format == kTexFormatDXT1)
                Check(rgba[3] == 255 || (rgba[3] == 0 && rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0));
        }
    }
}

void Upload(int format, int width, int height, int mipCount, int masterTextureLimit, const uint8_t* data, size_t size)
{
    size_t expected = 0;
    for (int level = 0, w = width, h = height; level < mipCount;
         ++level, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
        expected += size_t(CalculateImageSize(w, h, format));
    if (size != expected)
        return;
    static bool initialised = false;
    static GLFunctions table;
    if (!initialised)
    {
        table = MakeReadingTable();
        initialised = true;
    }
    ScopedGLFunctions scope(table);
    gGraphicsCaps.InitGLES();
    GfxDevice device;
    GfxDevice* previous = SetGfxDevice(&device);
    TextureUploadCapsGLES caps;
    caps.hasBGRA = true;
    caps.hasPVRTC = size > 0 && (data[0] & 1) != 0;
    SetTextureUploadCapsGLES(caps);
    std::vector<uint8_t> exact(data, data + size);
    UploadTexture2DGLES(1, kTexDim2D, exact.data(), width, height, format, mipCount, false, masterTextureLimit);
    SetGfxDevice(previous);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int width = (data[1] & 0x7F) + 1;
    const int height = (data[2] & 0x7F) + 1;
    const bool upload = (data[1] & 0x80) != 0;
    const uint8_t* level = data + 4;
    const size_t levelSize = size - 4;
    if (upload)
        Upload(format, width, height, std::max(data[3] & 15, 1), data[3] >> 4, level, levelSize);
    else
        DecodeDirectly(format, width, height, std::max(width + (data[3] & 15) - 8, 1),
                       std::max(height + (data[3] >> 4) - 8, 1), level, levelSize);
    return 0;
}
