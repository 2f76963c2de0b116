#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// The anisotropy setting and the user limits are process-wide: put back the
// per-texture setting whatever a test leaves.
struct ScopedAnisoSetting
{
    ~ScopedAnisoSetting()
    {
        Texture::SetAnisoLimit(1);
        Texture::SetMasterTextureLimit(0);
    }
};

// Run-time textures have negative instance IDs; GL sees them as unsigned names.
std::string Bind(int name)
{
    return GLCall("glBindTexture", GL_TEXTURE_2D, static_cast<GLuint>(name));
}
// Uploads recorded without their pixel pointer: how many of `calls` are
// glTexImage2D(target, level, internal format, width, height, border, format, type, ...).
int CountUploads(const std::vector<std::string>& calls, int level, int width, int height)
{
    std::string prefix =
        GLCall("glTexImage2D", GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE);
    prefix.back() = ',';
    int count = 0;
    for (const std::string& call : calls)
        count += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

// `texture` written by the serialized-file writer and read back as a load
// does: its fields, then its AwakeFromLoad.
TextureHolder LoadCopy(Texture2D& texture)
{
    SerializedFileWriter writer;
    EXPECT_EQ(1, writer.AddObject(texture));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("texture", bytes.data(), static_cast<int>(bytes.size()), 0));
    static int nextID = 300000;
    nextID += 2;
    TextureHolder read(static_cast<Texture2D*>(file.ReadObject(1, nextID, kCreateObjectDefault)));
    if (read != nullptr)
        read->AwakeFromLoad(kDidLoadFromDisk);
    return read;
}

bool SameBytes(const Texture2D::TextureRepresentation& a, const Texture2D::TextureRepresentation& b)
{
    return a.data != nullptr && b.data != nullptr && a.imageSize == b.imageSize &&
           std::memcmp(a.data, b.data, static_cast<size_t>(a.imageSize)) == 0;
}
} // namespace

class TextureDevice : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        gGraphicsCaps.hasAnisoFilter = true;
        gGraphicsCaps.maxAnisoLevel = 16;
        gl.isTextureAnswer = GL_TRUE;
    }

    std::vector<std::string> AnisoCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : gl.CallsNamed("glTexParameterf"))
            calls.push_back(call);
        return calls;
    }

    std::string Aniso(float level) const
    {
        return GLCall("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
    }

    ScopedAnisoSetting anisoSetting;
};

TEST_F(TextureDevice, NonPowerOfTwoTextureGetsAScaledAndAnUnscaledCopy)
{
    TextureHolder texture = MakeTexture2D();
    gl.Clear();
    ASSERT_TRUE(texture->InitTexture(300, 200, kTexFormatARGB32, Texture2D::kMipmapMask, 1));

    const Texture2D::TextureRepresentation& device = texture->GetDeviceRepresentation();
    EXPECT_EQ(512, device.width);
    EXPECT_EQ(256, device.height);
    EXPECT_EQ(kTexFormatARGB32, device.format);
    EXPECT_EQ(10, CalculateMipMapCount3D(device.width, device.height, 1));
    EXPECT_FLOAT_EQ(1.0f / 512, texture->GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 256, texture->GetTexelSizeY());
    EXPECT_EQ(texture->GetInstanceID() + 1, texture->GetUnscaledGLTextureName());
    EXPECT_EQ(9, texture->CountDataMipmaps());

    // Both copies go up with the device copy's ten levels.
    const int id = texture->GetInstanceID();
    EXPECT_LE(1, gl.Count(Bind(id))) << gl.Dump();
    EXPECT_LE(1, gl.Count(Bind(id + 1))) << gl.Dump();
    EXPECT_EQ(20u, gl.CallsNamed("glTexImage2D").size());
    EXPECT_EQ(1, CountUploads(gl.CallsNamed("glTexImage2D"), 0, 300, 200));
    EXPECT_EQ(1, CountUploads(gl.CallsNamed("glTexImage2D"), 8, 1, 1));
    EXPECT_EQ(2, CountUploads(gl.CallsNamed("glTexImage2D"), 9, 1, 1)) << "the unscaled copy's last levels are 1 x 1";
}

