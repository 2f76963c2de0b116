/*
 * Builds, on first request, the single module record through which the player runs internal call
 * registration in its kBeforeScriptRuntime phase.
 */
#include "Runtime/Export/ExportModule.h"

#include "Runtime/Export/RegisterInternalCalls.h"

const RuntimeModule& GetExportModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Export";
        module.steps = {
            {PlayerPhase::kBeforeScriptRuntime, &InstallInternalCallRegistration},
        };
        return module;
    }();
    return kModule;
}
