#pragma once

// Fills the seams the lower layers leave for particles: the mesh filter's
// hand-over of its mesh to a mesh particle emitter. The player's loop entry
// is ParticleEmitter::UpdateAllParticleSystems. Called once at start-up.
void InstallParticleHooks();
