// GUI styles without a device: edge offsets, the GUI-wide state with the clip
// texture and its matrix, the built-in materials, state choice, measuring
// against a small hand-made font, where content and text selections are
// placed, and cursor queries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/SubShader.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Tests/TestSupport/LogCapture.h"

// Reaches the placement steps of DrawContent and DrawTextSelection.
class GUIStyleTestAccess
{
public:
    // Copy of a content placement in plain values that tests can read. clipRect has a meaning only
    // when clips is true.
    struct Content
    {
        Rectf textRect;
        Rectf imageRect;
        bool clips;
        Rectf clipRect;
    };
    // Copy of a selection placement, with one rect for each row that would be filled, from top to
    // bottom.
    struct Selection
    {
        bool clips;
        Rectf clipRect;
        std::vector<Rectf> rects;
    };

    // Runs placement the way a draw would, with a generator made from the same rect, text and
    // image. For an image-only style that generator is null, and PlaceContent is given the null.
    static Content Place(GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image)
    {
        const GUIStyle::ContentPlacement p =
            style.PlaceContent(rect, text, image, style.GetGenerator(rect, text, image));
        return Content{p.textRect, p.imageRect, p.clips, p.clipRect};
    }

    static Selection Select(GUIStyle& style, const Rectf& rect, const UTF16String& text, int cursor, int select)
    {
        const GUIStyle::SelectionPlacement p = style.PlaceTextSelection(rect, text, nullptr, cursor, select);
        // Only the first p.count entries of the placement's array are filled in, so just those are
        // copied.
        return Selection{p.clips, p.clipRect, std::vector<Rectf>(p.rects, p.rects + p.count)};
    }
};

namespace gui_style_tests
{
namespace
{
std::string Describe(const Rectf& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

// Compares with an absolute tolerance of 1e-4, because sums such as 7 + 11.6 are not exact in
// float. A failure prints both rects whole, not just the side that differs.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_TRUE(std::fabs(expected.x - actual.x) < 1e-4F && std::fabs(expected.y - actual.y) < 1e-4F &&
                std::fabs(expected.width - actual.width) < 1e-4F && std::fabs(expected.height - actual.height) < 1e-4F)
        << "expected " << Describe(expected) << ", got " << Describe(actual);
}

// An owning UTF-16 copy of ASCII text.
UTF16String Text(const std::string& ascii)
{
    const std::vector<std::uint16_t> units(ascii.begin(), ascii.end());
    // Refers to the buffer of units, which ends with this function, so it cannot be returned
    // itself.
    const UTF16String borrowed(units.data(), static_cast<int>(units.size()));
    // The copy owns its characters.
    UTF16String owned(borrowed);
    return owned;
}

// vert is the drawn box relative to the pen, while width is how far the pen moves on. The two are
// independent, so a glyph can advance further than it is wide.
Font::CharacterInfo Glyph(int index, Rectf vert, float width)
{
    Font::CharacterInfo info;
    info.index = index;
    info.uv = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
    info.vert = vert;
    info.width = width;
    return info;
}

// 'a' 8 x 10 pixels with an advance of 10, space 5; line spacing 11.6
// (layout lines 12 apart).
Font* MakeFont(float lineSpacing = 11.6F)
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetGridFont(false);
    font->SetLineSpacing(lineSpacing);
    // The negative height makes 'a' hang down from the top of its line. The space has an empty
    // box: it moves the pen by 5 and draws nothing.
    font->SetCharacterRects({Glyph('a', Rectf(0, 0, 8, -10), 10.0F), Glyph(' ', Rectf(), 5.0F)});
    // Comes after the setters, so the font wakes with its spacing and glyphs already in place.
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

Texture2D* MakeImage(int width, int height)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    // No pixels are written, since the tests use such an image for its size or as a background
    // that is merely present.
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1);
    return texture;
}

// Fixture with one style, a font and a 16 x 8 image, and no graphics device. The tests call the
// measuring, choosing and placing steps directly and compare numbers. Extra objects go through
// Keep, so that TearDown destroys them.
class GUIStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Facetlang::InitFacetlang();
        TextMeshGenerator2::Flush();
        ResetGUIState();
        m_Font = MakeFont();
        m_Image = MakeImage(16, 8);
        style.m_Font = m_Font;
    }

    void TearDown() override
    {
        // Text generators are flushed and the GUI state is reset before the objects go, because a
        // test may have made a font from m_Objects the default font.
        TextMeshGenerator2::Flush();
        ResetGUIState();
        for (Object* object : m_Objects)
            DestroyObject(object);
        DestroyObject(m_Image);
        DestroyObject(m_Font);
    }

    // GUIStyle keeps these values in static state shared by all styles. They are reset before and
    // after each test, so a disabled GUI or a narrow clip rect cannot leak into the next one.
    static void ResetGUIState()
    {
        GUIStyle::SetColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetBackgroundColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetContentColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetEnabled(true);
        GUIStyle::SetGUIClipRect(Rectf(0, 0, 480, 320));
        GUIStyle::SetDefaultFont(nullptr);
    }

    // Hands the object over to the fixture and returns the same pointer, so a Make call can be
    // wrapped in place. An object kept here must not be destroyed by the test as well.
    template<class T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }

    GUIStyle style;
    Font* m_Font = nullptr;
    Texture2D* m_Image = nullptr;
    std::vector<Object*> m_Objects;
};
} // namespace

