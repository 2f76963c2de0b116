/*
 * Runs facetlang texts through the scanner and checks the tokens, their values, their line numbers
 * and the start state left behind. The scanner keeps its position in globals such as yylineno,
 * yytext and yylval, so the fixture resets it before and after each test. SetupLexer opens a text
 * on top of the current one, and TearDownLexer drops it and returns to the outer one, so the calls
 * are paired. Tables of cases go through the Scan helper, while other tests call yylex and yyinput
 * directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Tests/External/facetlang/ScannerTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace facetlang_scanner_tests
{
using namespace Facetlang;

namespace
{
class FacetlangScanner : public ::testing::Test
{
protected:
    void SetUp() override { ResetFacetlangScanner(); }
    void TearDown() override { ResetFacetlangScanner(); }

    // Opens the text in the default state, reads tokens up to its end and closes it again. The
    // final state and line are kept in members because the caller can no longer get them from the
    // scanner.
    std::vector<ScannedToken> Scan(const std::string& text)
    {
        EXPECT_TRUE(SetupLexer(text.c_str(), false));
        std::vector<ScannedToken> tokens = ScanRemaining();
        // Must come before TearDownLexer, which brings back the state and line of the enclosing
        // text.
        m_FinalState = GetLexerStartState();
        m_FinalLine = yylineno;
        TearDownLexer();
        return tokens;
    }

    LexerStartState m_FinalState = kLexDefault;
    int m_FinalLine = 0;
};

struct TokenCase
{
    const char* input;
    // The expected tokens as JoinDescriptions prints them, separated by spaces: ZTEST is a bare
    // token, COMPARE_FUNC=4 carries a number, IDENTIFIER'x' carries text, and a quoted character
    // such as '{' stands for itself.
    const char* tokens;
    // Some keywords switch the state and wait for their operand: ZWrite alone ends in
    // kLexDepthWrite, while "ZWrite Off" is back in kLexDefault.
    LexerStartState finalState;
};

// Input, the tokens it scans to, and the start state it leaves the scanner in.
const TokenCase kTokenCases[] = {
    // Keywords ignore letter case; a longer word that starts with one is an identifier.
    {"ztest lequal", "ZTEST COMPARE_FUNC=4", kLexDefault},
    {"ZTEST LEQUAL", "ZTEST COMPARE_FUNC=4", kLexDefault},
    {"SubShader SUBSHADER subshader SubShaders", "SUBSHADER SUBSHADER SUBSHADER IDENTIFIER'SubShaders'", kLexDefault},
    {"Off Offset OffsetX", "OFF OFFSET IDENTIFIER'OffsetX'", kLexDefault},
    {"On True Off False", "ON ON OFF OFF", kLexDefault},
    {"SeperateSpecular On SeparateSpecular off", "SEPARATESPECULAR ON SEPARATESPECULAR OFF", kLexDefault},
    {"Properties Float Range Vector Static BindChannels Tags LOD Shader Category Fallback ShadeModel Flat Smooth",
     "PROPERTIES FLOAT RANGE VECTOR STATIC BINDCHANNELS TAGS LOD SHADER CATEGORY FALLBACK SHADEMODEL FLAT SMOOTH",
     kLexDefault},
    {"Name AlphaToMask Cull TexCount Material Ambient Diffuse Specular Emission Shininess Blend Color BlendColor "
     "Lighting",
     "NAME ALPHATOMASK CULL TEXCOUNT MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND COLOR BLENDCOLOR "
     "LIGHTING",
     kLexDefault},
    {"Pass GrabPass OffscreenPass ScriptPass ScriptName UsePass TextureSize TextureScale BorderScale TextureName",
     "PASS GRABPASS OFFSCREENPASS SCRIPTPASS SCRIPTNAME USEPASS TEXTURESIZE TEXTURESCALE BORDERSCALE TEXTURENAME",
     kLexDefault},
    {"ClearColor ClearDepth Program SubProgram Local Keywords",
     "CLEARCOLOR CLEARDEPTH PROGRAM SUBPROGRAM LOCAL KEYWORDS", kLexDefault},
    {"Cull Front Back Off", "CULL CULL_FACE=1 CULL_FACE=2 OFF", kLexDefault},
    {"Blend SrcAlpha OneMinusSrcAlpha", "BLEND BLEND_FACTOR=5 BLEND_FACTOR=10", kLexDefault},
    {"blend ONE zero DstColor SrcAlphaSaturate OneMinusConstantAlpha AppSrcAdd AppDstAdd",
     "BLEND BLEND_FACTOR=1 BLEND_FACTOR=0 BLEND_FACTOR=2 BLEND_FACTOR=9 BLEND_FACTOR=14 BLEND_FACTOR=15 "
     "BLEND_FACTOR=16",
     kLexDefault},
    {"{}(),=+-*", "'{' '}' '(' ')' ',' '=' '+' '-' '*'", kLexDefault},

    // Depth and alpha tests: only the words of the state; anything else leaves the state as it was.
    {"ZTest True", "ZTEST COMPARE_FUNC=4", kLexDefault},
    {"ZTest False", "ZTEST COMPARE_FUNC=0", kLexDefault},
    {"ZTest Always Never", "ZTEST COMPARE_FUNC=8 IDENTIFIER'Never'", kLexDefault},
    {"ZTest Off Greater", "ZTEST IDENTIFIER'Off' COMPARE_FUNC=5", kLexDefault},
    {"AlphaTest Always", "ALPHATEST IDENTIFIER'Always'", kLexAlphaTest},
    {"AlphaTest Allways 0.5", "ALPHATEST COMPARE_FUNC=8 NUMBER=0.5", kLexDefault},
    {"AlphaTest Off", "ALPHATEST OFF", kLexDefault},
    {"AlphaTest GEqual [_Cutoff]", "ALPHATEST COMPARE_FUNC=7 PROPERTY_NAME'_Cutoff'", kLexDefault},

    // Colour masks: the sum of the distinct letters.
    {"ColorMask RGBA", "COLORMASK COLOR_MASK=15", kLexDefault},
    {"colormask rgb", "COLORMASK COLOR_MASK=14", kLexDefault},
    {"ColorMask 0", "COLORMASK COLOR_MASK=0", kLexDefault},
    {"ColorMask gGrRa", "COLORMASK COLOR_MASK=13", kLexDefault},
    {"ColorMask Off", "COLORMASK IDENTIFIER'Off'", kLexColorMask},
    {"ColorMask RGBAx", "COLORMASK IDENTIFIER'RGBAx'", kLexColorMask},
    {"ColorMask 0.5 A", "COLORMASK NUMBER=0.5 COLOR_MASK=1", kLexDefault},

    // Depth write and colour material: only their words, no identifiers or numbers.
    {"ZWrite Off", "ZWRITE DEPTH_WRITE=0", kLexDefault},
    {"zwrite ON", "ZWRITE DEPTH_WRITE=1", kLexDefault},
    {"ZWrite App", "ZWRITE DEPTH_WRITE=2", kLexDefault},
    {"ZWrite Offset", "ZWRITE DEPTH_WRITE=0 IDENTIFIER'set'", kLexDefault},
    {"ZWrite", "ZWRITE", kLexDepthWrite},
    {"ColorMaterial AmbientAndDiffuse", "COLORMATERIAL COLOR_MATERIAL_MODE=5", kLexDefault},
    {"ColorMaterial Ambient Diffuse", "COLORMATERIAL COLOR_MATERIAL_MODE=1 DIFFUSE", kLexDefault},
    {"ColorMaterial Specular Emission", "COLORMATERIAL COLOR_MATERIAL_MODE=3 EMISSION", kLexDefault},

    // Numbers have no exponent and may start or end with the point.
    {"-.5 -1. 1e5 .25 7", "NUMBER=-0.5 NUMBER=-1 NUMBER=1 IDENTIFIER'e5' NUMBER=0.25 NUMBER=7", kLexDefault},
    {"- . -x 1.2.3", "'-' '.' '-' IDENTIFIER'x' NUMBER=1.2 NUMBER=0.3", kLexDefault},
    {"1000000000000000000000000000000000000000000000", "NUMBER=inf", kLexDefault},
    {"-1000000000000000000000000000000000000000000000.5", "NUMBER=-inf", kLexDefault},
    {"0.00000000000000000000000000000000000000000000000000001", "NUMBER=0", kLexDefault},

    // Names, strings and characters that begin no token.
    {"[_Color] [#a1_b] [1a] [a b] []",
     "PROPERTY_NAME'_Color' PROPERTY_NAME'#a1_b' '[' NUMBER=1 IDENTIFIER'a' ']' '[' IDENTIFIER'a' IDENTIFIER'b' ']' "
     "'[' ']'",
     kLexDefault},
    {"\"Hello World\" \"\" \"abc", "STRING'Hello World' STRING'' '\"' IDENTIFIER'abc'", kLexDefault},
    {"_a #b c1 @ \xC3\xA9", "IDENTIFIER'_a' IDENTIFIER'#b' IDENTIFIER'c1' '@' \\xc3 \\xa9", kLexDefault},
    {"#line40 x", "IDENTIFIER'#line40' IDENTIFIER'x'", kLexDefault},
    {"a // Cull Off\nb /* Cull\nOff */ c", "IDENTIFIER'a' IDENTIFIER'b' IDENTIFIER'c'", kLexDefault},

    // Texture stages.
    {"SetTexture [_MainTex] { combine texture alpha }",
     "SETTEXTURE PROPERTY_NAME'_MainTex' '{' COMBINE COMBINER_SOURCE=5 '}'", kLexDefault},
    {"SetTexture [_T] { combine texture  alpha }",
     "SETTEXTURE PROPERTY_NAME'_T' '{' COMBINE COMBINER_SOURCE=1 IDENTIFIER'alpha' '}'", kLexDefault},
    {"SetTexture [_T] { Combine Primary\tAlpha }",
     "SETTEXTURE PROPERTY_NAME'_T' '{' COMBINE COMBINER_SOURCE=3 IDENTIFIER'Alpha' '}'", kLexDefault},
    {"SetTexture [_T] { ConstantColor (1,0,0,1) Combine Texture * Previous Double, One - Constant Alpha Quad }",
     "SETTEXTURE PROPERTY_NAME'_T' '{' CONSTANTCOLOR '(' NUMBER=1 ',' NUMBER=0 ',' NUMBER=0 ',' NUMBER=1 ')' "
     "COMBINE COMBINER_SOURCE=1 '*' COMBINER_SOURCE=0 DOUBLE ',' ONE '-' COMBINER_SOURCE=6 QUAD '}'",
     kLexDefault},
    {"SetTexture [_T] { Lerp(Previous Alpha) Dot3 Dot3rgba LightmapMode SetTexture Bind Color Blend }",
     "SETTEXTURE PROPERTY_NAME'_T' '{' LERP '(' COMBINER_SOURCE=4 ')' DOT3 DOT3RGBA LIGHTMAPMODE SETTEXTURE BIND "
     "IDENTIFIER'Color' IDENTIFIER'Blend' '}'",
     kLexDefault},
    {"2D 3D Cube Rect Any",
     "TEXTURE_DIMENSION=2 TEXTURE_DIMENSION=3 TEXTURE_DIMENSION=4 TEXTURE_DIMENSION=5 TEXTURE_DIMENSION=6",
     kLexTextureStage},
    // A texture property without an option block leaves the scanner in the
    // texture-stage state until the next "}".
    {"_MainTex (\"Base\", 2D) = \"white\" _Color (\"Main\", Color) = (1,1,1,1) Float }  Float",
     "IDENTIFIER'_MainTex' '(' STRING'Base' ',' TEXTURE_DIMENSION=2 ')' '=' STRING'white' IDENTIFIER'_Color' '(' "
     "STRING'Main' ',' IDENTIFIER'Color' ')' '=' '(' NUMBER=1 ',' NUMBER=1 ',' NUMBER=1 ',' NUMBER=1 ')' "
     "IDENTIFIER'Float' '}' FLOAT",
     kLexDefault},

    // Texture-coordinate generation: its modes and the default keywords, but no stage entries.
    {"SetTexture [_T] { TexGen CubeReflect combine texture }",
     "SETTEXTURE PROPERTY_NAME'_T' '{' TEXGEN TEXGEN_MODE=4 COMBINE COMBINER_SOURCE=1 '}'", kLexDefault},
    {"SetTexture [_T] { TexGen Lighting Combine SphereMap",
     "SETTEXTURE PROPERTY_NAME'_T' '{' TEXGEN LIGHTING IDENTIFIER'Combine' TEXGEN_MODE=1", kLexTextureStage},
    {"SetTexture [_T] { TexGen SetTexture 2D ObjectLinear EyeLinear CubeNormal",
     "SETTEXTURE PROPERTY_NAME'_T' '{' TEXGEN IDENTIFIER'SetTexture' NUMBER=2 IDENTIFIER'D' TEXGEN_MODE=2 "
     "IDENTIFIER'EyeLinear' IDENTIFIER'CubeNormal'",
     kLexTextureStage},

    // Matrices resume the state that named them.
    {"Matrix [_M] Color", "MATRIX PROPERTY_NAME'_M' COLOR", kLexDefault},
    {"Matrix Color [_M]", "MATRIX IDENTIFIER'Color' PROPERTY_NAME'_M'", kLexDefault},
    {"Matrix { Scale (2,2,2) Translate (1,0,-1) Lighting } Scale",
     "MATRIX '{' SCALE '(' NUMBER=2 ',' NUMBER=2 ',' NUMBER=2 ')' TRANSLATE '(' NUMBER=1 ',' NUMBER=0 ',' NUMBER=-1 "
     "')' "
     "LIGHTING '}' IDENTIFIER'Scale'",
     kLexDefault},
    {"SetTexture [_T] { Matrix [_M] combine previous }",
     "SETTEXTURE PROPERTY_NAME'_T' '{' MATRIX PROPERTY_NAME'_M' COMBINE COMBINER_SOURCE=0 '}'", kLexDefault},
    {"SetTexture [_T] { Matrix { Scale (2,2,2) } combine one - texture }",
     "SETTEXTURE PROPERTY_NAME'_T' '{' MATRIX '{' SCALE '(' NUMBER=2 ',' NUMBER=2 ',' NUMBER=2 ')' '}' "
     "COMBINE ONE '-' COMBINER_SOURCE=1 '}'",
     kLexDefault},
    {"Matrix { SetTexture 2D", "MATRIX '{' IDENTIFIER'SetTexture' NUMBER=2 IDENTIFIER'D'", kLexMatrixExpression},

    // Vertex channels.
    {"Bind \"texcoord\", texcoord0", "BIND STRING'texcoord' ',' VERTEX_CHANNEL=5", kLexDefault},
    {"Bind \"Color\", color Color", "BIND STRING'Color' ',' VERTEX_CHANNEL=2 COLOR", kLexDefault},
    {"Bind \"c\", Color0", "BIND STRING'c' ',' VERTEX_CHANNEL=2", kLexDefault},
    {"Bind \"v\", VERTEX", "BIND STRING'v' ',' VERTEX_CHANNEL=1", kLexDefault},
    {"Bind \"n\", Normal", "BIND STRING'n' ',' VERTEX_CHANNEL=3", kLexDefault},
    {"Bind \"t\", TexCoord", "BIND STRING't' ',' VERTEX_CHANNEL=4", kLexDefault},
    {"Bind \"t\", TexCoord7", "BIND STRING't' ',' VERTEX_CHANNEL=12", kLexDefault},
    {"Bind \"a\", Attr0", "BIND STRING'a' ',' VERTEX_CHANNEL=13", kLexDefault},
    {"Bind \"a\", ATTR15", "BIND STRING'a' ',' VERTEX_CHANNEL=28", kLexDefault},
    {"Bind \"a\", Attr16", "BIND STRING'a' ',' IDENTIFIER'Attr16'", kLexChannel},
    {"Bind Lighting SetTexture Bind", "BIND LIGHTING IDENTIFIER'SetTexture' BIND", kLexChannel},

    // Fog blocks.
    {"Fog { Mode Exp2 Color (1,0,0,1) Density 0.5 Range 1, 2 }",
     "FOG '{' MODE FOG_MODE=3 COLOR '(' NUMBER=1 ',' NUMBER=0 ',' NUMBER=0 ',' NUMBER=1 ')' DENSITY NUMBER=0.5 "
     "RANGE NUMBER=1 ',' NUMBER=2 '}'",
     kLexDefault},
    {"Fog{Mode Linear Exp Off Lighting}", "FOG '{' MODE FOG_MODE=1 FOG_MODE=2 FOG_MODE=0 IDENTIFIER'Lighting' '}'",
     kLexDefault},
    {"Fog { Mode [_FogMode] }", "FOG '{' MODE PROPERTY_NAME'_FogMode' '}'", kLexDefault},
};

