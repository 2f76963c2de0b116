#include "External/facetlang/Library/FacetlangSyntaxError.h"

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangScanner.h"

namespace Facetlang
{
std::string g_LastParsedShaderName;

void yyerror(const char* message)
{
    // Built by concatenation, not a fixed-size format buffer: the token text can
    // be a whole string literal, and the line must survive at the end.
    std::string report = "Syntax error in ";
    report += g_LastParsedShaderName;
    report += ": ";
    report += yytext;
    report += " at line ";
    report += std::to_string(yylineno);
    AddParseError(report, yylineno, kParseErrorSyntax);
}
} // namespace Facetlang
