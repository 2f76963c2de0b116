#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// Fills the seams the lower layers leave for particles: the mesh filter's
// hand-over of its mesh to a mesh particle emitter. Called once at start-up.
void InstallParticleHooks();

// What this folder brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetParticlesModule();