// Several rows depend on how much one match takes. "combine texture alpha" with one space is a
// single source, 5, but with two spaces it gives source 1 and an identifier. "ZWrite Offset" takes
// only Off, value 0, and leaves "set" as an identifier, whereas the default state reads Offset as
// one keyword.
TEST_F(FacetlangScanner, ScansTokensValuesAndStates)
{
    for (const TokenCase& c : kTokenCases)
    {
        // Some values follow a pattern. Numbered texture coordinates are channel 5 plus the digit,
        // so TexCoord7 is 12, and attributes are 13 plus the number, so ATTR15 is 28. Attr16 is
        // past the range: it becomes an identifier and the scanner goes on waiting for a channel.
        // In a colour mask, gGrRa lacks only blue, so it is 15 - 2 = 13.
        const std::vector<ScannedToken> tokens = Scan(c.input);
        EXPECT_EQ(c.tokens, JoinDescriptions(tokens)) << "input: " << c.input;
        EXPECT_EQ(c.finalState, m_FinalState) << "input: " << c.input;
    }
}

struct LineCase
{
    const char* input;
    std::vector<int> tokenLines;
    int finalLine;
};

TEST_F(FacetlangScanner, CountsLines)
{
    const LineCase cases[] = {
        {"a\r\nb\n\rc\rd\ne", {1, 2, 3, 4, 5}, 5},
        // Longest match pairs "\n\r" before "\r\n": three breaks, not two.
        {"a\n\n\r\nb", {1, 4}, 4},
        {"a\r\r\nb", {1, 3}, 3},
        // A break inside a string is not counted.
        {"\"x\ny\" z", {1, 1}, 1},
        {"// c\r\nx // y\nz", {2, 3}, 3},
        // A lone "\r" ends a line comment as well.
        {"// c\rx", {2}, 2},
        // In a block comment a "\r" swallows the character after it.
        {"/* a\n b */x", {2}, 2},
        {"/* \r\n */x", {2}, 2},
        {"/* \n\r */x", {3}, 3},
        {"/* \r\r */x", {3}, 3},
        // "#line" consumes the character after its digits, so a "\r\n" still ends one line.
        {"#line 40\nx", {40}, 40},
        {"#LINE 40\r\nx", {41}, 41},
        {"#line 4 2\tx y", {42}, 42},
        {"#line\nx", {0}, 0},
        {"a #line 5", {1}, 5},
        {"#line 99999999999999999999999999\nx\ny", {INT_MAX, INT_MAX}, INT_MAX},
        {"ZWrite\n\r\n On x", {1, 3, 3}, 3},
        {"ColorMaterial\r\n\tDiffuse", {1, 2}, 2},
    };
    // A #line number too large for an int is held at INT_MAX, and the counter stays there: in that
    // row y follows one more break but is still on INT_MAX instead of an overflowed line.
    for (const LineCase& c : cases)
    {
        const std::vector<ScannedToken> tokens = Scan(c.input);
        std::vector<int> lines;
        for (const ScannedToken& t : tokens)
            lines.push_back(t.line);
        EXPECT_EQ(c.tokenLines, lines) << "input: " << c.input << " tokens: " << JoinDescriptions(tokens);
        EXPECT_EQ(c.finalLine, m_FinalLine) << "input: " << c.input;
    }
}

