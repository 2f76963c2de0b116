/*
 * Passes particle start-up on to the mesh emitter's own hook installer.
 */
#include "Runtime/Particles/ParticleStartup.h"

#include "Runtime/Particles/MeshParticleEmitter.h"

void InstallParticleHooks()
{
    InstallMeshParticleEmitterHooks();
}
