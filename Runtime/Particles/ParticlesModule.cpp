/*
 * Describes the particle classes and their per-frame update step to the player.
 */
#include "Runtime/Particles/ParticlesModule.h"

#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/RegisterParticleClasses.h"

const RuntimeModule& GetParticlesModule()
{
    // Built once, on the first call; later calls return the same object.
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Particles";
        module.classes = &GetParticleClasses;
        module.steps = {
            {PlayerPhase::kParticles, &ParticleEmitter::UpdateAllParticleSystems},
        };
        return module;
    }();
    return kModule;
}
