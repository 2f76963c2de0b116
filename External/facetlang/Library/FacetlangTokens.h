#pragma once

// Token codes shared by the scanner and the grammar. Codes below 256 are single
// characters ('{', '}', '(' ...); the named tokens start above them, where a
// generated LALR parser numbers its own tokens, so the grammar declares the same
// names with these numbers.
namespace Facetlang
{
enum Token
{
    kEndOfInput = 0,
    kFirstNamedToken = 258,

    // Tokens whose value is a number or an allocated text.
    NUMBER = kFirstNamedToken,
    STRING,
    PROPERTY_NAME,
    IDENTIFIER,

    // Keywords of the default state, named after the keyword.
    PROPERTIES,
    FLOAT,
    RANGE,
    VECTOR,
    STATIC,
    BINDCHANNELS,
    TAGS,
    LOD,
    SHADER,
    SUBSHADER,
    CATEGORY,
    FALLBACK,
    SHADEMODEL,
    FLAT,
    SMOOTH,
    OFFSET,
    NAME,
    ALPHATOMASK,
    CULL,
    TEXCOUNT,
    MATERIAL,
    AMBIENT,
    DIFFUSE,
    SPECULAR,
    EMISSION,
    SHININESS,
    BLEND,
    COLOR,
    BLENDCOLOR,
    LIGHTING,
    PASS,
    GRABPASS,
    OFFSCREENPASS,
    SCRIPTPASS,
    SCRIPTNAME,
    USEPASS,
    TEXTURESIZE,
    TEXTURESCALE,
    BORDERSCALE,
    TEXTURENAME,
    CLEARCOLOR,
    CLEARDEPTH,
    PROGRAM,
    SUBPROGRAM,
    LOCAL,
    KEYWORDS,
    ON,
    OFF,
    SEPARATESPECULAR,
    BIND,
    ZWRITE,
    ZTEST,
    ALPHATEST,
    COLORMASK,
    FOG,
    COLORMATERIAL,
    MATRIX,
    SETTEXTURE,

    // Keywords that carry a value in yylval.ival.
    CULL_FACE,
    TEXTURE_DIMENSION,
    BLEND_FACTOR,
    COMPARE_FUNC,
    COLOR_MASK,
    DEPTH_WRITE,
    COLOR_MATERIAL_MODE,
    FOG_MODE,
    COMBINER_SOURCE,
    TEXGEN_MODE,
    VERTEX_CHANNEL,

    // Words of the fog, texture-stage and matrix-expression states.
    MODE,
    DENSITY,
    CONSTANTCOLOR,
    COMBINE,
    ONE,
    QUAD,
    DOUBLE,
    LERP,
    DOT3,
    DOT3RGBA,
    LIGHTMAPMODE,
    TEXGEN,
    SCALE,
    TRANSLATE,

    kLastNamedToken = TRANSLATE
};

// One machine word per token: ival for keywords that carry a value, fval for
// NUMBER, str for IDENTIFIER, STRING and PROPERTY_NAME (allocated by the scanner,
// released by whoever consumes the token with FreeTokenText).
union TokenValue
{
    int ival;
    float fval;
    char* str;
};

// Printable name of a token code ("COMPARE_FUNC", "'{'"), for diagnostics and tests.
const char* GetTokenName(int token);
} // namespace Facetlang
