/*
 * Tests how program texts are recognised and how a Program chooses among its variants and gathers
 * support, shadow flags and vertex channels from them. MakeVariant gives each SubProgram a
 * ProbeGpuProgram, so variants count as runnable without a real device program. Two states outlive
 * a test: the enabled keywords, which the Programs fixture clears, and the cache of program texts,
 * so an error case must be the first use of its text.
 */
#include <gtest/gtest.h>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/GpuProgram.h"
#include "External/facetlang/Library/GpuProgramParameters.h"
#include "External/facetlang/Library/Program.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/SubProgram.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Tests/External/facetlang/CurrentShaderProperties.h"
#include "Tests/TestSupport/LogCapture.h"

#include <string>
#include <vector>

namespace program_tests
{
using namespace Facetlang;

namespace
{
// Does nothing when applied. The false handed to GpuProgram leaves it usable, so implType alone
// decides which kinds a variant holding it serves.
class ProbeGpuProgram : public GpuProgram
{
public:
    explicit ProbeGpuProgram(int implType)
        : GpuProgram(implType, false)
    {
    }
    void ApplyGpuProgram(const GpuProgramParameters&) override {}
};

// Returns a bare pointer: each test hands it to AddSubProgram and does not delete it.
SubProgram* MakeVariant(int implType, const std::vector<std::string>& keywordNames)
{
    SubProgram* subProgram = new SubProgram();
    subProgram->SetGpuProgram(new ProbeGpuProgram(implType));
    subProgram->SetKeywords(keywordNames);
    return subProgram;
}

class Programs : public ::testing::Test
{
protected:
    void SetUp() override { keywords::Cleanup(); }
    void TearDown() override { keywords::Cleanup(); }
};

// The result is a bit mask: 1 for vertex, 2 for fragment, 3 for a type serving both. The types 6
// and -1, outside the known range, give 0.
TEST(GpuProgram, TypesMapToProgramKinds)
{
    const int cases[][2] = {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 1}, {5, 2}, {6, 0}, {-1, 0}};
    for (const int* c : cases)
        EXPECT_EQ(c[1], GpuProgram::GetShaderTypesMask(c[0])) << c[0];
}

// Even recognised texts yield null here, so only the marker and the log tell them from bad ones.
// An unrecognised text is quoted by its first ten characters, hence "Bogus prog ...".
TEST(GpuProgram, TextsAreExaminedOncePerProcess)
{
    struct Case
    {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"!!ARBfp1.0\nMOV result.color, fragment.color; # ProgramTests", nullptr},
        {"3.0-!!ARBvp1.0 # ProgramTests", nullptr},
        {"ps_2_0 // ProgramTests", nullptr},
        {"", "Facetlang error: Empty program string"},
        {"Bogus program text of ProgramTests", "Facetlang error: Unrecognized program string: Bogus prog ..."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        GpuProgramParameters params;
        ChannelAssigns channels;
        SetParseErrorMarker();
        EXPECT_EQ(nullptr, CreateGpuProgram(c.text, params, channels)) << c.text;
        EXPECT_EQ(c.error != nullptr, HasParseErrorsSinceMarker()) << c.text;
        if (c.error != nullptr)
            EXPECT_EQ(1, log.CountExact(c.error, kError)) << log.Dump();
        else
            EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_TRUE(IsGpuProgramTextCached(c.text));

        // A second pass with the same text shares the entry and reports nothing.
        log.Clear();
        // Without a new marker the first pass's error would still count.
        SetParseErrorMarker();
        EXPECT_EQ(nullptr, CreateGpuProgram(c.text, params, channels));
        EXPECT_FALSE(HasParseErrorsSinceMarker()) << c.text;
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
}

// The announcement goes to standard output and is not recorded as a parse error.
TEST(GpuProgram, ErrorMarkedTextIsAnnouncedOnTheConsole)
{
    GpuProgramParameters params;
    ChannelAssigns channels;
    StdoutCapture out;
    SetParseErrorMarker();
    EXPECT_EQ(nullptr, CreateGpuProgram("!!error", params, channels));
    EXPECT_NE(std::string::npos, out.Stop().find("Shader had programs with errors, disabling subshader\n"));
    EXPECT_FALSE(HasParseErrorsSinceMarker());
}

// A vector names its texture when it has four components and its name has something before the
// suffix _ST. The last three each miss one condition: no text before the suffix, three components,
// no suffix.
TEST(GpuProgramParameters, ScaleOffsetVectorsNameTheirTexture)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, 4, "_MainTex_ST", vec4(1, 1, 0, 0));
    params.AddVectorParam(1, 4, "_ST", vec4());
    params.AddVectorParam(2, 3, "_BumpMap_ST", vec4());
    params.AddVectorParam(3, 4, "_Color", vec4());
    const std::vector<GpuProgramParameters::VectorParam>& vectors = params.GetVectorParams();
    ASSERT_EQ(4u, vectors.size());
    EXPECT_STREQ("_MainTex", vectors[0].textureScaleOffset.GetName());
    EXPECT_FALSE(vectors[1].textureScaleOffset.IsValid());
    EXPECT_FALSE(vectors[2].textureScaleOffset.IsValid());
    EXPECT_FALSE(vectors[3].textureScaleOffset.IsValid());
}

