/*
 * Lays out GUI text with word wrapping, caches the finished layouts and answers cursor queries on
 * them. Get looks for a layout made from the same input and otherwise creates one and runs
 * Generate, which fills the cursor positions, the text rectangle and the mesh. GetTextOffset
 * places a layout in a rectangle, and both cursor queries build on that offset. Get and RenderRaw
 * stamp the current frame, by which GarbageCollect finds layouts that have gone unused. The y axis
 * points down: a new line adds to the pen.
 */
#include "Runtime/Text/TextMeshGenerator2.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/DrawUtil.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Utilities/ConvertUTF.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
const std::uint16_t kTab = 9;
const std::uint16_t kLineFeed = 10;
const std::uint16_t kSpace = 32;

// The cursor search treats the neighbour of a position on another line as this
// far away.
const float kFarAway = 10000.0F;

// Horizontal alignment (0 left, 1 centre, 2 right) of each anchor.
const int kTextAnchorToAlignment[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};

// The GUI layout's own remembered built-in font.
PPtr<Font> gDefaultFont;

// The cache, in creation order.
std::vector<std::unique_ptr<TextMeshGenerator2>> s_Generators;

// Nearest integer, halves away from zero.
float Round(float value)
{
    return std::round(value);
}

int GetFrameCount()
{
    TimeManager* time = GetTimeManager();
    // Without a time manager all stamps are 0, so layouts do not age.
    return time != nullptr ? time->GetFrameCount() : 0;
}

int ClampAnchor(int anchor)
{
    return anchor >= 0 && anchor <= 8 ? anchor : 0;
}

// The most code units one layout's mesh holds: four vertices each, within
// both a mesh's vertex limit and the reach of 16-bit indices.
const int kMaxLaidOutLength =
    std::min(static_cast<int>(TextMeshGenerator::kMaxTextLength), static_cast<int>(Mesh::kMaxVertexCount) / 4);

bool IsHighSurrogate(std::uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
} // namespace

TextMeshGenerator2* TextMeshGenerator2::Get(const UTF16String& text, Font* font, int anchor, float wrapWidth,
                                            float tabSize)
{
    return Get(text.text, text.length, font, anchor, wrapWidth, tabSize);
}

TextMeshGenerator2* TextMeshGenerator2::Get(const std::string& utf8, Font* font, int anchor, float wrapWidth,
                                            float tabSize)
{
    std::vector<std::uint16_t> text;
    ConvertUTF8toUTF16(utf8, text);
    return Get(text.data(), static_cast<int>(text.size()), font, anchor, wrapWidth, tabSize);
}

// The returned layout belongs to the cache. Its address holds while the cache grows, because the
// entries are unique_ptrs, but GarbageCollect and Flush can destroy it, so a caller must not keep
// the pointer across them without care.
TextMeshGenerator2* TextMeshGenerator2::Get(const std::uint16_t* text, int length, Font* font, int anchor,
                                            float wrapWidth, float tabSize)
{
    // A null text counts as empty; with length 0, neither Matches nor the constructor reads
    // through the pointer.
    if (text == nullptr || length < 0)
        length = 0;
    // Replaced before the search, so that a null font and the built-in font find the same layout.
    if (font == nullptr)
        font = GetBuiltinFont(gDefaultFont);

    // The first match in creation order wins, which matters for kAnyAnchor, where layouts with
    // different anchors can match.
    for (const std::unique_ptr<TextMeshGenerator2>& generator : s_Generators)
    {
        if (generator->Matches(text, length, font, anchor, wrapWidth, tabSize))
        {
            generator->m_LastUsed = GetFrameCount();
            return generator.get();
        }
    }

    s_Generators.emplace_back(new TextMeshGenerator2(text, length, font, anchor, wrapWidth, tabSize));
    TextMeshGenerator2* generator = s_Generators.back().get();
    // A new layout counts as used now: with no frame at all it would be
    // dropped, and laid out again, by the next collection.
    generator->m_LastUsed = GetFrameCount();
    generator->Generate();
    return generator;
}

