#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RefCounted.h"
#include "Runtime/Utilities/LinkedList.h"

class Transform;
namespace Torvu
{
class Component;
}

// Delivery of one animation event to the owner's scripts. The scripting
// bindings install the delivery (Runtime/Utilities/Service.h); without them
// events are located and passed over but reach nobody. The event is a copy
// made for the delivery, with its state set.
class AnimationEventDelivery
{
public:
    virtual ~AnimationEventDelivery() = default;
    virtual void FireEvent(AnimationEvent& /*event*/, AnimationState& /*state*/, Torvu::Component& /*owner*/) {}
};

// The playback state of one clip inside one Animation component: unwrapped
// and wrapped time, speed, weight with fades towards a target, layer, wrap and
// blend modes, the transforms it may drive and the cursor into the clip's
// events. Reference counted: the owner holds one reference, each script
// wrapper another.
class AnimationState : public RefCounted
{
public:
    enum Flags
    {
        kFading = 0x01,
        kEnabled = 0x02,
        kStopWhenFaded = 0x04,
        kIsClone = 0x08,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kMarkedForRemoval = 0x40,
        kHasEvents = 0x80
    };
    enum DirtyMask
    {
        kRebindDirtyMask = 0x1,
        kLayersDirtyMask = 0x2
    };
    enum BlendMode
    {
        kBlend = 0,
        kAdditive = 1
    };
    // Cursor values besides event indices.
    enum
    {
        kEventCursorUnset = -1,
        kEventCursorDone = -2
    };

    // The curves of the owner's bound targets, by bound-curve index: each the
    // state's rotation, vector or float curve for that target, or null.
    typedef void* BoundCurve;
    typedef std::map<PPtr<Transform>, bool> MixingTransforms;

    AnimationState();
    virtual ~AnimationState();

    // Lets go of the clip, the mixing transforms, the name and the curves.
    virtual void Cleanup() override;

    // Registers the clip-modified callback; the Animation component's class
    // initialiser calls it.
    static void InitializeClass();
    static void DidModifyAnimationClip(AnimationClip* clip, AnimationClip::UserList& states);

    void Init(const std::string& name, AnimationClip* clip, double now, int wrapMode);

    void SetTime(float time);
    void SetSpeed(float speed);
    void SetWrapMode(int wrapMode);
    void SetEnabled(bool enabled);
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightTargetImmediate(float weight, bool stopWhenFaded);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    void Stop();
    bool ShouldUse() const { return m_Clip != nullptr && (m_Flags & kEnabled) != 0 && m_Weight > 0.0001F; }

    // Advances time, fires the events passed and runs the fades; true when
    // this call stopped the state at the end of a stop-when-faded fade.
    bool UpdateAnimationState(double now, Torvu::Component& owner);
    void FireEvents(float toTime, bool forward, Torvu::Component& owner);

    void AllocateCurves(int count);
    void SetClonedCurves(AnimationState& source);
    void CleanupCurves();
    BoundCurve* GetCurves() const { return m_Curves; }
    int GetCurveCount() const { return m_CurveCount; }

    void AddMixingTransform(Transform& transform, bool recursive);
    bool ShouldMixTransform(Transform& transform) const;
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }

    // The scripting interface's view.
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    int GetWrapMode() const { return m_WrapMode; }
    float GetTime() const { return static_cast<float>(m_Time); }
    double GetTimeDouble() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    // Only for putting a just-stopped state back at its final time for one
    // sample; events and the unwrapped time are left alone.
    void SetWrappedTime(float time) { m_WrappedTime = time; }
    float GetNormalizedTime() const { return static_cast<float>(m_Time) / m_Range.second; }
    void SetNormalizedTime(float time) { SetTime(time * m_Range.second); }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    float GetNormalizedSpeed() const { return m_Speed / m_Range.second; }
    void SetNormalizedSpeed(float speed)
    {
        m_Speed = speed * m_Range.second;
        m_SyncedSpeed = m_Speed;
    }
    float GetLength() const { return m_Range.second; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_DirtyMask |= kLayersDirtyMask;
    }
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }

    std::uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(std::uint8_t flags) { m_Flags = flags; }
    int GetLastEventIndex() const { return m_LastEventIndex; }
    void SetLastEventIndex(int index) { m_LastEventIndex = index; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void SetDirtyMask(int mask) { m_DirtyMask = mask; }
    float GetTargetWeight() const { return m_TargetWeight; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    float GetSavedTime() const { return m_SavedTime; }
    void SetSavedTime(float time) { m_SavedTime = time; }
    float GetSavedWeight() const { return m_SavedWeight; }
    void SetSavedWeight(float weight) { m_SavedWeight = weight; }
    double GetLastUpdateTime() const { return m_LastUpdateTime; }
    const std::pair<float, float>& GetRange() const { return m_Range; }
    const std::pair<float, float>& GetPlayableRange() const { return m_PlayableRange; }

private:
    enum PassResult
    {
        kPassContinues,
        // A handler reset the cursor.
        kPassEnded,
        // A handler let go of the last reference: the state is cleaned up
        // and may be deleted.
        kPassStateReleased
    };
    void UpdateStopTime();
    PassResult FireEventsUntil(float toTime, bool forward, Torvu::Component& owner);

    BoundCurve* m_Curves;
    std::int32_t m_CurveCount;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastUpdateTime;
    std::int32_t m_Layer;
    float m_Speed;
    float m_SyncedSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_TargetWeight;
    std::uint8_t m_Flags;
    std::int32_t m_LastEventIndex;
    std::int32_t m_DirtyMask;
    std::int32_t m_WrapMode;
    std::int32_t m_BlendMode;
    float m_FadeSpeed;
    float m_SavedTime;
    float m_SavedWeight;
    std::pair<float, float> m_Range;
    std::pair<float, float> m_PlayableRange;
    AnimationClip* m_Clip;
    AnimationClip::UserNode m_ClipNode;
    std::string m_Name;
    MixingTransforms m_MixingTransforms;
    // Counts the times set by SetTime, Stop and Init, so that an update whose
    // event handler set the time keeps the handler's time instead of writing
    // back the one it computed before the handler ran.
    std::uint32_t m_TimeChanges;
};

// A time mapped into (start, end) by a wrap mode.
float WrapTime(float time, const std::pair<float, float>& range, int wrapMode);
