/*
 * Describes the effects library to the engine as one module record: its name, its class list and
 * the start-up step that installs the camera effects service.
 */
#include "Runtime/Effects/EffectsModule.h"

#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Effects/EffectsForCamera.h"
#include "Runtime/Effects/RegisterEffectsClasses.h"
#include "Runtime/Utilities/Service.h"

void InstallEffectsHooks()
{
    // Cameras find their sky box here; lights register their halos and flares.
    InstallService<CameraEffects>(&GetEffectsForCamera());
}

const RuntimeModule& GetEffectsModule()
{
    // Filled on the first call; later calls return the same record.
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