void TextMeshGenerator2::GarbageCollect()
{
    const int frame = GetFrameCount();
    // Runs backwards, so that an erase shifts only entries already checked. A layout unused for
    // exactly kMaxUnusedFrames frames stays; one frame more and it goes.
    for (int i = static_cast<int>(s_Generators.size()) - 1; i >= 0; i--)
    {
        if (frame - s_Generators[i]->m_LastUsed > kMaxUnusedFrames)
            s_Generators.erase(s_Generators.begin() + i);
    }
}

void TextMeshGenerator2::Flush()
{
    s_Generators.clear();
}

int TextMeshGenerator2::GetCacheSize()
{
    return static_cast<int>(s_Generators.size());
}

// kAnyAnchor is stored as 0, so such a layout also serves later requests for anchor 0. Other
// anchors are kept as given: one outside 0 to 8 is aligned left through ClampAnchor and gets a
// zero offset from GetTextOffset.
TextMeshGenerator2::TextMeshGenerator2(const std::uint16_t* text, int length, Font* font, int anchor, float wrapWidth,
                                       float tabSize)
    : m_WrapWidth(wrapWidth)
    , m_Anchor(anchor == kAnyAnchor ? 0 : anchor)
    , m_TabSize(tabSize)
    , m_Font(font)
    , m_Text(text, text + length)
    , m_MeshInstanceID(0)
    , m_LastUsed(0)
{
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    DestroyObject(Object::IDToPointer(m_MeshInstanceID));
}

// The lengths are compared before the contents, so std::equal reads no more than length units of
// text. Widths must be exactly equal: 100 and 100.5 make two layouts.
bool TextMeshGenerator2::Matches(const std::uint16_t* text, int length, Font* font, int anchor, float wrapWidth,
                                 float tabSize) const
{
    return m_Font == PPtr<Font>(font) && (anchor == kAnyAnchor || anchor == m_Anchor) && m_WrapWidth == wrapWidth &&
           m_TabSize == tabSize && static_cast<int>(m_Text.size()) == length &&
           std::equal(m_Text.begin(), m_Text.end(), text);
}

Mesh* TextMeshGenerator2::GetMesh() const
{
    return dynamic_cast<Mesh*>(Object::IDToPointer(m_MeshInstanceID));
}

Font* TextMeshGenerator2::GetFont() const
{
    return m_Font;
}

void TextMeshGenerator2::FixLineOffset(float lineWidth, int from, int to, std::vector<Vector2f>& vertices)
{
    float dx = 0.0F;
    switch (kTextAnchorToAlignment[ClampAnchor(m_Anchor)])
    {
    case 1: dx = Round(-lineWidth / 2.0F); break;
    case 2: dx = -lineWidth; break;
    default: return;
    }
    for (int i = from; i <= to; i++)
    {
        m_CursorPositions[i].x += dx;
        for (int corner = 0; corner < 4; corner++)
            vertices[4 * i + corner].x += dx;
    }
}

