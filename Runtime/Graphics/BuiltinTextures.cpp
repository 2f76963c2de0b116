/*
 * Computes a set of small textures on the CPU and hands them out by slot, by type or under a
 * published name. GenerateBuiltinTextures does the work once: a Build function makes the object
 * and sizes it, a texel generator fills the pixels, the result is uploaded, and then it is
 * published, stored in one of the tables, or both. The getters only read those tables, so before
 * generation they find null pointers and zero IDs. The tables are plain globals without a lock.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureRect.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

namespace builtintex
{
namespace
{
bool gGenerated = false;
int gWhiteTex = 0;
// Instance IDs rather than pointers; an entry stays 0 when its texture was not made, as the 3-D
// one does without volume texture support.
int gFalloffTex[kFalloffTypeCount] = {};
int gSpotFalloffTex[kSpotFalloffTypeCount] = {};
Texture* gDefaultTextures[kDefaultTextureSlotCount] = {};
std::vector<PublishedTexture> gPublished;
// Every texture made here: they live as long as the process, and this list
// is what owns them (never destroyed, so it outlives the exit handlers too).
std::vector<Texture*>& MadeTextures()
{
    static std::vector<Texture*>* made = new std::vector<Texture*>();
    return *made;
}

// Texture-coordinate generation that the normalizer cube is sampled with:
// the eye-space normal.
const int kTexGenCubeNormal = 5;

// The light module's quadratic attenuation factor for a light of the given
// range; the 3-D table is made for range 1. Keep in step with Light::CalcQuadFac.
float CalcQuadFac(float range)
{
    return 25.0F / (range * range);
}

// A 2-D generator writes the texel at `texel` for column x of row y.
typedef void Generator2D(uint8_t* texel, int x, int y, int width, int height);
typedef void Generator3D(uint8_t* texel, int x, int y, int z, int width, int height, int depth);

// Lists the texture before telling the service, so a receiver that reads GetPublishedTextures
// during the call already finds it there. The name pointer is stored without copying the text, so
// it has to stay valid for the whole run, as the string literals passed below do.
void Publish(const char* name, Texture& texture, int texGen = -1, bool lightmapMode = false)
{
    PublishedTexture published = {name, texture.GetInstanceID(), texGen, lightmapMode};
    gPublished.push_back(published);
    GetService<BuiltinTexturePublishing>().SetGlobalTexture(published, texture);
}

// The cast is unchecked, so the class ID handed to Produce has to be T's own.
template<class T>
T* MakeTexture()
{
    T* texture = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    texture->SetHideFlags(kHideAndDontSave);
    MadeTextures().push_back(texture);
    return texture;
}

// Fills the single image of a texture without mip maps, row by row, y outer.
void FillImage(Texture2D& texture, int width, int height, int format, Generator2D* generator)
{
    uint8_t* pixels = texture.GetRawImageData();
    if (pixels == nullptr)
        return;
    // Rows are packed without padding: in a 64-wide image with one byte per texel, column 3 of row
    // 2 starts at byte (2 * 64 + 3) * 1 = 131.
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            generator(pixels + (static_cast<size_t>(y) * width + x) * bytesPerPixel, x, y, width, height);
}

// With both flags false nothing is touched, and the texture keeps the settings it was made with.
void SetClampAndPoint(Texture& texture, bool clamp, bool point)
{
    TextureSettings& settings = texture.GetSettings();
    if (clamp)
        settings.m_WrapMode = kTexWrapClamp;
    if (point)
        settings.m_FilterMode = kTexFilterNearest;
    if (clamp || point)
        texture.ApplySettings();
}

// The order matters: InitTexture has to provide the pixel storage before the fill, and the fill
// has to be done before the upload. The single image has no mip maps, so the upload that leaves
// them alone is enough.
Texture2D* BuildTexture(int width, int height, int format, Generator2D* generator, bool clamp = false,
                        bool point = false)
{
    Texture2D* texture = MakeTexture<Texture2D>();
    texture->InitTexture(width, height, format, 0, 1);
    FillImage(*texture, width, height, format, generator);
    texture->UpdateImageDataDontTouchMipmap();
    SetClampAndPoint(*texture, clamp, point);
    return texture;
}

// The depth goes in as InitTexture's image count. `offset` moves on by one texel per step of x, so
// a 32 x 32 x 32 table with one byte per texel has slice z starting at byte z * 1024.
Texture3D* Build3DTexture(int width, int height, int depth, int format, Generator3D* generator)
{
    Texture3D* texture = MakeTexture<Texture3D>();
    texture->InitTexture(width, height, format, 0, depth);
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    uint8_t* data = texture->GetRawImageData();
    size_t offset = 0;
    // Slices are the images, one after another; z outermost.
    for (int z = 0; z < depth && data != nullptr; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, offset += bytesPerPixel)
                generator(data + offset, x, y, z, width, height, depth);
    texture->UpdateImageDataDontTouchMipmap();
    SetClampAndPoint(*texture, true, false);
    return texture;
}

// Cube faces are filled face by face by `fillFace`, which gets the face's pixels.
Cubemap* BuildCubeTexture(int size, int format, void (*fillFace)(uint8_t* pixels, int face, int size))
{
    Cubemap* texture = MakeTexture<Cubemap>();
    texture->InitTexture(size, size, format, 0, 6);
    // For the 256-wide RGB24 normalizer this is 256 * 256 * 3 = 196608 bytes between the starts of
    // two faces.
    const size_t faceBytes = static_cast<size_t>(size) * size * GetBytesFromTextureFormat(format);
    uint8_t* data = texture->GetRawImageData();
    for (int face = 0; face < 6 && data != nullptr; ++face)
        fillFace(data + faceBytes * face, face, size);
    texture->UpdateImageDataDontTouchMipmap();
    SetClampAndPoint(*texture, true, false);
    return texture;
}

TextureRect* BuildRectTexture(int width, int height, int format, Generator2D* generator)
{
    TextureRect* texture = MakeTexture<TextureRect>();
    texture->InitTexture(width, height, format, 0, 1);
    FillImage(*texture, width, height, format, generator);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// The casts keep only the low eight bits, so callers must pass 0 to 255.
void SetRGBA(uint8_t* texel, int r, int g, int b, int a)
{
    texel[0] = static_cast<uint8_t>(r);
    texel[1] = static_cast<uint8_t>(g);
    texel[2] = static_cast<uint8_t>(b);
    texel[3] = static_cast<uint8_t>(a);
}

// Read as v / 255 * 2 - 1, the colour is very nearly (0, 0, 1), a normal pointing straight out of
// the surface.
void FlatNormal(uint8_t* t, int, int, int, int)
{
    SetRGBA(t, 127, 127, 255, 0);
}
void White(uint8_t* t, int, int, int, int)
{
    SetRGBA(t, 255, 255, 255, 255);
}
void Black(uint8_t* t, int, int, int, int)
{
    SetRGBA(t, 0, 0, 0, 0);
}
void Red(uint8_t* t, int, int, int, int)
{
    SetRGBA(t, 255, 0, 0, 0);
}
void Gray(uint8_t* t, int, int, int, int)
{
    SetRGBA(t, 127, 127, 127, 127);
}
void Neutral(uint8_t* t, int, int, int, int)
{
    SetRGBA(t, 128, 128, 128, 128);
}
void Neutral3D(uint8_t* t, int, int, int, int, int, int)
{
    SetRGBA(t, 128, 128, 128, 128);
}
void GreyscaleRamp(uint8_t* t, int x, int, int, int)
{
    SetRGBA(t, x, x, x, x);
}
// Splits the column number into two base-32 digits: column 100 gives red 4 and green 3, as 3 * 32
// + 4 = 100. A width of 1024 keeps both digits within 0 to 31.
void RainbowRG(uint8_t* t, int x, int, int, int)
{
    SetRGBA(t, x % 32, x / 32, 0, 0);
}
void RainbowBA(uint8_t* t, int x, int, int, int)
{
    SetRGBA(t, 0, 0, x % 32, x / 32);
}

// A power curve per row: x is the base, from 0 to 1, and y raises the exponent from 0.5 in the
// first row to 64.5 in the last. The 0.5 keeps the exponent above zero, so column 0 is 0 in every
// row; pow(0, 0) would give 1 there.
void SpecularFalloff(uint8_t* t, int x, int y, int width, int height)
{
    const float base = static_cast<float>(x) / static_cast<float>(width - 1);
    const float exponent = 0.5F + 64.0F * static_cast<float>(y) / static_cast<float>(height - 1);
    *t = static_cast<uint8_t>(RoundToInt(255.0F * std::pow(base, exponent)));
}

// A linear ramp up to column width / 2 and down again; squaring the root gives v back, apart from
// float rounding. At width 64, column 0 gives 0, column 32 gives 255 and column 63 gives 8,
// because the peak sits on a column and not between two.
void Attenuation1D(uint8_t* t, int x, int, int width, int)
{
    const int half = width / 2;
    const float v = 1.0F - std::fabs(static_cast<float>(x - half) / static_cast<float>(half));
    const float root = std::pow(v, 0.5F);
    *t = static_cast<uint8_t>(RoundToInt(255.0F * root * root));
}

// Falls off with the squared distance from the centre, so no root is needed. In the 64 x 64 table,
// texel (48, 32) has dx = 0.5 and dy = 0, so d = 0.25 and the value is 191.
void Attenuation2D(uint8_t* t, int x, int y, int width, int height)
{
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    const float dx = static_cast<float>(x - halfWidth) / static_cast<float>(halfWidth);
    const float dy = static_cast<float>(y - halfHeight) / static_cast<float>(halfHeight);
    float d = dx * dx + dy * dy;
    // Outside the inscribed circle d reaches up to 2 at texel (0, 0); without the limit the value
    // would go negative and wrap in the cast to a byte.
    if (d > 1.0F)
        d = 1.0F;
    *t = static_cast<uint8_t>(RoundToInt(255.0F * (1.0F - d)));
}

// Falls from 251 in column 1 to 0 in column 63 of the 64-wide table. Column 0 is forced to 0,
// where the formula alone would give 255; as the texture is clamped, coordinates below 0 read that
// dark column too.
void SpotFalloff(uint8_t* t, int x, int, int width, int)
{
    *t = x == 0 ? 0
                : static_cast<uint8_t>(
                      255 - static_cast<int>(255.0F * static_cast<float>(x) / static_cast<float>(width - 1)));
}

// Keeps the dark column 0 of SpotFalloff but stays at full brightness everywhere else.
void SpotFalloffNoAttenuation(uint8_t* t, int x, int, int, int)
{
    *t = x == 0 ? 0 : 255;
}

void Attenuation3D8(uint8_t* t, int x, int y, int z, int width, int height, int depth)
{
    *t = static_cast<uint8_t>(RoundToInt(FallOff3D(x, y, z, width, height, depth) * 255.0F));
}

void Attenuation3D16(uint8_t* t, int x, int y, int z, int width, int height, int depth)
{
    // FallOff3D stays within 0 to 1, so the rounded product fits in 16 bits.
    const uint16_t value = static_cast<uint16_t>(RoundToInt(FallOff3D(x, y, z, width, height, depth) * 65535.0F));
    // Pixel data is little-endian whatever the host.
    t[0] = static_cast<uint8_t>(value & 0xff);
    t[1] = static_cast<uint8_t>(value >> 8);
}

// The step of 3 bytes matches kTexFormatRGB24; the format given to BuildCubeTexture and this step
// have to change together.
void FillNormalizerFace(uint8_t* pixels, int face, int size)
{
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            NormalizerCubeTexel(face, i, j, pixels + (static_cast<size_t>(j) * size + i) * 3);
}

// Steps 4 bytes per texel, which ties it to kTexFormatRGBA32.
void FillNeutralFace(uint8_t* pixels, int, int size)
{
    for (int i = 0; i < size * size; ++i)
        SetRGBA(pixels + i * 4, 128, 128, 128, 128);
}
} // namespace

// Adds half and truncates, mirrored for negatives: 2.5 gives 3 and -2.5 gives -3. Zero takes the
// second branch, where 0.5 truncates to 0.
int RoundToInt(float value)
{
    return value > 0.0F ? static_cast<int>(value + 0.5F) : -static_cast<int>(0.5F - value);
}

void NormalizerCubeTexel(int face, int i, int j, uint8_t rgb[3])
{
    AssertReturnMsg(face >= 0 && face < 6, "Cube map face out of range");
    const float s = -1.0F + static_cast<float>(i) / 128.0F;
    const float t = -1.0F + static_cast<float>(j) / 128.0F;
    // Half the inverse length of (s, t, 1), so each scaled component lies within -0.5 to 0.5, the
    // range that encode expects.
    const float inv = 0.5F / std::sqrt(s * s + t * t + 1.0F);
    // Encodes a component of the half-length vector into 0..255.
    auto encode = [](float v) { return static_cast<int>(0.5F + (0.5F + v) * 255.0F); };
    // Entries 0 to 2 encode s, t and 1; entries 3 to 5 encode their negatives as the complement to
    // 255. At i = j = 128, s and t are 0, so entry 0 is 128, entry 4 is 127 and entry 2 is 255,
    // which makes the +Z texel (128, 127, 255).
    const int e[6] = {
        encode(s * inv), encode(t * inv), encode(inv), 255 - encode(s * inv), 255 - encode(t * inv), 255 - encode(inv),
    };
    // Red, green, blue of each face as indices into e.
    static const int kFaceComponents[6][3] = {
        {2, 4, 3}, // +X: (1, -t, -s)
        {5, 4, 0}, // -X: (-1, -t, s)
        {0, 2, 1}, // +Y: (s, 1, t)
        {0, 5, 4}, // -Y: (s, -1, -t)
        {0, 4, 2}, // +Z: (s, -t, 1)
        {3, 4, 5}, // -Z: (-s, -t, -1)
    };
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<uint8_t>(e[kFaceComponents[face][c]]);
}

float FallOff3D(int x, int y, int z, int width, int height, int depth)
{
    const int hw = width / 2;
    const int hh = height / 2;
    const int hd = depth / 2;
    // Measured at the texel centre and divided by half the size plus one, so the outermost centres
    // stay short of 1: with width 32, column 31 gives 15.5 / 17, about 0.91.
    const float fx = (static_cast<float>(x) + 0.5F - static_cast<float>(hw)) / static_cast<float>(hw + 1);
    const float fy = (static_cast<float>(y) + 0.5F - static_cast<float>(hh)) / static_cast<float>(hh + 1);
    const float fz = (static_cast<float>(z) + 0.5F - static_cast<float>(hd)) / static_cast<float>(hd + 1);
    const float r2 = fx * fx + fy * fy + fz * fz;
    // With a factor of 25, r2 = 0.25 gives 1 / 7.25, about 0.14.
    const float a = 1.0F / (1.0F + CalcQuadFac(1.0F) * r2);
    if (r2 < 0.64F)
        return a;
    // Border texels are forced to 0 so that clamped lookups outside the volume get no light. In a
    // 32-wide table they have r2 of at least 0.83, so the early return above does not catch them.
    if (r2 > 1.0F || x == 0 || y == 0 || z == 0 || x == 2 * hw - 1 || y == 2 * hh - 1 || z == 2 * hd - 1)
        return 0.0F;
    // Fades from full strength at r2 = 0.64 to nothing at 1, which avoids a visible step: r2 =
    // 0.82 halves the attenuation.
    return a * (1.0F - (r2 - 0.64F) / 0.36F);
}

void GenerateBuiltinTextures()
{
    if (gGenerated)
        return;
    // Set before the work, so a call made from the publishing service returns at once instead of
    // starting over.
    gGenerated = true;

    // The capabilities must be known before the first call; a kind skipped here is not made later,
    // as further calls return early.
    const bool cubeMaps = gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps];
    const bool volumes = gGraphicsCaps.supports[GraphicsCaps::kSupportVolumeTextures];
    const bool rectangles = gGraphicsCaps.supports[GraphicsCaps::kSupportRectangleTextures];

    if (cubeMaps)
    {
        // The size has to stay 256, because NormalizerCubeTexel divides by 128 to map columns and
        // rows to -1 and up.
        Cubemap* normalizer = BuildCubeTexture(256, kTexFormatRGB24, &FillNormalizerFace);
        Publish("_CubeNormalize", *normalizer, kTexGenCubeNormal);
        gDefaultTextures[kDefaultNormalizerCubeSlot] = normalizer;
    }

    Texture2D* specular = BuildTexture(128, 64, kTexFormatAlpha8, &SpecularFalloff, true);
    Publish("_SpecFalloff", *specular);
    gDefaultTextures[kDefaultSpecularFalloffSlot] = specular;

    Publish("bump", *BuildTexture(4, 4, kTexFormatRGBA32, &FlatNormal));

    Texture2D* white = BuildTexture(4, 4, kTexFormatRGBA32, &White);
    Publish("white", *white);
    gWhiteTex = white->GetInstanceID();

    Texture2D* black = BuildTexture(4, 4, kTexFormatRGBA32, &Black);
    Publish("black", *black);
    // The same black texture under a second name, this time asking for lightmap sampling.
    Publish("lightmap", *black, -1, true);

    Publish("red", *BuildTexture(4, 4, kTexFormatRGBA32, &Red));

    Texture2D* gray = BuildTexture(4, 4, kTexFormatRGBA32, &Gray);
    Publish("gray", *gray);
    Publish("grey", *gray);

    // A width of 256 lets the column number serve directly as the texel value.
    Texture2D* ramp = BuildTexture(256, 2, kTexFormatRGBA32, &GreyscaleRamp, true);
    Publish("greyscaleRamp", *ramp);
    Publish("grayscaleRamp", *ramp);

    // Point sampling keeps the digit pairs intact: blending column 31, (31, 0), with column 32,
    // (0, 1), would give a pair that belongs to neither.
    Publish("RainbowRG", *BuildTexture(1024, 1, kTexFormatRGBA32, &RainbowRG, false, true));
    Publish("RainbowBA", *BuildTexture(1024, 1, kTexFormatRGBA32, &RainbowBA, false, true));

    // Not published, so it is reached only through GetFalloffTexture.
    gFalloffTex[kFalloff1D] = BuildTexture(64, 16, kTexFormatAlpha8, &Attenuation1D, true)->GetInstanceID();
    Texture2D* falloff2D = BuildTexture(64, 64, kTexFormatAlpha8, &Attenuation2D, true);
    Publish("_2DFalloff", *falloff2D);
    gFalloffTex[kFalloff2D] = falloff2D->GetInstanceID();

    if (volumes)
    {
        // Shadow-capable devices get the finer 16-bit table.
        Texture3D* falloff3D = gGraphicsCaps.canRenderShadows
                                   ? Build3DTexture(64, 64, 64, kTexFormatAlpha16, &Attenuation3D16)
                                   : Build3DTexture(32, 32, 32, kTexFormatAlpha8, &Attenuation3D8);
        gFalloffTex[kFalloff3D] = falloff3D->GetInstanceID();
    }

    gSpotFalloffTex[kSpotFalloffAttenuated] =
        BuildTexture(64, 8, kTexFormatAlpha8, &SpotFalloff, true)->GetInstanceID();
    gSpotFalloffTex[kSpotFalloffNoAttenuation] =
        BuildTexture(64, 8, kTexFormatAlpha8, &SpotFalloffNoAttenuation, true)->GetInstanceID();

    Texture2D* default2D = BuildTexture(16, 16, kTexFormatRGBA32, &Neutral);
    gDefaultTextures[kTexDim2D] = default2D;
    gDefaultTextures[6] = default2D;
    if (volumes)
        gDefaultTextures[kTexDim3D] = Build3DTexture(1, 1, 1, kTexFormatRGBA32, &Neutral3D);
    if (cubeMaps)
        gDefaultTextures[kTexDimCUBE] = BuildCubeTexture(1, kTexFormatRGBA32, &FillNeutralFace);
    if (rectangles)
        gDefaultTextures[kTexDimRect] = BuildRectTexture(2, 2, kTexFormatRGBA32, &Neutral);
}

Texture* GetDefaultTexture(int dimension)
{
    // Slots 0 and 1 pass this test but are never filled, so they give null as well.
    if (dimension < 0 || dimension >= kDefaultTextureSlotCount)
        return nullptr;
    return gDefaultTextures[dimension];
}

Texture2D* GetWhiteTexture()
{
    return PPtr<Texture2D>(gWhiteTex);
}

Texture* GetFalloffTexture(int type)
{
    AssertReturnMsg(type >= 0 && type < kFalloffTypeCount, "Unknown light falloff texture type", nullptr);
    return PPtr<Texture>(gFalloffTex[type]);
}

Texture2D* GetSpotFalloffTexture(int type)
{
    AssertReturnMsg(type >= 0 && type < kSpotFalloffTypeCount, "Unknown spot falloff texture type", nullptr);
    return PPtr<Texture2D>(gSpotFalloffTex[type]);
}

// Refers to the live list, so iterators into it may become invalid when a further texture is
// published.
const std::vector<PublishedTexture>& GetPublishedTextures()
{
    return gPublished;
}
} // namespace builtintex
