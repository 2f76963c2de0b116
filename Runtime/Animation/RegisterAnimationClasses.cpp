/*
 * Keeps the four animation classes in one constant table, which is either handed to a caller as a
 * list or passed straight on to ForceIncludeClasses.
 */
#include "Runtime/Animation/RegisterAnimationClasses.h"

// These are declared by hand, so a name that matches no definition fails only at link time.
void ForceIncludeClass_Animation();
void ForceIncludeClass_AnimationClip();
void ForceIncludeClass_AnimationManager();
void ForceIncludeClass_SkinnedMeshRenderer();

namespace
{
const ClassRegistration kAnimationClasses[] = {
    {&ForceIncludeClass_Animation, "Animation", PlayerClassGroup::kAnimation, 0},
    {&ForceIncludeClass_AnimationClip, "AnimationClip", PlayerClassGroup::kAnimation, 1},
    {&ForceIncludeClass_AnimationManager, "AnimationManager", PlayerClassGroup::kAnimation, 2},
    // Drawn with the other renderers: its place is the Rendering group's.
    {&ForceIncludeClass_SkinnedMeshRenderer, "SkinnedMeshRenderer", PlayerClassGroup::kRendering, 25},
};
} // namespace

ClassRegistrationList GetAnimationClasses()
{
    return MakeClassRegistrationList(kAnimationClasses);
}

void RegisterAnimationClasses()
{
    ForceIncludeClasses(GetAnimationClasses());
}
