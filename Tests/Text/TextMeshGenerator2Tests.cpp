// GUI text layout in pixels: word wrapping, tab stops, alignment by anchor,
// cursor positions and the hit test, the layout cache with its collection of
// unused layouts, and the 16-bit index limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Tests/TestSupport/LogCapture.h"

namespace text_mesh_generator2_tests
{
namespace
{
Font::CharacterInfo Glyph(int index, Rectf uv, Rectf vert, float width)
{
    Font::CharacterInfo info;
    info.index = index;
    info.uv = uv;
    info.vert = vert;
    info.width = width;
    return info;
}

// A pixel font: 'a' quad (1, -1, 8, -10) advance 10; 'b' quad (0.4, -0.6,
// 7.6, -9.6) advance 9.6 (laid out as 10); space 5; kerning ('a', 'b') = -2;
// line spacing 11.6 (lines 12 apart).
Font* MakeGuiFont()
{
    // Reset on its own leaves a grid font, which draws from its cells and takes no notice of
    // character rectangles, so the grid flag has to be cleared for the quads below to count.
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetGridFont(false);
    font->SetLineSpacing(11.6F);
    // The quad of 'b' is fractional on purpose: 0.4, -0.6, 7.6 and -9.6 round to 0, -1, 8 and -10,
    // so a test that meets 'b' tells rounded layout from unrounded.
    font->SetCharacterRects({
        Glyph('a', Rectf(0.0F, 0.5F, 0.25F, 0.25F), Rectf(1, -1, 8, -10), 10.0F),
        Glyph('b', Rectf(0.25F, 0.5F, 0.25F, 0.25F), Rectf(0.4F, -0.6F, 7.6F, -9.6F), 9.6F),
        Glyph(' ', Rectf(), Rectf(), 5.0F),
    });
    font->GetKerningValues().Set('a', 'b', -2.0F);
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

// Lists the actual positions for a failure message, since the comparisons that use it yield just
// true or false.
std::string Describe(const std::vector<Vector2f>& positions)
{
    std::string out;
    for (const Vector2f& p : positions)
        out += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return out;
}

// The layouts live in a static cache shared by every test in the program, so each test starts and
// ends with a flush. The time manager supplies the frame number with which layouts are stamped
// when used; tests advance it through NextFrame and so control ageing exactly.
class TextMeshGenerator2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Layouts left by an earlier test would upset the cache counts, and could be found again
        // under an equal key.
        TextMeshGenerator2::Flush();
        m_Font = MakeGuiFont();
        m_Time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }

    void TearDown() override
    {
        // The order matters: the layouts go while the font they refer to still exists, and the
        // context lets go of the time manager before that object is destroyed.
        TextMeshGenerator2::Flush();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObject(m_Time);
        DestroyObject(m_Font);
    }

    // The defaults mean upper left, no wrapping and a tab stop every 16 pixels. The cache owns the
    // result: tests don't delete it, and must not use it after a flush or after a collection has
    // dropped it.
    TextMeshGenerator2* Get(const std::string& text, int anchor = 0, float wrap = 0.0F, float tab = 16.0F)
    {
        return TextMeshGenerator2::Get(text, m_Font, anchor, wrap, tab);
    }

    // Adds one to the frame count. The manager is new for each test, so the first call leads to
    // frame 1.
    void NextFrame() { static_cast<TimeManager*>(m_Time)->Update(); }

    Font* m_Font = nullptr;
    Object* m_Time = nullptr;
};
} // namespace

