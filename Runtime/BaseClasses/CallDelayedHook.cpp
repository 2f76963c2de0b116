#include "Runtime/BaseClasses/CallDelayedHook.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// May run after a fixed step or after Update/LateUpdate.
const int kDestroyDelayedModeMask = 3;

// The scheduler resolves the reference first and drops the call when the
// object is gone, so an object is never destroyed twice.
void DestroyObjectCallback(Object* object, void* userData)
{
    DestroyObject(object);
}
} // namespace

void DestroyObjectDelayed(Object* object, float seconds)
{
    CallDelayedFunction* callDelayed = GetHook(&CallDelayedHooks::callDelayed);
    AssertReturnMsg(callDelayed != nullptr,
                    "DestroyObjectDelayed: no delayed-call manager is installed; the object is not destroyed.");
    callDelayed(&DestroyObjectCallback, PPtr<Object>(object), seconds, nullptr, 0.0f, nullptr, kDestroyDelayedModeMask);
}
