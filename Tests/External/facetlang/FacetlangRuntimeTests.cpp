/*
 * Exercises the facetlang runtime: start and shutdown, texture placement entries, program text
 * names, texture stage support and buffer clears. The tests work on process-wide variables such as
 * gGraphicsCaps and g_CleanupFunction, so those that change the capabilities copy the struct first
 * and put it back at the end. Clears are judged by the GL calls that the device fixture records.
 */
#include <gtest/gtest.h>

#include "External/facetlang/Library/CGProgramText.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ScaleOffsetShaderParams.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/ShaderState.h"
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TextureBinding.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/External/facetlang/CurrentShaderProperties.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

#include <climits>
#include <string>
#include <vector>

namespace facetlang_runtime_tests
{
using namespace Facetlang;

namespace
{
TEST(FacetlangRuntime, InitialisesOnceAndCleansUp)
{
    // Both globals get values that differ from the defaults before start, so the checks below
    // prove that InitFacetlang resets them: the LOD limit goes from 100 to INT_MAX, the lightmap
    // texture from 7 to 0, and the scale and offset from 2 and 0.5 to 1 and 0.
    g_GlobalMaximumShaderLOD = 100;
    SetCurrentLightmap(Vector4f(2, 2, 0.5F, 0.5F), 7);
    InitFacetlang();
    ASSERT_NE(nullptr, baseState);
    // Kept to show that the second InitFacetlang call reuses this state instead of building
    // another.
    ShaderState* first = baseState;
    EXPECT_EQ(INT_MAX, g_GlobalMaximumShaderLOD);
    EXPECT_EQ(0, GetCurrentLightmapTexture());
    EXPECT_EQ(1.0F, GetCurrentLightmapST().x);
    EXPECT_EQ(0.0F, GetCurrentLightmapST().z);
    GlobalPropertySheet* sheet = GetGlobalProperties(0);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(nullptr, GetGlobalProperties(1));
    EXPECT_TRUE(IsServiceInstalled<TextureStageSetup>());
    EXPECT_TRUE(IsServiceInstalled<BuiltinTexturePublishing>());

    // The common properties every draw writes, and the encoding constants.
    const Vector4f red(1, 0, 0, 0);
    for (const char* name : {"_SceneAmbient", "_MultiModelAmbient", "_PPLAmbient", "_ModelAmbient", "_MultiAmbient",
                             "_AddFog", "_MultiplyFog", "_ObjectSpaceCameraPos"})
        EXPECT_EQ(red, sheet->GetVector(FastPropertyName(name))) << name;
    EXPECT_NE(nullptr, sheet->GetMatrix(FastPropertyName("_Object2World")));
    EXPECT_TRUE(sheet->HasProperty(FastPropertyName("_World2Object_3")));
    EXPECT_EQ(nullptr, sheet->GetMatrix(FastPropertyName("_Object2Light0")));
    EXPECT_EQ(Vector4f(1, 255, 65025, 160581376), sheet->GetVector(FastPropertyName("_RGBAEncodeDot")));
    EXPECT_FLOAT_EQ(1.0F / 160581375.0F, sheet->GetVector(FastPropertyName("_RGBADecodeDot")).w);

    InitFacetlang();
    EXPECT_EQ(first, baseState);
    EXPECT_EQ(sheet, GetGlobalProperties(0));

    // A keyword is switched on before shutdown; without it the none() check below could pass even
    // if CleanupFacetlang left keywords alone.
    keywords::Enable(keywords::Create("RUNTIME_KEYWORD"));
    CleanupFacetlang();
    EXPECT_EQ(nullptr, baseState);
    EXPECT_EQ(nullptr, GetGlobalProperties(0));
    EXPECT_TRUE(keywords::GetCurrentKeywords().none());
    EXPECT_FALSE(IsServiceInstalled<TextureStageSetup>());
    EXPECT_FALSE(IsServiceInstalled<BuiltinTexturePublishing>());
    EXPECT_FALSE(IsFacetlangInitialized());
}

TEST(FacetlangRuntime, CleanupLeavesAForeignTextureStageTableInstalled)
{
    InitFacetlang();
    TextureStageSetup probe;
    // Takes the place of the table that InitFacetlang installed. CleanupFacetlang must leave a
    // table that is not its own, or the check below would not find the probe. The probe is
    // declared before the scope, so it outlives it.
    ScopedService<TextureStageSetup> scope(&probe);
    CleanupFacetlang();
    EXPECT_EQ(&probe, &GetService<TextureStageSetup>());
}

TEST(ScaleOffsetShaderParams, ValuesGoToEveryEntryOfTheName)
{
    ScaleOffsetShaderParams params;
    const FastPropertyName mainTex("_RuntimeMainTex");
    const FastPropertyName bump("_RuntimeBump");
    EXPECT_FALSE(params.AddEntry(FastPropertyName()));
    params.AddEntry(mainTex);
    params.AddEntry(bump);
    // The same name is added twice on purpose: a SetValue that stopped at the first match would
    // leave this entry at its defaults and fail the loop below.
    params.AddEntry(mainTex);
    const float placement[4] = {2, 3, 0.5F, 0.25F};
    params.SetValue(mainTex, placement);
    params.SetValue(FastPropertyName(), placement);

    for (int i = 0; i < params.GetCount(); i++)
    {
        const ScaleOffsetShaderParams::Entry& entry = params.GetEntry(i);
        const bool placed = entry.name == mainTex;
        EXPECT_EQ(placed ? 2.0F : 1.0F, entry.values[0]) << i;
        EXPECT_EQ(placed ? 0.25F : 0.0F, entry.values[3]) << i;
    }
    // The start index is read once, from the three entries present after the unset name was
    // refused, so the loop fills exactly the free slots.
    for (int i = params.GetCount(); i < ScaleOffsetShaderParams::kMaxEntries; i++)
        EXPECT_TRUE(params.AddEntry(bump));
    EXPECT_FALSE(params.AddEntry(bump));
    EXPECT_EQ(static_cast<int>(ScaleOffsetShaderParams::kMaxEntries), params.GetCount());
}

TEST(CGProgramText, ScriptClassNameIsTheLastPathComponent)
{
    CGProgramText program;
    EXPECT_EQ("", program.GetScriptClassName());
    program.SetText("Assets/Shaders/Water.cg");
    EXPECT_EQ("Water.cg", program.GetScriptClassName());
    EXPECT_EQ(109, CGProgramText::kClassID);
    EXPECT_STREQ("CGProgram", CGProgramText::GetClassName());
}

TEST(FacetlangTextureStages, TexEnvSupportFollowsDeviceCapabilities)
{
    // The checks in the loop use EXPECT, which carries on after a failure, so the line that
    // restores the capabilities is still reached.
    const GraphicsCaps saved = gGraphicsCaps;
    struct Case
    {
        const char* name;
        int dimension;
        bool cube, volume, rect, lightTextures, supported;
    };
    // The volume row turns the other three capabilities on and leaves its own off, so support
    // cannot come from a neighbouring flag. Both light texture rows are plain 2D, which passes for
    // _MainTex with every flag off, so there the name brings in the extra requirement.
    const Case cases[] = {
        {"_MainTex", kTexDim2D, false, false, false, false, true},
        {"_MainTex", -1, false, false, false, false, true},
        {"_Cube", kTexDimCUBE, false, false, false, false, false},
        {"_Cube", kTexDimCUBE, true, false, false, false, true},
        {"_Volume", kTexDim3D, true, false, true, true, false},
        {"_Rect", kTexDimRect, false, false, true, false, true},
        {"_LightTexture0", kTexDim2D, false, false, false, false, false},
        {"_LightTextureB0", kTexDim2D, false, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] = c.cube;
        gGraphicsCaps.supports[GraphicsCaps::kSupportVolumeTextures] = c.volume;
        gGraphicsCaps.supports[GraphicsCaps::kSupportRectangleTextures] = c.rect;
        gGraphicsCaps.hasLightTextures = c.lightTextures;
        EXPECT_EQ(c.supported, IsTexEnvSupported(FastPropertyName(c.name), c.dimension, kTexGenDisabled))
            << c.name << " " << c.dimension;
    }
    gGraphicsCaps = saved;
}

TEST(FacetlangTextureStages, StageSupportAsksTheCurrentShaderForTheDimension)
{
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] = false;
    CurrentShaderProperties properties;
    properties.SetTexEnv("_StageCube", kTexDimCUBE, kTexGenCubeReflect);
    properties.SetTexEnv("_StageFlat", kTexDim2D, kTexGenDisabled);

