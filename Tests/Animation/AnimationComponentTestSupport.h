#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"

// Animation components on game objects of their own, with clips that move the
// root's local x from 0 to 1 over their length, a time manager in slot 7 set
// by hand and the world playing. Everything made is destroyed with the test.
class AnimationComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gIsWorldPlaying = true;
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetTime(0.0);
    }

    void TearDown() override
    {
        DestroyMade();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObject(m_Time);
        gIsWorldPlaying = true;
    }

    // Destroys every game object and clip made so far, newest first.
    void DestroyMade()
    {
        for (auto i = m_ObjectIDs.rbegin(); i != m_ObjectIDs.rend(); ++i)
        {
            if (Object* object = Object::IDToPointer(*i))
                DestroyObject(object);
        }
        m_ObjectIDs.clear();
    }

    // A clip of the given length whose curve moves local x linearly from 0 to 1, with
    // events (function names "e0", "e1", ...) at the given times.
    AnimationClip& MakeClip(const std::string& name, float length = 1.0F, const std::vector<float>& eventTimes = {})
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetName(name.c_str());
        m_ObjectIDs.push_back(clip->GetInstanceID());
        const char* const components[] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z"};
        for (int c = 0; c < 3; c++)
        {
            // Straight lines: both slopes are the rise over the length.
            std::vector<Keyframe> keys = {Keyframe(0.0F, 0.0F), Keyframe(length, c == 0 ? 1.0F : 0.0F)};
            for (Keyframe& key : keys)
                key.inSlope = key.outSlope = c == 0 ? 1.0F / length : 0.0F;
            AnimationCurve curve;
            curve.Assign(keys.data(), keys.data() + keys.size());
            clip->SetCurve("", ClassID(Transform), nullptr, components[c], &curve);
        }
        for (size_t i = 0; i < eventTimes.size(); i++)
        {
            AnimationEvent event;
            event.time = eventTimes[i];
            event.functionName = "e" + std::to_string(i);
            clip->AddEvent(event);
        }
        return *clip;
    }

    // A game object with a transform and an Animation holding the clips (the
    // first is the default clip).
    Animation& MakeAnimation(const std::string& name, const std::vector<AnimationClip*>& clips,
                             bool playAutomatically = false, int wrapMode = 0)
    {
        Torvu::GameObject* go = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
        go->Reset();
        go->SetName(name.c_str());
        m_ObjectIDs.push_back(go->GetInstanceID());
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        transform->Reset();
        go->AddComponent(transform);

        Animation* animation = static_cast<Animation*>(Object::Produce(ClassID(Animation)));
        Animation::Animations references;
        for (AnimationClip* clip : clips)
            references.push_back(PPtr<AnimationClip>(clip));
        animation->SetClips(references);
        if (!clips.empty())
            animation->SetClip(PPtr<AnimationClip>(clips[0]));
        animation->SetPlayAutomatically(playAutomatically);
        animation->SetWrapMode(wrapMode);
        go->AddComponent(animation);
        return *animation;
    }

    static float RootX(Animation& animation)
    {
        return animation.GetGameObject().QueryComponent<Transform>()->GetLocalPosition().x;
    }

    static AnimationManager& Manager() { return *GetAnimationManager(); }

    // Moves the clock and runs the component's update at that time.
    void UpdateAt(Animation& animation, double now)
    {
        m_Time->SetTime(now);
        animation.UpdateAnimation(now);
    }

    TimeManager* m_Time = nullptr;
    std::vector<int> m_ObjectIDs;
};
