#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Texture;
class Texture2D;
class TextMeshGenerator2;
class UTF16String;
namespace Torvu
{
class Material;
}

// Four pixel offsets of a rectangle's edges.
struct RectOffset
{
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;

    // (x - left, y - top, width + left + right, height + top + bottom).
    Rectf Add(const Rectf& rect) const;
    // (x + left, y + top, width - left - right, height - top - bottom).
    Rectf Remove(const Rectf& rect) const;
};

// One state of a style: its background image (none: 0) and text colour.
struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor = ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F);
};

// The native record behind a managed GUIStyle: how a control looks in each of
// its eight states, its edge offsets, font, text placement and fixed size;
// it measures content and draws controls in GUI space (pixels, y down) through
// the two GUI materials, whose second stage cuts everything to the GUI clip
// rectangle with a 4 x 4 clip texture. The managed style copies its settings
// in before use. Main thread only.
class GUIStyle
{
public:
    GUIStyle();

    // GUI-wide state every style draws with.
    static void SetColor(const ColorRGBAf& color);
    static void SetBackgroundColor(const ColorRGBAf& color);
    static void SetContentColor(const ColorRGBAf& color);
    static const ColorRGBAf& GetColor();
    static const ColorRGBAf& GetBackgroundColor();
    static const ColorRGBAf& GetContentColor();
    static void SetEnabled(bool enabled);
    static bool GetEnabled();
    // Sets the clip rectangle (GUI pixels) and the clip texture's matrix
    // ("_GUIClipTextureMatrix") that maps it onto the texture's inner texels.
    static void SetGUIClipRect(const Rectf& rect);
    static const Rectf& GetGUIClipRect();
    // Null selects the built-in font ("Arial Rounded Bold.ttf"); 0 when
    // that is missing too.
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();

    // The built-in GUI materials ("__GUI_SHADER_TEXTURECLIP" for images and
    // backgrounds, its text form for glyphs) and the clip texture, made on
    // first use.
    static Torvu::Material* GetGUIMaterial();
    static Torvu::Material* GetGUITextMaterial();
    static Texture2D* GetGUIClipTexture();

    Rectf ClampRect(const Rectf& rect) const;
    GUIStyleState* GetGuiStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus);

    void Draw(const Rectf& rect, const UTF16String& text, Texture* image, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void DrawWithTextSelection(const Rectf& rect, const UTF16String& text, Texture* image, bool isHover, bool isActive,
                               bool on, bool hasKeyboardFocus, int cursorIndex, int selectIndex,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
    void DrawBackground(const Rectf& rect, GUIStyleState& state);
    void DrawContent(const Rectf& rect, const UTF16String& text, Texture* image, GUIStyleState& state);
    void DrawTextSelection(const Rectf& rect, const UTF16String& text, Texture* image, int cursorIndex, int selectIndex,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
    void RenderText(const Rectf& rect, TextMeshGenerator2& generator, const ColorRGBAf& color);

    // The cached layout of the text for this style; null for word-wrapped
    // image-only content.
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const UTF16String& text, Texture* image);

    Vector2f CalcSize(const UTF16String& text, Texture* image);
    float CalcHeight(const UTF16String& text, Texture* image, float width);
    void CalcMinMaxWidth(const UTF16String& text, Texture* image, float* minWidth, float* maxWidth);
    float GetLineHeight();
    int GetCursorStringIndex(const Rectf& rect, const UTF16String& text, Texture* image, const Vector2f& point);
    Vector2f GetCursorPixelPosition(const Rectf& rect, const UTF16String& text, Texture* image, int index);

    // m_Font when it resolves, else the default font.
    Font* GetCurrentFont();

    // Fields, in the record's order.
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    PPtr<Font> m_Font;
    int m_Alignment = 0;
    bool m_WordWrap = false;
    int m_Clipping = 0;
    int m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0.0F, 0.0F);
    float m_FixedWidth = 0.0F;
    float m_FixedHeight = 0.0F;

private:
    friend class GUIStyleTestAccess;

    // Where DrawContent puts the text and the image (GUI pixels, before the
    // text's one-pixel shift to the left); a rect of width 0 is not drawn.
    struct ContentPlacement
    {
        Rectf content;
        Rectf textRect;
        Rectf imageRect;
        // Overflowing content with clipping on: the clip rect to draw with.
        bool clips = false;
        Rectf clipRect;
    };
    ContentPlacement PlaceContent(const Rectf& rect, const UTF16String& text, Texture* image,
                                  const TextMeshGenerator2* generator) const;

    // The rectangles DrawTextSelection fills, in drawing order.
    struct SelectionPlacement
    {
        bool clips = false;
        Rectf clipRect;
        int count = 0;
        Rectf rects[3];
    };
    SelectionPlacement PlaceTextSelection(const Rectf& rect, const UTF16String& text, Texture* image, int cursorIndex,
                                          int selectIndex);
};

// Draws the texture over the rectangle (GUI space) as nine-slice quads with
// the given unscaled borders through the GUI material, the colour converted
// to 8 bits a channel.
void DrawClippedTexture(const Rectf& rect, Texture* texture, float left, float right, float top, float bottom,
                        const ColorRGBAf& color);
