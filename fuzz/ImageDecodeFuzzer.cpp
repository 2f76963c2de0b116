// Decodes arbitrary bytes as an image file the way scripts and the loaders do,
// through LoadMemoryBufferIntoTexture: into a fresh ImageDecodeBuffer, again
// into the same buffer (now of the right size, so nothing is reallocated),
// and into Texture2D objects with and without mip maps. Whatever the bytes,
// every target must end up with a valid image: the decoded one (ARGB32 from
// PNG, RGB24 from JPEG) or the 8 x 8 error picture, and all targets must hold
// the same pixels.
//
// The seeds in fuzz/seeds/ImageDecodeFuzzer were written by this program's
// seed mode, with the PNG and JPEG fixtures of the image tests:
//   TORVU_WRITE_IMAGE_DECODE_SEEDS=fuzz/seeds/ImageDecodeFuzzer build-fuzz/fuzz/ImageDecodeFuzzer

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Fixtures/Images/ImageFileFixtures.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecodeBuffer.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// Files may claim up to kMaxImageSide squared; a claim that large only costs
// time (the decoders refuse the data soon after), so the fuzzer looks at the
// claim first and gives the texture paths only images of a sensible size.
const int64_t kMaxFuzzedPixels = 512 * 512;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Records the size a decoder asks for and refuses it, so nothing is allocated.
class SizeProbe : public ImageDecodeTarget
{
public:
    int GetDataWidth() const override { return 0; }
    int GetDataHeight() const override { return 0; }
    int GetTextureFormat() const override { return 0; }
    bool HasMipMap() const override { return false; }
    bool InitTexture(int width, int height, int, int, int) override
    {
        if (!m_Asked)
            m_Pixels = int64_t(width) * int64_t(height);
        m_Asked = true;
        return false;
    }
    bool GetWriteImageReference(ImageReference*, int, int) override { return false; }
    void UpdateImageData() override {}

    bool m_Asked = false;
    int64_t m_Pixels = 0;
};

bool IsErrorImage(const ImageReference& image)
{
    if (image.GetWidth() != 8 || image.GetHeight() != 8 || image.GetFormat() != kTexFormatRGB24)
        return false;
    for (int y = 0; y < 8; ++y)
    {
        if (std::memcmp(image.GetRowPtr(y), kDummyErrorImage + y * 8 * 3, 8 * 3) != 0)
            return false;
    }
    return true;
}

bool SamePixels(const ImageReference& a, const ImageReference& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetFormat() != b.GetFormat())
        return false;
    const size_t rowBytes = size_t(a.GetWidth()) * (a.GetFormat() == kTexFormatARGB32 ? 4 : 3);
    for (int y = 0; y < a.GetHeight(); ++y)
    {
        if (std::memcmp(a.GetRowPtr(y), b.GetRowPtr(y), rowBytes) != 0)
            return false;
    }
    return true;
}

void CheckDecoded(const ImageReference& image)
{
    Check(image.IsValidImage());
    Check(image.GetWidth() >= 1 && image.GetWidth() <= kMaxImageSide);
    Check(image.GetHeight() >= 1 && image.GetHeight() <= kMaxImageSide);
    Check(image.GetFormat() == kTexFormatARGB32 || image.GetFormat() == kTexFormatRGB24);
}

void DecodeIntoTexture(const uint8_t* data, size_t size, bool mipMaps, int initialFormat,
                       const ImageReference& expected, bool errorImage)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->InitTexture(8, 8, initialFormat, mipMaps ? Texture2D::kMipmapMask : 0, 1);
    Check(LoadMemoryBufferIntoTexture(*texture, data, size));
    Check(texture->GetDataWidth() == expected.GetWidth() && texture->GetDataHeight() == expected.GetHeight());
    Check(texture->GetTextureFormat() == expected.GetFormat());
    // The error picture is made without mip maps.
    const bool chain = mipMaps && !errorImage;
    Check(texture->HasMipMap() == chain);
    Check(texture->GetImageCount() == 1);
    ImageReference level0;
    Check(texture->GetWriteImageReference(&level0, 0, 0));
    Check(SamePixels(level0, expected));
    if (chain)
    {
        // The chain was rebuilt from level 0 down to 1 x 1.
        const int levels = texture->CountDataMipmaps();
        ImageReference last;
        Check(texture->GetWriteImageReference(&last, 0, levels - 1));
        Check(last.GetWidth() == 1 && last.GetHeight() == 1);
    }
    DestroyObject(texture);
}

void WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || bytes.empty())
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        if (file != nullptr)
            std::fclose(file);
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<uint8_t> Gradient(int width, int height, int components)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                pixels.push_back(uint8_t((x * 37 + y * 11 + c * 80) & 0xFF));
    return pixels;
}

void WriteSeeds(const std::string& folder)
{
    {
        PngFixture f;
        f.width = 5;
        f.height = 3;
        f.colorType = 3; // palette
        f.bitDepth = 2;
        f.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        f.transparency = {255, 128, 0};
        f.rows = {0x1B, 0x40, 0xE4, 0x00, 0x55, 0xC0};
        WriteSeed(folder, "png-palette-2bit-transparency", MakePng(f));
    }
    {
        PngFixture f;
        f.width = 9;
        f.height = 2;
        f.colorType = 0; // grey
        f.bitDepth = 1;
        f.rows = {0xB1, 0x80, 0x4E, 0x00};
        WriteSeed(folder, "png-grey-1bit", MakePng(f));
    }
    {
        PngFixture f;
        f.width = 4;
        f.height = 4;
        f.colorType = 4; // grey with alpha
        f.gamma = 0.45455;
        f.rows = Gradient(4, 4, 2);
        WriteSeed(folder, "png-grey-alpha-gamma", MakePng(f));
    }
    {
        PngFixture f;
        f.width = 3;
        f.height = 2;
        f.colorType = 6; // RGBA
        f.bitDepth = 16;
        f.rows = Gradient(3, 2, 8);
        WriteSeed(folder, "png-rgba-16bit", MakePng(f));
    }
    {
        PngFixture f;
        f.width = 11;
        f.height = 9;
        f.colorType = 2; // RGB
        f.interlaced = true;
        f.rows = Gradient(11, 9, 3);
        WriteSeed(folder, "png-rgb-interlaced", MakePng(f));
    }
    {
        PngFixture f;
        f.width = 2;
        f.height = 2;
        f.colorType = 2;
        f.transparency = {0}; // black is the transparent colour
        f.rows = {0, 0, 0, 10, 20, 30, 40, 50, 60, 0, 0, 0};
        WriteSeed(folder, "png-rgb-transparent-colour", MakePng(f));
    }
    {
        PngFixture f;
        f.width = 64;
        f.height = 64;
        f.headerOnly = true;
        WriteSeed(folder, "png-truncated-after-header", MakePng(f));
    }
    WriteSeed(folder, "jpeg-grey", MakeJpeg(16, 8, 1, Gradient(16, 8, 1), 75));
    WriteSeed(folder, "jpeg-rgb", MakeJpeg(13, 10, 3, Gradient(13, 10, 3), 80));
    {
        std::vector<uint8_t> cut = MakeJpeg(32, 32, 3, Gradient(32, 32, 3), 90);
        cut.resize(cut.size() / 2);
        WriteSeed(folder, "jpeg-truncated", cut);
    }
    WriteSeed(folder, "not-an-image", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses}, kObjectModelRunning);

    if (const char* seeds = std::getenv("TORVU_WRITE_IMAGE_DECODE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }

    // Textures log what they refuse to standard output; libFuzzer reports on
    // standard error.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
    {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SizeProbe probe;
    LoadMemoryBufferIntoTexture(probe, data, size);
    Check(probe.m_Asked);
    if (probe.m_Pixels > kMaxFuzzedPixels)
        return 0;

    ImageDecodeBuffer buffer;
    Check(LoadMemoryBufferIntoTexture(buffer, data, size));
    Check(buffer.GetUpdateCount() == 1);
    const Image& decoded = buffer.GetImage();
    CheckDecoded(decoded);
    const bool errorImage = IsErrorImage(decoded);
    if (!errorImage)
        Check(decoded.GetFormat() ==
              (size >= 2 && data[0] == 0xFF && data[1] == 0xD8 ? kTexFormatRGB24 : kTexFormatARGB32));

    // Decoding again into the same, now matching, buffer gives the same pixels.
    Image first(decoded.GetWidth(), decoded.GetHeight(), decoded.GetFormat());
    first.BlitImage(decoded, ImageReference::BLIT_COPY);
    Check(LoadMemoryBufferIntoTexture(buffer, data, size));
    Check(SamePixels(buffer.GetImage(), first));

    DecodeIntoTexture(data, size, false, kTexFormatRGB24, first, errorImage);
    DecodeIntoTexture(data, size, true, kTexFormatARGB32, first, errorImage);
    return 0;
}
