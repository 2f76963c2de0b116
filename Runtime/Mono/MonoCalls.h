#pragma once

#include "Runtime/Mono/MonoTypes.h"

class Object;

// Calls into managed code from native code. A managed exception never
// propagates into the engine: it is logged (LogException) and the call yields
// null.

// Calls a method with at most one argument, passed only when it fits the
// parameter; otherwise the managed late-bound helpers convert or reject it.
// An instance method takes its class from the instance; a static one needs the
// class. The context object is attached to the messages.
MonoObject* CallMethodChecked(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                              const Object* context);
// The instance method of that name (any parameter count) on the instance's class.
MonoObject* CallMethodChecked(MonoObject* instance, const char* methodName, MonoObject* argument,
                              const Object* context);

// A static method by class name (engine namespace, else editor namespace) and
// method name (any parameter count); a missing class or method is a warning.
MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** arguments);
// A known static method; arguments are the runtime's argument array (objects
// as themselves, value types by address).
MonoObject* CallStaticMonoMethod(MonoMethod* method, void** arguments);
