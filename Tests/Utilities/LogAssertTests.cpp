/*
 * Drives the reporting path from a message to its two outputs, standard output and the installed
 * console hook. A report may first pass through a preprocessor that can change its text, file and
 * line, and both outputs then see the changed values. The preprocessor and the hooks are
 * process-wide, so tests install them through scopes or put the old value back by hand. The later
 * tests cover the assertion macros, which report through the same path, and plain console
 * printing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Runs one report with standard output captured and returns what was printed.
std::string PrintedBy(const char* message, int errorNum, int line, int mode)
{
    StdoutCapture out;
    DebugStringToFile(message, errorNum, "Runtime/Foo.cpp", line, mode);
    return out.Stop();
}
} // namespace

TEST(DebugStringToFile, FormatsEachLineShape)
{
    struct Case
    {
        const char* message;
        int errorNum;
        const char* expected;
    };
    // A line feed anywhere in the message moves the location to its own line and adds a blank line
    // after it; otherwise everything stays on one line. The Error part appears for any nonzero
    // number, so -3 shows and 0 does not.
    const Case cases[] = {
        {"plain", 0, "plain (Filename: Runtime/Foo.cpp Line: 42)\n"},
        {"plain", 5, "plain (Error: 5 Filename: Runtime/Foo.cpp Line: 42)\n"},
        {"two\nlines", 0, "two\nlines \n(Filename: Runtime/Foo.cpp Line: 42)\n\n"},
        {"ends in feed\n", 0, "ends in feed\n \n(Filename: Runtime/Foo.cpp Line: 42)\n\n"},
        {"two\nlines", -3, "two\nlines \n(Error: -3 Filename: Runtime/Foo.cpp Line: 42)\n\n"},
        {"", 0, " (Filename: Runtime/Foo.cpp Line: 42)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PrintedBy(c.message, c.errorNum, 42, kError)) << c.message;
}

TEST(DebugStringToFile, LargeLineNumbersPrintWhole)
{
    EXPECT_EQ("x (Filename: Runtime/Foo.cpp Line: 2147483647)\n", PrintedBy("x", 0, 2147483647, kWarning));
    EXPECT_EQ("x (Filename: Runtime/Foo.cpp Line: -1)\n", PrintedBy("x", 0, -1, kWarning));
}

TEST(DebugStringToFile, HookSeesEveryModeWithItsArguments)
{
    LogCapture log;
    const int modes[] = {kError,          kAssert, kWarning, kFatal, kScriptException, kScriptingLog, kScriptingWarning,
                         kScriptingError, 0x44,    0x804,    0x1004};
    StdoutCapture out;
    for (int mode : modes)
        DebugStringToFile("m", 7, "f.cpp", 3, mode, nullptr, 99);
    // Capture ends before the checks, so that their failure messages reach the real output.
    out.Stop();
    // ASSERT rather than EXPECT: the loop below indexes modes by entry, which is only in range if
    // the counts match.
    ASSERT_EQ(sizeof(modes) / sizeof(modes[0]), log.Count());
    for (size_t i = 0; i < log.Count(); i++)
    {
        const LogCapture::Entry& e = log.Entries()[i];
        EXPECT_EQ(modes[i], e.mode);
        EXPECT_EQ("m", e.message);
        EXPECT_EQ(7, e.errorNum);
        EXPECT_EQ("f.cpp", e.file);
        EXPECT_EQ(3, e.line);
        EXPECT_EQ(99, e.identifier);
    }
}

TEST(DebugStringToFile, ModeBit8PrintsOnlyWithoutHook)
{
    EXPECT_EQ("quiet (Filename: Runtime/Foo.cpp Line: 1)\n", PrintedBy("quiet", 0, 1, 0x8));

    LogCapture log;
    // With the capture's hook in place nothing is printed, yet the report still arrives at the
    // hook, as the next check shows.
    EXPECT_EQ("", PrintedBy("quiet", 0, 1, 0x8));
    EXPECT_EQ(1, log.CountExact("quiet", 0x8));
}

namespace
{
int gPreprocessorCalls = 0;
// Changes the report through its reference and pointer parameters, so the caller's own values are
// replaced.
void MoveLinePreprocessor(std::string& message, int, std::string& file, int* line, int, const Object*)
{
    gPreprocessorCalls++;
    message = "rewritten";
    file = "Assets/Script.cs";
    *line = 77;
}

// The nested report would call this function again without end if it were let through; the counter
// shows how often it was entered.
void ReenteringPreprocessor(std::string& message, int, std::string&, int*, int, const Object*)
{
    gPreprocessorCalls++;
    DebugStringToFile("nested", 0, "x", 1, kError);
}

// Reports again from within the console hook, the other place where a report could recurse.
void ReenteringHook(const std::string&, int, const char*, int, int, const Object*, int)
{
    DebugStringToFile("nested from hook", 0, "x", 1, kError);
}

// Zeroes the call counter and registers the preprocessor for one test. The destructor also runs
// when a failed ASSERT leaves the test early, so no later test inherits the preprocessor. It
// registers null and does not bring back an earlier one.
struct PreprocessorScope
{
    explicit PreprocessorScope(LogPreprocessor p)
    {
        gPreprocessorCalls = 0;
        RegisterLogPreprocessor(p);
    }
    ~PreprocessorScope() { RegisterLogPreprocessor(nullptr); }
};
} // namespace

TEST(DebugStringToFile, PreprocessorRewritesMessageFileAndLine)
{
    PreprocessorScope scope(MoveLinePreprocessor);
    LogCapture log;
    EXPECT_EQ("rewritten (Filename: Assets/Script.cs Line: 77)\n", PrintedBy("original", 0, 5, kError));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("rewritten", log.Entries()[0].message);
    EXPECT_EQ("Assets/Script.cs", log.Entries()[0].file);
    EXPECT_EQ(77, log.Entries()[0].line);
}

TEST(DebugStringToFile, ModeBit20SkipsPreprocessor)
{
    PreprocessorScope scope(MoveLinePreprocessor);
    // With this mode the message and location come out as they were passed, and the counter stays
    // at the zero set by the scope.
    EXPECT_EQ("original (Filename: Runtime/Foo.cpp Line: 5)\n", PrintedBy("original", 0, 5, kScriptException));
    EXPECT_EQ(0, gPreprocessorCalls);
}

TEST(DebugStringToFile, ReportFromInsidePreprocessorIsDropped)
{
    PreprocessorScope scope(ReenteringPreprocessor);
    LogCapture log;
    EXPECT_EQ("outer (Filename: Runtime/Foo.cpp Line: 5)\n", PrintedBy("outer", 0, 5, kError));
    // One call and one log entry mean that the nested report reached neither the preprocessor nor
    // the hook, while the outer one completed normally.
    EXPECT_EQ(1, gPreprocessorCalls);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("outer", log.Entries()[0].message);
}

TEST(DebugStringToFile, ReportFromInsideHookIsDropped)
{
    // The hook is replaced by hand here, so the old one is saved and put back before any check
    // runs.
    LogToConsoleFunc previous = GetLogToConsoleFunc();
    SetLogToConsoleFunc(ReenteringHook);
    std::string printed = PrintedBy("outer", 0, 5, kError);
    SetLogToConsoleFunc(previous);
    EXPECT_EQ("outer (Filename: Runtime/Foo.cpp Line: 5)\n", printed);

    // The reporting path is usable again afterwards.
    EXPECT_EQ("after (Filename: Runtime/Foo.cpp Line: 6)\n", PrintedBy("after", 0, 6, kError));
}

namespace
{
int gRemovedIdentifier = 0;
void RecordRemove(int identifier)
{
    gRemovedIdentifier = identifier;
}
} // namespace

TEST(RemoveErrorWithIdentifierFromConsole, CallsRemoveHookOnlyWhenInstalled)
{
    // The first call runs with no remove hook, so the global must keep its zero. Only the second
    // call, with the hook set, may change it.
    gRemovedIdentifier = 0;
    RemoveErrorWithIdentifierFromConsole(12);
    EXPECT_EQ(0, gRemovedIdentifier);

    SetRemoveLogFunc(RecordRemove);
    RemoveErrorWithIdentifierFromConsole(-8);
    SetRemoveLogFunc(nullptr);
    EXPECT_EQ(-8, gRemovedIdentifier);
}

TEST(AssertIf, ReportsConditionTextInErrorMode)
{
    LogCapture log;
    StdoutCapture out;
    int size = 4, remaining = 2;
    // AssertIf reports when its condition is true, the reverse of the standard assert. With size 4
    // and remaining 2, this line reports, the next stays silent, and FatalErrorIf reports too but
    // lets execution go on.
    AssertIf(remaining < size);
    AssertIf(remaining > size);
    FatalErrorIf(size == 4);
    out.Stop();
    EXPECT_EQ(1, log.CountExact("remaining < size", kError));
    EXPECT_EQ(1, log.CountExact("size == 4", kFatal));
    EXPECT_EQ(2u, log.Count());
    EXPECT_EQ(0, log.Entries()[0].errorNum);
}

namespace
{
// AssertReturn states what must hold and leaves when it is false, so front() is never reached on
// an empty vector. The report shows the negated condition, hence the doubled negation expected
// below.
int FirstOf(const std::vector<int>& values)
{
    AssertReturn(!values.empty(), -1);
    return values.front();
}

// The condition here is the failure itself, the opposite sense of AssertReturn. A full vector is
// reported and left unchanged.
void Append(std::vector<int>& values, int value, size_t capacity)
{
    AssertIfReturn(values.size() >= capacity);
    values.push_back(value);
}
} // namespace

TEST(AssertIfReturn, ReportsTheConditionOnlyWhenItFailsAndReturnsTheValue)
{
    struct Case
    {
        std::vector<int> values;
        int returned;
        int reports;
    };
    const Case cases[] = {
        {{}, -1, 1},
        {{7, 8}, 7, 0},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        StdoutCapture out;
        const int returned = FirstOf(c.values);
        out.Stop();
        EXPECT_EQ(c.returned, returned) << c.values.size();
        EXPECT_EQ(c.reports, log.CountExact("!(!values.empty())", kError)) << log.Dump();
        EXPECT_EQ(static_cast<size_t>(c.reports), log.Count()) << log.Dump();
    }
}

TEST(AssertIfReturn, LeavesAVoidFunctionBeforeTheRestOfIt)
{
    std::vector<int> values;
    LogCapture log;
    StdoutCapture out;
    // With capacity 2, the values 0 and 1 are added; at i = 2 the size is already 2, so that call
    // reports once and returns before push_back.
    for (int i = 0; i < 3; i++)
        Append(values, i, 2);
    out.Stop();
    EXPECT_EQ((std::vector<int>{0, 1}), values);
    EXPECT_EQ(1, log.CountExact("values.size() >= capacity", kError)) << log.Dump();
    EXPECT_EQ(1u, log.Count());
}

TEST(printf_console, WritesFormattedTextToStdout)
{
    StdoutCapture out;
    printf_console("Torvu runtime class registered %d\n", 114);
    // The text appears as formatted, without the location that DebugStringToFile appends.
    EXPECT_EQ("Torvu runtime class registered 114\n", out.Stop());
}
