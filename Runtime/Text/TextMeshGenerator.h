#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class AABB;
class Font;
class Object;

// The name of the built-in font among the built-in resources.
extern const char* const kBuiltinFontName;

// The built-in font, remembered in `remembered` (one reference per user) and
// looked up among the built-in resources again only while that does not lead
// to a live font. Null when the built-in resources have no such font.
Font* GetBuiltinFont(PPtr<Font>& remembered);

// Lays out a string with a Font into textured quads, in world units (text
// meshes) or pixels (GUI text): anchors, alignment of each line inside the
// widest one, character size, line spacing, tab stops, pair kerning and
// optional rounding to whole units. A plain value, made for each layout.
//
// Every code unit of the text gets four vertices (whitespace too, at the pen
// with texture coordinates (0, 0)); only glyphs get indices, two triangles
// each. The caller's arrays hold 4 vertices and 6 indices per code unit of
// GetText(). The indices are 16 bits wide, so a layout holds at most
// kMaxTextLength code units; SetText cuts longer texts with an error.
class TextMeshGenerator
{
public:
    struct Vertex
    {
        Vector3f position;
        Vector2f uv;
    };

    enum Alignment
    {
        kLeft = 0,
        kCenter = 1,
        kRight = 2
    };

    // The most code units whose four vertices each 16-bit indices can
    // still address.
    static const int kMaxTextLength = 16383;

    TextMeshGenerator();

    // Null selects the built-in font (the built-in resource
    // "Arial Rounded Bold.ttf"); without one nothing is laid out.
    void SetFont(Font* font);
    // The font, else the built-in font; null when neither exists.
    Font* GetFont() const;

    // Converts the UTF-8 text to 16-bit code units (malformed text gives the
    // code units before the fault, or none). More than maxLength code units
    // (at most kMaxTextLength) are cut to maxLength, with an error naming
    // the context object.
    void SetText(const std::string& utf8, int maxLength = kMaxTextLength, const Object* context = nullptr);
    const std::vector<std::uint16_t>& GetText() const { return m_Text; }

    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float z) { m_OffsetZ = z; }
    // 0 left, 1 centre, 2 right (Alignment).
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = static_cast<std::int16_t>(alignment); }
    // 0 to 8: upper, middle, lower rows of left, centre, right columns.
    // Other values lay out as 0.
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = static_cast<std::int16_t>(anchor); }
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size) { m_CharacterSize = size; }
    // A multiple of the font's line spacing.
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    // Distance between tab stops in layout units; with none above 0 a tab
    // leaves the pen where it is.
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    // Rounds vertex positions and advances to whole units (fonts that are
    // not grid fonts only).
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }

    // Fills vertices and indices (4 and 6 per code unit of room) and reports
    // how many of each it wrote and the text's bounds.
    void Generate(Vertex* vertices, std::uint16_t* indices, int& vertexCount, int& indexCount, AABB& bounds) const;
    // The bounds Generate reports.
    void CalculateBoundingBox(AABB& bounds) const;
    // Length of the line that starts at `start` (up to its last character
    // that is not whitespace, without kerning or rounding) and the index
    // just after the line's line feed or the text's end.
    std::pair<float, int> CalculateLineLength(int start) const;
    // The next tab stop after x.
    float CalculateTabPosition(float x) const;

private:
    struct Extent
    {
        float width;  // the widest line
        float height; // all lines
        float x0;     // origin by anchor
        float y0;
    };
    Extent CalculateExtent(const Font& font) const;

    float m_OffsetZ;
    std::int16_t m_Alignment;
    std::int16_t m_Anchor;
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    bool m_PixelCorrect;
    std::vector<std::uint16_t> m_Text;
    Font* m_Font;
};