TEST_F(FacetlangScanner, LineDirectiveIgnoresDigitsPastItsLimit)
{
    // Only the first 255 digits count; the rest are read and dropped.
    const std::string text = "#line " + std::string(255, '0') + "77\nx";
    const std::vector<ScannedToken> tokens = Scan(text);
    ASSERT_EQ(1u, tokens.size());
    EXPECT_EQ(0, tokens[0].line);
}

// In these two states a character that matches no rule is written to standard output and produces
// no token. That holds for the quote and for both slashes, so // opens no comment after
// ColorMaterial and Emission is still scanned, as mode 4. Blanks are dropped without being echoed.
TEST_F(FacetlangScanner, DepthWriteAndColorMaterialEchoStrayCharacters)
{
    StdoutCapture out;
    const std::vector<ScannedToken> tokens = Scan("ZWrite x\"y On ColorMaterial // Emission");
    EXPECT_EQ("x\"y//", out.Stop());
    EXPECT_EQ("ZWRITE DEPTH_WRITE=1 COLORMATERIAL COLOR_MATERIAL_MODE=4", JoinDescriptions(tokens));
}

// Asking again after the end is allowed: each further yylex call returns the end token with an
// empty yytext and a length of 0. The operand that AlphaTest waits for never arrives, so its state
// remains.
TEST_F(FacetlangScanner, EndOfInputRepeatsAndKeepsState)
{
    ASSERT_TRUE(SetupLexer("AlphaTest", false));
    EXPECT_EQ(ALPHATEST, yylex());
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(kEndOfInput, yylex());
        EXPECT_STREQ("", yytext);
        EXPECT_EQ(0, yyleng);
    }
    EXPECT_EQ(kLexAlphaTest, GetLexerStartState());
    TearDownLexer();
}

