/*
 * Turns shader text into an IntShader for the caller, or returns null. Both public entry points go
 * through ParseShaderText, which points the shared globals at a fresh shader, pushes the base
 * state, starts the scanner and runs the generated parser; the parser pulls tokens through
 * facetlang_yylex while its actions fill in the shader. Afterwards the state stack is unwound,
 * errors are checked, references are linked if asked for, and the subshaders are counted. The
 * globals allow one parse at a time, but linking comes after the busy flag is cleared, so it can
 * parse other shaders.
 */
#include "External/facetlang/Library/FacetlangParser.h"

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangGrammar.h"
#include "External/facetlang/Library/FacetlangScanner.h"
#include "External/facetlang/Library/FacetlangSyntaxError.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/ShaderState.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"

// The grammar declares the scanner's token numbers; a token added to one and
// not the other must not compile.
#define FACETLANG_GRAMMAR_TOKENS(X)                                                                                    \
    X(NUMBER)                                                                                                          \
    X(STRING)                                                                                                          \
    X(PROPERTY_NAME)                                                                                                   \
    X(IDENTIFIER)                                                                                                      \
    X(PROPERTIES)                                                                                                      \
    X(FLOAT)                                                                                                           \
    X(RANGE)                                                                                                           \
    X(VECTOR)                                                                                                          \
    X(STATIC)                                                                                                          \
    X(BINDCHANNELS)                                                                                                    \
    X(TAGS)                                                                                                            \
    X(LOD)                                                                                                             \
    X(SHADER)                                                                                                          \
    X(SUBSHADER)                                                                                                       \
    X(CATEGORY)                                                                                                        \
    X(FALLBACK)                                                                                                        \
    X(SHADEMODEL)                                                                                                      \
    X(FLAT)                                                                                                            \
    X(SMOOTH)                                                                                                          \
    X(OFFSET)                                                                                                          \
    X(NAME)                                                                                                            \
    X(ALPHATOMASK)                                                                                                     \
    X(CULL)                                                                                                            \
    X(TEXCOUNT)                                                                                                        \
    X(MATERIAL)                                                                                                        \
    X(AMBIENT)                                                                                                         \
    X(DIFFUSE)                                                                                                         \
    X(SPECULAR)                                                                                                        \
    X(EMISSION)                                                                                                        \
    X(SHININESS)                                                                                                       \
    X(BLEND)                                                                                                           \
    X(COLOR)                                                                                                           \
    X(BLENDCOLOR)                                                                                                      \
    X(LIGHTING)                                                                                                        \
    X(PASS)                                                                                                            \
    X(GRABPASS)                                                                                                        \
    X(OFFSCREENPASS)                                                                                                   \
    X(SCRIPTPASS)                                                                                                      \
    X(SCRIPTNAME)                                                                                                      \
    X(USEPASS)                                                                                                         \
    X(TEXTURESIZE)                                                                                                     \
    X(TEXTURESCALE)                                                                                                    \
    X(BORDERSCALE)                                                                                                     \
    X(TEXTURENAME)                                                                                                     \
    X(CLEARCOLOR)                                                                                                      \
    X(CLEARDEPTH)                                                                                                      \
    X(PROGRAM)                                                                                                         \
    X(SUBPROGRAM)                                                                                                      \
    X(LOCAL)                                                                                                           \
    X(KEYWORDS)                                                                                                        \
    X(ON)                                                                                                              \
    X(OFF)                                                                                                             \
    X(SEPARATESPECULAR)                                                                                                \
    X(BIND)                                                                                                            \
    X(ZWRITE)                                                                                                          \
    X(ZTEST)                                                                                                           \
    X(ALPHATEST)                                                                                                       \
    X(COLORMASK)                                                                                                       \
    X(FOG)                                                                                                             \
    X(COLORMATERIAL)                                                                                                   \
    X(MATRIX)                                                                                                          \
    X(SETTEXTURE)                                                                                                      \
    X(CULL_FACE)                                                                                                       \
    X(TEXTURE_DIMENSION)                                                                                               \
    X(BLEND_FACTOR)                                                                                                    \
    X(COMPARE_FUNC)                                                                                                    \
    X(COLOR_MASK)                                                                                                      \
    X(DEPTH_WRITE)                                                                                                     \
    X(COLOR_MATERIAL_MODE)                                                                                             \
    X(FOG_MODE)                                                                                                        \
    X(COMBINER_SOURCE)                                                                                                 \
    X(TEXGEN_MODE)                                                                                                     \
    X(VERTEX_CHANNEL)                                                                                                  \
    X(MODE)                                                                                                            \
    X(DENSITY)                                                                                                         \
    X(CONSTANTCOLOR)                                                                                                   \
    X(COMBINE)                                                                                                         \
    X(ONE)                                                                                                             \
    X(QUAD)                                                                                                            \
    X(DOUBLE)                                                                                                          \
    X(LERP)                                                                                                            \
    X(DOT3)                                                                                                            \
    X(DOT3RGBA)                                                                                                        \
    X(LIGHTMAPMODE)                                                                                                    \
    X(TEXGEN)                                                                                                          \
    X(SCALE)                                                                                                           \
    X(TRANSLATE)
