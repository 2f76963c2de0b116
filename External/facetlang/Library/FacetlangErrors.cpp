#include "External/facetlang/Library/FacetlangErrors.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

namespace Facetlang
{
namespace
{
ParseErrors s_ParseErrors;
bool s_HasErrorsSinceMarker = false;

// Log lines name this place rather than the caller's, so that every shader
// error reads the same wherever in the language it was found.
const char* const kErrorSourceFile = "External/facetlang/Library/FacetlangErrors";
const int kErrorSourceLine = 33;

class ChannelBindingParseError : public ChannelBindingReport
{
public:
    void ReportInvalidBinding(const std::string& message) override { AddParseError(message, 0, kParseErrorSyntax); }
};

// A bad "Bind" in a shader text, or in a program's bindings, must fail the
// parse like any other error of the language. The report is installed with
// the error state itself: whatever links the language's error report routes
// channel errors through it, before any shader can be parsed.
ChannelBindingParseError s_ChannelBindingReport;
[[maybe_unused]] const bool s_ChannelBindingReportInstalled =
    (InstallService<ChannelBindingReport>(&s_ChannelBindingReport), true);
} // namespace

bool ParseError::operator<(const ParseError& other) const
{
    if (line != other.line)
        return line < other.line;
    if (kind != other.kind)
        return kind < other.kind;
    return message < other.message;
}

void AddParseError(const std::string& message, int line, int kind)
{
    s_ParseErrors.insert(ParseError{message, line, kind});
    DebugStringToFile("Facetlang error: " + message, 0, kErrorSourceFile, kErrorSourceLine, kError);
    s_HasErrorsSinceMarker = true;
}

void SetParseErrorMarker()
{
    s_HasErrorsSinceMarker = false;
}

bool HasParseErrorsSinceMarker()
{
    return s_HasErrorsSinceMarker;
}

const ParseErrors& GetParseErrors()
{
    return s_ParseErrors;
}

void ClearParseErrors()
{
    s_ParseErrors.clear();
}
} // namespace Facetlang