TEST_F(TextMeshGenerator2Test, LinesBreakAtLineFeedsTabsAndTheWrapWidth)
{
    struct Case
    {
        const char* name;
        const char* text;
        float wrap;
        // One position before each character plus one after the last, so a text of n characters
        // has n + 1 entries.
        std::vector<Vector2f> cursor;
        float width;
        float height;
    };
    // With "aa aa" and wrap 30, the second word would end at 35, so it starts again at (0, 12),
    // and the entry after the space is already on the new line. With "aa\ta" and wrap 25, the stop
    // at 32 is too far: the tab itself moves down and runs from 0 to 16 there. In "ab" the kerning
    // shows in the cursor (10 + 10 - 2 = 18) but not in the width, which stays 20.
    const Case cases[] = {
        {"no wrapping", "aa aa", 0.0F, {{0, 0}, {10, 0}, {20, 0}, {25, 0}, {35, 0}, {45, 0}}, 45, 12},
        {"line feed", "a\naa", 0.0F, {{0, 0}, {10, 0}, {0, 12}, {10, 12}, {20, 12}}, 20, 24},
        {"word moves whole", "aa aa", 30.0F, {{0, 0}, {10, 0}, {20, 0}, {0, 12}, {10, 12}, {20, 12}}, 20, 24},
        {"moved word is not counted on its old line",
         "a aa",
         25.0F,
         {{0, 0}, {10, 0}, {0, 12}, {10, 12}, {20, 12}},
         20,
         24},
        {"word wider than the wrap width", "aaaa", 25.0F, {{0, 0}, {10, 0}, {0, 12}, {10, 12}, {20, 12}}, 20, 24},
        {"fits exactly", "aa", 20.0F, {{0, 0}, {10, 0}, {20, 0}}, 20, 12},
        {"single glyph wider than the wrap width", "a", 5.0F, {{0, 0}, {10, 0}}, 10, 12},
        {"tab to the next stop", "aa\ta", 0.0F, {{0, 0}, {10, 0}, {20, 0}, {32, 0}, {42, 0}}, 42, 12},
        {"tab past the wrap width breaks", "aa\ta", 25.0F, {{0, 0}, {10, 0}, {20, 0}, {16, 12}, {26, 12}}, 26, 24},
        {"kerning and rounded advance", "ab", 0.0F, {{0, 0}, {10, 0}, {18, 0}}, 20, 12},
        {"trailing spaces do not count", "a  ", 0.0F, {{0, 0}, {10, 0}, {15, 0}, {20, 0}}, 10, 12},
        {"empty text", "", 0.0F, {{0, 0}}, 0, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextMeshGenerator2* layout = Get(c.text, 0, c.wrap);
        ASSERT_NE(nullptr, layout);
        EXPECT_EQ(c.cursor.size(), layout->GetCursorPositions().size());
        // This form of std::equal takes both ends, so a wrong count gives false instead of reading
        // past the shorter list. Exact comparison works because all expected values are whole
        // numbers.
        EXPECT_TRUE(std::equal(c.cursor.begin(), c.cursor.end(), layout->GetCursorPositions().begin(),
                               layout->GetCursorPositions().end(),
                               [](const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }))
            << Describe(layout->GetCursorPositions());
        EXPECT_EQ(Rectf(0, 0, c.width, c.height), layout->GetTextRect());
    }
}

TEST_F(TextMeshGenerator2Test, MeshHoldsRoundedGlyphQuadsWithYDownward)
{
    TextMeshGenerator2* layout = Get("a b");
    Mesh* mesh = layout->GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(static_cast<int>(kHideAndDontSave), mesh->GetHideFlags());
    // The space takes four vertices too, though it has no triangles, so character i starts at
    // vertex 4 * i.
    ASSERT_EQ(12, mesh->GetVertexCount());
    const std::vector<Vector3f>& v = mesh->GetVertices();
    // 'a' at the pen (0, 0): (x + r.x, y - r.y) ... (x + r.x, y - r.y - r.height).
    EXPECT_EQ(Vector3f(1, 1, 0), v[0]);
    EXPECT_EQ(Vector3f(9, 1, 0), v[1]);
    EXPECT_EQ(Vector3f(9, 11, 0), v[2]);
    EXPECT_EQ(Vector3f(1, 11, 0), v[3]);
    // The texture's v runs upward while y runs downward: the quad's first corner takes the top of
    // the uv rectangle, 0.5 + 0.25 = 0.75, and the third takes its bottom, 0.5.
    EXPECT_EQ(Vector2f(0.0F, 0.75F), mesh->GetUV()[0]);
    EXPECT_EQ(Vector2f(0.25F, 0.5F), mesh->GetUV()[2]);
    // The space sits at the pen; 'b' (rounded to (0, -1, 8, -10)) after it.
    EXPECT_EQ(Vector3f(10, 0, 0), v[4]);
    // The pen is at 10 + 5 = 15. The space between the letters keeps the ('a', 'b') kerning from
    // applying; with it 'b' would start at 13.
    EXPECT_EQ(Vector3f(15, 1, 0), v[8]);
    EXPECT_EQ(Vector3f(23, 11, 0), v[10]);

    Mesh::TemporaryIndexContainer triangles;
    mesh->GetTriangles(triangles, 0);
    // Indices 4 to 7, the space's vertices, are absent; the second quad repeats the pattern of the
    // first with 8 added.
    const std::vector<std::uint32_t> expected = {1, 2, 0, 2, 3, 0, 9, 10, 8, 10, 11, 8};
    EXPECT_EQ(expected, std::vector<std::uint32_t>(triangles.begin(), triangles.end()));
}

TEST_F(TextMeshGenerator2Test, AnchorColumnsAlignEachLineAroundZero)
{
    struct Case
    {
        int anchor;
        std::vector<Vector2f> cursor;
        float rectX;
        float firstVertexX;
    };
    // The column is anchor % 3. The lines are 10 and 20 wide, so centring starts them at -5 and
    // -10, and right alignment at -10 and -20. Anchors 4 and 8 still start at y 0: the anchor's
    // row has no effect until GetTextOffset.
    const Case cases[] = {
        {0, {{0, 0}, {10, 0}, {0, 12}, {10, 12}, {20, 12}}, 0, 1},
        {4, {{-5, 0}, {5, 0}, {-10, 12}, {0, 12}, {10, 12}}, -10, -4},
        {8, {{-10, 0}, {0, 0}, {-20, 12}, {-10, 12}, {0, 12}}, -20, -9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        TextMeshGenerator2* layout = Get("a\naa", c.anchor);
        EXPECT_TRUE(std::equal(c.cursor.begin(), c.cursor.end(), layout->GetCursorPositions().begin(),
                               layout->GetCursorPositions().end(),
                               [](const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }))
            << Describe(layout->GetCursorPositions());
        EXPECT_EQ(Rectf(c.rectX, 0, 20, 24), layout->GetTextRect());
        EXPECT_FLOAT_EQ(c.firstVertexX, layout->GetMesh()->GetVertices()[0].x);
    }
}

TEST_F(TextMeshGenerator2Test, TextOffsetPlacesTheLayoutInTheRect)
{
    const Rectf rect(100.5F, 50.0F, 200.0F, 101.0F);
    struct Case
    {
        int anchor;
        Vector2f offset;
    };
    // Text height 24.
    const Case cases[] = {
        {0, {101, 50}}, {1, {201, 50}}, {2, {301, 50}}, {4, {201, 89}}, {6, {101, 127}}, {8, {301, 127}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        const TextMeshGenerator2* layout = Get("a\naa", c.anchor);
        EXPECT_EQ(c.offset, layout->GetTextOffset(rect));
    }

    // The font's pixel offset is added after rounding: 100.5 becomes 101, then 101.5. Added
    // before, it would give 101, and the y of 49.75 would become 50.
    m_Font->SetPixelOffset(Vector2f(0.5F, -0.25F));
    EXPECT_EQ(Vector2f(101.5F, 49.75F), Get("a\naa", 0)->GetTextOffset(rect));
}

TEST_F(TextMeshGenerator2Test, CursorPositionsAroundALineBreakAndAtTheEnds)
{
    const Rectf rect(100, 50, 300, 100);
    const TextMeshGenerator2* layout = Get("a\naa");
    EXPECT_EQ(Vector2f(100, 50), layout->GetCursorPosition(rect, 0));
    EXPECT_EQ(Vector2f(110, 50), layout->GetCursorPosition(rect, 1)) << "before the line feed";
    EXPECT_EQ(Vector2f(100, 62), layout->GetCursorPosition(rect, 2)) << "after the line feed";
    EXPECT_EQ(Vector2f(120, 62), layout->GetCursorPosition(rect, 4));
    // Indices outside the text are clamped to its start and end.
    EXPECT_EQ(Vector2f(100, 50), layout->GetCursorPosition(rect, -3));
    EXPECT_EQ(Vector2f(120, 62), layout->GetCursorPosition(rect, 99));

    struct Case
    {
        Vector2f point;
        int index;
    };
    // Within a line the nearest cursor position wins: x 114 is 14 into the text, closer to 10 than
    // to 20, and 116 is closer to 20. A point right of the first line gives 1, before the line
    // feed, not 2. Below the text the answer is the end whatever x is.
    const Case cases[] = {
        {{102, 55}, 0}, {{108, 55}, 1}, {{180, 55}, 1}, {{50, 55}, 0},   {{103, 64}, 2},  {{50, 64}, 2},
        {{114, 64}, 3}, {{116, 64}, 4}, {{400, 64}, 4}, {{105, 300}, 4}, {{105, -30}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(c.index, layout->GetCursorIndexAtPosition(rect, c.point));
    }
}

TEST_F(TextMeshGenerator2Test, TheSameKeyReusesTheLayoutAndAnyOtherKeyMakesANewOne)
{
    NextFrame();
    TextMeshGenerator2* first = Get("aa", 2, 30.0F, 16.0F);
    ASSERT_EQ(1, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(1, first->GetLastUsedFrame());
    NextFrame();
    EXPECT_EQ(first, Get("aa", 2, 30.0F, 16.0F));
    EXPECT_EQ(2, first->GetLastUsedFrame());
    const std::uint16_t units[] = {'a', 'a'};
    // The UTF-8 and UTF-16 overloads share one cache, and equal text finds the same layout.
    EXPECT_EQ(first, TextMeshGenerator2::Get(UTF16String(units, 2), m_Font, 2, 30.0F, 16.0F));
    EXPECT_EQ(first, Get("aa", TextMeshGenerator2::kAnyAnchor, 30.0F, 16.0F)) << "anchor 9 matches any anchor";
    EXPECT_EQ(1, TextMeshGenerator2::GetCacheSize());

    // Same contents as m_Font but another object: fonts are told apart by identity.
    Font* other = MakeGuiFont();
    // Each entry differs from the first key in just one part: text, trailing space, anchor, wrap
    // width, tab size or font. With the first layout that makes seven.
    const std::vector<TextMeshGenerator2*> different = {
        Get("ab", 2, 30.0F, 16.0F), Get("aa ", 2, 30.0F, 16.0F), Get("aa", 1, 30.0F, 16.0F),
        Get("aa", 2, 31.0F, 16.0F), Get("aa", 2, 30.0F, 8.0F),   TextMeshGenerator2::Get("aa", other, 2, 30.0F, 16.0F),
    };
    for (TextMeshGenerator2* layout : different)
        EXPECT_NE(first, layout);
    EXPECT_EQ(7, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(other, different.back()->GetFont());

    TextMeshGenerator2* anyAnchor = Get("b", TextMeshGenerator2::kAnyAnchor);
    EXPECT_EQ(0, anyAnchor->GetAnchor()) << "a new layout for anchor 9 is laid out as 0";

    // Must come before the second font is destroyed, as a cached layout still refers to it.
    TextMeshGenerator2::Flush();
    EXPECT_EQ(0, TextMeshGenerator2::GetCacheSize());
    DestroyObject(other);
}

TEST_F(TextMeshGenerator2Test, LayoutsUnusedForMoreThanFiveFramesAreDropped)
{
    TextMeshGenerator2* kept = Get("aa");
    TextMeshGenerator2* drawn = Get("ab");
    TextMeshGenerator2* dropped = Get("b");
    // The id is kept because the layout pointer can't be used once the layout is dropped, while an
    // id can still be looked up.
    const int droppedMesh = dropped->GetMesh()->GetInstanceID();
    for (int frame = 1; frame <= 5; frame++)
    {
        NextFrame();
        TextMeshGenerator2::GarbageCollect();
        EXPECT_EQ(kept, Get("aa"));
        // Drawing counts as use. This layout is not fetched with Get inside the loop, since that
        // would refresh it as well and hide whether drawing does.
        drawn->RenderRaw();
    }
    EXPECT_EQ(3, TextMeshGenerator2::GetCacheSize()) << "five frames unused: still kept";
    EXPECT_NE(nullptr, Object::IDToPointer(droppedMesh));

    // All three layouts were made in frame 0. At frame 5 the unused one is 5 frames old, which is
    // not more than five; at frame 6 it is over the limit.
    NextFrame();
    TextMeshGenerator2::GarbageCollect();
    ASSERT_EQ(2, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(nullptr, Object::IDToPointer(droppedMesh)) << "the layout's mesh goes with it";
    EXPECT_EQ(kept, Get("aa"));
    EXPECT_EQ(drawn, Get("ab"));
}

TEST_F(TextMeshGenerator2Test, TextsBeyondTheIndexLimitAreCutWithAnError)
{
    // Four vertices a character, so the mesh's own vertex limit decides: 16250 characters here,
    // fewer than the 16383 of TextMeshGenerator, which is bound by the 16-bit indices alone. The
    // message below spells the numbers out and has to follow any change of the limit.
    const int limit = Mesh::kMaxVertexCount / 4;
    LogCapture log;
    const std::string text(static_cast<size_t>(limit) + 10, 'a');
    TextMeshGenerator2* layout = Get(text);
    EXPECT_EQ(1, log.CountExact("Text is too long to be laid out: only the first 16250 of its 16260 characters "
                                "are shown.",
                                kError))
        << log.Dump();
    EXPECT_EQ(static_cast<size_t>(limit) + 1, layout->GetCursorPositions().size());
    Mesh* mesh = layout->GetMesh();
    ASSERT_EQ(4 * limit, mesh->GetVertexCount());
    Mesh::TemporaryIndexContainer triangles;
    mesh->GetTriangles(triangles, 0);
    ASSERT_EQ(static_cast<size_t>(6 * limit), triangles.size());
    // The highest index is 4 * 16250 - 1 = 64999, so none has wrapped around 16 bits.
    EXPECT_EQ(static_cast<std::uint32_t>(4 * limit - 1), *std::max_element(triangles.begin(), triangles.end()));
    // An index valid in the full text but past the cut is clamped to the end of what was laid out.
    EXPECT_EQ(Vector2f(10.0F * limit, 0), layout->GetCursorPosition(Rectf(), limit + 10));

    log.Clear();
    // If the shortened text were the key, this call would miss the cache, lay the text out again
    // and log the error a second time.
    EXPECT_EQ(layout, Get(text)) << "the whole text stays the key";
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

} // namespace text_mesh_generator2_tests
