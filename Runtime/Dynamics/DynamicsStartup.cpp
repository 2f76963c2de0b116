/*
 * Forwards player loop calls to the physics manager, looking it up on each call and doing nothing
 * if there is none.
 */
#include "Runtime/Dynamics/DynamicsStartup.h"

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"

void PhysicsResetInterpolatedTransformPosition()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->ResetInterpolatedTransformPosition();
}

void PhysicsFixedUpdate()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->FixedUpdate();
}

void PhysicsDynamicUpdate()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->DynamicUpdate();
}

void PhysicsRecreateScene()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RecreateScene();
}

void PhysicsAwakeFromLoad()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void UpdateCharacterControllers()
{
    // The manager is only tested here, not used: the static UpdateControllers handles the
    // controllers itself, but must not run without physics.
    if (GetPhysicsManager() != nullptr)
        CharacterController::UpdateControllers();
}
