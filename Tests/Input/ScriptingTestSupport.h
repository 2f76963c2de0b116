#pragma once

#include <string>

#include "Runtime/Mono/MonoIncludes.h"

// Calls into the engine assembly as scripts do, for the scripting API tests.
// The test environment starts the runtime once, with the engine's internal
// calls registered, and puts time and input managers in the context.

MonoClass* GetEngineClass(const char* name);

// Invokes a static method of the engine class by name and parameter count;
// a managed exception lands in *exception instead of being logged.
MonoObject* CallStatic(const char* className, const char* method, int parameterCount, void** arguments,
                       MonoObject** exception);
MonoObject* GetStatic(const char* className, const char* property, MonoObject** exception);
void SetStatic(const char* className, const char* property, void* value, MonoObject** exception);

// Invokes a method of TorvuTests.InputScriptingProbe (compiled managed code).
MonoObject* CallProbe(const char* method, int parameterCount, void** arguments, MonoObject** exception);

template<class T>
T Unbox(MonoObject* boxed)
{
    return boxed != nullptr ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
}

MonoString* NewString(const char* text);
std::string ToUtf8(MonoObject* string);
std::string ExceptionClassName(MonoObject* exception);
std::string ExceptionMessage(MonoObject* exception);
