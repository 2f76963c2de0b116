/*
 * Tests ShaderState first as plain data, with its defaults, copying, resetting, merging of tags
 * and support checks, then applied to a device whose OpenGL calls are recorded and compared.
 * ApplyShaderState links the two: it resolves values that refer to properties, leaves alone what
 * the control flags switch off, and sends state to GL. Tests that change the globals baseState,
 * gGraphicsCaps or s_ControlFlags restore or clear them, since later tests would see what they
 * left.
 */
#include <gtest/gtest.h>

#include "External/facetlang/Library/GpuProgram.h"
#include "External/facetlang/Library/Program.h"
#include "External/facetlang/Library/ShaderState.h"
#include "External/facetlang/Library/SubProgram.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Tests/External/facetlang/CurrentShaderProperties.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

#include <string>
#include <vector>

namespace shader_state_tests
{
using namespace Facetlang;

namespace
{
typedef std::vector<std::string> Calls;

vec4 Color(float r, float g, float b, float a)
{
    return vec4(r, g, b, a);
}

void ExpectVec4(const vec4& value, float x, float y, float z, float w, const char* what)
{
    const Vec4Floats f = value.ToFloats();
    EXPECT_FLOAT_EQ(x, f[0]) << what;
    EXPECT_FLOAT_EQ(y, f[1]) << what;
    EXPECT_FLOAT_EQ(z, f[2]) << what;
    EXPECT_FLOAT_EQ(w, f[3]) << what;
}

// Back faces are culled, all four colour channels are written and blending amounts to plain
// replacement, source One with destination Zero. Colours start as opaque black except the fog
// colour, whose alpha is 0.
TEST(ShaderState, DefaultsAreThoseOfAnEmptyBlock)
{
    const ShaderState state;
    EXPECT_EQ("", state.GetName());
    EXPECT_EQ(kFuncLEqual, state.GetDepthTest());
    EXPECT_EQ(kFuncDisabled, state.GetAlphaTestFunc());
    EXPECT_EQ(kCullBack, state.GetCullMode());
    EXPECT_EQ(kDepthWriteApp, state.GetDepthWrite());
    EXPECT_FALSE(state.GetLighting());
    EXPECT_EQ(kBlendOne, state.GetSrcBlend());
    EXPECT_EQ(kBlendZero, state.GetDstBlend());
    EXPECT_EQ(15, state.GetColorMask());
    ExpectVec4(state.GetColor(), 0, 0, 0, 1, "colour");
    ExpectVec4(state.GetSpecular(), 0, 0, 0, 1, "specular");
    ExpectVec4(state.GetFogColor(), 0, 0, 0, 0, "fog colour");
    EXPECT_EQ(kFogDisabled, state.GetFogMode());
    EXPECT_FLOAT_EQ(1.0F, state.GetFogEnd().ToFloat());
    EXPECT_FLOAT_EQ(1.0F, state.GetFogDensity().ToFloat());
    EXPECT_EQ(kColorMatDisabled, state.GetColorMaterial());
    EXPECT_EQ(0, state.GetLOD());
    EXPECT_TRUE(state.HasProgram(0));
    EXPECT_FALSE(state.HasProgram(kProgramKindVertex));
    EXPECT_TRUE(state.IsShaderStateSupported());
}

// The name stays behind, so the copy starts unnamed, while tags and channels come along. Names are
// stored in upper case, Base as BASE, and tag lookup ignores case, so LIGHTMODE finds LightMode.
TEST(ShaderState, CopyInheritsEverythingButTheName)
{
    ShaderState outer;
    outer.SetName("Base");
    outer.SetDepthWrite(kDepthWriteOff);
    outer.SetFogMode(kFogExp);
    outer.AddTags(TagMap{{"LightMode", "Pixel"}});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    outer.AddChannels(channels);

    ShaderState inner(outer);
    EXPECT_EQ("BASE", outer.GetName());
    EXPECT_EQ("", inner.GetName());
    EXPECT_EQ(kDepthWriteOff, inner.GetDepthWrite());
    EXPECT_EQ(kFogExp, inner.GetFogMode());
    EXPECT_EQ("Pixel", inner.GetTags().at("LIGHTMODE"));
    EXPECT_EQ(kShaderChannelNormal, inner.GetChannels().GetSourceForTarget(kVertexCompNormal));

    // The copy is independent of the block it came from.
    inner.SetDepthWrite(kDepthWriteOn);
    EXPECT_EQ(kDepthWriteOff, outer.GetDepthWrite());
}

// Two fog fields differ here: the fog mode returns to disabled, while the fog mode value, which
// may refer to a property, keeps its 2.
TEST(ShaderState, ResetKeepsNameTagsChannelsAndFogModeValue)
{
    ShaderState state;
    state.SetName("p");
    state.AddTags(TagMap{{"Queue", "Overlay"}});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    state.AddChannels(channels);
    state.SetFogModeValue(FloatVal(2.0F));
    state.SetCullMode(kCullOff);
    state.SetLighting(true);

    state.Reset();
    EXPECT_EQ("P", state.GetName());
    EXPECT_EQ(1u, state.GetTags().size());
    EXPECT_EQ(kShaderChannelVertex, state.GetChannels().GetSourceForTarget(kVertexCompVertex));
    EXPECT_FLOAT_EQ(2.0F, state.GetFogModeValue().ToFloat());
    EXPECT_EQ(kFogDisabled, state.GetFogMode());
    EXPECT_EQ(kCullBack, state.GetCullMode());
    EXPECT_FALSE(state.GetLighting());
}

// The first value given to a tag wins. LIGHTMODE is the same key as LightMode, so Pixel is dropped
// and only Queue is new, which leaves two tags.
TEST(ShaderState, AddedTagsNeverReplaceInheritedOnes)
{
    ShaderState state;
    state.AddTags(TagMap{{"LightMode", "Vertex"}});
    state.AddTags(TagMap{{"LIGHTMODE", "Pixel"}, {"Queue", "Transparent"}});
    EXPECT_EQ(2u, state.GetTags().size());
    EXPECT_EQ("Vertex", state.GetTags().at("lightmode"));
    EXPECT_EQ("Transparent", state.GetTags().at("queue"));
}

// The source differs from a default state in material, fog and culling. Each copy function must
// move its own group only, and the cull mode, which belongs to neither, must stay kCullBack in
// both targets.
TEST(ShaderState, CopyMaterialAndFogCopyOnlyTheirFields)
{
    ShaderState temporary;
    temporary.SetDiffuse(Color(0.5F, 0, 0, 1));
    temporary.SetShininess(FloatVal(0.3F));
    temporary.SetFogRange(FloatVal(2), FloatVal(9));
    temporary.SetFogMode(kFogLinear);
    temporary.SetCullMode(kCullFront);

    ShaderState material;
    CopyMaterialVals(temporary, material);
    ExpectVec4(material.GetDiffuse(), 0.5F, 0, 0, 1, "diffuse");
    EXPECT_FLOAT_EQ(0.3F, material.GetShininess().ToFloat());
    EXPECT_EQ(kFogDisabled, material.GetFogMode());
    EXPECT_EQ(kCullBack, material.GetCullMode());

    ShaderState fog;
    CopyFogVals(temporary, fog);
    EXPECT_EQ(kFogLinear, fog.GetFogMode());
    EXPECT_FLOAT_EQ(2.0F, fog.GetFogStart().ToFloat());
    EXPECT_FLOAT_EQ(9.0F, fog.GetFogEnd().ToFloat());
    ExpectVec4(fog.GetDiffuse(), 0, 0, 0, 1, "diffuse untouched");
    EXPECT_EQ(kCullBack, fog.GetCullMode());
}

// SetBaseState stores a copy of its own, so the source may go away. Channels are dropped, and the
// name is lost as in any other copy.
TEST(ShaderState, BaseStateIsACopyWithoutChannels)
{
    ShaderState source;
    source.SetName("base");
    source.SetCullMode(kCullOff);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    source.AddChannels(channels);

    SetBaseState(&source);
    ASSERT_NE(nullptr, baseState);
    EXPECT_EQ(kCullOff, baseState->GetCullMode());
    EXPECT_TRUE(baseState->GetChannels().IsEmpty());
    EXPECT_EQ("", baseState->GetName());

    // Handing the base state back in must not read freed memory.
    SetBaseState(baseState);
    EXPECT_EQ(kCullOff, baseState->GetCullMode());

    // Null stands for a default state, not for having no base state: the pointer stays usable.
    SetBaseState(nullptr);
    EXPECT_EQ(kCullBack, baseState->GetCullMode());
    // The global is an owning raw pointer. Setting it to null after the delete matters, since a
    // later SetBaseState would otherwise meet a dangling one.
    delete baseState;
    baseState = nullptr;
}

// Constant factors need hasBlendColor. The source colour as source factor, or the destination
// colour as destination factor, also in their inverted forms, needs hasBlendSquare; the crossed
// use, such as kBlendDstColor as source, needs neither.
TEST(ShaderState, BlendFactorsNeedTheirDeviceCapabilities)
{
    // The capabilities are global, so they are put back at the end. The loop uses EXPECT, which
    // does not leave the test early and skip that.
    const GraphicsCaps saved = gGraphicsCaps;
    struct Case
    {
        BlendMode src, dst;
        bool hasBlendColor, hasBlendSquare, supported;
    };
    const Case cases[] = {
        {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, false, false, true},
        {kBlendDstColor, kBlendZero, false, false, true},
        {kBlendOne, kBlendDstColor, false, false, false},
        {kBlendOne, kBlendDstColor, false, true, true},
        {kBlendSrcColor, kBlendOne, false, false, false},
        {kBlendOne, kBlendOneMinusDstColor, false, false, false},
        {kBlendOneMinusSrcColor, kBlendOne, false, false, false},
        {kBlendConstantColor, kBlendOne, false, true, false},
        {kBlendOne, kBlendOneMinusConstantAlpha, true, false, true},
    };
    for (const Case& c : cases)
    {
        gGraphicsCaps.hasBlendColor = c.hasBlendColor;
        gGraphicsCaps.hasBlendSquare = c.hasBlendSquare;
        ShaderState state;
        state.SetBlendFactors(c.src, c.dst);
        EXPECT_EQ(c.supported, state.IsShaderStateSupported()) << "Blend " << c.src << " " << c.dst;
    }
    gGraphicsCaps = saved;
}

// Stands for a device program of a device that can run them.
class ProbeGpuProgram : public GpuProgram
{
public:
    ProbeGpuProgram(int implType, bool notSupported, int* applied)
        : GpuProgram(implType, notSupported)
        , m_Applied(applied)
    {
    }
    // Counts applications in the test's own variable, which has to outlive the program.
    void ApplyGpuProgram(const GpuProgramParameters&) override { ++*m_Applied; }

private:
    int* m_Applied;
};

// A null program is accepted and changes nothing. A program without a device program makes the
// state unsupported, while a working vertex program gives it the vertex role and hands over its
// variant's channel binding. HasProgram needs all kinds of the mask, so asking for vertex and
// fragment together fails.
TEST(ShaderState, ProgramsDecideSupportAndRole)
{
    // As on this device: the program's only variant has no device program.
    Program unsupported;
    SubProgram* text = new SubProgram();
    text->SetString("!!ARBfp1.0\nEND ShaderStateTests");
    unsupported.AddSubProgram(text);

    ShaderState state;
    state.AddProgram(nullptr);
    EXPECT_TRUE(state.IsShaderStateSupported());
    state.AddProgram(&unsupported);
    // Without any device program the kind is unknown; the state is still out.
    EXPECT_FALSE(state.IsShaderStateSupported());

    int applied = 0;
    Program vertex;
    SubProgram* variant = new SubProgram();
    variant->SetGpuProgram(new ProbeGpuProgram(kGpuProgramARBVertex, false, &applied));
    variant->AddBinding(kShaderChannelTangent, kVertexCompTexCoord0 + 2);
    vertex.AddSubProgram(variant);

    ShaderState withVertex;
    withVertex.AddProgram(&vertex);
    EXPECT_TRUE(withVertex.IsShaderStateSupported());
    EXPECT_TRUE(withVertex.HasProgram(kProgramKindVertex));
    EXPECT_FALSE(withVertex.HasProgram(kProgramKindVertex | kProgramKindFragment));
    EXPECT_EQ(kShaderChannelTangent, withVertex.GetChannels().GetSourceForTarget(kVertexCompTexCoord0 + 2));
}

// The control flags are global, so they are saved once the recorded device is up and restored
// before it goes down; a test may then change them freely.
class ShaderStateApply : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        m_SavedFlags = s_ControlFlags;
    }
    void TearDown() override
    {
        s_ControlFlags = m_SavedFlags;
        RecordedDeviceTest::TearDown();
    }

