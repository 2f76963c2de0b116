#include "Runtime/Effects/EffectsModule.h"

#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/Effects/RegisterEffectsClasses.h"
#include "Runtime/Effects/Skybox.h"

void InstallEffectsHooks()
{
    // Lights register their flares with the flare manager.
    InstallLightFlareHooks();
    InstallHaloHooks();
    InstallSkyboxHooks();
}

const RuntimeModule& GetEffectsModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Effects";
        module.classes = &GetEffectsClasses;
        module.steps = {
            {PlayerPhase::kInstallSeams, &InstallEffectsHooks},
        };
        return module;
    }();
    return kModule;
}
