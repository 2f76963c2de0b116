#include "Runtime/Dynamics/RegisterDynamicsClasses.h"

void ForceIncludeClass_BoxCollider();
void ForceIncludeClass_CapsuleCollider();
void ForceIncludeClass_Collider();
void ForceIncludeClass_ConstantForce();
void ForceIncludeClass_PhysicMaterial();
void ForceIncludeClass_PhysicsManager();
void ForceIncludeClass_Rigidbody();
void ForceIncludeClass_SphereCollider();

namespace
{
const ClassRegistration kDynamicsClasses[] = {
    {&ForceIncludeClass_BoxCollider, "BoxCollider", PlayerClassGroup::kDynamics, 2},
    {&ForceIncludeClass_CapsuleCollider, "CapsuleCollider", PlayerClassGroup::kDynamics, 3},
    {&ForceIncludeClass_Collider, "Collider", PlayerClassGroup::kDynamics, 4},
    {&ForceIncludeClass_ConstantForce, "ConstantForce", PlayerClassGroup::kDynamics, 5},
    {&ForceIncludeClass_Rigidbody, "Rigidbody", PlayerClassGroup::kDynamics, 11},
    {&ForceIncludeClass_PhysicMaterial, "PhysicMaterial", PlayerClassGroup::kDynamics, 12},
    {&ForceIncludeClass_PhysicsManager, "PhysicsManager", PlayerClassGroup::kDynamics, 13},
    {&ForceIncludeClass_SphereCollider, "SphereCollider", PlayerClassGroup::kDynamics, 14},
};
} // namespace

ClassRegistrationList GetDynamicsClasses()
{
    return MakeClassRegistrationList(kDynamicsClasses);
}

void RegisterDynamicsClasses()
{
    ForceIncludeClasses(GetDynamicsClasses());
}
