// Layout of strings into quads: anchors and alignment, tab stops, pair
// kerning, line spacing, rounding to whole units, grid fonts, the built-in
// font fallback and the 16-bit index limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tests/TestSupport/LogCapture.h"

namespace text_mesh_generator_tests
{
namespace
{
struct Layout
{
    std::vector<TextMeshGenerator::Vertex> vertices;
    std::vector<std::uint16_t> indices;
    AABB bounds;
};

Layout Generate(const TextMeshGenerator& generator)
{
    Layout layout;
    const size_t length = generator.GetText().size();
    layout.vertices.resize(length * 4);
    layout.indices.resize(length * 6);
    int vertexCount = -1;
    int indexCount = -1;
    generator.Generate(layout.vertices.data(), layout.indices.data(), vertexCount, indexCount, layout.bounds);
    layout.vertices.resize(static_cast<size_t>(vertexCount));
    layout.indices.resize(static_cast<size_t>(indexCount));
    return layout;
}

Font::CharacterInfo Glyph(int index, Rectf uv, Rectf vert, float width)
{
    Font::CharacterInfo info;
    info.index = index;
    info.uv = uv;
    info.vert = vert;
    info.width = width;
    return info;
}

// A pixel font of three glyphs, a space and one kerning pair:
//   'A' quad (1, 2, 6, -8), advance 7     'B' quad (0, 3, 5, -9), advance 6
//   'V' quad (0, 0, 5, -5), advance 5.5   ' ' advance 3
//   kerning ('A', 'V') = -1.5; line spacing 10.
Font* MakePixelFont()
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetGridFont(false);
    font->SetLineSpacing(10.0F);
    font->SetCharacterRects({
        Glyph('A', Rectf(0.0F, 0.5F, 0.25F, 0.25F), Rectf(1, 2, 6, -8), 7.0F),
        Glyph('B', Rectf(0.25F, 0.5F, 0.25F, 0.25F), Rectf(0, 3, 5, -9), 6.0F),
        Glyph('V', Rectf(0.5F, 0.5F, 0.25F, 0.25F), Rectf(0, 0, 5, -5), 5.5F),
        Glyph(' ', Rectf(), Rectf(), 3.0F),
    });
    font->GetKerningValues().Set('A', 'V', -1.5F);
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

void ExpectVertex(const TextMeshGenerator::Vertex& vertex, float x, float y, float z, float u, float v)
{
    EXPECT_FLOAT_EQ(x, vertex.position.x);
    EXPECT_FLOAT_EQ(y, vertex.position.y);
    EXPECT_FLOAT_EQ(z, vertex.position.z);
    EXPECT_FLOAT_EQ(u, vertex.uv.x);
    EXPECT_FLOAT_EQ(v, vertex.uv.y);
}

void ExpectBounds(const AABB& bounds, const Vector3f& min, const Vector3f& max)
{
    EXPECT_FLOAT_EQ(min.x, bounds.GetMin().x);
    EXPECT_FLOAT_EQ(min.y, bounds.GetMin().y);
    EXPECT_FLOAT_EQ(min.z, bounds.GetMin().z);
    EXPECT_FLOAT_EQ(max.x, bounds.GetMax().x);
    EXPECT_FLOAT_EQ(max.y, bounds.GetMax().y);
    EXPECT_FLOAT_EQ(max.z, bounds.GetMax().z);
}

class TextMeshGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = MakePixelFont();
        m_Grid = static_cast<Font*>(Object::Produce(ClassID(Font)));
        m_Grid->Reset();
        m_Grid->AwakeFromLoad(kDidLoadFromDisk);
        m_Generator.SetFont(m_Font);
        m_Generator.SetLineSpacing(1.0F);
    }

    void TearDown() override
    {
        DestroyObject(m_Font);
        DestroyObject(m_Grid);
    }

    Font* m_Font = nullptr;
    Font* m_Grid = nullptr;
    TextMeshGenerator m_Generator;
};
} // namespace