// The global name is the grammar's token and the Facetlang one is the scanner's; a mismatch stops
// the build with the token's name as the message. Only names in the list above are compared, so a
// new token has to be added there as well.
#define FACETLANG_CHECK_TOKEN(name) static_assert(static_cast<int>(::name) == static_cast<int>(Facetlang::name), #name);
FACETLANG_GRAMMAR_TOKENS(FACETLANG_CHECK_TOKEN)
#undef FACETLANG_CHECK_TOKEN
#undef FACETLANG_GRAMMAR_TOKENS

// The generated parser's view of the scanner: the same tokens, with the value
// moved into the parser's own semantic value.
int facetlang_yylex(FACETLANG_YYSTYPE* value)
{
    // The scanner returns the token number and leaves the token's value in its global yylval, from
    // which it is copied into the slot the parser passed in.
    const int token = Facetlang::yylex();
    switch (token)
    {
    case Facetlang::NUMBER: value->fval = Facetlang::yylval.fval; break;
    case Facetlang::STRING:
    case Facetlang::IDENTIFIER:
    case Facetlang::PROPERTY_NAME:
        // The parser owns the text from here on.
        value->str = Facetlang::yylval.str;
        // With the scanner's pointer cleared the text has one owner; otherwise both sides would
        // hold the same string and could free it twice.
        Facetlang::yylval.str = nullptr;
        break;
    // Tokens not named above go through the integer member. A new token that carries text needs a
    // case above, or its string would not be handed over.
    default: value->ival = Facetlang::yylval.ival; break;
    }
    return token;
}

void facetlang_yyerror(const char* message)
{
    Facetlang::yyerror(message);
}

namespace Facetlang
{
IntShader* thisShader = nullptr;
std::vector<ShaderState*> stateStack;
int s_CurrentRendererType = GfxDevice::kRendererOpenGLES;
bool s_IgnoreCurrentSubProgram = false;
bool s_AlreadyParsing = false;

namespace
{
// The engine has one renderer; without a device (tools, tests) parse for it.
int ReadRendererType()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        return device->GetRenderer();
    return GfxDevice::kRendererOpenGLES;
}

// A parse that stopped early leaves the blocks it was inside on the stack.
void DiscardUnfinishedBlocks(size_t bottom)
{
    // Here bottom is the stack size before this parse pushed the base state, so the entry at index
    // bottom is the base state and must survive. With bottom 0 and three entries, indexes 2 and 1
    // are deleted, innermost first, and index 0 stays.
    while (stateStack.size() > bottom + 1)
    {
        delete stateStack.back();
        stateStack.pop_back();
    }
}
} // namespace

int yyparse()
{
    return facetlang_yyparse();
}

// Decides from the name alone by a case-sensitive substring search, so the API word may stand
// anywhere in it. For example, "opengl" is skipped for codes 1 and 2 but kept for 0.
bool ShouldSkipSubProgram(int rendererType, const std::string& name)
{
    const bool isD3D9 = name.find("d3d9") != std::string::npos;
    const bool isOpenGL = name.find("opengl") != std::string::npos;
    switch (rendererType)
    {
    case 0: return isD3D9;
    case 1: return isOpenGL;
    case 2: return isD3D9 || isOpenGL;
    // Code 3 ends here, so on that renderer neither kind of program is skipped.
    default: return false;
    }
}

