/*
 * Turns a string and a font into quads by walking its 16-bit code units with a pen. SetFont and
 * SetText prepare the input; Generate measures the text through CalculateExtent and
 * CalculateLineLength, then places each line inside the widest one and writes into the caller's
 * arrays. Measuring and placing each apply the widths and tab stops themselves, so a change to one
 * has to be matched in the other. The y axis points up: a new line subtracts from the pen.
 */
#include "Runtime/Text/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/ConvertUTF.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kBuiltinFontName = "Arial Rounded Bold.ttf";

namespace
{
const std::uint16_t kTab = 9;
const std::uint16_t kLineFeed = 10;
const std::uint16_t kSpace = 32;

// The generator's own remembered built-in font.
PPtr<Font> gDefaultFont;

// Nearest integer, halves away from zero.
float Round(float value)
{
    return std::round(value);
}

bool IsHighSurrogate(std::uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
} // namespace

// A failed lookup is remembered as null, which does not pass the first test, so the next call
// searches again.
Font* GetBuiltinFont(PPtr<Font>& remembered)
{
    if (Font* font = remembered)
        return font;
    Object* resource = GetBuiltinResourceManager().GetResource(ClassID(Font), kBuiltinFontName, 0);
    Font* font = dynamic_cast<Font*>(resource);
    remembered = font;
    return font;
}

TextMeshGenerator::TextMeshGenerator()
    : m_OffsetZ(0.0F)
    , m_Alignment(kLeft)
    , m_Anchor(0)
    , m_CharacterSize(1.0F)
    , m_LineSpacing(0.0F)
    , m_TabSize(0.0F)
    , m_PixelCorrect(false)
    , m_Font(nullptr)
{
}

void TextMeshGenerator::SetFont(Font* font)
{
    m_Font = font != nullptr ? font : GetBuiltinFont(gDefaultFont);
}

Font* TextMeshGenerator::GetFont() const
{
    // A generator that was given no font, or found none in SetFont, tries the built-in font again
    // on each use.
    return m_Font != nullptr ? m_Font : GetBuiltinFont(gDefaultFont);
}

void TextMeshGenerator::SetText(const std::string& utf8, int maxLength, const Object* context)
{
    ConvertUTF8toUTF16(utf8, m_Text);
    // Bounds the caller's limit on both sides: 20000 becomes 16383 and a negative limit becomes 0.
    // With 16383 code units the last vertex index is 4 * 16383 - 1 = 65531, which still fits 16
    // bits.
    const int limit = std::max(0, std::min(maxLength, static_cast<int>(kMaxTextLength)));
    if (static_cast<int>(m_Text.size()) <= limit)
        return;

    // Four vertices a code unit: past the limit the quads could no longer be
    // addressed (and would wrap around to the first ones).
    DebugStringToFile("Text is too long to be laid out: only the first " + std::to_string(limit) + " of its " +
                          std::to_string(m_Text.size()) + " characters are shown.",
                      0, __FILE__, __LINE__, kError, context);
    int kept = limit;
    // Half a character pair draws nothing useful.
    if (kept > 0 && IsHighSurrogate(m_Text[kept - 1]))
        kept--;
    m_Text.resize(static_cast<size_t>(kept));
}

float TextMeshGenerator::CalculateTabPosition(float x) const
{
    // Without a positive tab size there are no stops to move to.
    if (!(m_TabSize > 0.0F))
        return x;
    // With stops every 4 units, x = 5 moves to 8 and x = 8 moves on to 12: a pen already on a stop
    // goes to the next one.
    return (std::floor(x / m_TabSize) + 1.0F) * m_TabSize;
}

std::pair<float, int> TextMeshGenerator::CalculateLineLength(int start) const
{
    const int count = static_cast<int>(m_Text.size());
    // An empty line, or a start at or past the end, still steps on by one, so a loop over the
    // lines keeps advancing.
    if (start >= count || m_Text[start] == kLineFeed)
        return std::make_pair(0.0F, start + 1);

    const Font* font = GetFont();
    float pen = 0.0F;
    // The pen moves over whitespace, but length follows it only after a glyph, which keeps
    // trailing spaces and tabs out. For "a b " with all widths and the character size at 1, the
    // pen ends at 4 and length at 3.
    float length = 0.0F;
    int i = start;
    for (; i < count && m_Text[i] != kLineFeed; i++)
    {
        const std::uint16_t c = m_Text[i];
        if (c == kSpace)
            pen += (font != nullptr ? font->GetCharacterWidth(kSpace) : 0.0F) * m_CharacterSize;
        else if (c == kTab)
            pen = CalculateTabPosition(pen);
        else
        {
            pen += (font != nullptr ? font->GetCharacterWidth(c) : 0.0F) * m_CharacterSize;
            length = pen;
        }
    }
    return std::make_pair(length, i + 1);
}

TextMeshGenerator::Extent TextMeshGenerator::CalculateExtent(const Font& font) const
{
    Extent extent;
    extent.width = 0.0F;
    int lines = 0;
    const int count = static_cast<int>(m_Text.size());
    // A line feed at the very end opens no further line here: "a" followed by one line feed counts
    // as 1 line, followed by two as 2.
    for (int start = 0; start < count;)
    {
        const std::pair<float, int> line = CalculateLineLength(start);
        extent.width = std::max(extent.width, line.first);
        lines++;
        start = line.second;
    }
    extent.height = m_LineSpacing * font.GetLineSpacing() * m_CharacterSize * static_cast<float>(lines);

    // The remainder by 3 is the column and the quotient the row. Anchor 5 is the middle row and
    // right column: a block 10 wide and 4 high gets x0 = -10 and y0 = 2, so the origin lies
    // halfway up its right edge.
    const int anchor = m_Anchor >= 0 && m_Anchor <= 8 ? m_Anchor : 0;
    switch (anchor % 3)
    {
    case 1: extent.x0 = -extent.width / 2.0F; break;
    case 2: extent.x0 = -extent.width; break;
    default: extent.x0 = 0.0F; break;
    }
    switch (anchor / 3)
    {
    case 1: extent.y0 = extent.height / 2.0F; break;
    case 2: extent.y0 = extent.height; break;
    default: extent.y0 = 0.0F; break;
    }
    return extent;
}

void TextMeshGenerator::CalculateBoundingBox(AABB& bounds) const
{
    const Font* font = GetFont();
    if (font == nullptr)
    {
        bounds = AABB(Vector3f(0.0F, 0.0F, m_OffsetZ), Vector3f(0.0F, 0.0F, 0.0F));
        return;
    }
    const Extent extent = CalculateExtent(*font);
    const Vector3f min(extent.x0, extent.y0 - extent.height, m_OffsetZ);
    const Vector3f max(extent.x0 + extent.width, extent.y0, m_OffsetZ);
    bounds = AABB(MinMaxAABB(min, max));
}

void TextMeshGenerator::Generate(Vertex* vertices, std::uint16_t* indices, int& vertexCount, int& indexCount,
                                 AABB& bounds) const
{
    // Counts and bounds are set before the font is checked, so the caller gets defined values even
    // when nothing is laid out.
    vertexCount = 0;
    indexCount = 0;
    CalculateBoundingBox(bounds);
    const Font* font = GetFont();
    if (font == nullptr)
        return;

    const Extent extent = CalculateExtent(*font);
    const bool rounding = m_PixelCorrect && !font->IsGridFont();
    const float lineAdvance = m_LineSpacing * font->GetLineSpacing() * m_CharacterSize;
    const float spaceWidth = font->GetCharacterWidth(kSpace) * m_CharacterSize;
    const bool kerning = font->HasKerningValues();

    Vector3f pen(extent.x0, extent.y0, m_OffsetZ);
    // Rounds only the written position; the pen keeps the fractions it gets from kerning and space
    // widths.
    auto addVertex = [&](float x, float y, const Vector2f& uv)
    {
        Vertex& vertex = vertices[vertexCount++];
        vertex.position = rounding ? Vector3f(Round(x), Round(y), pen.z) : Vector3f(x, y, pen.z);
        vertex.uv = uv;
    };
    auto addWhitespace = [&]()
    {
        // Four vertices on one spot keep code unit i at vertices 4 * i to 4 * i + 3, whatever
        // comes before it.
        for (int corner = 0; corner < 4; corner++)
            addVertex(pen.x, pen.y, Vector2f(0.0F, 0.0F));
    };

    const int count = std::min(static_cast<int>(m_Text.size()), static_cast<int>(kMaxTextLength));
    bool lineStart = true;
    for (int i = 0; i < count; i++)
    {
        if (lineStart)
        {
            lineStart = false;
            // The shift needs this line's own length, so it waits for the line's first code unit.
            // With a widest line of 10, a line of 4 moves by 3 when centred and by 6 when set
            // right.
            const float length = CalculateLineLength(i).first;
            if (m_Alignment == kCenter)
                pen.x += (extent.width - length) / 2.0F;
            else if (m_Alignment == kRight)
                pen.x += extent.width - length;
        }

        const std::uint16_t c = m_Text[i];
        if (c == kSpace)
        {
            addWhitespace();
            pen.x += spaceWidth;
        }
        else if (c == kTab)
        {
            // Stops are counted from the left edge of the whole block, not from where alignment
            // put this line, so x0 is taken off and added back.
            pen.x = extent.x0 + CalculateTabPosition(pen.x - extent.x0);
            addWhitespace();
        }
        else if (c == kLineFeed)
        {
            // The line feed's own vertices land at the left edge of the next line; that line's
            // alignment shift follows with its first code unit.
            pen.y -= lineAdvance;
            pen.x = extent.x0;
            addWhitespace();
            lineStart = true;
        }
        else
        {
            Rectf r;
            Rectf u;
            font->GetCharacterRenderInfo(c, r, u);
            r = Rectf(r.x * m_CharacterSize, r.y * m_CharacterSize, r.width * m_CharacterSize,
                      r.height * m_CharacterSize);
            // Kerning moves this glyph against the one before it, so it must reach the pen before
            // the quad is placed. CalculateLineLength leaves it out, so a kerned line can end
            // elsewhere than its measured width says.
            if (kerning && i > 0)
                pen.x += font->GetKerningValue(m_Text[i - 1], c) * m_CharacterSize;

            const int n = vertexCount;
            addVertex(pen.x + r.x, pen.y + r.y, Vector2f(u.x, u.y + u.height));
            addVertex(pen.x + r.x + r.width, pen.y + r.y, Vector2f(u.x + u.width, u.y + u.height));
            addVertex(pen.x + r.x + r.width, pen.y + r.y + r.height, Vector2f(u.x + u.width, u.y));
            addVertex(pen.x + r.x, pen.y + r.y + r.height, Vector2f(u.x, u.y));

            // Both triangles share the diagonal from n to n + 2. The first glyph of a text without
            // whitespace before it gives 1, 2, 0 and 2, 3, 0.
            const std::uint16_t quad[6] = {static_cast<std::uint16_t>(n + 1), static_cast<std::uint16_t>(n + 2),
                                           static_cast<std::uint16_t>(n),     static_cast<std::uint16_t>(n + 2),
                                           static_cast<std::uint16_t>(n + 3), static_cast<std::uint16_t>(n)};
            std::copy(quad, quad + 6, indices + indexCount);
            indexCount += 6;

            const float advance = font->GetCharacterWidth(c) * m_CharacterSize;
            pen.x += rounding ? Round(advance) : advance;
        }
    }
}
