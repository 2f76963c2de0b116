#pragma once

#include <set>
#include <string>

// Every error of the shader language goes through AddParseError, which logs it
// at once; whoever parses sets the marker first and tests the flag afterwards.
namespace Facetlang
{
enum ParseErrorKind
{
    kParseErrorSyntax = 0,
    kParseErrorNoSubShaderCanRun = 6
};

struct ParseError
{
    std::string message;
    int line;
    int kind;

    bool operator<(const ParseError& other) const;
};

typedef std::set<ParseError> ParseErrors;

void AddParseError(const std::string& message, int line, int kind);
void SetParseErrorMarker();
bool HasParseErrorsSinceMarker();

// The errors recorded so far, with the line and kind that the log line omits.
const ParseErrors& GetParseErrors();
void ClearParseErrors();
} // namespace Facetlang
