#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"

IMPLEMENT_CLASS(AnimationManager, nullptr, nullptr)

AnimationManager::AnimationManager(ObjectCreationMode mode)
    : Super(mode)
{
}

AnimationManager::~AnimationManager()
{
    // The lists' own destructors unlink every member, so a component that
    // outlives the manager leaves no list behind.
    m_Animations.clear();
    m_FixedAnimations.clear();
}

void AnimationManager::Update()
{
    const TimeManager* time = GetTimeManager();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const bool fixedStep = time != nullptr && time->IsUsingFixedTimeStep();
    UpdateList(fixedStep ? m_FixedAnimations : m_Animations, now);
}

void AnimationManager::UpdateList(AnimationList& list, double now)
{
    // Event handlers run inside UpdateAnimation and may disable, deactivate or
    // destroy any component, unlinking it from the list. A cursor node (no
    // owner) travels right behind the component being updated: whatever
    // leaves the list, the cursor's next is the next member still in it.
    // Other walks' cursors met on the way are skipped.
    Animation::ManagerNode cursor(nullptr);
    AnimationList::iterator it = list.begin();
    while (it != list.end())
    {
        Animation* animation = it->GetData();
        if (animation == nullptr)
        {
            ++it;
            continue;
        }
        cursor.InsertInList(it.GetLink()->GetNext());
        animation->UpdateAnimation(now);
        it = AnimationList::iterator(cursor.GetNext());
        cursor.RemoveFromList();
    }
}

void AnimationManager::AddAnimation(Animation& animation, bool fixedStep)
{
    (fixedStep ? m_FixedAnimations : m_Animations).push_back(animation.GetManagerNode());
}

bool AnimationManager::Contains(const AnimationList& list, const Animation& animation)
{
    for (AnimationList::const_iterator it = list.begin(); it != list.end(); ++it)
    {
        if (it->GetData() == &animation)
            return true;
    }
    return false;
}

int AnimationManager::CountMembers(const AnimationList& list)
{
    int count = 0;
    for (AnimationList::const_iterator it = list.begin(); it != list.end(); ++it)
    {
        if (it->GetData() != nullptr)
            count++;
    }
    return count;
}

bool AnimationManager::IsInFixedList(const Animation& animation) const
{
    return Contains(m_FixedAnimations, animation);
}

bool AnimationManager::IsInFrameList(const Animation& animation) const
{
    return Contains(m_Animations, animation);
}

int AnimationManager::GetFrameCount() const
{
    return CountMembers(m_Animations);
}

int AnimationManager::GetFixedCount() const
{
    return CountMembers(m_FixedAnimations);
}

AnimationManager* GetAnimationManager()
{
    return static_cast<AnimationManager*>(GetManagerFromContext(ManagerContext::kAnimationManager));
}

void AnimationManagerUpdate()
{
    if (AnimationManager* manager = GetAnimationManager())
        manager->Update();
}
