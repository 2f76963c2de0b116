/*
 * Draws, measures and hit-tests one piece of GUI content, a text and an image inside a styled
 * rect. Drawing picks a state, paints its background, then places and paints the content;
 * CalcSize, CalcHeight and the cursor methods lay text out through the same GetGenerator as the
 * drawing. Colours, the enabled flag, the default font and the clip rect are file-wide state that
 * applies to every style. The shaders do the clipping: SetGUIClipRect writes a matrix that maps
 * the clip rect onto a small alpha texture, which both built-in materials multiply in. A method
 * here that narrows the clip puts the former rect back before it returns.
 */
#include "Runtime/GUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GUI/GUITextureDrawing.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
// Images and backgrounds: vertex colour times the texture, then cut by the
// clip texture's alpha. The second subshader does the same on one texture
// unit in three passes through destination alpha.
const char* const kGUIShaderString =
    "Shader \"__GUI_SHADER_TEXTURECLIP\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord0 }\n"
    "    Pass {\n"
    "      SetTexture [_MainTex] { combine primary * texture }\n"
    "      SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }\n"
    "    }\n"
    "  }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord0 }\n"
    "    Pass {\n"
    "      ColorMask A\n"
    "      SetTexture [_MainTex] { combine primary * texture }\n"
    "    }\n"
    "    Pass {\n"
    "      ColorMask A Blend DstAlpha Zero\n"
    "      SetTexture [_GUIClipTexture] { combine texture, texture alpha }\n"
    "    }\n"
    "    Pass {\n"
    "      ColorMask RGB Blend DstAlpha OneMinusDstAlpha\n"
    "      SetTexture [_MainTex] { combine primary * texture }\n"
    "    }\n"
    "  }\n"
    "}\n";

// Glyphs: the colour comes from _Color, the coverage from the font texture's
// alpha; cut by the clip texture like the images.
const char* const kGUITextShaderString =
    "Shader \"__GUI_SHADER_TEXTURECLIP\" {\n"
    "  Properties {\n"
    "    _MainTex (\"Font Texture\", 2D) = \"white\" {}\n"
    "    _Color (\"Text Color\", Color) = (1,1,1,1)\n"
    "  }\n"
    "  SubShader {\n"
    "    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"TexCoord\", texcoord0 }\n"
    "    Pass {\n"
    "      SetTexture [_MainTex] { ConstantColor [_Color] combine constant, constant * texture alpha }\n"
    "      SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }\n"
    "    }\n"
    "  }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"TexCoord\", texcoord0 }\n"
    "    Pass {\n"
    "      ColorMask A\n"
    "      SetTexture [_MainTex] { ConstantColor [_Color] combine constant * texture alpha }\n"
    "    }\n"
    "    Pass {\n"
    "      ColorMask A Blend DstAlpha Zero\n"
    "      SetTexture [_GUIClipTexture] { combine texture, texture alpha }\n"
    "    }\n"
    "    Pass {\n"
    "      ColorMask RGB Blend DstAlpha OneMinusDstAlpha\n"
    "      SetTexture [_MainTex] { ConstantColor [_Color] combine constant * texture }\n"
    "    }\n"
    "  }\n"
    "}\n";

// Must match the name used in both shader strings. The shaders do not declare it as a property, so
// it is found through the global sheet.
const char* const kGUIClipTextureName = "_GUIClipTexture";
const char* const kGUIClipTextureMatrixName = "_GUIClipTextureMatrix";
// Four texels a side leave a border one texel wide round a 2 x 2 middle. The 0.25 and 0.5 in
// CalcClipTextureMatrix depend on this size.
const int kClipTextureSize = 4;
// Tab stops of GUI text, in pixels.
const float kGUITabSize = 16.0F;
// Word-wrapped text is never asked to be narrower than this.
const float kMinWrappedWidth = 32.0F;

// Multiplies everything a style draws. The background colour below reaches only backgrounds, the
// content colour only text and images.
ColorRGBAf s_GUIColor(1.0F, 1.0F, 1.0F, 1.0F);
ColorRGBAf s_GUIBackgroundColor(1.0F, 1.0F, 1.0F, 1.0F);
ColorRGBAf s_GUIContentColor(1.0F, 1.0F, 1.0F, 1.0F);
bool s_GUIEnabled = true;
// Has to agree with the matrix in the global sheet, so it is changed through SetGUIClipRect and
// not assigned directly.
Rectf s_ClipRect;
PPtr<Font> s_DefaultFont;
PPtr<Font> s_BuiltinFont;
// Held as PPtr like the fonts and the clip texture: once the object is gone the pointer reads as
// null, and the getter makes a new one.
PPtr<Torvu::Material> kGUIMaterial;
PPtr<Torvu::Material> kGUITextMaterial;
PPtr<Texture2D> gGUIClipTexture;

