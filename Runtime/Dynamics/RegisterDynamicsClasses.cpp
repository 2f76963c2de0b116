/*
 * Lists the dynamics classes in one constant table and hands that table on, either to a caller as
 * a list or to ForceIncludeClasses for registration. Each row joins a class's ForceIncludeClass
 * function with its name, its group and its number in that group. A new class needs both a
 * declaration here and a row in the table.
 */
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"

// Each declaration must sit in the same namespace as the function's definition, or the link fails;
// the joints are therefore declared inside Torvu below. Taking these addresses in the table also
// makes the linker bring in the code that defines them.
void ForceIncludeClass_BoxCollider();
void ForceIncludeClass_CapsuleCollider();
void ForceIncludeClass_CharacterController();
void ForceIncludeClass_Collider();
void ForceIncludeClass_ConstantForce();
void ForceIncludeClass_MeshCollider();
void ForceIncludeClass_PhysicMaterial();
void ForceIncludeClass_PhysicsManager();
void ForceIncludeClass_RaycastCollider();
void ForceIncludeClass_Rigidbody();
void ForceIncludeClass_SphereCollider();
void ForceIncludeClass_WheelCollider();
namespace Torvu
{
void ForceIncludeClass_CharacterJoint();
void ForceIncludeClass_ConfigurableJoint();
void ForceIncludeClass_FixedJoint();
void ForceIncludeClass_HingeJoint();
void ForceIncludeClass_Joint();
void ForceIncludeClass_SpringJoint();
} // namespace Torvu

namespace
{
// The kDynamics rows are numbered from 0 to 15 without gaps, in table order. The kNone rows both
// carry 0, so the number tells rows apart only within kDynamics.
const ClassRegistration kDynamicsClasses[] = {
    {&ForceIncludeClass_CharacterController, "CharacterController", PlayerClassGroup::kDynamics, 0},
    {&Torvu::ForceIncludeClass_CharacterJoint, "CharacterJoint", PlayerClassGroup::kDynamics, 1},
    {&ForceIncludeClass_BoxCollider, "BoxCollider", PlayerClassGroup::kDynamics, 2},
    {&ForceIncludeClass_CapsuleCollider, "CapsuleCollider", PlayerClassGroup::kDynamics, 3},
    {&ForceIncludeClass_Collider, "Collider", PlayerClassGroup::kDynamics, 4},
    {&ForceIncludeClass_ConstantForce, "ConstantForce", PlayerClassGroup::kDynamics, 5},
    {&Torvu::ForceIncludeClass_FixedJoint, "FixedJoint", PlayerClassGroup::kDynamics, 6},
    {&Torvu::ForceIncludeClass_HingeJoint, "HingeJoint", PlayerClassGroup::kDynamics, 7},
    {&Torvu::ForceIncludeClass_Joint, "Joint", PlayerClassGroup::kDynamics, 8},
    {&ForceIncludeClass_MeshCollider, "MeshCollider", PlayerClassGroup::kDynamics, 9},
    {&ForceIncludeClass_RaycastCollider, "RaycastCollider", PlayerClassGroup::kDynamics, 10},
    {&ForceIncludeClass_Rigidbody, "Rigidbody", PlayerClassGroup::kDynamics, 11},
    {&ForceIncludeClass_PhysicMaterial, "PhysicMaterial", PlayerClassGroup::kDynamics, 12},
    {&ForceIncludeClass_PhysicsManager, "PhysicsManager", PlayerClassGroup::kDynamics, 13},
    {&ForceIncludeClass_SphereCollider, "SphereCollider", PlayerClassGroup::kDynamics, 14},
    {&ForceIncludeClass_WheelCollider, "WheelCollider", PlayerClassGroup::kDynamics, 15},
    // Not among the player's printed classes.
    {&Torvu::ForceIncludeClass_SpringJoint, "SpringJoint", PlayerClassGroup::kNone, 0},
    {&Torvu::ForceIncludeClass_ConfigurableJoint, "ConfigurableJoint", PlayerClassGroup::kNone, 0},
};
} // namespace

ClassRegistrationList GetDynamicsClasses()
{
    // The table has static storage, so a list that refers to it stays valid.
    return MakeClassRegistrationList(kDynamicsClasses);
}

void RegisterDynamicsClasses()
{
    ForceIncludeClasses(GetDynamicsClasses());
}
