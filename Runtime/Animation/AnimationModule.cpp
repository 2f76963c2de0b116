/*
 * Hands the player a record of a name, a class-list getter and one function for each of two
 * phases.
 */
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/RegisterAnimationClasses.h"
#include "Runtime/Animation/SkinnedMeshRenderer.h"

const RuntimeModule& GetAnimationModule()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Animation";
        module.classes = &GetAnimationClasses;
        module.steps = {
            {PlayerPhase::kAnimate, &AnimationManagerUpdate},
            {PlayerPhase::kSkinnedMeshes, &SkinnedMeshRenderer::UpdateAllSkinnedMeshes},
        };
        return module;
    }();
    return kModule;
}