void TextMeshGenerator2::Generate()
{
    // Four vertices a code unit, addressed by 16-bit indices (a longer text
    // would wrap around to the first quads) and held by one mesh.
    int n = static_cast<int>(m_Text.size());
    if (n > kMaxLaidOutLength)
    {
        DebugStringToFile("Text is too long to be laid out: only the first " + std::to_string(kMaxLaidOutLength) +
                              " of its " + std::to_string(n) + " characters are shown.",
                          0, __FILE__, __LINE__, kError);
        n = kMaxLaidOutLength;
        // Half a character pair draws nothing useful.
        if (IsHighSurrogate(m_Text[n - 1]))
            n--;
    }

    const Font* font = GetFont();
    const float h = font != nullptr ? Round(font->GetLineSpacing()) : 0.0F;
    const float spaceWidth = font != nullptr ? font->GetCharacterWidth(kSpace) : 0.0F;
    const bool kerning = font != nullptr && font->HasKerningValues();
    // A wrap width of 0 turns wrapping off.
    const bool wrapping = m_WrapWidth != 0.0F;

    // Room for one quad more than the text has: the loop below also runs for i = n, the line feed
    // that closes the text, and writes vertices for it.
    std::vector<Vector2f> vertices(static_cast<size_t>(4 * n + 4));
    std::vector<Vector2f> uvs(static_cast<size_t>(4 * n + 4));
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<size_t>(6 * n));
    // Entry i is the cursor in front of code unit i and entry n the one behind the last, so even
    // an empty text has one position.
    m_CursorPositions.assign(static_cast<size_t>(n + 1), Vector2f(0.0F, 0.0F));

    Vector2f pen(0.0F, 0.0F);
    // lineStart and wordStart are the first code units of the current line and word. lineWidth
    // reaches to the last glyph or tab; spaces wait in pendingWhitespace until a glyph follows,
    // which keeps trailing spaces out of the width. whitespaceStartX and wordStartX are pen
    // positions, and wordWidth sums the advances of the current word; a wrap needs them to cut the
    // line and carry the word over.
    int lineStart = 0;
    int wordStart = 0;
    float lineWidth = 0.0F;
    float widest = 0.0F;
    float pendingWhitespace = 0.0F;
    float whitespaceStartX = 0.0F;
    float wordStartX = 0.0F;
    float wordWidth = 0.0F;

    auto addWhitespace = [&](int i)
    {
        for (int corner = 0; corner < 4; corner++)
        {
            vertices[4 * i + corner] = pen;
            uvs[4 * i + corner] = Vector2f(0.0F, 0.0F);
        }
    };

    for (int i = 0; i <= n; i++)
    {
        m_CursorPositions[i] = pen;
        // The end of the text closes the last line like a line feed.
        const std::uint16_t c = i < n ? m_Text[i] : kLineFeed;
        if (c == kLineFeed)
        {
            // The line feed's cursor position and quad still belong to the line it ends. Since the
            // closing line feed is counted too, an empty text is one line high, and a text ending
            // in a line feed has an empty last line.
            addWhitespace(i);
            pen.y += h;
            FixLineOffset(lineWidth, lineStart, i, vertices);
            widest = std::max(widest, lineWidth);
            lineWidth = 0.0F;
            pendingWhitespace = 0.0F;
            pen.x = 0.0F;
            // wordStartX and wordWidth keep their old values here. They are set anew before a
            // break uses them, either by whitespace or, while wordStart equals lineStart, by the
            // break itself.
            wordStart = lineStart = i + 1;
        }
        else if (c == kSpace)
        {
            addWhitespace(i);
            // Only the first space of a run marks where the line would end if the next word wraps.
            // A space itself does not wrap, so it can run past the wrap width.
            if (pendingWhitespace == 0.0F)
                whitespaceStartX = pen.x;
            pen.x += spaceWidth;
            pendingWhitespace += spaceWidth;
            wordStartX = pen.x;
            wordWidth = 0.0F;
            wordStart = i + 1;
        }
        else if (c == kTab)
        {
            if (pendingWhitespace == 0.0F)
                whitespaceStartX = pen.x;
            // Without a positive tab size there are no stops to move to.
            const float stop = m_TabSize > 0.0F ? (std::floor(pen.x / m_TabSize) + 1.0F) * m_TabSize : pen.x;
            // With a wrap width of 100 and stops every 40, a tab at 45 goes to 80, while one at 85
            // would go to 120 and so starts a new line at 40.
            if (wrapping && stop > m_WrapWidth)
            {
                // The tab breaks the line; the cursor position before it
                // stays at the end of the line it ends.
                pen.y += h;
                FixLineOffset(lineWidth, lineStart, i, vertices);
                widest = std::max(widest, lineWidth);
                pen.x = lineWidth = m_TabSize;
                lineStart = i + 1;
            }
            else
                pen.x = lineWidth = stop;
            // Written after the move, so the tab's quad sits at its stop. lineWidth already
            // reaches that stop, so pending spaces are dropped rather than counted twice, and a
            // tab at the end of a line does widen it.
            addWhitespace(i);
            pendingWhitespace = 0.0F;
            wordStartX = pen.x;
            wordWidth = 0.0F;
            wordStart = i + 1;
        }
        else
        {
            Rectf r;
            Rectf u;
            if (font != nullptr)
                font->GetCharacterRenderInfo(c, r, u);
            // Glyph box and advance are rounded to whole units; kerning is added to the pen as the
            // font gives it.
            r = Rectf(Round(r.x), Round(r.y), Round(r.width), Round(r.height));
            const float advance = font != nullptr ? Round(font->GetCharacterWidth(c)) : 0.0F;
            if (kerning && i > 0)
                pen.x += font->GetKerningValue(m_Text[i - 1], c);

            // The font's rectangle is subtracted from the pen because y grows downwards here: with
            // a positive height, corners 2 and 3 lie above corners 0 and 1.
            vertices[4 * i + 0] = Vector2f(pen.x + r.x, pen.y - r.y);
            vertices[4 * i + 1] = Vector2f(pen.x + r.x + r.width, pen.y - r.y);
            vertices[4 * i + 2] = Vector2f(pen.x + r.x + r.width, pen.y - r.y - r.height);
            vertices[4 * i + 3] = Vector2f(pen.x + r.x, pen.y - r.y - r.height);
            uvs[4 * i + 0] = Vector2f(u.x, u.y + u.height);
            uvs[4 * i + 1] = Vector2f(u.x + u.width, u.y + u.height);
            uvs[4 * i + 2] = Vector2f(u.x + u.width, u.y);
            uvs[4 * i + 3] = Vector2f(u.x, u.y);
            // i stays below kMaxLaidOutLength, which is at most 16383, so even base + 3 is no more
            // than 65531 and fits 16 bits.
            const std::uint16_t base = static_cast<std::uint16_t>(4 * i);
            const std::uint16_t quad[6] = {
                static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3), base};
            indices.insert(indices.end(), quad, quad + 6);

            // A glyph that alone is wider than the wrap width at the start of
            // a line stays there: breaking would only add an empty line.
            if (wrapping && pen.x + advance > m_WrapWidth && i > lineStart)
            {
                if (wordStart == lineStart)
                {
                    // A word wider than the wrap width breaks before this
                    // code unit.
                    wordStart = i;
                    // This line has no whitespace to end at, so it ends at the pen, in front of
                    // the current glyph.
                    wordStartX = whitespaceStartX = pen.x;
                    wordWidth = 0.0F;
                }
                // With advances and spaces of 10 and a wrap width of 45, the d of "ab cd" would
                // end at 50. The line closes with width 20, where its space began; c and d move
                // left by wordStartX = 30 and down by h, and the pen goes on from 10.
                pen.y += h;
                // Stops in front of the moved word, which gets its own shift when its new line
                // closes. Shifting it here as well would move it twice.
                FixLineOffset(whitespaceStartX, lineStart, wordStart - 1, vertices);
                // The range includes i, because the current glyph's position and quad were already
                // written at the old pen.
                for (int moved = wordStart; moved <= i; moved++)
                {
                    m_CursorPositions[moved] += Vector2f(-wordStartX, h);
                    for (int corner = 0; corner < 4; corner++)
                        vertices[4 * moved + corner] += Vector2f(-wordStartX, h);
                }
                pen.x -= wordStartX;
                wordStartX = 0.0F;
                // The line ends where its last whitespace began; the running
                // line width still holds the word that moved on.
                widest = std::max(widest, whitespaceStartX);
                // wordWidth does not yet hold the current glyph; its advance is added below, as it
                // is for a glyph that did not wrap.
                lineWidth = wordWidth;
                lineStart = wordStart;
                pendingWhitespace = 0.0F;
            }
            pen.x += advance;
            // Spaces before this glyph now lie inside the line, so they count towards its width.
            lineWidth += pendingWhitespace + advance;
            wordWidth += advance;
            pendingWhitespace = 0.0F;
        }
    }

    m_TextRect.y = 0.0F;
    m_TextRect.height = pen.y;
    m_TextRect.width = Round(widest);
    // Matches the shift in FixLineOffset: halves round away from zero, so for a widest line of 5,
    // centred, both give -3.
    switch (kTextAnchorToAlignment[ClampAnchor(m_Anchor)])
    {
    case 1: m_TextRect.x = -Round(widest / 2.0F); break;
    case 2: m_TextRect.x = -Round(widest); break;
    default: m_TextRect.x = 0.0F; break;
    }

    // Cursor positions and the text rectangle are complete by now, so they hold even if no mesh
    // can be made.
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
    {
        mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        AssertReturnMsg(mesh != nullptr, "The text mesh cannot be made: Mesh is not registered");
        mesh->SetHideFlags(kHideAndDontSave);
        m_MeshInstanceID = mesh->GetInstanceID();
    }
    else
        mesh->Clear();

    // Only the text's own 4 * n vertices go to the mesh; the quad of the closing line feed is left
    // out.
    std::vector<Vector3f> positions(static_cast<size_t>(4 * n));
    for (int i = 0; i < 4 * n; i++)
        positions[i] = Vector3f(vertices[i].x, vertices[i].y, 0.0F);
    mesh->SetVertices(positions.data(), static_cast<unsigned>(positions.size()));
    mesh->SetUV(uvs.data(), 4 * n);
    mesh->SetSubMeshCount(1);
    mesh->SetTrianglesComplex(indices.data(), static_cast<unsigned>(indices.size()), 0, Mesh::k16BitIndices);
    mesh->SetChannelsDirty(true, true);
}

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0F, 0.0F);

    const float textHeight = m_TextRect.height;
    Vector2f offset;
    // The lines already lie left of, around or right of x = 0 by their alignment, so the text
    // width plays no part. A rectangle at x = 10 that is 100 wide gives 10, 60 or 110.
    switch (m_Anchor % 3)
    {
    case 1: offset.x = Round(rect.x + rect.width / 2.0F); break;
    case 2: offset.x = Round(rect.x + rect.width); break;
    default: offset.x = Round(rect.x); break;
    }
    // Vertically the layout starts at 0 for each anchor, so the text height counts. With y = 20, a
    // height of 50 and text 30 high, the offsets are 20, 30 and 40.
    switch (m_Anchor / 3)
    {
    case 1: offset.y = Round((2.0F * rect.y + rect.height - textHeight) / 2.0F); break;
    case 2: offset.y = Round(rect.y + rect.height - textHeight); break;
    default: offset.y = Round(rect.y); break;
    }
    if (const Font* font = GetFont())
        offset += font->GetPixelOffset();
    return offset;
}

