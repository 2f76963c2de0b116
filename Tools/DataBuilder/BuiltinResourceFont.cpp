#include "Tools/DataBuilder/BuiltinResourceFont.h"

#include <cstring>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataBuilder/BuiltinResourceShaders.h"

const char* const kBuiltinFontShaderName = "GUI/Text Shader";

namespace
{
struct AtlasSize
{
    int width;
    int height;
};

// Tried in order; the glyphs at 20 pixels take about 200 rows of the first.
const AtlasSize kAtlasSizes[] = {{256, 256}, {512, 256}};

std::vector<int> BuiltinFontCodes()
{
    std::vector<int> codes;
    for (int code = 32; code <= 126; code++)
        codes.push_back(code);
    for (int code = 160; code <= 255; code++)
        codes.push_back(code);
    return codes;
}

Texture2D* MakeGlyphTexture(const RasterizedFont& glyphs)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    texture->SetName(kBuiltinFontName);
    if (!texture->InitTexture(glyphs.atlasWidth, glyphs.atlasHeight, kTexFormatAlpha8, 0, 1))
    {
        delete texture;
        return nullptr;
    }
    // Texture rows run bottom first, the atlas's top first.
    uint8_t* pixels = texture->GetRawImageData();
    for (int row = 0; row < glyphs.atlasHeight; row++)
    {
        const uint8_t* source = glyphs.coverage.data() + static_cast<size_t>(row) * glyphs.atlasWidth;
        std::memcpy(pixels + static_cast<size_t>(glyphs.atlasHeight - 1 - row) * glyphs.atlasWidth, source,
                    glyphs.atlasWidth);
    }
    // Drawn at its own size: no mip maps, and clamped so that glyphs at the
    // edges take nothing from the other side.
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    return texture;
}

Font::CharacterInfo MakeCharacterInfo(const RasterizedGlyph& glyph, const RasterizedFont& font)
{
    Font::CharacterInfo info;
    // The font starts at code 0, so the glyph number is the code.
    info.index = glyph.code;
    info.width = static_cast<float>(glyph.advance);
    if (glyph.width == 0)
        return info;
    const float atlasWidth = static_cast<float>(font.atlasWidth);
    const float atlasHeight = static_cast<float>(font.atlasHeight);
    // v grows upward on the texture: the glyph's bottom row is its lowest v.
    info.uv = Rectf(glyph.atlasX / atlasWidth, (font.atlasHeight - glyph.atlasY - glyph.height) / atlasHeight,
                    glyph.width / atlasWidth, glyph.height / atlasHeight);
    info.vert = Rectf(static_cast<float>(glyph.bearingX), static_cast<float>(glyph.bearingY - font.ascender),
                      static_cast<float>(glyph.width), static_cast<float>(-glyph.height));
    return info;
}
} // namespace

const char* GetDefaultBuiltinFontFile()
{
    return TORVU_BUILTIN_FONT_FILE;
}

bool RasterizeBuiltinFont(const std::string& fontFile, RasterizedFont& font)
{
    FontRasterizerSettings settings;
    settings.fontFile = fontFile;
    settings.pixelSize = kBuiltinFontPixelSize;
    settings.codes = BuiltinFontCodes();
    std::string error;
    for (const AtlasSize& size : kAtlasSizes)
    {
        settings.atlasWidth = size.width;
        settings.atlasHeight = size.height;
        if (RasterizeFont(settings, font, error))
            return true;
        // Only a full atlas is worth another try.
        if (error.find("do not fit") == std::string::npos)
            break;
    }
    ErrorString("Could not make the built-in font: " + error);
    return false;
}

bool MakeBuiltinFont(const RasterizedFont& glyphs, Shader& textShader, BuiltinFontParts& parts)
{
    parts = BuiltinFontParts();
    Texture2D* texture = MakeGlyphTexture(glyphs);
    if (texture == nullptr)
    {
        ErrorString(std::string("Could not make the texture of the built-in font ") + kBuiltinFontName);
        return false;
    }
    const BuiltinMaterialRecipe recipe = {kBuiltinFontMaterialFileID, kBuiltinFontName, kBuiltinFontShaderName,
                                          "_MainTex", kBuiltinFontTextureFileID};
    Torvu::Material* material = MakeBuiltinMaterial(recipe, textShader, texture);
    if (material == nullptr)
    {
        delete texture;
        return false;
    }

    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetName(kBuiltinFontName);
    font->SetGridFont(false);
    font->SetAsciiStartOffset(0);
    font->SetKerning(1.0F);
    font->SetLineSpacing(static_cast<float>(glyphs.lineHeight));
    font->SetMaterial(PPtr<Torvu::Material>(material));
    font->SetTexture(PPtr<Texture>(texture));
    Font::CharacterInfos rects;
    for (const RasterizedGlyph& glyph : glyphs.glyphs)
        rects.push_back(MakeCharacterInfo(glyph, glyphs));
    font->SetCharacterRects(rects);
    // Kept in the order lookups search by; every code is below 256, so no
    // two pairs are equivalent.
    Font::KerningMap kerning;
    for (const RasterizedKerning& pair : glyphs.kerning)
        kerning.Set(static_cast<uint16_t>(pair.first), static_cast<uint16_t>(pair.second),
                    static_cast<float>(pair.pixels));
    font->SetKerningValues(kerning);

    parts.texture = texture;
    parts.material = material;
    parts.font = font;
    return true;
}
