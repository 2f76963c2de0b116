#pragma once

#include <string>

namespace Facetlang
{
// Name of the shader being parsed (empty until its name is read), quoted by
// syntax errors; it keeps the last name after the parse.
extern std::string g_LastParsedShaderName;

// The one report of a syntax error, from the grammar and from the scanner:
// "Syntax error in <shader>: <current token text> at line <current line>".
// The message the caller passes is not part of it.
void yyerror(const char* message);
} // namespace Facetlang
