/*
 * Raises managed exceptions from native code and writes caught ones to the log. The raisers build
 * an exception object and hand it to the runtime, and do not return. Logging turns an exception
 * into text, through a managed helper if there is one, then searches that text for "(at
 * path:line)" marks so that the entry points at a script rather than at library code.
 */
#include "Runtime/Mono/MonoExceptions.h"

#include <cstdlib>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

// The raisers below keep nothing with a destructor in their own frames.

void RaiseMonoException(const char* message)
{
    MonoImage* engineImage = nullptr;
    if (MonoManager* manager = GetMonoManagerPtr())
        engineImage = manager->GetAssemblyImage(MonoManager::kEngineAssembly);
    MonoException* exception = nullptr;
    if (engineImage != nullptr)
        exception = mono_exception_from_name_msg(engineImage, kEngineNameSpace, "TorvuException", message);
    // Without the engine assembly the runtime's own exception carries the message.
    if (exception == nullptr)
        exception = mono_get_exception_invalid_operation(message);
    // The runtime unwinds to a managed handler without running C++ destructors on the way, so
    // callers must hold nothing that needs one. The abort marks the point that is not reached.
    mono_raise_exception(exception);
    std::abort();
}

void RaiseNullException(MonoObject* object)
{
    RaiseNullException("");
}

void RaiseNullException(const char* message)
{
    mono_raise_exception(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", message));
    std::abort();
}

void RaiseOutOfRangeException(const char* message)
{
    mono_raise_exception(
        mono_exception_from_name_msg(mono_get_corlib(), "System", "IndexOutOfRangeException", message));
    std::abort();
}

// With a current directory of /work/game, both /work/game/Assets/A.cs and Assets/A.cs pass, while
// /usr/lib/B.cs does not.
bool IsScriptAssetPath(const std::string& path)
{
    const std::string& currentDirectory = File::GetCurrentDirectory();
    if (path.compare(0, currentDirectory.size(), currentDirectory) == 0)
        return true;
    return !path.empty() && path[0] != '/';
}

// Reads the next location at or after position. For "(at Assets/A.cs:12)" from 0, the path starts
// at 4, the colon is at 15 and line becomes 12. On failure line and path keep their values.
bool ExtractLineAndPath(const std::string& text, size_t& position, int& line, std::string& path)
{
    static const char kLocation[] = "(at ";
    const size_t found = text.find(kLocation, position);
    if (found == std::string::npos)
        return false;
    // sizeof counts the terminating zero, so one is taken off to step over just the four
    // characters of the mark.
    position = found + sizeof(kLocation) - 1;
    const size_t colon = text.find(':', position);
    if (colon == std::string::npos)
        return false;

    path = text.substr(position, colon - position);
    line = 0;
    for (size_t i = colon + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
        line = line * 10 + (text[i] - '0');
    // Stopping at the colon lets a repeated call find the following location instead of this one.
    position = colon;
    return true;
}

// Prefers the first location if it is a script's, otherwise the first later one whose path does
// not begin with a slash. Failing both, the first location stands; with none at all the caller's
// values remain.
void ExceptionToLineAndPath(const std::string& text, int& line, std::string& path)
{
    size_t position = 0;
    if (!ExtractLineAndPath(text, position, line, path))
        return;
    if (IsScriptAssetPath(path))
        return;

    int nextLine = 0;
    std::string nextPath;
    while (ExtractLineAndPath(text, position, nextLine, nextPath))
    {
        if (nextPath.empty() || nextPath[0] != '/')
        {
            line = nextLine;
            path = nextPath;
            return;
        }
    }
}

void LogException(MonoException* exception, const Object* context, const std::string& prefix)
{
    LogException(reinterpret_cast<MonoObject*>(exception), context, prefix);
}

void LogException(MonoObject* exception, const Object* context, const std::string& prefix)
{
    std::string text;
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* extract = manager ? manager->GetCommonClasses().extractStringFromException : nullptr;
    if (extract != nullptr)
    {
        void* arguments[1] = {exception};
        MonoObject* extractException = nullptr;
        // Invoked directly with its own exception slot, so a helper that throws ends in a warning
        // instead of logging in circles.
        MonoObject* result = mono_runtime_invoke(extract, nullptr, arguments, &extractException);
        if (extractException != nullptr)
        {
            DebugStringToFile("Couldn't extract exception string from exception", 0, __FILE__, __LINE__, kWarning,
                              context);
            return;
        }
        text = MonoStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    else if (exception != nullptr)
    {
        // Without the engine's helper the class and message still say what went wrong.
        MonoClass* klass = mono_object_get_class(exception);
        text = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);
        MonoMethod* getMessage = mono_class_get_method_from_name(mono_get_exception_class(), "get_Message", 0);
        MonoObject* ignored = nullptr;
        MonoObject* message = getMessage ? mono_runtime_invoke(getMessage, exception, nullptr, &ignored) : nullptr;
        // If reading the message throws, the class name alone is logged.
        if (message != nullptr && ignored == nullptr)
            text += ": " + MonoStringToCpp(reinterpret_cast<MonoString*>(message));
    }
    if (!prefix.empty())
        text = prefix + text;

    // These values go to the log unchanged when the text holds no location.
    int line = -1;
    std::string path;
    ExceptionToLineAndPath(text, line, path);
    DebugStringToFile(text, 0, path.c_str(), line, kScriptException, context, 0);
}