TEST_F(TextMeshGeneratorTest, AGlyphIsAQuadOfItsRectanglesAtThePen)
{
    m_Generator.SetText("A");
    m_Generator.SetOffsetZ(0.5F);
    const Layout layout = Generate(m_Generator);
    ASSERT_EQ(4u, layout.vertices.size());
    ExpectVertex(layout.vertices[0], 1, 2, 0.5F, 0.0F, 0.75F);
    ExpectVertex(layout.vertices[1], 7, 2, 0.5F, 0.25F, 0.75F);
    ExpectVertex(layout.vertices[2], 7, -6, 0.5F, 0.25F, 0.5F);
    ExpectVertex(layout.vertices[3], 1, -6, 0.5F, 0.0F, 0.5F);
    EXPECT_EQ((std::vector<std::uint16_t>{1, 2, 0, 2, 3, 0}), layout.indices);
    // One line: the advance wide, the font's line spacing high, down from y 0.
    ExpectBounds(layout.bounds, Vector3f(0, -10, 0.5F), Vector3f(7, 0, 0.5F));
    AABB bounds;
    m_Generator.CalculateBoundingBox(bounds);
    ExpectBounds(bounds, Vector3f(0, -10, 0.5F), Vector3f(7, 0, 0.5F));
}

// "AB" over "A": widest line 13, two lines of 10. The anchor moves the
// origin; the alignment moves the shorter second line inside the widest.
TEST_F(TextMeshGeneratorTest, AnchorsMoveTheOriginAndAlignmentPlacesEachLineInsideTheWidest)
{
    const float x0ByColumn[3] = {0.0F, -6.5F, -13.0F};
    const float y0ByRow[3] = {0.0F, 10.0F, 20.0F};
    const float secondLineShift[3] = {0.0F, 3.0F, 6.0F};
    m_Generator.SetText("AB\nA");
    for (int anchor = 0; anchor < 9; anchor++)
    {
        for (int alignment = 0; alignment < 3; alignment++)
        {
            SCOPED_TRACE("anchor " + std::to_string(anchor) + ", alignment " + std::to_string(alignment));
            m_Generator.SetAnchor(anchor);
            m_Generator.SetAlignment(alignment);
            const float x0 = x0ByColumn[anchor % 3];
            const float y0 = y0ByRow[anchor / 3];
            const Layout layout = Generate(m_Generator);
            ASSERT_EQ(16u, layout.vertices.size());
            ASSERT_EQ(18u, layout.indices.size());
            // The widest line is never moved.
            EXPECT_FLOAT_EQ(x0 + 1, layout.vertices[0].position.x);
            EXPECT_FLOAT_EQ(y0 + 2, layout.vertices[0].position.y);
            EXPECT_FLOAT_EQ(x0 + 7, layout.vertices[4].position.x);
            // The line feed's vertices sit at the start of the next line.
            EXPECT_FLOAT_EQ(x0, layout.vertices[8].position.x);
            EXPECT_FLOAT_EQ(y0 - 10, layout.vertices[8].position.y);
            EXPECT_FLOAT_EQ(x0 + secondLineShift[alignment] + 1, layout.vertices[12].position.x);
            EXPECT_FLOAT_EQ(y0 - 10 + 2, layout.vertices[12].position.y);
            ExpectBounds(layout.bounds, Vector3f(x0, y0 - 20, 0), Vector3f(x0 + 13, y0, 0));
            // Only the glyphs have triangles: the third quad is the second line's.
            EXPECT_EQ(13, layout.indices[12]);
        }
    }
}

TEST_F(TextMeshGeneratorTest, AnAnchorOutsideTheTableLaysOutAsUpperLeft)
{
    m_Generator.SetText("AB");
    m_Generator.SetAnchor(12);
    const Layout layout = Generate(m_Generator);
    ExpectBounds(layout.bounds, Vector3f(0, -10, 0), Vector3f(13, 0, 0));
}

