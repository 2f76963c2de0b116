// Hand-written internal calls of TorvuEngine.Debug.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Export/Reference.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Script log lines carry this location; the log preprocessor replaces it with
// the script's own when it finds one.
const char kScriptLogFile[] = "Runtime/Export/DebugBindings.cpp";
const int kScriptLogLine = 1703;

int LogModeOfLevel(int level)
{
    switch (level)
    {
    case 0: return kScriptingLog;
    case 1: return kScriptingWarning;
    default: return kScriptingError;
    }
}
} // namespace

void Debug_CUSTOM_Internal_Log(int level, MonoString* msg, MonoObject* obj)
{
    Object* context = GetOptionalReference<Object>(obj);
    DebugStringToFile(MonoStringToCpp(msg), 0, kScriptLogFile, kScriptLogLine, LogModeOfLevel(level), context);
}