// ---------------------------------------------------------------------------
// Offsets and the GUI-wide state

TEST(RectOffset, AddGrowsAndRemoveShrinksEachEdge)
{
    RectOffset offset;
    offset.left = 1;
    offset.right = 2;
    offset.top = 3;
    // The negative bottom edge checks that signs are followed: Add gives a height of 50 + 3 - 4 =
    // 49 and Remove gives 50 - 3 + 4 = 51.
    offset.bottom = -4;
    const Rectf rect(10.5F, 20.0F, 100.0F, 50.0F);
    // Add moves the origin by left and top and grows the size by both edges: x 10.5 - 1 = 9.5,
    // width 100 + 1 + 2 = 103.
    ExpectRect(Rectf(9.5F, 17.0F, 103.0F, 49.0F), offset.Add(rect));
    ExpectRect(Rectf(11.5F, 23.0F, 97.0F, 51.0F), offset.Remove(rect));
    // Remove undoes Add, so growing and then shrinking by the same offset returns the starting
    // rect.
    ExpectRect(rect, offset.Remove(offset.Add(rect)));
}

TEST_F(GUIStyleTest, ANewStyleHasNoBackgroundsOpaqueBlackTextAndZeroOffsets)
{
    // A separate style is needed, since SetUp has already given the fixture's style a font.
    const GUIStyle fresh;
    const GUIStyleState* states[] = {&fresh.m_Normal,   &fresh.m_Hover,   &fresh.m_Active,   &fresh.m_Focused,
                                     &fresh.m_OnNormal, &fresh.m_OnHover, &fresh.m_OnActive, &fresh.m_OnFocused};
    for (const GUIStyleState* state : states)
    {
        EXPECT_TRUE(state->m_Background.IsNull());
        EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), state->m_TextColor);
    }
    for (const RectOffset* offset : {&fresh.m_Border, &fresh.m_Margin, &fresh.m_Padding, &fresh.m_Overflow})
        EXPECT_EQ(0, offset->left + offset->right + offset->top + offset->bottom);
    EXPECT_TRUE(fresh.m_Font.IsNull());
}

TEST_F(GUIStyleTest, ClampRectTakesTheFixedSidesThatAreSet)
{
    const Rectf rect(1, 2, 30, 40);
    // A fixed side of 0 means not set, so the rect passes through unchanged.
    ExpectRect(rect, style.ClampRect(rect));
    // A fixed side replaces the given one even when it is larger, here 50 for 30; it is not an
    // upper limit. The origin stays where it is. The steps build on each other, and the last one
    // clears the width while the height stays fixed.
    style.m_FixedWidth = 50;
    ExpectRect(Rectf(1, 2, 50, 40), style.ClampRect(rect));
    style.m_FixedHeight = 7;
    ExpectRect(Rectf(1, 2, 50, 7), style.ClampRect(rect));
    style.m_FixedWidth = 0;
    ExpectRect(Rectf(1, 2, 30, 7), style.ClampRect(rect));
}

TEST_F(GUIStyleTest, TheClipRectMatrixMapsTheRectOntoTheInnerTexelsOfTheClipTexture)
{
    GUIStyle::SetGUIClipRect(Rectf(10, 20, 100, 50));
    ExpectRect(Rectf(10, 20, 100, 50), GUIStyle::GetGUIClipRect());
    const Matrix4x4f* matrix = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault)
                                   ->GetMatrix(Facetlang::FastPropertyName("_GUIClipTextureMatrix"));
    ASSERT_NE(nullptr, matrix);
    // Elements 12 to 14 hold the translation. The x scale is 0.5 / 100 = 0.005 and the offset 0.25
    // - 10 * 0.005 = 0.2; for y they are 0.5 / 50 = 0.01 and 0.25 - 20 * 0.01 = 0.05. The z scale
    // is 0, so depth has no influence.
    const float expected[16] = {0.005F, 0, 0, 0, 0, 0.01F, 0, 0, 0, 0, 0, 0, 0.2F, 0.05F, 1, 1};
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(expected[i], (*matrix)[i], 1e-6F) << "element " << i;

    struct Case
    {
        Vector3f point;
        float u, v;
    };
    // The clip rect's corners land on 0.25 and 0.75, the bounds of the two inner texels of a
    // texture four texels wide. One pixel further left, x 9 gives 0.245, which already falls in
    // the outer texel with alpha 0 and is cut.
    const Case cases[] = {{{10, 20, 0}, 0.25F, 0.25F},
                          {{110, 70, 0}, 0.75F, 0.75F},
                          {{60, 45, 0}, 0.5F, 0.5F},
                          {{9, 20, 0}, 0.245F, 0.25F}};
    for (const Case& c : cases)
    {
        const Vector3f uv = matrix->MultiplyPoint3(c.point);
        EXPECT_NEAR(c.u, uv.x, 1e-5F);
        EXPECT_NEAR(c.v, uv.y, 1e-5F);
    }
}

