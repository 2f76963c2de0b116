// Hand-written internal calls of TorvuEngine.Animation, TorvuEngine.AnimationState,
// TorvuEngine.SkinnedMeshRenderer and the animation rows of TorvuEngine.GameObject.
//
// Every row resolves its engine objects (which may raise) before it makes a
// string or anything else with a destructor: raising skips C++ destructors.

#include "Runtime/Export/Generated/Animations.h"
#include "Runtime/Export/Generated/BaseClass.h"
#include "Runtime/Export/Generated/Graphics.h"
#include "Runtime/Export/RecordResolvers.h"

#include <string>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/SkinnedMeshRenderer.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Reference.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A new TorvuEngine.AnimationState wrapper holding one managed reference;
// null for no state.
MonoObject* StateToMono(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    return RefCountedToMonoObjectImpl(state, GetMonoManagerPtr()->GetCommonClasses().animationState);
}

} // namespace

// The state behind a wrapper; a null wrapper or a released one raises.
AnimationState& GetStateThrow(MonoObject* self)
{
    void* record = self != nullptr ? LoadManagedRecord(self) : nullptr;
    if (record == nullptr)
        RaiseNullException();
    return *static_cast<AnimationState*>(static_cast<RefCounted*>(record));
}

// ---------------------------------------------------------------------------
// TorvuEngine.Animation

MonoObject* Animation_CUSTOM_CrossFadeQueued(Reference<Animation> self, MonoString* animation, float fadeLength,
                                             int queue, int mode)
{
    Animation* component = self.GetReference();
    return StateToMono(component->QueueCrossFade(MonoStringToCpp(animation), fadeLength, queue, mode));
}

MonoObject* Animation_CUSTOM_PlayQueued(Reference<Animation> self, MonoString* animation, int queue, int mode)
{
    Animation* component = self.GetReference();
    return StateToMono(component->QueueCrossFade(MonoStringToCpp(animation), 0.0F, queue, mode));
}

MonoObject* Animation_CUSTOM_GetState(Reference<Animation> self, MonoString* name)
{
    Animation* component = self.GetReference();
    return StateToMono(component->GetState(MonoStringToCpp(name)));
}

MonoObject* Animation_CUSTOM_GetStateAtIndex(Reference<Animation> self, int index)
{
    Animation* component = self.GetReference();
    if (index < 0 || index >= component->GetStateCount())
        RaiseMonoException("Animation State out of bounds!");
    return StateToMono(component->GetStateAtIndex(index));
}

// ---------------------------------------------------------------------------
// TorvuEngine.AnimationState

// ---------------------------------------------------------------------------
// TorvuEngine.SkinnedMeshRenderer

MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(Reference<SkinnedMeshRenderer> self)
{
    SkinnedMeshRenderer* renderer = self.GetReference();
    return ContainerToMonoObjectArray(renderer->GetBones(), ClassID(Transform));
}

void SkinnedMeshRenderer_Set_Custom_PropBones(Reference<SkinnedMeshRenderer> self, MonoArray* value)
{
    SkinnedMeshRenderer* renderer = self.GetReference();
    // Each bone by the instance ID its wrapper holds, unresolved: a bone may be
    // loaded later, and a null element keeps its slot.
    const int count = value != nullptr ? mono_array_length_safe(value) : 0;
    SkinnedMeshRenderer::BoneArray bones(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
    {
        MonoObject* bone = mono_array_get(value, MonoObject*, i);
        bones[static_cast<size_t>(i)] = PPtr<Transform>(bone != nullptr ? GetWrapperInstanceID(bone) : 0);
    }
    renderer->SetBones(bones);
}

// ---------------------------------------------------------------------------
// TorvuEngine.GameObject

void GameObject_CUSTOM_PlayAnimation(Reference<Torvu::GameObject> self, Reference<AnimationClip> animation)
{
    ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();");
}