// A variant whose text failed can still be added, but it has no device program and so answers for
// neither kind.
TEST_F(Programs, OnThisDeviceEveryProgramIsUnsupported)
{
    Program program;
    SubProgram* vertex = new SubProgram();
    EXPECT_FALSE(vertex->SetString("!!ARBvp1.0 # ProgramTests unsupported"));
    program.AddSubProgram(vertex);
    EXPECT_FALSE(program.IsSupported());
    EXPECT_EQ(nullptr, program.GetSubProgram(kShaderVertex));
    EXPECT_EQ(nullptr, program.GetSubProgram(kShaderFragment));
}

// A variant without a device program, or of type 99, which fits no kind, requests nothing. The
// mask stays 1, vertex, and the one vertex variant satisfies it.
TEST_F(Programs, SupportNeedsEveryRequestedKind)
{
    Program program;
    program.AddSubProgram(MakeVariant(kGpuProgramARBVertex, {}));
    EXPECT_TRUE(program.IsSupported());
    // A fragment variant whose device program could not be made.
    program.AddSubProgram(new SubProgram());
    EXPECT_TRUE(program.IsSupported());
    program.AddSubProgram(MakeVariant(99, {}));
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(1, program.GetRequestedKinds());
    EXPECT_EQ(1u, program.GetVertexSubPrograms().size());
}

// The variant with the most enabled keywords wins; its disabled ones do not count against it, and
// a tie among these goes to the first added. With only KW_B on, ab and b match one each, so ab
// wins although b fits exactly. With only KW_C on, all match none and a is returned.
TEST_F(Programs, VariantWithMostCurrentKeywordsWins)
{
    Program program;
    SubProgram* a = MakeVariant(kGpuProgramARBFragment, {"KW_A"});
    SubProgram* ab = MakeVariant(kGpuProgramARBFragment, {"KW_A", "KW_B"});
    SubProgram* b = MakeVariant(kGpuProgramARBFragment, {"KW_B"});
    program.AddSubProgram(a);
    program.AddSubProgram(ab);
    program.AddSubProgram(b);

    struct Case
    {
        std::vector<const char*> enabled;
        SubProgram* expected;
    };
    const Case cases[] = {
        {{"KW_A", "KW_B"}, ab}, {{"KW_C"}, a}, {{"KW_B"}, ab}, {{}, a}, {{"KW_A"}, a},
    };
    for (const Case& c : cases)
    {
        // The enabled set is global and the fixture clears it only between tests, so each case
        // first switches off what the last one left on.
        for (const char* name : {"KW_A", "KW_B", "KW_C"})
            keywords::Disable(keywords::Create(name));
        for (const char* name : c.enabled)
            keywords::Enable(keywords::Create(name));
        EXPECT_EQ(c.expected, program.GetSubProgram(kShaderFragment)) << c.enabled.size();
        // Asked again under the same keywords: the same answer.
        EXPECT_EQ(c.expected, program.GetSubProgram(kShaderFragment));
        EXPECT_EQ(nullptr, program.GetSubProgram(kShaderVertex));
    }
}

// The GLSL variant is a candidate for both kinds. With KW_V off, neither vertex candidate has an
// enabled keyword and the GLSL one is returned although added second. With KW_V on, the vertex
// variant matches one and wins for its own kind.
TEST_F(Programs, VariantsOfBothKindsServeEitherKind)
{
    Program program;
    SubProgram* vertex = MakeVariant(kGpuProgramARBVertex, {"KW_V"});
    SubProgram* both = MakeVariant(kGpuProgramGLSL, {});
    program.AddSubProgram(vertex);
    program.AddSubProgram(both);
    EXPECT_EQ(both, program.GetSubProgram(kShaderVertex));
    EXPECT_EQ(both, program.GetSubProgram(kShaderFragment));
    keywords::Enable(keywords::Create("KW_V"));
    EXPECT_EQ(vertex, program.GetSubProgram(kShaderVertex));
    EXPECT_EQ(both, program.GetSubProgram(kShaderFragment));
}