// Zero or negative width or height counts as empty. Points then map to (0, 0), a corner texel of
// the clip texture whose alpha is 0, so nothing shows.
TEST_F(GUIStyleTest, AnEmptyClipRectMapsEveryPointOntoTheZeroBorder)
{
    const Rectf empties[] = {Rectf(10, 20, 0, 50), Rectf(10, 20, 100, 0), Rectf(0, 0, 0, 0), Rectf(5, 5, -3, 4)};
    for (const Rectf& empty : empties)
    {
        SCOPED_TRACE(Describe(empty));
        GUIStyle::SetGUIClipRect(empty);
        const Matrix4x4f* matrix = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault)
                                       ->GetMatrix(Facetlang::FastPropertyName("_GUIClipTextureMatrix"));
        ASSERT_NE(nullptr, matrix);
        // Scaling by 0.5 / width would divide by zero here, so the matrix is checked for
        // infinities and NaNs before points are put through it.
        for (int i = 0; i < 16; i++)
            EXPECT_TRUE(std::isfinite((*matrix)[i])) << "element " << i;
        // The points lie on the rect's corner, near it and far away, since the result must not
        // depend on the position.
        for (const Vector3f& point : {Vector3f(10, 20, 0), Vector3f(12, 30, 0), Vector3f(-400, 900, 0)})
        {
            const Vector3f uv = matrix->MultiplyPoint3(point);
            EXPECT_FLOAT_EQ(0.0F, uv.x);
            EXPECT_FLOAT_EQ(0.0F, uv.y);
        }
    }
}