    uint32_t m_SavedFlags = 0;
};

// Lighting must be on, because an unlit state without a vertex program sends no material. The four
// colours differ, so a value sent under the wrong name shows up; the comparison also fixes the
// order of the calls.
TEST_F(ShaderStateApply, MaterialColoursEachReachGLWithTheirOwnValues)
{
    ShaderState state;
    state.SetLighting(true);
    state.SetAmbient(Color(0.1F, 0.2F, 0.3F, 1));
    state.SetDiffuse(Color(0.4F, 0.5F, 0.6F, 1));
    state.SetSpecular(Color(0.7F, 0.8F, 0.9F, 1));
    state.SetEmission(Color(0.25F, 0, 0.5F, 1));
    state.ApplyShaderState();

    EXPECT_EQ(gl.CallsNamed("glMaterialfv"),
              (Calls{
                  GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, GLFloats{0.1F, 0.2F, 0.3F, 1}),
                  GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, GLFloats{0.4F, 0.5F, 0.6F, 1}),
                  GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_SPECULAR, GLFloats{0.7F, 0.8F, 0.9F, 1}),
                  GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_EMISSION, GLFloats{0.25F, 0, 0.5F, 1}),
              }))
        << gl.Dump();
}

// The diffuse colour is set but must not reach GL. The plain colour still does, with its default
// opaque black.
TEST_F(ShaderStateApply, UnlitStateWithoutVertexProgramSetsNoMaterial)
{
    ShaderState state;
    state.SetDiffuse(Color(0.4F, 0.5F, 0.6F, 1));
    state.ApplyShaderState();
    EXPECT_TRUE(gl.CallsNamed("glMaterialfv").empty()) << gl.Dump();
    EXPECT_TRUE(gl.CallsNamed("glMaterialf").empty()) << gl.Dump();
    EXPECT_EQ(1, gl.Count(GLCall("glColor4f", 0.0F, 0.0F, 0.0F, 1.0F))) << gl.Dump();
}

