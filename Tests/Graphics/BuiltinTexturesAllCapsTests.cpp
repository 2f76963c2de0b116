/*
 * Checks sizes, formats, wrap modes and texels of the built-in textures on a device with cube map,
 * volume and rectangle support. Each test that reads a texture first calls GenerateWithAllCaps,
 * which fills the shared gGraphicsCaps and then generates, so the tests can run alone or in any
 * order. They fetch textures by slot and compare raw image bytes with fixed numbers; the 16-bit
 * test calls FallOff3D directly and needs no texture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureRect.h"

// A device with cube maps, volume and rectangle textures, but no shadows: the
// textures the phone never makes. Nothing else in this program makes them, so
// they are always made with these capabilities.

namespace
{
// Every test starts here; the textures are made by whichever runs first.
void GenerateWithAllCaps()
{
    // The flags have to be set before the call below, because a repeated GenerateBuiltinTextures
    // is expected to make no new textures.
    gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] = true;
    gGraphicsCaps.supports[GraphicsCaps::kSupportVolumeTextures] = true;
    gGraphicsCaps.supports[GraphicsCaps::kSupportRectangleTextures] = true;
    gGraphicsCaps.canRenderShadows = false;
    builtintex::GenerateBuiltinTextures();
}

// Each face is a separate image of tightly packed rows, 3 bytes per texel, with i as column and j
// as row. On a 256-wide face (128, 128) is at byte (128 * 256 + 128) * 3 = 98688. The caller must
// keep face, i and j in range.
const uint8_t* CubeTexel(const Cubemap& cube, int face, int i, int j)
{
    return cube.GetRawImageData(face) + (static_cast<size_t>(j) * cube.GetDataWidth() + i) * 3;
}
} // namespace

TEST(BuiltinTexturesAllCaps, NormalizerCubeFacesPointAlongTheirAxes)
{
    GenerateWithAllCaps();
    Cubemap* cube = dynamic_cast<Cubemap*>(builtintex::GetDefaultTexture(builtintex::kDefaultNormalizerCubeSlot));
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(256, cube->GetDataWidth());
    EXPECT_EQ(6, cube->GetImageCount());
    EXPECT_EQ(kTexFormatRGB24, cube->GetTextureFormat());
    EXPECT_EQ(kTexWrapClamp, cube->GetWrapMode());
    EXPECT_EQ(kHideAndDontSave, cube->GetHideFlags());

    // At the face centre (s = t = 0) the direction is the face's axis; at
    // column 0, row 0 (s = t = -1) every component has length 1/sqrt(3).
    struct Case
    {
        int face;
        int i;
        int j;
        uint8_t rgb[3];
    };
    // The numbers fit a component c stored as (c + 1) / 2 * 255: 1/sqrt(3) gives 201.1, so 201,
    // and -1/sqrt(3) gives 53.9, so 54. A zero component falls on 127.5, which is why both 127 and
    // 128 appear at the face centres.
    const Case cases[] = {
        {0, 128, 128, {255, 127, 127}}, {1, 128, 128, {0, 127, 128}},   {2, 128, 128, {128, 255, 128}},
        {3, 128, 128, {128, 0, 127}},   {4, 128, 128, {128, 127, 255}}, {5, 128, 128, {127, 127, 0}},
        {0, 0, 0, {201, 201, 201}},     {1, 0, 0, {54, 201, 54}},       {2, 0, 0, {54, 201, 54}},
        {3, 0, 0, {54, 54, 201}},       {4, 0, 0, {54, 201, 201}},      {5, 0, 0, {201, 201, 54}},
    };
    for (const Case& c : cases)
    {
        const uint8_t* texel = CubeTexel(*cube, c.face, c.i, c.j);
        EXPECT_EQ(std::vector<uint8_t>(c.rgb, c.rgb + 3), std::vector<uint8_t>(texel, texel + 3))
            << "face " << c.face << " at " << c.i << ", " << c.j;
    }

    // With cube maps available the normalizer has to be the first texture published, ahead of the
    // names that need no special capability.
    const builtintex::PublishedTexture& first = builtintex::GetPublishedTextures().front();
    EXPECT_STREQ("_CubeNormalize", first.name);
    EXPECT_EQ(cube->GetInstanceID(), first.instanceID);
    EXPECT_EQ(5, first.texGen);
}

TEST(BuiltinTexturesAllCaps, VolumeAttenuationFadesToZeroAtTheBorder)
{
    GenerateWithAllCaps();
    Texture3D* volume = dynamic_cast<Texture3D*>(builtintex::GetFalloffTexture(builtintex::kFalloff3D));
    ASSERT_NE(nullptr, volume);
    // Without shadows the 8-bit table of 32 slices.
    EXPECT_EQ(32, volume->GetDataWidth());
    EXPECT_EQ(32, volume->GetDataHeight());
    EXPECT_EQ(32, volume->GetDepth());
    EXPECT_EQ(kTexFormatAlpha8, volume->GetTextureFormat());
    EXPECT_EQ(kTexWrapClamp, volume->GetWrapMode());

    struct Case
    {
        int x, y, z;
        int value;
    };
    // With 32 texels the centre lies between 15 and 16, so (15, 15, 15) and (16, 16, 16) share the
    // value 239. Texels 0 and 31 must be 0 so that clamped sampling outside the volume also reads
    // 0.
    const Case cases[] = {
        {16, 16, 16, 239},                                                      // r^2 near 0: 1 / (1 + 25 r^2)
        {15, 15, 15, 239}, {20, 16, 16, 91}, {2, 16, 16, 15}, {30, 16, 16, 10}, // inside the fade band 0.64 < r^2 < 1
        {0, 16, 16, 0},                                                         // border planes
        {31, 16, 16, 0},   {16, 16, 0, 0},   {30, 30, 30, 0},                   // r^2 > 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, volume->GetRawImageData(c.z)[c.y * 32 + c.x]) << c.x << ", " << c.y << ", " << c.z;
}

TEST(BuiltinTexturesAllCaps, SixteenBitAttenuationValues)
{
    // The table a shadow-capable device gets: 64^3 texels of 16 bits.
    EXPECT_EQ(64426, builtintex::RoundToInt(builtintex::FallOff3D(32, 32, 32, 64, 64, 64) * 65535.0F));
    // 24544 / 65535 is about 0.3745, and solving 1 / (1 + 25 r^2) for it gives r^2 of about 0.067.
    // The next value, 4431, gives about 0.55, still below 0.64, where the fade begins.
    EXPECT_EQ(24544, builtintex::RoundToInt(builtintex::FallOff3D(40, 32, 32, 64, 64, 64) * 65535.0F));
    EXPECT_EQ(4431, builtintex::RoundToInt(builtintex::FallOff3D(56, 32, 32, 64, 64, 64) * 65535.0F));
    EXPECT_EQ(0, builtintex::RoundToInt(builtintex::FallOff3D(63, 32, 32, 64, 64, 64) * 65535.0F));
}

TEST(BuiltinTexturesAllCaps, NeutralDefaultsForEveryDimension)
{
    GenerateWithAllCaps();
    struct Case
    {
        int dimension;
        int classID;
        int width;
        int height;
        int images;
        int wrap;
    };
    const Case cases[] = {
        {kTexDim2D, ClassID(Texture2D), 16, 16, 1, kTexWrapRepeat},
        {kTexDim3D, ClassID(Texture3D), 1, 1, 1, kTexWrapClamp},
        {kTexDimCUBE, ClassID(Cubemap), 1, 1, 6, kTexWrapClamp},
        {kTexDimRect, ClassID(TextureRect), 2, 2, 1, kTexWrapClamp},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dimension);
        Texture2D* texture = dynamic_cast<Texture2D*>(builtintex::GetDefaultTexture(c.dimension));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.classID, texture->GetClassID());
        EXPECT_EQ(c.dimension, texture->GetDimension());
        EXPECT_EQ(c.width, texture->GetDataWidth());
        EXPECT_EQ(c.height, texture->GetDataHeight());
        EXPECT_EQ(c.images, texture->GetImageCount());
        EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
        EXPECT_EQ(c.wrap, texture->GetWrapMode());
        // Every channel of every image must be 128. ASSERT leaves the test at the first wrong
        // byte, so a bad 16x16 texture reports one failure and not up to 1024.
        for (int image = 0; image < c.images; ++image)
            for (int i = 0; i < c.width * c.height * 4; ++i)
                ASSERT_EQ(128, texture->GetRawImageData(image)[i]) << "image " << image << " byte " << i;
    }
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim2D), builtintex::GetDefaultTexture(6));
}
