/*
 * Plays clips on a game object through a list of states built on demand from the attached clips.
 * Play, CrossFade, Blend and the queue calls only set weights and flags or add clones;
 * UpdateAnimation then advances the states, starts queued entries whose turn has come and samples
 * the pose. The list owns its states, and the queue merely points into it, so whatever removes a
 * state must drop its queue entries too. Changes that outdate the bindings or the layer order are
 * collected as bits in m_DirtyMask.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/SerializeFiles/ObjectCopyUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(Animation, &Animation::InitializeClass, &Animation::CleanupClass)

namespace
{
const char* const kQueuedCloneSuffix = " - Queued Clone";

double CurrentTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// The looping frame goes at (last - first + 1), which overflows for wide
// ranges such as the open one (the smallest and largest integers). Frames
// beyond the clip's ends cut nothing more than the ends themselves, so such a
// range is clamped to the clip: the looping frame then follows its last frame.
void ClampFramesToClip(const AnimationClip& clip, int& firstFrame, int& lastFrame)
{
    // Computed in 64 bits because the open range spans 2^32 frames, which an int cannot hold.
    const std::int64_t span = static_cast<std::int64_t>(std::max(firstFrame, lastFrame)) -
                              static_cast<std::int64_t>(std::min(firstFrame, lastFrame)) + 1;
    if (span <= std::numeric_limits<std::int32_t>::max())
        return;
    const float kLimit = 536870912.0F; // 2^29: any difference of two fits an int
    const float rate = clip.GetSampleRate();
    const std::pair<float, float> range = clip.GetRange();
    // These limits stand when the clip's own range is not finite or is reversed.
    float lo = -kLimit;
    float hi = kLimit;
    if (std::isfinite(range.first * rate) && std::isfinite(range.second * rate) && range.first <= range.second)
    {
        // A clip from 0 to 2 seconds at 30 samples per second gives 0 to 60, so the open range
        // becomes exactly those frames.
        lo = std::min(std::max(std::round(range.first * rate), -kLimit), kLimit);
        hi = std::min(std::max(std::round(range.second * rate), -kLimit), kLimit);
    }
    const int low = static_cast<int>(lo);
    const int high = static_cast<int>(hi);
    firstFrame = std::min(std::max(firstFrame, low), high);
    lastFrame = std::min(std::max(lastFrame, low), high);
}

// Keeps a state's memory while code that may let go of it runs. The hold is
// taken the way a script wrapper takes it, not as an owner's reference: a
// handler that drops the component's reference still cleans the state up,
// which the state notices (it fires no further events and touches nothing
// more) and the update notices (the state has left the list).
class StateHold
{
public:
    StateHold()
        : m_State(nullptr)
    {
    }
    explicit StateHold(AnimationState* state)
        : m_State(nullptr)
    {
        Reset(state);
    }
    ~StateHold() { Reset(nullptr); }
    StateHold(const StateHold&) = delete;
    StateHold& operator=(const StateHold&) = delete;

    void Reset(AnimationState* state)
    {
        // The new state is retained before the old one is released, so that resetting to the state
        // already held cannot free it in between.
        if (state != nullptr)
            state->RetainManaged();
        if (m_State != nullptr)
            m_State->ReleaseManaged();
        m_State = state;
    }
    AnimationState* Get() const { return m_State; }

private:
    AnimationState* m_State;
};

// Calling this a second time undoes the first, which is how UpdateAnimation restores a state after
// its final sample.
void SwapWrappedAndSavedTime(AnimationState& state)
{
    const float wrapped = state.GetWrappedTime();
    state.SetWrappedTime(state.GetSavedTime());
    state.SetSavedTime(wrapped);
}

// Higher layers first; equal layers by name, the greater name first.
bool GreaterLayer(const AnimationState* a, const AnimationState* b)
{
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() > b->GetLayer();
    return a->GetName() > b->GetName();
}
} // namespace

// States, queue and bindings are not stored; they are rebuilt from the clip list after loading.
template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Animation, "m_Animation", kSettingFieldMask);
    transfer.Transfer(m_Animations, "m_Animations", kSettingFieldMask);
    transfer.Transfer(m_WrapMode, "m_WrapMode", kSettingFieldMask);
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kSettingFieldMask);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)

Animation::Animation(ObjectCreationMode mode)
    : Super(mode)
    , m_WrapMode(0)
    , m_PlayAutomatically(true)
    , m_AnimatePhysics(false)
    , m_VisibleRendererCount(-1)
    , m_TransformChangedMask(0)
    , m_ActiveStateMask(0)
    , m_DirtyMask(0)
    , m_AnimationManagerNode(this)
{
}

Animation::~Animation()
{
    ReleaseAnimationStates();
    // Also ends the notifications registered with this object as their receiver, which must not
    // outlive it.
    CleanupBoundCurves();
    m_Queued.clear();
    m_AnimationManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    // Data that stores the flag under the name m_PlayFixedFrameRate is read into m_AnimatePhysics.
    SafeBinaryRead::RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    AnimationState::InitializeClass();
}

// --- Lifecycle

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An awake for any reason other than a load from disk does not restart what is playing.
    if (m_PlayAutomatically && (mode & kDidLoadFromDisk) != 0 && IsActive())
        Play(kStopAll);
}

void Animation::Activate()
{
    Super::Activate();
    // An ordinary deactivation released the states, so this usually builds them anew through
    // GetState and starts the default clip afresh.
    if (m_PlayAutomatically)
        Play(kStopAll);
}

void Animation::Deactivate(Torvu::DeactivateOperation operation)
{
    // Objects parked across a level load keep their playback and stay linked
    // in the animation manager.
    if (operation == Torvu::kDeactivateForLevelLoad)
        return;
    Super::Deactivate(operation);
    ReleaseAnimationStates();
    // The entries point at the clones just released.
    m_Queued.clear();
    CleanupBoundCurves();
}

void Animation::AddToManager()
{
    // Unlinking first makes this a full re-evaluation: a component that no longer qualifies simply
    // stays out of the lists. SetVisible relies on that when the last renderer disappears.
    m_AnimationManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr)
        return;
    if (IsWorldPlaying())
    {
        // A count of 0 means culled, while -1 means culling is off and passes. Without states
        // there is nothing to advance; BuildAnimationStates calls this again once it has made
        // some.
        if (!GetEnabled() || m_VisibleRendererCount == 0 || !IsActive() || m_AnimationStates.empty())
            return;
        manager->AddAnimation(*this, m_AnimatePhysics);
    }
    else if (IsActive())
        manager->AddAnimation(*this, false);
}

void Animation::RemoveFromManager()
{
    m_AnimationManagerNode.RemoveFromList();
}

// --- Settings

void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    // Overwrites a wrap mode set on a single state, clones included. States built later take
    // m_WrapMode from BuildAnimationStates.
    for (AnimationState* state : m_AnimationStates)
        state->SetWrapMode(mode);
    SetDirty();
}

void Animation::SetPlayAutomatically(bool play)
{
    m_PlayAutomatically = play;
    SetDirty();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    SetDirty();
    // An unlinked component needs nothing now, as AddToManager reads the flag when it links it.
    if (!m_AnimationManagerNode.IsInList())
        return;
    // Outside play mode everything stays in the per-frame list.
    if (AnimationManager* manager = GetAnimationManager())
        manager->AddAnimation(*this, IsWorldPlaying() && m_AnimatePhysics);
}

AnimationClip* Animation::GetClip() const
{
    return m_Animation;
}

void Animation::SetClip(PPtr<AnimationClip> clip)
{
    // Changes just the default clip, not the attached list. Play without a name finds its state
    // through that list, so a default clip that is not attached yields a warning and no playback.
    m_Animation = clip;
    SetDirty();
}

// Replaces the attached clips wholesale (tools and tests; scripts go through
// AddClip and RemoveClip). The states were built from the old list, so they go
// with it and are built again on demand.
void Animation::SetClips(const Animations& clips)
{
    m_Animations = clips;
    ReleaseAnimationStates();
    // The entries point at the clones just released.
    m_Queued.clear();
    m_DirtyMask |= kRebindDirtyMask;
    SetDirty();
}

// --- Visibility culling

void Animation::SetUseVisibilityCulling()
{
    // A repeated call must not reset a count that visible renderers have already raised.
    if (m_VisibleRendererCount != -1)
        return;
    m_VisibleRendererCount = 0;
    // Nothing is visible yet.
    if (IsWorldPlaying())
        RemoveFromManager();
}

void Animation::SetVisible(bool visible)
{
    if (m_VisibleRendererCount == -1)
        return;
    if (visible)
        m_VisibleRendererCount++;
    else if (m_VisibleRendererCount > 0)
        // An unpaired invisible call must not reach -1, which turns culling off.
        m_VisibleRendererCount--;
    // Outside play mode the count is kept up to date, but it does not decide whether the component
    // is linked.
    if (!IsWorldPlaying())
        return;
    const bool wasLinked = m_AnimationManagerNode.IsInList();
    // Going from 0 to 1 links the component and going from 1 to 0 leaves it unlinked. Between
    // higher counts, such as 2 to 1, it is unlinked and linked again, which wasLinked tells apart
    // from a real return.
    AddToManager();
    // The pose catches up with the time it missed while culled.
    if (!wasLinked && m_AnimationManagerNode.IsInList())
        UpdateAnimation(CurrentTime());
}

// --- States

void Animation::BuildAnimationStates()
{
    // Existing states are kept as they are, so callers may run this before each lookup. When no
    // reference leads to a clip the list stays empty and the next call tries again.
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    m_AnimationStates.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        // Skipped references make state indices differ from indices into m_Animations.
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        state->Init(clip->GetName(), clip, now, m_WrapMode);
        m_AnimationStates.push_back(state);
    }
    m_DirtyMask |= kRebindDirtyMask;
    // During play a component without states is kept out of the manager, so the first build is
    // what gets it updated.
    AddToManager();
}

void Animation::ReleaseAnimationStates()
{
    // Cleared before releasing: a release may run code that looks at the list.
    AnimationStates states;
    states.swap(m_AnimationStates);
    for (AnimationState* state : states)
        state->Release();
}

// Does not build the states, unlike GetState. Stop and Rewind by name use it because a list that
// was not built has nothing to stop or rewind. Of several states with one name the first in list
// order is returned.
AnimationState* Animation::FindState(const std::string& name) const
{
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetName() == name)
            return state;
    }
    return nullptr;
}

bool Animation::HasState(const AnimationState& state) const
{
    return std::find(m_AnimationStates.begin(), m_AnimationStates.end(), &state) != m_AnimationStates.end();
}

// The index must be valid. Setting the matching dirty bits is left to the callers, since some need
// a rebind and others a new layer sort.
void Animation::RemoveStateAt(size_t index)
{
    AnimationState* state = m_AnimationStates[index];
    m_AnimationStates.erase(m_AnimationStates.begin() + static_cast<std::ptrdiff_t>(index));
    // A queue entry must not outlive its clone.
    m_Queued.remove_if([state](const QueuedAnimation& entry) { return entry.state == state; });
    // Comes last, when neither the list nor the queue leads to the state any more, because a
    // release may run other code.
    state->Release();
}

AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    return FindState(name);
}

AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetClip() == clip)
            return state;
    }
    return nullptr;
}

// Checks membership by address: a state that belongs to another component, or has left this list,
// gives null.
AnimationState* Animation::GetState(AnimationState* state)
{
    BuildAnimationStates();
    if (state != nullptr && HasState(*state))
        return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return static_cast<int>(m_AnimationStates.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    // An index holds only until the list changes or is sorted, so it should not be kept across
    // updates.
    BuildAnimationStates();
    AssertReturnMsg(index >= 0 && static_cast<size_t>(index) < m_AnimationStates.size(),
                    "Animation state index out of range", nullptr);
    return m_AnimationStates[static_cast<size_t>(index)];
}

void Animation::SortAnimationStates()
{
    std::sort(m_AnimationStates.begin(), m_AnimationStates.end(), &GreaterLayer);
    // The bit was set by whatever added a clone or removed a finished state; the order is current
    // again from here.
    m_DirtyMask &= ~kLayersDirtyMask;
    // The blender's state masks are by index.
    m_ActiveStateMask = 0;
}

AnimationState* Animation::CloneAnimation(AnimationState* source)
{
    // Only a state in this list can be cloned; QueueCrossFade turns the null into an error
    // message.
    if (source == nullptr || !HasState(*source))
        return nullptr;
    AnimationState* clone = new AnimationState();
    // A state named Walk gives a clone named Walk - Queued Clone, so looking up Walk by name still
    // finds the source.
    clone->Init(source->GetName() + kQueuedCloneSuffix, source->GetClip(), CurrentTime(), source->GetWrapMode());
    clone->SetLayer(source->GetLayer());
    clone->SetClonedCurves(*source);
    // Drops whatever the set-up above marked, as UpdateAnimation would add it to the component's
    // mask. What remains is the request for a new layer sort below.
    clone->SetDirtyMask(0);
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= kLayersDirtyMask;
    return clone;
}

void Animation::SyncLayer(int layer)
{
    // The list stays sorted and free of duplicates: adding 2 to 1, 4 gives 1, 2, 4, and adding 4
    // again changes nothing.
    std::vector<std::int32_t>::iterator at = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (at == m_SyncedLayers.end() || *at != layer)
        m_SyncedLayers.insert(at, layer);
}

// --- Playback

void Animation::ReportStateNotFound(const std::string& name)
{
    ErrorStringObject(Format("The animation state %s could not be played because it couldn't be found!\nPlease "
                             "attach the an animation clip with name %s or call this function only for existing "
                             "animations.",
                             name.c_str(), name.c_str()),
                      this);
}

void Animation::ReportStateNotAttached(const AnimationState& state)
{
    ErrorStringObject(Format("The animation state %s could not be played because it is not attached to the animation "
                             "component!\nYou have to provide an animation state that is attached to the same "
                             "animation component.",
                             state.GetName().c_str()),
                      this);
}

bool Animation::Play(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = GetState(clip);
    if (state == nullptr)
    {
        WarningStringObject("Default clip could not be found in attached animations list.", this);
        return false;
    }
    Play(*state, mode);
    return true;
}

bool Animation::Play(const std::string& name, int mode)
{
    // The deprecated mode becomes a queue entry without a fade, which waits until nothing plays on
    // the state's own layer.
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFade(name, 0.0F, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0F, mode);
    // The result does not tell whether the name was found; an unknown name is reported as an error
    // by the calls above.
    return true;
}

void Animation::Play(AnimationState& state, int mode)
{
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFade(state, 0.0F, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(state, 0.0F, mode);
}

void Animation::CrossFade(const std::string& name, float fadeLength, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportStateNotFound(name);
        return;
    }
    CrossFade(*state, fadeLength, mode);
}

void Animation::CrossFade(AnimationState& target, float fadeLength, int mode)
{
    // Lengths up to a millisecond switch at once instead of fading.
    const bool fade = fadeLength > 0.001F;
    const int layer = target.GetLayer();
    bool found = false;
    for (size_t i = 0; i < m_AnimationStates.size(); i++)
    {
        AnimationState& state = *m_AnimationStates[i];
        // With the target on layer 0, a state on layer 1 is left alone unless the mode has the
        // kStopAll bit, which brings all layers into the change.
        if ((mode & kStopAll) == 0 && state.GetLayer() != layer)
            continue;
        if (&state == &target)
        {
            state.SetEnabled(true);
            if (fade)
                state.SetWeightTarget(1.0F, fadeLength, false);
            else
                state.SetWeightTargetImmediate(1.0F, false);
            state.SetupFadeout(fadeLength);
            found = true;
        }
        else if (fade)
            state.SetWeightTarget(0.0F, fadeLength, true);
        else
        {
            // Without a fade the weight is cut to zero here, so the stopped state has no share
            // left in the pose.
            state.Stop();
            state.SetWeight(0.0F);
        }
    }
    if (!found)
        ReportStateNotAttached(target);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportStateNotFound(name);
        return;
    }
    Blend(*state, targetWeight, fadeLength);
}

void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength)
{
    // Checked up front because, unlike CrossFade, no pass over the list would reveal a foreign
    // state. The other states keep their weights.
    if (!HasState(state))
    {
        ReportStateNotAttached(state);
        return;
    }
    state.SetEnabled(true);
    state.SetWeightTarget(targetWeight, fadeLength, false);
    state.SetupFadeout(fadeLength);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportStateNotFound(name);
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, playMode);
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    // A clone is played rather than the state itself, so a clip can be queued behind its own
    // running playback. The list owns the clone; the returned pointer is for adjusting it.
    AnimationState* clone = CloneAnimation(&state);
    if (clone == nullptr)
    {
        ReportStateNotAttached(state);
        return nullptr;
    }
    clone->SetFlags(clone->GetFlags() | AnimationState::kIsClone);
    // Any mode other than kCompleteOthers starts the clone now. Otherwise the entry waits until
    // UpdateAnimation finds the states before it finished.
    if (queueMode != kCompleteOthers)
        CrossFade(*clone, fadeLength, playMode);
    else
        m_Queued.push_back(QueuedAnimation{playMode, kCompleteOthers, fadeLength, clone});
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
}

void Animation::Stop(const std::string& name)
{
    if (AnimationState* state = FindState(name))
        state->Stop();
}

void Animation::Rewind()
{
    for (AnimationState* state : m_AnimationStates)
        state->SetTime(0.0F);
}

void Animation::Rewind(const std::string& name)
{
    if (AnimationState* state = FindState(name))
        state->SetTime(0.0F);
}

bool Animation::IsPlaying()
{
    // Looks at the enabled flag and not at the weight, so a state blended at zero weight still
    // counts as playing. States that are not built yet count as not playing.
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetEnabled())
            return true;
    }
    return false;
}

bool Animation::IsPlaying(const std::string& name)
{
    AnimationState* state = GetState(name);
    return state != nullptr && state->GetEnabled();
}

bool Animation::IsPlayingLayer(int layer)
{
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetEnabled() && state->GetLayer() == layer)
            return true;
    }
    return false;
}

void Animation::AddClip(AnimationClip& clip, const std::string& name, int firstFrame, int lastFrame, bool addLoopFrame)
{
    // The full integer range without a loop frame stands for the whole clip, which needs no
    // cutting.
    const bool cut =
        addLoopFrame || firstFrame != std::numeric_limits<int>::min() || lastFrame != std::numeric_limits<int>::max();
    AnimationClip* attached = &clip;
    if (cut || name != clip.GetName())
    {
        // Renaming and cutting are done on a copy, so the caller's clip stays unchanged. With the
        // same name and no cut the clip itself is attached.
        attached = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        CopySerialized(clip, *attached);
        attached->SetName(name.c_str());
        if (cut)
        {
            ClampFramesToClip(*attached, firstFrame, lastFrame);
            ClipAnimation(*attached, firstFrame, lastFrame, addLoopFrame);
        }
    }

    bool replaced = false;
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* existing = reference;
        if (existing != nullptr && name == existing->GetName())
        {
            // Replaced in place, so the clip keeps its position in the attached list.
            reference = attached;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(attached));

    // States that do not exist yet will be built from the updated list.
    if (m_AnimationStates.empty())
        return;
    m_DirtyMask |= kRebindDirtyMask;
    for (size_t i = 0; i < m_AnimationStates.size(); i++)
    {
        if (m_AnimationStates[i]->GetName() == name)
        {
            // The old state still refers to the replaced clip, so it goes together with its queue
            // entries, and a fresh state is appended below.
            RemoveStateAt(i);
            break;
        }
    }
    AnimationState* state = new AnimationState();
    m_AnimationStates.push_back(state);
    state->Init(name, attached, CurrentTime(), m_WrapMode);
}

void Animation::AddClip(AnimationClip& clip)
{
    AddClip(clip, clip.GetName(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false);
}

void Animation::RemoveClip(const std::string& name)
{
    bool removed = false;
    // Walks backwards so that erasing an entry does not shift those still to be visited. Each clip
    // with this name is removed, not just the first.
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i];
        if (clip != nullptr && name == clip->GetName())
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
    {
        if (m_AnimationStates[i]->GetName() == name)
            RemoveStateAt(i);
    }
    m_DirtyMask |= kRebindDirtyMask;
}

void Animation::RemoveClip(AnimationClip& clip)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        // Compares IDs, so a reference need not be resolved to be recognised.
        if (m_Animations[i].GetInstanceID() == clip.GetInstanceID())
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
    {
        // Queued clones were made with the same clip, so they are removed here as well.
        if (m_AnimationStates[i]->GetClip() == &clip)
            RemoveStateAt(i);
    }
    m_DirtyMask |= kRebindDirtyMask;
}

// --- Update

void Animation::UpdateAnimation(double now)
{
    // Layer times are synchronised before any state advances in this update.
    for (std::int32_t layer : m_SyncedLayers)
        SyncLayerTime(layer);

    // Event handlers run inside UpdateAnimationState and may change the state
    // list, release states, disable or deactivate this component or destroy
    // it. Each state is held for the length of its update; the component is
    // looked up again by ID after each one.
    const int instanceID = GetInstanceID();
    const bool wasLinked = m_AnimationManagerNode.IsInList();
    const bool wasActive = IsActive();
    // A handler that disabled, deactivated or culled this component ends its
    // update: nothing more is advanced or sampled.
    auto ended = [&] { return (wasLinked && !m_AnimationManagerNode.IsInList()) || (wasActive && !IsActive()); };
    int usedBefore = 0;
    StateHold justStopped;
    bool needSample = false;
    size_t i = 0;
    while (i < m_AnimationStates.size())
    {
        AnimationState* state = m_AnimationStates[i];
        const StateHold hold(state);
        // Counted before the state advances, so one that stops during this update is still
        // included. The final pose below depends on it.
        if (state->ShouldUse())
            usedBefore++;
        bool stopped = false;
        if (state->GetEnabled())
            stopped = state->UpdateAnimationState(now, *this);

        // Destroyed by a handler: nothing of this object may be touched.
        if (Object::IDToPointer(instanceID) != this)
            return;
        if (i >= m_AnimationStates.size() || m_AnimationStates[i] != state)
        {
            // A handler changed the list: continue from wherever the state is
            // now, or at the same index when it is gone.
            AnimationStates::iterator at = std::find(m_AnimationStates.begin(), m_AnimationStates.end(), state);
            if (at == m_AnimationStates.end())
            {
                if (ended())
                    return;
                continue;
            }
            // If a handler removed index 0 while state 2 was updating, that state is now at 1 and
            // the loop goes on at 2, so no state is skipped or advanced twice.
            i = static_cast<size_t>(at - m_AnimationStates.begin());
        }

        // A state about to be removed cannot serve as the final pose, as it will have left the
        // list. If several stop, the last one is remembered.
        if (stopped && (state->GetFlags() & AnimationState::kMarkedForRemoval) == 0)
            justStopped.Reset(state);
        if (state->ShouldUse())
            needSample = true;
        // Moves the state's dirty bits to the component and clears them, so that they are not
        // reported again in the next update.
        m_DirtyMask |= state->GetDirtyMask();
        state->SetDirtyMask(0);
        if ((state->GetFlags() & AnimationState::kMarkedForRemoval) != 0)
        {
            // The index stays put because the next state slides into this place. The hold keeps
            // the removed state's memory until the end of this pass.
            RemoveStateAt(i);
            m_DirtyMask |= kLayersDirtyMask;
        }
        else
            i++;
        if (ended())
            return;
    }

    for (QueuedAnimations::iterator entry = m_Queued.begin(); entry != m_Queued.end();)
    {
        // An entry that will stop everything waits for all layers, others just for their own.
        // Starting one enables its state, so a second entry for that layer waits its turn and the
        // two play one after the other.
        const bool wait = entry->playMode == kStopAll ? IsPlaying() : IsPlayingLayer(entry->state->GetLayer());
        if (wait)
        {
            ++entry;
            continue;
        }
        // Copied out because erasing destroys the entry that the call below needs.
        const QueuedAnimation queued = *entry;
        entry = m_Queued.erase(entry);
        CrossFade(*queued.state, queued.fadeTime, queued.playMode);
        needSample = true;
    }

    // The final pose of a finished animation: a state that stopped at the end
    // of its fade-out is put back at the time it stopped for one full-weight
    // sample, so the pose does not freeze one frame short of the end.
    AnimationState* finalPose = justStopped.Get();
    // The extra sample is made only if the stopped state was the sole one in use and nothing else
    // needs sampling, as full weight would otherwise override a blend. The state must still be in
    // the list; the hold ensures that its address cannot belong to a newer state.
    if (usedBefore != 1 || needSample || finalPose == nullptr || !HasState(*finalPose))
        finalPose = nullptr;
    if (finalPose != nullptr)
    {
        SwapWrappedAndSavedTime(*finalPose);
        finalPose->SetSavedWeight(finalPose->GetWeight());
        finalPose->SetWeight(1.0F);
        // The flag is set directly for the length of one sample, and the block after Sample takes
        // back this, the weight and the time.
        finalPose->SetFlags(finalPose->GetFlags() | AnimationState::kEnabled);
        needSample = true;
    }

    if (needSample)
        Sample();

    if (finalPose != nullptr)
    {
        SwapWrappedAndSavedTime(*finalPose);
        finalPose->SetWeight(finalPose->GetSavedWeight());
        finalPose->SetFlags(finalPose->GetFlags() & ~AnimationState::kEnabled);
    }
}

// --- Bindings

void Animation::ObserveBoundTargets(bool observe)
{
    NotificationManager* notifications = GetNotificationManager();
    if (notifications == nullptr)
        return;
    if (!observe)
    {
        // A single removal covers all targets, since it names just the notification and this
        // object.
        notifications->RemoveObserver(Torvu::kDestroyedComponentNotification, this);
        return;
    }
    // One registration per target: every bound address into it goes at once.
    std::set<Object*> targets;
    for (const BoundCurve& bound : m_BoundCurves)
    {
        if (bound.targetObject != nullptr && targets.insert(bound.targetObject).second)
            notifications->AddObserver(Torvu::kDestroyedComponentNotification, &Animation::DidDestroyObjectNotification,
                                       this, PPtr<Object>(bound.targetObject));
    }
}

void Animation::CleanupBoundCurves()
{
    // The pins go with the addresses they protect.
    AnimationBinder::ReleasePins(m_PinnedScripts);
    // With nothing bound there are no observers to remove and no reason to ask for a rebind.
    if (m_BoundCurves.empty())
        return;
    ObserveBoundTargets(false);
    m_BoundCurves.clear();
    m_BoundMaterials.clear();
    // Roots of bindings that are gone; the rebind fills them again.
    m_CachedTransforms.clear();
    m_DirtyMask |= kRebindDirtyMask;
}

void Animation::DidDestroyObjectNotification(Object* destroyed, void* animation)
{
    // The pointer is the component that was passed to AddObserver. One lost target discards all
    // bindings, not just its own, and the dirty bit has them made again.
    static_cast<Animation*>(animation)->CleanupBoundCurves();
}

void Animation::SendTransformChangedToCachedTransform()
{
    // Adds the physics bit for a component animated in step with physics, so that receivers of the
    // change can tell the two apart.
    const int mask = m_TransformChangedMask | (m_AnimatePhysics ? Transform::kAnimatePhysics : 0);
    for (Transform* transform : m_CachedTransforms)
        transform->SendTransformChanged(mask);
}
