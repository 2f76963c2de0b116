/*
 * Logs an error the first time each install name is reported, and remembers the names in a set
 * kept for the whole process until a reset.
 */
#include "Runtime/Utilities/MissingInstall.h"

#include <set>
#include <string>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::set<std::string>& Reported()
{
    static std::set<std::string> reported;
    return reported;
}
} // namespace

void ReportMissingInstall(const char* install, const char* effect)
{
    if (!Reported().insert(install).second)
        return;
    const std::string message = std::string(install) + " was never called: " + effect;
    ErrorString(message.c_str());
}

void ResetMissingInstallReports()
{
    Reported().clear();
}
