#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationState;
namespace Torvu
{
class GameObject;
}

// Plays animation clips on its game object and the transforms below it: one
// AnimationState per attached clip (built on first need), playback by name
// with cross-fades, blends and queues, and once per update (through the
// animation manager) the blended pose written onto the bound targets.
class Animation : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Play modes: 0 stops the other states of the target's layer, 4 those of
    // every layer; Play with 1 queues.
    enum PlayMode
    {
        kStopSameLayer = 0,
        kPlayQueuedDeprecated = 1,
        kStopAll = 4
    };
    enum QueueMode
    {
        kCompleteOthers = 0,
        kPlayNow = 2
    };
    enum DirtyMask
    {
        kRebindDirtyMask = 0x1,
        kLayersDirtyMask = 0x2
    };

    struct QueuedAnimation
    {
        std::int32_t playMode;
        std::int32_t queueMode;
        float fadeTime;
        // A queued clone held by m_AnimationStates.
        AnimationState* state;
    };

    typedef std::vector<PPtr<AnimationClip>> Animations;
    typedef std::vector<AnimationState*> AnimationStates;
    typedef std::list<QueuedAnimation> QueuedAnimations;
    typedef ListNode<Animation> ManagerNode;

    explicit Animation(ObjectCreationMode mode);
    virtual ~Animation();

    // Registers the old field name and the clip-change callback of states.
    static void InitializeClass();
    static void CleanupClass() {}

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // --- Settings
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    AnimationClip* GetClip() const;
    void SetClip(PPtr<AnimationClip> clip);
    const Animations& GetClips() const { return m_Animations; }
    // Tools and tests: replaces the clip list and drops the states built from it.
    void SetClips(const Animations& clips);
    int GetClipCount() const { return static_cast<int>(m_Animations.size()); }

    // --- Visibility culling (driven by renderers such as skinned meshes)
    void SetUseVisibilityCulling();
    void SetVisible(bool visible);
    int GetVisibleRendererCount() const { return m_VisibleRendererCount; }

    // --- States
    void BuildAnimationStates();
    void ReleaseAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* GetState(AnimationClip* clip);
    AnimationState* GetState(AnimationState* state);
    // Builds the states first.
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    const AnimationStates& GetAnimationStates() const { return m_AnimationStates; }
    void SortAnimationStates();
    AnimationState* CloneAnimation(AnimationState* source);
    void SyncLayer(int layer);
    const std::vector<std::int32_t>& GetSyncedLayers() const { return m_SyncedLayers; }
    const QueuedAnimations& GetQueued() const { return m_Queued; }

    // --- Playback
    bool Play(int mode);
    bool Play(const std::string& name, int mode);
    void Play(AnimationState& state, int mode);
    void CrossFade(const std::string& name, float fadeLength, int mode);
    void CrossFade(AnimationState& target, float fadeLength, int mode);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool IsPlaying();
    bool IsPlaying(const std::string& name);
    bool IsPlayingLayer(int layer);
    void AddClip(AnimationClip& clip, const std::string& name, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip);
    void RemoveClip(const std::string& name);
    void RemoveClip(AnimationClip& clip);

    // --- Update and sampling (the blending lives in AnimationSample.cpp)
    void UpdateAnimation(double now);
    void Sample();
    void RebuildStateForEverything();
    void RebuildBoundStateMask();
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive();
    void SyncLayerTime(int layer);

    // --- Bindings
    void CleanupBoundCurves();
    static void DidDestroyObjectNotification(Object* destroyed, void* animation);
    void SendTransformChangedToCachedTransform();
    const std::vector<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<BoundMaterial>& GetBoundMaterials() const { return m_BoundMaterials; }
    std::vector<BoundMaterial>& GetBoundMaterials() { return m_BoundMaterials; }
    const std::vector<Transform*>& GetCachedTransforms() const { return m_CachedTransforms; }
    int GetTransformChangedMask() const { return m_TransformChangedMask; }
    std::uint32_t GetActiveStateMask() const { return m_ActiveStateMask; }
    int GetDirtyMask() const { return m_DirtyMask; }

    ManagerNode& GetManagerNode() { return m_AnimationManagerNode; }

private:
    void ReportStateNotFound(const std::string& name);
    void ReportStateNotAttached(const AnimationState& state);
    // Name lookup without building the states.
    AnimationState* FindState(const std::string& name) const;
    bool HasState(const AnimationState& state) const;
    // Releases the state and drops the queue entries that point at it.
    void RemoveStateAt(size_t index);
    // Points the bound curves' observers at their targets or away again.
    void ObserveBoundTargets(bool observe);

    std::int32_t m_WrapMode;             // "m_WrapMode"
    bool m_PlayAutomatically;            // "m_PlayAutomatically"
    bool m_AnimatePhysics;               // "m_AnimatePhysics"
    std::int32_t m_VisibleRendererCount; // -1: culling off
    std::vector<Transform*> m_CachedTransforms;
    std::int32_t m_TransformChangedMask;
    std::vector<BoundCurve> m_BoundCurves;
    std::vector<BoundMaterial> m_BoundMaterials;
    // Handles of the script instances pinned for m_BoundCurves.
    std::vector<std::uint32_t> m_PinnedScripts;
    AnimationStates m_AnimationStates;
    std::uint32_t m_ActiveStateMask;
    std::int32_t m_DirtyMask;
    ManagerNode m_AnimationManagerNode;
    std::vector<std::int32_t> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation; // "m_Animation"
    Animations m_Animations;         // "m_Animations"
    QueuedAnimations m_Queued;
};

// Poses a game object's hierarchy from one clip at one time: no weights, no
// layers, every write immediate.
void SampleAnimation(Torvu::GameObject& go, AnimationClip& clip, float time, int wrapMode);

// One weight per state, 0 for those left out: with kUseMask the states whose
// bit is in mask, otherwise the used, normally blending states with a curve at
// curveIndex. Each layer takes what the layers above it left, and the weights
// sum to 1 (or are all 0).
template<bool kUseMask>
void CalculateWeights(const Animation::AnimationStates& states, int curveIndex, float* weights, std::uint32_t mask);
