/*
 * Turns a token code into printable text with static lifetime, so callers keep the pointer without
 * freeing it. Codes fall into three groups: zero for the end of input, single characters below
 * 256, and the named range, which indexes a table by its distance from kFirstNamedToken. The
 * character texts are built once, on the first call, and read from then on. Codes outside these
 * groups get a fixed fallback text.
 */
#include "External/facetlang/Library/FacetlangTokens.h"

namespace Facetlang
{
const char* GetTokenName(int token)
{
    // The order must follow the Token enum entry for entry, because the position is the only link
    // between a code and its text: 258 gives index 0, "NUMBER", and 259 gives index 1, "STRING".
    static const char* const kNamed[] = {
        "NUMBER",
        "STRING",
        "PROPERTY_NAME",
        "IDENTIFIER",
        "PROPERTIES",
        "FLOAT",
        "RANGE",
        "VECTOR",
        "STATIC",
        "BINDCHANNELS",
        "TAGS",
        "LOD",
        "SHADER",
        "SUBSHADER",
        "CATEGORY",
        "FALLBACK",
        "SHADEMODEL",
        "FLAT",
        "SMOOTH",
        "OFFSET",
        "NAME",
        "ALPHATOMASK",
        "CULL",
        "TEXCOUNT",
        "MATERIAL",
        "AMBIENT",
        "DIFFUSE",
        "SPECULAR",
        "EMISSION",
        "SHININESS",
        "BLEND",
        "COLOR",
        "BLENDCOLOR",
        "LIGHTING",
        "PASS",
        "GRABPASS",
        "OFFSCREENPASS",
        "SCRIPTPASS",
        "SCRIPTNAME",
        "USEPASS",
        "TEXTURESIZE",
        "TEXTURESCALE",
        "BORDERSCALE",
        "TEXTURENAME",
        "CLEARCOLOR",
        "CLEARDEPTH",
        "PROGRAM",
        "SUBPROGRAM",
        "LOCAL",
        "KEYWORDS",
        "ON",
        "OFF",
        "SEPARATESPECULAR",
        "BIND",
        "ZWRITE",
        "ZTEST",
        "ALPHATEST",
        "COLORMASK",
        "FOG",
        "COLORMATERIAL",
        "MATRIX",
        "SETTEXTURE",
        "CULL_FACE",
        "TEXTURE_DIMENSION",
        "BLEND_FACTOR",
        "COMPARE_FUNC",
        "COLOR_MASK",
        "DEPTH_WRITE",
        "COLOR_MATERIAL_MODE",
        "FOG_MODE",
        "COMBINER_SOURCE",
        "TEXGEN_MODE",
        "VERTEX_CHANNEL",
        "MODE",
        "DENSITY",
        "CONSTANTCOLOR",
        "COMBINE",
        "ONE",
        "QUAD",
        "DOUBLE",
        "LERP",
        "DOT3",
        "DOT3RGBA",
        "LIGHTMAPMODE",
        "TEXGEN",
        "SCALE",
        "TRANSLATE",
    };
    // Compares only the counts, so two swapped entries still compile and must be caught by eye.
    static_assert(sizeof(kNamed) / sizeof(kNamed[0]) == kLastNamedToken - kFirstNamedToken + 1,
                  "every named token needs its name");

    struct CharacterNames
    {
        // The longest text is an escape such as \x7f, four characters and the terminator, which
        // fits in the eight bytes.
        char text[256][8];
        CharacterNames()
        {
            static const char kHex[] = "0123456789abcdef";
            for (int c = 0; c < 256; c++)
            {
                char* t = text[c];
                // Printable ASCII is quoted and the rest becomes a two-digit hex escape: 123 gives
                // '{' in quotes, while 10 has the halves 0 and 10 and gives \x0a.
                if (c >= 0x20 && c < 0x7f)
                {
                    t[0] = '\'';
                    t[1] = static_cast<char>(c);
                    t[2] = '\'';
                    t[3] = 0;
                }
                else
                {
                    t[0] = '\\';
                    t[1] = 'x';
                    t[2] = kHex[c >> 4];
                    t[3] = kHex[c & 15];
                    t[4] = 0;
                }
            }
        }
    };
    static const CharacterNames kCharacters;

    // Tested before the character table, whose entry 0 is filled but not returned.
    if (token == kEndOfInput)
        return "end of input";
    if (token > 0 && token < 256)
        return kCharacters.text[token];
    if (token >= kFirstNamedToken && token <= kLastNamedToken)
        return kNamed[token - kFirstNamedToken];
    // Reached by negative codes, by 256 and 257, and by codes past kLastNamedToken.
    return "unknown token";
}
} // namespace Facetlang
