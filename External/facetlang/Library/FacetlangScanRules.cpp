/*
 * Builds the table of keyword rules for each lexer start state and hands it out by state number.
 * The tables are the scanner's state machine as well as its word lists: a rule names the token, an
 * optional value and the state to enter next. yylex keeps the longest match and, on a tie, the
 * rule appended first, so append order decides which meaning a repeated word has. The first
 * GetStateRules call builds the tables, and later calls return references into them.
 */
#include "External/facetlang/Library/FacetlangScanRules.h"

namespace Facetlang
{
namespace
{
// A rule made here leaves yylval as it was, and its -1 leaves the saved matrix return state alone.
WordRule Word(const char* text, int token, int next = kLexStay)
{
    return WordRule{kWordLiteral, text, token, kNoTokenValue, next, -1};
}

WordRule Valued(const char* text, int token, int value, int next = kLexStay)
{
    return WordRule{kWordLiteral, text, token, value, next, -1};
}

// Matching "Matrix" enters kLexMatrix and stores returnState, which the later kLexToReturnState
// rules read. This lets one pair of matrix states serve both the default state and the texture
// stage.
WordRule MatrixWord(int returnState)
{
    return WordRule{kWordLiteral, "Matrix", MATRIX, kNoTokenValue, kLexMatrix, returnState};
}

void AppendTextureDimensions(std::vector<WordRule>& words)
{
    static const char* const kDimensions[] = {"2D", "3D", "Cube", "Rect", "Any"};
    // Values run from 2 for "2D" to 6 for "Any". In "2D" the number rule matches just the "2", so
    // the two-character word wins as the longer match.
    for (int i = 0; i < 5; i++)
        words.push_back(Valued(kDimensions[i], TEXTURE_DIMENSION, i + 2, kLexTextureStage));
}

// Keywords of the default state. The texgen, matrix-expression and channel
// states recognise them too, except "SetTexture" and the texture dimensions,
// which would otherwise pull those states into a texture stage.
void AppendDefaultWords(std::vector<WordRule>& words, bool withStageEntries)
{
    static const struct
    {
        const char* text;
        int token;
    } kPlain[] = {
        {"Properties", PROPERTIES},
        {"Float", FLOAT},
        {"Range", RANGE},
        {"Vector", VECTOR},
        {"Static", STATIC},
        {"BindChannels", BINDCHANNELS},
        {"Tags", TAGS},
        {"LOD", LOD},
        {"Shader", SHADER},
        {"SubShader", SUBSHADER},
        {"Category", CATEGORY},
        {"Fallback", FALLBACK},
        {"ShadeModel", SHADEMODEL},
        {"Flat", FLAT},
        {"Smooth", SMOOTH},
        {"Offset", OFFSET},
        {"Name", NAME},
        {"AlphaToMask", ALPHATOMASK},
        {"Cull", CULL},
        {"TexCount", TEXCOUNT},
        {"Material", MATERIAL},
        {"Ambient", AMBIENT},
        {"Diffuse", DIFFUSE},
        {"Specular", SPECULAR},
        {"Emission", EMISSION},
        {"Shininess", SHININESS},
        {"Blend", BLEND},
        {"Color", COLOR},
        {"BlendColor", BLENDCOLOR},
        {"Lighting", LIGHTING},
        {"Pass", PASS},
        {"GrabPass", GRABPASS},
        {"OffscreenPass", OFFSCREENPASS},
        {"ScriptPass", SCRIPTPASS},
        {"ScriptName", SCRIPTNAME},
        {"UsePass", USEPASS},
        {"TextureSize", TEXTURESIZE},
        {"TextureScale", TEXTURESCALE},
        {"BorderScale", BORDERSCALE},
        {"TextureName", TEXTURENAME},
        {"ClearColor", CLEARCOLOR},
        {"ClearDepth", CLEARDEPTH},
        {"Program", PROGRAM},
        {"SubProgram", SUBPROGRAM},
        {"Local", LOCAL},
        {"Keywords", KEYWORDS},
        {"On", ON},
        {"True", ON},
        {"Off", OFF},
        {"False", OFF},
        // Shader texts in the field use both spellings.
        {"SeparateSpecular", SEPARATESPECULAR},
        {"SeperateSpecular", SEPARATESPECULAR},
    };
    for (const auto& w : kPlain)
        words.push_back(Word(w.text, w.token));

    // The words after these commands have their own meaning, so each command enters the state that
    // lists them. "Off" after "ZWrite", for example, is DEPTH_WRITE with value 0 instead of the
    // token OFF.
    words.push_back(Word("Bind", BIND, kLexChannel));
    words.push_back(Word("ZWrite", ZWRITE, kLexDepthWrite));
    words.push_back(Word("ZTest", ZTEST, kLexDepthTest));
    words.push_back(Word("AlphaTest", ALPHATEST, kLexAlphaTest));
    words.push_back(Word("ColorMask", COLORMASK, kLexColorMask));
    words.push_back(Word("Fog", FOG, kLexFog));
    words.push_back(Word("ColorMaterial", COLORMATERIAL, kLexColorMaterial));
    words.push_back(MatrixWord(kLexDefault));
    if (withStageEntries)
        words.push_back(Word("SetTexture", SETTEXTURE, kLexTextureStage));
    words.push_back(Valued("Front", CULL_FACE, 1));
    words.push_back(Valued("Back", CULL_FACE, 2));
    if (withStageEntries)
        AppendTextureDimensions(words);

    // Values are the device's blend modes.
    static const char* const kBlendFactors[] = {
        "Zero",
        "One",
        "DstColor",
        "SrcColor",
        "OneMinusDstColor",
        "SrcAlpha",
        "OneMinusSrcColor",
        "DstAlpha",
        "OneMinusDstAlpha",
        "SrcAlphaSaturate",
        "OneMinusSrcAlpha",
        "ConstantColor",
        "OneMinusConstantColor",
        "ConstantAlpha",
        "OneMinusConstantAlpha",
        "AppSrcAdd",
        "AppDstAdd",
    };
    // The index is the value, so reordering the names changes what the parser receives: "SrcAlpha"
    // is 5. "One" does not cut "OneMinusSrcColor" short because the longer match wins.
    for (int i = 0; i < 17; i++)
        words.push_back(Valued(kBlendFactors[i], BLEND_FACTOR, i));
}

StateRules BuildDefault()
{
    StateRules r{{}, true};
    AppendDefaultWords(r.words, true);
    return r;
}

// Each word of this table returns to the default state, so the state covers a single argument.
// Shared rules leave the state as it is.
StateRules BuildAlphaTest()
{
    StateRules r{{}, true};
    // "Allways" is the only spelling here; "Always" stays an identifier.
    static const char* const kFunctions[] = {"Never",   "Less",     "Equal",  "LEqual",
                                             "Greater", "NotEqual", "GEqual", "Allways"};
    for (int i = 0; i < 8; i++)
        r.words.push_back(Valued(kFunctions[i], COMPARE_FUNC, i + 1, kLexDefault));
    r.words.push_back(Word("Off", OFF, kLexDefault));
    return r;
}

StateRules BuildDepthTest()
{
    StateRules r{{}, true};
    static const char* const kFunctions[] = {"Never",   "Less",     "Equal",  "LEqual",
                                             "Greater", "NotEqual", "GEqual", "Always"};
    for (int i = 0; i < 8; i++)
        r.words.push_back(Valued(kFunctions[i], COMPARE_FUNC, i + 1, kLexDefault));
    // The two booleans are given as compare functions: "False" is 0, below the named ones, and
    // "True" is 4, the same value as "LEqual" (index 3 plus 1).
    r.words.push_back(Valued("False", COMPARE_FUNC, 0, kLexDefault));
    r.words.push_back(Valued("True", COMPARE_FUNC, 4, kLexDefault));
    return r;
}

StateRules BuildColorMask()
{
    StateRules r{{}, true};
    // The empty text is unused, since the kind selects MatchColorMask and the value is computed
    // from the letters. As a word rule it wins ties with the shared rules, so "RGB" is a mask and
    // not an identifier. "Red" is an identifier, as its three characters beat the one-letter mask
    // "R".
    r.words.push_back(WordRule{kWordColorMask, "", COLOR_MASK, 0, kLexDefault, -1});
    return r;
}

StateRules BuildDepthWrite()
{
    // Without the shared rules an identifier, number or comment is not recognised here; the state
    // ends with one of the three words.
    StateRules r{{}, false};
    r.words.push_back(Valued("Off", DEPTH_WRITE, 0, kLexDefault));
    r.words.push_back(Valued("On", DEPTH_WRITE, 1, kLexDefault));
    r.words.push_back(Valued("App", DEPTH_WRITE, 2, kLexDefault));
    return r;
}

StateRules BuildFog()
{
    StateRules r{{}, true};
    r.words.push_back(Word("Color", COLOR));
    r.words.push_back(Word("Mode", MODE));
    r.words.push_back(Word("Density", DENSITY));
    r.words.push_back(Word("Range", RANGE));
    r.words.push_back(Valued("Off", FOG_MODE, 0));
    r.words.push_back(Valued("Linear", FOG_MODE, 1));
    r.words.push_back(Valued("Exp", FOG_MODE, 2));
    r.words.push_back(Valued("Exp2", FOG_MODE, 3));
    // The shared any-character rule would return the same '}' code but stay in the fog state. This
    // rule is what ends it.
    r.words.push_back(Word("}", '}', kLexDefault));
    return r;
}

StateRules BuildColorMaterial()
{
    StateRules r{{}, false};
    r.words.push_back(Valued("Ambient", COLOR_MATERIAL_MODE, 1, kLexDefault));
    r.words.push_back(Valued("Diffuse", COLOR_MATERIAL_MODE, 2, kLexDefault));
    r.words.push_back(Valued("Specular", COLOR_MATERIAL_MODE, 3, kLexDefault));
    r.words.push_back(Valued("Emission", COLOR_MATERIAL_MODE, 4, kLexDefault));
    r.words.push_back(Valued("AmbientAndDiffuse", COLOR_MATERIAL_MODE, 5, kLexDefault));
    return r;
}

StateRules BuildTextureStage()
{
    StateRules r{{}, true};
    // "Bind" keeps the state here, while in the default state it leads to the vertex channels.
    r.words.push_back(Word("Bind", BIND));
    r.words.push_back(Word("SetTexture", SETTEXTURE));
    r.words.push_back(Word("ConstantColor", CONSTANTCOLOR));
    r.words.push_back(Word("Combine", COMBINE));
    r.words.push_back(Word("One", ONE));
    r.words.push_back(Word("Quad", QUAD));
    r.words.push_back(Word("Double", DOUBLE));
    r.words.push_back(Word("Lerp", LERP));
    r.words.push_back(Word("Dot3", DOT3));
    r.words.push_back(Word("Dot3rgba", DOT3RGBA));
    r.words.push_back(Word("LightmapMode", LIGHTMAPMODE));
    r.words.push_back(MatrixWord(kLexTextureStage));
    r.words.push_back(Word("TexGen", TEXGEN, kLexTexGen));
    AppendTextureDimensions(r.words);
    r.words.push_back(Word("}", '}', kLexDefault));
    // The alpha forms take exactly one blank; with more, the first word is the
    // source on its own and "Alpha" an identifier.
    static const char* const kSources[] = {
        "Previous",       "Texture",       "Constant",       "Primary",
        "Previous Alpha", "Texture Alpha", "Constant Alpha", "Primary Alpha",
    };
    // Values 0 to 3 are the plain sources and 4 to 7 their alpha forms in the same order, so an
    // alpha form is the plain value plus 4: "Texture" is 1, "Texture Alpha" 5.
    for (int i = 0; i < 8; i++)
        r.words.push_back(Valued(kSources[i], COMBINER_SOURCE, i));
    return r;
}

StateRules BuildTexGen()
{
    StateRules r{{}, true};
    static const char* const kModes[] = {"SphereMap", "ObjectLinear", "EyeLinear", "CubeReflect", "CubeNormal"};
    for (int i = 0; i < 5; i++)
        r.words.push_back(Valued(kModes[i], TEXGEN_MODE, i + 1, kLexTextureStage));
    AppendDefaultWords(r.words, false);
    return r;
}

StateRules BuildMatrix()
{
    StateRules r{{}, true};
    r.words.push_back(Word("{", '{', kLexMatrixExpression));
    // The shared property-name rule matches the same characters, but this one is tried first and
    // so resumes the saved state. Inside the braces of an expression the shared rule applies, and
    // a name there does not leave the state.
    r.words.push_back(WordRule{kWordBracketedName, "", PROPERTY_NAME, kNoTokenValue, kLexToReturnState, -1});
    return r;
}

StateRules BuildMatrixExpression()
{
    StateRules r{{}, true};
    r.words.push_back(Word("Scale", SCALE));
    r.words.push_back(Word("Translate", TRANSLATE));
    r.words.push_back(Word("(", '('));
    r.words.push_back(Word(")", ')'));
    r.words.push_back(Word(",", ','));
    r.words.push_back(Word("}", '}', kLexToReturnState));
    AppendDefaultWords(r.words, false);
    return r;
}

StateRules BuildChannel()
{
    StateRules r{{}, true};
    // Listed before the default keywords: "Color" is the colour component here.
    r.words.push_back(Valued("Vertex", VERTEX_CHANNEL, 1, kLexDefault));
    r.words.push_back(Valued("Color", VERTEX_CHANNEL, 2, kLexDefault));
    r.words.push_back(Valued("Color0", VERTEX_CHANNEL, 2, kLexDefault));
    r.words.push_back(Valued("Normal", VERTEX_CHANNEL, 3, kLexDefault));
    r.words.push_back(Valued("TexCoord", VERTEX_CHANNEL, 4, kLexDefault));
    static const char* const kTexCoords[] = {"TexCoord0", "TexCoord1", "TexCoord2", "TexCoord3",
                                             "TexCoord4", "TexCoord5", "TexCoord6", "TexCoord7"};
    // The plain "TexCoord" is 4 and the numbered ones run from 5 to 12, so "TexCoord0" (5) is a
    // different value from "TexCoord".
    for (int i = 0; i < 8; i++)
        r.words.push_back(Valued(kTexCoords[i], VERTEX_CHANNEL, 5 + i, kLexDefault));
    static const char* const kAttributes[] = {
        "Attr0", "Attr1", "Attr2",  "Attr3",  "Attr4",  "Attr5",  "Attr6",  "Attr7",
        "Attr8", "Attr9", "Attr10", "Attr11", "Attr12", "Attr13", "Attr14", "Attr15",
    };
    // Attributes take 13 to 28, directly after the last texture coordinate. "Attr12" is not cut to
    // "Attr1", since the longer match wins.
    for (int i = 0; i < 16; i++)
        r.words.push_back(Valued(kAttributes[i], VERTEX_CHANNEL, 13 + i, kLexDefault));
    AppendDefaultWords(r.words, false);
    return r;
}

// A state added to the enum without a case here silently gets the default keywords.
StateRules BuildState(int state)
{
    switch (state)
    {
    case kLexAlphaTest: return BuildAlphaTest();
    case kLexDepthTest: return BuildDepthTest();
    case kLexColorMask: return BuildColorMask();
    case kLexDepthWrite: return BuildDepthWrite();
    case kLexFog: return BuildFog();
    case kLexColorMaterial: return BuildColorMaterial();
    case kLexTextureStage: return BuildTextureStage();
    case kLexTexGen: return BuildTexGen();
    case kLexMatrix: return BuildMatrix();
    case kLexMatrixExpression: return BuildMatrixExpression();
    case kLexChannel: return BuildChannel();
    default: return BuildDefault();
    }
}

struct AllStateRules
{
    StateRules states[kLexStartStateCount];
    AllStateRules()
    {
        for (int i = 0; i < kLexStartStateCount; i++)
            states[i] = BuildState(i);
    }
};
} // namespace

const StateRules& GetStateRules(LexerStartState state)
{
    // A function-local static is initialised once, on the first call. Nothing changes the vectors
    // afterwards, so the rule pointers yylex takes into them stay valid.
    static const AllStateRules rules;
    // An out-of-range state falls back to the default table instead of indexing past the array.
    const int index = (state >= 0 && state < kLexStartStateCount) ? state : kLexDefault;
    return rules.states[index];
}
} // namespace Facetlang
