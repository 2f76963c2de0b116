#pragma once

#include <string>
#include <vector>

#include "Runtime/Mono/MonoTypes.h"

struct InternalCallCheckResult
{
    // Methods of the image that are implemented by the runtime.
    int internalCallCount = 0;
    // Those among them that nothing is bound to, as "Namespace.Class::member".
    std::vector<std::string> unresolved;
};

// Walks every method of the image and asks the runtime to resolve each one
// declared as an internal call, so that a managed member without a binding is
// found at start-up instead of when a script first calls it. Each unresolved
// member is logged as an error. Runs after the registration and after the
// assembly is loaded.
InternalCallCheckResult CheckInternalCallsResolve(MonoImage* image);

// The same over the engine assembly that the MonoManager loaded; true when
// every internal call resolves. False, with an error, when no engine assembly
// is loaded.
bool CheckEngineInternalCallsResolve();
