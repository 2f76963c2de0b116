/*
 * Runs whole shader texts through the parser and compares what comes out: a text dump of the
 * shader, the logged and recorded errors, or the globals a parse touches. Most tests go through
 * the fixture's Parse, directly or by way of ParseAndDump and FirstPassState, and a refused text
 * shows as a null shader. The base state, the error record, the state stack and the re-entrancy
 * flag outlive a single parse. The fixture therefore resets the scanner and base state around each
 * test, and loops over failing texts reset the scanner again for each text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangScanner.h"
#include "External/facetlang/Library/FacetlangSyntaxError.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertyInfoSheet.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/ShaderState.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/External/facetlang/ParsedShaderDump.h"
#include "Tests/External/facetlang/ScannerTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace facetlang_parser_tests
{
using namespace Facetlang;

namespace
{
// The parser returns a raw pointer that the caller has to delete; null stands for a text that gave
// no shader.
typedef std::unique_ptr<IntShader> ShaderPtr;

// The two texts the shader asset parses at start-up, and the engine's other
// built-in shaders, character for character.
const char* const kBaseStateText =
    "Shader \"__BaseState__\" { \nSubShader { \n  Fog { \nMode [_FogMode] range [_FogStart], [_FogEnd] density "
    "[_FogDensity] Color [_FogColor] \n} \n  Cull Back ZTest Lequal Lighting Off \n  Pass {}}}";
const char* const kDefaultText =
    "Shader \"Default\" {\t\tSubShader {\t\t\t\tLighting on\t\t\tMaterial {\t\t\t\t\tAmbient (.5,.5,.5,1)\t\t\t"
    "Diffuse (.5,.5,.5,1)\t\t\tSpecular (.1,.1,.1)\t\t}\t\tPass {}\t\tPass { Material {Diffuse (.5,0,0)} Cull Front "
    "ZWrite On }}}";
const char* const kGrabText =
    "Shader \"_GrabTexture\" {\n  SubShader {\n    Pass {\n\t   ZWrite Off Cull Off ZTest Always\n      SetTexture "
    "[_GrabTexture] { combine texture }\n    }\n  }\n}\n";
const char* const kBlitCopyText =
    "Shader \"Hidden/BlitCopy\" {\n\tSubShader { Pass {\n \t\tZTest Always Cull Off ZWrite Off\n\t\tSetTexture "
    "[_CopyTex] { combine texture }\t}}\n}";
const char* const kClearColorText =
    "Shader \"__ClearColorWorkaround\" {\n SubShader { ZWrite Off Cull Off ZTest Always Fog { Mode Off } Pass { } }\n}";
const char* const kClearDepthText =
    "Shader \"__ClearColorWorkaround\" {\n SubShader { ZWrite On Cull Off ZTest Always Fog { Mode Off } Pass { } }\n}";

class FacetlangParser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFacetlangScanner();
        // Without a base state a parse starts from the defaults, which is why the dumps below list
        // only what the text itself changed.
        SetBaseState(nullptr);
    }
    void TearDown() override
    {
        // A test may have passed in a subshader of a shader it owns locally. That shader is
        // already gone when this runs, so the base state must be dropped before anything parses
        // again.
        SetBaseState(nullptr);
        ResetFacetlangScanner();
    }

    // The parse as the text wrote it: linking (covered with the parsed
    // shader's tests) would drop what this device cannot run.
    ShaderPtr Parse(const std::string& text) { return ShaderPtr(ParseShaderUnlinked(text.c_str())); }

    // The dump of a shader that must parse.
    std::string ParseAndDump(const std::string& text)
    {
        ShaderPtr shader = Parse(text);
        EXPECT_NE(nullptr, shader) << text;
        return shader != nullptr ? DumpParsedShader(*shader) : std::string();
    }

    // The state dump of the first pass of a shader made of one subshader
    // around `passBody`.
    std::string FirstPassState(const std::string& subShaderState, const std::string& passBody)
    {
        ShaderPtr shader = Parse("Shader \"T\" { SubShader { " + subShaderState + " Pass { " + passBody + " } } }");
        EXPECT_NE(nullptr, shader) << subShaderState << " / " << passBody;
        if (shader == nullptr)
            return std::string();
        // An empty result means that the pass equals the defaults. The null case above returns the
        // same string, but has already failed the test by then.
        return DumpStateDifferences(*shader->GetSubShader(0).GetPass(0));
    }
};

TEST_F(FacetlangParser, StartUpShadersParseIntoTheirStates)
{
    ShaderPtr base = Parse(kBaseStateText);
    ASSERT_NE(nullptr, base);
    // Cull Back, ZTest Lequal and Lighting Off are in the text but not in the dump, because they
    // equal the defaults. The empty Pass shows the same fog as its subshader, since it starts from
    // that state.
    EXPECT_EQ(
        "Shader \"__BaseState__\"\n"
        "  SubShader fogrange=[_FogStart],[_FogEnd] fogdensity=[_FogDensity] fogmode=[_FogMode] fogcolor=[_FogColor]\n"
        "    Pass fogrange=[_FogStart],[_FogEnd] fogdensity=[_FogDensity] fogmode=[_FogMode] fogcolor=[_FogColor]\n",
        DumpParsedShader(*base));

    // As at start-up: the base shader's subshader becomes the state every
    // later parse starts from, so the default shader inherits its fog.
    SetBaseState(&base->GetSubShader(0));
    const std::string fog =
        "fogrange=[_FogStart],[_FogEnd] fogdensity=[_FogDensity] fogmode=[_FogMode] fogcolor=[_FogColor]";
    // The second pass sets only its diffuse color, to (0.5,0,0,1), and keeps the ambient and
    // specular colors of the subshader. Colors written with three numbers, such as (.1,.1,.1), get
    // 1 as their alpha.
    EXPECT_EQ("Shader \"Default\"\n"
              "  SubShader lighting=on diffuse=(0.5,0.5,0.5,1) ambient=(0.5,0.5,0.5,1) specular=(0.1,0.1,0.1,1) " +
                  fog +
                  "\n"
                  "    Pass lighting=on diffuse=(0.5,0.5,0.5,1) ambient=(0.5,0.5,0.5,1) specular=(0.1,0.1,0.1,1) " +
                  fog +
                  "\n"
                  "    Pass cull=1 zwrite=1 lighting=on diffuse=(0.5,0,0,1) ambient=(0.5,0.5,0.5,1) "
                  "specular=(0.1,0.1,0.1,1) " +
                  fog + "\n",
              ParseAndDump(kDefaultText));
}

TEST_F(FacetlangParser, EngineShadersParseIntoTheirPasses)
{
    struct Case
    {
        const char* text;
        const char* dump;
    };
    // A combine without a comma gives color and alpha the same word. Fog { Mode Off } leaves no
    // trace as it matches the defaults, whereas ZWrite On is printed as zwrite=1: writing it out
    // is not the same as leaving it away.
    const Case cases[] = {
        {kGrabText, "Shader \"_GrabTexture\"\n"
                    "  SubShader\n"
                    "    Pass ztest=8 cull=0 zwrite=0\n"
                    "      SetTexture [_GrabTexture] color=A1 op0 B0 x1 alpha=A1 op0 B0 x1\n"},
        {kBlitCopyText, "Shader \"Hidden/BlitCopy\"\n"
                        "  SubShader\n"
                        "    Pass ztest=8 cull=0 zwrite=0\n"
                        "      SetTexture [_CopyTex] color=A1 op0 B0 x1 alpha=A1 op0 B0 x1\n"},
        {kClearColorText, "Shader \"__ClearColorWorkaround\"\n"
                          "  SubShader ztest=8 cull=0 zwrite=0\n"
                          "    Pass ztest=8 cull=0 zwrite=0\n"},
        {kClearDepthText, "Shader \"__ClearColorWorkaround\"\n"
                          "  SubShader ztest=8 cull=0 zwrite=1\n"
                          "    Pass ztest=8 cull=0 zwrite=1\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dump, ParseAndDump(c.text));
}

TEST_F(FacetlangParser, PropertiesBlockDeclaresEachKind)
{
    // The default value can decide the kind: _Four is declared Float, but its three numbers make
    // it a Vector whose missing fourth component is 1. In _Cube the word 2D inside the option
    // block does not change the declared dimension, which stays 4. In _Detail a Scale replaces the
    // diagonal instead of multiplying it: after scaling by 2, moving by (1,2,0) and scaling by 3,
    // the diagonal is 3, not 6, and the translation is still (1,2,0).
    EXPECT_EQ(
        "Shader \"Props\"\n"
        "  Property _Color \"Main Color\" Color (1,0.5,0,1)\n"
        "  Property _Wind \"Wind\" Vector (1,2,3,4)\n"
        "  Property _Four \"Four floats\" Vector (1,2,3,1)\n"
        "  Property _Shininess \"Shininess\" Float 0.7\n"
        "  Property _Cutoff \"Alpha cutoff\" Range 0.5 in 0.01..1\n"
        "  Property _MainTex \"Base\" Texture default=[white] dim=2/2\n"
        "  Property _Cube \"Reflection\" Texture default=[_Skybox] dim=4/4 texgen=4 matrix=[_Rotation] lightmap\n"
        "  Property _Detail \"Detail\" Texture default=[gray] dim=2/2 matrix=(3,0,0,1; 0,3,0,2; 0,0,3,0; 0,0,0,1)\n"
        "  Property static _Static \"Kept apart\" Float 2\n"
        "  SubShader\n"
        "    Pass\n",
        ParseAndDump(
            "Shader \"Props\" {\n"
            "Properties {\n"
            "  _Color (\"Main Color\", Color) = (1, .5, 0, 1)\n"
            "  _Wind (\"Wind\", Vector) = (1, 2, 3, 4)\n"
            "  _Four (\"Four floats\", Float) = (1, 2, 3)\n"
            "  _Shininess (\"Shininess\", Float) = 0.7\n"
            "  _Cutoff (\"Alpha cutoff\", Range (0.01, 1)) = .5\n"
            "  _MainTex (\"Base\", 2D) = \"white\" {}\n"
            "  _Cube (\"Reflection\", Cube) = \"_Skybox\" { 2D TexGen CubeReflect Matrix [_Rotation] LightmapMode }\n"
            "  _Detail (\"Detail\", 2D) = \"gray\" { Matrix { Scale (2,2,2) Translate (1,2,0) Scale (3,3,3) } }\n"
            "  _Static (\"Kept apart\", Static Float) = 2\n"
            "}\n"
            "SubShader { Pass { } }\n"
            "}"));
}

TEST_F(FacetlangParser, TextureDefaultWithoutOptionBlockKeepsTheStageWords)
{
    // Without "{ }" after the default texture the scanner stays in the stage
    // words until the next "}", so "Color" is no longer a keyword and the
    // next declaration cannot be read.
    LogCapture log;
    EXPECT_EQ(nullptr, Parse("Shader \"S\" {\nProperties {\n_MainTex (\"Base\", 2D) = \"white\"\n"
                             "_Color (\"Tint\", Color) = (1,1,1,1)\n}\nSubShader { Pass { } }\n}"));
    EXPECT_EQ(1, log.CountExact("Facetlang error: Syntax error in S: Color at line 4", kError)) << log.Dump();
}

TEST_F(FacetlangParser, StateCommandsWriteTheirFields)
{
    struct Case
    {
        const char* commands;
        const char* state;
    };
    // Some commands are accepted in more than one form: SeperateSpecular works like
    // SeparateSpecular, True like On, and tags may be quoted or bare. TexCount is read but changes
    // no state, so its case shows only the lod. Pass names are stored in upper case, and a
    // bracketed name is kept as a reference instead of a number.
    const Case cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", "blend=5,10"},
        {"ColorMask RGB", "colormask=14"},
        {"ColorMask 0", "colormask=0"},
        {"AlphaTest Greater [_Cutoff]", "alphatest=5 alpharef=[_Cutoff]"},
        {"AlphaTest GEqual 0.5", "alphatest=7 alpharef=0.5"},
        {"Cull Front", "cull=1"},
        {"ZTest Greater ZWrite On", "ztest=5 zwrite=1"},
        {"Lighting On SeparateSpecular On AlphaToMask On", "lighting=on alphatomask=on separatespecular=on"},
        {"SeperateSpecular True", "separatespecular=on"},
        {"Color (1,0,0,1) BlendColor [_Tint]", "color=(1,0,0,1) blendcolor=[_Tint]"},
        {"Material { Diffuse [_Color] Emission (0,0,1) Shininess [_Shininess] Specular (.1,.1,.1) }",
         "shininess=[_Shininess] diffuse=[_Color] specular=(0.1,0.1,0.1,1) emission=(0,0,1,1)"},
        {"Fog { Mode Exp2 Density 0.5 Color (1,1,1,1) Range 10, 100 }",
         "fogrange=10,100 fogdensity=0.5 fogmode=3 fogcolor=(1,1,1,1)"},
        {"ShadeModel Flat", "shademodel=1"},
        {"Offset -1, [_Units]", "offset=-1,[_Units]"},
        {"ColorMaterial AmbientAndDiffuse", "colormaterial=5"},
        {"LOD 200 TexCount 4", "lod=200"},
        {"Name \"base\"", "name=\"BASE\""},
        {"Tags { \"LightMode\" = \"Pixel\" Queue = Transparent }", "tags={LightMode=Pixel,Queue=Transparent}"},
        {"BindChannels { Bind \"vertex\", vertex Bind \"normal\", normal Bind \"texcoord\", texcoord0 }",
         "bind={VERTEX>1,NORMAL>3,TEXCOORD>5}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.state, FirstPassState("", c.commands)) << c.commands;
}

TEST_F(FacetlangParser, OffSwitchesRestoreTheDefaults)
{
    struct Case
    {
        const char* outer;
        const char* inner;
    };
    // Each pass undoes what its subshader set, so the pass is back to the
    // defaults (nothing differs) while the subshader keeps its value.
    const Case cases[] = {
        {"Blend DstColor Zero", "Blend Off"},
        {"Cull Front", "Cull Off Cull Back"},
        {"AlphaTest Less 0", "AlphaTest Off"},
        {"Lighting On", "Lighting Off"},
    };
    for (const Case& c : cases)
        EXPECT_EQ("", FirstPassState(c.outer, c.inner)) << c.outer << " / " << c.inner;
    // Cull Off is not the default, unlike the other Off switches here. In the pair "Cull Off Cull
    // Back" above it is therefore the second command that brings the pass back, which also shows
    // that the last command wins.
    EXPECT_EQ("cull=0", FirstPassState("", "Cull Off"));
}

TEST_F(FacetlangParser, OuterBlocksHandTheirStateToInnerOnes)
{
    // State is handed down by nesting and dropped when a block closes. The subshader in the inner
    // Category sees both ZWrite Off and Lighting On, while the one after the outer Category sees
    // neither.
    EXPECT_EQ("Shader \"Nest\"\n"
              "  SubShader zwrite=0\n"
              "    Pass zwrite=0\n"
              "  SubShader zwrite=0 lighting=on\n"
              "    Pass zwrite=0 lighting=on\n"
              "  SubShader\n"
              "    Pass\n",
              ParseAndDump("Shader \"Nest\" {\n"
                           "  Category { ZWrite Off\n"
                           "    SubShader { Pass { } }\n"
                           "    Category { Lighting On SubShader { Pass { } } }\n"
                           "  }\n"
                           "  SubShader { Pass { } }\n"
                           "}"));
}

// Tag names are matched without regard to case: the pass writes LIGHTMODE, and this still counts
// as the inherited LightMode instead of adding a second tag.
TEST_F(FacetlangParser, TagsAreOnlyAdded)
{
    // A later value replaces an earlier one within one list; an inherited tag
    // keeps its value against the pass's own.
    EXPECT_EQ("tags={LightMode=Vertex,Queue=Overlay}",
              FirstPassState("Tags { \"LightMode\" = \"Vertex\" }",
                             "Tags { \"LIGHTMODE\" = \"Pixel\" \"Queue\" = \"Geometry\" \"Queue\" = \"Overlay\" }"));
}

TEST_F(FacetlangParser, CombineExpressionsBuildCombinerWords)
{
    struct Case
    {
        const char* combine;
        const char* color;
        const char* alpha;
    };
    // The numbers are sums. Previous, texture, constant and primary are 0, 1, 2 and 3; reading
    // alpha adds 4 and "one -" adds 8, so "one - previous" in the alpha part is 0 + 4 + 8 = 12.
    // Operations with three sources keep one of them in the low bits: "texture * primary +
    // previous" is 160 + 3 = 163, and "lerp (constant)" is 128 + 2 = 130. After a comma, sources
    // are read as alpha; without one, alpha copies the color word. Null marks a text that must be
    // refused, here for two blanks before "alpha".
    const Case cases[] = {
        {"combine texture * primary DOUBLE, texture", "A1 op1 B3 x2", "A5 op0 B4 x1"},
        {"combine previous", "A0 op0 B0 x1", "A0 op0 B0 x1"},
        {"combine texture + previous", "A1 op2 B0 x1", "A1 op2 B0 x1"},
        {"combine texture + - previous", "A1 op3 B0 x1", "A1 op3 B0 x1"},
        {"combine texture - constant Quad", "A1 op4 B2 x4", "A1 op4 B2 x4"},
        {"combine texture dot3 primary", "A1 op6 B3 x1", "A1 op6 B3 x1"},
        {"combine texture dot3rgba primary Double", "A1 op7 B3 x2", "A1 op7 B3 x2"},
        {"combine texture lerp (constant) previous", "A1 op130 B0 x1", "A1 op130 B0 x1"},
        {"combine one - texture * primary", "A9 op1 B3 x1", "A9 op1 B3 x1"},
        {"combine texture * primary + previous", "A1 op163 B0 x1", "A1 op163 B0 x1"},
        {"combine texture * primary + - constant", "A1 op195 B2 x1", "A1 op195 B2 x1"},
        {"combine texture * primary - previous alpha", "A1 op227 B4 x1", "A1 op227 B4 x1"},
        {"combine texture alpha * primary, one - previous", "A5 op1 B3 x1", "A12 op0 B4 x1"},
        {"combine texture  alpha", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string text =
            std::string("Shader \"C\" { SubShader { Pass { SetTexture [_MainTex] { ") + c.combine + " } } } }";
        if (c.color == nullptr)
        {
            // Takes up the error that the refused text logs, which is expected here and not
            // compared.
            LogCapture log;
            EXPECT_EQ(nullptr, Parse(text)) << c.combine;
            continue;
        }
        ShaderPtr shader = Parse(text);
        ASSERT_NE(nullptr, shader) << c.combine;
        const TextureBindings& stages = shader->GetSubShader(0).GetPass(0)->GetTexEnvs();
        // Stops the test before stages[0] is read from an empty list.
        ASSERT_EQ(1u, stages.size());
        EXPECT_EQ(c.color, DumpCombiner(stages[0].colorCombiner)) << c.combine;
        EXPECT_EQ(c.alpha, DumpCombiner(stages[0].alphaCombiner)) << c.combine;
    }
}

TEST_F(FacetlangParser, TextureStagesKeepTextOrderAndOptions)
{
    // A stage without a combine passes the texture through and takes its alpha from the texture's
    // alpha, A5. This differs from a written "combine texture", where alpha repeats the color word
    // A1. The other options, such as a constant color, do not change that default.
    EXPECT_EQ(
        "Shader \"Stages\"\n"
        "  SubShader\n"
        "    Pass\n"
        "      SetTexture [_MainTex] color=A1 op0 B0 x1 alpha=A5 op0 B4 x1\n"
        "      SetTexture [_Detail] color=A1 op1 B0 x2 alpha=A1 op1 B0 x2 constant=(1,0.5,0,1) matrix=[_DetailMatrix]\n"
        "      SetTexture [_Glow] color=A1 op0 B0 x1 alpha=A5 op0 B4 x1 constant=[_GlowColor]\n",
        ParseAndDump("Shader \"Stages\" { SubShader { Pass {\n"
                     "  SetTexture [_MainTex]\n"
                     "  SetTexture [_Detail] { ConstantColor (1,.5,0,1) combine texture * previous Double Matrix "
                     "[_DetailMatrix] }\n"
                     "  SetTexture [_Glow] { ConstantColor [_GlowColor] }\n"
                     "} } }"));
}

TEST_F(FacetlangParser, SpecialPassesTakeTheirOptions)
{
    // Longer than 300 characters, to show that a pass name is neither cut nor limited to a small
    // buffer.
    const std::string longName = "Some/" + std::string(300, 'S') + "/BASE";
    // Where options compete, the later one holds. TextureScale after TextureSize 64 sets the size
    // back to 0, and the second ScriptName replaces the first. The two passes with a texture get
    // the slots 0 and 1 in text order, ClearColor with three numbers gets alpha 1, and the number
    // after the Fallback name does not appear in the dump.
    EXPECT_EQ("Shader \"Special\"\n"
              "  SubShader\n"
              "    GrabPass size=128 scale=0.5 border=2 texture=[_Refraction] slot=0 | name=\"GRAB\" "
              "tags={LightMode=Always}\n"
              "    OffscreenPass size=0 scale=0.25 border=[_Border] texture=[_OffScreenTexture] slot=1 "
              "clearColor=(0,0,0,1) clearDepth=on | zwrite=0\n"
              "    ScriptPass script=\"Water\" | cull=0\n"
              "    UsePass use=\"" +
                  longName +
                  "\"\n"
                  "  Fallback \"Diffuse\"\n",
              ParseAndDump("Shader \"Special\" { SubShader {\n"
                           "  GrabPass { TextureSize 128 BorderScale 2 TextureName \"_Refraction\" Name \"grab\" Tags "
                           "{ LightMode = Always } }\n"
                           "  OffscreenPass { TextureSize 64 TextureScale 0.25 BorderScale [_Border] TextureName "
                           "\"_OffScreenTexture\"\n"
                           "                  ClearColor (0,0,0) ClearDepth ZWrite Off }\n"
                           "  ScriptPass { ScriptName \"Reflect\" ScriptName \"Water\" Cull Off }\n"
                           "  UsePass \"" +
                           longName +
                           "\"\n"
                           "}\n"
                           "Fallback \"Diffuse\", 1\n"
                           "}"));
}

TEST_F(FacetlangParser, FallbackOffWithoutSubShadersFailsQuietly)
{
    LogCapture log;
    // An explicit Fallback Off makes the lack of subshaders intended, so null comes back with no
    // log entry and no error flag. Without it, as in case G of ErrorsAreReportedWithTheirLine, an
    // equally empty shader is an error.
    EXPECT_EQ(nullptr, Parse("Shader \"Nothing\" { Fallback Off }"));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_FALSE(HasParseErrorsSinceMarker());
}

TEST_F(FacetlangParser, ProgramsBelongToTheShaderAndMarkTheirState)
{
    ShaderPtr shader = Parse(
        "Shader \"Prog\" { SubShader { Pass {\n"
        "  Program \"vp\" {\n"
        "    SubProgram \"opengl \" { Keywords { \"SHADOWS_SCREEN\" } Bind \"vertex\", vertex Local 0, [_Color_ST]\n"
        "      Matrix 4, [_Object2World] SetTexture [_MainTex] {2D} \"!!ARBvp1.0\nEND\n\" }\n"
        "    SubProgram \"d3d9 \" { \"vs_1_1\" }\n"
        "  }\n"
        "  Program \"fp\" { \"!!ARBfp1.0\nEND\n\" }\n"
        "} } }");
    ASSERT_NE(nullptr, shader);
    // The programs are written inside a pass but collected on the shader, which is where they are
    // counted.
    EXPECT_EQ(2u, shader->GetPrograms().size());
    // No program runs on this device, so a pass that needs one cannot run.
    EXPECT_TRUE(shader->GetSubShader(0).GetPass(0)->IsUnsupported());
    // The mark stays on the pass. As this parse does not link, the pass is still in place to be
    // looked at, and its subshader is not marked along with it.
    EXPECT_FALSE(shader->GetSubShader(0).IsUnsupported());
}

TEST_F(FacetlangParser, ProgramAloneGivesAShaderWithoutSubShaders)
{
    LogCapture log;
    // The grammar accepts a text that starts with Program and has no Shader block, so the failure
    // is not a syntax error. It comes afterwards, because there is no subshader, and the message
    // quotes an empty name.
    EXPECT_EQ(nullptr, Parse("Program \"p\" { \"!!ARBfp1.0\" }"));
    EXPECT_EQ(1, log.CountExact("Facetlang error: Shader '': no subshaders can run on this graphics card", kError))
        << log.Dump();
}

TEST_F(FacetlangParser, SubProgramsForOtherRenderersAreSkippedByName)
{
    struct Case
    {
        int renderer;
        const char* name;
        bool skipped;
    };
    // Renderer 0 skips "d3d9 ", 1 skips "opengl ", 2 skips both and 3 skips neither. The names
    // carry a trailing blank, and a name that is not one of these, such as "gles " or "D3D9", is
    // kept.
    const Case cases[] = {
        {0, "d3d9 ", true},   {0, "opengl ", false}, {1, "opengl ", true}, {1, "d3d9 ", false},   {2, "d3d9 ", true},
        {2, "opengl ", true}, {2, "gles ", false},   {3, "d3d9 ", false},  {3, "opengl ", false}, {0, "D3D9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.skipped, ShouldSkipSubProgram(c.renderer, c.name)) << c.renderer << " " << c.name;
}

TEST_F(FacetlangParser, ErrorsAreReportedWithTheirLine)
{
    struct Case
    {
        const char* text;
        const char* message;
        int line;
        int kind;
    };
    const Case cases[] = {
        // Ends inside a block: the report names the end of input at the last line.
        {"Shader \"A\" {\n SubShader {\n  Pass {\n", "Syntax error in A:  at line 4", 4, kParseErrorSyntax},
        {"Shader \"B\" {\n  SubShader { Pass { ZTest Sometimes } }\n}", "Syntax error in B: Sometimes at line 2", 2,
         kParseErrorSyntax},
        // Before the name is read the report has no shader name.
        {"Shader {", "Syntax error in : { at line 1", 1, kParseErrorSyntax},
        // An unterminated string is only its quote.
        {"Shader \"C", "Syntax error in : \" at line 1", 1, kParseErrorSyntax},
        {"Shader \"D\" {\nSubShader {\nScriptPass {\nZWrite Off }\n}\n}",
         "Syntax error in D: No ScriptName given in ScriptPass at line 4", 4, kParseErrorSyntax},
        {"Shader \"E\" { SubShader { BindChannels { Bind \"normal\", texcoord1 } Pass { } } }",
         "Invalid channel binding (NORMAL to 6)", 0, kParseErrorSyntax},
        // Program texts are examined once per process: this one is unique to this test.
        {"Shader \"F\" { SubShader { Pass { Program \"\" { \"parser-test program\" } } } }",
         "Unrecognized program string: parser-tes ...", 0, kParseErrorSyntax},
        {"Shader \"G\" {\n}", "Shader 'G': no subshaders can run on this graphics card", -1,
         kParseErrorNoSubShaderCanRun},
        // Integers are written as numbers; one no int can hold is refused.
        {"Shader \"H\" {\nSubShader { LOD 99999999999999999999999999999999999999999 Pass { } } }",
         "Syntax error in H: 99999999999999999999999999999999999999999 at line 2", 2, kParseErrorSyntax},
        {"Shader \"I\" { SubShader { GrabPass { TextureSize -99999999999999999999999 } } }",
         "Syntax error in I: -99999999999999999999999 at line 1", 1, kParseErrorSyntax},
        {"Shader \"J\" { SubShader { Pass { Color (1,2,3,4,5) } } }", "Syntax error in J: , at line 1", 1,
         kParseErrorSyntax},
    };
    for (const Case& c : cases)
    {
        // Empties the error record and the shader name, so that no case can pass on an error left
        // by an earlier one and "Shader {" is reported without the name of the case before it.
        ResetFacetlangScanner();
        LogCapture log;
        EXPECT_EQ(nullptr, Parse(c.text)) << c.text;
        EXPECT_EQ(1, log.CountExact(std::string("Facetlang error: ") + c.message, kError)) << c.text << "\n"
                                                                                           << log.Dump();
        bool recorded = false;
        // Searches the whole record for one entry that matches in message, line and kind together,
        // so a case may record other errors as well.
        for (const ParseError& error : GetParseErrors())
            recorded = recorded || (error.message == c.message && error.line == c.line && error.kind == c.kind);
        EXPECT_TRUE(recorded) << c.text;
        // A parse that fails inside nested blocks must still take its states off the stack, or the
        // next parse would begin with leftovers.
        EXPECT_TRUE(stateStack.empty());
    }
}

TEST_F(FacetlangParser, UnterminatedCommentIsASyntaxError)
{
    LogCapture log;
    EXPECT_EQ(nullptr, Parse("Shader \"K\" {\n/* never closed\n\n"));
    // The scanner reports the comment, then the grammar the end of input
    // inside the shader block; the comment's opening is the last token text.
    EXPECT_EQ(2, log.CountExact("Facetlang error: Syntax error in K: /* at line 4", kError)) << log.Dump();
}

TEST_F(FacetlangParser, DeepNestingEndsInAnErrorNotACrash)
{
    const int depth = 20000;
    std::string text = "Shader \"Deep\" {\n";
    for (int i = 0; i < depth; i++)
        text += "Category {";
    LogCapture log;
    EXPECT_EQ(nullptr, Parse(text));
    ASSERT_EQ(1u, GetParseErrors().size()) << log.Dump();
    EXPECT_EQ(2, GetParseErrors().begin()->line);
    EXPECT_EQ(0u, GetParseErrors().begin()->message.find("Syntax error in Deep: "));
    EXPECT_TRUE(stateStack.empty());

    // Nesting well inside the limit parses, and the innermost block still
    // sees the outermost state.
    ResetFacetlangScanner();
    std::string nested = "Shader \"Nested\" { Category { ZWrite Off ";
    for (int i = 0; i < 500; i++)
        nested += "Category { ";
    nested += "SubShader { Pass { } } ";
    // Closes the 500 inner categories and the outermost one that holds ZWrite Off; the brace added
    // after the loop closes the shader.
    for (int i = 0; i < 501; i++)
        nested += "} ";
    nested += "}";
    ShaderPtr shader = Parse(nested);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(kDepthWriteOff, shader->GetSubShader(0).GetPass(0)->GetDepthWrite());
}

TEST_F(FacetlangParser, EveryTruncationFailsCleanly)
{
    // Every construct of the language once, so that a parse cut short at any
    // point leaves some kind of value on the parser stack to be freed.
    const std::string text =
        "Shader \"All/Kinds\" {\n"
        "Properties {\n"
        "  _Color (\"Color\", Color) = (1,1,1,1)\n"
        "  _Vec (\"Vec\", Vector) = [_Other]\n"
        "  _F (\"F\", Static Float) = 1\n"
        "  _R (\"R\", Range (0, 2)) = 1\n"
        "  _Tex (\"Tex\", 2D) = \"white\" { TexGen SphereMap Matrix { Scale (1,1,1) Translate (0,0,1) } LightmapMode "
        "}\n"
        "}\n"
        "Category { Tags { \"Queue\" = \"Transparent\" } ZWrite Off Fog { Color (0,0,0,0) Mode [_FogMode] Range 1, 2 "
        "}\n"
        "SubShader { LOD 100 Name \"sub\" Material { Diffuse (1,1,1) Shininess 0.5 }\n"
        "  BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord0 }\n"
        "  Program \"\" { SubProgram \"opengl\" { Keywords { \"SPOT\" } Local 0, (1,2,3,4) Matrix 1, [_M]\n"
        "    SetTexture [_Tex] {2D} Bind \"normal\", normal \"!!ARBvp1.0\" } }\n"
        "  Pass { Blend SrcAlpha OneMinusSrcAlpha AlphaTest Greater [_Cutoff] Offset 1, 1\n"
        "    SetTexture [_Tex] { ConstantColor [_Color] combine texture * primary + - constant Double, "
        "one - texture lerp (previous) constant Quad Matrix [_TexMatrix] } }\n"
        "  GrabPass { Name \"g\" TextureSize 64 }\n"
        "  OffscreenPass { TextureScale 0.5 ClearColor [_Color] ClearDepth Cull Off SetTexture [_Tex] }\n"
        "  ScriptPass { ScriptName \"S\" Lighting On }\n"
        "  UsePass \"Other/BASE\"\n"
        "} }\n"
        "Fallback \"Diffuse\", 0\n"
        "}";
    StdoutCapture out;
    LogCapture log;
    // The longest cut lacks only the final brace and must fail too. Length 0 is the empty text,
    // which counts as an error just the same.
    for (size_t length = 0; length < text.size(); length++)
    {
        ResetFacetlangScanner();
        EXPECT_EQ(nullptr, Parse(text.substr(0, length))) << text.substr(0, length);
        EXPECT_TRUE(HasParseErrorsSinceMarker()) << text.substr(0, length);
        EXPECT_TRUE(stateStack.empty());
        // If a failed parse left this set, the next one would be refused as re-entrant.
        EXPECT_FALSE(s_AlreadyParsing);
    }
    ResetFacetlangScanner();
    // Leaves only the messages of the complete parse for the dump below.
    log.Clear();
    ShaderPtr shader = Parse(text);
    // Ends the capture before the checks, so that their failure messages reach the real output.
    out.Stop();
    ASSERT_NE(nullptr, shader) << log.Dump();
    // Pass, GrabPass, OffscreenPass, ScriptPass and UsePass each count as one pass.
    EXPECT_EQ(5, shader->GetSubShader(0).GetPassCount());
}

TEST_F(FacetlangParser, LongInputsParseWithoutGrowingTheStack)
{
    // The same number that is refused as nesting depth in DeepNestingEndsInAnErrorNotACrash.
    // Passes side by side must not use up parser stack one by one, so here all of them have to
    // arrive.
    const int passes = 20000;
    std::string text = "Shader \"Long\" { SubShader {\n";
    for (int i = 0; i < passes; i++)
        text += "Pass { SetTexture [_MainTex] { combine texture * previous } }\n";
    text += "} }";
    ShaderPtr shader = Parse(text);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(passes, shader->GetSubShader(0).GetPassCount());
}

TEST_F(FacetlangParser, FullIncludeStackFailsTheParse)
{
    int pushed = 0;
    StdoutCapture filling;
    // Fills the include stack by setting up lexers without tearing them down, until one call is
    // refused. That call prints the message as well, so the filling has a capture of its own and
    // the text compared below comes from Parse alone. The reset in TearDown clears the stack
    // again.
    while (SetupLexer("", false))
        pushed++;
    filling.Stop();
    ASSERT_EQ(kMaxLexerIncludeDepth, pushed);
    StdoutCapture out;
    EXPECT_EQ(nullptr, Parse("Shader \"X\" { SubShader { Pass { } } }"));
    EXPECT_EQ("Unable to open new include file... Maximum include depth level is 20\n", out.Stop());
    // The parse ends before it reads a token, and this early way out must clear the flag and the
    // state stack too.
    EXPECT_FALSE(s_AlreadyParsing);
    EXPECT_TRUE(stateStack.empty());
}

// Parsing again from inside a parse (here: while an invalid channel binding
// is reported) is refused, and the refusal fails the outer parse too.
IntShader* s_NestedResult = reinterpret_cast<IntShader*>(1);

// An invalid binding is reported while the outer parse is still running, which makes this callback
// a way to call the parser from within itself.
struct ParseFromInsideAParse : ChannelBindingReport
{
    void ReportInvalidBinding(const std::string&) override
    {
        s_NestedResult = ParseShader("Shader \"Inner\" { SubShader { Pass { } } }");
    }
};

TEST_F(FacetlangParser, ParserRefusesToRunTwiceAtOnce)
{
    ParseFromInsideAParse nested;
    // Declared after the report object, so it is destroyed first and the service does not outlive
    // the object it points to.
    ScopedService<ChannelBindingReport> scope(&nested);
    LogCapture log;

    EXPECT_EQ(nullptr, Parse("Shader \"Outer\" { SubShader { Pass { BindChannels { Bind \"Normal\", color } } } }"));
    // The variable starts as a pointer that is not null, so null here proves both that the
    // callback ran and that the inner parse was refused.
    EXPECT_EQ(nullptr, s_NestedResult);
    EXPECT_EQ(1, log.CountExact("Facetlang error: Already parsing (parser is not re-entrant)", kError)) << log.Dump();
    ASSERT_EQ(1u, GetParseErrors().size());
    // The refusal belongs to no place in a text, so it is recorded with line -1.
    EXPECT_EQ(-1, GetParseErrors().begin()->line);
    EXPECT_FALSE(s_AlreadyParsing);
    // The inner parse is refused before it reads its text, so it cannot replace the name with
    // "Inner".
    EXPECT_EQ("Outer", g_LastParsedShaderName);
}

TEST_F(FacetlangParser, ParseRestoresTheShadersItFound)
{
    IntShader* const previous = currentShader;
    IntShader outer;
    currentShader = &outer;
    thisShader = &outer;
    ShaderPtr shader = Parse(kGrabText);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(&outer, currentShader);
    EXPECT_EQ(&outer, thisShader);
    // Unlike the two pointers, the name is not put back: it stays that of the last shader parsed,
    // so that later messages can quote it.
    EXPECT_EQ("_GrabTexture", g_LastParsedShaderName);
    // The outer shader is a local, so both globals have to let go of it before the test returns.
    thisShader = nullptr;
    currentShader = previous;
}

TEST(FacetlangPropertyInfoSheet, MergeKeepsExistingDeclarationsAndPrintsTypeClashes)
{
    const float red[4] = {1, 0, 0, 1};
    PropertyInfoSheet ours;
    ours.AddFloatProperty(FastPropertyName("_Shininess"), "Shininess", 0.5F);
    ours.AddColorProperty(FastPropertyName("_Color"), "Color", red);
    PropertyInfoSheet theirs;
    theirs.AddColorProperty(FastPropertyName("_Shininess"), "Clash", red);
    theirs.AddVectorProperty(FastPropertyName("_Color"), "Vector is no clash", red);
    theirs.AddRangeProperty(FastPropertyName("_Cutoff"), "New", 0.5F, 0.0F, 1.0F);

    StdoutCapture out;
    ours.MergeProperties(theirs);
    // Only a float meeting a color counts as a clash. A color and a vector go together, so _Color
    // prints nothing.
    EXPECT_EQ("Global type mismatch on _Shininess\n", out.Stop());
    // The two existing declarations keep their places and types, and only _Cutoff is new, so it
    // lands at index 2 with its range intact.
    ASSERT_EQ(3u, ours.GetProperties().size());
    EXPECT_EQ(kFloatPropertyInfo, ours.GetProperties()[0]->type);
    EXPECT_EQ(kRangePropertyInfo, ours.GetProperties()[2]->type);
    EXPECT_EQ(1.0F, ours.GetProperties()[2]->maximum);
}
} // namespace

} // namespace facetlang_parser_tests