// Covers calls made with no text open: yylex reports the end, yyinput returns 0, and an unpaired
// TearDownLexer does not take the depth below 0.
TEST_F(FacetlangScanner, WithoutTextThereIsNoInput)
{
    EXPECT_EQ(0, GetLexerIncludeDepth());
    EXPECT_EQ(kEndOfInput, yylex());
    EXPECT_EQ(0, yyinput());
    TearDownLexer(); // nothing saved: does nothing
    EXPECT_EQ(0, GetLexerIncludeDepth());
}

// yytext is the exact match and keeps the quotes, while yylval.str holds the value without them.
// LEqual is an identifier here because no ZTest came before it. The trailing comment yields no
// token, so the end follows directly.
TEST_F(FacetlangScanner, TokenTextIsTheMatch)
{
    ASSERT_TRUE(SetupLexer("  LEqual \"a b\" /* x */", false));
    EXPECT_EQ(IDENTIFIER, yylex());
    EXPECT_STREQ("LEqual", yytext);
    EXPECT_EQ(6, yyleng);
    // The caller releases the text of identifiers and strings, and does so before the next such
    // token overwrites yylval and the pointer is lost.
    FreeTokenText(yylval.str);
    EXPECT_EQ(STRING, yylex());
    EXPECT_STREQ("\"a b\"", yytext);
    EXPECT_STREQ("a b", yylval.str);
    FreeTokenText(yylval.str);
    EXPECT_EQ(kEndOfInput, yylex());
    TearDownLexer();
}