// Nearest integer, halves away from zero.
float Round(float value)
{
    // Adding the half before cutting gives 2.5 to 3 and -2.5 to -3. Plain truncation would pull
    // both towards zero.
    return value > 0.0F ? std::trunc(value + 0.5F) : std::trunc(value - 0.5F);
}

// Images are shrunk to fit but never enlarged, hence the upper bound of 1. A negative ratio, from
// text wider than the space, becomes 0 and the image vanishes.
float LimitScale(float value)
{
    // NaN ends up as 0.
    return value > 0.0F ? std::min(value, 1.0F) : 0.0F;
}

// a / b for an image side; a side of no pixels does not limit the scale.
float SideRatio(float available, float side)
{
    return side > 0.0F ? available / side : 1.0F;
}

// A state counts as present only when its background texture exists; GetGuiStyleState passes over
// the others.
bool HasBackground(const GUIStyleState& state)
{
    return static_cast<Texture2D*>(state.m_Background) != nullptr;
}

Vector2f ImageSize(const Texture* image)
{
    return Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight()));
}

// The clip texture's matrix: a rect of the GUI plane onto the texture's inner
// 2 x 2 texels (0.25 to 0.75); an empty rect sends every point to the border
// texel at (0, 0), so that nothing shows.
Matrix4x4f CalcClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // The third coordinate becomes a constant 1, so the depth of a GUI vertex has no influence on
    // the clip lookup.
    matrix[10] = 0.0F;
    matrix[14] = 1.0F;
    // The comparisons also reject negative and NaN sizes. Without the finite checks an infinite
    // side or position could put NaN into the matrix.
    if (rect.width > 0.0F && rect.height > 0.0F && std::isfinite(rect.x) && std::isfinite(rect.y) &&
        std::isfinite(rect.width) && std::isfinite(rect.height))
    {
        matrix[0] = 0.5F / rect.width;
        matrix[5] = 0.5F / rect.height;
        // Example: x 100 and width 200 give a scale of 0.0025 and an offset of 0, so the left edge
        // 100 lands on 0.25 and the right edge 300 on 0.75.
        matrix[12] = 0.25F - rect.x * 0.5F / rect.width;
        matrix[13] = 0.25F - rect.y * 0.5F / rect.height;
    }
    else
    {
        matrix[0] = 0.0F;
        matrix[5] = 0.0F;
        matrix[12] = 0.0F;
        matrix[13] = 0.0F;
    }
    return matrix;
}

// Without a global sheet the matrix is not written, but s_ClipRect keeps the rect;
// EnsureClipTexture writes it when it installs the texture.
void WriteClipTextureMatrix()
{
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    if (sheet == nullptr)
        return;
    const Facetlang::FastPropertyName matrixName(kGUIClipTextureMatrixName);
    sheet->SetMatrix(matrixName, CalcClipTextureMatrix(s_ClipRect));
}

Texture2D* CreateClipTexture()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    AssertReturnMsg(texture != nullptr, "The GUI clip texture cannot be made: Texture2D is not registered", nullptr);
    texture->SetHideFlags(kHideAndDontSave);
    texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, 0, 1);
    if (std::uint8_t* pixels = texture->GetRawImageData())
    {
        for (int y = 0; y < kClipTextureSize; y++)
        {
            for (int x = 0; x < kClipTextureSize; x++)
            {
                // The outer ring gets alpha 0 and the four middle texels 255, so the second row
                // reads 0, 255, 255, 0.
                const bool border = x == 0 || y == 0 || x == kClipTextureSize - 1 || y == kClipTextureSize - 1;
                pixels[y * kClipTextureSize + x] = border ? 0 : 255;
            }
        }
    }
    TextureSettings& settings = texture->GetSettings();
    // Nearest filtering makes the clip edge hard instead of fading over a texel. Clamping makes
    // any point far outside the rect hit the transparent border; with a repeating texture the
    // middle would show again further away.
    settings.m_FilterMode = kTexFilterNearest;
    settings.m_WrapMode = kTexWrapClamp;
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// Makes the clip texture when missing and puts it, with its coordinate
// generation from eye-space positions and its matrix property, into the
// global sheet when the sheet does not hold it (a sheet made again after the
// shader language restarted starts without it).
Texture2D* EnsureClipTexture()
{
    Texture2D* texture = gGUIClipTexture;
    if (texture == nullptr)
    {
        texture = CreateClipTexture();
        gGUIClipTexture = texture;
        if (texture == nullptr)
            return nullptr;
    }

    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    if (sheet == nullptr)
        return texture;
    const Facetlang::FastPropertyName name(kGUIClipTextureName);
    const Facetlang::TexEnv* installed = sheet->GetTexEnv(name);
    // Compared by texture ID, so the usual call ends here and the sheet is only written when the
    // entry is absent or refers to another texture.
    if (installed != nullptr && installed->GetTextureID() == texture->GetTextureID())
        return texture;
    if (Facetlang::TexEnv* texEnv = sheet->SetTexture(name, texture))
    {
        // The coordinates come from the vertex position and not from the mesh, so images and
        // glyphs are clipped by the same matrix without carrying a second set of texture
        // coordinates.
        texEnv->SetTexGen(kTexGenEyeLinear);
        texEnv->SetMatrixName(Facetlang::FastPropertyName(kGUIClipTextureMatrixName));
    }
    // A clip rect set while there was no sheet has not reached it yet, so the current one is
    // written along with the texture.
    WriteClipTextureMatrix();
    return texture;
}

