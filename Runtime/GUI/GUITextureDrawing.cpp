#include "Runtime/GUI/GUITextureDrawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Hidden and never saved.
const int kGuiShaderHideFlags = 13;

const char* const kGuiTextureShader =
    "Shader \"__GUI_TEXTURE_2D_SHADER\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"\" {} }\n"
    "  SubShader {\n"
    "    Tags { \"RenderType\" = \"Overlay\" }\n"
    "    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"
    "    Pass { SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE } }\n"
    "  }\n"
    "  Fallback off\n"
    "}\n";

const char* const kGuiRectTextureShader =
    "Shader \"__GUI_TEXTURE_RECT_SHADER\" {\n"
    "  Properties { _MainTex (\"Texture\", RECT) = \"\" {} }\n"
    "  SubShader {\n"
    "    Tags { \"RenderType\" = \"Overlay\" }\n"
    "    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"
    "    Pass { SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE } }\n"
    "  }\n"
    "  Fallback off\n"
    "}\n";

// Kept by instance ID: objects destroyed by a full clean-up are made again on
// the next use instead of being read through a dangling pointer.
PPtr<Torvu::Material> gGui2DMaterial;
PPtr<Shader> gGui2DShader;
PPtr<Shader> gGuiRectShader;

enum
{
    kGuiTextureVertexChannels =
        (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0)
};

// Nearest integer, halves away from zero.
float RoundToPixel(float value)
{
    return value >= 0.0F ? std::floor(value + 0.5F) : -std::floor(0.5F - value);
}

// A border's share of the texture; a texture without data has no border
// share rather than an infinite one.
float BorderShare(int border, int dataSize)
{
    return dataSize > 0 ? static_cast<float>(border) / static_cast<float>(dataSize) : 0.0F;
}

ColorRGBA32 DeviceColor(const ColorRGBA32& color)
{
    ColorRGBA32 result = color;
    if (gGraphicsCaps.needsColorSwap)
        std::swap(result.r, result.b);
    return result;
}

// Writes the 16 vertices from four columns and four rows, row r and column c
// at index 4r + c.
void WriteGrid(const float (&x)[4], const float (&y)[4], const float (&u)[4], const float (&v)[4],
               const ColorRGBA32& color, GUITextureVertex* vertices)
{
    const ColorRGBA32 deviceColor = DeviceColor(color);
    for (int row = 0; row < 4; row++)
    {
        for (int column = 0; column < 4; column++)
        {
            GUITextureVertex& vertex = vertices[row * 4 + column];
            vertex.position = Vector3f(x[column], y[row], 0.0F);
            vertex.color = deviceColor;
            vertex.uv = Vector2f(u[column], v[row]);
        }
    }
}

void FillColumns(const Rectf& rect, const Rectf& textureRect, int left, int right, int dataWidth, float (&x)[4],
                 float (&u)[4])
{
    x[0] = RoundToPixel(rect.x + 0.001F);
    x[3] = RoundToPixel(rect.x + rect.width + 0.001F);
    x[1] = x[0] + static_cast<float>(left);
    x[2] = x[3] - static_cast<float>(right);
    u[0] = textureRect.x;
    u[1] = textureRect.x + BorderShare(left, dataWidth);
    u[2] = textureRect.x + textureRect.width - BorderShare(right, dataWidth);
    u[3] = textureRect.x + textureRect.width;
}

// The chunk the grid is written into: 16 vertices with position, colour and
// one texture coordinate, 54 indices. False (nothing to draw) when the
// buffer has no room.
bool FillGridChunk(DynamicVBO& vbo, const Rectf& rect, const Rectf& textureRect, int left, int right, int top,
                   int bottom, int dataWidth, int dataHeight, const ColorRGBA32& color, bool inverted)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kGuiTextureVertexChannels, kGuiTextureGridVertexCount, kGuiTextureGridIndexCount,
                      DynamicVBO::kDrawIndexedTriangles, &vertices, &indices))
        return false;
    GUITextureVertex* out = static_cast<GUITextureVertex*>(vertices);
    if (inverted)
        FillGuiTextureGridInverted(rect, textureRect, left, right, top, bottom, dataWidth, dataHeight, color, out);
    else
        FillGuiTextureGrid(rect, textureRect, left, right, top, bottom, dataWidth, dataHeight, color, out);
    std::copy(kGuiTextureGridIndices, kGuiTextureGridIndices + kGuiTextureGridIndexCount,
              static_cast<std::uint16_t*>(indices));
    vbo.ReleaseChunk(kGuiTextureGridVertexCount, kGuiTextureGridIndexCount);
    return true;
}

