/*
 * Plays one animation clip: advances its time, wraps that time into the clip's range, fires the
 * events passed and fades the weight. Init attaches the state to a clip and copies its ranges; the
 * clip's change callback refreshes those copies. UpdateAnimationState moves an unbounded time and
 * a wrapped one by the same step, fires events up to the new position, and only then handles fades
 * and the automatic stop. Event handlers may call back into the state, so the event cursor and
 * m_TimeChanges tell a running update that its own results are out of date.
 */
#include "Runtime/Animation/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// As a stop time this is never passed, so the automatic fade-out does not start in modes that play
// on.
const float kInfinity = std::numeric_limits<float>::infinity();

float PingPongTime(float time, float start, float end)
{
    const float length = end - start;
    // Folds a period of twice the length into a triangle wave. With a range of 1 to 3, time 4
    // gives Repeat(3, 4) = 3, then 2 - |3 - 2| = 1, so the result is 2: one unit past the end has
    // become one unit back from it.
    return start + (length - std::fabs(Repeat(time - start, 2.0F * length) - length));
}

// Which pass over the range a ping-pong time is in. A zero-length range has
// only one.
int PingPongCycle(double time, float length)
{
    if (length == 0.0F)
        return 0;
    return FloorfToInt(static_cast<float>(time / static_cast<double>(length)));
}

int EventCount(const AnimationClip* clip)
{
    return clip != nullptr ? static_cast<int>(clip->GetEvents().size()) : 0;
}

// How many events lie before time, and how many at or before it.
std::pair<int, int> EventsBefore(const AnimationClip::Events& events, float time)
{
    // Both searches need the list sorted by time. With events at 1, 2, 2 and 3, time 2 gives 1
    // before and 3 at or before, so the difference is the number of events at exactly that time.
    const auto earlier = [](const AnimationEvent& event, float t) { return event.time < t; };
    const auto later = [](float t, const AnimationEvent& event) { return t < event.time; };
    const int before = static_cast<int>(std::lower_bound(events.begin(), events.end(), time, earlier) - events.begin());
    const int atOrBefore =
        static_cast<int>(std::upper_bound(events.begin(), events.end(), time, later) - events.begin());
    return std::make_pair(before, atOrBefore);
}
} // namespace

float WrapTime(float time, const std::pair<float, float>& range, int wrapMode)
{
    const float start = range.first;
    const float end = range.second;
    if (time > end || time < start)
    {
        switch (wrapMode)
        {
        case kWrapModeLoop: return start + Repeat(time - start, end - start);
        case kWrapModeOnce:
        case kWrapModeClampForever: return time > end ? end : start;
        case kWrapModePingPong: return PingPongTime(time, start, end);
        default: return time;
        }
    }
    return time;
}

AnimationState::AnimationState()
    : m_Curves(nullptr)
    , m_CurveCount(0)
    , m_Weight(0.0F)
    , m_WrappedTime(0.0F)
    , m_Time(0.0)
    , m_LastUpdateTime(0.0)
    , m_Layer(0)
    , m_Speed(1.0F)
    , m_SyncedSpeed(1.0F)
    , m_StopTime(0.0F)
    , m_FadeOutLength(0.0F)
    , m_TargetWeight(0.0F)
    , m_Flags(0)
    , m_LastEventIndex(kEventCursorUnset)
    , m_DirtyMask(0)
    , m_WrapMode(kWrapModeDefault)
    , m_BlendMode(kBlend)
    , m_FadeSpeed(0.0F)
    , m_SavedTime(0.0F)
    , m_SavedWeight(0.0F)
    , m_Range(0.0F, 0.0F)
    , m_PlayableRange(0.0F, 0.0F)
    , m_Clip(nullptr)
    , m_ClipNode(this)
    , m_TimeChanges(0)
{
}

AnimationState::~AnimationState()
{
    CleanupCurves();
    // The clip node leaves the clip's list with its destructor.
}

void AnimationState::Cleanup()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    m_Name.clear();
    CleanupCurves();
    // Once off the clip's list, the state is no longer reached by DidModifyAnimationClip.
    m_ClipNode.RemoveFromList();
}

void AnimationState::InitializeClass()
{
    // States hold copies of the clip's ranges and event flag, and this callback is what keeps them
    // current after a clip changes.
    AnimationClip::SetDidModifyClipCallback(&DidModifyAnimationClip);
}

