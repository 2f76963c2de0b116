#pragma once

#include "Runtime/BaseClasses/PPtr.h"

class Object;

// The object model schedules work (delayed destruction) on the delayed-call
// manager, which lives in a layer above it. That layer installs its CallDelayed
// as CallDelayedHooks (Runtime/Utilities/Hooks.h); these are its callback types.
typedef void DelayedFunctionCall(Object* object, void* userData);
typedef void CleanupUserData(void* userData);
typedef void CallDelayedFunction(DelayedFunctionCall* callback, PPtr<Object> object, float delay, void* userData,
                                 float repeatRate, CleanupUserData* cleanup, int modeMask);
struct CallDelayedHooks
{
    CallDelayedFunction* callDelayed;
};