// The caller's PPtr is filled on first use and again whenever the material has gone. If creation
// fails it stays null and the next call tries again.
Torvu::Material* GetBuiltinMaterial(PPtr<Torvu::Material>& remembered, const char* shaderText)
{
    Torvu::Material* material = remembered;
    if (material == nullptr)
    {
        material = Torvu::Material::CreateMaterial(shaderText, kHideAndDontSave);
        remembered = material;
    }
    // Done on every call, not only on creation, because the global sheet can lose the clip texture
    // while the material lives on.
    EnsureClipTexture();
    return material;
}

Font* GetGUIBuiltinFont()
{
    return GetBuiltinFont(s_BuiltinFont);
}

// Horizontal and vertical anchor factors: left/centre/right and
// upper/middle/lower give 0, 0.5 and 1.
void AnchorFactors(int alignment, float& fx, float& fy)
{
    // An alignment outside 0 to 8 counts as upper left. Within the range the column is the
    // remainder by 3 and the row the quotient: 5 gives fx 1 and fy 0.5, the right end of the
    // middle row.
    if (alignment < 0 || alignment > 8)
        alignment = 0;
    fx = static_cast<float>(alignment % 3) * 0.5F;
    fy = static_cast<float>(alignment / 3) * 0.5F;
}
} // namespace

// ---------------------------------------------------------------------------
// RectOffset

Rectf RectOffset::Add(const Rectf& rect) const
{
    // Grows the rect outwards: left 3 and right 5 move x back by 3 and widen it by 8. Remove is
    // the exact reverse.
    return Rectf(rect.x - static_cast<float>(left), rect.y - static_cast<float>(top),
                 rect.width + static_cast<float>(left + right), rect.height + static_cast<float>(top + bottom));
}

Rectf RectOffset::Remove(const Rectf& rect) const
{
    // Nothing stops the size from going below zero when the offsets exceed the rect, so callers
    // have to cope with a negative width or height.
    return Rectf(rect.x + static_cast<float>(left), rect.y + static_cast<float>(top),
                 rect.width - static_cast<float>(left + right), rect.height - static_cast<float>(top + bottom));
}

// ---------------------------------------------------------------------------
// GUI-wide state

GUIStyle::GUIStyle() = default;

void GUIStyle::SetColor(const ColorRGBAf& color)
{
    s_GUIColor = color;
}

void GUIStyle::SetBackgroundColor(const ColorRGBAf& color)
{
    s_GUIBackgroundColor = color;
}

void GUIStyle::SetContentColor(const ColorRGBAf& color)
{
    s_GUIContentColor = color;
}

const ColorRGBAf& GUIStyle::GetColor()
{
    return s_GUIColor;
}

const ColorRGBAf& GUIStyle::GetBackgroundColor()
{
    return s_GUIBackgroundColor;
}

const ColorRGBAf& GUIStyle::GetContentColor()
{
    return s_GUIContentColor;
}

void GUIStyle::SetEnabled(bool enabled)
{
    s_GUIEnabled = enabled;
}

bool GUIStyle::GetEnabled()
{
    return s_GUIEnabled;
}

// Replaces the clip instead of intersecting it with the former one. Whoever needs a nested clip
// must clamp the rect first and restore the old one afterwards, as DrawContent does.
void GUIStyle::SetGUIClipRect(const Rectf& rect)
{
    s_ClipRect = rect;
    WriteClipTextureMatrix();
}

const Rectf& GUIStyle::GetGUIClipRect()
{
    return s_ClipRect;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    // Null selects the built-in font, so the default is empty only before the first call or when
    // the font itself is missing.
    s_DefaultFont = font != nullptr ? font : GetGUIBuiltinFont();
}

Font* GUIStyle::GetDefaultFont()
{
    // Returned without a fallback; GetCurrentFont is the one that goes on to the built-in font.
    return s_DefaultFont;
}

Torvu::Material* GUIStyle::GetGUIMaterial()
{
    return GetBuiltinMaterial(kGUIMaterial, kGUIShaderString);
}

Torvu::Material* GUIStyle::GetGUITextMaterial()
{
    return GetBuiltinMaterial(kGUITextMaterial, kGUITextShaderString);
}

Texture2D* GUIStyle::GetGUIClipTexture()
{
    return EnsureClipTexture();
}

// ---------------------------------------------------------------------------
// Fonts and states