TEST_F(TextMeshGeneratorTest, TrailingSpacesDoNotWidenACentredLine)
{
    m_Generator.SetText("A  \nAB");
    m_Generator.SetAlignment(TextMeshGenerator::kCenter);
    EXPECT_FLOAT_EQ(7.0F, m_Generator.CalculateLineLength(0).first);
    EXPECT_EQ(4, m_Generator.CalculateLineLength(0).second);
    const Layout layout = Generate(m_Generator);
    ASSERT_EQ(24u, layout.vertices.size());
    // (13 - 7) / 2 to the right; the spaces' vertices at the pen, untextured.
    EXPECT_FLOAT_EQ(3 + 1, layout.vertices[0].position.x);
    ExpectVertex(layout.vertices[4], 10, 0, 0, 0, 0);
    ExpectVertex(layout.vertices[8], 13, 0, 0, 0, 0);
    EXPECT_EQ(18u, layout.indices.size());
}

TEST_F(TextMeshGeneratorTest, LineLengthsStopAtLineFeedsAndEmptyLinesCountAsLines)
{
    m_Generator.SetText("AB\n\nA");
    const std::pair<float, int> first = m_Generator.CalculateLineLength(0);
    EXPECT_FLOAT_EQ(13.0F, first.first);
    EXPECT_EQ(3, first.second);
    const std::pair<float, int> empty = m_Generator.CalculateLineLength(3);
    EXPECT_FLOAT_EQ(0.0F, empty.first);
    EXPECT_EQ(4, empty.second);
    const std::pair<float, int> end = m_Generator.CalculateLineLength(5);
    EXPECT_FLOAT_EQ(0.0F, end.first);
    EXPECT_EQ(6, end.second);
    AABB bounds;
    m_Generator.CalculateBoundingBox(bounds);
    EXPECT_FLOAT_EQ(-30.0F, bounds.GetMin().y);
}

TEST_F(TextMeshGeneratorTest, TabsMoveToTheNextMultipleOfTheTabSize)
{
    struct Case
    {
        float tabSize;
        float x;
        float stop;
    };
    const Case cases[] = {
        {8, 0, 8},
        {8, 7.9F, 8},
        {8, 8, 16},
        {8, 13, 16},
        {8, -1, 0},
        {2.5F, 6, 7.5F},
        // No stops without a positive size: the pen stays.
        {0, 13, 13},
        {-4, 13, 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.tabSize) + " at " + std::to_string(c.x));
        m_Generator.SetTabSize(c.tabSize);
        EXPECT_FLOAT_EQ(c.stop, m_Generator.CalculateTabPosition(c.x));
    }

    // After "AB" (13) the tab goes to 16, not 13 + 8; the line is then 23 long.
    m_Generator.SetTabSize(8.0F);
    m_Generator.SetText("AB\tA");
    EXPECT_FLOAT_EQ(23.0F, m_Generator.CalculateLineLength(0).first);
    Layout layout = Generate(m_Generator);
    ASSERT_EQ(16u, layout.vertices.size());
    ExpectVertex(layout.vertices[8], 16, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(17.0F, layout.vertices[12].position.x);

    // Stops count from the origin of the text, not from x 0.
    m_Generator.SetAnchor(2);
    layout = Generate(m_Generator);
    EXPECT_FLOAT_EQ(-23.0F + 16.0F, layout.vertices[8].position.x);
    EXPECT_FLOAT_EQ(-23.0F + 17.0F, layout.vertices[12].position.x);
}

