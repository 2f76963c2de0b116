/*
 * Keeps one table of particle classes, which GetParticleClasses wraps as a list and
 * RegisterParticleClasses passes on to ForceIncludeClasses.
 */
#include "Runtime/Particles/RegisterParticleClasses.h"

// The table below takes the addresses of these functions, so a name without a matching definition
// fails at link time.
void ForceIncludeClass_EllipsoidParticleEmitter();
void ForceIncludeClass_MeshParticleEmitter();
void ForceIncludeClass_ParticleAnimator();
void ForceIncludeClass_ParticleEmitter();
void ForceIncludeClass_ParticleRenderer();
void ForceIncludeClass_WorldParticleCollider();

namespace
{
// The player names the emitters and the renderer in the rendering group too,
// and the world collider in the physics group.
const ClassRegistration kParticleClasses[] = {
    {&ForceIncludeClass_WorldParticleCollider, "WorldParticleCollider", PlayerClassGroup::kDynamics, 16},
    {&ForceIncludeClass_EllipsoidParticleEmitter, "EllipsoidParticleEmitter", PlayerClassGroup::kRendering, 34},
    {&ForceIncludeClass_MeshParticleEmitter, "MeshParticleEmitter", PlayerClassGroup::kRendering, 35},
    {&ForceIncludeClass_ParticleRenderer, "ParticleRenderer", PlayerClassGroup::kRendering, 36},
    {&ForceIncludeClass_EllipsoidParticleEmitter, "EllipsoidParticleEmitter", PlayerClassGroup::kParticle, 0},
    {&ForceIncludeClass_MeshParticleEmitter, "MeshParticleEmitter", PlayerClassGroup::kParticle, 1},
    {&ForceIncludeClass_ParticleAnimator, "ParticleAnimator", PlayerClassGroup::kParticle, 2},
    {&ForceIncludeClass_ParticleEmitter, "ParticleEmitter", PlayerClassGroup::kParticle, 3},
    {&ForceIncludeClass_ParticleRenderer, "ParticleRenderer", PlayerClassGroup::kParticle, 4},
};
} // namespace

ClassRegistrationList GetParticleClasses()
{
    // The table has static storage, so a list that refers to it stays valid after the return.
    return MakeClassRegistrationList(kParticleClasses);
}

void RegisterParticleClasses()
{
    // Nine rows name six classes: the ellipsoid and mesh emitters and the renderer sit in two
    // groups, so their functions are passed twice.
    ForceIncludeClasses(GetParticleClasses());
}
