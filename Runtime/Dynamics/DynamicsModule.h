#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// The physics manager's steps in the player's frame and level loads. Each
// does nothing while manager slot 10 is empty.
void PhysicsResetInterpolatedTransformPosition();
void PhysicsFixedUpdate();
void PhysicsDynamicUpdate();
// Before a level replaces the old one.
void PhysicsRecreateScene();
// After a level load: gravity and the default material into the scene.
void PhysicsAwakeFromLoad();
// Once per frame: the character controllers' filtered positions to their transforms.
void UpdateCharacterControllers();

// What this folder brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetDynamicsModule();
