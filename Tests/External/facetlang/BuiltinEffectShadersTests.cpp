/*
 * Parses the texts of two built-in effects, flare and halo, and checks the render state, channel
 * bindings and texture combiners that come out of linking. Before each test the fixture switches
 * the graphics caps to GLES, resets the scanner and parses a small base state, which must be
 * installed before an effect is parsed on top of it. Each effect then goes through ParseEffect,
 * which keeps the shader alive in the fixture while the test reads its subshader and pass. Caps,
 * base state and scanner are shared by the whole program, so teardown resets or restores them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "External/facetlang/Library/BuiltinEffectShaders.h"
#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangScanner.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Tests/External/facetlang/ParsedShaderDump.h"
#include "Tests/External/facetlang/ScannerTestSupport.h"

namespace builtin_effect_shaders_tests
{
using namespace Facetlang;
// The device has a texture binding of its own.
using Facetlang::TextureBinding;

namespace
{
// ParseShader returns a bare pointer that the caller owns; wrapping it at once frees the shader on
// every way out.
typedef std::unique_ptr<IntShader> ShaderPtr;

// The fog settings are names in brackets, looked up later, not fixed numbers. An effect that
// leaves the fog mode alone inherits [_FogMode], which the halo test looks for.
const char* const kBaseStateText =
    "Shader \"__BaseState__\" { \nSubShader { \n  Fog { \nMode [_FogMode] range [_FogStart], [_FogEnd] density "
    "[_FogDensity] Color [_FogColor] \n} \n  Cull Back ZTest Lequal Lighting Off \n  Pass {}}}";

class BuiltinEffectShaders : public ::testing::Test
{
protected:
    // Linked against the device they are made for.
    void SetUp() override
    {
        // Saved before InitGLES overwrites the global caps, so TearDown can put back what other
        // tests expect.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.InitGLES();
        ResetFacetlangScanner();
        // The base text is itself parsed without a base, so one left by an earlier test cannot
        // leak into it.
        SetBaseState(nullptr);
        ShaderPtr base(ParseShader(kBaseStateText));
        ASSERT_NE(nullptr, base);
        SetBaseState(&base->GetSubShader(0));
    }
    void TearDown() override
    {
        SetBaseState(nullptr);
        ResetFacetlangScanner();
        gGraphicsCaps = m_SavedCaps;
    }

    // Parses an effect's text on top of the base state; its one subshader.
    SubShader* ParseEffect(const char* text)
    {
        // The marker limits the error check below to this parse; errors reported earlier do not
        // count.
        SetParseErrorMarker();
        m_Shader.reset(ParseShader(text));
        EXPECT_FALSE(HasParseErrorsSinceMarker());
        // Null covers both a failed parse and a shader without exactly one subshader. The tests
        // assert on it before reading anything.
        if (m_Shader == nullptr || m_Shader->GetSubShaderCount() != 1)
            return nullptr;
        // Points into m_Shader, so it is good only until the next ParseEffect or the end of the
        // test.
        return &m_Shader->GetSubShader(0);
    }

    ShaderPtr m_Shader;
    GraphicsCaps m_SavedCaps;
};

TEST_F(BuiltinEffectShaders, FlareFieldsAreItsStateList)
{
    SubShader* flare = ParseEffect(kFlareShaderText);
    ASSERT_NE(nullptr, flare);
    EXPECT_EQ("Overlay", flare->GetTags().at("rendertype"));
    EXPECT_EQ(1u, flare->GetTags().size());
    EXPECT_EQ(kDepthWriteOff, flare->GetDepthWrite());
    EXPECT_EQ(kFuncAlways, flare->GetDepthTest());
    // The base state asks for fog by name, so this shows that the effect's own setting wins over
    // the inherited one.
    EXPECT_EQ(kFogDisabled, flare->GetFogMode());
    EXPECT_EQ(kCullOff, flare->GetCullMode());
    EXPECT_EQ(kBlendOne, flare->GetSrcBlend());
    EXPECT_EQ(kBlendOne, flare->GetDstBlend());
    EXPECT_EQ(14, flare->GetColorMask());
    EXPECT_EQ(kFuncDisabled, flare->GetAlphaTestFunc());
    EXPECT_FALSE(flare->GetLighting());

    ASSERT_EQ(1, flare->GetPassCount());
    Pass& pass = *flare->GetPass(0);
    // The pass inherits the subshader's bindings.
    const ChannelAssigns& channels = pass.GetChannels();
    EXPECT_EQ(kShaderChannelVertex, channels.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelColor, channels.GetSourceForTarget(kVertexCompColor));
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord0));
    // Bits 1, 2 and 5 make 38. Comparing the whole map also shows that no target beyond the three
    // above is bound.
    EXPECT_EQ((1u << 1) | (1u << 2) | (1u << 5), channels.GetTargetMap());
    EXPECT_EQ(channels, flare->GetChannels());

    ASSERT_EQ(1u, pass.GetTexEnvs().size());
    const TextureBinding& stage = pass.GetTexEnvs()[0];
    EXPECT_STREQ("_FlareTexture", stage.texEnvName.GetName());
    // Colour and alpha must get the same combiner here, whereas the halo has a different one for
    // each.
    EXPECT_EQ("A0 op1 B1 x1", DumpCombiner(stage.colorCombiner));
    EXPECT_EQ("A0 op1 B1 x1", DumpCombiner(stage.alphaCombiner));
    EXPECT_FALSE(stage.hasConstantColor);
    // Depends on the GLES caps set up by the fixture, not on the machine running the test.
    EXPECT_TRUE(flare->IsShaderStateSupported());
}

TEST_F(BuiltinEffectShaders, HaloFieldsAreItsStateList)
{
    SubShader* halo = ParseEffect(kHaloShaderText);
    ASSERT_NE(nullptr, halo);
    EXPECT_EQ("Overlay", halo->GetTags().at("RenderType"));
    EXPECT_EQ(kDepthWriteOff, halo->GetDepthWrite());
    EXPECT_EQ(kFuncLEqual, halo->GetDepthTest());
    EXPECT_EQ(kCullOff, halo->GetCullMode());
    // Only the fog colour is the effect's own; the mode below still comes from the base state.
    EXPECT_EQ("(0,0,0,0)", DumpVec4(halo->GetFogColor()));
    // Fog otherwise follows the scene: the mode is still read from [_FogMode].
    EXPECT_EQ(kFogModeFromValue, halo->GetFogMode());
    EXPECT_EQ("[_FogMode]", DumpFloatVal(halo->GetFogModeValue()));
    EXPECT_EQ(kBlendOneMinusDstColor, halo->GetSrcBlend());
    EXPECT_EQ(kBlendOne, halo->GetDstBlend());
    EXPECT_EQ(kFuncGreater, halo->GetAlphaTestFunc());
    EXPECT_EQ("0", DumpFloatVal(halo->GetAlphaTestRef()));
    EXPECT_EQ(14, halo->GetColorMask());
    ASSERT_EQ(1, halo->GetPassCount());
    Pass& pass = *halo->GetPass(0);
    const ChannelAssigns& channels = pass.GetChannels();
    // The bindings are the pass's own; linking gathers them into the subshader.
    EXPECT_EQ(channels, halo->GetChannels());
    EXPECT_EQ(kShaderChannelVertex, channels.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelColor, channels.GetSourceForTarget(kVertexCompColor));
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ((1u << 1) | (1u << 2) | (1u << 5), channels.GetTargetMap());
    // After linking, the pass itself holds the same culling and blending as were read from the
    // subshader above.
    EXPECT_EQ(kCullOff, pass.GetCullMode());
    EXPECT_EQ(kBlendOneMinusDstColor, pass.GetSrcBlend());

    ASSERT_EQ(1u, pass.GetTexEnvs().size());
    const TextureBinding& stage = pass.GetTexEnvs()[0];
    EXPECT_STREQ("_HaloFalloff", stage.texEnvName.GetName());
    // Primary times texture alpha (1 + the alpha bit 4) for colour; texture
    // alpha alone for alpha.
    EXPECT_EQ("A3 op1 B5 x1", DumpCombiner(stage.colorCombiner));
    EXPECT_EQ("A5 op0 B4 x1", DumpCombiner(stage.alphaCombiner));
}

TEST_F(BuiltinEffectShaders, NamesAreTheBuiltinOnes)
{
    // Compares the characters, not the pointers.
    EXPECT_STREQ("__Builtin/Flare", kFlareShaderName);
    EXPECT_STREQ("__Builtin/Halo", kHaloShaderName);
}
} // namespace

} // namespace builtin_effect_shaders_tests
