/*
 * Checks how native code raises managed exceptions and how a file and line are picked out of
 * stack-trace text for the log. The raising and logging tests load the engine and script
 * assemblies first, since they work with managed objects. The parsing tests use plain strings and
 * fix only the current directory, against which absolute paths are judged. In the raising test
 * control goes from native code into a managed method and back into a native internal call, and
 * the managed side returns what it caught as a string.
 */
#include <string>

#include <gtest/gtest.h>

#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace mono_exceptions_tests
{
namespace
{
// Raises from an internal call; nothing with a destructor is alive here.
void Raise(int which)
{
    // The cases need no break, because a raiser does not return to its caller. The value 4 reaches
    // the default, which lets the managed caller continue normally.
    switch (which)
    {
    // The cast selects the overload taking an object; the one in the next case takes text.
    case 0: RaiseNullException(static_cast<MonoObject*>(nullptr));
    case 1: RaiseNullException("null with text");
    case 2: RaiseOutOfRangeException("index 5 is out of range");
    case 3: RaiseMonoException("The component is not attached to any game object!");
    default: break;
    }
}

// Keeps a directory change from leaking into later tests, as the current directory belongs to the
// whole process.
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
} // namespace

TEST(MonoExceptions, RaisersThrowTheirManagedExceptionsIntoTheCaller)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    // Has to be registered before Catch runs, since the managed declaration is bound to the native
    // function by this name.
    mono_add_internal_call("RaiseProbe::Raise", reinterpret_cast<const void*>(&Raise));
    MonoMethod* catchMethod = mono_class_get_method_from_name(manager->GetMonoClass("RaiseProbe", ""), "Catch", 1);
    ASSERT_NE(nullptr, catchMethod);

    // Indexed by the value given to Raise. Each string is the exception's full type name, a colon
    // and its message, so the first entry ends at the colon because its message is empty.
    const char* expected[] = {
        "System.NullReferenceException:",
        "System.NullReferenceException:null with text",
        "System.IndexOutOfRangeException:index 5 is out of range",
        "TorvuEngine.TorvuException:The component is not attached to any game object!",
        "nothing raised",
    };
    for (int which = 0; which < 5; which++)
    {
        SCOPED_TRACE(which);
        // An integer argument is passed as the address of its storage, so the loop variable itself
        // can serve.
        void* arguments[1] = {&which};
        MonoObject* result = CallStaticMonoMethod(catchMethod, arguments);
        EXPECT_EQ(expected[which], MonoStringToCpp(reinterpret_cast<MonoString*>(result)));
    }
}

TEST(MonoExceptions, LocationIsTheFirstProjectScriptOfTheText)
{
    ScopedCurrentDirectory directory("/data");
    struct Case
    {
        const char* text;
        const char* path;
        int line;
    };
    // The number is read as far as its digits go: "42abc" gives 42 and no digits give 0. Without a
    // colon there is no location at all, so the path stays empty and the line is -1. In the ":8"
    // case the empty path is not absolute and therefore replaces the outside one, although a
    // better location follows.
    const Case cases[] = {
        {"Exception: no location at all\n", "", -1},
        {"A:B() (at Scripts/A.cs:12)\n", "Scripts/A.cs", 12},
        // An absolute path outside the project gives way to the next relative one.
        {"Lib:F() (at /usr/src/Lib.cs:5)\nA:B() (at Scripts/B.cs:7)\n", "Scripts/B.cs", 7},
        {"Lib:F() (at /usr/src/Lib.cs:5)\nLib:G() (at /usr/src/Other.cs:6)\n", "/usr/src/Lib.cs", 5},
        // Below the current directory is the project.
        {"A:B() (at /data/Scripts/C.cs:3)\nA:C() (at Other.cs:9)\n", "/data/Scripts/C.cs", 3},
        {"A:B() (at Scripts/D.cs:4)\nA:C() (at Other.cs:9)\n", "Scripts/D.cs", 4},
        {"A:B() (at NoColonHere)\n", "", -1},
        {"A:B() (at Scripts/E.cs:)\n", "Scripts/E.cs", 0},
        {"A:B() (at Scripts/F.cs:42abc)\n", "Scripts/F.cs", 42},
        // Every later location that is not absolute replaces an outside first one.
        {"Lib:F() (at /usr/src/Lib.cs:5)\nA:B() (at :8)\nA:C() (at Scripts/G.cs:9)\n", "", 8},
        {"Lib:F() (at /usr/src/Lib.cs:5)\nLib:G() (at /usr/src/Lib.cs:6)\nA:C() (at Scripts/G.cs:9)\n", "Scripts/G.cs",
         9},
        // A later location without colon ends the search; the first stays.
        {"Lib:F() (at /usr/src/Lib.cs:5)\nA:B() (at nowhere", "/usr/src/Lib.cs", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // These starting values equal the result for text without a location.
        int line = -1;
        std::string path;
        ExceptionToLineAndPath(c.text, line, path);
        EXPECT_EQ(c.path, path);
        EXPECT_EQ(c.line, line);
    }
}

TEST(MonoExceptions, ScriptAssetPathsAreRelativeOrInsideTheCurrentDirectory)
{
    ScopedCurrentDirectory directory("/data");
    // A relative path counts whatever the current directory is, an absolute one only below it, and
    // an empty one does not count.
    EXPECT_TRUE(IsScriptAssetPath("Scripts/A.cs"));
    EXPECT_TRUE(IsScriptAssetPath("/data/Scripts/A.cs"));
    EXPECT_FALSE(IsScriptAssetPath("/elsewhere/A.cs"));
    EXPECT_FALSE(IsScriptAssetPath(""));
}

TEST(MonoExceptions, ExtractLineAndPathAdvancesPastEachLocation)
{
    const std::string text = "(at a.cs:1) (at b.cs:2)";
    size_t position = 0;
    int line = 0;
    std::string path;
    ASSERT_TRUE(ExtractLineAndPath(text, position, line, path));
    EXPECT_EQ("a.cs", path);
    EXPECT_EQ(1, line);
    // The position is left on the colon of the location just read, here index 8, so the next call
    // searches from there and finds the second "(at ".
    EXPECT_EQ(text.find(':'), position);
    ASSERT_TRUE(ExtractLineAndPath(text, position, line, path));
    EXPECT_EQ("b.cs", path);
    EXPECT_EQ(2, line);
    // False after the last location is what tells a caller to stop looping.
    EXPECT_FALSE(ExtractLineAndPath(text, position, line, path));
}

TEST(MonoExceptions, LogExceptionPutsThePrefixInFront)
{
    ScopedMonoManager manager;
    ASSERT_EQ(MonoManager::kEverythingLoaded, manager.LoadEngineAndScripts());
    // The exception is created but not thrown, so the check rests on its type and message.
    MonoException* exception = mono_get_exception_argument("value", "bad value");
    LogCapture log;
    LogException(exception, nullptr, "While testing: ");
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(0, log.Entries()[0].message.find("While testing: ArgumentException: bad value"))
        << log.Entries()[0].message;
    EXPECT_EQ(kScriptException, log.Entries()[0].mode);
}

} // namespace mono_exceptions_tests