// Clipping relies on these settings together. Point filtering gives a hard edge without partly
// transparent pixels, clamping makes coordinates beyond the texture read the outer ring, and that
// ring has alpha 0 while the inner 2 x 2 texels have 255.
TEST_F(GUIStyleTest, TheClipTextureIsAPointFilteredClampedAlphaRingInTheGlobalSheet)
{
    Texture2D* texture = GUIStyle::GetGUIClipTexture();
    ASSERT_NE(nullptr, texture);
    // A second call returns the same texture; it is made once and shared.
    EXPECT_EQ(texture, GUIStyle::GetGUIClipTexture());
    EXPECT_EQ(static_cast<int>(kHideAndDontSave), texture->GetHideFlags());
    EXPECT_EQ(4, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    EXPECT_EQ(0, texture->GetFilterMode());
    EXPECT_EQ(1, texture->GetWrapMode());
    // Alpha8 holds one byte per texel, so y * 4 + x addresses a texel directly.
    const std::uint8_t* pixels = texture->GetRawImageData();
    ASSERT_NE(nullptr, pixels);
    for (int y = 0; y < 4; y++)
    {
        for (int x = 0; x < 4; x++)
        {
            const bool inner = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(inner ? 255 : 0, pixels[y * 4 + x]) << x << ", " << y;
        }
    }

    // Shaders find the clip texture by name in the global sheet. The entry also names the matrix
    // that SetGUIClipRect writes, which is how a new clip rect reaches shaders without touching a
    // material.
    const Facetlang::TexEnv* env = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault)
                                       ->GetTexEnv(Facetlang::FastPropertyName("_GUIClipTexture"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(texture->GetTextureID(), env->GetTextureID());
    EXPECT_EQ(3, env->GetTexGen());
    EXPECT_EQ(Facetlang::FastPropertyName("_GUIClipTextureMatrix"), env->GetMatrixName());
}

TEST_F(GUIStyleTest, TheBuiltinMaterialsAreHiddenClipShadersMadeOnce)
{
    // The image material and the text material are different objects, and repeated calls return
    // the same two.
    Torvu::Material* materials[] = {GUIStyle::GetGUIMaterial(), GUIStyle::GetGUITextMaterial()};
    ASSERT_NE(nullptr, materials[0]);
    ASSERT_NE(nullptr, materials[1]);
    EXPECT_NE(materials[0], materials[1]);
    EXPECT_EQ(materials[0], GUIStyle::GetGUIMaterial());
    EXPECT_EQ(materials[1], GUIStyle::GetGUITextMaterial());
    for (Torvu::Material* material : materials)
    {
        EXPECT_EQ(static_cast<int>(kHideAndDontSave), material->GetHideFlags());
        Shader* shader = material->GetShader();
        ASSERT_NE(nullptr, shader);
        ASSERT_NE(nullptr, shader->GetFacetlangShader());
        EXPECT_EQ("__GUI_SHADER_TEXTURECLIP", shader->GetFacetlangShader()->GetName());
        // One pass on two texture units; three through destination alpha on one.
        const Facetlang::IntShader& parsed = *shader->GetFacetlangShader();
        // The subshaders are alternatives for different hardware. The material's own pass count of
        // 1 below matches the first of them, so that is the one in use here.
        ASSERT_EQ(2, parsed.GetSubShaderCount());
        EXPECT_EQ(1, parsed.GetSubShader(0).GetPassCount());
        EXPECT_EQ(3, parsed.GetSubShader(1).GetPassCount());
        EXPECT_EQ(1, material->GetPassCount());
        EXPECT_TRUE(material->HasProperty(Torvu::Material::Name("_MainTex")));
    }
    // The text material must offer _Color in addition to the _MainTex that both materials have.
    EXPECT_TRUE(materials[1]->HasProperty(Torvu::Material::Name("_Color")));
    // Making a material also makes the clip texture.
    EXPECT_NE(nullptr, Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault)
                           ->GetTexEnv(Facetlang::FastPropertyName("_GUIClipTexture")));
}

TEST_F(GUIStyleTest, TheDefaultFontStandsInForAStyleWithoutOne)
{
    // A line spacing of 20 sets this font apart from the fixture's 11.6, so GetLineHeight shows
    // which font was really used.
    Font* other = Keep(MakeFont(20.0F));
    // An empty font reference makes the style fall back to the default font; nothing is copied
    // into the style by asking for its line height.
    style.m_Font = PPtr<Font>();
    GUIStyle::SetDefaultFont(other);
    EXPECT_EQ(other, GUIStyle::GetDefaultFont());
    EXPECT_EQ(other, style.GetCurrentFont());
    EXPECT_FLOAT_EQ(20.0F, style.GetLineHeight());

    // The default font is still set at this point, so this shows that a style's own font takes
    // precedence.
    style.m_Font = m_Font;
    EXPECT_EQ(m_Font, style.GetCurrentFont());
    EXPECT_FLOAT_EQ(11.6F, style.GetLineHeight());

    // No built-in resources here: none selects nothing.
    GUIStyle::SetDefaultFont(nullptr);
    EXPECT_EQ(nullptr, GUIStyle::GetDefaultFont());
}

// With neither a style font nor a default font, drawing text must end in a single warning and no
// crash.
TEST_F(GUIStyleTest, TextWithoutAnyFontWarnsAndDrawsNothing)
{
    style.m_Font = PPtr<Font>();
    // The generator is fetched directly with a null font, so that RenderText gets a valid
    // generator and the missing font is met there.
    TextMeshGenerator2* generator = TextMeshGenerator2::Get(Text("aa"), nullptr, 0, 0.0F, 16.0F);
    ASSERT_NE(nullptr, generator);
    LogCapture log;
    style.RenderText(Rectf(0, 0, 50, 20), *generator, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(1, log.CountExact("Couldn't load default font or font material!", kWarning)) << log.Dump();
    // The total count makes sure that nothing else is logged besides that one warning.
    EXPECT_EQ(1u, log.Count()) << log.Dump();
}

// ---------------------------------------------------------------------------
// State choice

namespace
{
// Bit i stands for entry i of the states array in the test below, so the order here and the order
// there must stay the same. A combination of bits lists the states that have a background.
enum StateBit
{
    kNormal = 1,
    kHover = 2,
    kActive = 4,
    kFocused = 8,
    kOnNormal = 16,
    kOnHover = 32,
    kOnActive = 64,
    kOnFocused = 128
};
} // namespace

// A state competes only if it has a background. Among the off states, active (which also needs
// hover) beats focused, focused beats hover, and normal is the fallback. With on set, the on
// states compete by the same order, then on-normal, and at last normal.
TEST_F(GUIStyleTest, AStateIsChosenOnlyWhenItHasABackground)
{
    GUIStyleState* states[] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                               &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    struct Case
    {
        const char* what;
        int backgrounds;
        bool hover, active, on, focus, enabled;
        int expected;
    };
    // After the backgrounds, the flags read hover, active, on, focus and enabled. Focus can choose
    // the hover state even when the mouse is elsewhere: with only kHover set and hover false, a
    // focused control still gets kHover. A disabled GUI drops these candidates and leaves
    // on-normal or normal.
    const Case cases[] = {
        {"hover without a background draws normal", kNormal, true, false, false, false, true, kNormal},
        {"hover", kNormal | kHover, true, false, false, false, true, kHover},
        {"not hovered", kNormal | kHover, false, false, false, false, true, kNormal},
        {"focused without a background falls to hover", kHover, false, false, false, true, true, kHover},
        {"focused", kHover | kFocused, true, false, false, true, true, kFocused},
        {"focus with neither focused nor hover", kNormal, true, false, false, true, true, kNormal},
        {"active and hovered", kHover | kActive, true, true, false, false, true, kActive},
        {"active beats focused", kActive | kFocused, true, true, false, true, true, kActive},
        {"active without hover", kHover | kActive, false, true, false, false, true, kNormal},
        {"active without a background keeps hover", kHover, true, true, false, false, true, kHover},
        {"disabled drops the candidate", kHover | kActive | kFocused, true, true, false, true, false, kNormal},
        {"on and hovered", kOnNormal | kOnHover | kHover, true, false, true, false, true, kOnHover},
        {"on focused", kOnFocused | kOnNormal, false, false, true, true, true, kOnFocused},
        {"on focused falls to on-hover", kOnHover, false, false, true, true, true, kOnHover},
        {"on and active", kOnActive | kOnHover, true, true, true, false, true, kOnActive},
        {"on without candidates draws on-normal", kOnNormal | kNormal, false, false, true, false, true, kOnNormal},
        {"on, disabled", kOnNormal | kOnHover, true, false, true, false, false, kOnNormal},
        {"on, disabled, no on-normal", kOnHover | kNormal, true, false, true, false, false, kNormal},
        {"on ignores the off states", kHover | kNormal, true, false, true, false, true, kNormal},
        {"no backgrounds at all", 0, true, true, true, true, true, kNormal},
    };
    Texture2D* background = Keep(MakeImage(4, 4));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 8; i++)
        {
            // Bit i decides about state i: for kNormal | kHover, which is 3, states 0 and 1 get
            // the background and the others get none.
            states[i]->m_Background = (c.backgrounds & (1 << i)) != 0 ? background : nullptr;
            // A text colour alone never makes a state chosen.
            states[i]->m_TextColor = ColorRGBAf(static_cast<float>(i) / 8.0F, 0, 0, 1);
        }
        GUIStyle::SetEnabled(c.enabled);
        const GUIStyleState* chosen = style.GetGuiStyleState(c.hover, c.active, c.on, c.focus);
        // Looks up the chosen state by address, not by content. If the pointer is not one of the
        // eight, index ends at 8 and 1 << 8 = 256 equals no expected value, so the check fails.
        int index = 0;
        while (index < 8 && states[index] != chosen)
            index++;
        EXPECT_EQ(c.expected, 1 << index);
    }
}

