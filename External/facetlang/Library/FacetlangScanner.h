#pragma once

#include "External/facetlang/Library/FacetlangTokens.h"

// The shader-language scanner. Which words are keywords, and what value they
// carry, depends on the command before them, so the scanner moves between start
// states; every keyword is matched without regard to letter case, and at each
// point the longest match wins (the earlier rule on a tie).
//
// All scanner state is global: only the shader parse drives it, and that refuses
// to run twice at once. SetupLexer / TearDownLexer nest like an include stack.
namespace Facetlang
{
enum LexerStartState
{
    kLexDefault = 0,
    kLexAlphaTest,
    kLexDepthTest,
    kLexColorMask,
    kLexDepthWrite,
    kLexFog,
    kLexColorMaterial,
    kLexTextureStage,
    kLexTexGen,
    kLexMatrix,
    kLexMatrixExpression,
    kLexChannel,
    kLexStartStateCount
};

const int kMaxLexerIncludeDepth = 20;

extern TokenValue yylval;
// Text of the last match; stays valid until the next yylex call.
extern const char* yytext;
extern int yyleng;
// Line of the current position, 1 for the first line of each scanned text. It
// saturates rather than wrap, whatever "#line" or the text says.
extern int yylineno;

// Scans a copy of `text` (NUL-terminated), keeping the current text to resume
// after the matching TearDownLexer. Returns false, prints the include-depth
// message and changes nothing when kMaxLexerIncludeDepth texts are already
// saved; the caller must then not call TearDownLexer for it.
bool SetupLexer(const char* text, bool keepState);
// Frees the current text and resumes the saved one with its line and state.
void TearDownLexer();

// The next token code (0 at the end of input), with its value in yylval.
int yylex();
// One raw character past the current token, 0 at the end of input.
int yyinput();

// Releases a text that yylex returned for IDENTIFIER, STRING or PROPERTY_NAME.
void FreeTokenText(char* text);

LexerStartState GetLexerStartState();
int GetLexerIncludeDepth();
} // namespace Facetlang
