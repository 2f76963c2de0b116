#pragma once

#include <cstdint>

#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBufferDynamicGLES.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/Shaders/ShadersTestSupport.h"

// The headless surface with a shader's pass drawn as a full-screen quad of
// one vertex colour, texture coordinates running 0 to 1 across it. The test
// sets the texture, shader and material it draws with and the pass; they are
// destroyed before the device.
class ShaderQuadPixelTest : public HeadlessDeviceTest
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

    // Draws with the channels of the shader's current pass.
    void DrawQuad(const uint8_t color[4])
    {
        struct Vertex
        {
            float x, y, z;
            uint8_t rgba[4];
            float u, v;
        };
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

    TextureHolder texture;
    ShaderHolder shader;
    MaterialHolder material;
};
