#include "Runtime/Particles/ParticlesModule.h"

#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/RegisterParticleClasses.h"

void InstallParticleHooks()
{
    InstallMeshParticleEmitterHooks();
}

const RuntimeModule& GetParticlesModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Particles";
        module.classes = &GetParticleClasses;
        module.steps = {
            {PlayerPhase::kInstallSeams, &InstallParticleHooks},
            {PlayerPhase::kParticles, &ParticleEmitter::UpdateAllParticleSystems},
        };
        return module;
    }();
    return kModule;
}
