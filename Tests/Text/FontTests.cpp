/*
 * Checks how Font turns character codes into glyphs, widths, kerning and texture rectangles, and
 * how it is stored and read back. The fixture produces engine objects, remembers their instance
 * IDs and destroys what is left after each test. Most tests set fields on a font, call
 * AwakeFromLoad where derived tables must follow the new data, and then compare query results with
 * values worked out by hand. The storage tests write a font to bytes, read a second one from them
 * and awaken it before asking for widths. Two kinds of font run through the tests: grid fonts,
 * whose cells are computed from column and row counts, and non-grid fonts, whose glyphs come from
 * a list of character entries.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
typedef Font::CharacterInfo CharacterInfo;

// The rectangles default to empty, so tests that look at widths alone can leave them out.
CharacterInfo MakeInfo(int index, float width, const Rectf& uv = Rectf(), const Rectf& vert = Rectf())
{
    CharacterInfo info;
    info.index = index;
    info.width = width;
    info.uv = uv;
    info.vert = vert;
    return info;
}

// Builds a map entry for insertion at a chosen place, which keeps stored order and equivalent
// keys, unlike KerningMap::Set, which replaces the value of an existing key.
Font::KerningMap::value_type KerningEntry(uint16_t first, uint16_t second, float value)
{
    return Font::KerningMap::value_type(Font::KerningPair(first, second), value);
}

void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// A font stored by an older version with some of the fields: read by the
// type-tree driven reader.
struct StoredVersion2Font
{
    static const char* GetTypeString() { return "Font"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The current Font reports version 3 in its type tree, so 2 marks this data as older.
        transfer.SetVersion(2);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        // Written as a vector of pairs but labelled "map", so the order and the equivalent keys
        // below reach the reader exactly as listed.
        transfer.TransferWithTypeString(m_KerningValues, "m_KerningValues", "map");
        transfer.Transfer(m_GridFont, "m_GridFont");
    }
    std::string m_Name = "old";
    float m_LineSpacing = 21.0F;
    // The first entry should end up with index 0, its position; 280 lies above 255 and so
    // exercises the sorted list.
    std::vector<CharacterInfo> m_CharacterRects = {MakeInfo(-1, 5.0F), MakeInfo(280, 6.0F)};
    // The second and third entries share the low bytes ('A', 'V'), since 0x141 and 0x41 both end
    // in 0x41. Both have to survive reading, and the first has to win a lookup.
    std::vector<std::pair<Font::KerningPair, float>> m_KerningValues = {{Font::KerningPair(0xE9, 'a'), -1.0F},
                                                                        {Font::KerningPair(0x141, 'V'), 1.5F},
                                                                        {Font::KerningPair(0x41, 'V'), 2.5F},
                                                                        {Font::KerningPair('T', 'o'), -3.0F}};
    bool m_GridFont = false;
};

// Fixture that owns the engine objects of a test. Whatever comes from Make is destroyed in
// TearDown; objects created another way have to be added to m_Objects by hand.
class FontTest : public ::testing::Test
{
protected:
    // Goes through instance IDs instead of pointers, because a test may already have destroyed an
    // object; its ID then finds nothing and is skipped.
    void TearDown() override
    {
        for (int instanceID : m_Objects)
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObject(object);
    }

    // Registers the new object for TearDown but neither resets nor awakens it; callers do that
    // where they need it.
    template<class T>
    T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }

    // A reset font, awake.
    Font* MakeFont()
    {
        Font* font = Make<Font>();
        font->Reset();
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        return font;
    }

    // A font that is not a grid font, with the given glyphs, awake.
    Font* MakeNonGridFont(const Font::CharacterInfos& rects)
    {
        // MakeFont has already awoken the font once as a grid font, so it is awoken a second time
        // after the entries are set, to build the lookup tables from them.
        Font* font = MakeFont();
        font->SetGridFont(false);
        font->SetCharacterRects(rects);
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        return font;
    }

    // Allocates an RGBA32 texture without filling its pixels; the tests use its size and identity
    // alone.
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->InitTexture(width, height, kTexFormatRGBA32);
        return texture;
    }

    // Puts the texture straight into the saved properties under "_MainTex", so no shader is needed
    // to declare that property.
    Torvu::Material* MakeMaterialWithMainTex(Texture* texture)
    {
        Torvu::Material* material = Make<Torvu::Material>();
        material->GetSavedProperties().m_TexEnvs[Torvu::Material::Name("_MainTex")].m_Texture = texture;
        return material;
    }

    // Instance IDs in order of creation, which is also the order of destruction in TearDown.
    std::vector<int> m_Objects;
};

// Pins the defaults that Reset gives, which other tests build on: no start offset, 16 columns, 16
// rows and a kerning factor of 1.
TEST_F(FontTest, ResetFontIsASixteenBySixteenGridFont)
{
    Font* font = MakeFont();
    EXPECT_TRUE(font->IsGridFont());
    EXPECT_EQ(16, font->GetFontCountX());
    EXPECT_EQ(16, font->GetFontCountY());
    EXPECT_EQ(0, font->GetAsciiStartOffset());
    EXPECT_EQ(Font::kDontConvertCase, font->GetConvertCase());
    EXPECT_FLOAT_EQ(1.0F, font->GetKerning());
    EXPECT_FLOAT_EQ(0.1F, font->GetLineSpacing());
    EXPECT_TRUE(font->GetMaterial().IsNull());
    EXPECT_TRUE(font->GetTexture().IsNull());
    EXPECT_TRUE(font->GetCharacterRects().empty());
    EXPECT_TRUE(font->GetKerningValues().empty());
    EXPECT_EQ(Vector2f(0.0F, 0.0F), font->GetPixelOffset());

    // 16 columns by 16 rows make 256 cells, so 255 is the last code inside the grid and 256 the
    // first beyond it.
    for (int c = 0; c < 256; c++)
        EXPECT_TRUE(font->HasCharacter(c)) << c;
    EXPECT_FALSE(font->HasCharacter(256));
    // Codes below the grid count as present (they map outside the texture grid).
    EXPECT_TRUE(font->HasCharacter(-3));

    Rectf vert;
    Rectf uv;
    // Glyph 17 is column 1, row 1. Rows count from the top while v grows upwards, so its lower
    // edge is 1 - (1 + 1) / 16 = 14/16; glyph 0 in the top row gives 15/16.
    font->GetCharacterRenderInfo(17, vert, uv);
    // The height is negative: the quad of a grid glyph is one unit wide and extends downwards from
    // 0.
    ExpectRect(Rectf(0.0F, 0.0F, 1.0F, -1.0F), vert);
    ExpectRect(Rectf(1.0F / 16, 14.0F / 16, 1.0F / 16, 1.0F / 16), uv);
    font->GetCharacterRenderInfo(0, vert, uv);
    ExpectRect(Rectf(0.0F, 15.0F / 16, 1.0F / 16, 1.0F / 16), uv);
    EXPECT_FLOAT_EQ(1.0F, font->GetCharacterWidth('x'));
}

// Uses different column and row counts, so that mixing up the two would show in the rectangles.
TEST_F(FontTest, GridCellsFollowColumnsAndRows)
{
    Font* font = MakeFont();
    font->SetFontCountX(8);
    font->SetFontCountY(4);
    font->SetAsciiStartOffset(32);
    // 8 columns by 4 rows give 32 cells. With the start offset at 32 they cover codes 32 to 63, so
    // 63 is present and 64 is not.
    EXPECT_TRUE(font->HasCharacter(32 + 31));
    EXPECT_FALSE(font->HasCharacter(32 + 32));

    Rectf vert;
    Rectf uv;
    // Glyph 11: column 3, row 1.
    font->GetCharacterRenderInfo(32 + 11, vert, uv);
    ExpectRect(Rectf(3.0F / 8, 1.0F - 2.0F / 4, 1.0F / 8, 1.0F / 4), uv);

    // A grid without columns has no cells (and no division by zero).
    font->SetFontCountX(0);
    font->GetCharacterRenderInfo(40, vert, uv);
    ExpectRect(Rectf(), uv);
}

// GetGlyphNo converts the case first and subtracts the start offset afterwards. With an offset of
// 32, 'a' in upper case mode becomes 65 - 32 = 33.
TEST_F(FontTest, CaseConversionMapsCodesOntoGlyphs)
{
    struct Case
    {
        int convertCase;
        int code;
        int glyph;
    };
    // Without conversion the full code survives, as 0x141 shows. With conversion 0x161 is cut to
    // 0x61, which is 'a' and becomes 'A', while 0xE9 is read as -23 and stays that way, giving
    // glyph -55.
    const Case cases[] = {
        {Font::kDontConvertCase, 'a', 'a' - 32},
        {Font::kDontConvertCase, 'A', 'A' - 32},
        {Font::kDontConvertCase, 0x141, 0x141 - 32},
        {Font::kUpperCase, 'a', 'A' - 32},
        {Font::kUpperCase, 'A', 'A' - 32},
        {Font::kUpperCase, '1', '1' - 32},
        // Cut to the low byte before converting, then read as a signed byte.
        {Font::kUpperCase, 0x161, 'A' - 32},
        {Font::kUpperCase, 0xE9, -23 - 32},
        {Font::kLowerCase, 'A', 'a' - 32},
        {Font::kLowerCase, 'a', 'a' - 32},
        {Font::kLowerCase, 0x15A, 'z' - 32},
        {Font::kLowerCase, 0xC9, -55 - 32},
    };
    Font* font = MakeFont();
    font->SetAsciiStartOffset(32);
    for (const Case& c : cases)
    {
        font->SetConvertCase(c.convertCase);
        EXPECT_EQ(c.glyph, font->GetGlyphNo(c.code)) << "convert " << c.convertCase << " code " << c.code;
    }

    font->SetConvertCase(Font::kUpperCase);
    EXPECT_EQ(font->GetGlyphNo('a'), font->GetGlyphNo('A'));
    font->SetConvertCase(Font::kDontConvertCase);
    EXPECT_NE(font->GetGlyphNo('a'), font->GetGlyphNo('A'));
}

// An index of -1 means "use my place in the list". Awakening the font replaces it, so the list
// itself changes from -1, -1 to 0, 1.
TEST_F(FontTest, EntriesWithIndexMinusOneTakeTheirPositions)
{
    const Rectf uv0(0.0F, 0.5F, 0.25F, 0.5F);
    const Rectf uv1(0.25F, 0.5F, 0.25F, 0.5F);
    Font* font = MakeNonGridFont({MakeInfo(-1, 3.0F, uv0), MakeInfo(-1, 4.0F, uv1)});

    ASSERT_EQ(2u, font->GetCharacterRects().size());
    EXPECT_EQ(0, font->GetCharacterRects()[0].index);
    EXPECT_EQ(1, font->GetCharacterRects()[1].index);
    EXPECT_FLOAT_EQ(3.0F, font->GetCharacterWidth(0));
    EXPECT_FLOAT_EQ(4.0F, font->GetCharacterWidth(1));
    Rectf vert;
    Rectf uv;
    font->GetCharacterRenderInfo(1, vert, uv);
    ExpectRect(uv1, uv);
    EXPECT_TRUE(font->HasCharacter(0));
    EXPECT_TRUE(font->HasCharacter(1));
    EXPECT_FALSE(font->HasCharacter(2));
}

// Entries are given out of order on purpose. Indices above 255 must come back sorted, while 65
// belongs to the direct table and stays out of that list.
TEST_F(FontTest, GlyphsAbove255AreFoundInTheSortedList)
{
    const Rectf uv(0.5F, 0.25F, 0.125F, 0.25F);
    const Rectf vert(1.0F, -2.0F, 10.0F, 12.0F);
    Font* font =
        MakeNonGridFont({MakeInfo(400, 7.0F), MakeInfo(300, 5.0F, uv, vert), MakeInfo(65, 6.0F), MakeInfo(350, 9.0F)});
    font->SetKerning(2.0F);

    EXPECT_TRUE(font->HasCharacter(300));
    // Widths are the stored width times the kerning factor: 5 * 2 = 10 for 300, 9 * 2 = 18 for 350
    // and 7 * 2 = 14 for 400.
    EXPECT_FLOAT_EQ(10.0F, font->GetCharacterWidth(300));
    EXPECT_FLOAT_EQ(18.0F, font->GetCharacterWidth(350));
    EXPECT_FLOAT_EQ(14.0F, font->GetCharacterWidth(400));
    Rectf outVert;
    Rectf outUV;
    font->GetCharacterRenderInfo(300, outVert, outUV);
    // Kerning scales the width alone; the rectangles come back exactly as stored.
    ExpectRect(vert, outVert);
    ExpectRect(uv, outUV);

    // Absent: no width, empty rectangles.
    EXPECT_FALSE(font->HasCharacter(301));
    EXPECT_FLOAT_EQ(0.0F, font->GetCharacterWidth(301));
    font->GetCharacterRenderInfo(301, outVert, outUV);
    ExpectRect(Rectf(), outVert);
    ExpectRect(Rectf(), outUV);
    // A table glyph without width is not present either.
    EXPECT_FALSE(font->HasCharacter(66));
    EXPECT_TRUE(font->HasCharacter(65));

    // Three of the four entries, in ascending order of index; 65 is missing because it is below
    // 256.
    ASSERT_EQ(3u, font->GetSortedGlyphs().size());
    EXPECT_EQ(300, font->GetSortedGlyphs()[0].index);
    EXPECT_EQ(350, font->GetSortedGlyphs()[1].index);
    EXPECT_EQ(400, font->GetSortedGlyphs()[2].index);
}

// In a grid font the tab follows the factor of code 9. A non-grid font gives the width of the
// space instead, even when it has an entry for 9.
TEST_F(FontTest, TabWidthOfGridFontsIsTheWidthOfCharacterNine)
{
    Font* grid = MakeFont();
    grid->SetKerning(0.5F);
    grid->SetPerCharacterKerning({{9, 4.0F}, {32, 2.0F}});
    grid->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The kerning factor multiplies the per-character factor: 0.5 * 4 = 2 for the tab and 0.5 * 2
    // = 1 for the space.
    EXPECT_FLOAT_EQ(2.0F, grid->GetTabWidth());
    EXPECT_FLOAT_EQ(1.0F, grid->GetCharacterWidth(' '));

    Font* other = MakeNonGridFont({MakeInfo(9, 30.0F), MakeInfo(32, 5.0F)});
    // The answer is 5, from entry 32, and not the 30 stored for entry 9.
    EXPECT_FLOAT_EQ(5.0F, other->GetTabWidth());
}

// A repeated key does not replace the earlier one. 'A' gives 2 * 0.5 = 1; had the later 3.0 won,
// it would be 6. 'C' has no factor of its own and gets the plain kerning of 2.
TEST_F(FontTest, PerCharacterKerningIsKeyedByGlyphAndTheFirstEntryStays)
{
    Font* font = MakeFont();
    font->SetAsciiStartOffset(32);
    font->SetKerning(2.0F);
    font->SetPerCharacterKerning({{'A', 0.5F}, {'B', 1.5F}, {'A', 3.0F}});
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(1.0F, font->GetCharacterWidth('A'));
    EXPECT_FLOAT_EQ(3.0F, font->GetCharacterWidth('B'));
    EXPECT_FLOAT_EQ(2.0F, font->GetCharacterWidth('C'));
    // Per-character factors are a grid font matter.
    font->SetGridFont(false);
    // With the grid switched off the width comes from the character entries, and this font has
    // none, so the result is 0.
    EXPECT_FLOAT_EQ(0.0F, font->GetCharacterWidth('A'));
}

// The order in the map and the lookup have to use the same comparison. Treating bytes as unsigned
// in one of them would put 0xE9 after 'T' instead of before 'A'.
TEST_F(FontTest, KerningLookupComparesLowBytesAsSignedBytes)
{
    Font::KerningMap map;
    // Insertion keeps the order: low byte of the first code as a signed byte,
    // then of the second.
    map.Set('A', 'V', -1.0F);
    map.Set(0xE9, 'a', -2.0F); // first code's low byte is negative: sorts first
    map.Set('T', 'o', -3.0F);
    map.Set('A', 0x80, -4.0F); // second code's low byte -128: before ('A', 'V')
    map.Set('A', 'V', -1.5F);  // an existing key takes the new value
    ASSERT_EQ(4u, map.size());
    EXPECT_EQ(Font::KerningPair(0xE9, 'a'), map[0].first);
    EXPECT_EQ(Font::KerningPair('A', 0x80), map[1].first);
    EXPECT_EQ(Font::KerningPair('A', 'V'), map[2].first);
    EXPECT_EQ(Font::KerningPair('T', 'o'), map[3].first);

    Font* font = MakeFont();
    font->SetKerningValues(map);
    EXPECT_TRUE(font->HasKerningValues());
    EXPECT_FLOAT_EQ(-1.5F, font->GetKerningValue('A', 'V'));
    EXPECT_FLOAT_EQ(-2.0F, font->GetKerningValue(0xE9, 'a'));
    EXPECT_FLOAT_EQ(-3.0F, font->GetKerningValue('T', 'o'));
    EXPECT_FLOAT_EQ(-4.0F, font->GetKerningValue('A', 0x80));
    // The order of the two characters matters: a value for ('A', 'V') says nothing about ('V',
    // 'A'), and a missing pair gives 0.
    EXPECT_FLOAT_EQ(0.0F, font->GetKerningValue('V', 'A'));
    // Only the low bytes count.
    EXPECT_FLOAT_EQ(-1.5F, font->GetKerningValue(0x141, 0x356));
}

// Three entries are equivalent to ('A', 'V') because their low bytes agree. A lookup has to give
// the first of them, whichever of the three spellings is asked for.
TEST_F(FontTest, KerningEntriesDifferingAboveTheLowByteYieldTheFirstMatch)
{
    // As a stored map arrives: appended in stored order, equivalent keys kept.
    Font::KerningMap map;
    // The entries go in already sorted by signed low byte: -23, then 65 three times, then 84.
    // Inserting at end() therefore keeps them in the order given.
    map.insert(map.end(), KerningEntry(0xE9, 'a', -9.0F));
    map.insert(map.end(), KerningEntry(0x141, 'V', 1.5F));
    map.insert(map.end(), KerningEntry(0x041, 'V', 2.5F));
    map.insert(map.end(), KerningEntry(0x241, 0x156, 3.5F));
    map.insert(map.end(), KerningEntry('T', 'o', -3.0F));
    ASSERT_EQ(5u, map.size());

    Font* font = MakeFont();
    font->SetKerningValues(map);
    EXPECT_FLOAT_EQ(1.5F, font->GetKerningValue(0x41, 'V'));
    // The upper byte plays no part in choosing among equivalents: asking with 0x241 and 0x156
    // still gives 1.5 and not the 3.5 stored under exactly those codes.
    EXPECT_FLOAT_EQ(1.5F, font->GetKerningValue(0x141, 'V'));
    EXPECT_FLOAT_EQ(1.5F, font->GetKerningValue(0x241, 0x156));
    EXPECT_FLOAT_EQ(-9.0F, font->GetKerningValue(0xE9, 'a'));
    EXPECT_FLOAT_EQ(-3.0F, font->GetKerningValue('T', 'o'));

    // A map-style insertion leaves an equivalent key alone.
    EXPECT_FALSE(map.insert(KerningEntry(0x341, 'V', 7.0F)).second);
    EXPECT_EQ(5u, map.size());
}

// Covers glyph numbers without an entry to stand for them. Unlike a grid font, which reports
// negative glyphs as present, a non-grid font has to treat them as missing.
TEST_F(FontTest, InvalidGlyphNumbersOfNonGridFontsAreAbsent)
{
    // Index -5 is not valid data and is left out; a later entry with the
    // same table index wins.
    Font* font = MakeNonGridFont({MakeInfo(-5, 8.0F), MakeInfo(10, 2.0F), MakeInfo(10, 3.0F), MakeInfo(33, 4.0F)});
    // Set after the font was awoken: the tables are indexed by glyph number, not by character
    // code, so a new offset needs no rebuild.
    font->SetAsciiStartOffset(32);
    // The entry stays in the list with its index unchanged; of the negative indices here, -1 is
    // the one with a special meaning.
    EXPECT_EQ(-5, font->GetCharacterRects()[0].index);
    // Index 10 occurs twice, with widths 2 and 3, and the later one counts. This is the opposite
    // of per-character kerning, where the first entry stays.
    EXPECT_FLOAT_EQ(3.0F, font->GetCharacterWidth(32 + 10));
    EXPECT_FLOAT_EQ(4.0F, font->GetCharacterWidth(32 + 33));

    // Characters below the start offset, and codes that come out negative
    // after the case conversion, have no glyph.
    const int absent[] = {31, 0, -1, -300};
    for (int code : absent)
    {
        EXPECT_FALSE(font->HasCharacter(code)) << code;
        EXPECT_FLOAT_EQ(0.0F, font->GetCharacterWidth(code)) << code;
        // The rectangles start out non-empty so that the checks below prove the call clears them,
        // instead of passing on values left by the constructor.
        Rectf vert(1, 1, 1, 1);
        Rectf uv(1, 1, 1, 1);
        font->GetCharacterRenderInfo(code, vert, uv);
        ExpectRect(Rectf(), vert);
        ExpectRect(Rectf(), uv);
    }
    font->SetAsciiStartOffset(0);
    font->SetConvertCase(Font::kUpperCase);
    // Upper case mode reads 0xE9 as -23, and with no start offset the glyph number is negative.
    EXPECT_FALSE(font->HasCharacter(0xE9));
    EXPECT_FLOAT_EQ(0.0F, font->GetCharacterWidth(0xE9));
}

// Damaged stored numbers (an offset at the end of the int range, a negative
// column count) must not overflow or trap: the smallest glyph number divided
// by -1 columns used to kill the process.
TEST_F(FontTest, DamagedGridNumbersNeitherOverflowNorTrap)
{
    Font* font = MakeFont();
    font->SetConvertCase(Font::kUpperCase);
    // 0xFF becomes -1 as a signed byte, and -1 - 2147483647 is the smallest int. Dividing that by
    // -1 columns has no int result, which is the case this call must survive.
    font->SetAsciiStartOffset(2147483647);
    font->SetFontCountX(-1);
    font->SetFontCountY(2147483647);
    Rectf vert;
    Rectf uv;
    font->GetCharacterRenderInfo(0xFF, vert, uv);
    EXPECT_TRUE(font->HasCharacter(0xFF));
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be spelled as one negated int literal.
    font->SetAsciiStartOffset(-2147483647 - 1);
    font->SetFontCountX(65536);
    font->SetFontCountY(65536);
    font->SetConvertCase(Font::kDontConvertCase);
    // The glyph number saturates instead of wrapping: inside the 2^32 cells.
    EXPECT_TRUE(font->HasCharacter(0x7FFFFFFF));
    font->GetCharacterRenderInfo(0x7FFFFFFF, vert, uv);
}

// Gives nearly every field a value other than its default, so a field dropped in storage shows up
// in the copy. Both byte orders must give the same result.
TEST_F(FontTest, StoredFormRoundTripsInBothByteOrders)
{
    Texture2D* texture = MakeTexture(64, 32);
    Torvu::Material* material = Make<Torvu::Material>();
    Font* font = MakeFont();
    font->SetName("Rounded");
    font->SetGridFont(false);
    font->SetAsciiStartOffset(32);
    font->SetFontCountX(5);
    font->SetFontCountY(7);
    font->SetKerning(1.25F);
    font->SetLineSpacing(18.0F);
    font->SetConvertCase(Font::kLowerCase);
    font->SetPerCharacterKerning({{'A', 0.5F}, {'W', 1.75F}});
    const Font::CharacterInfos rects = {
        MakeInfo(33, 6.0F, Rectf(0.0F, 0.5F, 0.25F, 0.5F), Rectf(0.0F, -1.0F, 6.0F, 12.0F)),
        MakeInfo(300, 9.0F, Rectf(0.25F, 0.0F, 0.25F, 0.5F), Rectf(1.0F, -2.0F, 8.0F, 14.0F)),
        MakeInfo(-1, 4.0F, Rectf(0.5F, 0.5F, 0.125F, 0.25F), Rectf(0.5F, 0.0F, 3.0F, 10.0F)),
    };
    // The last entry's -1 becomes 2 when the font is awoken below, before anything is written.
    font->SetCharacterRects(rects);
    Font::KerningMap kerning;
    // Sorted by signed low byte and added at end(), with two equivalents of ('A', 'V'), so the
    // copy can be checked for keeping both and their order.
    kerning.insert(kerning.end(), KerningEntry(0xE9, 'a', -0.5F));
    kerning.insert(kerning.end(), KerningEntry(0x141, 'V', 1.5F));
    kerning.insert(kerning.end(), KerningEntry('A', 'V', -2.0F));
    kerning.insert(kerning.end(), KerningEntry('T', 'o', -1.0F));
    font->SetKerningValues(kerning);
    font->SetMaterial(material);
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeFromLoad(kDefaultAwakeFromLoad);

    const SerializedFileWriter::ByteOrder orders[] = {SerializedFileWriter::kLittleEndian,
                                                      SerializedFileWriter::kBigEndian};
    for (SerializedFileWriter::ByteOrder order : orders)
    {
        SCOPED_TRACE(order);
        // Static and advanced each time, so each copy gets an instance ID not used by an earlier
        // one, also when the test is repeated in one process.
        static int nextID = 728000;
        nextID += 2;
        Font* copy = WriteAndReadBack(*font, {texture, material, font}, order, nextID);
        ASSERT_NE(nullptr, copy);
        // The copy was not produced by Make, so it has to be registered here for TearDown to
        // destroy it.
        m_Objects.push_back(copy->GetInstanceID());
        copy->AwakeFromLoad(kDidLoadFromDisk);

        EXPECT_EQ("Rounded", std::string(copy->GetName()));
        EXPECT_FALSE(copy->IsGridFont());
        EXPECT_EQ(32, copy->GetAsciiStartOffset());
        EXPECT_EQ(5, copy->GetFontCountX());
        EXPECT_EQ(7, copy->GetFontCountY());
        // EXPECT_EQ instead of EXPECT_FLOAT_EQ: a stored float has to come back as exactly the
        // same value.
        EXPECT_EQ(1.25F, copy->GetKerning());
        EXPECT_EQ(18.0F, copy->GetLineSpacing());
        EXPECT_EQ(Font::kLowerCase, copy->GetConvertCase());
        EXPECT_EQ(font->GetPerCharacterKerning(), copy->GetPerCharacterKerning());
        // The written list holds the position CacheRects gave the -1 entry.
        EXPECT_EQ(font->GetCharacterRects(), copy->GetCharacterRects());
        EXPECT_EQ(2, copy->GetCharacterRects()[2].index);
        ASSERT_EQ(kerning.size(), copy->GetKerningValues().size());
        for (size_t i = 0; i < kerning.size(); i++)
        {
            EXPECT_EQ(kerning[i].first, copy->GetKerningValues()[i].first) << i;
            EXPECT_EQ(kerning[i].second, copy->GetKerningValues()[i].second) << i;
        }
        EXPECT_EQ(material, static_cast<Torvu::Material*>(copy->GetMaterial()));
        EXPECT_EQ(static_cast<Texture*>(texture), static_cast<Texture*>(copy->GetTexture()));

        // The derived tables are rebuilt from what was read (asked without
        // case conversion, which would cut the codes to 8 bits).
        copy->SetConvertCase(Font::kDontConvertCase);
        // Code 332 less the offset of 32 is glyph 300, found with width 9 * 1.25 = 11.25. In lower
        // case mode 332 would first be cut to its low byte, 76.
        EXPECT_FLOAT_EQ(9.0F * 1.25F, copy->GetCharacterWidth(32 + 300));
        EXPECT_FLOAT_EQ(6.0F * 1.25F, copy->GetCharacterWidth(32 + 33));
        // The equivalent stored first, under 0x141, wins with 1.5 over the -2.0 stored under 'A'
        // itself.
        EXPECT_FLOAT_EQ(1.5F, copy->GetKerningValue('A', 'V'));
        EXPECT_FLOAT_EQ(-0.5F, copy->GetKerningValue(0xE9, 'a'));
    }
}

// Pins the byte layout after the name. Adding, removing or reordering a field moves the offsets
// below, which would also break data that is read without a type tree.
TEST_F(FontTest, StreamedFieldsFollowTheNameInOrder)
{
    Font* font = MakeFont();
    font->SetName("fnt!");
    font->SetAsciiStartOffset(32);
    font->SetFontCountX(5);
    font->SetFontCountY(7);
    font->SetKerning(1.5F);
    font->SetLineSpacing(0.25F);
    font->SetPerCharacterKerning({{65, 0.75F}});
    font->SetConvertCase(Font::kUpperCase);
    // Each rectangle number is different, so swapped fields would be noticed. The font is not
    // awoken after this, which leaves the -1 in place for the check further down.
    font->SetCharacterRects({MakeInfo(3, 7.0F, Rectf(1, 2, 3, 4), Rectf(5, 6, 7, 8)), MakeInfo(-1, 2.0F)});
    Font::KerningMap kerning;
    kerning.Set(0x141, 0x56, -2.5F);
    font->SetKerningValues(kerning);
    font->SetGridFont(false);

    std::vector<uint8_t> bytes;
    WriteDataToVector(*font, bytes);
    // Looks for the name's bytes so that the offsets do not depend on how much the base classes
    // write ahead of it.
    const uint8_t* found = static_cast<const uint8_t*>(memmem(bytes.data(), bytes.size(), "fnt!", 4));
    ASSERT_NE(nullptr, found);
    const size_t start = static_cast<size_t>(found - bytes.data()) + 4;
    // Copies the bytes out with memcpy, because a position in the buffer need not be aligned for
    // the type. The offset counts from the end of the name.
    auto readInt = [&](size_t offset)
    {
        int32_t v;
        std::memcpy(&v, bytes.data() + start + offset, 4);
        return v;
    };
    auto readFloat = [&](size_t offset)
    {
        float v;
        std::memcpy(&v, bytes.data() + start + offset, 4);
        return v;
    };
    auto readU16 = [&](size_t offset)
    {
        uint16_t v;
        std::memcpy(&v, bytes.data() + start + offset, 2);
        return v;
    };

    EXPECT_EQ(32, readInt(0));
    EXPECT_EQ(5, readInt(4));
    EXPECT_EQ(7, readInt(8));
    EXPECT_EQ(1.5F, readFloat(12));
    EXPECT_EQ(0.25F, readFloat(16));
    EXPECT_EQ(1, readInt(20)); // per-character kerning: 8 bytes a pair
    EXPECT_EQ(65, readInt(24));
    EXPECT_EQ(0.75F, readFloat(28));
    EXPECT_EQ(1, readInt(32)); // convert case
    EXPECT_EQ(0, readInt(36)); // material reference: two words
    EXPECT_EQ(0, readInt(40));
    EXPECT_EQ(2, readInt(44)); // character rects: 40 bytes each
    // The first entry runs from 48 to 87: index at 48, uv from 52, vert from 68 and width at 84.
    // The second starts at 48 + 40 = 88 and has its width at 88 + 36 = 124.
    EXPECT_EQ(3, readInt(48));
    EXPECT_EQ(1.0F, readFloat(52));
    EXPECT_EQ(4.0F, readFloat(64));
    EXPECT_EQ(5.0F, readFloat(68));
    EXPECT_EQ(8.0F, readFloat(80));
    EXPECT_EQ(7.0F, readFloat(84));
    EXPECT_EQ(-1, readInt(88)); // not awake yet: still -1
    EXPECT_EQ(2.0F, readFloat(124));
    EXPECT_EQ(0, readInt(128)); // texture reference
    EXPECT_EQ(0, readInt(132));
    EXPECT_EQ(1, readInt(136)); // kerning values: 8 bytes an entry
    // The full 16-bit codes are stored, although lookups compare low bytes alone.
    EXPECT_EQ(0x141, readU16(140));
    EXPECT_EQ(0x56, readU16(142));
    EXPECT_EQ(-2.5F, readFloat(144));
    ASSERT_EQ(start + 149, bytes.size()); // the closing bool, one byte
    EXPECT_EQ(0, bytes[start + 148]);

    // Read back from the same bytes.
    Font* copy = Make<Font>();
    ASSERT_GT(ReadDataFromBuffer(*copy, bytes.data(), static_cast<int>(bytes.size())), 0);
    copy->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(copy->IsGridFont());
    EXPECT_FLOAT_EQ(-2.5F, copy->GetKerningValue('A', 'V'));
    // Code 35 less 32 is glyph 3, with width 7 * 1.5 = 10.5. Upper case mode leaves 35 alone
    // because it is not a letter.
    EXPECT_FLOAT_EQ(7.0F * 1.5F, copy->GetCharacterWidth(32 + 3));
}

// Pins what the type tree says about a font. Stored files are matched by these names and types, so
// renaming a field here means that older data no longer finds it.
TEST_F(FontTest, TypeTreeNamesTypesAndMetaFlags)
{
    Font* font = MakeFont();
    TypeTree tree;
    GenerateTypeTreeForData(*font, "Base", tree, kSerializedFileTypeTree);
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> names;
    std::vector<int> flags;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_FieldName + ":" + child.m_TypeName);
        // The masked flag depends on a field's children, so it is taken out to compare the
        // remaining flags alone.
        flags.push_back(child.m_MetaFlags & ~kAnyChildUsesAlignBytesFlag);
    }
    const std::vector<std::string> expected = {"m_AsciiStartOffset:int",  "m_FontCountX:int",
                                               "m_FontCountY:int",        "m_Kerning:float",
                                               "m_LineSpacing:float",     "m_PerCharacterKerning:vector",
                                               "m_ConvertCase:int",       "m_DefaultMaterial:PPtr<Material>",
                                               "m_CharacterRects:vector", "m_Texture:PPtr<Texture>",
                                               "m_KerningValues:map",     "m_GridFont:bool"};
    ASSERT_GE(names.size(), expected.size());
    // Fields of the base classes come first and are not pinned here; the comparison covers the
    // last twelve children, the ones in the expected list.
    const size_t first = names.size() - expected.size();
    EXPECT_EQ(expected, std::vector<std::string>(names.begin() + first, names.end()));
    const std::vector<int> expectedFlags = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(expectedFlags, std::vector<int>(flags.begin() + first, flags.end()));

    // One character entry: index, uv, vert, width.
    const TypeTree& rects = *std::next(tree.m_Children.begin(), static_cast<long>(first + 8));
    ASSERT_EQ(1u, rects.m_Children.size());
    ASSERT_EQ(2u, rects.m_Children.front().m_Children.size());
    const TypeTree& info = rects.m_Children.front().m_Children.back();
    EXPECT_EQ("CharacterInfo", info.m_TypeName);
    std::vector<std::string> infoFields;
    for (const TypeTree& child : info.m_Children)
        infoFields.push_back(child.m_FieldName + ":" + child.m_TypeName);
    EXPECT_EQ((std::vector<std::string>{"index:int", "uv:Rectf", "vert:Rectf", "width:float"}), infoFields);
    // 4 bytes of index, 16 for each of the two rectangles and 4 of width make 40, the same entry
    // size the streamed test counts on.
    EXPECT_EQ(40, info.m_ByteSize);
}

// Reads version 2 data that lacks several fields of the current font. Stored fields have to be
// matched by name, and missing ones have to keep the defaults that Reset gives.
TEST_F(FontTest, OlderStoredFontIsReadByFieldName)
{
    StoredVersion2Font stored;
    const std::vector<uint8_t> bytes = WriteStoredObject(stored, "Font", ClassID(Font));
    // Starts before the file is opened, so a message from opening, reading or awakening the font
    // fails the check below.
    LogCapture log;
    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("font", bytes.data(), static_cast<int>(bytes.size()), 0));
    static int nextID = 729000;
    nextID += 2;
    Font* read = dynamic_cast<Font*>(file.ReadObject(1, nextID, kCreateObjectDefault));
    ASSERT_NE(nullptr, read);
    m_Objects.push_back(read->GetInstanceID());
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    EXPECT_EQ("old", std::string(read->GetName()));
    EXPECT_EQ(21.0F, read->GetLineSpacing());
    EXPECT_FALSE(read->IsGridFont());
    // Kerning and the column count are not in the stored data, so these are the defaults.
    EXPECT_EQ(1.0F, read->GetKerning());
    EXPECT_EQ(16, read->GetFontCountX());
    // The entry stored with -1 took position 0. The missing start offset stays 0, so codes and
    // glyph numbers are the same here.
    EXPECT_FLOAT_EQ(5.0F, read->GetCharacterWidth(0));
    EXPECT_FLOAT_EQ(6.0F, read->GetCharacterWidth(280));
    // Kept as stored, equivalent keys included.
    ASSERT_EQ(4u, read->GetKerningValues().size());
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(stored.m_KerningValues[i].first, read->GetKerningValues()[i].first) << i;
    // Both 0x141 and 0x41 are equivalent to 'A' here; the one stored first gives 1.5, not 2.5.
    EXPECT_FLOAT_EQ(1.5F, read->GetKerningValue(0x41, 'V'));
    EXPECT_FLOAT_EQ(-3.0F, read->GetKerningValue('T', 'o'));
}

// The scale of a grid font is 1 divided by the pixel width of a column. The texture is taken from
// the font itself or, when that is unset, from its material.
TEST_F(FontTest, PixelScaleOfGridFontsComesFromTheGlyphTexture)
{
    Font* font = MakeFont();
    LogCapture log;

    font->SetTexture(PPtr<Texture>(MakeTexture(256, 64)));
    // 256 pixels over 16 columns make 16 pixels a column, hence 1/16.
    EXPECT_FLOAT_EQ(1.0F / 16, font->GetPixelScale());
    // Integer division: 100 div 16 = 6.
    font->SetTexture(PPtr<Texture>(MakeTexture(100, 64)));
    EXPECT_FLOAT_EQ(1.0F / 6, font->GetPixelScale());
    font->SetGridFont(false);
    EXPECT_FLOAT_EQ(1.0F, font->GetPixelScale());
    font->SetGridFont(true);

    // Through the material's "_MainTex".
    font->SetTexture(PPtr<Texture>());
    font->SetMaterial(MakeMaterialWithMainTex(MakeTexture(512, 64)));
    // 512 over 16 columns is 32 pixels a column.
    EXPECT_FLOAT_EQ(1.0F / 32, font->GetPixelScale());

    // Fewer texture pixels than columns: no pixel size, scale 1.
    font->SetMaterial(MakeMaterialWithMainTex(MakeTexture(8, 8)));
    // 8 div 16 is 0, which cannot be divided by. A texture was found, though, so unlike a missing
    // one this logs nothing.
    EXPECT_FLOAT_EQ(1.0F, font->GetPixelScale());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// Each way of having no texture gives scale 1 and one error per call. The non-grid case shows that
// the search for a texture, and its message, come even where the scale would be 1 anyway.
TEST_F(FontTest, PixelScaleWithoutATextureLogsAnErrorWithTheFont)
{
    Font* font = MakeFont();
    Torvu::Material* withoutTexture = Make<Torvu::Material>();
    struct Case
    {
        const char* what;
        Torvu::Material* material;
        bool grid;
    };
    const Case cases[] = {
        {"no material", nullptr, true},
        {"material without _MainTex", withoutTexture, true},
        {"non-grid font", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        font->SetMaterial(c.material);
        font->SetGridFont(c.grid);
        // Created anew for each case and after the setters, so the count starts at 0 and covers
        // GetPixelScale alone.
        LogCapture log;
        EXPECT_FLOAT_EQ(1.0F, font->GetPixelScale());
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ("Unable to find texture for font", log.Entries()[0].message);
        // Tests the error bit instead of the whole mode, so other bits may be set as well.
        EXPECT_TRUE(log.Entries()[0].mode & kError);
        EXPECT_EQ(font, log.Entries()[0].context);
        // Every time it is asked.
        font->GetPixelScale();
        // The second call adds a second entry, so the message is not held back after the first
        // time.
        EXPECT_EQ(2u, log.Count());
    }
}

// A text mesh has to be laid out again when its font changes at run time, but not when the font
// has just been loaded. The awake mode passed to the font decides which of the two happens.
TEST_F(FontTest, AwakeningAChangedFontLaysOutTextMeshesAgain)
{
    Font* font = MakeFont();
    Torvu::GameObject& go =
        CreateGameObject("text", "Transform", "MeshRenderer", "TextMesh", static_cast<const char*>(nullptr));
    m_Objects.push_back(go.GetInstanceID());
    TextMesh* textMesh = go.QueryComponent<TextMesh>();
    ASSERT_NE(nullptr, textMesh);
    textMesh->SetFont(PPtr<Font>(font));
    textMesh->SetText("ABCD");
    ASSERT_NE(nullptr, textMesh->GetMesh());
    const float width = textMesh->GetMesh()->GetBounds().GetExtent().x;
    // With a width of 0 the comparisons below would say little, so the test stops here if nothing
    // was laid out.
    ASSERT_GT(width, 0.0F);

    // Changed and awoken at run time: the mesh follows.
    font->SetKerning(2.0F);
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    const float wider = textMesh->GetMesh()->GetBounds().GetExtent().x;
    // Doubling the kerning from 1 to 2 widens the advance of each of the four characters, so the
    // bounds must grow.
    EXPECT_GT(wider, width);

    // Awoken after loading from a file: text meshes lay out on their own load.
    font->SetKerning(4.0F);
    font->AwakeFromLoad(kDidLoadFromDisk);
    // Kerning is now 4, but the mesh still has the width laid out for 2, which shows that this
    // awake mode did not touch it.
    EXPECT_FLOAT_EQ(wider, textMesh->GetMesh()->GetBounds().GetExtent().x);

    // The font comes first in m_Objects, so TearDown would destroy it ahead of the text mesh using
    // it. Destroying the game object here avoids that, and TearDown then skips its ID.
    DestroyObjectMonoImmediate(PPtr<Object>(go.GetInstanceID()), false);
}
} // namespace
