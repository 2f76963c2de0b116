#pragma once

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/LinkedList.h"

// Drives every enabled Animation component once per update: the per-frame
// list in the frame's update, the fixed-step list (components animating
// physics) inside each fixed step. Components enter and leave the lists only
// through Animation::AddToManager, RemoveFromManager and SetAnimatePhysics.
class AnimationManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(AnimationManager, GlobalGameManager)
public:
    typedef List<Animation::ManagerNode> AnimationList;

    explicit AnimationManager(ObjectCreationMode mode);
    virtual ~AnimationManager();

    // Updates the fixed-step list while the time manager runs a fixed step,
    // else the per-frame list, oldest member first. Members may leave (or
    // be destroyed) while the walk is under way.
    void Update();

    // Appends the component to the list its settings select (per-frame
    // outside play mode), moving it out of the other one.
    void AddAnimation(Animation& animation, bool fixedStep);

    // Members only (walk cursors are skipped).
    bool IsInFixedList(const Animation& animation) const;
    bool IsInFrameList(const Animation& animation) const;
    int GetFrameCount() const;
    int GetFixedCount() const;

private:
    static void UpdateList(AnimationList& list, double now);
    static bool Contains(const AnimationList& list, const Animation& animation);
    static int CountMembers(const AnimationList& list);

    AnimationList m_Animations;      // per frame
    AnimationList m_FixedAnimations; // per fixed step
};

// Null while no manager is loaded.
AnimationManager* GetAnimationManager();

// The player loop's entry: AnimationManager::Update on the loaded manager.
void AnimationManagerUpdate();
