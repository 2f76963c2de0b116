#pragma once

#include "Runtime/Mono/MonoTypes.h"

// Method lookups along a class's ancestry: the class's own methods in
// declaration order, then its parent's, up to the root. Null when none matches.

// The first method with exactly that name whose kind matches (instance methods
// when isStatic is false); any parameter count.
MonoMethod* FindMethod(MonoClass* klass, const char* name, bool isStatic);
// The first parameterless instance method with that name.
MonoMethod* FindVoidMethod(MonoClass* klass, const char* name);
// The first instance method whose name ends with the suffix; any parameter count.
MonoMethod* FindGetMethodSubstringEndsWith(MonoClass* klass, const char* suffix);

bool IsStaticMethod(MonoMethod* method);
int GetMethodParameterCount(MonoMethod* method);
