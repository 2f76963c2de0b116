/*
 * Tests the named values of a PropertySheet, the defaults a PropertyInfoSheet turns into a sheet,
 * and the texture placement kept by a TexEnv. Values are looked up by FastPropertyName, whose
 * index is the same for equal texts. Sheets hold their own TexEnv objects, so copying or merging
 * must not make two sheets share one. A TexEnv keeps its placement and the matrix built from it in
 * step.
 */
#include <gtest/gtest.h>

#include <memory>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertyInfoSheet.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"

namespace property_sheet_tests
{
using namespace Facetlang;

namespace
{
FastPropertyName Name(const char* text)
{
    return FastPropertyName(text);
}

// The same text gives the same index, whatever was interned in between. An unset name and an index
// far past the table both give the noninit text.
TEST(FastPropertyName, InternsEachTextOnce)
{
    const FastPropertyName first("_SheetMainTex");
    const FastPropertyName second("_SheetColor");
    const FastPropertyName again("_SheetMainTex");
    EXPECT_NE(first.index, second.index);
    EXPECT_EQ(first.index, again.index);
    EXPECT_STREQ("_SheetColor", second.GetName());

    FastPropertyName unset;
    EXPECT_STREQ("<noninit>", unset.GetName());
    unset.index = 1 << 30;
    EXPECT_STREQ("<noninit>", unset.GetName());
}

// Only indices 0 to 3 name a component; 4 and -1 leave the vector as it was. A vector not yet set
// counts as all zeros, so index 2 with value 5 makes (0, 0, 5, 0).
TEST(PropertySheet, SetVectorIndexedStartsMissingVectorsAtZero)
{
    struct Case
    {
        bool existing;
        int index;
        Vector4f expected;
    };
    const Case cases[] = {
        {false, 2, Vector4f(0, 0, 5, 0)}, {true, 0, Vector4f(5, 1, 1, 1)},  {true, 3, Vector4f(1, 1, 1, 5)},
        {true, 4, Vector4f(1, 1, 1, 1)},  {true, -1, Vector4f(1, 1, 1, 1)},
    };
    for (const Case& c : cases)
    {
        PropertySheet sheet;
        if (c.existing)
            sheet.SetVector(Name("_Tint"), 1, 1, 1, 1);
        sheet.SetVectorIndexed(Name("_Tint"), c.index, 5);
        EXPECT_EQ(c.expected, sheet.GetVector(Name("_Tint"))) << c.index;
    }
}

// The constructor takes its values row by row, so Get(1, 1) is 6. Rows can also be read as vectors
// under the matrix name plus the row number, such as _SheetProj_3 for the last.
TEST(PropertySheet, MatricesAreStoredWithTheirRows)
{
    const Matrix4x4f matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    PropertySheet sheet;
    sheet.SetMatrix(Name("_SheetProj"), matrix);
    ASSERT_NE(nullptr, sheet.GetMatrix(Name("_SheetProj")));
    EXPECT_EQ(6.0F, sheet.GetMatrix(Name("_SheetProj"))->Get(1, 1));
    EXPECT_EQ(Vector4f(1, 2, 3, 4), sheet.GetVector(Name("_SheetProj_0")));
    EXPECT_EQ(Vector4f(13, 14, 15, 16), sheet.GetVector(Name("_SheetProj_3")));
    EXPECT_TRUE(sheet.HasProperty(Name("_SheetProj")));
    EXPECT_EQ(nullptr, sheet.GetMatrix(Name("_SheetOther")));
    EXPECT_FALSE(sheet.HasProperty(Name("_SheetOther")));
}

// The result has the names of the first sheet. A float missing in the second blends towards 0: 4 +
// (0 - 4) * 0.25 = 3. _Blend gives 0 + 8 * 0.25 = 2, and _OnlyInB is left out.
TEST(PropertySheet, LerpBlendsFloatsAndVectorsOfTheFirstSheet)
{
    PropertySheet a, b, result;
    a.SetFloat(Name("_Blend"), 0);
    b.SetFloat(Name("_Blend"), 8);
    a.SetFloat(Name("_OnlyInA"), 4);
    a.SetVector(Name("_Tint"), 0, 4, 8, 0);
    b.SetVector(Name("_Tint"), 4, 0, 8, 4);
    b.SetFloat(Name("_OnlyInB"), 1);
    result.LerpProperties(a, b, 0.25F);
    EXPECT_EQ(2.0F, result.GetFloat(Name("_Blend")));
    EXPECT_EQ(3.0F, result.GetFloat(Name("_OnlyInA")));
    EXPECT_EQ(Vector4f(1, 3, 8, 1), result.GetVector(Name("_Tint")));
    EXPECT_EQ(nullptr, result.FindFloat(Name("_OnlyInB")));
}

// The flag matters only for names both sheets have; _New arrives either way. Texture environments
// follow the same rule as floats: scale 3 when overwriting, else 2.
TEST(PropertySheet, AddSheetOverwritesOnlyWhenAsked)
{
    for (bool overwrite : {false, true})
    {
        PropertySheet mine, theirs;
        mine.SetFloat(Name("_Shared"), 1);
        theirs.SetFloat(Name("_Shared"), 2);
        theirs.SetFloat(Name("_New"), 3);
        mine.GetOrCreateTexEnvProperty(Name("_Tex")).SetTextureScale(2, 2);
        theirs.GetOrCreateTexEnvProperty(Name("_Tex")).SetTextureScale(3, 3);
        mine.AddSheet(theirs, overwrite);
        EXPECT_EQ(overwrite ? 2.0F : 1.0F, mine.GetFloat(Name("_Shared")));
        EXPECT_EQ(3.0F, mine.GetFloat(Name("_New")));
        TexEnv* texEnv = mine.GetTexEnv(Name("_Tex"));
        ASSERT_NE(nullptr, texEnv);
        EXPECT_EQ(overwrite ? 3.0F : 2.0F, texEnv->GetTextureScaleX());
        // Copies, never shared.
        EXPECT_NE(theirs.GetTexEnv(Name("_Tex")), texEnv);
    }
}

// Changing the offset through the copy must leave the original at 0.5, which fails if the copy
// takes over the TexEnv pointer instead of making its own object.
TEST(PropertySheet, CopiesOwnTheirTextureEnvironments)
{
    PropertySheet original;
    original.SetFloat(Name("_Gloss"), 0.5F);
    original.GetOrCreateTexEnvProperty(Name("_Tex")).SetTextureOffset(0.5F, 0);
    PropertySheet copy(original);
    copy.SetTextureOffset(Name("_Tex"), 0.25F, 0);
    EXPECT_EQ(0.5F, copy.GetFloat(Name("_Gloss")));
    EXPECT_EQ(0.5F, original.GetTexEnv(Name("_Tex"))->GetTextureOffsetX());
    EXPECT_EQ(0.25F, copy.GetTexEnv(Name("_Tex"))->GetTextureOffsetX());
    EXPECT_NE(original.GetTexEnv(Name("_Tex"))->GetInstanceNumber(), copy.GetTexEnv(Name("_Tex"))->GetInstanceNumber());
}

// Each declared property appears in the made sheet with its default. A texture property starts
// with no texture but keeps the default texture's name, and a rectangle texture also gets a
// _TexelSize vector, (1, 1, 0, 0) while no texture is set.
TEST(PropertyInfoSheet, MakeSheetTakesEveryDeclaredDefault)
{
    const float color[4] = {1, 0.5F, 0, 1};
    PropertyInfoSheet info;
    info.AddColorProperty(Name("_Color"), "Color", color);
    info.AddFloatProperty(Name("_Gloss"), "Gloss", 0.25F);
    info.AddRangeProperty(Name("_Cutoff"), "Cutoff", 0.5F, 0, 1);
    TexEnvProperty declaration;
    declaration.declaredDimension = declaration.dimension = kTexDimCUBE;
    declaration.texGen = kTexGenCubeReflect;
    declaration.defaultTextureName = Name("_SheetSky");
    info.AddTexEnvProperty(Name("_Cube"), "Cube", declaration);
    TexEnvProperty rect;
    rect.declaredDimension = rect.dimension = kTexDimRect;
    info.AddTexEnvProperty(Name("_Rect"), "Rect", rect);

    std::unique_ptr<PropertySheet> sheet(info.MakeSheet());
    EXPECT_EQ(Vector4f(1, 0.5F, 0, 1), sheet->GetVector(Name("_Color")));
    EXPECT_EQ(0.25F, sheet->GetFloat(Name("_Gloss")));
    EXPECT_EQ(0.5F, sheet->GetFloat(Name("_Cutoff")));
    const TexEnv* cube = sheet->GetTexEnv(Name("_Cube"));
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(kTexDimCUBE, cube->GetDeclaredDimension());
    EXPECT_EQ(kTexGenCubeReflect, cube->GetTexGen());
    EXPECT_EQ(Name("_SheetSky"), cube->GetDefaultTextureName());
    EXPECT_FALSE(cube->HasTexture());
    EXPECT_EQ(Vector4f(1, 1, 0, 0), sheet->GetVector(Name("_Rect_TexelSize")));
    EXPECT_NE(nullptr, sheet->GetTexEnvsMap().at(Name("_Rect")).texelSize);
}

// --- Texture environments on their own

TEST(TexEnv, PlacementNearTheIdentityKeepsTheIdentityFlag)
{
    struct Case
    {
        float scaleX, scaleY, offsetX, offsetY;
        bool identity;
    };
    // Values about half a millionth from the identity are snapped to it, so the getters return
    // exactly 1 and 0. As a float, 1.0000005F is still distinct from 1, so without snapping the
    // exact comparison would fail.
    const Case cases[] = {
        {1.0000005F, 1, 0, 0, true},
        {1, 0.9999995F, 0.0000005F, 0, true},
        {2, 2, 0, 0, false},
        {1, 1, 0.5F, 0, false},
    };
    for (const Case& c : cases)
    {
        TexEnv texEnv;
        texEnv.SetTextureScale(c.scaleX, c.scaleY);
        texEnv.SetTextureOffset(c.offsetX, c.offsetY);
        EXPECT_EQ(c.identity, texEnv.IsIdentity()) << c.scaleX << " " << c.offsetX;
        if (c.identity)
        {
            EXPECT_EQ(1.0F, texEnv.GetTextureScaleX());
            EXPECT_EQ(1.0F, texEnv.GetTextureScaleY());
            EXPECT_EQ(0.0F, texEnv.GetTextureOffsetX());
        }
        EXPECT_EQ(texEnv.GetTextureScaleX(), texEnv.GetMatrix().Get(0, 0));
        EXPECT_EQ(texEnv.GetTextureOffsetX(), texEnv.GetMatrix().Get(0, 3));
    }
}

// The matrix is the rotation times the scale and offset matrix. At 90 degrees the first row
// becomes the old second, (0, 1) with offset 0.25, and the second the old first negated, (-2, 0)
// with offset -0.5.
TEST(TexEnv, RotationTurnsTheScaledMatrix)
{
    TexEnv texEnv;
    texEnv.SetTextureScale(2, 1);
    texEnv.SetTextureOffset(0.5F, 0.25F);
    for (int repeat = 0; repeat < 2; repeat++)
    {
        // Rotating again by the same angle gives the same matrix.
        texEnv.SetTextureRotation(90);
        const Matrix4x4f& m = texEnv.GetMatrix();
        EXPECT_NEAR(0.0F, m.Get(0, 0), 1e-6F);
        EXPECT_NEAR(1.0F, m.Get(0, 1), 1e-6F);
        EXPECT_NEAR(-2.0F, m.Get(1, 0), 1e-6F);
        EXPECT_NEAR(0.0F, m.Get(1, 1), 1e-6F);
        // R x S: the offset turns with the rest.
        EXPECT_NEAR(0.25F, m.Get(0, 3), 1e-6F);
        EXPECT_NEAR(-0.5F, m.Get(1, 3), 1e-6F);
        EXPECT_FALSE(texEnv.IsIdentity());
    }
    texEnv.ClearMatrix();
    EXPECT_TRUE(texEnv.IsIdentity());
    EXPECT_EQ(Matrix4x4f().Get(0, 1), texEnv.GetMatrix().Get(0, 1));
    EXPECT_EQ(0.0F, texEnv.GetRotation());
}

TEST(TexEnv, ChangesGrowTheChangeCounter)
{
    TexEnv texEnv;
    int last = texEnv.GetChangeCount();
    // Also moves last on to the current count, so each check covers only the change just before
    // it.
    auto changed = [&]()
    {
        const bool grew = texEnv.GetChangeCount() > last;
        last = texEnv.GetChangeCount();
        return grew;
    };
    texEnv.SetTextureScale(2, 2);
    EXPECT_TRUE(changed());
    texEnv.SetTexGen(kTexGenSphereMap);
    EXPECT_TRUE(changed());
    // Index 2 is the x offset, seen in the matrix at row 0, column 3.
    texEnv.SetTextureScaleAndOffsetIndexed(2, 0.5F);
    EXPECT_TRUE(changed());
    EXPECT_EQ(0.5F, texEnv.GetMatrix().Get(0, 3));
    // Reset grows the counter too instead of restarting it, so whoever holds an old count notices.
    texEnv.Reset();
    EXPECT_TRUE(changed());
    EXPECT_EQ(kTexDimAny, texEnv.GetDeclaredDimension());
    EXPECT_TRUE(texEnv.IsIdentity());
}
} // namespace

} // namespace property_sheet_tests
