/*
 * Sets up passes through Material::SetPass and checks what that leaves behind: the pixels of a
 * drawn quad, and the static records of the current material, shader and pass. The fixture's base
 * supplies the device, the drawing and the holders for texture, shader and material. Only the
 * first test draws; the other two follow the records through the default shader and through the
 * destruction of a material or a shader.
 */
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
#include "Tests/Shaders/ShaderQuadPixelTest.h"
#include "Tests/Shaders/ShadersTestSupport.h"

// A material's pass drawn on the headless RGB565 surface: a full-screen quad
// whose 2 x 2 texture is modulated by the vertex colour; probes sit in the
// middle of each texel.

namespace
{
// A 5-bit channel moves in steps of 255 / 31, about 8.2, so 10 allows for one step: 128 may read
// back as 123 or 132.
const int kTolerance = 10;

// Lighting is off so that primary is the plain vertex colour; Cull Off and ZTest Always keep
// winding and old depth values from rejecting the quad.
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

typedef std::array<int, 3> RGB;
} // namespace

class MaterialPixels : public ShaderQuadPixelTest
{
protected:
    // The 2 matches the texture's two texels per side, so a cell of the surface is one texel.
    void ExpectPixel(int tx, int ty, RGB expected) { ExpectCellColour(2, tx, ty, expected, kTolerance); }
};

TEST_F(MaterialPixels, CombineTextureTimesPrimaryModulatesEachTexelByTheVertexColour)
{
    texture = MakeFilledTexture(2, 2, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
    // Nearest filtering keeps neighbouring texels from mixing into a probe.
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    texture->SetPixel(0, 1, 0, ColorRGBAf(1, 1, 1, 1));
    texture->SetPixel(0, 0, 1, ColorRGBAf(0, 1, 0, 1));
    texture->SetPixel(0, 1, 1, ColorRGBAf(0, 0, 1, 1));
    // Follows the last SetPixel, so that all four texels are in the image that is drawn.
    texture->UpdateImageData();

    shader = MakeShader(kModulateText);
    ASSERT_TRUE(shader->IsSupported());
    material = MakeMaterial(*shader);
    material->SetTexture(Prop("_MainTex"), texture.get());
    ASSERT_EQ(1, material->GetPassCount());
    ASSERT_TRUE(material->SetPass(0));
    // SetPass records the shader in two separate statics, and both must agree.
    EXPECT_EQ(material.get(), Torvu::s_CurrentMaterial);
    EXPECT_EQ(shader.get(), Torvu::s_CurrentShader);
    EXPECT_EQ(shader.get(), Shader::s_CurrentShader);

    // Three different values, so that swapped channels would show. The white texel returns the
    // colour itself, while the blue one keeps only its 64.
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
    // Produced directly, not by MakeMaterial, so no shader is ever assigned.
    material.reset(static_cast<Torvu::Material*>(Object::Produce(ClassID(Material))));
    ASSERT_EQ(2, material->GetPassCount());
    EXPECT_TRUE(material->SetPass(0));
    EXPECT_EQ(Shader::GetDefault(), Torvu::s_CurrentShader);
    EXPECT_TRUE(material->SetPass(1));
    EXPECT_EQ(1, Torvu::s_CurrentPassIndex);
    // Destroying the material that was set up last must also clear its record.
    material.reset();
    EXPECT_EQ(nullptr, Torvu::s_CurrentMaterial);
}

TEST_F(MaterialPixels, DestroyingTheSetUpShaderClearsTheRecordOfTheLastPass)
{
    // Saving the render state reads the record after a level change may have
    // freed the shader; it must not point at freed memory.
    shader = MakeShader(kModulateText);
    material = MakeMaterial(*shader);
    ASSERT_TRUE(material->SetPass(0));
    ASSERT_EQ(shader.get(), Torvu::s_CurrentShader);
    // Only the shader goes; the material stays alive, so its own record is expected to remain
    // below.
    shader.reset();
    Torvu::Material* currentMaterial = nullptr;
    Shader* currentShader = nullptr;
    int subShader = -1, pass = -1;
    Torvu::Material::GetCurrentState(currentMaterial, currentShader, subShader, pass);
    EXPECT_EQ(material.get(), currentMaterial);
    EXPECT_EQ(nullptr, currentShader);
    EXPECT_EQ(nullptr, Shader::s_CurrentShader);
}
