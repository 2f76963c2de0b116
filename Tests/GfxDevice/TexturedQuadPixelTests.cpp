#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/TextureBinding.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

// Textures uploaded through the device's upload paths and drawn as a quad
// from the dynamic vertex buffer, combined by texture stages, on the headless
// RGB565 surface. Each texel covers a 16 x 16 square of the 64 x 64 surface
// (2 x 2 textures) or 8 x 8 (4 x 4 textures); probes sit in the middle of a
// texel, so nearest filtering gives exact texel colours up to the 16-bit
// framebuffer's precision.

namespace textured_quad_pixel_tests
{
namespace
{
const int kTolerance = 10;
const int kTextureName = 100;

typedef std::array<int, 3> RGB;

// Combiner word fields.
unsigned int Scale(unsigned int s)
{
    return s << 24;
}
unsigned int Arg0(unsigned int source, unsigned int operand = 0)
{
    return (source << 16) | (operand << 18);
}
unsigned int Arg1(unsigned int source, unsigned int operand = 0)
{
    return source | (operand << 2);
}
unsigned int Func(unsigned int f)
{
    return f << 8;
}
enum
{
    kPrevious = 0,
    kTexture = 1,
    kConstant = 2,
    kPrimary = 3
};
enum
{
    kReplace = 0,
    kModulate = 1
};
} // namespace

class TexturedQuadPixels : public HeadlessDeviceTest
{
protected:
    void TearDown() override
    {
        // Mesa keeps a little memory for a texture still alive when its
        // context goes away.
        if (device != nullptr)
            device->DeleteTexture(kTextureName);
        HeadlessDeviceTest::TearDown();
    }

