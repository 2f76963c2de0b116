/*
 * Lays out a text string and either draws it over the current camera's viewport or reports the
 * rectangle it covers in the window. Drawing and measuring both fill a TextMeshGenerator through
 * Configure, then place the result by the transform's position. The pixel-correct flag chooses
 * between two spaces: pixels, or fractions of the viewport from 0 to 1. Font and material are
 * resolved at each use, falling back to a built-in font remembered in file-level state. Loading
 * older data takes two steps: Transfer raises a flag, and AwakeFromLoad converts the line spacing
 * once the font can be asked.
 */
#include "Runtime/GUI/GUIText.h"

#include <cmath>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The GUI texts' own remembered built-in font. A lookup that finds none is
// not repeated (each one reports the missing resource) until
// GUIText::ForgetBuiltinFontLookup; a font found once is looked up again
// only if it has gone for good (destroyed and no longer in the file).
PPtr<Font> gDefaultFont;
bool gDefaultFontMissing = false;

Font* GetDefaultFont()
{
    // A remembered font that resolves wins over the miss flag. Callers must still handle null,
    // which is what a failed lookup gives from then on.
    if (Font* font = gDefaultFont)
        return font;
    if (gDefaultFontMissing)
        return nullptr;
    Font* font = GetBuiltinFont(gDefaultFont);
    gDefaultFontMissing = font == nullptr;
    return font;
}

// Fonts that are not grid fonts measure their glyphs in pixels: without pixel
// correction they are laid out at a tenth of their size.
const float kPixelFontScale = 0.1F;
// Viewport units per layout unit without pixel correction.
const float kViewportScale = 0.05F;

// What the generator writes for each vertex: position and one texture
// coordinate, in channel order.
const std::uint32_t kTextChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
// The generator writes into the chunk through a cast, so its vertex must match kTextChannels byte
// for byte: 12 bytes of position and 8 of texture coordinate.
static_assert(sizeof(TextMeshGenerator::Vertex) == 20, "the chunk's stride is a position and a texture coordinate");

// Nearest integer, halves away from zero.
float Round(float value)
{
    return std::round(value);
}
} // namespace

// Version 1 data gets both adjustments, version 2 only the line spacing. The spacing is merely
// flagged here because its conversion needs the font's own spacing, which AwakeFromLoad asks for.
template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Align();
    // Version 1 placed texts without pixel correction.
    if (transfer.IsOldVersion(1))
        m_PixelCorrect = false;
    if (transfer.IsOldVersion(1) || transfer.IsOldVersion(2))
        m_ConvertStoredLineSpacing = true;
}

GUIText::GUIText(ObjectCreationMode mode)
    : Super(mode)
    , m_Anchor(0)
    , m_Alignment(0)
    , m_PixelOffset(0.0F, 0.0F)
    , m_LineSpacing(1.0F)
    , m_TabSize(4.0F)
    , m_PixelCorrect(true)
    , m_ConvertStoredLineSpacing(false)
{
}

GUIText::~GUIText()
{
}

// Repeats the constructor's defaults, so the two must change together. The pending line spacing
// conversion is left as it is.
void GUIText::Reset()
{
    Super::Reset();
    m_Text.clear();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelOffset = Vector2f(0.0F, 0.0F);
    m_LineSpacing = 1.0F;
    m_TabSize = 4.0F;
    m_Font = PPtr<Font>();
    m_Material = PPtr<Torvu::Material>();
    m_PixelCorrect = true;
}

void GUIText::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_ConvertStoredLineSpacing)
    {
        // Cleared before the conversion because the formula must run once only: with a font
        // spacing of 16, a stored 4 becomes (16 + 4) / 16 = 1.25, and a second run would turn that
        // into about 1.08.
        m_ConvertStoredLineSpacing = false;
        // The absolute spacing of older files counted on top of the font's.
        const Font* font = GetFont();
        const float fontSpacing = font != nullptr ? font->GetLineSpacing() : 0.0F;
        // Without a font, or with a font spacing of 0, there is nothing to divide by and the
        // stored number is kept as the multiplier.
        if (fontSpacing != 0.0F)
            m_LineSpacing = (fontSpacing + m_LineSpacing) / fontSpacing;
    }
}

void GUIText::SetText(const std::string& text)
{
    m_Text = text;
}

// Looks at the font alone, whether or not a material exists for it. Measuring can therefore
// succeed for a text that GetFontAndMaterial gives no pair for.
Font* GUIText::GetFont()
{
    if (Font* font = m_Font)
        return font;
    return GetDefaultFont();
}

void GUIText::ForgetBuiltinFontLookup()
{
    // Both are cleared together: a pointer left behind would still be returned, and a set flag
    // would block the next lookup.
    gDefaultFont = PPtr<Font>();
    gDefaultFontMissing = false;
}

// Null is allowed: the reference is resolved at each use, and the default font stands in when it
// gives nothing.
void GUIText::SetFont(PPtr<Font> font)
{
    m_Font = font;
    SetDirty();
}

