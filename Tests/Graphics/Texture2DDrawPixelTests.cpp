#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/TextureBinding.h"
#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/Graphics/TextureTestSupport.h"

// Textures made through Texture2D, uploaded by the texture itself and drawn
// as a full-screen quad on the headless RGB565 surface; probes sit in the
// middle of a texel, so point filtering gives the texel's colour up to the
// 16-bit framebuffer's precision.

namespace
{
const int kTolerance = 10;

typedef std::array<int, 3> RGB;
} // namespace

class Texture2DDrawPixels : public HeadlessDeviceTest
{
protected:
    void TearDown() override
    {
        texture.reset();
        HeadlessDeviceTest::TearDown();
    }

    void DrawQuadWith(int textureName)
    {
        std::vector<TextureBinding> stages(1);
        stages[0].texEnvName = textureName;
        TextureCombinersHandle handle = device->CreateSetTextures(1, stages.data(), false, false);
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

    // Probes the centre of texel (tx, ty) of a texture `texels` wide and high.
    void ExpectTexel(int texels, int tx, int ty, RGB expected)
    {
        ExpectCellColour(texels, tx, ty, expected, kTolerance);
    }

    TextureHolder texture;
};

TEST_F(Texture2DDrawPixels, PixelsSetThroughTheTextureAreDrawnAfterApply)
{
    texture = MakeFilledTexture(4, 4, kTexFormatARGB32, false, ColorRGBAf(0, 0, 1, 1));
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    texture->SetPixel(0, 3, 0, ColorRGBAf(0, 1, 0, 1));
    texture->SetPixel(0, 2, 3, ColorRGBAf(1, 1, 1, 1));
    texture->UpdateImageData();
    DrawQuadWith(texture->GetInstanceID());

    ExpectTexel(4, 0, 0, RGB{255, 0, 0});
    ExpectTexel(4, 3, 0, RGB{0, 255, 0});
    ExpectTexel(4, 2, 3, RGB{255, 255, 255});
    ExpectTexel(4, 1, 1, RGB{0, 0, 255});
}

TEST_F(Texture2DDrawPixels, NonPowerOfTwoTextureDrawsItsScaledCopyAcrossTheQuad)
{
    // 2 x 1 columns scaled up to a 2 x 1 device copy is exact; 6 x 2 to 8 x 2
    // keeps the left and right thirds' colours at the outer quarters.
    texture = MakeFilledTexture(6, 2, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
    for (int y = 0; y < 2; ++y)
        for (int x = 4; x < 6; ++x)
            texture->SetPixel(0, x, y, ColorRGBAf(0, 1, 0, 1));
    texture->SetFilterMode(kTexFilterNearest);
    texture->UpdateImageData();
    ASSERT_EQ(8, texture->GetGLWidth());
    DrawQuadWith(texture->GetInstanceID());

    ExpectTexel(8, 0, 0, RGB{255, 0, 0});
    ExpectTexel(8, 7, 0, RGB{0, 255, 0});
}