Font* GUIStyle::GetCurrentFont()
{
    // The style's own font comes first, then the default, then the built-in one. This only reads
    // m_Font, whereas RenderText and PlaceTextSelection fill it in.
    if (Font* font = m_Font)
        return font;
    if (Font* font = s_DefaultFont)
        return font;
    return GetGUIBuiltinFont();
}

Rectf GUIStyle::ClampRect(const Rectf& rect) const
{
    Rectf clamped = rect;
    // A fixed size of 0 means not fixed. Only the size is replaced; the position stays.
    if (m_FixedWidth != 0.0F)
        clamped.width = m_FixedWidth;
    if (m_FixedHeight != 0.0F)
        clamped.height = m_FixedHeight;
    return clamped;
}

// Later tests override earlier ones, so active beats focus and focus beats hover. A state without
// a background is never chosen for its text colour alone, except m_Normal, which is the last
// resort; the result is therefore never null.
GUIStyleState* GUIStyle::GetGuiStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    GUIStyleState* hover = on ? &m_OnHover : &m_Hover;
    GUIStyleState* active = on ? &m_OnActive : &m_Active;
    GUIStyleState* focused = on ? &m_OnFocused : &m_Focused;

    GUIStyleState* candidate = nullptr;
    if (isHover && HasBackground(*hover))
        candidate = hover;
    // Focus without a focused background borrows the hover look, even when the mouse is elsewhere.
    if (hasKeyboardFocus)
    {
        if (HasBackground(*focused))
            candidate = focused;
        else if (HasBackground(*hover))
            candidate = hover;
    }
    // A pressed control whose mouse has moved off it does not look active.
    if (isActive && isHover && HasBackground(*active))
        candidate = active;
    // A disabled control shows no reaction to mouse or focus, but still tells on from off below.
    if (!s_GUIEnabled)
        candidate = nullptr;

    if (candidate != nullptr)
        return candidate;
    if (on && HasBackground(m_OnNormal))
        return &m_OnNormal;
    return &m_Normal;
}

// ---------------------------------------------------------------------------
// Drawing

