/*
 * Sends messages to script components that throw and compares the captured log entries with the
 * expected text, file and line. The expected line numbers are looked up in the script sources
 * through marker comments, so those sources can be edited without changing numbers here. The
 * current directory is part of the setup, because it decides whether an absolute path in the trace
 * counts as a project script. Exceptions thrown by a coroutine step or a frame callback reach the
 * log only once frames are run, so those tests drive frames before they look at it.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Mono/MessagingTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// Exceptions thrown by real script code (compiled with debug information)
// are logged once, at the location the stack-trace text names.

namespace mono_exceptions_script_trace_tests
{
namespace
{
const std::string kScriptsSourceDir = TORVU_TEST_SCRIPTS_SOURCE_DIR;
// The script assembly is compiled with its folder as the path root.
const char* const kScriptPath = "Behaviours/MessagingScripts.cs";
// A full path, unlike the script path above, because the trace text names the library that way and
// the logged file is compared verbatim.
const std::string kLibraryPath = kScriptsSourceDir + "/ExceptionLibrary/ExceptionLibrary.cs";

// The 1-based line of the source file that carries "// line:<marker>".
int MarkedLine(const std::string& path, const std::string& marker)
{
    // A file that cannot be opened gets no message of its own: the first getline fails and the
    // marker is reported as absent.
    std::ifstream file(path);
    std::string text;
    for (int line = 1; std::getline(file, text); line++)
    {
        // The first line containing the text wins, so a marker must not be the beginning of
        // another one that stands earlier. "update" does not match "late-update", because the "//
        // line:" part is searched for as well.
        if (text.find("// line:" + marker) != std::string::npos)
            return line;
    }
    ADD_FAILURE() << "no marker " << marker << " in " << path;
    // Not -1, which is the line for text without a location, so an absent marker cannot match such
    // an entry by accident.
    return -2;
}

// The old directory is read before the body changes it, and it comes back even when an ASSERT
// macro leaves the test early.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const std::string& directory)
        : m_Previous(File::GetCurrentDirectory())
    {
        File::SetCurrentDirectory(directory);
    }
    ~ScopedCurrentDirectory() { File::SetCurrentDirectory(m_Previous); }

private:
    std::string m_Previous;
};

struct LocationCase
{
    const char* method;
    const char* currentDirectory; // null: the scripts' source folder
    // Only the beginning of the message is compared, so the class-library case can leave out the
    // wording after the colon.
    const char* header;
    // Selects both the file the log must name and the source in which the marker is searched.
    bool inLibrary;
    const char* marker;
};

const LocationCase kLocationCases[] = {
    {"ThrowDirect", "/elsewhere", "InvalidOperationException: direct failure\n", false, "direct"},
    // The library's absolute path is not a project script: the next relative location wins.
    {"ThrowInLibrary", "/elsewhere", "InvalidOperationException: library failure\n", false, "library-call"},
    // Below the current directory it is one.
    {"ThrowInLibrary", nullptr, "InvalidOperationException: library failure\n", true, "library-throw"},
    // A project script first stands, whatever follows.
    {"ThrowThroughCallback", "/elsewhere", "ArgumentException: callback failure\n", false, "callback"},
    // Class-library frames carry no location.
    {"ThrowInClassLibrary", "/elsewhere", "FormatException: ", false, "class-library"},
};
} // namespace

TEST_F(MessagingTest, ScriptExceptionsAreLoggedOnceAtTheirScriptLocation)
{
    Torvu::GameObject& gameObject = NewNode("Thrower");
    MonoBehaviour* thrower = AddScript(gameObject, "ExceptionThrower");
    for (const LocationCase& c : kLocationCases)
    {
        SCOPED_TRACE(std::string(c.method) + " from " + (c.currentDirectory ? c.currentDirectory : kScriptsSourceDir));
        ScopedCurrentDirectory directory(c.currentDirectory ? c.currentDirectory : kScriptsSourceDir);
        // A new capture for each case keeps the count of one from including entries of earlier
        // cases.
        LogCapture log;
        // The message counts as delivered even though its handler threw.
        EXPECT_TRUE(SendMonoMessage(gameObject, c.method, nullptr));

        ASSERT_EQ(1u, log.Count());
        const LogCapture::Entry& entry = log.Entries()[0];
        EXPECT_EQ(kScriptException, entry.mode);
        EXPECT_EQ(0, entry.errorNum);
        EXPECT_EQ(thrower, entry.context);
        EXPECT_EQ(0u, entry.message.find(c.header)) << entry.message;
        const std::string expectedPath = c.inLibrary ? kLibraryPath : kScriptPath;
        EXPECT_EQ(expectedPath, entry.file) << entry.message;
        EXPECT_EQ(MarkedLine(c.inLibrary ? kLibraryPath : kScriptsSourceDir + "/" + kScriptPath, c.marker), entry.line)
            << entry.message;
    }
}

TEST_F(MessagingTest, CoroutineExceptionsNameTheFailingStep)
{
    ScopedCurrentDirectory directory("/elsewhere");
    Torvu::GameObject& gameObject = NewNode("Thrower");
    AddScript(gameObject, "ExceptionThrower");
    LogCapture log;
    EXPECT_TRUE(SendMonoMessage(gameObject, "ThrowInCoroutine", nullptr));
    // Starting the coroutine succeeds without an exception; the throwing step is reached in the
    // frame run below.
    EXPECT_EQ(0u, log.Count());

    FrameDriver frames(*m_Time);
    frames.RunFrame();
    ASSERT_EQ(1u, log.Count());
    const LogCapture::Entry& entry = log.Entries()[0];
    EXPECT_EQ(0u, entry.message.find("InvalidOperationException: coroutine failure\n")) << entry.message;
    EXPECT_EQ(kScriptPath, entry.file);
    EXPECT_EQ(MarkedLine(kScriptsSourceDir + "/" + kScriptPath, "coroutine"), entry.line);
}

TEST_F(MessagingTest, FrameCallbackExceptionsAreLoggedEveryFrameAtTheirScriptLocation)
{
    ScopedCurrentDirectory directory("/elsewhere");
    Torvu::GameObject& gameObject = NewNode("Thrower");
    MonoBehaviour* thrower = AddScript(gameObject, "FrameThrower");
    LogCapture log;
    FrameDriver frames(*m_Time);
    frames.RunFrames(2);

    const struct
    {
        const char* header;
        const char* marker;
    } kExpected[] = {{"InvalidOperationException: update failure\n", "update"},
                     {"InvalidOperationException: late update failure\n", "late-update"}};
    ASSERT_EQ(4u, log.Count()) << log.Dump();
    // Two frames with two throwing callbacks give four entries in call order: 0 and 2 come from
    // the update, 1 and 3 from the late update, hence the index modulo 2.
    for (size_t i = 0; i < log.Count(); i++)
    {
        const LogCapture::Entry& entry = log.Entries()[i];
        SCOPED_TRACE(entry.message);
        EXPECT_EQ(kScriptException, entry.mode);
        EXPECT_EQ(thrower, entry.context);
        EXPECT_EQ(0u, entry.message.find(kExpected[i % 2].header));
        EXPECT_EQ(kScriptPath, entry.file);
        EXPECT_EQ(MarkedLine(kScriptsSourceDir + "/" + kScriptPath, kExpected[i % 2].marker), entry.line);
    }
}

} // namespace mono_exceptions_script_trace_tests
