/*
 * Checks interned property names and the float and vector values built on them. A value is either
 * a constant or a reference by name, and a reference is looked up in the current shader's
 * properties each time it is read. CurrentShaderProperties supplies those properties for the
 * length of a scope.
 */
#include <gtest/gtest.h>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/FloatVal.h"
#include "External/facetlang/Library/Vec4.h"
#include "Tests/External/facetlang/CurrentShaderProperties.h"

#include <string>

namespace facetlang_values_tests
{
using namespace Facetlang;

namespace
{
TEST(FastPropertyName, InternsEachTextOnce)
{
    FastPropertyName mainTex("_ValuesMainTex");
    FastPropertyName color("_ValuesColor");
    FastPropertyName again("_ValuesMainTex");

    EXPECT_NE(mainTex, color);
    EXPECT_EQ(mainTex, again);
    // Indices are handed out in order, so the two names are neighbours; this needs both texts to
    // be new to the table.
    EXPECT_EQ(mainTex.index + 1, color.index);
    EXPECT_STREQ("_ValuesColor", color.GetName());
}

TEST(FastPropertyName, UnsetOrUnknownIndexHasNoName)
{
    EXPECT_STREQ("<noninit>", FastPropertyName().GetName());
    FastPropertyName beyond;
    // An index far past the table is answered with the placeholder text, just like an unset one.
    beyond.index = 1 << 20;
    EXPECT_STREQ("<noninit>", beyond.GetName());
}

TEST(FastPropertyName, CleanupStartsTheTableAgain)
{
    FastPropertyName before("_ValuesBefore");
    // Names made earlier lose their text and numbering restarts at 0, so an old index must not be
    // used once new names are added: it could then stand for a different name.
    CleanupFastPropertyNames();
    EXPECT_STREQ("<noninit>", before.GetName());

    FastPropertyName first("_ValuesAfter");
    EXPECT_EQ(0, first.index);
    EXPECT_STREQ("_ValuesAfter", first.GetName());
}

TEST(FloatVal, ReferenceFollowsTheCurrentShader)
{
    FloatVal constant(0.25F);
    FloatVal reference;
    reference.SetVar(FastPropertyName("_ValuesShininess"));

    {
        CurrentShaderProperties properties;
        properties.SetFloat("_ValuesShininess", 0.7F);
        EXPECT_FLOAT_EQ(0.25F, constant.ToFloat());
        EXPECT_FLOAT_EQ(0.7F, reference.ToFloat());
        // Changing the property after the first read shows that the reference does not hold on to
        // the earlier 0.7.
        properties.SetFloat("_ValuesShininess", 0.2F);
        EXPECT_FLOAT_EQ(0.2F, reference.ToFloat());

        properties.MakeNoShaderCurrent();
        EXPECT_FLOAT_EQ(0.0F, reference.ToFloat());
    }
    // No lookup at all: a missing property.
    EXPECT_FLOAT_EQ(0.0F, reference.ToFloat());

    // Setting a constant also drops the reference, so no shader is needed to read the 3.
    reference.SetVal(3.0F);
    EXPECT_FALSE(reference.IsVar());
    EXPECT_FLOAT_EQ(3.0F, reference.ToFloat());
}

TEST(vec4, ComponentsConstantsAndReferences)
{
    CurrentShaderProperties properties;
    properties.SetFloat("_ValuesAlpha", 0.5F);
    properties.SetVector("_ValuesTint", 1, 2, 3, 4);
    FloatVal alpha;
    alpha.SetVar(FastPropertyName("_ValuesAlpha"));

    struct Case
    {
        const char* name;
        vec4 value;
        float expected[4];
    };
    vec4 three;
    three.set(FloatVal(0.1F), FloatVal(0.2F), FloatVal(0.3F));
    vec4 mixed;
    mixed.set(FloatVal(1.0F), FloatVal(0.0F), FloatVal(0.0F), alpha);
    vec4 whole;
    whole.SetVar(FastPropertyName("_ValuesTint"));
    vec4 missing;
    missing.SetVar(FastPropertyName("_ValuesNotThere"));
    // The copy starts as a reference to the tint. set has to replace that reference, or the case
    // would still read 1, 2, 3, 4.
    vec4 replaced = whole;
    replaced.set(5, 6, 7, 8);
    const Case cases[] = {
        {"three components are opaque", three, {0.1F, 0.2F, 0.3F, 1.0F}},
        {"component reference", mixed, {1.0F, 0.0F, 0.0F, 0.5F}},
        {"vector reference", whole, {1, 2, 3, 4}},
        {"missing vector", missing, {0, 0, 0, 0}},
        {"set after a reference", replaced, {5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        float out[4];
        c.value.get(out);
        const Vec4Floats floats = c.value.ToFloats();
        for (int i = 0; i < 4; i++)
        {
            EXPECT_FLOAT_EQ(c.expected[i], out[i]) << c.name << " component " << i;
            EXPECT_FLOAT_EQ(c.expected[i], floats[i]) << c.name << " component " << i;
        }
    }
}

bool SameArrays(const float* a, const float* b)
{
    for (int i = 0; i < 4; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

// The two temporaries live until the call ends, so both pointers stay valid while SameArrays
// compares them; with separate storage the first components already differ, 1 against 0.
TEST(vec4, ConversionsInOneCallDoNotShareStorage)
{
    const vec4 red(1, 0, 0, 1);
    const vec4 blue(0, 0, 1, 1);
    // One shared buffer would hand both arguments the same (last) colour.
    EXPECT_FALSE(SameArrays(red.ToFloats(), blue.ToFloats()));
}
} // namespace

} // namespace facetlang_values_tests