TEST_F(ShaderStateApply, StateCommandsBecomeGLState)
{
    ShaderState state;
    state.SetDepthTest(kFuncAlways);
    state.SetDepthWrite(kDepthWriteOff);
    state.SetCullMode(kCullFront);
    state.SetBlendFactors(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    state.SetAlphaTest(kFuncGreater, FloatVal(0.5F));
    // Only the outer two of the four mask bits are set, which leaves red and alpha writable.
    state.SetColorMask(8 | 1);
    state.SetColor(Color(1, 0.5F, 0.25F, 1));
    state.ApplyShaderState();

    const Calls expected[] = {
        {GLCall("glDepthFunc", GL_ALWAYS)},
        {GLCall("glDepthMask", GL_FALSE)},
        {GLCall("glCullFace", GL_FRONT)},
        {GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)},
        {GLCall("glAlphaFunc", GL_GREATER, 0.5F)},
        {GLCall("glColorMask", GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE)},
        {GLCall("glColor4f", 1.0F, 0.5F, 0.25F, 1.0F)},
    };
    for (const Calls& call : expected)
        EXPECT_EQ(1, gl.Count(call[0])) << call[0] << "\n" << gl.Dump();
}

// The property's float becomes a fog mode by losing its fraction: 3.5 counts as 3 and gives
// GL_EXP2, after 1 for linear and 2 for GL_EXP. The values 5, -3 and 1e30 are out of range and
// turn fog off. 1e30 does not fit an int, so the range has to be checked before a conversion whose
// result would be undefined.
TEST_F(ShaderStateApply, FogModeReadFromAPropertyIsRangeChecked)
{
    CurrentShaderProperties properties;
    ShaderState state;
    state.SetFogModeValue(
        []
        {
            FloatVal v;
            v.SetVar(FastPropertyName("_StateFogMode"));
            return v;
        }());
    state.SetFogRange(FloatVal(1), FloatVal(50));
    state.SetFogDensity(FloatVal(0.25F));

    struct Case
    {
        float mode;
        bool fogOn;
        int glMode;
    };
    const Case cases[] = {
        {2.0F, true, GL_EXP}, {5.0F, false, 0},      {1.0F, true, GL_LINEAR},
        {-3.0F, false, 0},    {3.5F, true, GL_EXP2}, {1e30F, false, 0},
    };
    for (const Case& c : cases)
    {
        // Start from linear fog so that switching it off is visible.
        device->EnableFog(kFogLinear, 0, 1, 1, vec4(0, 0, 0, 0).ToFloats());
        // Drops the calls EnableFog itself made, so the counts below cover ApplyShaderState alone.
        gl.Clear();
        properties.SetFloat("_StateFogMode", c.mode);
        state.ApplyShaderState();
        if (c.fogOn)
        {
            // Linear is already the device's mode, so no call setting it is demanded.
            if (c.glMode != GL_LINEAR)
            {
                EXPECT_EQ(1, gl.Count(GLCall("glFogf", GL_FOG_MODE, static_cast<float>(c.glMode)))) << c.mode << "\n"
                                                                                                    << gl.Dump();
            }
            EXPECT_EQ(0, gl.Count(GLCall("glDisable", GL_FOG))) << c.mode;
            // The end distance is sent for the exponential modes too, not just for linear.
            EXPECT_EQ(1, gl.Count(GLCall("glFogf", GL_FOG_END, 50.0F))) << c.mode << "\n" << gl.Dump();
        }
        else
        {
            EXPECT_EQ(1, gl.Count(GLCall("glDisable", GL_FOG))) << c.mode << "\n" << gl.Dump();
        }
    }
}

