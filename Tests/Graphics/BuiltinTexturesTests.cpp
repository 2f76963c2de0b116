/*
 * Checks the built-in textures made with the default capabilities: their texels, settings, lookup
 * tables and the names they are published under. A recording service is installed by a global test
 * environment before any test runs, and it collects each published name and instance ID in two
 * shared vectors. The tests trigger generation themselves, directly or through Published, so none
 * depends on another having run. The last test compares the recorded sequence with the list that
 * builtintex keeps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/TestSupport/LogCapture.h"

// The device of these tests has no cube maps, volume or rectangle textures
// (the capability record's defaults, as on the phone).

namespace builtin_textures_tests
{
namespace
{
// What the global property sheet would have received, recorded from before
// the first texture is made.
std::vector<std::string> gHookNames;
std::vector<int> gHookIDs;

void RecordGlobalTexture(const builtintex::PublishedTexture& published, Texture& texture)
{
    gHookNames.push_back(published.name);
    gHookIDs.push_back(texture.GetInstanceID());
}

class RecordingPublishing final : public BuiltinTexturePublishing
{
public:
    void SetGlobalTexture(const builtintex::PublishedTexture& published, Texture& texture) override
    {
        RecordGlobalTexture(published, texture);
    }
};
// InstallService receives the bare address of this object, so it has static lifetime and stays
// valid until TearDown replaces it with null.
RecordingPublishing gRecording;

// googletest runs an environment's SetUp before the first test, so the recorder sees the
// publishing sequence from its start. Installed inside a test, it could miss textures already
// published by an earlier one.
class PublishHookEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InstallService<BuiltinTexturePublishing>(&gRecording); }
    void TearDown() override { InstallService<BuiltinTexturePublishing>(nullptr); }
};

::testing::Environment* const gPublishEnvironment = ::testing::AddGlobalTestEnvironment(new PublishHookEnvironment());

// Generates first, so it works in whichever test runs first, then searches the published list in
// order and turns the stored instance ID into a pointer. The result is null when the name is not
// published or the object is not a Texture2D, so callers that dereference it assert first.
Texture2D* Published(const char* name)
{
    builtintex::GenerateBuiltinTextures();
    for (const builtintex::PublishedTexture& p : builtintex::GetPublishedTextures())
        if (std::strcmp(p.name, name) == 0)
            return dynamic_cast<Texture2D*>(Object::IDToPointer(p.instanceID));
    return nullptr;
}

// Copies one texel of image 0, assuming rows without padding; x and y must be in range. The length
// follows the format, so a probe holds 1 byte for Alpha8 and 4 for RGBA32. Texel (77, 1) of the
// 256-wide ramp starts at byte (256 + 77) * 4 = 1332.
std::vector<uint8_t> Texel(const Texture2D& texture, int x, int y)
{
    const int bytes = GetBytesFromTextureFormat(texture.GetTextureFormat());
    const uint8_t* texel = texture.GetRawImageData(0) + (static_cast<size_t>(y) * texture.GetDataWidth() + x) * bytes;
    return std::vector<uint8_t>(texel, texel + bytes);
}

struct Probe
{
    int x;
    int y;
    std::vector<uint8_t> value;
};

struct TextureCase
{
    const char* label;
    // A function and not a pointer, so the texture is looked up inside the loop, under that case's
    // trace label, and not while the table is being built.
    Texture2D* (*get)();
    int width;
    int height;
    int format;
    int wrapMode;
    int filterMode;
    std::vector<Probe> probes;
};

// The expected texels rise from 0 at column 0 to 255 at column 32 and fall again towards the right
// edge: column 8 is 8 / 32 * 255 = 63.75, stored as 64, and column 63 is 1 / 32 * 255 = 7.97,
// stored as 8.
Texture2D* Get1DFalloff()
{
    return dynamic_cast<Texture2D*>(builtintex::GetFalloffTexture(builtintex::kFalloff1D));
}
// Column 0 is 0 in both spot textures. The last column separates them: 0 with attenuation, 255
// without.
Texture2D* GetSpot()
{
    return builtintex::GetSpotFalloffTexture(builtintex::kSpotFalloffAttenuated);
}
Texture2D* GetSpotNoAttenuation()
{
    return builtintex::GetSpotFalloffTexture(builtintex::kSpotFalloffNoAttenuation);
}
Texture2D* GetDefault2D()
{
    return dynamic_cast<Texture2D*>(builtintex::GetDefaultTexture(kTexDim2D));
}

const int kRepeat = kTexWrapRepeat;
const int kClamp = kTexWrapClamp;
const int kBilinear = kTexFilterBilinear;
const int kPoint = kTexFilterNearest;
} // namespace

// The _SpecFalloff probes fit (x / 127)^(y + 0.5) * 255 with the fraction dropped. At (64, 0) that
// is 0.7099 * 255 = 181.02, so 181; at (100, 10) it is 20.7, so 20. Column 127 stays 255 in every
// row because 1 to any power is 1.
TEST(BuiltinTextures, TexelValuesSizesAndSettings)
{
    builtintex::GenerateBuiltinTextures();
    // The Rainbow textures store the column number as two base-32 digits, low digit first: 1000 =
    // 31 * 32 + 8 gives {8, 31}, in red and green or in blue and alpha. They need point filtering,
    // since a blend of columns 31 and 32 would give digits that belong to neither. The _2DFalloff
    // probe (40, 40) fits 1 - r^2 measured from (32, 32): 1 - 2 * (8 / 32)^2 = 0.875, times 255 is
    // 223.
    const std::vector<TextureCase> cases = {
        {"_SpecFalloff",
         [] { return Published("_SpecFalloff"); },
         128,
         64,
         kTexFormatAlpha8,
         kClamp,
         kBilinear,
         {{0, 0, {0}},
          {127, 0, {255}},
          {64, 0, {181}},
          {32, 1, {32}},
          {100, 10, {20}},
          {64, 63, {0}},
          {127, 63, {255}}}},
        {"bump",
         [] { return Published("bump"); },
         4,
         4,
         kTexFormatRGBA32,
         kRepeat,
         kBilinear,
         {{0, 0, {127, 127, 255, 0}}, {3, 3, {127, 127, 255, 0}}}},
        {"white",
         &builtintex::GetWhiteTexture,
         4,
         4,
         kTexFormatRGBA32,
         kRepeat,
         kBilinear,
         {{0, 0, {255, 255, 255, 255}}, {2, 3, {255, 255, 255, 255}}}},
        {"black",
         [] { return Published("black"); },
         4,
         4,
         kTexFormatRGBA32,
         kRepeat,
         kBilinear,
         {{1, 1, {0, 0, 0, 0}}}},
        {"red", [] { return Published("red"); }, 4, 4, kTexFormatRGBA32, kRepeat, kBilinear, {{3, 0, {255, 0, 0, 0}}}},
        {"gray",
         [] { return Published("gray"); },
         4,
         4,
         kTexFormatRGBA32,
         kRepeat,
         kBilinear,
         {{0, 3, {127, 127, 127, 127}}}},
        {"greyscaleRamp",
         [] { return Published("greyscaleRamp"); },
         256,
         2,
         kTexFormatRGBA32,
         kClamp,
         kBilinear,
         {{0, 0, {0, 0, 0, 0}}, {77, 1, {77, 77, 77, 77}}, {255, 0, {255, 255, 255, 255}}}},
        {"RainbowRG",
         [] { return Published("RainbowRG"); },
         1024,
         1,
         kTexFormatRGBA32,
         kRepeat,
         kPoint,
         {{33, 0, {1, 1, 0, 0}}, {1000, 0, {8, 31, 0, 0}}}},
        {"RainbowBA",
         [] { return Published("RainbowBA"); },
         1024,
         1,
         kTexFormatRGBA32,
         kRepeat,
         kPoint,
         {{33, 0, {0, 0, 1, 1}}, {1023, 0, {0, 0, 31, 31}}}},
        {"1-D attenuation",
         &Get1DFalloff,
         64,
         16,
         kTexFormatAlpha8,
         kClamp,
         kBilinear,
         {{0, 0, {0}}, {32, 0, {255}}, {0, 15, {0}}, {32, 15, {255}}, {8, 7, {64}}, {63, 3, {8}}}},
        {"_2DFalloff",
         [] { return Published("_2DFalloff"); },
         64,
         64,
         kTexFormatAlpha8,
         kClamp,
         kBilinear,
         {{0, 0, {0}}, {63, 0, {0}}, {0, 63, {0}}, {63, 63, {0}}, {32, 32, {255}}, {40, 40, {223}}}},
        {"spot falloff",
         &GetSpot,
         64,
         8,
         kTexFormatAlpha8,
         kClamp,
         kBilinear,
         {{0, 0, {0}}, {1, 0, {251}}, {63, 7, {0}}}},
        {"spot falloff without attenuation",
         &GetSpotNoAttenuation,
         64,
         8,
         kTexFormatAlpha8,
         kClamp,
         kBilinear,
         {{0, 0, {0}}, {1, 0, {255}}, {63, 7, {255}}}},
        {"2-D default",
         &GetDefault2D,
         16,
         16,
         kTexFormatRGBA32,
         kRepeat,
         kBilinear,
         {{0, 0, {128, 128, 128, 128}}, {15, 15, {128, 128, 128, 128}}}},
    };

    for (const TextureCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        Texture2D* texture = c.get();
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(ClassID(Texture2D), texture->GetClassID());
        EXPECT_EQ(kHideAndDontSave, texture->GetHideFlags());
        EXPECT_EQ(c.width, texture->GetDataWidth());
        EXPECT_EQ(c.height, texture->GetDataHeight());
        EXPECT_EQ(c.format, texture->GetTextureFormat());
        EXPECT_FALSE(texture->HasMipMap());
        EXPECT_EQ(c.wrapMode, texture->GetWrapMode());
        EXPECT_EQ(c.filterMode, texture->GetFilterMode());
        for (const Probe& p : c.probes)
            EXPECT_EQ(p.value, Texel(*texture, p.x, p.y)) << "at " << p.x << ", " << p.y;
    }
}

TEST(BuiltinTextures, RampRowsAreEqualAndAttenuationRowsRepeat)
{
    Texture2D* ramp = Published("grayscaleRamp");
    ASSERT_NE(nullptr, ramp);
    EXPECT_EQ(Published("greyscaleRamp"), ramp);
    // The second row starts 256 * 4 bytes in, so this compares row 1 with row 0 in full. Equal
    // rows make the vertical sampling position irrelevant.
    EXPECT_EQ(0, std::memcmp(ramp->GetRawImageData(0), ramp->GetRawImageData(0) + 256 * 4, 256 * 4));

    Texture2D* falloff = dynamic_cast<Texture2D*>(builtintex::GetFalloffTexture(builtintex::kFalloff1D));
    ASSERT_NE(nullptr, falloff);
    for (int y = 1; y < 16; ++y)
        EXPECT_EQ(0, std::memcmp(falloff->GetRawImageData(0), falloff->GetRawImageData(0) + y * 64, 64)) << "row " << y;
}

TEST(BuiltinTextures, DefaultTableOnADeviceWithoutCubeVolumeOrRectangleTextures)
{
    builtintex::GenerateBuiltinTextures();
    // Slot 6 is a second entry for the 2-D default, so the pointers themselves must match.
    EXPECT_EQ(builtintex::GetDefaultTexture(2), builtintex::GetDefaultTexture(6));
    EXPECT_NE(nullptr, builtintex::GetDefaultTexture(2));
    EXPECT_EQ(Published("_SpecFalloff"), builtintex::GetDefaultTexture(builtintex::kDefaultSpecularFalloffSlot));
    // Slots with no texture on this device, and the negative index, give null, so callers have to
    // test the result.
    for (int slot : {-1, 0, 1, 3, 4, 5, 8, 9})
        EXPECT_EQ(nullptr, builtintex::GetDefaultTexture(slot)) << "slot " << slot;
    EXPECT_EQ(nullptr, builtintex::GetFalloffTexture(builtintex::kFalloff3D));
    EXPECT_EQ(Published("_2DFalloff"), builtintex::GetFalloffTexture(builtintex::kFalloff2D));

    // A table index no caller should compute is reported.
    LogCapture log;
    EXPECT_EQ(nullptr, builtintex::GetFalloffTexture(3));
    EXPECT_EQ(nullptr, builtintex::GetSpotFalloffTexture(-1));
    EXPECT_EQ(nullptr, builtintex::GetSpotFalloffTexture(2));
    // One message per bad call: a single unknown light type above, but two unknown spot types, -1
    // and 2, which lie on either side of the valid pair. The capture has to exist before those
    // calls to count them.
    EXPECT_EQ(1, log.CountExact("Unknown light falloff texture type", kError)) << log.Dump();
    EXPECT_EQ(2, log.CountExact("Unknown spot falloff texture type", kError)) << log.Dump();
}

TEST(BuiltinTextures, SecondGenerationMakesNothing)
{
    builtintex::GenerateBuiltinTextures();
    std::vector<int> before;
    // Counts the live objects derived from Texture, so a duplicate would show up even if it were
    // never published. The first generation above must come before this count, or the test run
    // alone would see textures appear.
    Object::FindAllDerivedObjects(ClassID(Texture), &before);
    const size_t published = builtintex::GetPublishedTextures().size();
    builtintex::GenerateBuiltinTextures();
    std::vector<int> after;
    Object::FindAllDerivedObjects(ClassID(Texture), &after);
    EXPECT_EQ(before.size(), after.size());
    EXPECT_EQ(published, builtintex::GetPublishedTextures().size());
}

TEST(BuiltinTextures, PublishesUnderTheGlobalNamesInOrder)
{
    builtintex::GenerateBuiltinTextures();
    const std::vector<std::string> expected = {
        "_SpecFalloff", "bump",          "white",         "black",     "lightmap",  "red",       "gray",
        "grey",         "greyscaleRamp", "grayscaleRamp", "RainbowRG", "RainbowBA", "_2DFalloff"};
    const std::vector<builtintex::PublishedTexture>& published = builtintex::GetPublishedTextures();
    std::vector<std::string> names;
    for (const builtintex::PublishedTexture& p : published)
        names.push_back(p.name);
    EXPECT_EQ(expected, names);
    // Exact equality also proves that the hook ran once per name over the whole run so far,
    // although earlier tests may have called GenerateBuiltinTextures many times.
    EXPECT_EQ(expected, gHookNames);
    ASSERT_EQ(published.size(), gHookIDs.size());
    for (size_t i = 0; i < published.size(); ++i)
    {
        EXPECT_EQ(published[i].instanceID, gHookIDs[i]) << names[i];
        // Comparing the two booleans checks both directions: the flag must be set for "lightmap"
        // and clear for every other name.
        EXPECT_EQ(names[i] == "lightmap", published[i].lightmapMode) << names[i];
        EXPECT_EQ(-1, published[i].texGen) << names[i];
    }
    // Aliases are separate entries that share one texture, so they carry the same instance ID.
    EXPECT_EQ(Published("black"), Published("lightmap"));
    EXPECT_EQ(Published("gray"), Published("grey"));
    EXPECT_EQ(builtintex::GetWhiteTexture(), Published("white"));
}

} // namespace builtin_textures_tests