TEST_F(FacetlangScanner, RawInputContinuesAfterTheToken)
{
    ASSERT_TRUE(SetupLexer("Cull xy", false));
    EXPECT_EQ(CULL, yylex());
    // yyinput hands out single characters from the place where the last token ended, blanks
    // included. It takes the space and the x, so yylex resumes in the middle of "xy" and returns
    // only y.
    EXPECT_EQ(' ', yyinput());
    EXPECT_EQ('x', yyinput());
    EXPECT_EQ(IDENTIFIER, yylex());
    EXPECT_STREQ("y", yylval.str);
    FreeTokenText(yylval.str);
    EXPECT_EQ(0, yyinput());
    EXPECT_EQ(0, yyinput());
    TearDownLexer();
}

TEST_F(FacetlangScanner, NestedTextsResumeWhereTheyStopped)
{
    ASSERT_TRUE(SetupLexer("a\nZTest b", false));
    EXPECT_EQ(IDENTIFIER, yylex());
    FreeTokenText(yylval.str);
    EXPECT_EQ(ZTEST, yylex());
    EXPECT_EQ(2, yylineno);
    EXPECT_EQ(kLexDepthTest, GetLexerStartState());

    // Without keeping the state the inner text starts in the default state at line 1.
    ASSERT_TRUE(SetupLexer("x\nAlphaTest", false));
    EXPECT_EQ(1, yylineno);
    EXPECT_EQ(kLexDefault, GetLexerStartState());
    // ScanRemaining stops at the end of the inner text and does not run on into the outer one,
    // which waits for TearDownLexer.
    EXPECT_EQ("IDENTIFIER'x' ALPHATEST", JoinDescriptions(ScanRemaining()));
    EXPECT_EQ(kLexAlphaTest, GetLexerStartState());
    TearDownLexer();

    EXPECT_EQ(2, yylineno);
    EXPECT_EQ(kLexDepthTest, GetLexerStartState());
    EXPECT_EQ("IDENTIFIER'b'", JoinDescriptions(ScanRemaining()));
    TearDownLexer();
    EXPECT_EQ(0, GetLexerIncludeDepth());
}

