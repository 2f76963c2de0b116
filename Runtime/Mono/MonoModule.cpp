/*
 * Builds Mono's module record on the first call and returns that same object afterwards, with
 * script heap collection as its player step.
 */
#include "Runtime/Mono/MonoModule.h"

#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/RegisterMonoClasses.h"

const RuntimeModule& GetMonoModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Mono";
        module.classes = &GetMonoClasses;
        module.steps = {
            {PlayerPhase::kCollectScriptHeap, &CollectScriptHeap},
        };
        return module;
    }();
    return kModule;
}