// Flags of several fragment variants are combined. SHADOWS_SCREEN alone gives 0; its flag appears
// when a SHADOWS_NATIVE variant stands beside it.
TEST_F(Programs, ShadowFlagsComeFromFragmentVariants)
{
    struct Case
    {
        std::vector<std::vector<std::string>> fragmentKeywords;
        // Type of an additional vertex variant; -1 adds none.
        int vertexImpl;
        int expected;
    };
    const Case cases[] = {
        {{{"SHADOWS_SCREEN"}}, -1, 0},
        {{{"SHADOWS_NATIVE"}, {"SHADOWS_SCREEN"}}, -1, kShadowsNative | kShadowsScreen},
        {{{"SHADOWS_CUBE"}}, -1, kShadowsCube},
        // Vertex-only variants do not count.
        {{}, kGpuProgramARBVertex, 0},
    };
    for (const Case& c : cases)
    {
        Program program;
        for (const std::vector<std::string>& names : c.fragmentKeywords)
            program.AddSubProgram(MakeVariant(kGpuProgramARBFragment, names));
        if (c.vertexImpl >= 0)
            program.AddSubProgram(MakeVariant(c.vertexImpl, {"SHADOWS_NATIVE"}));
        ChannelAssigns channels;
        program.CollectChannelsAndShadows(channels);
        EXPECT_EQ(c.expected, program.GetSupportsShadows());
    }
}

// Vertex inputs come from the vertex variant alone; the fragment variant's colour binding must not
// get through.
TEST_F(Programs, ChannelsOfVertexVariantsAreCollected)
{
    Program program;
    SubProgram* vertex = MakeVariant(kGpuProgramARBVertex, {});
    vertex->AddBinding(kShaderChannelTangent, kVertexCompAttrib0 + 1);
    SubProgram* fragment = MakeVariant(kGpuProgramARBFragment, {});
    fragment->AddBinding(kShaderChannelColor, kVertexCompColor);
    program.AddSubProgram(vertex);
    program.AddSubProgram(fragment);

    ChannelAssigns channels;
    program.CollectChannelsAndShadows(channels);
    EXPECT_EQ(kShaderChannelTangent, channels.GetSourceForTarget(kVertexCompAttrib0 + 1));
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(kVertexCompColor));
}

// Each texture parameter takes the coordinate set of its position. Without texgen it reads
// TexCoord0, as sets 0 and 3 show, the latter for a texture no property describes. The reflecting
// cube map needs the normal instead, and the object-space texture gets no coordinate binding, so
// sets 1 and 2 stay empty.
TEST_F(Programs, FragmentOnlyProgramBindsCoordinatesByTexGen)
{
    CurrentShaderProperties properties;
    properties.SetTexEnv("_ProgMain", kTexDim2D, kTexGenDisabled);
    properties.SetTexEnv("_ProgReflect", kTexDimCUBE, kTexGenCubeReflect);
    properties.SetTexEnv("_ProgObject", kTexDim2D, kTexGenObject);

    Program program;
    SubProgram* fragment = MakeVariant(kGpuProgramARBFragment, {});
    fragment->GetParams().AddTextureParam("_ProgMain", kTexDim2D, -1);
    fragment->GetParams().AddTextureParam("_ProgReflect", kTexDimCUBE, -1);
    fragment->GetParams().AddTextureParam("_ProgObject", kTexDim2D, -1);
    fragment->GetParams().AddTextureParam("_ProgUnknown", kTexDim2D, -1);
    program.AddSubProgram(fragment);

    ChannelAssigns channels;
    program.CollectFragmentChannels(channels);
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(kShaderChannelNormal, channels.GetSourceForTarget(kVertexCompNormal));
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(kVertexCompTexCoord0 + 1));
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(kVertexCompTexCoord0 + 2));
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord0 + 3));

    // With a vertex program the fragment program's coordinates are its business.
    program.AddSubProgram(MakeVariant(kGpuProgramARBVertex, {}));
    ChannelAssigns none;
    program.CollectFragmentChannels(none);
    EXPECT_TRUE(none.IsEmpty());
}

// Textures 0 to 7 use up the coordinate sets; the ninth, i = 8, must not spill into the attribute
// targets.
TEST_F(Programs, TextureParametersPastTheLastCoordinateSetGetNoBinding)
{
    SubProgram fragment;
    for (int i = 0; i < 9; i++)
        fragment.GetParams().AddTextureParam(("_ProgTex" + std::to_string(i)).c_str(), kTexDim2D, -1);
    ChannelAssigns channels;
    fragment.CollectFragmentChannels(channels);
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord7));
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(kVertexCompAttrib0));
}
} // namespace

} // namespace program_tests