// The second argument of SetupLexer chooses the starting state of the inner text. With true,
// LEqual inherits the depth-test state left by ZTest and becomes comparison 4; with false it is
// scanned in the default state and is only an identifier.
TEST_F(FacetlangScanner, KeptStateCarriesIntoTheNestedText)
{
    ASSERT_TRUE(SetupLexer("ZTest", false));
    EXPECT_EQ(ZTEST, yylex());
    ASSERT_TRUE(SetupLexer("LEqual", true));
    EXPECT_EQ("COMPARE_FUNC=4", JoinDescriptions(ScanRemaining()));
    TearDownLexer();
    ASSERT_TRUE(SetupLexer("LEqual", false));
    EXPECT_EQ("IDENTIFIER'LEqual'", JoinDescriptions(ScanRemaining()));
    TearDownLexer();
    TearDownLexer();
}

TEST_F(FacetlangScanner, IncludeDepthIsCapped)
{
    // A text that keeps including itself stops at the cap instead of growing.
    const char* const text = "Pass";
    int opened = 0;
    StdoutCapture out;
    // The limit of 1000 only ends the loop if the cap fails. SetupLexer is evaluated first, so the
    // refused call prints the message and is not counted in opened.
    while (SetupLexer(text, false) && opened < 1000)
        opened++;
    EXPECT_EQ("Unable to open new include file... Maximum include depth level is 20\n", out.Stop());
    EXPECT_EQ(kMaxLexerIncludeDepth, opened);
    EXPECT_EQ(kMaxLexerIncludeDepth, GetLexerIncludeDepth());

    // The refused call changed nothing: the innermost text is still current.
    EXPECT_EQ(PASS, yylex());
    // The end of the innermost text is reported as the end of input, although the outer texts each
    // still hold an unread Pass.
    EXPECT_EQ(kEndOfInput, yylex());
    for (int i = 0; i < kMaxLexerIncludeDepth; i++)
        TearDownLexer();
    EXPECT_EQ(0, GetLexerIncludeDepth());
    EXPECT_EQ(kEndOfInput, yylex());
}