TEST_F(TextureDevice, EachDeviceLevelIsScaledFromTheClosestDataLevel)
{
    // Level 0 red, level 1 green, the rest blue: each device level shows which
    // data level it came from.
    TextureHolder texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(300, 200, kTexFormatARGB32, Texture2D::kMipmapMask, 1));
    const ColorRGBAf colors[3] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    for (int level = 0; level < texture->CountDataMipmaps(); ++level)
    {
        const int w = std::max(300 >> level, 1);
        const int h = std::max(200 >> level, 1);
        std::vector<ColorRGBAf> fill(w * h, colors[std::min(level, 2)]);
        texture->SetPixels(0, 0, w, h, int(fill.size()), fill.data(), level);
    }
    texture->UpdateImageDataDontTouchMipmap();

    const Texture2D::TextureRepresentation& device = texture->GetDeviceRepresentation();
    struct Probe
    {
        int level;
        int expected; // index into colors
    };
    // 512 x 256 <- 300 x 200; 256 x 128 <- 150 x 100; 128 x 64 <- 75 x 50.
    const Probe probes[] = {{0, 0}, {1, 1}, {2, 2}, {9, 2}};
    for (const Probe& probe : probes)
    {
        const int w = std::max(device.width >> probe.level, 1);
        const int h = std::max(device.height >> probe.level, 1);
        int offset = 0;
        for (int i = 0; i < probe.level; ++i)
            offset += std::max(device.width >> i, 1) * std::max(device.height >> i, 1) * 4;
        const uint8_t* centre = device.data + offset + ((h / 2) * w + w / 2) * 4;
        const ColorRGBAf& c = colors[probe.expected];
        EXPECT_EQ(255, centre[0]) << "level " << probe.level;
        EXPECT_EQ(c.r * 255, centre[1]) << "level " << probe.level;
        EXPECT_EQ(c.g * 255, centre[2]) << "level " << probe.level;
        EXPECT_EQ(c.b * 255, centre[3]) << "level " << probe.level;
    }

    // The unscaled copy holds the data levels exactly, padded on.
    const Texture2D::TextureRepresentation& unscaled = texture->GetUnscaledRepresentation();
    EXPECT_EQ(0, std::memcmp(unscaled.data, texture->GetRawImageData(), texture->GetCompleteImageSize()));
}

TEST_F(TextureDevice, PowerOfTwoTextureIsItsOwnDeviceCopy)
{
    TextureHolder texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(64, 16, kTexFormatRGB24, 0, 1));
    EXPECT_FALSE(texture->IsNonPowerOfTwo());
    EXPECT_EQ(texture->GetRawImageData(), texture->GetDeviceRepresentation().data);
    EXPECT_EQ(texture->GetInstanceID(), texture->GetUnscaledGLTextureName());
    EXPECT_FLOAT_EQ(1.0f / 64, texture->GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 16, texture->GetTexelSizeY());
}

TEST_F(TextureDevice, AnisotropyFollowsTheQualitySettingAndTheFilter)
{
    struct Case
    {
        int setting;
        int filter;
        int aniso;
        float expected;
    };
    const Case cases[] = {
        {1, kTexFilterBilinear, 4, 4},    {1, kTexFilterBilinear, 40, 16}, {2, kTexFilterBilinear, 1, 9},
        {2, kTexFilterTrilinear, 12, 12}, {0, kTexFilterTrilinear, 8, 1},  {2, kTexFilterNearest, 8, 1},
        {3, kTexFilterBilinear, 0, 1},
    };
    TextureHolder texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1));
    for (const Case& c : cases)
    {
        Texture::SetAnisoLimit(c.setting);
        texture->GetSettings().m_FilterMode = c.filter;
        texture->GetSettings().m_Aniso = c.aniso;
        gl.Clear();
        texture->ApplySettings();
        EXPECT_EQ(std::vector<std::string>{Aniso(c.expected)}, AnisoCalls())
            << "setting " << c.setting << ", filter " << c.filter << ", aniso " << c.aniso << "\n"
            << gl.Dump();
    }
}

