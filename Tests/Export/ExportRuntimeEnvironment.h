#pragma once

#include <string>

#include "Runtime/Mono/MonoTypes.h"

class Object;

// The embedded runtime of the test process, started once before the first
// test by the scripting runtime's test start-up (StartTestRuntime, which has
// the start-up register the engine's internal calls as the player's does);
// the probe's internal calls are registered beside them, a MonoManager in the
// manager context loads the engine assembly, and the probe assembly is loaded.
// Time and delayed-call managers are in the context too, and a render manager
// (window 480x320) and a scene for cameras and renderers. The test-only class
// here uses class ID 230.

// The image of the probe assembly (namespace TorvuTests).
MonoImage* GetProbeImage();
MonoClass* GetProbeClass(const char* name);

// The engine assembly's image and one of its classes (namespace TorvuEngine).
MonoImage* GetEngineImage();
MonoClass* GetEngineClass(const char* name);

// A static or instance method by name and parameter count, searched up the
// class's ancestors; fails the test when there is none.
MonoMethod* FindManagedMethod(MonoClass* klass, const char* name, int parameterCount);

// Invokes the method; a managed exception is stored in *exception (which must
// then be non-null) instead of being logged.
MonoObject* Invoke(MonoMethod* method, void* instance, void** arguments, MonoObject** exception);

// Property accessors through the managed property (so through the internal
// call when the property is one).
MonoObject* GetProperty(MonoObject* instance, const char* name, MonoObject** exception);
void SetProperty(MonoObject* instance, const char* name, void* value, MonoObject** exception);

// "Namespace.Class" of a managed exception, and its Message.
std::string ExceptionClassName(MonoObject* exception);
std::string ExceptionMessage(MonoObject* exception);

// A fresh managed object of the class, without a constructor run, bound to
// the engine object as the engine binds wrappers.
MonoObject* NewBoundWrapper(MonoClass* klass, Object* object);

// The managed string's text in UTF-8.
std::string ToUtf8(MonoString* string);
