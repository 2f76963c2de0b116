#pragma once

#include <string>
#include <vector>

// The shader-language parser: an LALR(1) grammar (FacetlangGrammar.y) whose
// actions build the parsed shader while they reduce. Like the scanner it keeps
// its state in globals, so it refuses to run twice at once.
namespace Facetlang
{
class IntShader;
class ShaderState;

// The parsed shader, or null after a reported error (syntax errors, invalid
// bindings, GPU program errors, no subshader left).
IntShader* ParseShader(const char* text);
// The shader as the text wrote it, not linked: no fallback merged, no pass
// reference resolved, nothing dropped for the device, no property sheets.
// For tools and tests that inspect the parse itself.
IntShader* ParseShaderUnlinked(const char* text);

// 0 on success, 1 on a syntax error, 2 when the parser stack would grow past
// kMaxParserStackDepth. Only ParseShader calls it.
int yyparse();

// The parser stack starts with this many entries and doubles up to the limit,
// so nesting is bounded, not the input's length.
const int kInitialParserStackDepth = 200;
const int kMaxParserStackDepth = 10000;

// The shader under construction.
extern IntShader* thisShader;
// Bottom: the base state. Each block that carries state pushes a copy of the
// top entry and pops it at its end, so outer commands reach inner blocks.
// Entries above the bottom are owned by the stack until their block ends.
extern std::vector<ShaderState*> stateStack;
// The device's renderer code, read at the start of each parse (3 here).
extern int s_CurrentRendererType;
// True while the body of a sub-program for another renderer is read.
extern bool s_IgnoreCurrentSubProgram;
extern bool s_AlreadyParsing;

// Whether a sub-program named `name` is meant for another renderer than
// `rendererType`: code 0 skips "d3d9" programs, 1 "opengl" ones, 2 both.
bool ShouldSkipSubProgram(int rendererType, const std::string& name);
} // namespace Facetlang
