/*
 * Declares the reporting functions, the mode bits and the macros through which code reports
 * errors, warnings and failed checks. Each macro adds the file and line of its call site and ends
 * in DebugStringToFile, which returns normally, so no report stops the program, not even a fatal
 * one. The returning assert macros leave the calling function themselves.
 */
#pragma once

#include <cstdarg>
#include <string>

// Reports only carry the context as a pointer, so the full type is not needed here.
class Object;

// Mode bits of a report. Only kDontPrintToStdout (0x8), kDontPreprocess (0x20)
// and the log-printer bits (0x404) change what DebugStringToFile does; the rest
// travel unchanged to the preprocessor and the console hook.
enum LogMode
{
    kError = 1,
    // The assert macros below report with kError, not with this bit.
    kAssert = 2,
    kLog = 4,
    // Equal to kLog, so a hook cannot tell a warning from a log message by its mode.
    kWarning = 4,
    // Contains the kError bit (0x8011 & 1 is 1), so a test for kError matches fatal reports as
    // well.
    kFatal = 0x8011,
    kDontPrintToStdoutIfHooked = 0x8,
    kDontPreprocess = 0x20,
    kAssemblyLoadFailed = 0x44,
    kScriptCompileError = 0x804,
    kScriptClassNotFound = 0x1004,
    // Made of 0x100, 0x20 and 4: the 0x20 is kDontPreprocess, so these reports skip the
    // preprocessor, and the 4 selects the log printer.
    kScriptException = 0x124,
    // Selects the log printer through 0x400. The next two have neither bit of 0x404 and go to the
    // error printer.
    kScriptingLog = 0x4400,
    kScriptingWarning = 0x4200,
    kScriptingError = 0x4100,
};

// May edit the message, the file and the line in place; error number and mode are fixed. The
// strings belong to the running report, so keep no reference to them.
typedef void (*LogPreprocessor)(std::string& message, int errorNum, std::string& file, int* line, int mode,
                                const Object* context);
// Copy `file` if it is needed after the call: it may point into a string that dies with the
// report. A report made from inside the hook is dropped.
typedef void (*LogToConsoleFunc)(const std::string& message, int errorNum, const char* file, int line, int mode,
                                 const Object* context, int identifier);
typedef void (*RemoveLogFunc)(int identifier);

// The attribute lets the compiler check the arguments against the format. Text that may contain a
// percent sign goes through "%s".
void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Uses up `args`; the caller does the va_start and va_end.
void printf_consolev(const char* format, va_list args);
void InternalLogConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalErrorConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalIgnoreConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       const Object* context = nullptr, int identifier = 0);
// Lets the macros take a joined std::string as well as a literal.
void DebugStringToFile(const std::string& message, int errorNum, const char* file, int line, int mode,
                       const Object* context = nullptr, int identifier = 0);

// There is one slot: a second preprocessor replaces the first, and null removes it.
void RegisterLogPreprocessor(LogPreprocessor preprocessor);
void RemoveErrorWithIdentifierFromConsole(int identifier);

// Nothing in the player installs these; tools and tests do.
void SetLogToConsoleFunc(LogToConsoleFunc func);
void SetRemoveLogFunc(RemoveLogFunc func);
// A caller that swaps the hook for a while can fetch the old one here and set it again afterwards.
LogToConsoleFunc GetLogToConsoleFunc();

// The error number is 0, so the printed line has no "Error:" part.
#define ErrorString(x) DebugStringToFile(x, 0, __FILE__, __LINE__, kError)
#define ErrorStringObject(x, o) DebugStringToFile(x, 0, __FILE__, __LINE__, kError, o)
#define WarningString(x) DebugStringToFile(x, 0, __FILE__, __LINE__, kWarning)
#define WarningStringObject(x, o) DebugStringToFile(x, 0, __FILE__, __LINE__, kWarning, o)
// Returns like the others: the code after it still runs.
#define FatalErrorString(x) DebugStringToFile(x, 0, __FILE__, __LINE__, kFatal)

// A failed internal check reports its own condition text and carries on.
#define AssertIf(cond)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        if (cond)                                                                                                      \
            DebugStringToFile(#cond, 0, __FILE__, __LINE__, kError);                                                   \
    } while (0)
// The do-while makes the macro a single statement, so it can stand before an else without braces.
#define FatalErrorIf(cond)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        if (cond)                                                                                                      \
            DebugStringToFile(#cond, 0, __FILE__, __LINE__, kFatal);                                                   \
    } while (0)
// The reported text is the negated condition: Assert(n > 0) reports "!(n > 0)". The condition is
// evaluated once and no build setting here removes it.
#define Assert(cond) AssertIf(!(cond))

// The same report, for a check the caller cannot carry on past: it returns
// the given value (nothing, in a function returning void) right after.
#define AssertIfReturn(cond, ...)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        if (cond)                                                                                                      \
        {                                                                                                              \
            DebugStringToFile(#cond, 0, __FILE__, __LINE__, kError);                                                   \
            return __VA_ARGS__;                                                                                        \
        }                                                                                                              \
    } while (0)
// AssertReturn(p != nullptr, 0) returns 0 for a null p; without a second argument it is a plain
// return. The value is variadic so that it may contain commas.
#define AssertReturn(cond, ...) AssertIfReturn(!(cond), __VA_ARGS__)

// For a state that should not happen and that the condition text would not
// explain: reports `message` and returns the given value (nothing, in a
// function returning void).
#define AssertReturnMsg(cond, message, ...)                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(cond))                                                                                                   \
        {                                                                                                              \
            DebugStringToFile(message, 0, __FILE__, __LINE__, kError);                                                 \
            return __VA_ARGS__;                                                                                        \
        }                                                                                                              \
    } while (0)
