#include "Runtime/Effects/EffectsStartup.h"

#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/Effects/Skybox.h"

void InstallEffectsHooks()
{
    // (hooks: installs)
    // Lights register their flares with the flare manager.
    InstallLightFlareHooks();
    InstallHaloHooks();
    InstallSkyboxHooks();
}
