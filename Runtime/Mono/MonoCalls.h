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

// Compiled entry points of managed methods ("thunks"): a plain native call,
// far cheaper than mono_runtime_invoke. An instance method's thunk takes the
// instance first and the exception out-argument last; the exception is set
// instead of propagating.
typedef void (*MonoVoidThunk)(MonoObject* instance, MonoException** exception);
typedef void (*MonoVoidObjectThunk)(MonoObject* instance, MonoObject* argument, MonoException** exception);
typedef MonoObject* (*MonoObjectThunk)(MonoObject* instance, MonoException** exception);
typedef unsigned char (*MonoBooleanThunk)(MonoObject* instance, MonoException** exception);

// The thunk of an instance method that takes no parameter, or one of a
// reference type. Null when the method does not fit, or when the runtime makes
// no thunks (the ahead-of-time-only runtime compiles none): callers then go
// through mono_runtime_invoke.
void* GetInstanceMethodThunk(MonoMethod* method);
// The thunk when the method also returns nothing, else null.
void* GetVoidInstanceMethodThunk(MonoMethod* method);

// Bytes the managed heap has handed out to the calling thread since it
// started (the collector's own count); -1 where the runtime cannot say without
// allocating itself (no runtime, or no thunks). For benchmarks that check a
// frame allocates nothing.
long long GetManagedBytesAllocatedOnThisThread();