TEST_F(TextureDevice, ChangingTheAnisoSettingReappliesEveryTexture)
{
    TextureHolder a = MakeTexture2D();
    TextureHolder b = MakeTexture2D();
    a->InitTexture(4, 4, kTexFormatARGB32, 0, 1);
    b->InitTexture(4, 4, kTexFormatARGB32, 0, 1);
    gl.Clear();
    Texture::SetAnisoLimit(2);
    EXPECT_EQ(2, gl.Count(Aniso(9))) << gl.Dump();
    gl.Clear();
    Texture::SetAnisoLimit(2);
    EXPECT_TRUE(gl.Calls().empty()) << "the same setting again changes nothing\n" << gl.Dump();
}

TEST_F(TextureDevice, OutOfRangeAnisoLimitsAreLoggedButKept)
{
    LogCapture log;
    TextureSettings::SetAnisoLimits(0, 17);
    EXPECT_EQ(1, log.CountExact("gUserMinAniso < 1", kError));
    EXPECT_EQ(1, log.CountExact("gUserMaxAniso > 16", kError));
    EXPECT_EQ(0, TextureSettings::GetUserMinAniso());
    EXPECT_EQ(17, TextureSettings::GetUserMaxAniso());
    TextureSettings::SetAnisoLimits(1, 16);
}

TEST_F(TextureDevice, SettersReapplyOnlyOnChange)
{
    TextureHolder texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1));
    TextureUserRecord user;
    texture->AddUser(user);
    const int counter = user.changeCount;

    struct Step
    {
        const char* what;
        void (*apply)(Texture2D&);
        bool reapplies;
    };
    const Step steps[] = {
        {"same filter", [](Texture2D& t) { t.SetFilterMode(kTexFilterBilinear); }, false},
        {"new filter", [](Texture2D& t) { t.SetFilterMode(kTexFilterNearest); }, true},
        {"same wrap", [](Texture2D& t) { t.SetWrapMode(kTexWrapRepeat); }, false},
        {"new wrap", [](Texture2D& t) { t.SetWrapMode(kTexWrapClamp); }, true},
        {"same aniso", [](Texture2D& t) { t.SetAnisoLevel(1); }, false},
        {"new aniso", [](Texture2D& t) { t.SetAnisoLevel(2); }, true},
        {"same mip bias", [](Texture2D& t) { t.SetMipMapBias(0); }, true},
    };
    int expectedCounter = counter;
    for (const Step& step : steps)
    {
        gl.Clear();
        step.apply(*texture);
        EXPECT_EQ(step.reapplies, !gl.CallsNamed("glTexParameteri").empty()) << step.what << "\n" << gl.Dump();
        if (step.reapplies)
            expectedCounter++;
        EXPECT_EQ(expectedCounter, user.changeCount) << step.what << ": users hear the mip bias on every re-apply";
    }
    texture->SetMipMapBias(-1.5f);
    EXPECT_EQ(-1.5f, user.mipBias);

    texture->RemoveUser(user);
    texture->SetMipMapBias(2);
    EXPECT_EQ(-1.5f, user.mipBias) << "a removed user hears nothing";
}

TEST_F(TextureDevice, MasterTextureLimitReloadsEveryTextureOnce)
{
    TextureHolder texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatARGB32, Texture2D::kMipmapMask, 1));
    gl.Clear();
    Texture::SetMasterTextureLimit(2);
    EXPECT_EQ(1, gl.Count(GLCall("glDeleteTextures", 1, GLInts{static_cast<GLuint>(texture->GetInstanceID())})))
        << gl.Dump();
    // 8 x 8 has four levels; the two largest are skipped.
    EXPECT_EQ(2u, gl.CallsNamed("glTexImage2D").size()) << gl.Dump();
    EXPECT_EQ(1, CountUploads(gl.CallsNamed("glTexImage2D"), 0, 2, 2)) << gl.Dump();

    gl.Clear();
    Texture::SetMasterTextureLimit(2);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
}

