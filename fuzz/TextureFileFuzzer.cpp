// Opens arbitrary bytes as a serialized file and reads every texture object in
// it (Texture2D, Cubemap, Texture3D, TextureRect) through
// SerializedFile::ReadObject, streamed when the stored tree is the class's own
// and safe otherwise, then uses what was read as a loaded level would: wakes
// it (no device exists, so uploads reach nothing but the device copies are
// built), reads pixels and extracts every image. A texture whose stored sizes
// disagree must come out empty; one that was taken must hold as many bytes as
// its size, format and image count say.
//
// The seeds in fuzz/seeds/TextureFileFuzzer were written by this program's
// seed mode, with the engine's serialized-file writer:
//   TORVU_WRITE_TEXTURE_FILE_SEEDS=fuzz/seeds/TextureFileFuzzer build-fuzz/fuzz/TextureFileFuzzer

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureRect.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"

namespace
{
// Extracting scales every image into a destination of this side.
const int kExtractSide = 4;
// Textures bigger than this are read and woken but not walked pixel by pixel.
const int64_t kMaxWalkedBytes = 1 << 20;

volatile uint32_t gTouched;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsTextureClass(int classID)
{
    return classID == ClassID(Texture2D) || classID == ClassID(Cubemap) || classID == ClassID(Texture3D) ||
           classID == ClassID(TextureRect);
}

// Textures size their levels with every side at least 1, an empty side too.
int64_t ExpectedImageSize(int width, int height, int format, bool mipMap)
{
    int64_t bytes = 0;
    const int levels = mipMap ? CalculateMipMapCount3D(width, height, 1) : 1;
    for (int level = 0; level < levels; ++level)
        bytes += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
    return bytes;
}

void Exercise(Texture2D& texture)
{
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const int format = texture.GetTextureFormat();
    const int images = texture.GetImageCount();
    if (texture.GetRawImageData() == nullptr)
        return;

    // What was taken agrees with itself.
    Check(width >= 0 && width <= kMaxImageSide && height >= 0 && height <= kMaxImageSide);
    Check(images >= 0);
    Check(texture.GetCompleteImageSize() == ExpectedImageSize(width, height, format, texture.HasMipMap()));

    texture.AwakeFromLoad(kDidLoadFromDisk);
    if (int64_t(texture.GetCompleteImageSize()) * images > kMaxWalkedBytes)
        return;

    // Every byte the texture claims is read, so a short allocation shows up.
    const uint8_t* bytes = texture.GetRawImageData();
    uint32_t sum = 0;
    for (int64_t i = 0; i < int64_t(texture.GetCompleteImageSize()) * images; ++i)
        sum += bytes[i];
    gTouched = sum;

    Image extracted(kExtractSide, kExtractSide, kTexFormatARGB32);
    for (int image = 0; image < images && image < 8; ++image)
        texture.ExtractImage(&extracted, image);

    if (IsCompressedTextureFormat(format))
        return;
    for (int image = 0; image < images && image < 8; ++image)
    {
        texture.GetPixel(image, 0, 0);
        texture.GetPixel(image, width - 1, height - 1);
        texture.GetPixel(image, -1, height);
        texture.GetPixelBilinear(image, 0.5f, 0.5f);
        texture.GetPixelBilinear(image, -0.25f, 1.75f);
    }
    if (images > 0 && format != kTexFormatARGBFloat)
    {
        const int w = std::min(width, 4);
        const int h = std::min(height, 4);
        std::vector<ColorRGBAf> colors(size_t(w) * h);
        texture.GetPixels(width - w, height - h, w, h, 0, colors.data());
    }
}

int gNextInstanceID = 1000000;

int NextInstanceID()
{
    gNextInstanceID += 2;
    return gNextInstanceID;
}

template<class T>
T* Make(const char* name)
{
    T* texture = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    texture->SetName(name);
    return texture;
}

void Fill(Texture2D& texture, int seed)
{
    uint8_t* data = texture.GetRawImageData();
    const int bytes = texture.GetCompleteImageSize() * texture.GetImageCount();
    for (int i = 0; i < bytes; ++i)
        data[i] = uint8_t(i * 29 + seed * 7 + (i >> 5));
}

void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void WriteSeeds(const std::string& folder)
{
    std::vector<Texture2D*> textures;

    Texture2D* npot = Make<Texture2D>("npot");
    npot->InitTexture(6, 4, kTexFormatRGB24, Texture2D::kMipmapMask, 2);
    textures.push_back(npot);
    Texture2D* alpha = Make<Texture2D>("alpha");
    alpha->InitTexture(16, 16, kTexFormatAlpha8, Texture2D::kMipmapMask, 1);
    alpha->GetSettings().m_FilterMode = kTexFilterNearest;
    textures.push_back(alpha);
    Texture2D* argb = Make<Texture2D>("argb");
    argb->InitTexture(3, 5, kTexFormatARGB32, 0, 1);
    argb->GetSettings().m_WrapMode = kTexWrapClamp;
    textures.push_back(argb);
    Texture2D* packed = Make<Texture2D>("packed");
    packed->InitTexture(8, 2, kTexFormatARGB4444, Texture2D::kMipmapMask, 1);
    textures.push_back(packed);
    Texture2D* dxt = Make<Texture2D>("dxt");
    dxt->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipmapMask, 1);
    textures.push_back(dxt);
    Texture2D* pvrtc = Make<Texture2D>("pvrtc");
    pvrtc->InitTexture(8, 8, kTexFormatPVRTC_RGBA4, 0, 1);
    textures.push_back(pvrtc);
    Cubemap* cube = Make<Cubemap>("cube");
    cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 6);
    textures.push_back(cube);
    Texture3D* volume = Make<Texture3D>("volume");
    volume->InitTexture(4, 4, kTexFormatAlpha8, 0, 2);
    textures.push_back(volume);
    TextureRect* rect = Make<TextureRect>("rect");
    rect->InitTexture(8, 4, kTexFormatRGB565, 0, 1);
    textures.push_back(rect);

    for (size_t i = 0; i < textures.size(); ++i)
        Fill(*textures[i], int(i));

    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        const char* suffix = order == SerializedFileWriter::kLittleEndian ? "-little" : "-big";
        SerializedFileWriter all;
        for (Texture2D* texture : textures)
            all.AddObject(*texture);
        std::vector<uint8_t> bytes;
        if (all.WriteToMemory(bytes, order))
            WriteSeed(folder, std::string("all-kinds") + suffix, bytes);

        // One object per file, so that mutations land in its fields.
        for (Texture2D* texture : {npot, dxt, static_cast<Texture2D*>(cube)})
        {
            SerializedFileWriter one;
            one.AddObject(*texture);
            bytes.clear();
            if (one.WriteToMemory(bytes, order))
                WriteSeed(folder, std::string(texture->GetName()) + suffix, bytes);
        }
    }
    for (Texture2D* texture : textures)
        DestroyObject(texture);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Textures are read and woken as a level load does, without a device.
    InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses}, kObjectModelRunning);

    if (const char* seeds = std::getenv("TORVU_WRITE_TEXTURE_FILE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }

    // Every refused texture is logged to standard output; libFuzzer reports
    // on standard error.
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
    if (size > static_cast<size_t>(INT_MAX))
        return 0;

    SerializedFile file;
    if (!file.InitializeMemory("fuzz", data, static_cast<int>(size), 0))
        return 0;
    std::vector<int> fileIDs;
    file.GetAllFileIDs(fileIDs);
    int read = 0;
    for (size_t i = 0; i < fileIDs.size() && read < 16; i++)
    {
        if (!IsTextureClass(file.GetClassID(fileIDs[i])))
            continue;
        read++;
        Object* object = file.ReadObject(fileIDs[i], NextInstanceID(), kCreateObjectDefault);
        if (object == nullptr)
            continue;
        Check(IsTextureClass(object->GetClassID()));
        Exercise(*static_cast<Texture2D*>(object));
        DestroyObject(object);
    }
    return 0;
}
