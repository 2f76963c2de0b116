// Hand-written internal calls of TorvuEngine.MonoBehaviour.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"

namespace
{
// Raises before any string exists: raising skips C++ destructors.
void InvokeDelayedFromScript(Reference<MonoBehaviour> self, MonoString* methodName, float time, float repeatRate)
{
    MonoBehaviour* behaviour = self.GetReference();
    if (!MonoBehaviour::IsValidInvokeRepeatRate(repeatRate))
        RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    behaviour->InvokeDelayed(ICallString(methodName), time, repeatRate);
}
} // namespace

void MonoBehaviour_CUSTOM_MonoBehaviour(MonoObject* self)
{
    // The engine makes behaviours and binds their script instances itself.
}

void MonoBehaviour_CUSTOM_Invoke(Reference<MonoBehaviour> self, MonoString* methodName, float time)
{
    InvokeDelayedFromScript(self, methodName, time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(Reference<MonoBehaviour> self, MonoString* methodName, float time,
                                          float repeatRate)
{
    InvokeDelayedFromScript(self, methodName, time, repeatRate);
}