// The size of the device copy a texture environment samples for the
// texture: a 2D texture that keeps a separate unscaled copy holds its data
// there at the data size; otherwise it is the texture's GL image.
void GetSampledCopySize(const Texture& texture, int& width, int& height)
{
    width = texture.GetGLWidth();
    height = texture.GetGLHeight();
    if (texture.GetUnscaledGLTextureName() == texture.GetTextureID())
        return;
    if (const Texture2D* texture2D = dynamic_cast<const Texture2D*>(&texture))
    {
        const Texture2D::TextureRepresentation& unscaled = texture2D->GetUnscaledRepresentation();
        if (unscaled.width > 0 && unscaled.height > 0)
        {
            width = unscaled.width;
            height = unscaled.height;
            return;
        }
    }
    width = texture.GetDataWidth();
    height = texture.GetDataHeight();
}

// (size >> limit), kept at least 1 so a small image under a large limit does
// not collapse to nothing. The shift stays within what an int can take.
float LevelSize(int size, int limit)
{
    const int shift = std::min(std::max(limit, 0), 30);
    return static_cast<float>(std::max(size >> shift, 1));
}
} // namespace

const std::uint16_t kGuiTextureGridIndices[kGuiTextureGridIndexCount] = {
    0,  4,  1,  1,  4,  5,  //
    1,  5,  2,  2,  5,  6,  //
    2,  6,  3,  3,  6,  7,  //
    4,  8,  5,  5,  8,  9,  //
    5,  9,  6,  6,  9,  10, //
    6,  10, 7,  7,  10, 11, //
    8,  12, 9,  9,  12, 13, //
    9,  13, 10, 10, 13, 14, //
    10, 14, 11, 11, 14, 15, //
};

void InitializeGuiShaders()
{
    if (GetGui2DMaterial() == nullptr || GetGui2DShader() == nullptr)
    {
        Torvu::Material* material = Torvu::Material::CreateMaterial(kGuiTextureShader, kGuiShaderHideFlags);
        gGui2DMaterial = material;
        gGui2DShader = material != nullptr ? material->GetShader() : nullptr;
    }
    if (GetGuiRectShader() == nullptr)
    {
        // Only the shader is wanted; its material is never drawn with.
        Torvu::Material* material = Torvu::Material::CreateMaterial(kGuiRectTextureShader, kGuiShaderHideFlags);
        gGuiRectShader = material != nullptr ? material->GetShader() : nullptr;
        DestroyObject(material);
    }
}

void CleanupGuiShaders()
{
    gGui2DMaterial = PPtr<Torvu::Material>();
    gGui2DShader = PPtr<Shader>();
    gGuiRectShader = PPtr<Shader>();
}

Shader* GetGui2DShader()
{
    return gGui2DShader;
}

Shader* GetGuiRectShader()
{
    return gGuiRectShader;
}

Torvu::Material* GetGui2DMaterial()
{
    return gGui2DMaterial;
}

int GetGuiTextureMipLimit(const Texture& texture)
{
    if (!texture.HasMipMap())
        return 0;
    // Clamped as the upload clamps it (scripts and quality settings may set
    // any master limit): never below 0, never past the last level of the
    // device copy's chain.
    const int width = texture.GetGLWidth();
    const int height = texture.GetGLHeight();
    const int levels = width > 0 && height > 0 ? CalculateMipMapCount3D(width, height, 1) : 1;
    return std::max(0, std::min(levels - 1, Texture::GetMasterTextureLimit()));
}