// ---------------------------------------------------------------------------
// Measuring

TEST_F(GUIStyleTest, CalcSizeCombinesTextImageAndPadding)
{
    // The edges are left, right, top and bottom, so padding adds 2 + 3 = 5 to a width and 4 + 5 =
    // 9 to a height.
    style.m_Padding = RectOffset{2, 3, 4, 5};
    struct Case
    {
        const char* what;
        const char* text;
        bool image;
        int position;
        float fixedWidth, fixedHeight;
        Vector2f expected;
    };
    // Text "aa" is 20 x 12, the image 16 x 8, line spacing 11.6.
    const Case cases[] = {
        {"empty content: one line of the font", "", false, 0, 0, 0, {5, 20.6F}},
        {"text", "aa", false, 0, 0, 0, {25, 21}},
        {"image left of the text", "aa", true, 0, 0, 0, {41, 21}},
        {"image above the text", "aa", true, 1, 0, 0, {25, 29}},
        {"image only", "aa", true, 2, 0, 0, {21, 17}},
        {"text only", "aa", true, 3, 0, 0, {25, 21}},
        {"image only without an image", "aa", false, 2, 0, 0, {5, 9}},
        {"fixed width, measured height", "aa", true, 1, 50, 0, {50, 29}},
        {"fixed height, measured width", "aa", false, 0, 0, 30, {25, 30}},
        {"both fixed: no padding", "aa", true, 0, 50, 30, {50, 30}},
        {"unknown position", "aa", true, 7, 0, 0, {5, 9}},
    };
    // Beside the text the widths add up, 16 + 20 + 5 = 41, and the taller part sets the height, 12
    // + 9 = 21. With the image above, the heights add up, 8 + 12 + 9 = 29, and the wider part sets
    // the width. Empty content still reserves one line, 11.6 + 9 = 20.6. A fixed side replaces the
    // measured one with its padding, and an unknown position leaves the padding alone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        style.m_ImagePosition = c.position;
        style.m_FixedWidth = c.fixedWidth;
        style.m_FixedHeight = c.fixedHeight;
        const Vector2f size = style.CalcSize(Text(c.text), c.image ? m_Image : nullptr);
        EXPECT_FLOAT_EQ(c.expected.x, size.x);
        EXPECT_FLOAT_EQ(c.expected.y, size.y);
    }
}

// Height depends on width only through wrapping: the padding, and an image to the left, are taken
// off the given width before the text is laid out.
TEST_F(GUIStyleTest, CalcHeightWrapsAtTheGivenWidth)
{
    style.m_Padding = RectOffset{2, 3, 4, 5};
    struct Case
    {
        const char* what;
        bool wrap;
        bool image;
        int position;
        float width;
        float fixedHeight;
        float expected;
    };
    // "aa aa aa": 70 wide on one line, three lines of 12 within 30 pixels.
    const Case cases[] = {
        {"one line", false, false, 3, 35, 0, 21},
        {"wrapped into three lines", true, false, 3, 35, 0, 45},
        {"wrapped beside a 16 pixel image", true, true, 0, 55, 0, 45},
        {"image above wrapped text", true, true, 1, 35, 0, 53},
        {"image only has no text layout", true, true, 2, 35, 0, 17},
        {"fixed height", true, true, 1, 35, 40, 40},
    };
    // A width of 35 leaves 30 for the text. "aa aa" needs 45, so each word takes a line: 3 * 12 +
    // 9 = 45. Beside the image, 55 - 5 - 16 = 34 is still too narrow for two words. With the image
    // above, its 8 pixels are added, giving 53. A fixed height is returned as it is, without
    // padding.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        style.m_WordWrap = c.wrap;
        style.m_ImagePosition = c.position;
        style.m_FixedHeight = c.fixedHeight;
        EXPECT_FLOAT_EQ(c.expected, style.CalcHeight(Text("aa aa aa"), c.image ? m_Image : nullptr, c.width));
    }
}