TEST_F(TextureDevice, DestroyingATextureDeletesBothDeviceNames)
{
    TextureHolder texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(3, 3, kTexFormatRGB24, 0, 1));
    const int id = texture->GetInstanceID();
    gl.Clear();
    texture.reset();
    EXPECT_EQ(1, gl.Count(GLCall("glDeleteTextures", 1, GLInts{static_cast<GLuint>(id)}))) << gl.Dump();
    EXPECT_EQ(1, gl.Count(GLCall("glDeleteTextures", 1, GLInts{static_cast<GLuint>(id + 1)}))) << gl.Dump();
}

// A loaded texture goes to the device when something first binds it, with the
// pixels an upload at load would have sent, and the other units keep what
// they had bound.
TEST_F(TextureDevice, ALoadedTextureGoesUpWhenFirstBound)
{
    TextureHolder texture = MakeTexture2D();
    ASSERT_TRUE(texture->InitTexture(6, 4, kTexFormatARGB32, Texture2D::kMipmapMask, 1));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            texture->SetPixel(0, x, y, ColorRGBAf(x / 5.0f, y / 3.0f, 0.5f, 1));
    texture->UpdateImageData();

    gl.Clear();
    TextureHolder read = LoadCopy(*texture);
    ASSERT_NE(nullptr, read);
    const int id = read->GetInstanceID();
    EXPECT_TRUE(gl.CallsNamed("glTexImage2D").empty()) << gl.Dump();
    EXPECT_TRUE(device->IsTextureUploadDeferred(id));
    EXPECT_TRUE(device->IsTextureUploadDeferred(id + 1)) << "the unscaled copy waits too";
    EXPECT_EQ(8, read->GetGLWidth()) << "the sizes are known before the upload";
    EXPECT_EQ(nullptr, read->GetDeviceRepresentation().data) << "the scaled copy is made with the upload";

    // Unit 0 holds another texture for the draw; the GUI binds the unscaled copy on unit 1.
    const int other = texture->GetInstanceID();
    device->SetTexture(0, other, kTexDim2D, false);
    gl.Clear();
    device->SetTexture(1, id + 1, kTexDim2D, false);
    // 8 x 4 has four levels: both copies go up with them.
    EXPECT_EQ(8u, gl.CallsNamed("glTexImage2D").size()) << gl.Dump();
    EXPECT_EQ(1, CountUploads(gl.CallsNamed("glTexImage2D"), 0, 8, 4)) << gl.Dump();
    EXPECT_EQ(1, CountUploads(gl.CallsNamed("glTexImage2D"), 0, 6, 4)) << gl.Dump();
    EXPECT_FALSE(device->IsTextureUploadDeferred(id));
    EXPECT_FALSE(device->IsTextureUploadDeferred(id + 1));
    EXPECT_TRUE(SameBytes(texture->GetDeviceRepresentation(), read->GetDeviceRepresentation()));
    EXPECT_TRUE(SameBytes(texture->GetUnscaledRepresentation(), read->GetUnscaledRepresentation()));

    const std::vector<std::string>& calls = gl.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(Bind(id + 1), calls.back()) << gl.Dump();
    EXPECT_EQ(GLCall("glActiveTexture", GL_TEXTURE1), calls[calls.size() - 3]) << gl.Dump();
    const auto lastUnit0 = std::find(calls.rbegin(), calls.rend(), GLCall("glActiveTexture", GL_TEXTURE0));
    ASSERT_NE(calls.rend(), lastUnit0);
    EXPECT_EQ(Bind(other), *(lastUnit0 - 1)) << "unit 0 gets its texture back\n" << gl.Dump();
    EXPECT_EQ(other, device->GetState().textures[0].textureID);
    EXPECT_EQ(id + 1, device->GetState().textures[1].textureID);

    gl.Clear();
    device->SetTexture(2, id, kTexDim2D, false);
    EXPECT_TRUE(gl.CallsNamed("glTexImage2D").empty()) << "uploaded once\n" << gl.Dump();
}