void ApplyGuiMainTexture(Facetlang::PropertySheet& sheet, Texture& texture)
{
    Facetlang::TexEnv* texEnv = sheet.SetTexture(Facetlang::FastPropertyName("_MainTex"), &texture);
    if (texEnv == nullptr || texture.GetDimension() != kTexDim2D)
        return;
    const int dataWidth = texture.GetDataWidth();
    const int dataHeight = texture.GetDataHeight();
    if (dataWidth <= 0 || dataHeight <= 0 || (IsPowerOfTwo(dataWidth) && IsPowerOfTwo(dataHeight)))
        return;

    // Sample the unscaled copy, over exactly the share of it the data fills.
    int copyWidth = 0;
    int copyHeight = 0;
    GetSampledCopySize(texture, copyWidth, copyHeight);
    if (copyWidth <= 0 || copyHeight <= 0)
        return;
    const int limit = GetGuiTextureMipLimit(texture);
    const Vector2f& uvScale = texture.GetUVScale();
    const float scaleX = LevelSize(dataWidth, limit) / LevelSize(copyWidth, limit) * uvScale.x;
    const float scaleY = LevelSize(dataHeight, limit) / LevelSize(copyHeight, limit) * uvScale.y;
    texEnv->OverrideTextureInfo(texture.GetUnscaledGLTextureName(), scaleX, scaleY);
}

void FillGuiTextureGrid(const Rectf& rect, const Rectf& textureRect, int left, int right, int top, int bottom,
                        int dataWidth, int dataHeight, const ColorRGBA32& color, GUITextureVertex* vertices)
{
    float x[4];
    float u[4];
    FillColumns(rect, textureRect, left, right, dataWidth, x, u);

    // Rows from the bottom edge up.
    float y[4];
    float v[4];
    y[0] = RoundToPixel(rect.y + 0.001F);
    y[3] = RoundToPixel(rect.y + rect.height + 0.001F);
    y[1] = y[0] + static_cast<float>(bottom);
    y[2] = y[3] - static_cast<float>(top);
    v[0] = textureRect.y;
    v[1] = textureRect.y + BorderShare(bottom, dataHeight);
    v[2] = textureRect.y + textureRect.height - BorderShare(top, dataHeight);
    v[3] = textureRect.y + textureRect.height;

    WriteGrid(x, y, u, v, color, vertices);
}

void FillGuiTextureGridInverted(const Rectf& rect, const Rectf& textureRect, int left, int right, int top, int bottom,
                                int dataWidth, int dataHeight, const ColorRGBA32& color, GUITextureVertex* vertices)
{
    float x[4];
    float u[4];
    FillColumns(rect, textureRect, left, right, dataWidth, x, u);

    // Rows from the top edge down: the first row shows the texture's top.
    float y[4];
    float v[4];
    y[0] = RoundToPixel(rect.y + 0.001F);
    y[3] = RoundToPixel(rect.y + rect.height + 0.001F);
    y[1] = y[0] + static_cast<float>(top);
    y[2] = y[3] - static_cast<float>(bottom);
    v[0] = textureRect.y + textureRect.height;
    v[1] = textureRect.y + textureRect.height - BorderShare(top, dataHeight);
    v[2] = textureRect.y + BorderShare(bottom, dataHeight);
    v[3] = textureRect.y;

    WriteGrid(x, y, u, v, color, vertices);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& textureRect, int left, int right, int top,
                    int bottom, const ColorRGBA32& color, Torvu::Material* material)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    if (material == nullptr)
    {
        InitializeGuiShaders();
        material = GetGui2DMaterial();
        if (material == nullptr)
            return;
    }

    DynamicVBO& vbo = device->GetDynamicVBO();
    if (!FillGridChunk(vbo, screenRect, textureRect, left, right, top, bottom, texture->GetDataWidth(),
                       texture->GetDataHeight(), color, true))
        return;

    ApplyGuiMainTexture(material->GetProperties(), *texture);
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; pass++)
    {
        if (!material->SetPass(pass))
            continue;
        if (const ChannelAssigns* channels =
                Shader::s_CurrentShader != nullptr ? Shader::s_CurrentShader->GetChannels() : nullptr)
            vbo.DrawChunk(*channels);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color, Torvu::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0F, 0.0F, 1.0F, 1.0F), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    const ColorRGBA32& color, Torvu::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0F, 0.0F, 1.0F, 1.0F), left, right, top, bottom, color, material);
}