namespace
{
// Returns a shader the caller owns, or null. Each exit after the shader is created puts thisShader
// and currentShader back to what they were, and each failing one also deletes the shader, so a new
// exit has to do the same.
IntShader* ParseShaderText(const char* text, bool link)
{
    // This test comes before any global is touched, so the running parse keeps its stack and
    // shader. The error still sets the shared flag, so a parse that is still reading its text will
    // fail too when it tests that flag.
    if (s_AlreadyParsing)
    {
        AddParseError("Already parsing (parser is not re-entrant)", -1, kParseErrorSyntax);
        return nullptr;
    }

    s_AlreadyParsing = true;
    // Errors left by earlier parses must not fail this one; only those added from here on count.
    SetParseErrorMarker();
    s_CurrentRendererType = ReadRendererType();
    s_IgnoreCurrentSubProgram = false;
    // A parse started while another shader is being linked would otherwise leave these pointing at
    // its own shader instead of the outer one.
    IntShader* const savedThisShader = thisShader;
    IntShader* const savedCurrentShader = currentShader;
    g_LastParsedShaderName.clear();

    // Before the language is initialised (tools parsing on their own) every
    // parse starts from the default state.
    if (baseState == nullptr)
        SetBaseState(nullptr);
    // Remembers the depth before the base state goes on, so that unwinding removes only what this
    // parse pushed.
    const size_t bottom = stateStack.size();
    // The base state itself is pushed, not a copy, so unwinding must not delete it.
    stateStack.push_back(baseState);

    IntShader* shader = new IntShader();
    thisShader = shader;
    currentShader = shader;

    // Starts as a failure, so a text the scanner refuses takes the same clean-up path as a syntax
    // error.
    int result = 1;
    // SetupLexer refuses only when the include stack is full; it has printed
    // why, and there is nothing to tear down.
    if (SetupLexer(text != nullptr ? text : "", false))
    {
        result = yyparse();
        TearDownLexer();
    }
    // Order matters: this frees the blocks above the base state, and the pop after it takes the
    // base state off without deleting it. After an unfinished parse, popping first would drop the
    // innermost block unfreed and leave the base state on the stack.
    DiscardUnfinishedBlocks(bottom);
    stateStack.pop_back();
    // A parse that stopped inside a skipped sub-program may have left this set.
    s_IgnoreCurrentSubProgram = false;
    // Has to be cleared before linking, or the shaders that linking parses would be refused as
    // re-entrant.
    s_AlreadyParsing = false;

    // Both tests are needed: an invalid channel binding, for instance, is recorded as an error
    // even if the grammar accepts the text and result is 0. They come before linking because each
    // parse begun there resets the marker.
    if (result != 0 || HasParseErrorsSinceMarker())
    {
        delete shader;
        thisShader = savedThisShader;
        currentShader = savedCurrentShader;
        return nullptr;
    }

    // Linking parses fallbacks and referenced shaders, which name themselves.
    const std::string parsedName = g_LastParsedShaderName;
    // When linking is not wanted this is true at once and Link is not called. During the call both
    // globals still point at this shader.
    const bool linked = !link || shader->Link();
    g_LastParsedShaderName = parsedName;
    if (!linked)
    {
        delete shader;
        thisShader = savedThisShader;
        currentShader = savedCurrentShader;
        return nullptr;
    }

    // The count is taken after linking, which can merge in a fallback or drop what the device
    // cannot run. It applies to unlinked parses as well, so a text without subshaders gives null
    // there too.
    if (shader->GetSubShaderCount() > 0)
    {
        thisShader = savedThisShader;
        currentShader = savedCurrentShader;
        return shader;
    }

    // A shader that turns its fallback off may end up with no subshader without an error being
    // recorded; the caller gets null either way. The line is -1 because the error concerns the
    // whole shader, not a place in its text.
    if (!shader->GetFallbackOff())
    {
        AddParseError("Shader '" + shader->GetName() + "': no subshaders can run on this graphics card", -1,
                      kParseErrorNoSubShaderCanRun);
    }
    delete shader;
    thisShader = savedThisShader;
    currentShader = savedCurrentShader;
    return nullptr;
}
} // namespace

IntShader* ParseShader(const char* text)
{
    return ParseShaderText(text, true);
}

IntShader* ParseShaderUnlinked(const char* text)
{
    return ParseShaderText(text, false);
}
} // namespace Facetlang
