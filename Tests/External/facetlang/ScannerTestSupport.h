#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangScanner.h"
#include "External/facetlang/Library/FacetlangSyntaxError.h"

// A scanned token as one readable word: the token's name, then "=value" for
// keywords with a value and numbers, or the text in single quotes.
struct ScannedToken
{
    std::string description;
    int line;
};

inline bool TokenCarriesText(int token)
{
    return token == Facetlang::IDENTIFIER || token == Facetlang::STRING || token == Facetlang::PROPERTY_NAME;
}

inline bool TokenCarriesInt(int token)
{
    return token >= Facetlang::CULL_FACE && token <= Facetlang::VERTEX_CHANNEL;
}

inline std::string DescribeToken(int token)
{
    std::string text = Facetlang::GetTokenName(token);
    if (token == Facetlang::NUMBER)
    {
        char number[64];
        snprintf(number, sizeof(number), "=%g", static_cast<double>(Facetlang::yylval.fval));
        text += number;
    }
    else if (TokenCarriesInt(token))
    {
        text += "=" + std::to_string(Facetlang::yylval.ival);
    }
    else if (TokenCarriesText(token))
    {
        text += "'" + std::string(Facetlang::yylval.str) + "'";
        Facetlang::FreeTokenText(Facetlang::yylval.str);
        Facetlang::yylval.str = nullptr;
    }
    return text;
}

// Scans what is left of the current text. A scanner that stops making progress
// shows up as a run far longer than any input here, not as a hang.
inline std::vector<ScannedToken> ScanRemaining(size_t limit = 1000000)
{
    std::vector<ScannedToken> tokens;
    for (size_t i = 0; i < limit; i++)
    {
        const int token = Facetlang::yylex();
        if (token == Facetlang::kEndOfInput)
            break;
        const int line = Facetlang::yylineno;
        tokens.push_back(ScannedToken{DescribeToken(token), line});
    }
    return tokens;
}

inline std::string JoinDescriptions(const std::vector<ScannedToken>& tokens)
{
    std::string joined;
    for (const ScannedToken& t : tokens)
    {
        if (!joined.empty())
            joined += " ";
        joined += t.description;
    }
    return joined;
}

// Leaves the scanner and the error record as a fresh process has them, even
// after a failed test left texts on the include stack.
inline void ResetFacetlangScanner()
{
    while (Facetlang::GetLexerIncludeDepth() > 0)
        Facetlang::TearDownLexer();
    Facetlang::g_LastParsedShaderName.clear();
    Facetlang::ClearParseErrors();
    Facetlang::SetParseErrorMarker();
}