    ::TextureBinding binding;
    // The binding receives only the index of the name, so the dimension has to come from the
    // current shader's properties. With cube maps off, _StageCube resolves to a cube and is
    // refused, while _StageFlat resolves to 2D and passes.
    binding.texEnvName = FastPropertyName("_StageCube").index;
    EXPECT_FALSE(IsTextureStageSupported(binding));
    binding.texEnvName = FastPropertyName("_StageFlat").index;
    EXPECT_TRUE(IsTextureStageSupported(binding));
    gGraphicsCaps = saved;
}

class FacetlangClear : public RecordedDeviceTest
{
};

// The hook is a plain function pointer that carries no data, so the count lives outside the test,
// which sets it to 0 first.
int s_CleanupRuns = 0;
void CountCleanup()
{
    ++s_CleanupRuns;
}

TEST_F(FacetlangClear, PlainClearRunsThePendingCleanupFirst)
{
    s_CleanupRuns = 0;
    g_CleanupFunction = &CountCleanup;
    const float color[4] = {0.25F, 0.5F, 0.75F, 1};
    ClearBuffers(true, true, color, 1.0F);
    EXPECT_EQ(1, s_CleanupRuns);
    // The hook is one-shot: ClearBuffers resets the pointer, so the second clear below leaves the
    // count at 1.
    EXPECT_EQ(nullptr, g_CleanupFunction);
    EXPECT_EQ(1, gl.Count(GLCall("glClearColor", 0.25F, 0.5F, 0.75F, 1.0F))) << gl.Dump();
    EXPECT_EQ(1u, gl.CallsNamed("glClear").size()) << gl.Dump();

    ClearBuffers(false, true, color, 1.0F);
    EXPECT_EQ(1, s_CleanupRuns);
}

int s_ClearPasses = 0;
bool NeedsWorkaround()
{
    return true;
}
void ApplyClearPass(bool)
{
    ++s_ClearPasses;
}

TEST_F(FacetlangClear, WorkaroundNeedsAnActiveRenderTexture)
{
    // This device has no render textures, so even a device flagged as
    // needing the workaround clears directly.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.needsClearWorkaround = true;
    ClearWorkaroundHooks hooks;
    hooks.activeRenderTextureNeedsWorkaround = &NeedsWorkaround;
    hooks.applyClearPass = &ApplyClearPass;
    ScopedHooks<ClearWorkaroundHooks> scope(&hooks);
    s_ClearPasses = 0;
    const float color[4] = {0, 0, 0, 1};
    ClearBuffers(true, false, color, 1.0F);
    // The flag and the hook both ask for the workaround, yet the pass count stays 0 and one direct
    // glClear is recorded, so the missing render texture is what decides.
    EXPECT_EQ(0, s_ClearPasses);
    EXPECT_EQ(1u, gl.CallsNamed("glClear").size()) << gl.Dump();
    gGraphicsCaps = saved;
}
} // namespace

} // namespace facetlang_runtime_tests