// A null clip means the states must let go of theirs: the pointer and the event flag are dropped,
// while the last known ranges stay. Either way the curves have to be bound again.
void AnimationState::DidModifyAnimationClip(AnimationClip* clip, AnimationClip::UserList& states)
{
    for (AnimationClip::UserList::iterator i = states.begin(); i != states.end(); ++i)
    {
        AnimationState& state = **i;
        if (clip != nullptr)
        {
            state.m_Range = clip->GetRange();
            state.m_PlayableRange = clip->GetPlayableRange();
            if (clip->HasEvents())
                state.m_Flags |= kHasEvents;
            else
                state.m_Flags &= ~kHasEvents;
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_Flags &= ~kHasEvents;
        }
        state.m_DirtyMask |= kRebindDirtyMask;
    }
    // The list is emptied only after the loop, which still walks its nodes.
    if (clip == nullptr)
        states.clear();
}

// Depends on the wrap mode and both ranges, so it has to run after they are set.
void AnimationState::UpdateStopTime()
{
    if (m_WrapMode == kWrapModeOnce)
        m_StopTime = m_Range.second;
    else if (m_WrapMode == kWrapModeDefault)
        m_StopTime = m_PlayableRange.second;
    else
        m_StopTime = kInfinity;
}

// Attaches the clip and resets playback to time zero, weight zero and normal speed. The state
// comes out disabled, because the flag mask below drops kEnabled along with the fade and clone
// flags.
void AnimationState::Init(const std::string& name, AnimationClip* clip, double now, int wrapMode)
{
    m_Flags &= ~kHasEvents;
    m_Clip = clip;
    if (clip != nullptr)
    {
        m_Range = clip->GetRange();
        m_PlayableRange = clip->GetPlayableRange();
        clip->GetUserList().push_back(m_ClipNode);
        m_Name = name;
        if (clip->HasEvents())
            m_Flags |= kHasEvents;
    }
    m_BlendMode = kBlend;
    // kOwnsCurves must survive the reset: without it CleanupCurves would not delete an array
    // allocated earlier.
    m_Flags &= (kHasEvents | kOwnsCurves);
    m_Weight = 0.0F;
    m_FadeOutLength = 0.0F;
    m_WrapMode = wrapMode;
    UpdateStopTime();
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0F, m_Range, m_WrapMode);
    m_LastEventIndex = kEventCursorUnset;
    // The next update measures its time step from here.
    m_LastUpdateTime = now;
    m_Layer = 0;
    m_Speed = 1.0F;
    m_SyncedSpeed = 1.0F;
    m_DirtyMask = kRebindDirtyMask | kLayersDirtyMask;
    // Tells an update that is calling a handler right now not to store its own wrapped time over
    // this one.
    m_TimeChanges++;
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_Range, m_WrapMode);
    // The cursor names the next event to fire from the old position, so after a jump it has to be
    // searched for again.
    m_LastEventIndex = kEventCursorUnset;
    m_TimeChanges++;
}

void AnimationState::SetSpeed(float speed)
{
    // The cursor points to the next event in the direction of play, so it is void once the
    // direction turns. Zero counts as not positive: going from 1 to 0 resets it too.
    if ((speed > 0.0F) != (m_Speed > 0.0F))
        m_LastEventIndex = kEventCursorUnset;
    m_Speed = speed;
    m_SyncedSpeed = speed;
}

void AnimationState::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restart the clock only when going from disabled to enabled. Otherwise the time spent
    // disabled would count as one large step, while enabling a running state would lose the time
    // since its last update.
    if (enabled && (m_Flags & kEnabled) == 0)
    {
        const TimeManager* time = GetTimeManager();
        m_LastUpdateTime = time != nullptr ? time->GetCurTime() : 0.0;
    }
    if (enabled)
        m_Flags |= kEnabled;
    else
        m_Flags &= ~kEnabled;
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    const float speed = length > 0.001F ? (target - m_Weight) / length : (target - m_Weight) * 1000.0F;
    // A faster fade already heading for the same target is kept, so that repeated calls do not
    // slow it down as the remaining distance shrinks.
    const bool keepRunning = (m_Flags & kFading) != 0 && std::fabs(m_TargetWeight - target) < 0.0001F &&
                             std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepRunning)
        m_FadeSpeed = speed;
    m_TargetWeight = target;
    m_Flags |= kFading;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    else
        m_Flags &= ~kStopWhenFaded;
    m_Flags &= ~kAutoFadeOutStarted;
    // A weight already at its target gives a speed of zero, and the fade would never pass the
    // target and finish. The large speed makes it overshoot on the next step with time in it,
    // where it is clamped and ended.
    if (std::fabs(m_FadeSpeed) < 0.0001F)
        m_FadeSpeed = 1000.0F;
}