TEST_F(TextureDevice, ALoadedTextureDestroyedBeforeItsFirstBindNeverGoesUp)
{
    TextureHolder texture = MakeFilledTexture(5, 3, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
    TextureHolder read = LoadCopy(*texture);
    ASSERT_NE(nullptr, read);
    const int id = read->GetInstanceID();
    read.reset();
    EXPECT_FALSE(device->IsTextureUploadDeferred(id));
    EXPECT_FALSE(device->IsTextureUploadDeferred(id + 1));
    gl.Clear();
    device->SetTexture(0, id, kTexDim2D, false);
    EXPECT_TRUE(gl.CallsNamed("glTexImage2D").empty()) << gl.Dump();
}

// Changed pixels of a texture not bound yet go up at once, as for any other texture.
TEST_F(TextureDevice, ALoadedTextureChangedBeforeItsFirstBindGoesUpWithTheChange)
{
    TextureHolder texture = MakeFilledTexture(5, 3, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
    TextureHolder read = LoadCopy(*texture);
    ASSERT_NE(nullptr, read);
    gl.Clear();
    read->SetPixel(0, 0, 0, ColorRGBAf(0, 1, 0, 1));
    read->UpdateImageData();
    EXPECT_EQ(2u, gl.CallsNamed("glTexImage2D").size()) << gl.Dump();
    EXPECT_FALSE(device->IsTextureUploadDeferred(read->GetInstanceID()));
    TextureHolder expected = MakeFilledTexture(5, 3, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
    expected->SetPixel(0, 0, 0, ColorRGBAf(0, 1, 0, 1));
    expected->UpdateImageData();
    EXPECT_TRUE(SameBytes(expected->GetDeviceRepresentation(), read->GetDeviceRepresentation()))
        << "the scaled copy is made from the changed pixels";
}

// The player ends the waiting after its first scenes: what still waits goes up
// at once, and textures loaded afterwards go up as they load.
TEST_F(TextureDevice, WaitingUploadsGoUpTogetherAndLaterLoadsUploadAsTheyLoad)
{
    TextureHolder texture = MakeFilledTexture(5, 3, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
    TextureHolder first = LoadCopy(*texture);
    TextureHolder second = LoadCopy(*texture);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    device->SetTexture(0, texture->GetInstanceID(), kTexDim2D, false);
    gl.Clear();
    device->RunDeferredTextureUploads();
    // Each has a scaled and an unscaled copy.
    EXPECT_EQ(4u, gl.CallsNamed("glTexImage2D").size()) << gl.Dump();
    for (const TextureHolder* read : {&first, &second})
    {
        EXPECT_FALSE(device->IsTextureUploadDeferred((*read)->GetInstanceID()));
        EXPECT_FALSE(device->IsTextureUploadDeferred((*read)->GetInstanceID() + 1));
    }
    EXPECT_EQ(texture->GetInstanceID(), device->GetState().textures[0].textureID) << "unit 0 keeps its texture";

    device->SetTextureUploadsDeferred(false);
    gl.Clear();
    TextureHolder later = LoadCopy(*texture);
    device->SetTextureUploadsDeferred(true);
    ASSERT_NE(nullptr, later);
    EXPECT_EQ(2u, gl.CallsNamed("glTexImage2D").size()) << gl.Dump();
    EXPECT_FALSE(device->IsTextureUploadDeferred(later->GetInstanceID()));
    gl.Clear();
    device->RunDeferredTextureUploads();
    EXPECT_TRUE(gl.CallsNamed("glTexImage2D").empty()) << gl.Dump();
}