    void UploadTexture(const std::vector<uint8_t>& data, int width, int height, int format)
    {
        device->UploadTexture2D(kTextureName, kTexDim2D, data.data(), width, height, format, 1, false, 0);
        device->SetTextureParams(kTextureName, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    }

    // A full-screen quad with texture coordinates 0..1, written into a quad
    // chunk of the dynamic buffer and drawn with the given stages.
    void DrawTexturedQuad(std::vector<TextureBinding>& stages)
    {
        for (TextureBinding& stage : stages)
            stage.texEnvName = kTextureName;
        TextureCombinersHandle handle = device->CreateSetTextures(int(stages.size()), stages.data(), false, false);
        ASSERT_TRUE(handle.IsValid());
        device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, nullptr);
        device->ApplySetTextures(handle, 0);

        DynamicVBO& vbo = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const uint32_t mask = (1 << kShaderChannelVertex) | (1 << kShaderChannelTexCoord0);
        ASSERT_TRUE(vbo.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
        const float corners[4][5] = {
            {-1, -1, 0, 0, 0},
            {1, -1, 0, 1, 0},
            {1, 1, 0, 1, 1},
            {-1, 1, 0, 0, 1},
        };
        std::memcpy(vertices, corners, sizeof(corners));
        vbo.ReleaseChunk(4, 0);

        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        vbo.DrawChunk(channels);
        device->DeleteSetTextures(handle);
        EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Probes the centre of texel (tx, ty) of a texture `texels` wide.
    void ExpectTexel(int texels, int tx, int ty, RGB expected)
    {
        const int cell = kSize / texels;
        const int x = tx * cell + cell / 2;
        const int y = ty * cell + cell / 2;
        const Pixel got = ReadPixel(x, y);
        bool near = true;
        for (int i = 0; i < 3; ++i)
            near = near && std::abs(got[i] - expected[i]) <= kTolerance;
        EXPECT_TRUE(near) << "texel (" << tx << ", " << ty << ") at (" << x << ", " << y << "): got (" << got[0] << ", "
                          << got[1] << ", " << got[2] << "), expected (" << expected[0] << ", " << expected[1] << ", "
                          << expected[2] << ")";
    }
};

TEST_F(TexturedQuadPixels, ARGB32TextureModulatedByTheConstantColour)
{
    // Bottom row first: red, green; then blue, white. Bytes A, R, G, B.
    const std::vector<uint8_t> texels = {
        255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255,
    };
    UploadTexture(texels, 2, 2, kTexFormatARGB32);
    std::vector<TextureBinding> stages(1);
    stages[0].combColor = Scale(1) | Func(kModulate) | Arg0(kTexture) | Arg1(kConstant);
    const float constant[4] = {1.0F, 0.5F, 1.0F, 1.0F};
    std::memcpy(stages[0].constantColor, constant, sizeof(constant));
    DrawTexturedQuad(stages);

    ExpectTexel(2, 0, 0, RGB{255, 0, 0});
    ExpectTexel(2, 1, 0, RGB{0, 128, 0});
    ExpectTexel(2, 0, 1, RGB{0, 0, 255});
    ExpectTexel(2, 1, 1, RGB{255, 128, 255});
}

TEST_F(TexturedQuadPixels, InterpolationByTheConstantAlphaTowardsThePrimaryColour)
{
    const std::vector<uint8_t> texels = {
        255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255,
    };
    UploadTexture(texels, 2, 2, kTexFormatRGBA32);
    const float blue[4] = {0, 0, 1, 1};
    device->SetColor(blue);
    std::vector<TextureBinding> stages(1);
    // texture x 0.75 + primary x 0.25, then doubled.
    stages[0].combColor = Scale(2) | kCombinerThreeArgumentBit | (kConstant << 8) | Arg0(kTexture) | Arg1(kPrimary);
    stages[0].constantColor[3] = 0.75F;
    DrawTexturedQuad(stages);

    ExpectTexel(2, 0, 0, RGB{255, 0, 128});
    ExpectTexel(2, 1, 0, RGB{0, 255, 128});
    ExpectTexel(2, 0, 1, RGB{255, 255, 255});
    ExpectTexel(2, 1, 1, RGB{0, 0, 128});
}

TEST_F(TexturedQuadPixels, DXT1TextureIsDecodedBeforeUpload)
{
    // One 4 x 4 block: red and blue end points, column x uses palette entry x.
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    StdoutCapture out;
    UploadTexture(block, 4, 4, kTexFormatDXT1);
    EXPECT_EQ(out.Stop(), "decompressing DXT\n");
    std::vector<TextureBinding> stages(1);
    DrawTexturedQuad(stages);

    const RGB columns[4] = {{255, 0, 0}, {0, 0, 255}, {170, 0, 85}, {85, 0, 170}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ExpectTexel(4, x, y, columns[x]);
}

TEST_F(TexturedQuadPixels, PVRTCTextureIsDecodedWhereTheContextLacksIt)
{
    if (GetTextureUploadCapsGLES().hasPVRTC)
        GTEST_SKIP() << "this context samples PVRTC itself";
    // Four equal blocks, black A and white B; the two lower rows of each
    // block take A, the two upper rows B.
    std::vector<uint8_t> data(32);
    for (int block = 0; block < 4; ++block)
    {
        const uint8_t bytes[8] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF};
        std::memcpy(&data[block * 8], bytes, 8);
    }
    UploadTexture(data, 4, 4, kTexFormatPVRTC_RGB4);
    std::vector<TextureBinding> stages(1);
    stages[0].combColor = Scale(1) | Func(kModulate) | Arg0(kTexture) | Arg1(kConstant);
    const float green[4] = {0, 1, 0, 1};
    std::memcpy(stages[0].constantColor, green, sizeof(green));
    DrawTexturedQuad(stages);

    for (int x = 0; x < 4; ++x)
    {
        ExpectTexel(4, x, 0, RGB{0, 0, 0});
        ExpectTexel(4, x, 1, RGB{0, 0, 0});
        ExpectTexel(4, x, 2, RGB{0, 255, 0});
        ExpectTexel(4, x, 3, RGB{0, 255, 0});
    }
}

} // namespace textured_quad_pixel_tests
