#include "Runtime/Web/WebModule.h"

#include "Runtime/Web/TorvuWebStream.h"

const RuntimeModule& GetWebModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Web";
        module.steps = {
            // Asset bundles release their archive and list its files.
            {PlayerPhase::kBeforeScriptRuntime, &InstallWebStreamHooks},
        };
        return module;
    }();
    return kModule;
}