void GUIText::SetMaterial(PPtr<Torvu::Material> material)
{
    m_Material = material;
    SetDirty();
}

// Can log a warning and return null, since it goes through the whole font and material fallback.
Torvu::Material* GUIText::GetMaterial()
{
    return GetFontAndMaterial().second;
}

// Returns both pointers or neither. An own material goes before the font's material, and the
// built-in font is consulted only when one half is still missing, so a font without a material
// keeps its glyphs and borrows the built-in material.
std::pair<Font*, Torvu::Material*> GUIText::GetFontAndMaterial()
{
    Font* font = m_Font;
    Torvu::Material* material = m_Material;
    if (material == nullptr && font != nullptr)
        material = font->GetMaterial();
    if (font != nullptr && material != nullptr)
        return std::make_pair(font, material);

    Font* builtin = GetDefaultFont();
    if (builtin == nullptr)
    {
        WarningStringObject("Couldn't load default font!", this);
        return std::pair<Font*, Torvu::Material*>(nullptr, nullptr);
    }
    // Required even when only the font is missing: a text with its own material but no font still
    // gets a null pair if the built-in font has no material.
    Torvu::Material* builtinMaterial = builtin->GetMaterial();
    if (builtinMaterial == nullptr)
    {
        WarningStringObject("Couldn't load default font material!", this);
        return std::pair<Font*, Torvu::Material*>(nullptr, nullptr);
    }
    if (font == nullptr)
        font = builtin;
    if (material == nullptr)
        material = builtinMaterial;
    return std::make_pair(font, material);
}

// Shared by drawing and measuring so that both see the same layout. Any new setting that affects
// glyph placement belongs here, or the reported rectangle will drift from the drawn text.
void GUIText::Configure(TextMeshGenerator& generator, Font& font)
{
    generator.SetFont(&font);
    generator.SetText(m_Text, TextMeshGenerator::kMaxTextLength, this);
    generator.SetOffsetZ(0.0F);
    generator.SetAlignment(m_Alignment);
    generator.SetAnchor(m_Anchor);
    float characterSize = 1.0F;
    if (!m_PixelCorrect && !font.IsGridFont())
        characterSize *= kPixelFontScale;
    generator.SetCharacterSize(characterSize);
    generator.SetLineSpacing(m_LineSpacing);
    // Tab stops are measured in layout units, like the glyphs.
    generator.SetTabSize(m_TabSize * font.GetTabWidth() * characterSize);
    generator.SetPixelCorrect(m_PixelCorrect);
}

// Everything that can fail is checked before the matrices are pushed. After that the order is
// fixed: fill the chunk, release it with its real counts, set the matrices, then draw it once for
// each usable pass.
void GUIText::RenderGUIElement(Shader* replacementShader, const std::string& replacementTag)
{
    if (m_Text.empty())
        return;
    const std::pair<Font*, Torvu::Material*> fontAndMaterial = GetFontAndMaterial();
    Font* font = fontAndMaterial.first;
    Torvu::Material* material = fontAndMaterial.second;
    if (font == nullptr || material == nullptr)
        return;
    int subShaderIndex = 0;
    // The call also selects the subshader. The pass count and the pass setup below must use this
    // shader and index together, not the material's own.
    Shader* shader =
        HandleShaderReplacementAndLOD(material->GetShader(), replacementShader, replacementTag, subShaderIndex);
    if (shader == nullptr)
        return;

    RenderManager* renderManager = GetRenderManagerPtr();
    const Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GetGfxDevicePtr();
    const Transform* transform = QueryComponent<Transform>();
    if (camera == nullptr || device == nullptr || transform == nullptr)
        return;
    // An empty viewport has no pixels to place the text on (and would put it
    // at infinity).
    const Rectf viewport = camera->GetScreenViewportRect();
    // Written as a negated test so that a NaN size is turned away too.
    if (!(viewport.width > 0.0F && viewport.height > 0.0F))
        return;

    // Computed before the chunk is taken: asking the font may report.
    Matrix4x4f model;
    const Vector3f p = transform->GetPosition();
    if (m_PixelCorrect)
    {
        // The transform's scale plays no part in this mode. Only the origin is rounded: with a
        // viewport 800 wide, a position of 0.5 and an offset of 3.4, the text starts at pixel 403.
        const float scale = 1.0F / font->GetPixelScale();
        model.SetScale(Vector3f(scale, scale, 1.0F));
        model.SetPosition(Vector3f(Round(m_PixelOffset.x + viewport.width * p.x),
                                   Round(m_PixelOffset.y + viewport.height * p.y), 0.0F));
    }
    else
    {
        // Here the pixel offset becomes a viewport fraction: 80 pixels in a viewport 800 wide add
        // 0.1 to the position.
        const Vector3f s = transform->GetWorldScaleLossy();
        model.SetScale(Vector3f(s.x * kViewportScale, s.y * kViewportScale, 1.0F));
        model.SetPosition(
            Vector3f(p.x + m_PixelOffset.x / viewport.width, p.y + m_PixelOffset.y / viewport.height, 0.0F));
    }

    TextMeshGenerator generator;
    Configure(generator, *font);
    // Sizes the chunk at one quad per text unit, so 3 units reserve 12 vertices and 18 indices.
    // Indices are 16 bits wide, which limits a chunk to 16384 such quads.
    const std::uint32_t length = static_cast<std::uint32_t>(generator.GetText().size());
    if (length == 0)
        return;

    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kTextChannels, length * 4, length * 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices))
    {
        // Nothing was lent: hand the (empty) chunk back all the same.
        vbo.ReleaseChunk(0, 0);
        return;
    }
    int vertexCount = 0;
    int indexCount = 0;
    AABB bounds;
    generator.Generate(static_cast<TextMeshGenerator::Vertex*>(vertices), static_cast<std::uint16_t*>(indices),
                       vertexCount, indexCount, bounds);
    // Generate reports how much it really wrote, which may be less than was reserved. The pointers
    // must not be used after this call.
    vbo.ReleaseChunk(static_cast<std::uint32_t>(vertexCount), static_cast<std::uint32_t>(indexCount));

    // Must be matched by the pop at the end, so no early return may be added in between.
    device->PushMVPMatrices();
    if (m_PixelCorrect)
    {
        // The rectangle starts at 0, 0 because the model matrix places the text relative to the
        // viewport's corner, not the window's.
        LoadPixelMatrix(Rectf(0.0F, 0.0F, viewport.width, viewport.height), *device, false, false);
    }
    else
    {
        Matrix4x4f projection;
        CalcPixelMatrix(Rectf(0.0F, 0.0F, 1.0F, 1.0F), projection);
        device->SetProjectionMatrix(projection.GetPtr(), true);
    }
    device->SetMatrix(model.GetPtr());

    const int passCount = shader->GetPassCount(subShaderIndex);
    for (int pass = 0; pass < passCount; pass++)
    {
        // A pass that cannot be set is skipped and the others still draw the same chunk.
        if (!material->SetPassWithShader(pass, shader, subShaderIndex))
            continue;
        if (const ChannelAssigns* channels = shader->GetChannels())
            vbo.DrawChunk(*channels);
    }
    device->PopMVPMatrices();
}