void GUIStyle::Draw(const Rectf& rect, const UTF16String& text, Texture* image, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    const Rectf clamped = ClampRect(rect);
    // Whole pixels keep texels and glyphs sharp. Position and size are rounded separately, so the
    // right edge can differ from the rounded sum: x 10.4 with width 20.4 becomes 10 and 20.
    const Rectf rounded(Round(clamped.x), Round(clamped.y), Round(clamped.width), Round(clamped.height));
    GUIStyleState& state = *GetGuiStyleState(isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(rounded, state);
    DrawContent(rounded, text, image, state);
}

void GUIStyle::DrawWithTextSelection(const Rectf& rect, const UTF16String& text, Texture* image, bool isHover,
                                     bool isActive, bool on, bool hasKeyboardFocus, int cursorIndex, int selectIndex,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    const Rectf clamped = ClampRect(rect);
    const Rectf rounded(Round(clamped.x), Round(clamped.y), Round(clamped.width), Round(clamped.height));
    GUIStyleState& state = *GetGuiStyleState(isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(rounded, state);
    // Painted between background and content, so that the glyphs stay readable on top of the
    // selection colour.
    if (hasKeyboardFocus)
        DrawTextSelection(rounded, text, image, cursorIndex, selectIndex, cursorColor, selectionColor);
    DrawContent(rounded, text, image, state);
}

void GUIStyle::DrawBackground(const Rectf& rect, GUIStyleState& state)
{
    Texture2D* background = state.m_Background;
    if (background == nullptr)
        return;
    // A new product on each draw, so halving its alpha for a disabled GUI leaves the shared
    // colours untouched.
    ColorRGBAf color = s_GUIColor * s_GUIBackgroundColor;
    if (!s_GUIEnabled)
        color.a *= 0.5F;
    // The overflow lets the background reach beyond the control's rect; content placement still
    // starts from the rect without it.
    DrawClippedTexture(m_Overflow.Add(rect), background, static_cast<float>(m_Border.left),
                       static_cast<float>(m_Border.right), static_cast<float>(m_Border.top),
                       static_cast<float>(m_Border.bottom), color);
}

// Works out where image and text go without drawing anything. Sizes come first, then the anchor
// for the block both form together, then each part inside that block. m_ImagePosition selects 0
// for the image left of the text, 1 for above it, 2 for image only and 3 for text only; any other
// value places nothing.
GUIStyle::ContentPlacement GUIStyle::PlaceContent(const Rectf& rect, const UTF16String& text, Texture* image,
                                                  const TextMeshGenerator2* generator) const
{
    ContentPlacement placement;
    const Rectf content = m_Padding.Remove(rect);
    placement.content = content;

    Vector2f textSize(0.0F, 0.0F);
    // Image-only styles and a null generator leave the text size at zero, so that the text takes
    // no room in the sums below.
    if (text.length > 0 && m_ImagePosition != 2 && generator != nullptr)
        textSize = generator->GetTextRect().GetSize();
    Vector2f imageSize(0.0F, 0.0F);
    if (image != nullptr && m_ImagePosition != 3)
        imageSize = ImageSize(image);

    float w = 0.0F;
    float h = 0.0F;
    switch (m_ImagePosition)
    {
    case 0:
        if (imageSize.x > 0.0F)
        {
            // The text keeps its size and the image gets what is left. With content 100 x 20, text
            // 60 wide and an image of 80 x 20, the ratios are 0.5 and 1, so the image is drawn 40
            // x 10.
            const float scale = LimitScale(
                std::min(SideRatio(content.width - textSize.x, imageSize.x), SideRatio(content.height, imageSize.y)));
            imageSize = Vector2f(Round(scale * imageSize.x), Round(scale * imageSize.y));
        }
        w = imageSize.x + textSize.x;
        h = std::max(imageSize.y, textSize.y);
        break;
    case 1:
        if (imageSize.x > 0.0F)
        {
            // Same rule turned by a quarter: the text's height is taken off first, and the full
            // width is available to the image.
            const float scale = LimitScale(
                std::min(SideRatio(content.height - textSize.y, imageSize.y), SideRatio(content.width, imageSize.x)));
            imageSize = Vector2f(Round(scale * imageSize.x), Round(scale * imageSize.y));
        }
        w = std::max(imageSize.x, textSize.x);
        h = imageSize.y + textSize.y;
        break;
    case 2:
        if (imageSize.x > 0.0F)
        {
            const float scale =
                LimitScale(std::min(SideRatio(content.width, imageSize.x), SideRatio(content.height, imageSize.y)));
            imageSize = Vector2f(Round(scale * imageSize.x), Round(scale * imageSize.y));
        }
        w = imageSize.x;
        h = imageSize.y;
        break;
    case 3:
        w = textSize.x;
        h = textSize.y;
        break;
    default: break;
    }

    float fx;
    float fy;
    AnchorFactors(m_Alignment, fx, fy);
    // The spare room is split by the anchor factor: content at 10, 100 wide, with a block of 40
    // centred starts at 10 + 0.5 * 60 = 40. When the block is too wide the spare room is negative,
    // and a centred block sticks out on both sides.
    const float x0 = Round(content.x + fx * (content.width - w) + m_ContentOffset.x);
    const float y0 = Round(content.y + fy * (content.height - h) + m_ContentOffset.y);

    switch (m_ImagePosition)
    {
    case 0:
        placement.imageRect = Rectf(x0, y0 + (h - imageSize.y) * 0.5F, imageSize.x, imageSize.y);
        // The extra pixel sets the text rect off from the image; DrawContent subtracts it again
        // before rendering.
        placement.textRect = Rectf(x0 + imageSize.x + 1.0F, y0 + (h - textSize.y) * 0.5F, textSize.x, textSize.y);
        break;
    case 1:
        placement.imageRect = Rectf(Round(x0 + (w - imageSize.x) * 0.5F), y0, imageSize.x, imageSize.y);
        placement.textRect = Rectf(Round(x0 + (w - textSize.x) * 0.5F), y0 + imageSize.y, textSize.x, textSize.y);
        break;
    case 2: placement.imageRect = Rectf(Round(x0 + (w - imageSize.x) * 0.5F), y0, imageSize.x, imageSize.y); break;
    case 3: placement.textRect = Rectf(x0, y0, textSize.x, textSize.y); break;
    default: break;
    }
    // Written as a negation so that NaN is caught as well. Clearing the whole rect also drops a
    // leftover height or position.
    if (!(placement.imageRect.width > 0.0F))
        placement.imageRect = Rectf();
    if (!(placement.textRect.width > 0.0F))
        placement.textRect = Rectf();

    // The clip is only narrowed when the block is larger than the content rect, which spares two
    // matrix writes for content that fits.
    if (m_Clipping != 0 && (w > content.width || h > content.height))
    {
        placement.clips = true;
        placement.clipRect =
            Rectf(content.x + m_ContentOffset.x, content.y + m_ContentOffset.y, content.width, content.height);
        // Clamped against the clip in force because SetGUIClipRect replaces it; otherwise the
        // content could show outside an enclosing area.
        placement.clipRect.Clamp(s_ClipRect);
    }
    return placement;
}

void GUIStyle::DrawContent(const Rectf& rect, const UTF16String& text, Texture* image, GUIStyleState& state)
{
    // The generator that measures the text is also the one that renders it, so placement and
    // glyphs cannot disagree. It can be null, for instance for an image-only style with word wrap.
    TextMeshGenerator2* generator = GetGenerator(rect, text, image);
    const ContentPlacement placement = PlaceContent(rect, text, image, generator);

    // Only the text takes the state's colour; the image is tinted by the two shared colours alone.
    ColorRGBAf textColor = state.m_TextColor * s_GUIColor * s_GUIContentColor;
    ColorRGBAf imageColor = s_GUIColor * s_GUIContentColor;
    if (!s_GUIEnabled)
    {
        textColor.a *= 0.5F;
        imageColor.a *= 0.5F;
    }

    // Copied before the change, since SetGUIClipRect overwrites s_ClipRect. The restore at the end
    // uses the same condition.
    const Rectf remembered = s_ClipRect;
    if (placement.clips)
        SetGUIClipRect(placement.clipRect);

    if (placement.textRect.width > 0.0F && generator != nullptr)
    {
        Rectf textRect = placement.textRect;
        textRect.x -= 1.0F;
        RenderText(textRect, *generator, textColor);
    }
    if (placement.imageRect.width > 0.0F)
        DrawClippedTexture(placement.imageRect, image, 0.0F, 0.0F, 0.0F, 0.0F, imageColor);

    if (placement.clips)
        SetGUIClipRect(remembered);
}

// Computes the caret or the selection as at most three rects, plus the clip they need. The caret
// is the case of equal indices.
GUIStyle::SelectionPlacement GUIStyle::PlaceTextSelection(const Rectf& rect, const UTF16String& text, Texture* image,
                                                          int cursorIndex, int selectIndex)
{
    SelectionPlacement placement;
    // An empty m_Font takes over the default font and keeps it, so a later SetDefaultFont no
    // longer changes this style.
    if (static_cast<Font*>(m_Font) == nullptr)
        m_Font = s_DefaultFont;
    Font* font = GetCurrentFont();
    const float lineHeight = font != nullptr ? font->GetLineSpacing() : 0.0F;

    Rectf content = m_Padding.Remove(rect);
    if (m_Clipping != 0)
    {
        content.Clamp(s_ClipRect);
        content.x += m_ContentOffset.x;
        content.y += m_ContentOffset.y;
        placement.clips = true;
        placement.clipRect = content;
    }

    auto add = [&placement](const Rectf& r)
    {
        // An empty rect (the middle of a selection over two adjacent lines)
        // draws nothing.
        if (r.width > 0.0F && r.height > 0.0F)
            placement.rects[placement.count++] = r;
    };

    if (cursorIndex == selectIndex)
    {
        // A caret one pixel wide and one line high.
        const Vector2f p = GetCursorPixelPosition(rect, text, image, cursorIndex);
        add(Rectf(p.x, p.y, 1.0F, lineHeight));
        return placement;
    }

    // Sorting the indices makes a selection dragged backwards give the same rects as one dragged
    // forwards.
    const Vector2f p1 = GetCursorPixelPosition(rect, text, image, std::min(cursorIndex, selectIndex));
    const Vector2f p2 = GetCursorPixelPosition(rect, text, image, std::max(cursorIndex, selectIndex));
    if (p1.y == p2.y)
    {
        // The added pixel covers the end position too: from x 20 to x 50 the rect is 31 wide.
        add(Rectf(p1.x, p1.y, p2.x - p1.x + 1.0F, lineHeight));
        return placement;
    }
    // First line to the right edge, whole lines between, last line up to the end position. With
    // content from 0 to 100, line height 16, start (40, 0) and end (30, 32), the rects are (40, 0,
    // 60, 16), (0, 16, 100, 16) and (0, 32, 31, 16).
    add(Rectf(p1.x, p1.y, content.GetXMax() - p1.x, lineHeight));
    add(Rectf(content.x, p1.y + lineHeight, content.width, p2.y - p1.y - lineHeight));
    // A selection that ends at the very start of a line would otherwise leave a strip one pixel
    // wide there.
    if (p2.x != content.x)
        add(Rectf(content.x, p2.y, p2.x - content.x + 1.0F, lineHeight));
    return placement;
}

void GUIStyle::DrawTextSelection(const Rectf& rect, const UTF16String& text, Texture* image, int cursorIndex,
                                 int selectIndex, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    if (!s_GUIEnabled)
        return;
    Texture2D* white = builtintex::GetWhiteTexture();
    // Must come before the clip is changed, because the placement clamps against s_ClipRect as the
    // caller left it.
    const SelectionPlacement placement = PlaceTextSelection(rect, text, image, cursorIndex, selectIndex);
    if (white == nullptr)
        return;

    // A white texture makes the tint the visible colour. The content colour is not applied here,
    // only the overall GUI colour.
    const ColorRGBAf color = (cursorIndex == selectIndex ? cursorColor : selectionColor) * s_GUIColor;
    const Rectf remembered = s_ClipRect;
    if (placement.clips)
        SetGUIClipRect(placement.clipRect);
    for (int i = 0; i < placement.count; i++)
        DrawClippedTexture(placement.rects[i], white, 0.0F, 0.0F, 0.0F, 0.0F, color);
    if (placement.clips)
        SetGUIClipRect(remembered);
}

// Draws a laid-out text with the shared text material. Colour and glyph texture are set on every
// call, since the previous text drawn may have used others.
void GUIStyle::RenderText(const Rectf& rect, TextMeshGenerator2& generator, const ColorRGBAf& color)
{
    Font* font = m_Font;
    if (font == nullptr)
    {
        // As in PlaceTextSelection, the font found is stored in the style, here including the
        // built-in one.
        m_Font = s_DefaultFont;
        font = m_Font;
    }
    if (font == nullptr)
    {
        font = GetGUIBuiltinFont();
        m_Font = font;
        if (font == nullptr || static_cast<Torvu::Material*>(font->GetMaterial()) == nullptr)
        {
            WarningString("Couldn't load default font or font material!");
            return;
        }
    }

    Torvu::Material* material = GetGUITextMaterial();
    GfxDevice* device = GetGfxDevicePtr();
    if (material == nullptr || device == nullptr)
        return;
    material->SetColor(Torvu::Material::Name("_Color"), color);
    material->SetTexture(Torvu::Material::Name("_MainTex"), font->FindGlyphTexture());

    float pixelScale = 1.0F;
    // The scale has to come from the font the mesh was laid out with, so the generator is asked
    // and not m_Font.
    if (Font* layoutFont = generator.GetFont())
        pixelScale = layoutFont->GetPixelScale();
    // Brings a mesh built at the font's pixel scale back to GUI units: a pixel scale of 2 gives
    // 0.5. Zero or less falls back to 1 and avoids the division.
    const float scale = pixelScale > 0.0F ? 1.0F / pixelScale : 1.0F;
    const Vector2f offset = generator.GetTextOffset(rect);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix[0] = scale;
    matrix[5] = scale;
    matrix[12] = offset.x;
    matrix[13] = offset.y;

    // Every early return lies above this point, which keeps the push and the pop paired.
    device->PushMatrix();
    device->SetMatrix(matrix.GetPtr());
    const int passCount = material->GetPassCount();
    // The mesh is drawn once per pass: the shader's first subshader has a single pass, its second
    // needs three to build the result through destination alpha.
    for (int pass = 0; pass < passCount; pass++)
    {
        if (material->SetPass(pass))
            generator.RenderRaw();
    }
    device->PopMatrix();
}

// ---------------------------------------------------------------------------
// Measuring

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const UTF16String& text, Texture* image)
{
    Font* font = GetCurrentFont();
    // A wrap width of 0 asks for unwrapped text, so rect and image play no part on this path.
    if (!m_WordWrap)
        return TextMeshGenerator2::Get(text, font, m_Alignment, 0.0F, kGUITabSize);

    const Rectf content = m_Padding.Remove(rect);
    float wrapWidth = content.width;
    if (m_ImagePosition == 2)
        return nullptr;
    if (m_ImagePosition == 0 && image != nullptr)
    {
        const Vector2f size = ImageSize(image);
        // Reserves room for an image beside the text: content 200 x 50 with an image of 100 x 100
        // gives scale 0.5, so the text wraps at 200 - 50 = 150. PlaceContent then has at least 50
        // left for the image.
        const float scale = LimitScale(std::min(SideRatio(wrapWidth, size.x), SideRatio(content.height, size.y)));
        wrapWidth -= Round(scale * size.x);
    }
    return TextMeshGenerator2::Get(text, font, m_Alignment, wrapWidth, kGUITabSize);
}

// The size at which the content fits unscaled: the image counts with its full pixel size, not the
// reduced one that drawing may use.
Vector2f GUIStyle::CalcSize(const UTF16String& text, Texture* image)
{
    if (m_FixedWidth != 0.0F && m_FixedHeight != 0.0F)
        return Vector2f(m_FixedWidth, m_FixedHeight);

    const bool hasText = text.length > 0 && m_ImagePosition != 2;
    const bool hasImage = image != nullptr && m_ImagePosition != 3;
    Vector2f textSize(0.0F, 0.0F);
    if (hasText)
    {
        if (const TextMeshGenerator2* generator = GetGenerator(Rectf(), text, image))
            textSize = generator->GetTextRect().GetSize();
    }
    const Vector2f imageSize = hasImage ? ImageSize(image) : Vector2f(0.0F, 0.0F);

    Vector2f size(0.0F, 0.0F);
    switch (m_ImagePosition)
    {
    case 0: size = Vector2f(textSize.x + imageSize.x, std::max(textSize.y, imageSize.y)); break;
    case 1: size = Vector2f(std::max(textSize.x, imageSize.x), textSize.y + imageSize.y); break;
    case 2: size = imageSize; break;
    case 3: size = textSize; break;
    default: break;
    }
    // Without text or image the height is still one line, so an empty control does not collapse.
    // Image-only styles are left out.
    if (!hasText && !hasImage && m_ImagePosition != 2)
        size.y = GetLineHeight();

    // A fixed side already includes the padding, so the padding is added only to a computed one.
    size.x = m_FixedWidth != 0.0F ? m_FixedWidth : size.x + static_cast<float>(m_Padding.left + m_Padding.right);
    size.y = m_FixedHeight != 0.0F ? m_FixedHeight : size.y + static_cast<float>(m_Padding.top + m_Padding.bottom);
    return size;
}

// The width is the outer one, as GetGenerator takes the padding off itself. Unlike CalcSize, this
// puts no line height in place of empty text.
float GUIStyle::CalcHeight(const UTF16String& text, Texture* image, float width)
{
    if (m_FixedHeight != 0.0F)
        return m_FixedHeight;

    float textHeight = 0.0F;
    // The height of 1000 only affects how far an image beside the text is scaled when the wrap
    // width is worked out. It puts no limit on the result.
    if (const TextMeshGenerator2* generator = GetGenerator(Rectf(0.0F, 0.0F, width, 1000.0F), text, image))
        textHeight = generator->GetTextRect().height;
    const float imageHeight = image != nullptr ? static_cast<float>(image->GetDataHeight()) : 0.0F;

    float height = 0.0F;
    switch (m_ImagePosition)
    {
    case 0: height = std::max(textHeight, imageHeight); break;
    case 1: height = textHeight + imageHeight; break;
    case 2: height = imageHeight; break;
    case 3: height = textHeight; break;
    default: break;
    }
    return height + static_cast<float>(m_Padding.top + m_Padding.bottom);
}

// Reports the range of widths for the content. Wrapped text can shrink, so its two values may
// differ; unwrapped text yields the same value twice. Either pointer may be null.
void GUIStyle::CalcMinMaxWidth(const UTF16String& text, Texture* image, float* minWidth, float* maxWidth)
{
    float minimum;
    float maximum;
    if (m_FixedWidth != 0.0F)
    {
        minimum = maximum = m_FixedWidth;
    }
    else
    {
        float textWidth = 0.0F;
        // Measured without wrapping on purpose: the maximum is the width at which no line needs to
        // break.
        if (const TextMeshGenerator2* generator =
                TextMeshGenerator2::Get(text, GetCurrentFont(), m_Alignment, 0.0F, kGUITabSize))
            textWidth = generator->GetTextRect().width;
        maximum = textWidth;
        // Text 20 wide keeps 20, text 200 wide can go down to 32. With an image of 16 beside it
        // and a padding of 8 in all, the latter gives a minimum of 56 and a maximum of 224.
        minimum = m_WordWrap ? std::min(textWidth, kMinWrappedWidth) : textWidth;
        if (image != nullptr)
        {
            const float imageWidth = static_cast<float>(image->GetDataWidth());
            switch (m_ImagePosition)
            {
            case 0:
                minimum += imageWidth;
                maximum += imageWidth;
                break;
            case 1:
                minimum = std::max(minimum, imageWidth);
                maximum = std::max(maximum, imageWidth);
                break;
            case 2: minimum = maximum = imageWidth; break;
            // Text-only styles come here and ignore the image.
            default: break;
            }
        }
        const float padding = static_cast<float>(m_Padding.left + m_Padding.right);
        minimum += padding;
        maximum += padding;
    }
    if (minWidth != nullptr)
        *minWidth = minimum;
    if (maxWidth != nullptr)
        *maxWidth = maximum;
}

float GUIStyle::GetLineHeight()
{
    const Font* font = GetCurrentFont();
    return font != nullptr ? font->GetLineSpacing() : 0.0F;
}

// Inverse of GetCursorPixelPosition: the content offset is subtracted here and added there. The
// image influences only the wrap width; the text is taken to fill the padded rect. Without a
// generator the answer is index 0.
int GUIStyle::GetCursorStringIndex(const Rectf& rect, const UTF16String& text, Texture* image, const Vector2f& point)
{
    const TextMeshGenerator2* generator = GetGenerator(rect, text, image);
    if (generator == nullptr)
        return 0;
    return generator->GetCursorIndexAtPosition(m_Padding.Remove(rect), point - m_ContentOffset);
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const UTF16String& text, Texture* image, int index)
{
    const TextMeshGenerator2* generator = GetGenerator(rect, text, image);
    if (generator == nullptr)
        return Vector2f(0.0F, 0.0F);
    return generator->GetCursorPosition(m_Padding.Remove(rect), index) + m_ContentOffset;
}

// ---------------------------------------------------------------------------

void DrawClippedTexture(const Rectf& rect, Texture* texture, float left, float right, float top, float bottom,
                        const ColorRGBAf& color)
{
    // The borders lose their fractions here. Fetching the material also makes sure the clip
    // texture is installed, so the rect need not be cut: the shader hides whatever lies outside
    // the current clip rect.
    DrawGUITexture(rect, texture, static_cast<int>(left), static_cast<int>(right), static_cast<int>(top),
                   static_cast<int>(bottom), ColorRGBA32(color), GUIStyle::GetGUIMaterial());
}