// The minimum is how far a layout may squeeze the control. Only wrapped text can give way, down to
// 32 pixels or its own width if that is smaller; an image keeps its full width.
TEST_F(GUIStyleTest, CalcMinMaxWidthLetsWrappedTextShrinkTo32Pixels)
{
    style.m_Padding = RectOffset{2, 3, 4, 5};
    // At 40 pixels this image is wider than "aa" with its 20, so with the image above the text the
    // image decides the width.
    Texture2D* wide = Keep(MakeImage(40, 8));
    struct Case
    {
        const char* what;
        const char* text;
        bool wrap;
        Texture* image;
        int position;
        float fixedWidth;
        float min, max;
    };
    // The long text is 70 wide, so its maximum is 70 + 5 = 75 and its wrapped minimum 32 + 5 = 37.
    // A single "a" is 10 wide, below the limit, and gives 15 for both. A fixed width sets both
    // results and takes no padding.
    const Case cases[] = {
        {"one line", "aa aa aa", false, nullptr, 0, 0, 75, 75},
        {"wrapped: at most 32", "aa aa aa", true, nullptr, 0, 0, 37, 75},
        {"wrapped text narrower than 32", "a", true, nullptr, 0, 0, 15, 15},
        {"image left adds its width", "aa", false, m_Image, 0, 0, 41, 41},
        {"image above: the wider", "aa", false, wide, 1, 0, 45, 45},
        {"image above narrower than the text", "aa", false, m_Image, 1, 0, 25, 25},
        {"image only", "aa aa aa", true, wide, 2, 0, 45, 45},
        {"text only ignores the image", "aa", false, wide, 3, 0, 25, 25},
        {"fixed width without padding", "aa aa aa", true, wide, 0, 50, 50, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        style.m_WordWrap = c.wrap;
        style.m_ImagePosition = c.position;
        style.m_FixedWidth = c.fixedWidth;
        // Neither result can be -1, so an output that is left unwritten fails the comparison.
        float minimum = -1;
        float maximum = -1;
        style.CalcMinMaxWidth(Text(c.text), c.image, &minimum, &maximum);
        EXPECT_FLOAT_EQ(c.min, minimum);
        EXPECT_FLOAT_EQ(c.max, maximum);
    }
}

// The wrap width has to match the room the text gets when it is placed. It therefore depends on
// word wrap, the padding, the image position and the size at which the image is drawn.
TEST_F(GUIStyleTest, TheGeneratorWrapsAtTheContentWidthLessTheScaledImage)
{
    style.m_Padding = RectOffset{2, 3, 4, 5};
    const UTF16String text = Text("aa aa");
    // Less the padding, the content is 45 - 5 = 40 wide and 29 - 9 = 20 high.
    const Rectf rect(0, 0, 45, 29);

    // Without word wrap the width is 0, meaning no wrapping, whatever image is given.
    EXPECT_EQ(0.0F, style.GetGenerator(rect, text, m_Image)->GetWrapWidth());
    style.m_WordWrap = true;
    EXPECT_EQ(40.0F, style.GetGenerator(rect, text, nullptr)->GetWrapWidth());
    // The 16 x 8 image fits the content height of 20, so it is not scaled and takes its full 16
    // pixels.
    EXPECT_EQ(40.0F - 16.0F, style.GetGenerator(rect, text, m_Image)->GetWrapWidth());
    // Content 40 x 20 and an image of 30 x 40: scale 0.5, 15 pixels.
    Texture2D* tall = Keep(MakeImage(30, 40));
    EXPECT_EQ(40.0F - 15.0F, style.GetGenerator(rect, text, tall)->GetWrapWidth());
    // An image above the text takes no width away, so the full 40 are available again.
    style.m_ImagePosition = 1;
    EXPECT_EQ(40.0F, style.GetGenerator(rect, text, m_Image)->GetWrapWidth());
    // An image-only style has no text layout at all, and callers must be ready for the null.
    style.m_ImagePosition = 2;
    EXPECT_EQ(nullptr, style.GetGenerator(rect, text, m_Image));
    // Without a layout the cursor queries have nothing to say.
    EXPECT_EQ(0, style.GetCursorStringIndex(rect, text, m_Image, Vector2f(30, 10)));
    EXPECT_EQ(Vector2f(0, 0), style.GetCursorPixelPosition(rect, text, m_Image, 3));
}

// Both queries start from the content rect moved by the content offset: (10, 20) plus the padding
// (2, 4) plus the offset (1, 2) gives (13, 26). The pixel query adds the cursor's place in the
// layout to this, and the index query subtracts it from the given point.
TEST_F(GUIStyleTest, CursorQueriesWorkInTheContentRectMovedByTheContentOffset)
{
    style.m_Padding = RectOffset{2, 3, 4, 5};
    style.m_ContentOffset = Vector2f(1, 2);
    const Rectf rect(10, 20, 100, 50);
    const UTF16String text = Text("aa\naa");
    EXPECT_EQ(Vector2f(23, 26), style.GetCursorPixelPosition(rect, text, nullptr, 1));
    // The line break is index 2, so index 5 is the end of the second line: two advances give x 13
    // + 20 = 33, and one layout line gives y 26 + 12 = 38.
    EXPECT_EQ(Vector2f(33, 38), style.GetCursorPixelPosition(rect, text, nullptr, 5));
    EXPECT_EQ(1, style.GetCursorStringIndex(rect, text, nullptr, Vector2f(24, 30)));
    // The point is 9 across and 14 down from the origin, so it falls on the second line, which
    // starts at index 3. The nearest boundary is the one at 10, after one letter, hence 4.
    EXPECT_EQ(4, style.GetCursorStringIndex(rect, text, nullptr, Vector2f(22, 40)));
    // Below the last line: the end.
    EXPECT_EQ(5, style.GetCursorStringIndex(rect, text, nullptr, Vector2f(60, 60)));
}

// ---------------------------------------------------------------------------
// Placement

TEST_F(GUIStyleTest, ContentIsPlacedByImagePositionAndAnchor)
{
    // Wider than the 95 pixels of content, so the cases that use it have to scale the image down.
    Texture2D* big = Keep(MakeImage(100, 40));
    struct Case
    {
        const char* what;
        Rectf rect;
        RectOffset padding;
        const char* text;
        Texture* image;
        int position;
        int alignment;
        Vector2f offset;
        Rectf textRect;
        Rectf imageRect;
    };
    const RectOffset padding{2, 3, 4, 5};
    // The case with negative halves uses no padding, so that its centre falls exactly on a
    // negative half.
    const RectOffset none{0, 0, 0, 0};
    // The rect (10, 20, 100, 50) has the content (12, 24, 95, 41); "aa" is 20 x 12.
    const Rectf rect(10, 20, 100, 50);
    // Anchors count in rows of three, so 1 is upper centre, 4 the middle and 8 lower right.
    // Centring gives 12 + (95 - 20) / 2 = 49.5, rounded to 50; in the negative case -41 + (61 -
    // 20) / 2 = -20.5 becomes -21. Beside text the 100 x 40 image has 95 - 20 = 75 pixels of room,
    // so it shrinks to 75 x 30, and the text starts one pixel after it, at 88, centred on its
    // height.
    const Case cases[] = {
        {"text, upper left", rect, padding, "aa", nullptr, 3, 0, {0, 0}, {12, 24, 20, 12}, {}},
        {"text, middle centre rounds halves up", rect, padding, "aa", nullptr, 3, 4, {0, 0}, {50, 39, 20, 12}, {}},
        {"text, lower right", rect, padding, "aa", nullptr, 3, 8, {0, 0}, {87, 53, 20, 12}, {}},
        {"anchor out of range is upper left", rect, padding, "aa", nullptr, 3, 12, {0, 0}, {12, 24, 20, 12}, {}},
        {"content offset", rect, padding, "aa", nullptr, 3, 0, {3, -2}, {15, 22, 20, 12}, {}},
        {"negative halves round away from zero",
         Rectf(-41, 0, 61, 12),
         none,
         "aa",
         nullptr,
         3,
         1,
         {0, 0},
         {-21, 0, 20, 12},
         {}},
        {"image left of the text", rect, padding, "aa", m_Image, 0, 0, {0, 0}, {29, 24, 20, 12}, {12, 26, 16, 8}},
        {"image left, scaled to the room beside the text",
         rect,
         padding,
         "aa",
         big,
         0,
         0,
         {0, 0},
         {88, 33, 20, 12},
         {12, 24, 75, 30}},
        {"image above the text", rect, padding, "aa", m_Image, 1, 0, {0, 0}, {12, 32, 20, 12}, {14, 24, 16, 8}},
        {"image above, centred", rect, padding, "aa", m_Image, 1, 4, {0, 0}, {50, 43, 20, 12}, {52, 35, 16, 8}},
        {"image only, scaled into the content", rect, padding, "aa", big, 2, 0, {0, 0}, {}, {12, 24, 95, 38}},
        {"text only ignores the image", rect, padding, "aa", m_Image, 3, 0, {0, 0}, {12, 24, 20, 12}, {}},
        {"image left without text", rect, padding, "", m_Image, 0, 0, {0, 0}, {}, {12, 24, 16, 8}},
        {"empty text places nothing", rect, padding, "", nullptr, 3, 4, {0, 0}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        style.m_Padding = c.padding;
        style.m_ImagePosition = c.position;
        style.m_Alignment = c.alignment;
        style.m_ContentOffset = c.offset;
        const GUIStyleTestAccess::Content placed = GUIStyleTestAccess::Place(style, c.rect, Text(c.text), c.image);
        ExpectRect(c.textRect, placed.textRect);
        ExpectRect(c.imageRect, placed.imageRect);
        // m_Clipping is not touched in this test, and none of the placements asks for a clip.
        EXPECT_FALSE(placed.clips);
    }
}

// A narrower clip rect is requested only if clipping is on and the content is larger than its
// rect. It is the content rect, cut down to the clip rect already in force.
TEST_F(GUIStyleTest, OnlyOverflowingContentIsClippedToTheContentRectWithinTheClipRect)
{
    // outerClip is the GUI-wide clip rect in force during the placement. clipRect is the expected
    // result and is compared only where clips is true.
    struct Case
    {
        const char* what;
        int clipping;
        Rectf rect;
        Vector2f offset;
        Rectf outerClip;
        bool clips;
        Rectf clipRect;
    };
    // "aa" is 20 x 12.
    const Case cases[] = {
        {"fits", 1, Rectf(10, 20, 20, 12), {0, 0}, Rectf(0, 0, 480, 320), false, {}},
        {"overflows with clipping off", 0, Rectf(10, 20, 15, 30), {0, 0}, Rectf(0, 0, 480, 320), false, {}},
        {"too wide", 1, Rectf(10, 20, 15, 30), {0, 0}, Rectf(0, 0, 480, 320), true, Rectf(10, 20, 15, 30)},
        {"too low", 1, Rectf(10, 20, 30, 11), {0, 0}, Rectf(0, 0, 480, 320), true, Rectf(10, 20, 30, 11)},
        {"cut by the enclosing clip", 1, Rectf(10, 20, 15, 30), {0, 0}, Rectf(0, 0, 18, 25), true, Rectf(10, 20, 8, 5)},
        {"moved by the content offset",
         1,
         Rectf(10, 20, 15, 30),
         {3, 4},
         Rectf(0, 0, 480, 320),
         true,
         Rectf(13, 24, 15, 30)},
    };
    // In the first case the rect is exactly as large as the text, 20 x 12, and that counts as
    // fitting. For the enclosing clip, content from (10, 20) meets a clip that ends at (18, 25),
    // leaving 8 x 5. The content offset moves the clip along with the text, from (10, 20) to (13,
    // 24).
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        style.m_ImagePosition = 3;
        style.m_Clipping = c.clipping;
        style.m_ContentOffset = c.offset;
        GUIStyle::SetGUIClipRect(c.outerClip);
        const GUIStyleTestAccess::Content placed = GUIStyleTestAccess::Place(style, c.rect, Text("aa"), nullptr);
        EXPECT_EQ(c.clips, placed.clips);
        if (c.clips)
            ExpectRect(c.clipRect, placed.clipRect);
    }
}

// An empty selection gives a bar one pixel wide at the cursor. Otherwise there is a first row
// running to the right edge, a full-width block for the lines between, and a last row up to the
// end position.
TEST_F(GUIStyleTest, SelectionsCoverTheirLinesAndNothingPastALeftEdgeEnd)
{
    // Cursor positions of "aa\naa\naa" in the rect (5, 7, 100, 50): lines 12
    // apart; the selection rows are the font's line spacing (11.6) tall.
    const Rectf rect(5, 7, 100, 50);
    // The line breaks are indices 2 and 5, so the lines start at 0, 3 and 6.
    const UTF16String text = Text("aa\naa\naa");
    struct Case
    {
        const char* what;
        int cursor, select;
        std::vector<Rectf> rects;
    };
    // Index 4 is one letter into the second line: x 5 + 10 = 15, y 7 + 12 = 19. From 1 to 2 the
    // row covers the 10 pixels between the positions plus 1. Over three lines the middle block
    // starts where the first row ends, 7 + 11.6 = 18.6, and reaches the third line at 31, so it is
    // 12.4 high and leaves no gap. Index 6 is at the left edge of its line, so that line gets no
    // row.
    const Case cases[] = {
        {"cursor", 4, 4, {Rectf(15, 19, 1, 11.6F)}},
        {"one line", 1, 2, {Rectf(15, 7, 11, 11.6F)}},
        {"reversed", 2, 1, {Rectf(15, 7, 11, 11.6F)}},
        {"three lines", 1, 7, {Rectf(15, 7, 90, 11.6F), Rectf(5, 18.6F, 100, 12.4F), Rectf(5, 31, 11, 11.6F)}},
        {"ending at the left edge of a later line", 1, 6, {Rectf(15, 7, 90, 11.6F), Rectf(5, 18.6F, 100, 12.4F)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const GUIStyleTestAccess::Selection placed = GUIStyleTestAccess::Select(style, rect, text, c.cursor, c.select);
        EXPECT_FALSE(placed.clips);
        // Stops here on a wrong count, because the loop below indexes both lists by the expected
        // one.
        ASSERT_EQ(c.rects.size(), placed.rects.size());
        for (size_t i = 0; i < c.rects.size(); i++)
            ExpectRect(c.rects[i], placed.rects[i]);
    }

    style.m_Clipping = 1;
    style.m_ContentOffset = Vector2f(1, 2);
    GUIStyle::SetGUIClipRect(Rectf(0, 0, 50, 20));
    const GUIStyleTestAccess::Selection clipped = GUIStyleTestAccess::Select(style, rect, text, 1, 7);
    EXPECT_TRUE(clipped.clips);
    // The size comes from cutting the rect at the clip before the offset is applied: 50 - 5 = 45
    // and 20 - 7 = 13. The offset then moves the result from (5, 7) to (6, 9). The first row below
    // thus starts at 16 and ends at 6 + 45 = 51, which makes it 35 wide.
    ExpectRect(Rectf(6, 9, 45, 13), clipped.clipRect);
    // The clipped content's right edge ends the first row.
    ExpectRect(Rectf(16, 9, 35, 11.6F), clipped.rects.at(0));
}

// Placing a selection has a lasting effect on a style without a font: the default font is stored
// in m_Font, and a later change of the default no longer reaches that style.
TEST_F(GUIStyleTest, ASelectionWithoutAFontTakesTheDefaultFont)
{
    // Its line spacing of 20 shows in the height of the cursor bar, which proves that the default
    // font was used for measuring too.
    Font* other = Keep(MakeFont(20.0F));
    GUIStyle::SetDefaultFont(other);
    style.m_Font = PPtr<Font>();
    const GUIStyleTestAccess::Selection placed =
        GUIStyleTestAccess::Select(style, Rectf(0, 0, 100, 50), Text("aa"), 1, 1);
    EXPECT_EQ(other, static_cast<Font*>(style.m_Font));
    ASSERT_EQ(1u, placed.rects.size());
    ExpectRect(Rectf(10, 0, 1, 20), placed.rects[0]);
}

} // namespace gui_style_tests
