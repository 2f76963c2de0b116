#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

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
#include "Tools/DataBuilder/BuiltinResourceShaders.h"

// The built-in particle shaders drawn on the headless RGB565 surface: a
// full-screen quad with a white texture and a half-transparent vertex colour
// over a known background, probed in the middle. Each blend mode has its own
// formula; the tint of the tinted ones is the neutral grey of their default.

namespace
{
// RGB565 keeps 5 or 6 bits per channel.
const int kTolerance = 10;

typedef std::array<float, 3> RGB;

std::string BuiltinText(const char* name)
{
    std::vector<std::string> texts;
    if (!ReadBuiltinShaderTexts(TORVU_BUILTIN_SHADER_DIR, texts))
        return std::string();
    size_t count = 0;
    const BuiltinShaderEntry* entries = GetBuiltinShaderEntries(count);
    const BuiltinShaderEntry* entry = FindBuiltinShaderEntry(name);
    return entry != nullptr ? texts[static_cast<size_t>(entry - entries)] : std::string();
}
} // namespace

class BuiltinShaderPixels : public ShaderQuadPixelTest
{
protected:
    // The same quad facing the viewer, with normals for lighting.
    void DrawLitQuad()
    {
        struct LitVertex
        {
            float x, y, z;
            float nx, ny, nz;
            uint8_t rgba[4];
            float u, v;
        };
        DynamicVBO& vbo = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const uint32_t mask = (1 << kShaderChannelVertex) | (1 << kShaderChannelNormal) | (1 << kShaderChannelColor) |
                              (1 << kShaderChannelTexCoord0);
        ASSERT_TRUE(vbo.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
        // Wound the other way round than the unlit quad: lit shaders cull
        // back faces.
        const float corners[4][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}};
        LitVertex* out = static_cast<LitVertex*>(vertices);
        for (int i = 0; i < 4; ++i)
            out[i] =
                LitVertex{corners[i][0], corners[i][1], 0, 0, 0, 1, {255, 255, 255, 255}, corners[i][2], corners[i][3]};
        vbo.ReleaseChunk(4, 0);
        const ChannelAssigns* channels = shader->GetChannels();
        ASSERT_NE(nullptr, channels);
        vbo.DrawChunk(*channels);
        EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

TEST_F(BuiltinShaderPixels, ParticlesBlendAsTheirNamesSay)
{
    // Background b, particle colour c with alpha a, white texture.
    const RGB b = {0.25F, 0.5F, 0.75F};
    const RGB c = {1.0F, 0.5F, 0.0F};
    const float a = 0.5F;
    struct Case
    {
        const char* name;
        RGB expected;
    };
    auto each = [&](float (*f)(float b, float c, float a)) {
        return RGB{f(b[0], c[0], a), f(b[1], c[1], a), f(b[2], c[2], a)};
    };
    const Case cases[] = {
        {"Particles/Additive", each([](float b, float c, float a) { return std::min(1.0F, b + c * a); })},
        {"Particles/Alpha Blended", each([](float b, float c, float a) { return b * (1 - a) + c * a; })},
        {"Particles/Additive-Multiply",
         each([](float b, float c, float a) { return std::min(1.0F, c + b * (1 - a)); })},
        {"Particles/Additive (Soft)", each([](float b, float c, float) { return c + b * (1 - c); })},
        {"Particles/Alpha Blended Premultiply",
         each([](float b, float c, float a) { return std::min(1.0F, c + b * (1 - a)); })},
        // Faded towards white where transparent, then multiplied in.
        {"Particles/Multiply", each([](float b, float c, float a) { return b * (c * a + (1 - a)); })},
        // Faded towards grey, then twice the product.
        {"Particles/Multiply (Double)",
         each([](float b, float c, float a) { return std::min(1.0F, 2 * b * (c * a + 0.5F * (1 - a))); })},
    };

    texture = MakeFilledTexture(2, 2, kTexFormatARGB32, false, ColorRGBAf(1, 1, 1, 1));
    texture->SetFilterMode(kTexFilterNearest);
    texture->UpdateImageData();
    const uint8_t color[4] = {255, 128, 0, 128};
    for (const Case& cc : cases)
    {
        SCOPED_TRACE(cc.name);
        const std::string text = BuiltinText(cc.name);
        ASSERT_FALSE(text.empty());
        material.reset();
        shader = MakeShader(text);
        ASSERT_TRUE(shader->IsSupported());
        material = MakeMaterial(*shader);
        material->SetTexture(Prop("_MainTex"), texture.get());
        ClearTo(b[0], b[1], b[2]);
        ASSERT_EQ(1, material->GetPassCount());
        ASSERT_TRUE(material->SetPass(0));
        DrawQuad(color);

        const Pixel pixel = ReadPixel(kSize / 2, kSize / 2);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(cc.expected[i] * 255, pixel[i], kTolerance) << "channel " << i;
    }
}

TEST_F(BuiltinShaderPixels, LitShadersDoubleTheHalfStrengthLight)
{
    // No lights, only the device's ambient, which the light set-up gives at
    // half the scene's: the lit shaders double it back, tinted by the main
    // colour, over a white texture.
    const float ambient[4] = {0.25F, 0.25F, 0.25F, 1.0F};
    const ColorRGBAf mainColor(1.0F, 0.5F, 1.0F, 1.0F);
    const RGB expected = {0.5F, 0.25F, 0.5F};
    texture = MakeFilledTexture(2, 2, kTexFormatARGB32, false, ColorRGBAf(1, 1, 1, 1));
    texture->SetFilterMode(kTexFilterNearest);
    texture->UpdateImageData();
    for (const char* name : {"VertexLit", "Diffuse", "Diffuse Fast", "Specular"})
    {
        SCOPED_TRACE(name);
        material.reset();
        shader = MakeShader(BuiltinText(name));
        ASSERT_TRUE(shader->IsSupported());
        material = MakeMaterial(*shader);
        material->SetTexture(Prop("_MainTex"), texture.get());
        material->SetColor(Prop("_Color"), mainColor);
        ClearTo(0, 0, 0);
        for (int light = 0; light < 8; light++)
            device->DisableLight(light);
        device->SetAmbient(ambient);
        ASSERT_EQ(1, material->GetPassCount());
        ASSERT_TRUE(material->SetPass(0));
        DrawLitQuad();

        const Pixel pixel = ReadPixel(kSize / 2, kSize / 2);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(expected[i] * 255, pixel[i], kTolerance) << "channel " << i;
    }
}

TEST_F(BuiltinShaderPixels, TwoPassShadersLayTheirPassesTogether)
{
    // Ambient light only, doubled by the lit pass to 0.5 of the surface.
    const float ambient[4] = {0.25F, 0.25F, 0.25F, 1.0F};
    texture = MakeFilledTexture(2, 2, kTexFormatARGB32, false, ColorRGBAf(1, 1, 1, 1));
    TextureHolder second = MakeFilledTexture(2, 2, kTexFormatARGB32, false, ColorRGBAf(1, 0, 0, 0.5F));
    for (Texture2D* t : {texture.get(), second.get()})
    {
        t->SetFilterMode(kTexFilterNearest);
        t->UpdateImageData();
    }
    struct Case
    {
        const char* name;
        const char* secondTexture;
        RGB expected;
    };
    const Case cases[] = {
        // White under a red decal at half alpha, then lit: half of pink.
        {"Decal", "_DecalTex", RGB{0.5F, 0.25F, 0.25F}},
        // Lit white (0.5), plus white glowing at the mask's half alpha.
        {"Self-Illumin/VertexLit", "_Illum", RGB{1.0F, 1.0F, 1.0F}},
        {"Self-Illumin/Diffuse", "_Illum", RGB{1.0F, 1.0F, 1.0F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        material.reset();
        shader = MakeShader(BuiltinText(c.name));
        ASSERT_TRUE(shader->IsSupported());
        material = MakeMaterial(*shader);
        material->SetTexture(Prop("_MainTex"), texture.get());
        material->SetTexture(Prop(c.secondTexture), second.get());
        ClearTo(0, 0, 0);
        for (int light = 0; light < 8; light++)
            device->DisableLight(light);
        device->SetAmbient(ambient);
        ASSERT_EQ(2, material->GetPassCount());
        for (int pass = 0; pass < 2; pass++)
        {
            ASSERT_TRUE(material->SetPass(pass));
            DrawLitQuad();
        }
        const Pixel pixel = ReadPixel(kSize / 2, kSize / 2);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(c.expected[i] * 255, pixel[i], kTolerance) << "channel " << i;
    }
    material.reset();
    shader.reset();
    second.reset();
}
