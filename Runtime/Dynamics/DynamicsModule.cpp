/*
 * Forwards the player's phases to the physics manager and bundles the forwarders into one module
 * record. The manager is fetched again on each call, so the functions may run before it exists.
 */
#include "Runtime/Dynamics/DynamicsModule.h"

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"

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
    // UpdateControllers is static, so the manager serves only as a test that physics is present.
    if (GetPhysicsManager() != nullptr)
        CharacterController::UpdateControllers();
}

const RuntimeModule& GetDynamicsModule()
{
    // Built once, on the first call; later calls return a reference to the same record.
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Dynamics";
        // Stores the function's address without calling it, so the class list is not fetched here.
        module.classes = &GetDynamicsClasses;
        // Each entry ties one forwarder to the phase that runs it; a forwarder not listed here is
        // not reached through the module.
        module.steps = {
            {PlayerPhase::kFirstFixedStep, &PhysicsResetInterpolatedTransformPosition},
            {PlayerPhase::kPhysicsStep, &PhysicsFixedUpdate},
            {PlayerPhase::kPhysicsDynamic, &PhysicsDynamicUpdate},
            {PlayerPhase::kCharacterControllers, &UpdateCharacterControllers},
            {PlayerPhase::kWorldDestroyed, &PhysicsRecreateScene},
            {PlayerPhase::kLevelLoaded, &PhysicsAwakeFromLoad},
        };
        return module;
    }();
    return kModule;
}