void AnimationState::SetWeightTargetImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    // A fade left running would move the weight away again on the next update.
    m_Flags &= ~(kFading | kAutoFadeOutStarted);
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    else
        m_Flags &= ~kStopWhenFaded;
}

void AnimationState::Stop()
{
    // Must be tested before kEnabled is cleared below: only a clone that was still playing is
    // marked for removal.
    if ((m_Flags & kEnabled) != 0 && (m_Flags & kIsClone) != 0)
        m_Flags |= kMarkedForRemoval;
    m_Flags &= ~kEnabled;
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0F, m_Range, m_WrapMode);
    m_LastEventIndex = kEventCursorUnset;
    m_Flags &= ~(kFading | kStopWhenFaded);
    m_TimeChanges++;
}

// Returns true only when a fade has ended and stopped the state in this call. False covers both a
// state that plays on and one that was released by a handler, so the caller needs its own
// reference to go on using it.
bool AnimationState::UpdateAnimationState(double now, Torvu::Component& owner)
{
    const float dt = static_cast<float>(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float step = dt * m_SyncedSpeed;
    const double oldTime = m_Time;
    m_Time += step;
    // Moves on from the last wrapped time, not from m_Time. In a loop over 0 to 2, m_Time may be
    // 6.2 while the wrapped time is 0.2.
    const float candidate = m_WrappedTime + step;
    const float start = m_Range.first;
    const float end = m_Range.second;
    const bool events = (m_Flags & kHasEvents) != 0;
    // Taken before any handler runs, for the comparison further down.
    const std::uint32_t timeChanges = m_TimeChanges;

    // A handler that resets the cursor (SetTime, Stop, a speed sign change)
    // ends the pass: the turn or wrap is not fired on top of it. A handler
    // that let go of the last reference to this state ends the update: the
    // state may be gone, so nothing of it is touched afterwards.
    bool released = false;
    auto fire = [&](float toTime, bool forward)
    {
        const PassResult result = FireEventsUntil(toTime, forward, owner);
        released = result == kPassStateReleased;
        return result == kPassContinues;
    };
    auto fireThenContinue = [&](float toTime, bool forward, int cursorAfter)
    {
        if (!fire(toTime, forward))
            return false;
        // Set only if the pass ran through, since a handler's reset of the cursor must stand.
        m_LastEventIndex = cursorAfter;
        return true;
    };

    float wrapped;
    if (m_WrapMode == kWrapModePingPong)
    {
        const float length = end - start;
        wrapped = PingPongTime(static_cast<float>(m_Time), start, end);
        if (events)
        {
            const int cycleOld = PingPongCycle(oldTime, length);
            const int cycleNew = PingPongCycle(m_Time, length);
            // Odd passes run backwards through the range, and a negative speed turns that round.
            // Positive speed in pass 1 gives backward; negative speed in pass 1 gives forward.
            const bool forward = (m_SyncedSpeed >= 0.0F) != (cycleNew % 2 != 0);
            if (cycleOld == cycleNew)
                fire(wrapped, forward);
            else if (forward)
            {
                // Moving forward in a new pass means the turn was at the start: finish the way
                // back to it, then go up from the first event.
                if (fireThenContinue(start, false, 0))
                    fire(wrapped, true);
            }
            else if (fireThenContinue(end, true, EventCount(m_Clip) - 1))
                fire(wrapped, false);
        }
    }
    else if (candidate > end)
    {
        if (m_WrapMode == kWrapModeLoop)
        {
            wrapped = start + Repeat(static_cast<float>(m_Time) - start, end - start);
            // Two passes, one to the end and one from the first event. With a range of 0 to 2,
            // wrapped time 1.9 and step 0.3, events up to 2 fire first, then those up to 0.2.
            if (events && fireThenContinue(end, true, 0))
                fire(wrapped, true);
        }
        else
        {
            wrapped = m_WrapMode == kWrapModeOnce || m_WrapMode == kWrapModeClampForever ? end : candidate;
            // The time stays at or beyond the end, so this branch is taken again on later updates.
            // The done cursor keeps the events from firing each time.
            if (events)
                fireThenContinue(end, true, kEventCursorDone);
        }
    }
    else if (candidate < start)
    {
        if (m_WrapMode == kWrapModeLoop)
        {
            wrapped = start + Repeat(static_cast<float>(m_Time) - start, end - start);
            if (events && fireThenContinue(start, false, EventCount(m_Clip) - 1))
                fire(wrapped, false);
        }
        else
        {
            wrapped = m_WrapMode == kWrapModeOnce || m_WrapMode == kWrapModeClampForever ? start : candidate;
            if (events)
                fireThenContinue(start, false, kEventCursorDone);
        }
    }
    else
    {
        wrapped = candidate;
        if (events)
            fire(wrapped, m_SyncedSpeed >= 0.0F);
    }
    if (released)
        return false;

    // The wrapped time computed above predates the handlers. A handler that
    // called SetTime, Stop or Init has put the state where it wants it, and
    // storing the stale time over that would undo the jump: the wrapped time
    // advances by itself, and Default and Once states never derive it from
    // the unwrapped time again, so they would play on from the old place.
    if (m_TimeChanges == timeChanges)
        m_WrappedTime = wrapped;

    // Compares the unbounded time. With a stop time of 2 and a fade-out length of 0.3, the fade
    // starts once the time is past 1.7. The flag keeps later updates from starting it anew.
    if (m_Time > static_cast<double>(m_StopTime - m_FadeOutLength) && (m_Flags & kAutoFadeOutStarted) == 0)
    {
        SetWeightTarget(0.0F, m_FadeOutLength, true);
        // Has to come after SetWeightTarget, which clears this flag.
        m_Flags |= kAutoFadeOutStarted;
    }

    if ((m_Flags & kFading) != 0)
    {
        // Fades run on real elapsed time, not on the time scaled by the playback speed.
        m_Weight += dt * m_FadeSpeed;
        const bool done = m_FadeSpeed > 0.0F ? m_Weight > m_TargetWeight : m_Weight < m_TargetWeight;
        if (done)
        {
            m_Weight = m_TargetWeight;
            m_Flags &= ~(kFading | kAutoFadeOutStarted);
            if ((m_Flags & kStopWhenFaded) != 0)
            {
                // Saved first, because Stop resets the wrapped time.
                m_SavedTime = m_WrappedTime;
                Stop();
                return true;
            }
        }
    }
    return false;
}

void AnimationState::FireEvents(float toTime, bool forward, Torvu::Component& owner)
{
    // The result is dropped, so a caller that touches the state afterwards must hold a reference
    // of its own.
    FireEventsUntil(toTime, forward, owner);
}

// Fires events from the cursor on, in the direction given, up to and including toTime. The result
// says whether the pass ran through, a handler reset the cursor, or the state lost its last
// reference.
AnimationState::PassResult AnimationState::FireEventsUntil(float toTime, bool forward, Torvu::Component& owner)
{
    if (m_Clip == nullptr)
        return kPassContinues;
    // An unset cursor is placed relative to toTime, not to the position before the step. With
    // events at 0.5, 1 and 2 and toTime 1.2, a forward search picks the event at 2 and a backward
    // one the event at 1.
    if (m_LastEventIndex == kEventCursorUnset)
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int count = static_cast<int>(events.size());
        m_LastEventIndex = kEventCursorDone;
        if (forward)
        {
            for (int i = 0; i < count; i++)
            {
                if (toTime <= events[i].time)
                {
                    m_LastEventIndex = i;
                    break;
                }
            }
        }
        else
        {
            for (int i = count - 1; i >= 0; i--)
            {
                if (toTime >= events[i].time)
                {
                    m_LastEventIndex = i;
                    break;
                }
            }
        }
    }

    AnimationEventDelivery& delivery = GetService<AnimationEventDelivery>();
    // The clip and its event list are read afresh for every event: a handler
    // may add events (moving the list) or destroy the clip.
    while (m_Clip != nullptr && m_LastEventIndex >= 0 && m_LastEventIndex < EventCount(m_Clip))
    {
        const AnimationEvent& next = m_Clip->GetEvents()[m_LastEventIndex];
        if (forward ? next.time > toTime : next.time < toTime)
            break;
        // Index, time and counts are copied now, because the handler may invalidate the reference
        // to the event.
        const int index = m_LastEventIndex;
        const float time = next.time;
        const int countBefore = EventCount(m_Clip);
        const std::pair<int, int> before = EventsBefore(m_Clip->GetEvents(), time);
        AnimationEvent delivered = next;
        delivered.stateSender = this;

        // The handler may drop every other reference to this state (a
        // script removing its clip from the component, say): it stays
        // alive until the delivery is over.
        Retain();
        delivery.FireEvent(delivered, *this, owner);
        // Only the reference taken above is left, so Release ends the state's life and no member
        // may be read after it.
        if (GetRefCount() == 1)
        {
            Release();
            return kPassStateReleased;
        }
        Release();

        // A handler reset the cursor: this pass is over.
        if (m_LastEventIndex == kEventCursorUnset)
            return kPassEnded;
        // Events the handler added at or before the delivered one went in
        // ahead of it: step over them so that none fires again (an added
        // event at the same time would otherwise fire, add, fire...).
        if (m_Clip != nullptr && m_LastEventIndex == index && EventCount(m_Clip) > countBefore)
        {
            const std::pair<int, int> after = EventsBefore(m_Clip->GetEvents(), time);
            // With events at 1, 2 and 3, the one at 2 has index 1 and counts (1, 2). If the
            // handler adds events at 0.5 and 2, the counts become (2, 4): one added earlier, one
            // at the same time. Forward, the index moves to 3 and then on to the event at 3;
            // backward, it moves to 2 and then on to the event at 1.
            const int addedEarlier = after.first - before.first;
            const int addedAtTime = (after.second - after.first) - (before.second - before.first);
            // Negative numbers mean events were also removed, and then the index is left as it is.
            if (addedEarlier >= 0 && addedAtTime >= 0)
            {
                const int moved = index + addedEarlier + addedAtTime;
                m_LastEventIndex = forward ? moved : moved - addedAtTime;
            }
        }
        m_LastEventIndex += forward ? 1 : -1;
    }
    return kPassContinues;
}

