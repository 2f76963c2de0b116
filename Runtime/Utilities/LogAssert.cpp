/*
 * Prints each accepted report with its source location to stdout and then passes it to the console
 * hook, if one is set. A preprocessor may rewrite the text, file and line first, so both the
 * printed line and the hook see the rewritten values. The hooks are plain static pointers, null
 * until set, and setting null takes one out again.
 */
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

static FILE* gConsoleFile = nullptr;
static LogPreprocessor gPreprocessor = nullptr;
static LogToConsoleFunc gLogToConsoleFunc = nullptr;
static RemoveLogFunc gRemoveLog = nullptr;

void printf_consolev(const char* format, va_list args)
{
    if (gConsoleFile == nullptr)
        gConsoleFile = stdout;
    if (stdout == nullptr)
        return;
    vfprintf(stdout, format, args);
    // Flushed at once so that the text is not lost in the buffer if the process dies right after.
    fflush(stdout);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(format, args);
    va_end(args);
}

void InternalLogConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(format, args);
    va_end(args);
}

void InternalErrorConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(format, args);
    va_end(args);
}

// Shares the printers' signature so that it can take their place when a report is not to be
// printed.
void InternalIgnoreConsole(const char*, ...)
{
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, const Object* context,
                       int identifier)
{
    // Reports made while one is in flight (from the preprocessor or the hook) are dropped.
    static int depth = 0;
    if (depth == 1)
        return;
    depth++;

    std::string preprocessedMessage;
    std::string preprocessedFile;
    if (gPreprocessor != nullptr && (mode & kDontPreprocess) == 0)
    {
        preprocessedMessage = message ? message : "";
        preprocessedFile = file ? file : "";
        // Works on copies, since the caller's text is const. The two pointers below then refer to
        // these local strings, which live until the function returns, long enough for the hook.
        gPreprocessor(preprocessedMessage, errorNum, preprocessedFile, &line, mode, context);
        message = preprocessedMessage.c_str();
        file = preprocessedFile.c_str();
    }
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    typedef void (*Printer)(const char*, ...);
    Printer printer;
    // With this bit the hook replaces stdout; without a hook the report is still printed, so it is
    // not lost.
    if (mode & kDontPrintToStdoutIfHooked)
        printer = gLogToConsoleFunc ? InternalIgnoreConsole : InternalLogConsole;
    else
        printer = (mode & 0x404) ? InternalLogConsole : InternalErrorConsole;

    // A message such as "a\nb" gets its location on a line of its own and a blank line after it.
    // The message is passed as an argument, never as the format, so a percent sign in it is
    // harmless.
    const bool multiLine = std::strchr(message, '\n') != nullptr;
    // The line travels as a long: "%li" needs one on a 64-bit host.
    const long longLine = line;
    const long longError = errorNum;
    if (errorNum != 0)
    {
        if (multiLine)
            printer("%s \n(Error: %li Filename: %s Line: %li)\n\n", message, longError, file, longLine);
        else
            printer("%s (Error: %li Filename: %s Line: %li)\n", message, longError, file, longLine);
    }
    else
    {
        if (multiLine)
            printer("%s \n(Filename: %s Line: %li)\n\n", message, file, longLine);
        else
            printer("%s (Filename: %s Line: %li)\n", message, file, longLine);
    }

    // Called whatever the mode bits say, even when nothing was printed.
    if (gLogToConsoleFunc != nullptr)
        gLogToConsoleFunc(std::string(message), errorNum, file, line, mode, context, identifier);

    depth--;
}

void DebugStringToFile(const std::string& message, int errorNum, const char* file, int line, int mode,
                       const Object* context, int identifier)
{
    // The text ends at the first null character in the string.
    DebugStringToFile(message.c_str(), errorNum, file, line, mode, context, identifier);
}

void RegisterLogPreprocessor(LogPreprocessor preprocessor)
{
    gPreprocessor = preprocessor;
}

void RemoveErrorWithIdentifierFromConsole(int identifier)
{
    // Without a hook there is nothing to remove from, so the call does nothing.
    if (gRemoveLog != nullptr)
        gRemoveLog(identifier);
}

void SetLogToConsoleFunc(LogToConsoleFunc func)
{
    gLogToConsoleFunc = func;
}

void SetRemoveLogFunc(RemoveLogFunc func)
{
    gRemoveLog = func;
}

LogToConsoleFunc GetLogToConsoleFunc()
{
    return gLogToConsoleFunc;
}