TEST_F(FacetlangScanner, PathologicalTextsEndWithBoundedWork)
{
    struct Case
    {
        std::string text;
        size_t tokenCount;
        // Null skips the check of the first token, as for the long name, whose description would
        // hold about a million characters.
        const char* firstToken;
    };
    const std::string longName(1 << 20, 'a');
    // 100001 quotes make 50000 empty strings and one lone quote, 50001 tokens. A bracket without a
    // closing partner is returned alone and the name after it is one identifier, 2 tokens. The
    // digits form one number that overflows to infinity. After ZWrite the control characters
    // produce no tokens, which leaves 1.
    const Case cases[] = {
        {std::string(100001, '"'), 50001, "STRING''"},
        {std::string(100000, '['), 100000, "'['"},
        {"[" + longName, 2, "'['"},
        {longName, 1, nullptr},
        {std::string(100000, '9'), 1, "NUMBER=inf"},
        {"ZWrite " + std::string(100000, '\x01'), 1, "ZWRITE"},
    };
    for (const Case& c : cases)
    {
        StdoutCapture out;
        const std::vector<ScannedToken> tokens = Scan(c.text);
        out.Stop();
        ASSERT_EQ(c.tokenCount, tokens.size()) << c.text.substr(0, 20);
        if (c.firstToken != nullptr)
        {
            EXPECT_EQ(c.firstToken, tokens[0].description) << c.text.substr(0, 20);
        }
    }
    // None of these texts counts as a parse error, not even the overflowing number or the
    // unmatched quote.
    EXPECT_FALSE(HasParseErrorsSinceMarker());
}
} // namespace

} // namespace facetlang_scanner_tests
