#pragma once

// The player's class groups. Each one refers to the force-include function of
// every engine class of its group, so that no class registration is dropped
// from the static libraries, and prints "Torvu runtime class registered %d"
// per class. Classes whose subsystem is not part of this build are absent.
void RegisterAnimationClasses();
void RegisterAudioClasses();
void RegisterManagerClasses();
void RegisterDynamicsClasses();
void RegisterRenderingClasses();
void RegisterAuxClasses();
void RegisterParticleClasses();
void RegisterGUIClasses();

// The groups above in the player's order, then the libraries' own
// registration functions for the classes no group names (game objects,
// transforms, the time and input managers, ...), which print nothing.
void RegisterAllPlayerClasses();