// Gives the rectangle in window pixels, or an all-zero one when there is no text, font, transform
// or render manager. The layout's bounds are a centre and half sizes, which are scaled and moved
// the way the model matrix does it.
Rectf GUIText::GetScreenRect(Camera* camera)
{
    Font* font = GetFont();
    const RenderManager* renderManager = GetRenderManagerPtr();
    const Transform* transform = QueryComponent<Transform>();
    if (m_Text.empty() || font == nullptr || renderManager == nullptr || transform == nullptr)
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);

    TextMeshGenerator generator;
    Configure(generator, *font);
    AABB bounds;
    generator.CalculateBoundingBox(bounds);
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();

    const Rectf& window = renderManager->GetWindowRect();
    const Vector3f p = transform->GetPosition();
    if (m_PixelCorrect)
    {
        const float pixelScale = font->GetPixelScale();
        // The origin is rounded before the centre is added, as in drawing. With a window 800 wide,
        // position 0.5, no offset, pixel scale 1, and centre and half width both 30, the rectangle
        // runs from 400 to 460. The camera is not consulted in this mode.
        const float x = Round(m_PixelOffset.x + window.width * p.x) + c.x / pixelScale;
        const float y = Round(m_PixelOffset.y + window.height * p.y) + c.y / pixelScale;
        const float hx = e.x / pixelScale;
        const float hy = e.y / pixelScale;
        return Rectf(x - hx, y - hy, 2.0F * hx, 2.0F * hy);
    }

    // This size only turns the pixel offset into a fraction; the window's size stands in when no
    // camera is given.
    float vw = window.width;
    float vh = window.height;
    if (camera != nullptr)
    {
        const Rectf viewport = camera->GetScreenViewportRect();
        vw = viewport.width;
        vh = viewport.height;
    }
    // Nothing to divide the pixel offset by: the text has no place on screen.
    if (!(vw > 0.0F && vh > 0.0F))
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    const Vector3f lossy = transform->GetWorldScaleLossy();
    const float sx = lossy.x * kViewportScale;
    const float sy = lossy.y * kViewportScale;
    const float cx = m_PixelOffset.x / vw + p.x + sx * c.x;
    const float cy = m_PixelOffset.y / vh + p.y + sy * c.y;
    // A mirroring scale still covers the same box.
    const float hx = std::fabs(sx * e.x);
    const float hy = std::fabs(sy * e.y);
    // Fractions become pixels by the window's size: a centre of 0.6 and a half width of 0.05 in a
    // window 800 wide give a left edge of 440 and a width of 80.
    return Rectf((cx - hx) * window.width, (cy - hy) * window.height, 2.0F * hx * window.width,
                 2.0F * hy * window.height);
}

IMPLEMENT_CLASS(GUIText, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)
