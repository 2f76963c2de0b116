#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Mesh;
class UTF16String;

// Text laid out in pixels for the immediate-mode GUI styles: lines broken at
// line feeds and, with a wrap width, between words (or inside a word wider
// than the wrap width); tab stops; lines aligned by the anchor's column around
// x = 0, y growing downward. Every layout owns a mesh of its quads and the
// cursor position (top left of the line at the pen) before each code unit.
//
// Layouts are kept in a cache keyed by font, anchor, wrap width, tab size and
// the code units of the text, so that a label drawn every frame is laid out
// once. A pointer returned by Get stays valid at least until the next
// GarbageCollect, which drops layouts that were neither looked up nor drawn for
// more than kMaxUnusedFrames frames (frame count of the TimeManager).
//
// Vertices are addressed with 16-bit indices, four per code unit, and one mesh
// holds at most Mesh::kMaxVertexCount of them: only the first 16,250 code units
// of a longer text are laid out (with an error); the cache key still is the
// whole text.
class TextMeshGenerator2
{
public:
    // Anchor that, given to Get, matches a cached layout of any anchor.
    static const int kAnyAnchor = 9;
    static const int kMaxUnusedFrames = 5;

    // The cached layout of the text, or a new one. No font selects the
    // built-in font. Anchors 0..8; kAnyAnchor (9) matches any cached anchor
    // and lays out a new text as 0. A wrap width of 0 does not wrap.
    static TextMeshGenerator2* Get(const UTF16String& text, Font* font, int anchor, float wrapWidth, float tabSize);
    static TextMeshGenerator2* Get(const std::uint16_t* text, int length, Font* font, int anchor, float wrapWidth,
                                   float tabSize);
    // The same for UTF-8 text.
    static TextMeshGenerator2* Get(const std::string& utf8, Font* font, int anchor, float wrapWidth, float tabSize);

    // Once a frame from the player loop: deletes the layouts unused for more
    // than kMaxUnusedFrames frames.
    static void GarbageCollect();
    // After a level load: deletes every cached layout.
    static void Flush();
    // Number of cached layouts.
    static int GetCacheSize();

    ~TextMeshGenerator2();

    // Where the layout's origin goes inside a rect (plus the font's pixel
    // offset).
    Vector2f GetTextOffset(const Rectf& rect) const;
    // The text position (0..length) nearest to a point, with the layout placed
    // in the rect.
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    // The cursor position of a text position (clamped to 0..length), with the
    // layout placed in the rect.
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    // Draws the layout's mesh (submesh 0) and marks the layout used this frame.
    void RenderRaw();

    // x from the alignment, y 0, width of the widest line, height of all lines.
    const Rectf& GetTextRect() const { return m_TextRect; }
    // One per laid-out text position 0..length, before alignment in the rect.
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    Mesh* GetMesh() const;
    Font* GetFont() const;
    int GetAnchor() const { return m_Anchor; }
    float GetWrapWidth() const { return m_WrapWidth; }
    float GetTabSize() const { return m_TabSize; }
    const std::vector<std::uint16_t>& GetText() const { return m_Text; }
    // The frame count of the last lookup or drawing.
    int GetLastUsedFrame() const { return m_LastUsed; }

private:
    TextMeshGenerator2(const std::uint16_t* text, int length, Font* font, int anchor, float wrapWidth, float tabSize);
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

    bool Matches(const std::uint16_t* text, int length, Font* font, int anchor, float wrapWidth, float tabSize) const;
    void Generate();
    void FixLineOffset(float lineWidth, int from, int to, std::vector<Vector2f>& vertices);
    // Code units laid out: the text, cut at the 16-bit index limit.
    int GetLaidOutLength() const { return static_cast<int>(m_CursorPositions.size()) - 1; }

    float m_WrapWidth;
    int m_Anchor;
    float m_TabSize;
    PPtr<Font> m_Font;
    Rectf m_TextRect;
    std::vector<std::uint16_t> m_Text;
    int m_MeshInstanceID;
    std::vector<Vector2f> m_CursorPositions;
    int m_LastUsed;
};