void AnimationState::AllocateCurves(int count)
{
    CleanupCurves();
    // The parentheses zero or default-construct each element. A negative count is treated as zero.
    m_Curves = new BoundCurve[count > 0 ? count : 0]();
    m_CurveCount = count > 0 ? count : 0;
    m_Flags |= kOwnsCurves;
}

// Shares the array without owning it, so the source must keep its curves for as long as this state
// uses them.
void AnimationState::SetClonedCurves(AnimationState& source)
{
    // Must run while the ownership flag still describes the old array; clearing the flag first
    // would leak it.
    CleanupCurves();
    m_Curves = source.m_Curves;
    m_CurveCount = source.m_CurveCount;
    m_Flags &= ~kOwnsCurves;
}

void AnimationState::CleanupCurves()
{
    if ((m_Flags & kOwnsCurves) != 0)
        delete[] m_Curves;
    // With the pointer null, a second cleanup deletes nothing even though the ownership flag stays
    // set.
    m_Curves = nullptr;
    m_CurveCount = 0;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms.insert(std::make_pair(PPtr<Transform>(&transform), recursive));
    m_DirtyMask = kRebindDirtyMask;
}

// An empty list means no restriction. Otherwise one matching entry is enough: a recursive entry
// covers its transform and everything below it, the others just the transform itself.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (MixingTransforms::const_iterator i = m_MixingTransforms.begin(); i != m_MixingTransforms.end(); ++i)
    {
        if (i->second)
        {
            const Transform* mixing = i->first;
            // A recursive entry whose transform is gone matches nothing, but it still keeps the
            // list from being empty.
            if (mixing != nullptr && IsChildOrSameTransform(transform, *mixing))
                return true;
        }
        else if (i->first.GetInstanceID() == transform.GetInstanceID())
            return true;
    }
    return false;
}