// With the fog and colour mask bits cleared, ApplyShaderState leaves both alone although the state
// sets them. The second apply, with all bits on, shows that the same state does send them, so the
// empty lists are due to the flags.
TEST_F(ShaderStateApply, ControlFlagsKeepFogAndColourMaskAlone)
{
    ShaderState state;
    state.SetFogMode(kFogExp);
    state.SetColorMask(0);

    s_ControlFlags = ~(kControlFog | kControlColorMask);
    state.ApplyShaderState();
    EXPECT_TRUE(gl.CallsNamed("glFogf").empty()) << gl.Dump();
    EXPECT_TRUE(gl.CallsNamed("glColorMask").empty()) << gl.Dump();

    s_ControlFlags = 0xFFFFFFFFu;
    state.ApplyShaderState();
    EXPECT_EQ(1, gl.Count(GLCall("glFogf", GL_FOG_MODE, static_cast<float>(GL_EXP)))) << gl.Dump();
    EXPECT_EQ(1, gl.Count(GLCall("glColorMask", GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE))) << gl.Dump();
}

// The state keeps the reference to the property, not its value: the colour is set before
// _StateTint has one, and the second apply sends the new value with no change to the state.
TEST_F(ShaderStateApply, PropertyReferencesResolveAtEachApply)
{
    CurrentShaderProperties properties;
    ShaderState state;
    vec4 tint;
    tint.SetVar(FastPropertyName("_StateTint"));
    state.SetColor(tint);

    properties.SetVector("_StateTint", 0.5F, 0.5F, 0, 1);
    state.ApplyShaderState();
    properties.SetVector("_StateTint", 0, 1, 0, 1);
    state.ApplyShaderState();
    EXPECT_EQ(gl.CallsNamed("glColor4f"),
              (Calls{GLCall("glColor4f", 0.5F, 0.5F, 0.0F, 1.0F), GLCall("glColor4f", 0.0F, 1.0F, 0.0F, 1.0F)}))
        << gl.Dump();
}

// Lighting is off, and still the diffuse material must be sent: a vertex program forces it, unlike
// in the unlit test above. The count of 1 shows that applying the state applies the program's
// variant once.
TEST_F(ShaderStateApply, VertexProgramVariantIsAppliedAndForcesMaterial)
{
    int applied = 0;
    Program program;
    SubProgram* variant = new SubProgram();
    variant->SetGpuProgram(new ProbeGpuProgram(kGpuProgramARBVertex, false, &applied));
    program.AddSubProgram(variant);

    ShaderState state;
    state.AddProgram(&program);
    state.SetDiffuse(Color(0.3F, 0.3F, 0.3F, 1));
    state.ApplyShaderState();
    EXPECT_EQ(1, applied);
    EXPECT_EQ(1, gl.Count(GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, GLFloats{0.3F, 0.3F, 0.3F, 1})))
        << gl.Dump();
}
} // namespace

} // namespace shader_state_tests