TEST_F(TextMeshGeneratorTest, KerningPairsMoveTheSecondGlyphScaledByTheCharacterSize)
{
    struct Case
    {
        const char* text;
        float characterSize;
        float secondX; // the second glyph's first vertex
        float width;   // the line, without kerning
    };
    const Case cases[] = {
        {"AV", 1.0F, 5.5F, 12.5F},
        {"AV", 2.0F, 11.0F, 25.0F},
        {"VA", 1.0F, 6.5F, 12.5F}, // no pair in this order
        {"AB", 1.0F, 7.0F, 13.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at size " + std::to_string(c.characterSize));
        m_Generator.SetText(c.text);
        m_Generator.SetCharacterSize(c.characterSize);
        const Layout layout = Generate(m_Generator);
        ASSERT_EQ(8u, layout.vertices.size());
        EXPECT_FLOAT_EQ(c.secondX, layout.vertices[4].position.x);
        EXPECT_FLOAT_EQ(c.width, layout.bounds.GetMax().x);
    }
}

TEST_F(TextMeshGeneratorTest, LineSpacingIsAMultipleOfTheFontsScaledByTheCharacterSize)
{
    m_Generator.SetText("A\nA");
    m_Generator.SetLineSpacing(1.5F);
    m_Generator.SetCharacterSize(2.0F);
    const Layout layout = Generate(m_Generator);
    ASSERT_EQ(12u, layout.vertices.size());
    // A line is 1.5 x 10 x 2 = 30 apart; the quad grows with the size.
    ExpectVertex(layout.vertices[0], 2, 4, 0, 0.0F, 0.75F);
    ExpectVertex(layout.vertices[2], 14, -12, 0, 0.25F, 0.5F);
    EXPECT_FLOAT_EQ(-30.0F, layout.vertices[4].position.y);
    EXPECT_FLOAT_EQ(-30.0F + 4.0F, layout.vertices[8].position.y);
    ExpectBounds(layout.bounds, Vector3f(0, -60, 0), Vector3f(14, 0, 0));
}

TEST_F(TextMeshGeneratorTest, PixelCorrectRoundsVerticesAndAdvancesHalvesAwayFromZero)
{
    struct Case
    {
        const char* text;
        int anchor;
        bool pixelCorrect;
        std::vector<float> xs; // the left edge of each glyph
    };
    const Case cases[] = {
        // Advances of 5.5 round to 6.
        {"VVA", 0, false, {0.0F, 5.5F, 12.0F}},
        {"VVA", 0, true, {0.0F, 6.0F, 13.0F}},
        // Kerned to 5.5, the vertex rounds up.
        {"AV", 0, false, {1.0F, 5.5F}},
        {"AV", 0, true, {1.0F, 6.0F}},
        // Right anchor: origin -12.5, 'A' at -11.5 rounds to -12.
        {"AV", 2, false, {-11.5F, -7.0F}},
        {"AV", 2, true, {-12.0F, -7.0F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.pixelCorrect ? " rounded" : " unrounded") + ", anchor " +
                     std::to_string(c.anchor));
        m_Generator.SetText(c.text);
        m_Generator.SetAnchor(c.anchor);
        m_Generator.SetPixelCorrect(c.pixelCorrect);
        const Layout layout = Generate(m_Generator);
        ASSERT_EQ(c.xs.size() * 4, layout.vertices.size());
        for (size_t i = 0; i < c.xs.size(); i++)
            EXPECT_FLOAT_EQ(c.xs[i], layout.vertices[i * 4].position.x) << "glyph " << i;
    }
}

TEST_F(TextMeshGeneratorTest, GridFontsUseTheirCellsAndAreNeverRounded)
{
    m_Generator.SetFont(m_Grid);
    m_Generator.SetPixelCorrect(true);
    m_Generator.SetCharacterSize(0.5F);
    m_Generator.SetText("AB");
    const Layout layout = Generate(m_Generator);
    ASSERT_EQ(8u, layout.vertices.size());
    // 'A' is glyph 65: column 1, row 4 of the 16 x 16 grid.
    ExpectVertex(layout.vertices[0], 0, 0, 0, 1 / 16.0F, 12 / 16.0F);
    ExpectVertex(layout.vertices[1], 0.5F, 0, 0, 2 / 16.0F, 12 / 16.0F);
    ExpectVertex(layout.vertices[2], 0.5F, -0.5F, 0, 2 / 16.0F, 11 / 16.0F);
    ExpectVertex(layout.vertices[3], 0, -0.5F, 0, 1 / 16.0F, 11 / 16.0F);
    EXPECT_FLOAT_EQ(0.5F, layout.vertices[4].position.x);
    EXPECT_FLOAT_EQ(2 / 16.0F, layout.vertices[4].uv.x);
    ExpectBounds(layout.bounds, Vector3f(0, -0.05F, 0), Vector3f(1, 0, 0));
}

TEST_F(TextMeshGeneratorTest, AnEmptyTextHasNoLinesAndZeroBoundsAtTheAnchorPoint)
{
    m_Generator.SetText("");
    for (int anchor = 0; anchor < 9; anchor++)
    {
        SCOPED_TRACE(anchor);
        m_Generator.SetAnchor(anchor);
        m_Generator.SetOffsetZ(2.0F);
        const Layout layout = Generate(m_Generator);
        EXPECT_TRUE(layout.vertices.empty());
        EXPECT_TRUE(layout.indices.empty());
        ExpectBounds(layout.bounds, Vector3f(0, 0, 2), Vector3f(0, 0, 2));
    }
}

TEST_F(TextMeshGeneratorTest, TextIsConvertedFromUTF8ToCodeUnitsAndUnknownGlyphsDrawEmptyQuads)
{
    // e-acute is one code unit, the emoji two.
    m_Generator.SetText("A\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ((std::vector<std::uint16_t>{'A', 0xE9, 0xD83D, 0xDE00}), m_Generator.GetText());
    const Layout layout = Generate(m_Generator);
    ASSERT_EQ(16u, layout.vertices.size());
    EXPECT_EQ(24u, layout.indices.size());
    // The font has none of them: zero-size quads at the pen after 'A'.
    for (int i = 4; i < 16; i++)
        ExpectVertex(layout.vertices[i], 7, 0, 0, 0, 0);
}

TEST_F(TextMeshGeneratorTest, WithoutAFontAndWithoutTheBuiltinOneNothingIsLaidOut)
{
    // This program has no built-in resource file (a catalogue entry without
    // the file is reported).
    LogCapture log;
    TextMeshGenerator generator;
    generator.SetFont(nullptr);
    EXPECT_EQ(nullptr, generator.GetFont());
    generator.SetText("AB");
    generator.SetAnchor(4);
    const Layout layout = Generate(generator);
    EXPECT_TRUE(layout.vertices.empty());
    EXPECT_TRUE(layout.indices.empty());
    ExpectBounds(layout.bounds, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Four vertices a code unit: 16383 code units are the most 16-bit indices
// can address. Longer texts are cut there, never wrapped around.
TEST_F(TextMeshGeneratorTest, TextsBeyondWhatSixteenBitIndicesAddressAreCutWithAnError)
{
    const int limit = TextMeshGenerator::kMaxTextLength;
    ASSERT_EQ(16383, limit);
    {
        LogCapture log;
        m_Generator.SetText(std::string(limit, 'A'));
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    {
        LogCapture log;
        m_Generator.SetText(std::string(limit + 10, 'A'));
        EXPECT_EQ(1, log.CountExact("Text is too long to be laid out: only the first 16383 of its 16393 characters "
                                    "are shown.",
                                    kError))
            << log.Dump();
    }
    ASSERT_EQ(static_cast<size_t>(limit), m_Generator.GetText().size());
    const Layout layout = Generate(m_Generator);
    ASSERT_EQ(static_cast<size_t>(limit) * 4, layout.vertices.size());
    ASSERT_EQ(static_cast<size_t>(limit) * 6, layout.indices.size());
    std::uint16_t highest = 0;
    for (size_t i = 0; i < layout.indices.size(); i++)
        highest = std::max(highest, layout.indices[i]);
    EXPECT_EQ(65531, highest);
    // The last quad is the last code unit's, far to the right.
    const size_t last = layout.indices.size() - 6;
    EXPECT_EQ((std::vector<std::uint16_t>{65529, 65530, 65528, 65530, 65531, 65528}),
              std::vector<std::uint16_t>(layout.indices.begin() + last, layout.indices.end()));
    EXPECT_FLOAT_EQ(7.0F * (limit - 1) + 1, layout.vertices[65528].position.x);

    // A cut through a character pair drops its first half; a caller may ask
    // for less.
    {
        LogCapture log;
        m_Generator.SetText(std::string(limit - 1, 'A') + "\xF0\x9F\x98\x80");
        EXPECT_EQ(static_cast<size_t>(limit - 1), m_Generator.GetText().size());
        m_Generator.SetText("ABAB", 3);
        EXPECT_EQ((std::vector<std::uint16_t>{'A', 'B', 'A'}), m_Generator.GetText());
        EXPECT_EQ(2u, log.Count()) << log.Dump();
    }
}

} // namespace text_mesh_generator_tests
