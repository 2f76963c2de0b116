#pragma once

// The physics manager's entries of the player loop. The player's start-up
// puts them into its loop hooks (the hook table lives in the player, above
// this library). Each does nothing while manager slot 10 is empty.
void PhysicsResetInterpolatedTransformPosition();
void PhysicsFixedUpdate();
void PhysicsDynamicUpdate();
// Before a level replaces the old one.
void PhysicsRecreateScene();
// After a level load: gravity and the default material into the scene.
void PhysicsAwakeFromLoad();
// Once per frame: the character controllers' filtered positions to their transforms.
void UpdateCharacterControllers();
