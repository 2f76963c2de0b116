#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/Shaders/ShadersTestSupport.h"

// A material's pass drawn on the headless RGB565 surface: a full-screen quad
// whose 2 x 2 texture is modulated by the vertex colour; probes sit in the
// middle of each texel.

namespace
{
const int kTolerance = 10;

const char* const kModulateText =
    "Shader \"Modulate\" {\n"
    "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Pass {\n"
    "      Lighting Off Cull Off ZTest Always\n"
    "      BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"texcoord\", "
    "texcoord0 }\n"
    "      SetTexture [_MainTex] { combine texture * primary }\n"
    "    }\n"
    "  }\n"
    "}\n";

struct Vertex
{
    float x, y, z;
    uint8_t rgba[4];
    float u, v;
};

typedef std::array<int, 3> RGB;
} // namespace

class MaterialPixels : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        // The language's stages, not the fixture's: environments resolve
        // through the material's sheet.
        Facetlang::InstallTextureStageHooks();
    }

    void TearDown() override
    {
        material.reset();
        shader.reset();
        texture.reset();
        HeadlessDeviceTest::TearDown();
    }

    void DrawQuad(const uint8_t color[4])
    {
        DynamicVBO& vbo = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const uint32_t mask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0);
        ASSERT_TRUE(vbo.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
        const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
        Vertex* out = static_cast<Vertex*>(vertices);
        for (int i = 0; i < 4; ++i)
        {
            out[i] = Vertex{corners[i][0], corners[i][1], 0, {color[0], color[1], color[2], color[3]},
                            corners[i][2], corners[i][3]};
        }
        vbo.ReleaseChunk(4, 0);
        const ChannelAssigns* channels = shader->GetChannels();
        ASSERT_NE(nullptr, channels);
        vbo.DrawChunk(*channels);
        EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void ExpectPixel(int tx, int ty, RGB expected)
    {
        const int cell = kSize / 2;
        uint8_t rgba[4] = {};
        ASSERT_TRUE(device->ReadPixelsRGBA(tx * cell + cell / 2, ty * cell + cell / 2, 1, 1, rgba));
        bool near = true;
        for (int i = 0; i < 3; ++i)
            near = near && std::abs(rgba[i] - expected[i]) <= kTolerance;
        EXPECT_TRUE(near) << "texel (" << tx << ", " << ty << "): got (" << int(rgba[0]) << ", " << int(rgba[1]) << ", "
                          << int(rgba[2]) << "), expected (" << expected[0] << ", " << expected[1] << ", "
                          << expected[2] << ")";
    }

    TextureHolder texture;
    ShaderHolder shader;
    MaterialHolder material;
};

TEST_F(MaterialPixels, CombineTextureTimesPrimaryModulatesEachTexelByTheVertexColour)
{
    texture = MakeFilledTexture(2, 2, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    texture->SetPixel(0, 1, 0, ColorRGBAf(1, 1, 1, 1));
    texture->SetPixel(0, 0, 1, ColorRGBAf(0, 1, 0, 1));
    texture->SetPixel(0, 1, 1, ColorRGBAf(0, 0, 1, 1));
    texture->UpdateImageData();

    shader = MakeShader(kModulateText);
    ASSERT_TRUE(shader->IsSupported());
    material = MakeMaterial(*shader);
    material->SetTexture(Prop("_MainTex"), texture.get());
    ASSERT_EQ(1, material->GetPassCount());
    ASSERT_TRUE(material->SetPass(0));
    EXPECT_EQ(material.get(), Torvu::s_CurrentMaterial);
    EXPECT_EQ(shader.get(), Torvu::s_CurrentShader);
    EXPECT_EQ(shader.get(), Shader::s_CurrentShader);

    const uint8_t color[4] = {128, 255, 64, 255};
    DrawQuad(color);

    // texel x vertex colour
    ExpectPixel(0, 0, RGB{128, 0, 0});
    ExpectPixel(1, 0, RGB{128, 255, 64});
    ExpectPixel(0, 1, RGB{0, 255, 0});
    ExpectPixel(1, 1, RGB{0, 0, 64});
}

TEST_F(MaterialPixels, AMaterialWithoutShaderDrawsTheDefaultShadersPasses)
{
    material.reset(static_cast<Torvu::Material*>(Object::Produce(ClassID(Material))));
    ASSERT_EQ(2, material->GetPassCount());
    EXPECT_TRUE(material->SetPass(0));
    EXPECT_EQ(Shader::GetDefault(), Torvu::s_CurrentShader);
    EXPECT_TRUE(material->SetPass(1));
    EXPECT_EQ(1, Torvu::s_CurrentPassIndex);
    material.reset();
    EXPECT_EQ(nullptr, Torvu::s_CurrentMaterial);
}
