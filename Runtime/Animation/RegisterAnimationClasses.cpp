#include "Runtime/Animation/RegisterAnimationClasses.h"

void ForceIncludeClass_AnimationClip();

namespace
{
// Animation (place 0) and AnimationManager (place 2) join with the
// component and the manager.
const ClassRegistration kAnimationClasses[] = {
    {&ForceIncludeClass_AnimationClip, "AnimationClip", PlayerClassGroup::kAnimation, 1},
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
