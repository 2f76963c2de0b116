/*
 * Edits, stores and measures a clip's curves and events. SetCurve sends a property either to a
 * per-path rotation, position or scale curve, where CombineCurve merges in one component at a
 * time, or to the float list, whose entries are told apart by path, class, attribute and script.
 * The member functions that change curves or events finish by calling ReportModified, which passes
 * the clip and its user list to one process-wide callback. GetRange and GetPlayableRange fold the
 * curves and events into one interval, relying on the time order that AddEvent keeps.
 * ClipAnimation works from outside through the accessors, so the states hear of its cuts only once
 * ReportModified is called.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <limits>

#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferFunctions/SerializeAnimationCurve.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Shared by all clips and null until one is set, so each call tests it first.
AnimationClip::DidModifyClipCallback* gDidModifyClipCallback = nullptr;

const float kInfinity = std::numeric_limits<float>::infinity();

// compare() cuts the range to the text's length, so a text shorter than the prefix compares
// unequal: "m_Local" does not begin with "m_LocalScale".
bool BeginsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The component a transform attribute's last letter names; -1 for none.
int ComponentOfAttribute(const std::string& attribute, bool rotation)
{
    // Just the last letter counts: "m_LocalRotation.y" gives 1, while the bare "m_LocalRotation"
    // ends in 'n' and gives -1. back() on an empty string is undefined, hence the test.
    switch (attribute.empty() ? '\0' : attribute.back())
    {
    case 'x': return 0;
    case 'y': return 1;
    case 'z': return 2;
    // Positions and scales have three components, so a 'w' there would index past the vector.
    case 'w': return rotation ? 3 : -1;
    default: return -1;
    }
}

// Linear search for the first curve with this path, end() when there is none. SetCurve looks here
// before adding, which keeps its paths unique within a list.
template<class Curves>
typename Curves::iterator FindPath(Curves& curves, const std::string& path)
{
    return std::find_if(curves.begin(), curves.end(),
                        [&](const typename Curves::value_type& c) { return c.path == path; });
}

// Starting from (+inf, -inf), the first finite range replaces both ends: (0, 2) gives (0, 2), and
// (1, 5) then gives (0, 5).
void Widen(std::pair<float, float>& range, const std::pair<float, float>& other)
{
    range.first = std::min(range.first, other.first);
    range.second = std::max(range.second, other.second);
}
} // namespace

template<class TransferFunction>
void AnimationClip::QuaternionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void AnimationClip::Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void AnimationClip::FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    // m_UserList is left out on purpose of the stored fields: it links the states playing the clip
    // at run time and is not clip data.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
}

// Replaces the previous callback; null turns reporting off.
void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    gDidModifyClipCallback = callback;
}

AnimationClip::AnimationClip(ObjectCreationMode mode)
    : Super(mode)
    , m_SampleRate(60.0F)
{
}

// The callback must run in the destructor's body, since the member m_UserList is destroyed right
// after it.
AnimationClip::~AnimationClip()
{
    // The states playing the clip let go of it before it is gone.
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(nullptr, m_UserList);
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer fills the curves without reporting, so states linked to the clip learn of the
    // loaded data here.
    ReportModified();
}

void AnimationClip::ReportModified()
{
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_UserList);
}

// With a curve this adds or changes an entry, with null it removes one. Transform attributes that
// match one of the prefixes are handled in the first block and return there; the rest, such as
// "localEulerAngles.x", fall through to the float curves. A removal that finds nothing returns
// without reporting a change.
void AnimationClip::SetCurve(const std::string& path, int classID, MonoScript* script, const std::string& attribute,
                             const AnimationCurve* curve)
{
    if (classID == ClassID(Transform))
    {
        // Both the serialized name and the script property name are accepted. A prefix test is
        // used because a component suffix such as ".x" may follow.
        const bool rotation = BeginsWith(attribute, "m_LocalRotation") || BeginsWith(attribute, "localRotation");
        const bool position =
            !rotation && (BeginsWith(attribute, "m_LocalPosition") || BeginsWith(attribute, "localPosition"));
        const bool scale =
            !rotation && !position && (BeginsWith(attribute, "m_LocalScale") || BeginsWith(attribute, "localScale"));
        if (rotation || position || scale)
        {
            // One key holds all components of a rotation or vector, so a single component cannot
            // be taken out. Removal needs the bare name; "m_LocalRotation.x" logs an error and
            // leaves the clip as it was.
            if (curve == nullptr)
            {
                if (rotation)
                {
                    if (attribute != "m_LocalRotation" && attribute != "localRotation")
                    {
                        ErrorString("Can't remove individual animation rotation curve " + attribute +
                                    " you must remove the entire animation curve with m_LocalRotation.");
                        return;
                    }
                    QuaternionCurves::iterator found = FindPath(m_RotationCurves, path);
                    if (found == m_RotationCurves.end())
                        return;
                    m_RotationCurves.erase(found);
                }
                else
                {
                    const bool isPosition = position;
                    const char* bare = isPosition ? "m_LocalPosition" : "m_LocalScale";
                    const char* scriptBare = isPosition ? "localPosition" : "localScale";
                    if (attribute != bare && attribute != scriptBare)
                    {
                        if (isPosition)
                            ErrorString("Can't remove individual position animation curve " + attribute +
                                        " you must remove the entire animation curve with m_LocalPosition.");
                        else
                            ErrorString("Can't remove individual scale animation curve " + attribute +
                                        " you must remove the entire animation curve with m_LocalScale.");
                        return;
                    }
                    Vector3Curves& curves = isPosition ? m_PositionCurves : m_ScaleCurves;
                    Vector3Curves::iterator found = FindPath(curves, path);
                    if (found == curves.end())
                        return;
                    curves.erase(found);
                }
                ReportModified();
                SetDirty();
                return;
            }

            // From here curve is not null, as the removal branch above has returned.
            const int component = ComponentOfAttribute(attribute, rotation);
            if (rotation)
            {
                QuaternionCurves::iterator found = FindPath(m_RotationCurves, path);
                if (found == m_RotationCurves.end())
                {
                    m_RotationCurves.push_back(QuaternionCurve());
                    found = m_RotationCurves.end() - 1;
                    // A new entry takes its behaviour outside the keys from the first component
                    // set. Setting x and then y leaves the modes that came with x.
                    found->path = path;
                    found->curve.SetPreInfinity(curve->GetPreInfinity());
                    found->curve.SetPostInfinity(curve->GetPostInfinity());
                }
                if (component != -1)
                    CombineCurve(*curve, component, found->curve);
            }
            else
            {
                // Positions and scales differ in nothing but the list they live in.
                Vector3Curves& curves = position ? m_PositionCurves : m_ScaleCurves;
                Vector3Curves::iterator found = FindPath(curves, path);
                if (found == curves.end())
                {
                    curves.push_back(Vector3Curve());
                    found = curves.end() - 1;
                    found->path = path;
                    found->curve.SetPreInfinity(curve->GetPreInfinity());
                    found->curve.SetPostInfinity(curve->GetPostInfinity());
                }
                if (component != -1)
                    CombineCurve(*curve, component, found->curve);
            }
            if (component == -1)
                ErrorString("Can't assign curve because " + attribute + " is not a valid Transform property.");
            ReportModified();
            SetDirty();
            return;
        }
    }

    // Scripts are compared by instance ID, with 0 standing for no script on both sides.
    const int scriptID = script != nullptr ? script->GetInstanceID() : 0;
    // All four parts must match, so two scripts at one path may each animate a field of the same
    // name.
    FloatCurves::iterator found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(),
                                               [&](const FloatCurve& c) {
                                                   return c.classID == classID && c.path == path &&
                                                          c.attribute == attribute &&
                                                          c.script.GetInstanceID() == scriptID;
                                               });
    // Float curves are replaced whole, unlike the transform curves above, which merge a component
    // into the keys already there.
    if (curve == nullptr)
    {
        if (found == m_FloatCurves.end())
            return;
        m_FloatCurves.erase(found);
    }
    else if (found != m_FloatCurves.end())
        found->curve = *curve;
    else
    {
        m_FloatCurves.push_back(FloatCurve());
        // The reference holds only until the vector grows again, so the entry is filled at once.
        FloatCurve& added = m_FloatCurves.back();
        added.path = path;
        added.attribute = attribute;
        added.classID = classID;
        added.script = PPtr<MonoScript>(scriptID);
        added.curve = *curve;
    }
    ReportModified();
    SetDirty();
}

// Events and the sample rate stay.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    ReportModified();
    SetDirty();
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // The first event not earlier than the new one marks the spot: with events at 1, 2 and 2,
    // another at 2 goes to index 1. The order must hold because the range functions read just the
    // first and last event.
    Events::iterator position =
        std::find_if(m_Events.begin(), m_Events.end(), [&](const AnimationEvent& e) { return !(e.time < event.time); });
    // insert may reallocate, so the iterator it returns replaces the old one before it is used.
    position = m_Events.insert(position, event);
    // The sender belongs to one delivery (an event lent to a handler may be
    // added back); a stored event never names a state.
    position->stateSender = nullptr;
    ReportModified();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    // The :: is needed: inside the class the plain name finds this method, which takes no curve.
    // The call may flip key signs and recomputes the slopes, so hand-set rotation slopes are lost.
    for (QuaternionCurve& rotation : m_RotationCurves)
        ::EnsureQuaternionContinuity(rotation.curve);
    ReportModified();
    SetDirty();
}

// The start value is neutral for Widen and comes back unchanged from a clip without curves and
// events. Callers must test for it before taking a length, as end minus start would be -infinity.
std::pair<float, float> AnimationClip::GetRange() const
{
    std::pair<float, float> range(kInfinity, -kInfinity);
    for (const QuaternionCurve& c : m_RotationCurves)
        Widen(range, c.curve.GetRange());
    for (const Vector3Curve& c : m_PositionCurves)
        Widen(range, c.curve.GetRange());
    for (const Vector3Curve& c : m_ScaleCurves)
        Widen(range, c.curve.GetRange());
    for (const FloatCurve& c : m_FloatCurves)
        Widen(range, c.curve.GetRange());
    // Front and back are the earliest and latest times because the events are sorted.
    if (!m_Events.empty())
        Widen(range, std::make_pair(m_Events.front().time, m_Events.back().time));
    return range;
}

// Event times count in full here too, so an event after the last playable key extends the range.
std::pair<float, float> AnimationClip::GetPlayableRange() const
{
    std::pair<float, float> range(kInfinity, -kInfinity);
    for (const QuaternionCurve& c : m_RotationCurves)
        Widen(range, c.curve.GetPlayableRange());
    for (const Vector3Curve& c : m_PositionCurves)
        Widen(range, c.curve.GetPlayableRange());
    for (const Vector3Curve& c : m_ScaleCurves)
        Widen(range, c.curve.GetPlayableRange());
    for (const FloatCurve& c : m_FloatCurves)
        Widen(range, c.curve.GetPlayableRange());
    if (!m_Events.empty())
        Widen(range, std::make_pair(m_Events.front().time, m_Events.back().time));
    return range;
}

namespace
{
template<class T>
void ClipCurve(AnimationCurveTpl<T>& curve, int firstFrame, int lastFrame, float sampleRate, bool addLoopFrame)
{
    // Clipping comes first because the loop key's frame is counted on the new time scale. Frames
    // 10 to 20 become 0 to 10, and the loop key goes to frame 20 - 10 + 1 = 11.
    ClipAnimationCurve(curve, firstFrame, lastFrame, sampleRate);
    curve.SetPreInfinity(kWrapModeOnce);
    curve.SetPostInfinity(kWrapModeOnce);
    if (addLoopFrame)
        AddLoopingFrame(curve, lastFrame - firstFrame + 1, sampleRate);
}
} // namespace

void ClipAnimation(AnimationClip& clip, int firstFrame, int lastFrame, bool addLoopFrame)
{
    // ClipAnimationCurve and the loop frame's number both need the frames in ascending order.
    if (firstFrame > lastFrame)
        std::swap(firstFrame, lastFrame);
    // Frame numbers are divided by the rate further down, so it must not be zero.
    const float rate = clip.GetSampleRate();
    for (AnimationClip::QuaternionCurve& c : clip.GetRotationCurves())
    {
        // The loop key copies the first key and may have the opposite sign to the key before it.
        // The fix-up compares the last two keys, so it has to follow the step that adds the loop
        // key.
        ClipCurve(c.curve, firstFrame, lastFrame, rate, addLoopFrame);
        if (addLoopFrame)
            EnsureQuaternionContinuityLoopFrame(c.curve);
    }
    // Vectors and floats have no second representation of the same value, so they need no sign
    // step.
    for (AnimationClip::Vector3Curve& c : clip.GetPositionCurves())
        ClipCurve(c.curve, firstFrame, lastFrame, rate, addLoopFrame);
    for (AnimationClip::Vector3Curve& c : clip.GetScaleCurves())
        ClipCurve(c.curve, firstFrame, lastFrame, rate, addLoopFrame);
    for (AnimationClip::FloatCurve& c : clip.GetFloatCurves())
        ClipCurve(c.curve, firstFrame, lastFrame, rate, addLoopFrame);
}

IMPLEMENT_CLASS(AnimationClip, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
