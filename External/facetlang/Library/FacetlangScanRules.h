#pragma once

#include <vector>

#include "External/facetlang/Library/FacetlangScanner.h"

// The keyword rules of each start state, in priority order. Only the scanner
// reads them.
namespace Facetlang
{
enum
{
    kLexStay = -1,          // keep the current start state
    kLexToReturnState = -2, // resume the state saved by the last "Matrix"
    kNoTokenValue = -1000
};

enum WordRuleKind
{
    kWordLiteral,      // `text`, case-insensitive; a blank in it matches exactly one blank
    kWordColorMask,    // a run of R, G, B, A and 0
    kWordBracketedName // "[" name "]", as PROPERTY_NAME
};

struct WordRule
{
    WordRuleKind kind;
    const char* text;
    int token;        // a Token, or a single character's code
    int value;        // kNoTokenValue, or what goes to yylval.ival
    int next;         // kLexStay, kLexToReturnState or a LexerStartState
    int matrixReturn; // -1, or the state to resume after the Matrix argument
};

struct StateRules
{
    std::vector<WordRule> words;
    // False for the depth-write and colour-material states, which skip blanks
    // and line breaks and echo anything else instead of the shared rules.
    bool sharedRules;
};

const StateRules& GetStateRules(LexerStartState state);
} // namespace Facetlang
