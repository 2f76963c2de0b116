#pragma once

#include <string>

#include "Runtime/Mono/MonoTypes.h"

class Object;

// Raising managed exceptions from internal calls. None of these returns: the
// runtime unwinds straight into the managed caller without running C++
// destructors, so call them only from frames (and above frames) in which no
// object with a destructor is alive: check first, build strings later.

// TorvuEngine.TorvuException (from the engine assembly) with the message.
[[noreturn]] void RaiseMonoException(const char* message);
// System.NullReferenceException with an empty message; the argument is not used.
[[noreturn]] void RaiseNullException(MonoObject* object = nullptr);
[[noreturn]] void RaiseNullException(const char* message);
// System.IndexOutOfRangeException with the message.
[[noreturn]] void RaiseOutOfRangeException(const char* message);

// Logs a managed exception thrown by script code (mode 0x124), with the file
// and line of its first location that is a project script. A non-empty prefix
// goes in front of the text.
void LogException(MonoException* exception, const Object* context, const std::string& prefix = std::string());
void LogException(MonoObject* exception, const Object* context, const std::string& prefix = std::string());

// The location rule of exception texts: the first "(at path:line" location,
// unless it is not a project script, in which case the first later location
// with a relative path replaces it. Without any location: path "" and line -1.
void ExceptionToLineAndPath(const std::string& text, int& line, std::string& path);
// The next "(at path:line" at or after position; false when there is none.
bool ExtractLineAndPath(const std::string& text, size_t& position, int& line, std::string& path);
// A path of the project: below the engine's current directory, or relative.
bool IsScriptAssetPath(const std::string& path);