int TextMeshGenerator2::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    // Takes off the offset that GetCursorPosition adds, so the point can be compared with the
    // stored positions.
    const Vector2f local = point - GetTextOffset(rect);
    const Font* font = GetFont();
    const float h = font != nullptr ? Round(font->GetLineSpacing()) : 0.0F;
    const int last = GetLaidOutLength();

    // Binary search over positions in reading order, by line and then by x. Within a line each
    // position owns the stretch up to halfway to its neighbours: with positions at 0, 10 and 20,
    // index 1 covers 5 to 15, so x = 14 finds it.
    int lower = 0;
    int upper = last;
    while (lower <= upper)
    {
        const int mid = (lower + upper) / 2;
        const Vector2f& p = m_CursorPositions[mid];
        bool later;
        if (local.y >= p.y + h)
            later = true;
        else if (p.y > local.y)
            later = false;
        else
        {
            float nextX = p.x;
            // A position on another line cannot bound this one sideways. For a line ending at x =
            // 50 the limit becomes (50 + 10000) / 2 = 5025, so clicks well to the right still find
            // the line's last position.
            if (mid < last)
                nextX = m_CursorPositions[mid + 1].y == p.y ? m_CursorPositions[mid + 1].x : kFarAway;
            float previousX = p.x;
            if (mid > 0)
                previousX = m_CursorPositions[mid - 1].y == p.y ? m_CursorPositions[mid - 1].x : -kFarAway;
            if (local.x > (p.x + nextX) / 2.0F)
                later = true;
            else if (local.x < (p.x + previousX) / 2.0F)
                later = false;
            else
                return mid;
        }
        if (later)
            lower = mid + 1;
        else
            upper = mid - 1;
    }
    // Without a direct hit, upper is the last position in front of the point. It is -1 for a point
    // before the first position, which becomes 0, and stays at the last index for a point beyond
    // the end.
    return std::max(upper, 0);
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    // An index below 0 gives the first position, and one past the laid out text gives the last.
    index = std::max(0, std::min(index, GetLaidOutLength()));
    return m_CursorPositions[index] + GetTextOffset(rect);
}

void TextMeshGenerator2::RenderRaw()
{
    // Drawing counts as use, so a layout that is drawn every frame without a new Get is not
    // collected.
    m_LastUsed = GetFrameCount();
    if (Mesh* mesh = GetMesh())
        DrawUtil::DrawMeshRaw(*mesh, 0);
}
